/*
 * Builds a page of entry cards and two statistics blocks, all drawn by build() from the current
 * width, language and theme. The constructor picks the first layout; later a resize across a
 * breakpoint or a change of look throws the widget tree away and calls build() again. The
 * statistics blocks stay live between builds: each listens to its provider and refills itself in
 * place. Those listeners hold raw pointers into the current tree, so subscriptions and widgets
 * have to be replaced together, subscriptions first.
 */
#include "people/ui/PeopleHubScreen.h"

#include "core/runtime/FailureText.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppRouter.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/CompactPageScaffold.h"
#include "core/ui/Dividers.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/NavigationModel.h"
#include "core/ui/NavigationState.h"
#include "core/ui/ScreenState.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "domain/catalogue/DomainErrors.h"
#include "domain/customers/CustomerDataProviders.h"
#include "people/api/PeopleProviders.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QToolButton>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quorvane {

namespace {
namespace peopleHubScreenTexts {
// In each pair the English text comes first and the Bulgarian second; AppStrings picks one when a
// label is created, so a language change needs a rebuild to show.
constexpr TextPair title{"People", "Персонал"};
constexpr TextPair heading{"People Management", "Управление на персонала"};
constexpr TextPair subheading{"Manage your workers, customers, and relationships",
    "Управлявайте служители, клиенти и взаимоотношения"};
constexpr TextPair statistics{"People Statistics", "Статистика на персонала"};
constexpr TextPair topCustomers{"Top Customers", "Топ клиенти"};
constexpr TextPair noWorkOrders{"No work orders yet", "Все още няма заявки"};
constexpr TextPair loadingCustomers{"Loading customers…", "Зареждане на клиенти…"};
constexpr TextPair topWorkers{"Top Workers/Drivers", "Топ служители/шофьори"};
constexpr TextPair noAssignments{"No assignments yet", "Все още няма назначения"};
constexpr TextPair loadingWorkers{"Loading workers...", "Зареждане на служители..."};
} // namespace peopleHubScreenTexts
} // namespace

namespace {


struct HubCard {
    TextPair title;
    TextPair description;
    char16_t icon;
    // Route and object name are plain C strings read with fromLatin1, so they have to stay within
    // Latin-1; visible text belongs in the two pairs above.
    const char* route;
    const char* objectName;
};

// The order here is the order on screen, and the position also selects the accent colour in
// build(). A fifth entry would need a fifth colour there, as the colours are looked up by the same
// index.
const HubCard kCards[] = {
    {{"Workers", "Служители"}, {"Manage your workforce", "Управление на работната сила"}, materialIcon::engineering,
        "/people/workers", "hubCardWorkers"},
    {{"Customers", "Клиенти"}, {"Manage your customer relationships", "Управление на клиентски взаимоотношения"},
        materialIcon::people, "/people/customers", "hubCardCustomers"},
    {{"Addresses", "Адреси"},
        {"Manage saved loading/unloading locations", "Управление на запазени местоположения за товарене/разтоварване"},
        materialIcon::locationOn, "/people/addresses", "hubCardAddresses"},
    {{"Payroll", "Заплати"}, {"Calculate worker salaries and earnings", "Изчисляване на заплати и възнаграждения"},
        materialIcon::payments, "/people/payroll", "hubCardPayroll"},
};

// A frame that reports a click through a plain callback, so it needs no signal of its own. The
// card's contents are added from outside, in build().
class TappableCard : public QFrame {
public:
    TappableCard(std::function<void()> tap, QWidget* parent) : QFrame(parent), m_tap(std::move(tap))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Qt keeps sending mouse events to the pressed widget until the button is let go, even
        // outside it, so the position has to be tested. Releasing at x = 320 on a card 300 wide
        // does nothing, which lets the user drag off to cancel. An empty callback is skipped.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_tap)
            m_tap();
    }

private:
    std::function<void()> m_tap;
};

} // namespace

// The limits are uneven on purpose of the comparisons: 599 gives compact, 600 and 900 both give
// stacked, and 901 gives row.
PeopleHubLayout peopleHubLayoutFor(int width)
{
    if (width < 600)
        return PeopleHubLayout::compact;
    if (width <= 900)
        return PeopleHubLayout::stacked;
    return PeopleHubLayout::row;
}

// 399 gives one column and 400 gives two. The result matters for the compact grid alone; the other
// layouts place their cards without it.
int peopleHubTileColumns(int width)
{
    return width < 400 ? 1 : 2;
}

// The context's account must be set, because the statistics blocks dereference it without a test.
// Router, navigation and the navigate callback may be empty and are checked where this class uses
// them.
PeopleHubScreen::PeopleHubScreen(PageContext context, QWidget* parent) : QWidget(parent), m_context(std::move(context))
{
    setObjectName(QStringLiteral("peopleHubScreen"));
    // This outer layout has to exist before build() runs, since build() ends by adding the new
    // root to it.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The screen has not been laid out yet and still has Qt's default size, so the parent's width
    // is the better guess for the first build. A wrong guess is corrected by the first resizeEvent
    // at the cost of a second build.
    const int width = parent ? parent->width() : this->width();
    m_layout = peopleHubLayoutFor(width);
    m_columns = peopleHubTileColumns(width);
    build();
}

// Defined here because the header only forward-declares ProviderSubscription, and unique_ptr needs
// the complete type to delete it. The subscriptions go before the QWidget base deletes the child
// widgets, so no listener outlives the labels it fills.
PeopleHubScreen::~PeopleHubScreen() = default;

// The colour is looked up at each paint, so the background follows the theme without waiting for a
// rebuild.
void PeopleHubScreen::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), themeOf(this).scheme.surface);
}

void PeopleHubScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const PeopleHubLayout layout = peopleHubLayoutFor(width());
    const int columns = peopleHubTileColumns(width());
    // Rebuilding is costly and loses the scroll position, so it happens only when the arrangement
    // differs. Going from 390 to 410 stays compact but moves from one column to two and rebuilds;
    // 700 to 800 stays stacked and does not.
    if (layout != m_layout || (layout == PeopleHubLayout::compact && columns != m_columns)) {
        m_layout = layout;
        m_columns = columns;
        build();
    }
}

void PeopleHubScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    rebuildOnLookChange(this, event, m_buildPending, [this] { build(); });
}

// Returns one block, for customers or for workers, already filled with the present state and
// subscribed to later changes. The subscription is added to m_subscriptions, so this may be called
// only after build() has cleared the old ones.
QWidget* PeopleHubScreen::statisticsBlock(bool customers, bool compact, QWidget* parent)
{
    auto* block = new QFrame(parent);
    block->setObjectName(customers ? QStringLiteral("hubTopCustomers") : QStringLiteral("hubTopWorkers"));
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(compact ? 0 : 8, 8, compact ? 0 : 8, 8);
    // Runs once directly and again on each provider change, always emptying the layout before
    // filling it. It keeps block and layout as raw pointers, which is valid only while the
    // subscription is dropped before the block is deleted.
    const auto show = [this, block, layout, customers]() {
        const AppTheme& theme = themeOf(this);
        clearLayoutLater(layout);
        const AppStrings& strings = AppStrings::of(this);
        ProviderContainer& account = *m_context.account;
        // Both providers are reduced to name and count pairs here, so the drawing below is shared
        // although their row types differ.
        QList<std::pair<QString, qint64>> rows;
        bool loading = false;
        std::optional<QString> failure;
        if (customers) {
            const auto& value = account.read(topCustomersProvider);
            // A reload that still has its earlier value does not count as loading, so the list
            // stays visible instead of flashing back to placeholders. An error is tested before
            // the value and wins even when an older value is present.
            loading = value.isLoading() && !value.hasValue();
            if (value.hasError())
                failure = failureText(value.error());
            else if (value.hasValue())
                for (const TopCustomerCount& row : value.value())
                    rows.append({row.name, row.count});
        } else {
            const auto& value = account.read(topWorkersProvider);
            loading = value.isLoading() && !value.hasValue();
            if (value.hasError())
                failure = failureText(value.error());
            else if (value.hasValue())
                for (const TopWorkerCount& row : value.value())
                    rows.append({row.name, row.count});
        }
        if (failure) {
            auto* error = wrappedTextLabel(*failure, QStringLiteral("hubBlockError"), block);
            error->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 8px; padding: 8px;")
                                     .arg(cssColor(theme.scheme.error), cssColor(withAlpha(theme.scheme.error, 0.08))));
            layout->addWidget(error);
            return;
        }
        if (loading) {
            layout->addWidget(wrappedTextLabel(strings(customers ? peopleHubScreenTexts::loadingCustomers : peopleHubScreenTexts::loadingWorkers),
                QStringLiteral("hubBlockLoading"), block));
            // Three still bars stand in for the rows to come; they do not move and say nothing
            // about how many rows will follow.
            for (int width : {220, 140, 140}) {
                auto* bar = new QFrame(block);
                bar->setFixedSize(width, 10);
                bar->setStyleSheet(QStringLiteral("background: %1; border-radius: 4px;").arg(cssColor(theme.palette.neutral200)));
                layout->addWidget(bar);
            }
            return;
        }
        // From here on the data has arrived; the error and loading states returned above and show
        // no block header.
        auto* header = new QHBoxLayout;
        auto* icon = new MaterialIconLabel(customers ? materialIcon::people : materialIcon::engineering, 20, block);
        icon->setColor(customers ? theme.scheme.primary : theme.scheme.tertiary);
        header->addWidget(icon);
        auto* title = wrappedTextLabel(strings(customers ? peopleHubScreenTexts::topCustomers : peopleHubScreenTexts::topWorkers), block);
        title->setFont(theme.font(TextStyleRole::titleSmall));
        header->addWidget(title, 1);
        layout->addLayout(header);
        if (rows.isEmpty()) {
            layout->addWidget(wrappedTextLabel(strings(customers ? peopleHubScreenTexts::noWorkOrders : peopleHubScreenTexts::noAssignments),
                QStringLiteral("hubBlockEmpty"), block));
            return;
        }
        // Rows appear in the order the provider gives them, with no sorting or limit applied here.
        for (const auto& [name, count] : rows) {
            auto* line = new QHBoxLayout;
            auto* nameLabel = wrappedTextLabel(name, QStringLiteral("hubRowName"), block);
            line->addWidget(nameLabel, 1);
            auto* countLabel = wrappedTextLabel(QString::number(count), QStringLiteral("hubRowCount"), block);
            countLabel->setStyleSheet(QStringLiteral("font-weight: 600;"));
            line->addWidget(countLabel);
            layout->addLayout(line);
        }
    };
    // The branches differ only in the provider, whose types are not the same. Listening covers
    // later changes, and the direct call to show() below fills the block for the first time.
    if (customers)
        m_subscriptions.push_back(m_context.account->listen(topCustomersProvider, show));
    else
        m_subscriptions.push_back(m_context.account->listen(topWorkersProvider, show));
    show();
    return block;
}

// Replaces the whole page. It reads m_layout and m_columns, so callers set both before calling it.
void PeopleHubScreen::build()
{
    // Must come first: the old listeners point into the tree that is about to be deleted, and a
    // provider change arriving in between would write to it.
    m_subscriptions.clear();
    if (m_root) {
        // Deletion waits for the event loop because this may run while an event of the old tree is
        // still being handled. Hiding it at once keeps it from taking space beside the new root
        // until then.
        m_root->hide();
        m_root->deleteLater();
    }
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    const bool compact = m_layout == PeopleHubLayout::compact;

    // Created without a parent; the scroll area takes ownership in setWidget further down.
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("peopleHubBody"));
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    auto* heading = wrappedTextLabel(strings(peopleHubScreenTexts::heading), QStringLiteral("peopleHubHeading"), body);
    heading->setFont(theme.font(compact ? TextStyleRole::titleLarge : TextStyleRole::headlineSmall));
    layout->addWidget(heading);
    auto* sub = wrappedTextLabel(strings(peopleHubScreenTexts::subheading), body);
    sub->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(theme.palette.neutral500)));
    layout->addWidget(sub);

    // Copied so that each card's callback carries its own navigate function and does not reach
    // back into the screen.
    const auto navigate = m_context.navigate;
    const QColor accents[] = {theme.scheme.primary, theme.scheme.tertiary, theme.palette.info, theme.palette.success};
    auto* grid = new QGridLayout;
    grid->setSpacing(12);
    int index = 0;
    for (const HubCard& entry : kCards) {
        const QColor accent = accents[index];
        const QString route = QString::fromLatin1(entry.route);
        auto* card = new TappableCard([navigate, route] { if (navigate) navigate(route, true); }, body);
        outlineFrame(card, QString::fromLatin1(entry.objectName), theme.scheme.outlineVariant, 12);
        card->setProperty("route", route);
        // A destination without its screen yet says so, as the navigation's entries do.
        if (m_context.navigation && !m_context.navigation->isAvailable(route)) {
            // A disabled widget gets no mouse events, so the tap cannot fire, while its tooltip
            // still appears. The hand cursor set by the card's constructor is removed to match.
            // Without a navigation model the card stays enabled.
            card->setEnabled(false);
            card->unsetCursor();
            card->setToolTip(strings(navigationTexts::notAvailable));
        }
        auto* icon = plainTextLabel(card);
        icon->setPixmap(materialIconOf(entry.icon, accent, compact ? 22 : 26).pixmap(compact ? 22 : 26));
        icon->setAlignment(Qt::AlignCenter);
        icon->setFixedSize(compact ? 40 : 48, compact ? 40 : 48);
        // A radius of 24 on the 48 px box makes a circle; the compact 40 px box with radius 10 is
        // a rounded square.
        icon->setStyleSheet(QStringLiteral("background: %1; border-radius: %2px;")
                                .arg(cssColor(withAlpha(accent, 0.12)), compact ? QStringLiteral("10") : QStringLiteral("24")));
        auto* title = wrappedTextLabel(strings(entry.title), QStringLiteral("hubCardTitle"), card);
        title->setFont(theme.font(TextStyleRole::titleMedium));
        auto* description = wrappedTextLabel(strings(entry.description), QStringLiteral("hubCardDescription"), card);
        description->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(theme.palette.neutral500)));
        if (compact) {
            auto* row = new QHBoxLayout(card);
            row->addWidget(icon);
            auto* column = new QVBoxLayout;
            column->addWidget(title);
            column->addWidget(description);
            row->addLayout(column, 1);
            auto* chevron = new MaterialIconLabel(materialIcon::chevronRight, 20, card);
            row->addWidget(chevron);
            // Fills row by row: with two columns the third card (index 2) lands in row 1, column
            // 0; with one column it lands in row 2, column 0.
            grid->addWidget(card, index / m_columns, index % m_columns);
        } else {
            auto* column = new QVBoxLayout(card);
            column->addWidget(icon);
            column->addWidget(title);
            column->addWidget(description);
            column->addStretch(1);
            auto* openRow = new QHBoxLayout;
            openRow->addStretch(1);
            auto* openLabel = wrappedTextLabel(strings(commonTexts::open), card);
            openLabel->setStyleSheet(QStringLiteral("color: %1; font-weight: 600;").arg(cssColor(accent)));
            openRow->addWidget(openLabel);
            auto* arrow = new MaterialIconLabel(materialIcon::arrowForward, 18, card);
            arrow->setColor(accent);
            openRow->addWidget(arrow);
            column->addLayout(openRow);
            // Side by side, the index is the column of a single row; stacked, it is the row of a
            // single column.
            if (m_layout == PeopleHubLayout::row)
                grid->addWidget(card, 0, index);
            else
                grid->addWidget(card, index, 0);
        }
        ++index;
    }
    layout->addLayout(grid);

    auto* stats = new QFrame(body);
    stats->setObjectName(QStringLiteral("peopleStatistics"));
    // The selector names this frame so that the border does not spread to the child widgets, which
    // would inherit an unqualified rule.
    if (!compact)
        stats->setStyleSheet(QStringLiteral("QFrame#peopleStatistics { border: 1px solid %1; border-radius: 12px; }")
                                 .arg(cssColor(theme.scheme.outlineVariant)));
    auto* statsLayout = new QVBoxLayout(stats);
    auto* statsTitle = wrappedTextLabel(strings(peopleHubScreenTexts::statistics), QStringLiteral("peopleStatisticsTitle"), stats);
    statsTitle->setFont(theme.font(TextStyleRole::titleMedium));
    statsLayout->addWidget(statsTitle);
    if (!compact) {
        statsLayout->addWidget(horizontalRule(stats));
    }
    statsLayout->addWidget(statisticsBlock(true, compact, stats));
    statsLayout->addWidget(statisticsBlock(false, compact, stats));
    layout->addWidget(stats);
    layout->addStretch(1);

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(body);

    if (compact) {
        CompactPageScaffold::Options options;
        options.body = scroll;
        options.title = strings(peopleHubScreenTexts::title);
        // Pushed over another page (the dashboard), the hub has a way back.
        options.showBackButton = m_context.router && m_context.router->canPop();
        // The handler keeps the container pointer and not the screen, so it does not depend on
        // this build's widgets. It finishes right after marking the two lists stale and does not
        // wait for the new data.
        ProviderContainer* account = m_context.account;
        // Pulling reloads the lists behind the other people pages; the two short lists stay.
        options.onRefresh = [account]() -> QCoro::Task<> {
            account->invalidate(workersStreamProvider);
            account->invalidate(customersListProvider);
            co_return;
        };
        m_root = new CompactPageScaffold(std::move(options), m_context.router, nullptr, this);
    } else {
        m_root = new QWidget(this);
        auto* rootLayout = new QVBoxLayout(m_root);
        rootLayout->setContentsMargins(0, 0, 0, 0);
        auto* bar = wrappedTextLabel(strings(peopleHubScreenTexts::title), QStringLiteral("peopleHubTitle"), m_root);
        bar->setFont(theme.font(TextStyleRole::titleLarge));
        bar->setContentsMargins(16, 12, 16, 4);
        // Decided at build time: the back button reflects whether the router could pop at that
        // moment and is not updated until the next build.
        if (m_context.router && m_context.router->canPop()) {
            auto* row = new QHBoxLayout;
            row->setContentsMargins(8, 0, 0, 0);
            auto* back = iconToolButton(QStringLiteral("peopleHubBack"), materialIcon::arrowBack, theme.scheme.onSurface,
                QString(), m_root);
            // The router is not owned here, so the click handler checks that it still exists.
            QPointer<AppRouter> router(m_context.router);
            connect(back, &QToolButton::clicked, this, [router] {
                if (router)
                    router->pop();
            });
            row->addWidget(back);
            row->addWidget(bar, 1);
            rootLayout->addLayout(row);
        } else {
            rootLayout->addWidget(bar);
        }
        rootLayout->addWidget(scroll, 1);
    }
    // The cast holds because the constructor installs a QVBoxLayout as this widget's only layout.
    static_cast<QVBoxLayout*>(this->layout())->addWidget(m_root);
}

} // namespace quorvane
