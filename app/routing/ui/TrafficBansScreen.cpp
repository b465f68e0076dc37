/*
 * Shows the calendar panel, a country filter with alert chips and the matching work-order warnings
 * in one scrolling page. The data lives in the account's providers: the page listens to them and,
 * on a change, queues a rebuild of the filter block, the warnings block or both. Each rebuild
 * empties its host and creates the widgets again from the provider's loading, error or value
 * state. The chosen country and the night switch are kept in members, which is how they survive a
 * rebuild. The page writes only one thing back, the set of alert countries, and waits for the
 * provider to report it before a chip changes.
 */
#include "routing/ui/TrafficBansScreen.h"

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/FutureProvider.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppPalette.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/FilterChips.h"
#include "core/ui/FlowLayout.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ProgressIndicators.h"
#include "core/ui/CompactPageScaffold.h"
#include "core/ui/RefreshablePage.h"
#include "core/ui/SystemOpener.h"
#include "core/ui/ThemeAccess.h"
#include "core/util/SofiaTime.h"
#include "routing/planning/RoutingSharedTexts.h"
#include "routing/traffic_bans/TrafficBanProviders.h"
#include "routing/traffic_bans/TrafficBanViews.h"
#include "routing/ui/TrafficBanPanelPieces.h"
#include "routing/ui/TrafficBanRestrictionsPanel.h"
#include "settings/api/TrafficBanAlertCodes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvane {

namespace trafficBansTexts {
constexpr TextPair refresh{"Refresh", "Опресняване"};
constexpr TextPair countriesFailed{"Could not load countries: ", "Държавите не можаха да се заредят: "};
constexpr TextPair filterTitle{"Filter and alerts", "Филтри и известия"};
constexpr TextPair countryFilter{"Country filter", "Филтър по държава"};
constexpr TextPair allCountries{"All countries", "Всички държави"};
constexpr TextPair saveFailed{"Could not save notification preferences. Please try again.",
    "Настройките за известия не бяха запазени. Моля, опитайте отново."};
constexpr TextPair warningsFailed{"Could not calculate warnings: ", "Предупрежденията не можаха да се изчислят: "};
// Left open on purpose: rebuildWarnings() adds the count and the closing bracket, so a count of 3
// reads "Show routine night bans (3)".
constexpr TextPair nightSwitch{"Show routine night bans (", "Показване на редовните нощни забрани ("};
constexpr TextPair onlyNight{"Only routine night bans match the current filter. Turn on the toggle above to show them.",
    "На текущия филтър отговарят само редовни нощни забрани. Включете превключвателя по-горе, за да ги видите."};
constexpr TextPair noWarnings{"No work orders currently match traffic-ban countries.",
    "В момента няма заявки за държави с ограничения за движение."};
constexpr TextPair on{" on ", " на "};
constexpr TextPair openOrder{"Open the work order", "Отвори заявката"};
} // namespace trafficBansTexts

namespace {

// The limit itself counts as wide: 599 is narrow, 600 is not.
constexpr int kNarrowBelow = 600;

// A label that wraps, so long translations grow in height instead of widening the page.
QLabel* plain(const QString& text, const QString& name, QWidget* parent)
{
    QLabel* label = trafficBanLabel(text, name, parent);
    label->setWordWrap(true);
    return label;
}

// The two parts of a card a caller needs: it fills `column` and must itself add `box` to the
// host's layout, since titledCard() only makes it a child of the host.
struct TitledCard {
    QFrame* box;
    QVBoxLayout* column;
};

// An outlined card in `host`, 16 px inside its edge, that opens with its title in the medium title
// type.
TitledCard titledCard(const QString& name, const QString& title, const QString& titleName, int spacing, QWidget* host)
{
    auto* box = new QFrame(host);
    outlineTrafficBanFrame(box, name);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(spacing);
    QLabel* heading = plain(title, titleName, box);
    heading->setFont(themeOf(host).font(TextStyleRole::titleMedium));
    column->addWidget(heading);
    return {box, column};
}


// The host needs a layout already; the screen's constructor installs one on both blocks before the
// first rebuild.
void clear(QWidget* host)
{
    QLayout* layout = host->layout();
    clearTrafficBanLayout(layout);
}

// One group as an entry that opens to its work orders.
class WarningGroupEntry : public QFrame {
public:
    // Copies what it needs out of the group, which is not kept and may go away once the
    // constructor returns. The entry starts closed, so every rebuild of the warnings closes the
    // groups a user had opened.
    WarningGroupEntry(const TrafficBanWarningGroup& group, std::function<void(const QString&)> openTrip, QWidget* parent)
        : QFrame(parent)
    {
        setObjectName(QStringLiteral("trafficBanWarningGroup-") + group.countryCode + u'-' + group.date.toString(Qt::ISODate));
        const AppStrings& s = AppStrings::of(parent);
        const Language language = s.language();
        const AppPalette& p = AppPalette::of(parent);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 4, 0, 4);
        auto* head = new QPushButton(this);
        head->setObjectName(QStringLiteral("trafficBanWarningGroupHeader"));
        head->setFlat(true);
        // The checked state of the header is the open state of the entry; no separate flag is
        // kept.
        head->setCheckable(true);
        auto* headRow = new QHBoxLayout(head);
        headRow->setContentsMargins(8, 6, 8, 6);
        // One alert country among the group's warnings is enough to switch the icon, its name and
        // its colour for the entire group.
        const bool alert = group.anyAlertCountry();
        auto* icon = new MaterialIconLabel(alert ? materialIcon::notificationImportant : materialIcon::warning, 22, head);
        icon->setObjectName(alert ? QStringLiteral("trafficBanGroupAlertIcon") : QStringLiteral("trafficBanGroupWarningIcon"));
        icon->setColor(alert ? themeOf(parent).scheme.error : p.warning);
        headRow->addWidget(icon);
        auto* texts = new QVBoxLayout;
        // Gives the month name in the app's language, independent of the system locale.
        const QLocale locale(language == Language::bulgarian ? QLocale::Bulgarian : QLocale::English);
        auto* title = plain(trafficBanCountryName(group.country, group.countryCode, language) + s(trafficBansTexts::on)
                + locale.toString(group.date, QStringLiteral("d MMM yyyy")),
            QStringLiteral("trafficBanGroupTitle"), head);
        QString subtitle = trafficBanWorkOrderCount(int(group.alerts.size()), language);
        // The group holds its periods as one text joined with "; ", while the formatter takes a
        // list, so "a; b" is split into two entries. Splitting an empty text would still give one
        // empty entry, and the subtitle would end in a bare bullet.
        if (!group.periods.isEmpty())
            subtitle += QStringLiteral(" • ") + trafficBanPeriodsText(group.periods.split(QStringLiteral("; ")), language);
        auto* sub = plain(subtitle, QStringLiteral("trafficBanGroupSubtitle"), head);
        texts->addWidget(title);
        texts->addWidget(sub);
        headRow->addLayout(texts, 1);
        auto* arrow = new MaterialIconLabel(materialIcon::expandMore, 20, head);
        headRow->addWidget(arrow);
        // A push button sizes itself by its own text and icon, not by a layout placed inside it.
        // This one has neither, so without a minimum height the two lines of text would be
        // squeezed.
        head->setMinimumHeight(56);
        column->addWidget(head);
        auto* rows = new QWidget(this);
        rows->setObjectName(QStringLiteral("trafficBanGroupRows"));
        auto* rowsLayout = new QVBoxLayout(rows);
        rowsLayout->setContentsMargins(40, 0, 8, 4);
        int index = 0;
        for (const TripTrafficBanAlert& warning : group.alerts) {
            auto* row = new QWidget(rows);
            row->setObjectName(QStringLiteral("trafficBanWarningRow%1").arg(index++));
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(0, 0, 0, 0);
            auto* rowTexts = new QVBoxLayout;
            rowTexts->addWidget(plain(trafficBanWarningRowTitle(warning, language), QStringLiteral("trafficBanWarningTitle"), row));
            const QString periods = trafficBanPeriodsText(warning.periods, language);
            // A warning with no periods still gets a second line, which then says what the button
            // does.
            rowTexts->addWidget(plain(periods.isEmpty() ? s(trafficBansTexts::openOrder) : periods,
                QStringLiteral("trafficBanWarningPeriods"), row));
            line->addLayout(rowTexts, 1);
            auto* openButton = variantButton(QStringLiteral("trafficBanWarningOpen"), s(commonTexts::open), "text", row);
            // A warning without a trip gives an empty id. Its button is still there, but the
            // screen's openTrip ignores an empty id, so the click does nothing.
            const QString id = warning.trip ? warning.trip->id : QString();
            connect(openButton, &QPushButton::clicked, this, [openTrip, id] { openTrip(id); });
            line->addWidget(openButton);
            rowsLayout->addWidget(row);
        }
        // Matches the unchecked header. From here on the header's toggled value is passed directly
        // to setVisible, so both must start in the same state.
        rows->setVisible(false);
        column->addWidget(rows);
        connect(head, &QPushButton::toggled, rows, &QWidget::setVisible);
    }
};

} // namespace

// deps.account is dereferenced at once and must not be null; deps.opener may be null, in which
// case links do nothing. The account is also captured as a plain pointer by the panel and the
// chips, so it must outlive the screen.
TrafficBansScreen::TrafficBansScreen(Dependencies deps, QWidget* parent) : QWidget(parent), m_deps(std::move(deps))
{
    setObjectName(QStringLiteral("trafficBansScreen"));
    setAutoFillBackground(true);
    ProviderContainer& account = *m_deps.account;
    const AppStrings& s = AppStrings::of(parent ? static_cast<QObject*>(parent) : this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_titleBar = new QWidget(this);
    m_titleBar->setObjectName(QStringLiteral("trafficBansTitleBar"));
    auto* bar = new QHBoxLayout(m_titleBar);
    bar->setContentsMargins(16, 12, 8, 4);
    auto* title = plain(s(routingSharedTexts::trafficBans), QStringLiteral("trafficBansTitle"), m_titleBar);
    title->setFont(themeOf(this).font(TextStyleRole::titleLarge));
    bar->addWidget(title, 1);
    // In the text colour, set again on a change of theme: with no colour of its own the icon was
    // black, lost on the dark bar.
    m_refresh = iconToolButton(QStringLiteral("trafficBansRefresh"), materialIcon::refresh, themeOf(this).scheme.onSurface,
        s(trafficBansTexts::refresh), m_titleBar);
    connect(m_refresh, &QToolButton::clicked, this, [this] {
        // Goes through the scaffold instead of calling refresh() directly, so the button and the
        // page's own refresh gesture share one path. The page object is created further down,
        // hence the check.
        if (m_refreshable)
            m_refreshable->scaffold()->triggerRefresh();
    });
    bar->addWidget(m_refresh);
    outer->addWidget(m_titleBar);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("trafficBansList"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);
    ProviderContainer* container = &account;
    QPointer<TrafficBansScreen> self(this);
    m_panel = new TrafficBanRestrictionsPanel(
        [container] { return readFuture(*container, trafficBanCalendarProvider); },
        [container] { return sofiaCalendarDay(container->clock().now()); },
        [self](std::optional<QUrl> link) {
            if (self)
                self->openLink(std::move(link));
        },
        content);
    column->addWidget(m_panel);
    m_filterHost = new QWidget(content);
    m_filterHost->setObjectName(QStringLiteral("trafficBanFilterBlock"));
    // The layout installs itself on the host and is owned by it, which is why the pointer is not
    // kept; clear() and the rebuilds fetch it through layout().
    new QVBoxLayout(m_filterHost);
    m_filterHost->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_filterHost);
    m_warningsHost = new QWidget(content);
    m_warningsHost->setObjectName(QStringLiteral("trafficBanWarningsBlock"));
    new QVBoxLayout(m_warningsHost);
    m_warningsHost->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_warningsHost);
    m_bottomSpace = new QWidget(content);
    m_bottomSpace->setFixedHeight(88);
    column->addWidget(m_bottomSpace);
    column->addStretch(1);
    scroll->setWidget(content);
    m_refreshable = new RefreshablePage([self]() -> QCoro::Task<> {
        if (self)
            co_await self->refresh();
    }, scroll, this);
    outer->addWidget(m_refreshable, 1);

    // Waits for the next turn of the event loop, so the provider finishes notifying before widgets
    // are torn down and the provider is read again. The screen is the timer's context and is
    // checked once more inside, so a screen closed meanwhile gets no rebuild. Notifications are
    // not merged: two in one turn mean two rebuilds.
    auto queueFilter = [self] {
        QTimer::singleShot(0, self, [self] {
            if (self)
                self->rebuildFilter();
        });
    };
    auto queueWarnings = [self] {
        QTimer::singleShot(0, self, [self] {
            if (self)
                self->rebuildWarnings();
        });
    };
    m_subscriptions.push_back(account.listen(trafficBanCalendarProvider, queueFilter));
    // The stored codes decide which chips are checked, and the warnings block is redrawn with
    // them, so a change here touches both.
    m_subscriptions.push_back(account.listen(trafficBanAlertCodesProvider, [queueFilter, queueWarnings] {
        queueFilter();
        queueWarnings();
    }));
    m_subscriptions.push_back(account.listen(trafficBanTripAlertsProvider, queueWarnings));
    // Fills both blocks now instead of waiting for a first notification; a provider that is still
    // loading shows its busy bar.
    rebuildFilter();
    rebuildWarnings();
    // Comes last because it needs both the refresh button and the bottom space to exist.
    applyWidth();
}

TrafficBansScreen::~TrafficBansScreen() = default;

bool TrafficBansScreen::isNarrow() const
{
    return width() < kNarrowBelow;
}

void TrafficBansScreen::applyWidth()
{
    // Wide, the shell's side navigation carries the page; narrow, the page has its own refresh
    // action and room under the list.
    m_refresh->setVisible(isNarrow());
    m_bottomSpace->setVisible(isNarrow());
}

void TrafficBansScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    applyWidth();
}

// Invalidates the inputs as well as the alerts, so they are not worked out again from old data.
// The two rebuilds show the new state at once, and the final wait keeps the refresh running until
// the alerts have been computed.
QCoro::Task<void> TrafficBansScreen::refresh()
{
    ProviderContainer& account = *m_deps.account;
    account.invalidate(trafficBanCalendarProvider);
    account.invalidate(trafficBanActiveWorkOrdersProvider);
    account.invalidate(trafficBanTripAlertsProvider);
    rebuildFilter();
    rebuildWarnings();
    co_await readFuture(account, trafficBanTripAlertsProvider);
}

bool TrafficBansScreen::isRefreshing() const
{
    return m_refreshable && m_refreshable->isRefreshing();
}

void TrafficBansScreen::openLink(std::optional<QUrl> link)
{
    if (!m_deps.opener)
        return;
    // The target is settled before the task starts, so the task carries its own copy and needs
    // neither the link nor the account later.
    const QUrl target = link ? *link : m_deps.account->read(trafficBanSiteProvider);
    SystemOpener* opener = m_deps.opener;
    // The page can be closed while the link is being opened, so the task holds a guarded pointer
    // and not `this`.
    QPointer<QWidget> context(this);
    startOwnedTask(this, QStringLiteral("trafficBanOpenLink"), [context, target, opener]() -> QCoro::Task<void> {
        co_await openExternalLink(context, target.toString(), *opener);
    });
}

// Ends early with a busy bar or an error text; only a loaded calendar gives the card. The combo
// box and the chips are built from the same country list.
void TrafficBansScreen::rebuildFilter()
{
    clear(m_filterHost);
    ProviderContainer& account = *m_deps.account;
    const AppStrings& s = AppStrings::of(this);
    const Language language = s.language();
    const auto& calendar = account.read(trafficBanCalendarProvider);
    auto* layout = static_cast<QVBoxLayout*>(m_filterHost->layout());
    if (calendar.isLoading()) {
        layout->addWidget(busyBar(QStringLiteral("trafficBanFilterLoading"), m_filterHost), 0, Qt::AlignHCenter);
        return;
    }
    if (calendar.hasError()) {
        layout->addWidget(plain(s(trafficBansTexts::countriesFailed) + trafficBanErrorText(calendar.error()),
            QStringLiteral("trafficBanFilterError"), m_filterHost));
        return;
    }
    const QList<TrafficBanFilterCountry> countries = trafficBanFilterCountries(calendar.value());
    // A new calendar may no longer hold the chosen country. The choice is then dropped and the
    // combo box stays on "All countries"; otherwise findData() below would return -1 and leave it
    // blank.
    if (m_selectedCountry && std::none_of(countries.begin(), countries.end(),
                                 [&](const TrafficBanFilterCountry& c) { return c.code == *m_selectedCountry; }))
        m_selectedCountry.reset();
    const auto [box, column] = titledCard(QStringLiteral("trafficBanFilterCard"), s(trafficBansTexts::filterTitle),
        QStringLiteral("trafficBanFilterTitle"), 12, m_filterHost);
    column->addWidget(plain(s(trafficBansTexts::countryFilter), QStringLiteral("trafficBanCountryFilterLabel"), box));
    auto* combo = new QComboBox(box);
    combo->setObjectName(QStringLiteral("trafficBanCountryFilter"));
    // Empty data stands for no filter; the handler below turns it back into an empty
    // m_selectedCountry.
    combo->addItem(s(trafficBansTexts::allCountries), QString());
    for (const TrafficBanFilterCountry& country : countries)
        combo->addItem(trafficBanCountryName(country.name, country.code, language) + QStringLiteral(" (") + country.code + u')',
            country.code);
    if (m_selectedCountry)
        combo->setCurrentIndex(combo->findData(*m_selectedCountry));
    QPointer<TrafficBansScreen> self(this);
    // `activated` is raised only by the user's choice, not by setCurrentIndex(), so restoring the
    // selection causes no rebuild. Only the warnings are rebuilt, which keeps this combo box alive
    // while its own signal is being handled.
    connect(combo, &QComboBox::activated, this, [this, combo](int index) {
        const QString code = combo->itemData(index).toString();
        m_selectedCountry = code.isEmpty() ? std::nullopt : std::optional(code);
        rebuildWarnings();
    });
    column->addWidget(combo);
    auto* chips = new QWidget(box);
    chips->setObjectName(QStringLiteral("trafficBanAlertChips"));
    auto* flow = new FlowLayout(chips, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    const AppTheme& theme = themeOf(this);
    chips->setStyleSheet(filterChipsStyleSheet(theme));
    const QSet<QString>& alertCodes = account.read(trafficBanAlertCodesProvider);
    for (const TrafficBanFilterCountry& country : countries) {
        const QString name = trafficBanCountryName(country.name, country.code, language);
        const QString label = language == Language::bulgarian ? QStringLiteral("Известия за ") + name
                                                              : name + QStringLiteral(" alerts");
        auto* chip = new QPushButton(label, chips);
        chip->setObjectName(QStringLiteral("trafficBanAlertChip-") + country.code);
        chip->setCheckable(true);
        chip->setChecked(alertCodes.contains(country.code));
        flow->addWidget(chip);
        ProviderContainer* container = &account;
        // `selected` is the state after the click. For an unchecked chip it is true: the chip is
        // put back to unchecked, the code is stored, and the provider's change then rebuilds the
        // block with the chip checked. If storing fails, the chip already shows the old state and
        // only the message is needed.
        connect(chip, &QPushButton::clicked, this, [this, chip, container, code = country.code](bool selected) {
            // The chip shows the stored set; it follows once the change is stored.
            {
                const QSignalBlocker block(chip);
                chip->setChecked(!selected);
            }
            QPointer<TrafficBansScreen> screen(this);
            startOwnedTask(this, QStringLiteral("trafficBanAlertChange"), [container, code, selected, screen]() -> QCoro::Task<void> {
                try {
                    co_await setTrafficBanAlertCountry(*container, code, selected);
                } catch (...) {
                    // The save can fail after the page has been closed; there is then nowhere to
                    // show the message, so it is skipped.
                    if (screen)
                        showErrorSnackMessage(QPointer<QWidget>(screen.data()), AppStrings::of(screen)(trafficBansTexts::saveFailed));
                }
            });
        });
    }
    column->addWidget(chips);
    layout->addWidget(box);
}

// Applies the chosen country and the night switch to the alerts that are already loaded, so
// changing either one needs no new load.
void TrafficBansScreen::rebuildWarnings()
{
    clear(m_warningsHost);
    ProviderContainer& account = *m_deps.account;
    const AppStrings& s = AppStrings::of(this);
    const auto& warnings = account.read(trafficBanTripAlertsProvider);
    auto* layout = static_cast<QVBoxLayout*>(m_warningsHost->layout());
    if (warnings.isLoading()) {
        layout->addWidget(busyBar(QStringLiteral("trafficBanWarningsLoading"), m_warningsHost), 0, Qt::AlignHCenter);
        return;
    }
    if (warnings.hasError()) {
        auto* box = new QFrame(m_warningsHost);
        outlineTrafficBanFrame(box, QStringLiteral("trafficBanWarningsErrorCard"));
        auto* column = new QVBoxLayout(box);
        column->addWidget(plain(s(trafficBansTexts::warningsFailed) + trafficBanErrorText(warnings.error()),
            QStringLiteral("trafficBanWarningsError"), box));
        layout->addWidget(box);
        return;
    }
    const TrafficBanWarningsView view = trafficBanWarningsView(warnings.value(), m_selectedCountry, m_showNight);
    const auto [box, column] = titledCard(QStringLiteral("trafficBanWarningsCard"), s(routingSharedTexts::warningsTitle),
        QStringLiteral("trafficBanWarningsTitle"), 8, m_warningsHost);
    auto* toggle = new QCheckBox(s(trafficBansTexts::nightSwitch) + QString::number(view.nightCount) + u')', box);
    toggle->setObjectName(QStringLiteral("trafficBanNightSwitch"));
    // Set before the connection is made. With the switch on, a connected handler would queue a
    // rebuild, which would build a checked box again, and so on without end.
    toggle->setChecked(m_showNight);
    connect(toggle, &QCheckBox::toggled, this, [this](bool on) {
        m_showNight = on;
        // Queued because the rebuild clears the block that holds this check box, whose signal is
        // still being handled.
        QTimer::singleShot(0, this, &TrafficBansScreen::rebuildWarnings);
    });
    column->addWidget(toggle);
    // Tells an empty list apart from one that is empty only because the night bans are hidden; in
    // that case the text points to the switch above. The switch stays in the card either way.
    if (view.visible.isEmpty())
        column->addWidget(plain(s(view.onlyNight ? trafficBansTexts::onlyNight : trafficBansTexts::noWarnings),
            QStringLiteral("trafficBanWarningsEmpty"), box));
    QPointer<TrafficBansScreen> self(this);
    // Copied into every entry, so it holds a guarded pointer to the screen. The id is appended to
    // the route as it is, and an empty one would lead to a route with no order.
    auto openTrip = [self](const QString& id) {
        if (self && !id.isEmpty())
            emit self->navigationRequested(QStringLiteral("/transport/work-orders/edit-trip/") + id);
    };
    for (const TrafficBanWarningGroup& group : view.visible)
        column->addWidget(new WarningGroupEntry(group, openTrip, box));
    layout->addWidget(box);
}

void TrafficBansScreen::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        const AppStrings& s = AppStrings::of(this);
        // The title label is not kept in a member, so it is found by its object name; renaming it
        // in the constructor would leave the old language here.
        if (auto* title = findChild<QLabel*>(QStringLiteral("trafficBansTitle")))
            title->setText(s(routingSharedTexts::trafficBans));
        m_refresh->setToolTip(s(trafficBansTexts::refresh));
    }
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange) {
        m_refresh->setIcon(materialIconOf(materialIcon::refresh, themeOf(this).scheme.onSurface, 20));
        // The filter comes first because it may drop m_selectedCountry, which rebuildWarnings()
        // then reads. The calendar panel is not touched here, as it handles both events itself.
        rebuildFilter();
        rebuildWarnings();
    }
    QWidget::changeEvent(event);
}

} // namespace quorvane
