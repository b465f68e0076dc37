/*
 * Runs the finance tab: it holds the chosen period, truck, currency and the visibility of amounts,
 * and builds a compact or a wide page around the dashboard from them. A change is shown in one of
 * two ways: a rebuild throws the page away and makes it anew, while the lighter rescope hands the
 * new period and truck to the chips and cards in place. Period and truck are also shared through
 * the account's providers, so the screen writes its choices there and adopts those that others
 * write. The first page waits for the first resize, whose width decides its form.
 */
#include "insights/ui/FinanceScreen.h"

#include "core/auth/AccountSession.h"
#include "core/enums/StartupEnums.h"
#include "core/models/DateTimeRange.h"
#include "core/runtime/BackgroundTask.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/shell/PageClock.h"
#include "core/shell/PageContext.h"
#include "core/ui/CompactPageScaffold.h"
#include "core/ui/DateRangeControls.h"
#include "core/ui/DateSelection.h"
#include "core/ui/FlowLayout.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/NavigationModel.h"
#include "core/ui/RefreshablePage.h"
#include "core/ui/ScreenState.h"
#include "core/ui/ThemeAccess.h"
#include "core/ui/WidePageScaffold.h"
#include "core/util/DateRangePresets.h"
#include "core/util/SofiaTime.h"
#include "domain/catalogue/FleetRecords.h"
#include "domain/fleet/FleetDataProviders.h"
#include "domain/fleet/FleetRepositories.h"
#include "domain/home/HomeDashboardProviders.h"
#include "finance/api/FinanceAmountsVisible.h"
#include "finance/api/FinanceDashboardSources.h"
#include "finance/api/FinanceReportEntry.h"
#include "insights/finance/FinanceDashboardLayout.h"
#include "insights/finance/FinanceDashboardRules.h"
#include "insights/ui/FinanceDashboardLayoutDialog.h"
#include "insights/ui/FinanceReportFlow.h"
#include "insights/ui/FinanceTruckFilter.h"
#include "insights/ui/finance/FinanceCardKit.h"
#include "insights/ui/finance/FinanceDashboardBody.h"
#include "insights/ui/finance/FinanceDashboardView.h"
#include "insights/ui/finance/FinanceTexts.h"

#include <QDir>
#include <QEvent>
#include <QFrame>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QWidget>
#include <functional>
#include <optional>

namespace quorvane {

namespace {

// In pixels: at 359 the compact form puts its actions into an overflow menu and tightens its
// margins, at 360 it does not yet.
constexpr int kVeryNarrow = 360;
} // namespace

FinanceScreen::FinanceScreen(PageContext context, QWidget* parent)
    : QWidget(parent), m_context(std::move(context))
{
    setObjectName(QStringLiteral("financeScreen"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    const Clock& clock = pageClock(m_context);
    // Only a starting value: followAccount() below replaces it when the account already holds a
    // shared period.
    m_range = dateRangeForPreset(DateRangePreset::allTime, clock.now());
    if (AccountSession* session = m_context.session) {
        // Another account: nothing of the one before is read again, and the tab starts afresh.
        connect(session, &AccountSession::accountChanged, this, [this, session] {
            m_amountsVisible = true;
            m_truckId.reset();
            followAccount(session->container());
            // Built at once and not on the next turn, so the page made for the old account is gone
            // when this handler returns. Without a form there is nothing to replace, and the first
            // resize will build it.
            if (m_form)
                build();
        });
        // An account given with the context goes before the session's own.
        if (!m_context.account)
            m_context.account = session->container();
    }
    followAccount(m_context.account);
    // The first form is built once the screen has its width: a wide form held by a narrow window
    // would widen it.
}

FinanceScreen::~FinanceScreen() = default;

void FinanceScreen::followAccount(ProviderContainer* account)
{
    // The old account's listeners are dropped before the new account is stored, so none of them
    // can act on it. This happens for a null account too, which leaves the screen following
    // nothing.
    m_currencyListener.reset();
    m_layoutListener.reset();
    m_sharedPeriodListener.reset();
    m_sharedTruckListener.reset();
    // The fleet is followed through a Qt connection, so it is cut by its handle; an empty handle,
    // as on the first call, does no harm.
    disconnect(m_fleetListener);
    m_context.account = account;
    // Put back first, so that the currency of the company before does not stay when the new one
    // has not been read.
    m_currency = QStringLiteral("EUR");
    if (!account)
        return;
    m_amountsVisible = account->read(financeAmountsVisibleProvider);
    // The period and truck another finance screen left (the truck's cost view does before it
    // opens the tab), and later ones while the tab is open.
    adoptSharedChoices();
    const auto followShared = [this] {
        // The tab's own writes are no news to it (the second is told before it is written).
        if (!m_sharingChoices && adoptSharedChoices())
            scheduleRescope();
    };
    // One handler serves both providers, because adoptSharedChoices() looks at both and returns
    // false when nothing differs. A second notice of the same change therefore schedules nothing.
    m_sharedPeriodListener = account->listen(financeReportPeriodProvider, followShared);
    m_sharedTruckListener = account->listen(financeTruckFilterProvider, followShared);
    // The layout is the company's: once the profile names it, the grid follows that layout.
    m_layoutListener = account->listen(financeDashboardLayoutProvider, [this] { scheduleRebuild(); });
    // The truck chip names the fleet's trucks once they are read.
    TrucksNotifier& trucks = account->read(trucksNotifierProvider);
    m_fleetListener = connect(&trucks, &TrucksNotifier::stateChanged, this, [this] { scheduleRebuild(); });
    startOwnedTask(this, QStringLiteral("financeFleet"), [&trucks] { return trucks.loadOnce(); });
    // "EUR" while the company's currency loads or cannot be read.
    m_currencyListener = account->listen(companyCurrencyProvider, [this] {
        if (!m_context.account)
            return;
        const QString* currency = m_context.account->read(companyCurrencyProvider).valueOrNull();
        // A missing or blank currency counts as "EUR". Spaces are cut before comparing, so " EUR "
        // after "EUR" is no change and causes no rebuild.
        const QString next = currency && !currency->trimmed().isEmpty() ? currency->trimmed() : QStringLiteral("EUR");
        if (next != m_currency) {
            m_currency = next;
            scheduleRebuild();
        }
    });
    // A currency that is already loaded is taken here without waiting for a notice. No rebuild is
    // scheduled: the first form is not built yet, and after a change of account the caller builds
    // the page itself.
    if (const QString* currency = account->read(companyCurrencyProvider).valueOrNull(); currency && !currency->trimmed().isEmpty())
        m_currency = currency->trimmed();
}

namespace {

// Compares days in Sofia and ignores the hour: two periods that end at 00:00 and at 23:59 of the
// same day there count as equal if their first days agree.
bool sameDays(const DateTimeRange& a, const DateTimeRange& b)
{
    return sofiaCalendarDay(a.start) == sofiaCalendarDay(b.start) && sofiaCalendarDay(a.end) == sofiaCalendarDay(b.end);
}

// The preset whose period has these days today, else custom.
DateRangePreset presetWithDays(const DateTimeRange& range, Instant now)
{
    // The first match in enum order wins where two presets cover the same days today. Custom is
    // left out of the search and is the answer when nothing fits.
    for (const DateRangePreset preset : enumValues<DateRangePreset>())
        if (preset != DateRangePreset::custom && sameDays(dateRangeForPreset(preset, now), range))
            return preset;
    return DateRangePreset::custom;
}

} // namespace

// Takes over the shared period and truck, and returns true only if one of them differs from the
// tab's own. The two treat a missing value differently: without a shared period the tab keeps its
// range, but without a shared truck the tab's truck is cleared.
bool FinanceScreen::adoptSharedChoices()
{
    if (!m_context.account)
        return false;
    bool changed = false;
    if (const std::optional<FinanceReportPeriod> period = m_context.account->read(financeReportPeriodProvider)) {
        // The tab's periods are local midnights of Bulgarian days, whatever form the writer used.
        const DateTimeRange shared{localMidnight(sofiaCalendarDay(period->start)), localMidnight(sofiaCalendarDay(period->end))};
        if (!sameDays(shared, m_range)) {
            const Clock& clock = pageClock(m_context);
            m_range = shared;
            // The provider holds only the two ends of the period, so the preset for the chip is
            // worked out from the days.
            m_preset = presetWithDays(shared, clock.now());
            changed = true;
        }
    }
    std::optional<QString> truck = m_context.account->read(financeTruckFilterProvider);
    // A blank id means no truck. Kept as it is, it would differ from an empty choice and be taken
    // for a change.
    if (truck && truck->trimmed().isEmpty())
        truck.reset();
    if (truck != m_truckId) {
        m_truckId = truck;
        changed = true;
    }
    return changed;
}

void FinanceScreen::shareChoices()
{
    if (!m_context.account)
        return;
    // Raised across both writes, because each may call followShared at once. Without it, the
    // notice of the period could find the old truck still in the second provider and put it back
    // into m_truckId before the new one is written.
    m_sharingChoices = true;
    m_context.account->set(financeReportPeriodProvider, std::optional<FinanceReportPeriod>(FinanceReportPeriod{m_range.start, m_range.end}));
    m_context.account->set(financeTruckFilterProvider, m_truckId);
    m_sharingChoices = false;
}

void FinanceScreen::setPeriod(DateTimeRange range, DateRangePreset preset)
{
    // The members are set first because shareChoices() writes what they hold. The period chip and
    // the period dialog both come through here.
    m_range = range;
    m_preset = preset;
    shareChoices();
    scheduleRescope();
}

void FinanceScreen::toggleAmountsVisible()
{
    m_amountsVisible = !m_amountsVisible;
    // The documents a figure opens mask their amounts with the tab.
    if (m_context.account)
        m_context.account->set(financeAmountsVisibleProvider, m_amountsVisible);
    // A rebuild and not a rescope, since the eye icon and its text are fixed when the page is
    // built.
    scheduleRebuild();
}

void FinanceScreen::refresh()
{
    // The sources belong to the app container and the data to the account, so nothing is refreshed
    // when either is absent.
    if (m_context.account && m_context.app)
        m_context.app->read(financeDashboardSourcesPoint).refresh(*m_context.account);
}

void FinanceScreen::openReports()
{
    if (!m_context.account || !m_context.app)
        return;
    // A pointer into the app container, because the report flow goes on using the entry after this
    // method has returned; flow and period are copied into the task.
    const FinanceReportEntry* entry = &m_context.app->read(financeReportEntryPoint);
    // The flow works with calendar days in Sofia, so the hours of the range are dropped.
    const ReportPeriod period{sofiaCalendarDay(m_range.start), sofiaCalendarDay(m_range.end)};
    ReportFlowContext flow{m_context, QDir::tempPath()};
    startOwnedTask(this, QStringLiteral("financeReports"), [this, flow, entry, period] {
        return openFinanceReports(this, flow, *entry, period);
    });
}

QCoro::Task<> FinanceScreen::choosePeriod()
{
    // The screen may be deleted while the dialog is open, so after the wait it is reached only
    // through this pointer. A cancelled dialog gives no selection and leaves the period alone.
    QPointer<FinanceScreen> self(this);
    const Clock& clock = pageClock(m_context);
    QCoro::Task<std::optional<DateRangeSelection>> asking = showDateRangePresetDialog(this, m_preset, m_range, clock);
    const std::optional<DateRangeSelection> selection = co_await std::move(asking);
    if (self && selection)
        self->setPeriod(selection->range, selection->preset);
}

QList<Truck> FinanceScreen::fleet() const
{
    // Without an account the fleet is an empty list, so callers need no test of their own.
    return m_context.account ? m_context.account->read(trucksNotifierProvider).trucks() : QList<Truck>();
}

QCoro::Task<> FinanceScreen::chooseTruck()
{
    QPointer<FinanceScreen> self(this);
    QCoro::Task<std::optional<QString>> asking = pickDashboardTruck(this, fleet(), m_truckId);
    // As in choosePeriod(), the members are reached through `self` after this wait.
    const std::optional<QString> picked = co_await std::move(asking);
    if (!self)
        co_return;
    // Only a different choice is stored; every figure then follows it.
    if (const std::optional<std::optional<QString>> next = nextDashboardTruck(self->m_truckId, picked)) {
        // The outer optional tells whether the choice changed, the inner one which truck it is
        // now; an empty inner one clears the truck. It is stored before shareChoices(), which
        // writes it on.
        self->m_truckId = *next;
        self->shareChoices();
        self->scheduleRescope();
    }
}

void FinanceScreen::scheduleRebuild()
{
    // The form is looked for when the turn comes, not when the rebuild is asked for. Before the
    // first resize there is none, and the first build will read the state as it is then.
    runOnceNextTurn(this, m_rebuildPending, [this] {
        if (m_form)
            build();
    });
}

void FinanceScreen::scheduleRescope()
{
    runOnceNextTurn(this, m_rescopePending, [this] {
        // A whole build on its way takes the scope with it.
        if (!m_form || m_rebuildPending)
            return;
        if (!m_body) {
            build();
            return;
        }
        // Building the whole page again took longer than a frame; the cards follow the scope in
        // place instead, each on a turn of its own.
        if (m_periodChip)
            m_periodChip->setValue(m_range, m_preset);
        if (m_truckChip)
            m_truckChip->setChoice(m_truckId, fleet());
        // The view is gathered only now, so several changes within one turn reach the cards
        // together.
        m_body->setView(dashboardViewOfNow());
    });
}

// Gathers the screen's state into one value. Both build() and the rescope use it, so a new page
// and one updated in place are given the same view.
FinanceDashboardView FinanceScreen::dashboardViewOfNow() const
{
    const FinanceDashboardSources* sources = m_context.app ? &m_context.app->read(financeDashboardSourcesPoint) : nullptr;
    const QList<Truck> trucks = fleet();
    // Stays empty when no truck is chosen or the fleet at hand does not hold it; the scope still
    // carries the truck's id.
    std::optional<QString> plate;
    if (const Truck* truck = dashboardTruckOf(m_truckId, trucks))
        plate = truck->plateNumber;
    // The page's own clock goes before the account's, and with neither the view gets null. The
    // third value says whether to mask, hence the negation.
    return FinanceDashboardView{sources, FinanceScope{m_range, m_truckId, plate}, !m_amountsVisible, m_currency,
        m_context.navigate, m_context.clock ? m_context.clock : m_context.account ? &m_context.account->clock() : nullptr};
}

void FinanceScreen::build()
{
    // Takes down the whole page at once, so a slot of a widget inside the form must not call
    // build() directly; scheduleRebuild() puts it off to the next turn. The pointers to the body
    // and the chips are set anew below.
    delete m_form;
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    const QList<Truck> trucks = fleet();
    FinanceDashboardView view = dashboardViewOfNow();
    // Left empty without an app container, because openReports() could then do nothing.
    std::function<void()> openReports;
    if (m_context.app)
        openReports = [this] { this->openReports(); };
    auto* body = new FinanceDashboardBody(m_context, view, m_compact, m_veryNarrow, this, std::move(openReports));
    m_body = body;
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("financeScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    const Clock& clock = pageClock(m_context);
    // Made inside the screen, so that they read its language and theme from the start.
    auto* chip = new DateRangePresetChip(m_range, m_preset, clock, this);
    chip->setObjectName(QStringLiteral("financePeriodChip"));
    connect(chip, &DateRangePresetChip::changed, this, &FinanceScreen::setPeriod);
    m_periodChip = chip;
    auto* truckChip = new DashboardTruckChip(this);
    truckChip->setChoice(m_truckId, trucks);
    m_truckChip = truckChip;
    connect(truckChip, &QPushButton::clicked, this, [this] {
        startOwnedTask(this, QStringLiteral("financeTruck"), [this] { return chooseTruck(); });
    });
    // The icon and text name what a press will do, not the present state: "hide" while the amounts
    // are visible.
    const char16_t eye = m_amountsVisible ? materialIcon::visibilityOff : materialIcon::visibility;
    const QString eyeText = strings(m_amountsVisible ? financeTexts::hide : financeTexts::show);
    auto* amounts = iconToolButton(u"financeAmountsToggle"_qs, eye, theme.scheme.onSurface, eyeText, nullptr);
    connect(amounts, &QToolButton::clicked, this, &FinanceScreen::toggleAmountsVisible);
    auto* refresh = iconToolButton(u"financeRefresh"_qs, materialIcon::refresh, theme.scheme.onSurface,
        m_compact ? strings(commonTexts::refresh) : QString(), nullptr);
    connect(refresh, &QToolButton::clicked, this, &FinanceScreen::refresh);
    // Without an account the button is given no store, and its dialog then shows the default
    // layout.
    QToolButton* customize = customizeDashboardButton(
        m_context.account ? &m_context.account->read(financeDashboardLayoutProvider) : nullptr, this);
    // The task ends as soon as the refresh has been started and does not wait for new figures. The
    // pointer covers a pull that arrives after the screen has gone.
    const auto pull = [self = QPointer<FinanceScreen>(this)]() -> QCoro::Task<> {
        if (self)
            self->refresh();
        co_return;
    };
    QWidget* form;
    if (m_compact) {
        // The period chip above the tiles; the actions in the bar (or its overflow menu).
        auto* holder = new QWidget;
        auto* holderColumn = new QVBoxLayout(holder);
        holderColumn->setContentsMargins(16, m_veryNarrow ? 4 : 8, 16, 0);
        // The chips take a second line where the language's names do not fit beside each other.
        auto* chips = new FlowLayout(nullptr, 8);
        chips->addWidget(chip);
        chips->addWidget(truckChip);
        chips->addWidget(customize);
        holderColumn->addLayout(chips);
        holderColumn->addWidget(body);
        // The holder already gives the sides their 16, so the body gets none there. The body must
        // have its layout by the time its constructor returns.
        body->layout()->setContentsMargins(0, m_veryNarrow ? 12 : 16, 0, 88);
        scroll->setWidget(holder);
        QList<QWidget*> actions;
        if (m_veryNarrow) {
            // Both were made without a parent and no layout takes them in this form, so they would
            // leak. The menu below offers their actions instead.
            delete amounts;
            delete refresh;
            auto* overflow = iconToolButton(u"financeOverflow"_qs, materialIcon::moreVert, theme.scheme.onSurface, QString(), nullptr);
            overflow->setPopupMode(QToolButton::InstantPopup);
            auto* menu = new QMenu(overflow);
            menu->setObjectName(QStringLiteral("financeOverflowMenu"));
            QAction* toggle = menu->addAction(eyeText, this, &FinanceScreen::toggleAmountsVisible);
            toggle->setObjectName(QStringLiteral("toggle_privacy"));
            QAction* period = menu->addAction(strings(commonTexts::selectDateRange), this, [this] {
                startOwnedTask(this, QStringLiteral("financePeriod"), [this] { return choosePeriod(); });
            });
            period->setObjectName(QStringLiteral("date_range"));
            QAction* again = menu->addAction(strings(commonTexts::refresh), this, &FinanceScreen::refresh);
            again->setObjectName(QStringLiteral("refresh"));
            overflow->setMenu(menu);
            actions = {overflow};
        } else {
            auto* calendar = iconToolButton(u"financeSelectRange"_qs, materialIcon::calendarToday, theme.scheme.onSurface,
                strings(commonTexts::selectDateRange), nullptr);
            connect(calendar, &QToolButton::clicked, this, [this] {
                startOwnedTask(this, QStringLiteral("financePeriod"), [this] { return choosePeriod(); });
            });
            actions = {amounts, calendar, refresh};
        }
        CompactPageScaffold::Options options;
        options.body = scroll;
        options.showNavigation = true;
        options.title = strings(commonTexts::finance);
        options.showBackButton = false;
        options.actions = actions;
        options.onRefresh = pull;
        form = new CompactPageScaffold(std::move(options), m_context.router, m_context.navigation, this);
    } else {
        // The chips and buttons sit in the header of the wide form, so the body is the whole
        // scrolled content and needs no holder.
        scroll->setWidget(body);
        auto* refreshable = new RefreshablePage(pull, scroll, this);
        form = new WidePageScaffold({refreshable, strings(commonTexts::finance), QStringLiteral("financeTitle"),
                                        {chip, truckChip, customize, amounts, refresh}},
            m_context.router, m_context.navigation, this);
    }
    form->setObjectName(m_compact ? u"financeCompact"_qs : u"financeWide"_qs);
    m_form = form;
    m_layout->addWidget(form);
    // Needed because a widget added to a screen that is already visible starts hidden.
    form->show();
}

void FinanceScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int width = event->size().width();
    const bool compact = width < navigationMetrics::compactBreakpoint;
    const bool veryNarrow = width < kVeryNarrow;
    // The first resize builds the first form. After that only crossing a limit does: going from
    // 370 to 350 passes 360 and builds again, going from 350 to 340 does not. Both flags are
    // stored before the call because build() reads them.
    if (!m_form || compact != m_compact || veryNarrow != m_veryNarrow) {
        m_compact = compact;
        m_veryNarrow = veryNarrow;
        build();
    }
}

void FinanceScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The page reads its texts and colours while it is built, so a new language or palette calls
    // for a new page.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        scheduleRebuild();
}

} // namespace quorvane
