#include "insights/ui/HomeDashboardCards.h"

#include "core/auth/AccountProviders.h"
#include "core/auth/AuthProviders.h"
#include "core/runtime/BackgroundTask.h"
#include "core/shell/AppStrings.h"
#include "core/ui/FlowLayout.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/models/CompanyRecords.h"
#include "core/shell/AppRouter.h"
#include "domain/home/HomeQueueLabels.h"
#include "core/ui/NavigationModel.h"
#include "core/ui/NavigationState.h"
#include "core/ui/ProgressIndicators.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "domain/fleet/ServiceDue.h"
#include "insights/home/HomeBusyController.h"
#include "insights/home/HomeDocumentRules.h"
#include "insights/home/MaintenanceStatusLine.h"
#include "insights/ui/HomeSectionWidgets.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace quorvane {

namespace homeCardTexts {
inline constexpr TextPair quickActions{"Quick Actions", "Бързи действия"};
inline constexpr TextPair draftsDescription{"Company drafts · most recently updated first",
    "Чернови на фирмата · последно променените са първи"};
inline constexpr TextPair paperworkDescription{"Completed work orders without uploaded documents",
    "Завършени заявки без качени документи"};
inline constexpr TextPair draftsEmpty{"No saved drafts to finish.", "Няма запазени чернови за довършване."};
inline constexpr TextPair paperworkEmpty{"No completed work orders are missing delivery paperwork.",
    "Няма завършени заявки с липсващи транспортни документи."};
inline constexpr TextPair viewAll{"View All", "Виж всички"};
inline constexpr TextPair recent{"Recently opened", "Последно отворени"};
inline constexpr TextPair recentDescription{"Your recent records on this device", "Вашите последни записи на това устройство"};
inline constexpr TextPair recentEmpty{"Open an invoice, note, or work order to find it here next time.",
    "Отворете фактура, известие или заявка, за да ги намерите тук следващия път."};
inline constexpr TextPair expiring{"Expiring Documents", "Изтичащи документи"};
inline constexpr TextPair maintenance{"Maintenance", "Поддръжка"};
inline constexpr TextPair loadError{"Error loading data", "Грешка при зареждане на данни"};
inline constexpr TextPair noDocuments{"No documents expiring soon", "Няма документи с изтичащ срок"};
inline constexpr TextPair urgent{" urgent documents need attention", " спешни документа изискват внимание"};
inline constexpr TextPair overdue{"Overdue (", "Просрочени ("};
inline constexpr TextPair due{"Due (", "Дължими ("};
inline constexpr TextPair upcoming{"Upcoming (", "Предстоящи ("};
inline constexpr TextPair openFailed{homeOpenFailureEn, homeOpenFailureBg};
} // namespace homeCardTexts

namespace {

struct QuickActionEntry {
    HomeAction action;
    const char* objectName;
    TextPair label;
    char16_t icon;
    bool primary;
    std::optional<HomeTotal> total;
    TextPair totalLabel;
};

const std::array<QuickActionEntry, 6>& quickActionEntries()
{
    using namespace materialIcon;
    static const std::array<QuickActionEntry, 6> entries{{
        {HomeAction::invoicing, "homeActionInvoicing", {"Invoicing", "Фактуриране"}, receiptLong, true,
            HomeTotal::invoices, {"Total Invoices", "Общо фактури"}},
        {HomeAction::workOrder, "homeActionWorkOrder", {"Work Order", "Заявка"}, localShipping, true,
            HomeTotal::workOrders, {"Total work orders", "Общо заявки"}},
        {HomeAction::notes, "homeActionNotes", {"Credit / Debit Note", "Кредитно / дебитно известие"}, description,
            false, std::nullopt, {}},
        {HomeAction::bulkInvoices, "homeActionBulkInvoices", {"Bulk Import Invoices", "Групов импорт на фактури"},
            moveToInbox, false, std::nullopt, {}},
        {HomeAction::customer, "homeActionCustomer", {"Add Customer", "Добави клиент"}, personAdd, false,
            HomeTotal::customers, {"Total customers", "Общо клиенти"}},
        {HomeAction::worker, "homeActionWorker", {"Add Worker", "Добави служител"}, personAdd, false,
            HomeTotal::workers, {"Total workers", "Общо служители"}},
    }};
    return entries;
}

HomeActionRunner::Availability availabilityOf(const PageContext& context)
{
    NavigationState* navigation = context.navigation;
    return [navigation](const QString& location) { return !navigation || navigation->isAvailable(location); };
}

// Rebuilds once for a burst of provider changes, after the change has run its course.
void postLater(QObject* owner, std::function<void()> work)
{
    QTimer::singleShot(0, owner, std::move(work));
}

QLabel* cardTitle(const QString& text, QWidget* parent, const QString& objectName)
{
    auto* label = plainTextLabel(text, parent);
    label->setObjectName(objectName);
    QFont font = themeOf(parent).font(TextStyleRole::titleMedium);
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    return label;
}

// Icon (danger with a count, muted without), title and, above 0, a bold count badge.
QWidget* countCardHeader(char16_t icon, const QString& title, qsizetype count, QWidget* parent, const char* objectName)
{
    auto* header = new QWidget(parent);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    auto* glyph = new MaterialIconLabel(icon, 20, header);
    glyph->setColor(homeColour(count > 0 ? HomeColourRole::danger : HomeColourRole::muted, parent));
    row->addWidget(glyph);
    row->addWidget(cardTitle(title, header, QString::fromLatin1(objectName) + u"Title"_qs), 1);
    if (count > 0) {
        auto* badge = plainTextLabel(QString::number(count), header);
        badge->setObjectName(QString::fromLatin1(objectName) + u"Count"_qs);
        QFont font = badge->font();
        font.setBold(true);
        badge->setFont(font);
        badge->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(homeColour(HomeColourRole::danger, parent))));
        row->addWidget(badge);
    }
    return header;
}

// A fresh content widget in `column` of a card, replacing `content`; its own column.
QVBoxLayout* freshContent(QVBoxLayout* cardColumn, QPointer<QWidget>& content, QWidget* card)
{
    delete content;
    content = new QWidget(card);
    cardColumn->addWidget(content);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    return column;
}

// The header with a progress bar while loading, or with the error text after a failure; false
// when there is a value to show.
bool showLoadingOrError(QVBoxLayout* column, char16_t icon, const QString& title, const char* name, bool loading,
    bool failed)
{
    if (!loading && !failed)
        return false;
    QWidget* content = column->parentWidget();
    column->addWidget(countCardHeader(icon, title, 0, content, name));
    if (loading) {
        column->addWidget(busyBar(QString::fromLatin1(name) + u"Loading"_qs, content), 0, Qt::AlignCenter);
        return true;
    }
    auto* error = plainTextLabel(AppStrings::of(content)(homeCardTexts::loadError), content);
    error->setObjectName(QString::fromLatin1(name) + u"Error"_qs);
    error->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(themeOf(content).scheme.error)));
    column->addWidget(error);
    return true;
}

char16_t urgencyIcon(DocumentUrgency urgency)
{
    switch (urgency) {
    case DocumentUrgency::expired:
        return materialIcon::errorOutline;
    case DocumentUrgency::critical:
        return materialIcon::warning;
    case DocumentUrgency::warning:
        return materialIcon::schedule;
    case DocumentUrgency::notice:
        break;
    }
    return materialIcon::infoOutline;
}

char16_t levelIcon(MaintenanceAlertLevel level)
{
    switch (level) {
    case MaintenanceAlertLevel::normal:
        return materialIcon::checkCircle;
    case MaintenanceAlertLevel::upcoming:
        return materialIcon::event;
    case MaintenanceAlertLevel::due:
        return materialIcon::schedule;
    case MaintenanceAlertLevel::overdue:
        break;
    }
    return materialIcon::errorOutline;
}

// A tappable row that pushes `location` when it has a screen.
class HomeLinkRow final : public QFrame {
public:
    HomeLinkRow(PageContext context, QString location, QWidget* parent)
        : QFrame(parent), m_context(std::move(context)), m_location(std::move(location))
    {
        setCursor(Qt::PointingHandCursor);
        const bool available = !m_context.navigation || m_context.navigation->isAvailable(m_location);
        setEnabled(available);
        if (!available)
            setToolTip(AppStrings::of(parent)(navigationTexts::notAvailable));
    }
    const QString& location() const { return m_location; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_context.navigate)
            m_context.navigate(m_location, true);
        QFrame::mouseReleaseEvent(event);
    }

private:
    PageContext m_context;
    QString m_location;
};

QWidget* expiringRow(const ExpiringDocument& document, bool compact, const PageContext& context, QWidget* parent)
{
    const AppStrings& strings = AppStrings::of(parent);
    const AppTheme& theme = themeOf(parent);
    const QColor colour = homeColour(urgencyColour(urgencyOf(document)), parent);
    auto* row = new HomeLinkRow(context, expiringDocumentOwnerLocation(document), parent);
    row->setObjectName(u"expiringDocumentRow_"_qs + document.id);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(4, compact ? 2 : 4, 4, compact ? 2 : 4);
    auto* glyph = new MaterialIconLabel(
        document.entityType == u"truck" ? materialIcon::localShipping : materialIcon::personOutline, compact ? 18 : 20, row);
    line->addWidget(glyph);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto* name = plainTextLabel(document.entityName, row);
    name->setObjectName(QStringLiteral("expiringDocumentName"));
    QFont nameFont = theme.font(compact ? TextStyleRole::bodySmall : TextStyleRole::bodyMedium);
    nameFont.setWeight(QFont::DemiBold);
    name->setFont(nameFont);
    auto* title = plainTextLabel(document.title, row);
    title->setObjectName(QStringLiteral("expiringDocumentTitle"));
    title->setFont(theme.font(TextStyleRole::bodySmall));
    title->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(theme.scheme.onSurfaceVariant)));
    texts->addWidget(name);
    texts->addWidget(title);
    line->addLayout(texts, 1);
    auto* days = plainTextLabel(expiringDaysText(document.daysUntilExpiration, strings.language()), row);
    days->setObjectName(QStringLiteral("expiringDocumentDays"));
    QFont daysFont = days->font();
    daysFont.setWeight(QFont::DemiBold);
    days->setFont(daysFont);
    if (compact) {
        days->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(colour)));
        line->addWidget(days);
        line->addWidget(new MaterialIconLabel(materialIcon::chevronRight, 18, row));
    } else {
        QColor tint = colour;
        tint.setAlphaF(0.12);
        days->setContentsMargins(8, 2, 8, 2);
        days->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 8px;").arg(cssColor(colour), cssColor(tint)));
        line->addWidget(days);
    }
    return row;
}

} // namespace

std::optional<HomeScope> homeScopeOf(ProviderContainer& account)
{
    const std::optional<UserProfile>& profile = account.read(currentProfileProvider);
    if (!profile || !profile->companyId)
        return std::nullopt;
    return HomeScope{.companyId = *profile->companyId, .userId = profile->id};
}

// --- quick actions -------------------------------------------------------------------------------
HomeQuickActionsCard::HomeQuickActionsCard(PageContext context, std::optional<HomeScope> scope, QWidget* parent)
    : QFrame(parent), m_context(std::move(context)), m_scope(std::move(scope))
{
    setObjectName(QStringLiteral("homeQuickActionsCard"));
    styleHomeCard(this);
    const AppStrings& strings = AppStrings::of(parent);
    const AppTheme& theme = themeOf(parent);
    m_busy = new HomeBusyController(u"Home action failed: "_qs, this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 16);
    column->setSpacing(10);
    column->addWidget(cardTitle(strings(homeCardTexts::quickActions), this, u"homeQuickActionsTitle"_qs));
    m_grid = new QGridLayout;
    m_grid->setHorizontalSpacing(12);
    m_grid->setVerticalSpacing(8);
    column->addLayout(m_grid);
    const auto& entries = quickActionEntries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const QuickActionEntry& entry = entries[i];
        auto* button = variantButton(QString::fromLatin1(entry.objectName), QString(), entry.primary ? "filled" : "outlined", this);
        button->setMinimumHeight(52);
        button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        auto* row = new QHBoxLayout(button);
        row->setContentsMargins(12, 6, 12, 6);
        row->setSpacing(10);
        const QColor textColour = entry.primary ? theme.scheme.onPrimary : theme.scheme.primary;
        auto* glyph = new MaterialIconLabel(entry.icon, 20, button);
        glyph->setColor(textColour);
        glyph->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(glyph);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        auto* label = plainTextLabel(strings(entry.label), button);
        label->setObjectName(QStringLiteral("homeActionLabel"));
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Two buttons a row leave a long label a second line rather than cut it mid-word.
        label->setWordWrap(true);
        label->setStyleSheet(QStringLiteral("color: %1; background: transparent; border: none;").arg(cssColor(textColour)));
        texts->addWidget(label);
        if (entry.total) {
            auto* total = plainTextLabel(QString(), button);
            total->setObjectName(QStringLiteral("homeActionTotal"));
            total->setAttribute(Qt::WA_TransparentForMouseEvents);
            QFont font = total->font();
            font.setPixelSize(12);
            if (theme.brightness == ThemeBrightness::dark)
                font.setWeight(QFont::Medium);
            total->setFont(font);
            total->setStyleSheet(label->styleSheet());
            texts->addWidget(total);
            m_totalLabels[static_cast<std::size_t>(*entry.total)] = total;
        }
        row->addLayout(texts, 1);
        m_buttons[i] = button;
        const HomeAction action = entry.action;
        connect(button, &QPushButton::clicked, this, [this, action] { runAction(action); });
    }
    if (m_scope && m_context.account) {
        for (HomeTotal total : {HomeTotal::invoices, HomeTotal::workOrders, HomeTotal::customers, HomeTotal::workers}) {
            m_subscriptions.push_back(m_context.account->listen(
                homeTotalCountProvider(HomeTotalKey{.scope = *m_scope, .total = total}),
                [this] { postLater(this, [this] { updateTotals(); }); }));
        }
    }
    connect(m_busy, &HomeBusyController::busyChanged, this, [this] { updateEnabled(); });
    updateTotals();
    updateEnabled();
    arrange(width());
}

HomeQuickActionsCard::~HomeQuickActionsCard() = default;

void HomeQuickActionsCard::updateTotals()
{
    const AppStrings& strings = AppStrings::of(this);
    const QLocale locale = strings.language() == Language::english ? QLocale(QLocale::English, QLocale::UnitedStates)
                                                                  : QLocale(QLocale::Bulgarian, QLocale::Bulgaria);
    for (const QuickActionEntry& entry : quickActionEntries()) {
        if (!entry.total)
            continue;
        const auto index = static_cast<std::size_t>(*entry.total);
        if (m_scope && m_context.account) {
            const AsyncValue<qint64>& state =
                m_context.account->read(homeTotalCountProvider(HomeTotalKey{.scope = *m_scope, .total = *entry.total}));
            if (const qint64* count = state.valueOrNull())
                m_lastTotals[index] = *count;
        }
        const QString count = m_lastTotals[index] ? locale.toString(*m_lastTotals[index]) : u"—"_qs;
        m_totalLabels[index]->setText(strings(entry.totalLabel) + u": "_qs + count);
    }
}

void HomeQuickActionsCard::updateEnabled()
{
    const AppStrings& strings = AppStrings::of(this);
    const HomeActionRunner* runner = m_context.account ? &m_context.account->read(homeActionRunnerProvider) : nullptr;
    const auto available = availabilityOf(m_context);
    const auto& entries = quickActionEntries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const bool can = runner && runner->canRun(entries[i].action, available);
        const bool enabled = can && !m_busy->isBusy();
        m_buttons[i]->setEnabled(enabled);
        // The button's own text is drawn by child labels, which dim with it.
        const AppTheme& theme = themeOf(this);
        QColor colour = entries[i].primary ? theme.scheme.onPrimary : theme.scheme.primary;
        if (!enabled) {
            colour = theme.scheme.onSurface;
            colour.setAlphaF(0.38);
        }
        for (QLabel* label : m_buttons[i]->findChildren<QLabel*>())
            label->setStyleSheet(QStringLiteral("color: %1; background: transparent; border: none;").arg(cssColor(colour)));
        for (MaterialIconLabel* glyph : m_buttons[i]->findChildren<MaterialIconLabel*>())
            glyph->setColor(colour);
        m_buttons[i]->setToolTip(can ? QString() : strings(navigationTexts::notAvailable));
    }
}

void HomeQuickActionsCard::runAction(HomeAction action)
{
    if (m_busy->isBusy() || !m_context.account)
        return;
    const HomeActionRunner runner = m_context.account->read(homeActionRunnerProvider);
    if (!runner.canRun(action, availabilityOf(m_context)))
        return;
    QPointer<HomeQuickActionsCard> self(this);
    ProviderContainer* account = m_context.account;
    m_busy->start(
        [runner, action, context = m_context, self]() -> QCoro::Task<void> {
            co_await runner.runHomeAction(action, context, self.data());
        },
        [self] {
            if (self)
                showAppSnackBar(AppStrings::of(self.data())(homeCardTexts::openFailed));
        },
        [self, account] {
            if (self)
                detail::invalidateFutureFamily(*account, homeTotalCountProvider);
        });
}

void HomeQuickActionsCard::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // The buttons' width: inside the outline and the padding.
    const QMargins padding = layout()->contentsMargins();
    arrange(contentsRect().width() - padding.left() - padding.right());
}

void HomeQuickActionsCard::arrange(int width)
{
    const int columns = width >= 900 ? 3 : width >= 460 ? 2 : 1;
    if (columns == m_columns)
        return;
    m_columns = columns;
    for (QPushButton* button : m_buttons)
        m_grid->removeWidget(button);
    for (std::size_t i = 0; i < m_buttons.size(); ++i)
        m_grid->addWidget(m_buttons[i], static_cast<int>(i) / columns, static_cast<int>(i) % columns);
    for (int c = 0; c < 3; ++c)
        m_grid->setColumnStretch(c, c < columns ? 1 : 0);
}

// --- queues --------------------------------------------------------------------------------------
HomeQueueCard::HomeQueueCard(PageContext context, std::optional<HomeScope> scope, HomeQueueCategory category,
    QWidget* parent)
    : QFrame(parent), m_context(std::move(context)), m_scope(std::move(scope)), m_category(category)
{
    const bool drafts = category == HomeQueueCategory::drafts;
    setObjectName(drafts ? u"homeQueueDrafts"_qs : u"homeQueueMissingPaperwork"_qs);
    const AppStrings& strings = AppStrings::of(parent);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // The full queue's page belongs to the invoicing screens: without it the button stays, disabled.
    auto* viewAll = variantButton(objectName() + u"ViewAll"_qs, strings(homeCardTexts::viewAll), "text", this);
    const QString location = homeQueueLocation(category);
    const bool available = static_cast<bool>(m_context.router) && availabilityOf(m_context)(location);
    viewAll->setEnabled(available);
    if (!available)
        viewAll->setToolTip(strings(navigationTexts::notAvailable));
    m_viewing = new HomeBusyController(u"Home queue could not open: "_qs, this);
    connect(viewAll, &QPushButton::clicked, this, [this, location] { viewAllRecords(location); });
    m_card = new HomeSectionCard(objectName() + u"Card"_qs, viewAll, this);
    column->addWidget(m_card);
    ProviderContainer* account = m_context.account;
    m_body = new AsyncSectionBody([account] {
        if (account)
            detail::invalidateFutureFamily(*account, homeQueuePageProvider);
    }, m_card);
    m_card->bodyLayout()->addWidget(m_body);
    if (m_scope && account) {
        m_subscription = account->listen(
            homeQueuePageProvider(HomeQueueKey{.request = {.category = m_category, .limit = 5, .offset = 0}, .scope = *m_scope}),
            [this] { postLater(this, [this] { update(); }); });
    }
    update();
}

HomeQueueCard::~HomeQueueCard() = default;

void HomeQueueCard::viewAllRecords(const QString& location)
{
    if (!m_context.router || !m_context.account)
        return;
    QPointer<AppRouter> router(m_context.router);
    QPointer<HomeQueueCard> self(this);
    ProviderContainer* account = m_context.account;
    // The full list pushes over the dashboard; records finished there leave the card once it closes.
    m_viewing->start(
        [router, location]() -> QCoro::Task<void> {
            if (router)
                co_await pushAndWaitUntilClosed(*router, location);
        },
        [self] {
            if (self)
                showAppSnackBar(AppStrings::of(self.data())(homeCardTexts::openFailed));
        },
        [self, account] {
            if (self)
                detail::invalidateFutureFamily(*account, homeQueuePageProvider);
        });
}

void HomeQueueCard::update()
{
    const AppStrings& strings = AppStrings::of(this);
    const bool drafts = m_category == HomeQueueCategory::drafts;
    const QString title = strings(homeQueueCategoryTitle(m_category));
    const QString description = strings(drafts ? homeCardTexts::draftsDescription : homeCardTexts::paperworkDescription);
    if (!m_scope || !m_context.account) {
        m_card->setTexts(title, std::nullopt, description);
        m_body->show(true, false, nullptr);
        return;
    }
    const AsyncValue<HomeQueuePage>& state = m_context.account->read(
        homeQueuePageProvider(HomeQueueKey{.request = {.category = m_category, .limit = 5, .offset = 0}, .scope = *m_scope}));
    const HomeQueuePage* page = state.valueOrNull();
    m_card->setTexts(title, page ? std::optional<qint64>(page->totalCount) : std::nullopt, description);
    QWidget* content = page ? homeRecordList(page->items,
                                  strings(drafts ? homeCardTexts::draftsEmpty : homeCardTexts::paperworkEmpty), true,
                                  m_context, m_body)
                            : nullptr;
    m_body->show(state.isLoading(), state.hasError(), content);
}

// --- recent records ------------------------------------------------------------------------------
RecentRecordsCard::RecentRecordsCard(PageContext context, std::optional<HomeScope> scope, QWidget* parent)
    : QFrame(parent), m_context(std::move(context)), m_scope(std::move(scope))
{
    setObjectName(QStringLiteral("homeRecentRecords"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_card = new HomeSectionCard(u"homeRecentRecordsCard"_qs, nullptr, this);
    column->addWidget(m_card);
    m_body = new AsyncSectionBody([this] { retry(); }, m_card);
    m_card->bodyLayout()->addWidget(m_body);
    if (m_scope && m_context.account)
        m_subscription = m_context.account->listen(resolvedRecentRecordsProvider(*m_scope),
            [this] { postLater(this, [this] { update(); }); });
    update();
}

RecentRecordsCard::~RecentRecordsCard() = default;

void RecentRecordsCard::retry()
{
    ProviderContainer* account = m_context.account;
    if (!account)
        return;
    QPointer<RecentRecordsCard> self(this);
    startOwnedTask(this, QStringLiteral("homeRecentRetry"), [account, self]() -> QCoro::Task<void> {
        co_await account->read(recentRecordsProvider).refresh();
        if (self)
            detail::invalidateFutureFamily(*account, resolvedRecentRecordsProvider);
    });
}

void RecentRecordsCard::update()
{
    const AppStrings& strings = AppStrings::of(this);
    m_card->setTexts(strings(homeCardTexts::recent), std::nullopt, strings(homeCardTexts::recentDescription));
    if (!m_scope || !m_context.account) {
        m_body->show(true, false, nullptr);
        return;
    }
    const AsyncValue<QList<HomeRecordSummary>>& state = m_context.account->read(resolvedRecentRecordsProvider(*m_scope));
    const QList<HomeRecordSummary>* records = state.valueOrNull();
    QWidget* content = records ? homeRecordList(*records, strings(homeCardTexts::recentEmpty), false, m_context, m_body)
                               : nullptr;
    m_body->show(state.isLoading(), state.hasError(), content);
}

// --- expiring documents --------------------------------------------------------------------------
ExpiringDocumentsCard::ExpiringDocumentsCard(PageContext context, bool compact, QWidget* parent)
    : QFrame(parent), m_context(std::move(context)), m_compact(compact)
{
    setObjectName(compact ? u"homeCompactExpiringDocuments"_qs : u"homeExpiringDocuments"_qs);
    styleHomeCard(this);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(16, 12, 16, 12);
    if (m_context.account)
        m_subscription = m_context.account->listen(expiringDocumentsProvider, [this] { postLater(this, [this] { update(); }); });
    update();
}

ExpiringDocumentsCard::~ExpiringDocumentsCard() = default;

void ExpiringDocumentsCard::update()
{
    QVBoxLayout* column = freshContent(m_column, m_content, this);
    QWidget* content = m_content;
    const AppStrings& strings = AppStrings::of(this);
    const Language language = strings.language();
    const QString title = strings(homeCardTexts::expiring);
    const AsyncValue<QList<ExpiringDocumentGroup>>* state =
        m_context.account ? &m_context.account->read(expiringDocumentsProvider) : nullptr;
    if (showLoadingOrError(column, materialIcon::warning, title, "homeExpiring", !state || state->isLoading(),
            state && state->hasError()))
        return;
    // The backend counts every group and sends only the first two documents of each.
    const QList<ExpiringDocumentGroup>& groups = state->value();
    const qint64 total = expiringDocumentCount(groups);
    column->addWidget(countCardHeader(materialIcon::warning, title, qsizetype(total), content, "homeExpiring"));
    if (total == 0) {
        if (m_compact) {
            auto* check = new MaterialIconLabel(materialIcon::checkCircle, 40, content);
            check->setColor(homeColour(HomeColourRole::success, this));
            column->addWidget(check, 0, Qt::AlignHCenter);
            auto* text = plainTextLabel(strings(homeCardTexts::noDocuments), content);
            text->setObjectName(QStringLiteral("homeExpiringNone"));
            text->setAlignment(Qt::AlignCenter);
            column->addWidget(text);
        } else {
            QFrame* box = upToDateTile(u"homeExpiringNone"_qs, strings(homeCardTexts::noDocuments), content);
            column->addWidget(box);
        }
        return;
    }
    if (m_compact) {
        if (const qint64 urgent = urgentDocumentCount(groups); urgent > 0) {
            const QColor danger = homeColour(HomeColourRole::danger, this);
            QFrame* banner = statusPill(u"homeUrgentBanner"_qs, materialIcon::errorOutline,
                QString::number(urgent) + strings(homeCardTexts::urgent), danger, content);
            column->addWidget(banner);
        }
    } else {
        auto* chips = new QWidget(content);
        chips->setObjectName(QStringLiteral("homeExpiringChips"));
        auto* flow = new FlowLayout(chips, 6);
        flow->setContentsMargins(0, 0, 0, 0);
        for (const ExpiringDocumentGroup& group : groups) {
            if (group.count <= 0)
                continue;
            const DocumentUrgency urgency = group.urgency;
            flow->addWidget(statusPill(u"homeExpiringChip_"_qs + QString::number(static_cast<int>(urgency)),
                urgencyIcon(urgency), urgencyLabel(urgency).pick(language) + u' ' + QString::number(group.count),
                homeColour(urgencyColour(urgency), this), chips));
        }
        column->addWidget(chips);
    }
    for (const ExpiringDocumentGroup& group : groups) {
        if (group.count <= 0)
            continue;
        const DocumentUrgency urgency = group.urgency;
        const QList<ExpiringDocument>& bucket = group.documents;
        const QColor colour = homeColour(urgencyColour(urgency), this);
        auto* strip = new QFrame(content);
        strip->setObjectName(u"homeExpiringBucket_"_qs + QString::number(static_cast<int>(urgency)));
        QColor tint = colour;
        tint.setAlphaF(0.10);
        strip->setStyleSheet(QStringLiteral("#%1 { background: %2; border-radius: 6px; }").arg(strip->objectName(), cssColor(tint)));
        auto* stripRow = new QHBoxLayout(strip);
        stripRow->setContentsMargins(8, 4, 8, 4);
        auto* glyph = new MaterialIconLabel(urgencyIcon(urgency), m_compact ? 16 : 18, strip);
        glyph->setColor(colour);
        stripRow->addWidget(glyph);
        auto* label = plainTextLabel(urgencyLabel(urgency).pick(language) + u" ("_qs + QString::number(group.count) + u')', strip);
        label->setObjectName(strip->objectName() + u"Label"_qs);
        label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(cssColor(colour)));
        stripRow->addWidget(label, 1);
        column->addWidget(strip);
        for (qsizetype i = 0; i < bucket.size() && i < 2; ++i)
            column->addWidget(expiringRow(bucket[i], m_compact, m_context, content));
        if (group.count > 2) {
            auto* more = plainTextLabel(moreText(qsizetype(group.count - 2), language), content);
            more->setObjectName(strip->objectName() + u"More"_qs);
            QFont font = more->font();
            font.setItalic(true);
            more->setFont(font);
            column->addWidget(more);
        }
    }
}

// --- maintenance ---------------------------------------------------------------------------------
MaintenanceSummaryCard::MaintenanceSummaryCard(PageContext context, QWidget* parent)
    : QFrame(parent), m_context(std::move(context))
{
    setObjectName(QStringLiteral("homeMaintenance"));
    styleHomeCard(this);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(16, 12, 16, 12);
    if (m_context.account)
        m_subscription = m_context.account->listen(fleetMaintenanceSummaryProvider(true),
            [this] { postLater(this, [this] { update(); }); });
    update();
}

MaintenanceSummaryCard::~MaintenanceSummaryCard() = default;

void MaintenanceSummaryCard::update()
{
    QVBoxLayout* column = freshContent(m_column, m_content, this);
    QWidget* content = m_content;
    const AppStrings& strings = AppStrings::of(this);
    const Language language = strings.language();
    const AppTheme& theme = themeOf(this);
    const QString title = strings(homeCardTexts::maintenance);
    const AsyncValue<QList<ServiceDueSummary>>* state =
        m_context.account ? &m_context.account->read(fleetMaintenanceSummaryProvider(true)) : nullptr;
    if (showLoadingOrError(column, materialIcon::buildCircle, title, "homeMaintenance", !state || state->isLoading(),
            state && state->hasError()))
        return;
    const QList<ServiceDueSummary>& summaries = state->value();
    QList<ServiceDueSummary> attention;
    qint64 overdue = 0, due = 0, upcoming = 0;
    for (const ServiceDueSummary& summary : summaries) {
        overdue += summary.overdueCount;
        due += summary.dueCount;
        upcoming += summary.upcomingCount;
        if (summary.overdueCount + summary.dueCount + summary.upcomingCount > 0)
            attention.append(summary);
    }
    column->addWidget(countCardHeader(materialIcon::buildCircle, title, attention.size(), content, "homeMaintenance"));
    auto* chips = new QWidget(content);
    chips->setObjectName(QStringLiteral("homeMaintenanceChips"));
    auto* flow = new FlowLayout(chips, 6);
    flow->setContentsMargins(0, 0, 0, 0);
    const auto chip = [&](const char* name, char16_t icon, const TextPair& word, qint64 sum, HomeColourRole role) {
        if (sum > 0)
            flow->addWidget(statusPill(QString::fromLatin1(name), icon, word.pick(language) + QString::number(sum) + u')',
                homeColour(role, this), chips));
    };
    chip("homeMaintenanceOverdue", materialIcon::errorOutline, homeCardTexts::overdue, overdue, HomeColourRole::danger);
    chip("homeMaintenanceDue", materialIcon::schedule, homeCardTexts::due, due, HomeColourRole::warning);
    chip("homeMaintenanceUpcoming", materialIcon::event, homeCardTexts::upcoming, upcoming, HomeColourRole::info);
    if (overdue + due + upcoming == 0)
        flow->addWidget(statusPill(u"homeMaintenanceAllClearChip"_qs, materialIcon::checkCircle,
            maintenanceAllClearText.pick(language), homeColour(HomeColourRole::neutral, this), chips));
    column->addWidget(chips);
    if (attention.isEmpty()) {
        column->addWidget(upToDateTile(u"homeMaintenanceAllClear"_qs, maintenanceAllClearText.pick(language), content));
        return;
    }
    const HomeActionRunner* runner = m_context.account ? &m_context.account->read(homeActionRunnerProvider) : nullptr;
    const MaintenanceTypeLabeler labelOf = runner ? runner->maintenanceTypeLabel : MaintenanceTypeLabeler{};
    for (qsizetype i = 0; i < attention.size() && i < 3; ++i) {
        const ServiceDueSummary& summary = attention[i];
        const QColor colour = homeColour(maintenanceLevelColour(summary.level), this);
        auto* row = new HomeLinkRow(m_context,
            HomeActionRunner::recordLocation(u"/transport/fleet/trucks/"_qs, summary.truck.id), content);
        row->setObjectName(u"homeMaintenanceRow_"_qs + summary.truck.id);
        QColor tint = colour;
        tint.setAlphaF(0.08);
        row->setStyleSheet(QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-radius: 8px; }")
                               .arg(row->objectName(), cssColor(tint), cssColor(colour)));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(10, 6, 10, 6);
        auto* glyph = new MaterialIconLabel(levelIcon(summary.level), 20, row);
        glyph->setColor(colour);
        line->addWidget(glyph);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        auto* plate = plainTextLabel(summary.truck.plateNumber, row);
        plate->setObjectName(QStringLiteral("homeMaintenancePlate"));
        QFont plateFont = plate->font();
        plateFont.setBold(true);
        plate->setFont(plateFont);
        plate->setStyleSheet(QStringLiteral("border: none; background: transparent;"));
        auto* status = plainTextLabel(maintenanceStatusLine(summary, language, labelOf), row);
        status->setObjectName(QStringLiteral("homeMaintenanceStatus"));
        status->setWordWrap(true);
        status->setFont(theme.font(TextStyleRole::bodySmall));
        status->setStyleSheet(QStringLiteral("color: %1; border: none; background: transparent;")
                                  .arg(cssColor(theme.scheme.onSurfaceVariant)));
        texts->addWidget(plate);
        texts->addWidget(status);
        line->addLayout(texts, 1);
        auto* level = plainTextLabel(maintenanceLevelLabel(summary.level).pick(language), row);
        level->setObjectName(QStringLiteral("homeMaintenanceLevel"));
        QFont levelFont = level->font();
        levelFont.setBold(true);
        level->setFont(levelFont);
        level->setStyleSheet(QStringLiteral("color: %1; border: none; background: transparent;").arg(cssColor(colour)));
        line->addWidget(level);
        column->addWidget(row);
    }
    if (attention.size() > 3) {
        auto* more = plainTextLabel(moreText(attention.size() - 3, language), content);
        more->setObjectName(QStringLiteral("homeMaintenanceMore"));
        column->addWidget(more);
    }
}

} // namespace quorvane
