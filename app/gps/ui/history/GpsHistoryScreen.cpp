/*
 * Draws the history of one vehicle and connects the widgets with the objects that hold its data.
 * User actions arrive through two small adapter classes and go to the screen state, the stop
 * tracker or the toll notifier. Changes there come back through callbacks to rebuild(), which
 * pushes a full set of inputs into the search bar and the workspace, so neither widget is updated
 * piecemeal. Each full rebuild ends by scheduling toll upkeep for the next turn, which may drop an
 * outdated result or start a new estimate. Range picking, pricing and estimates run as tasks owned
 * by the screen.
 */
#include "gps/ui/history/GpsHistoryScreen.h"

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/Clock.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppStrings.h"
#include "core/ui/MapBaseTileChoice.h"
#include "core/ui/MapLayerTiles.h"
#include "core/ui/MapTileSource.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/ScreenState.h"
#include "core/util/SofiaTime.h"
#include "domain/catalogue/TruckVehicleProfile.h"
#include "gps/history/screen/GpsHistoryController.h"
#include "gps/history/screen/GpsHistoryRules.h"
#include "gps/history/screen/GpsHistoryScreenState.h"
#include "gps/history/screen/GpsHistoryStops.h"
#include "gps/live/GpsLiveController.h"
#include "gps/live/GpsLiveProviders.h"
#include "gps/maps/ui/GpsHistoryMap.h"
#include "gps/planner/HistoryTolls.h"
#include "gps/planner/HistoryTrackMatcher.h"
#include "gps/ui/history/GpsHistoryViews.h"
#include "partners/api/PlacesProviders.h"

#include <QEvent>
#include <QResizeEvent>
#include <QTimer>
#include <QUrlQuery>
#include <QVBoxLayout>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {

// The profile the tolls are priced for: the standard five-axle 40 t truck.
const TruckVehicleProfile& tollProfile()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for a calculation that is still running after its caller has returned.
    static const TruckVehicleProfile profile = TruckVehicleProfile::standard();
    return profile;
}

// The workspace's controls, answered by the screen.
class ScreenWorkspaceActions final : public GpsHistoryWorkspaceActions {
public:
    explicit ScreenWorkspaceActions(GpsHistoryScreen& screen) : m_screen(screen) {}
    void retryHistory() override { m_screen.state().reload(true); }
    void clearViewingRange() override { m_screen.state().clearViewingRange(); }
    void selectRange(std::optional<GpsDrivingRange> range) override { m_screen.state().selectRange(range); }
    void calculateTolls() override { m_screen.calculateTolls(); }
    void clearTolls() override { m_screen.tolls().clear(); }
    void selectStop(const HistoryStop& stop, bool focus) override { m_screen.selectStop(stop, focus); }
    void selectPoint(const GpsHistoryPoint& point) override { m_screen.selectPoint(point.happens); }
    QCoro::Task<std::optional<QString>> lookUpPlaceName(double latitude, double longitude) override
    {
        return m_screen.lookUpPlaceName(latitude, longitude);
    }

private:
    // The screen holds this object in m_workspaceActions, so the reference does not outlive its
    // target.
    GpsHistoryScreen& m_screen;
};

} // namespace

// The search bar's controls, answered by the screen.
class GpsHistoryScreen::SearchActions final : public GpsHistorySearchActions {
public:
    explicit SearchActions(GpsHistoryScreen& screen) : m_screen(screen) {}
    void selectVehicle(const QString& vehicleKey) override { m_screen.m_state->selectVehicleKey(vehicleKey); }
    void selectPreset(DateRange preset) override
    {
        // A false return means the state did not take the preset by itself, so the user is asked
        // for the period in the range sheet instead.
        if (!m_screen.m_state->selectPreset(preset))
            m_screen.openRangePicker();
    }
    void openRangePicker() override { m_screen.openRangePicker(); }
    void liveLocation() override
    {
        // A context without a navigate function leaves the button without effect.
        if (m_screen.m_context.navigate)
            m_screen.m_context.navigate(u"/gps/dashboard"_s, false);
    }

private:
    GpsHistoryScreen& m_screen;
};

// Without a key the result is the bare route, with no question mark. A key "a b" gives
// "/gps/history?vehicle=a%20b"; the encoding keeps special characters in a key from breaking the
// location.
QString gpsHistoryLocation(const std::optional<QString>& vehicleKey)
{
    if (!vehicleKey)
        return kGpsHistoryRoute;
    QUrlQuery query;
    query.addQueryItem(u"vehicle"_s, *vehicleKey);
    return kGpsHistoryRoute + u'?' + query.toString(QUrl::FullyEncoded);
}

// The order matters here: the controller and the remembered selection come before the state that
// refers to both, the widgets before the callbacks that redraw them, and the first reload last,
// when everything it can trigger is in place.
GpsHistoryScreen::GpsHistoryScreen(const PageContext& context, std::optional<QString> preferredVehicleKey,
    QWidget* parent)
    : QWidget(parent), m_context(context), m_account(context.account), m_preferredKey(std::move(preferredVehicleKey))
{
    setObjectName(u"gps-history-screen"_s);
    m_stops = std::make_unique<GpsHistoryStopTracker>();
    // The client provider is read again on each call, so a lookup uses what the account holds at
    // that moment rather than what it held when the screen opened.
    m_controller = std::make_unique<GpsHistoryController>([account = m_account](const GpsVehicle& vehicle) {
        return account->read(gpsHistoryClientsProvider).clientFor(vehicle);
    });
    m_memorySubscription = m_account->listen(gpsHistorySelectionProvider);
    // A reference, not a copy: resetting the selection below changes the account's own memory, and
    // the state then works on that same object. With "A" remembered, opening for "B" starts empty,
    // while opening for "A" or without a preferred key keeps the remembered period.
    GpsHistorySelectionMemory& memory = m_account->read(gpsHistorySelectionProvider);
    // Opened for another vehicle than the remembered one: a fresh search for it.
    if (m_preferredKey && memory.selection.vehicleKey != m_preferredKey)
        memory.selection = GpsHistorySelection{};
    m_state = std::make_unique<GpsHistoryScreenState>(*m_controller, memory,
        [clock = &m_account->clock()] { return clock->now(); });

    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_searchActions = std::make_unique<SearchActions>(*this);
    m_searchBar = new GpsHistorySearchBar(*m_searchActions, this);
    m_workspaceActions = std::make_unique<ScreenWorkspaceActions>(*this);
    MapTileSource& tiles = m_account->read(mapTileSourceProvider);
    m_workspace = new GpsHistoryWorkspace(tiles, *m_workspaceActions, this);
    m_workspace->historyMap()->setImagery(&m_account->read(mapLayerTilesProvider), m_context.opener);
    m_workspace->historyMap()->setBaseTiles(new MapBaseTileChoice(m_account, tiles, m_workspace->historyMap()));
    m_column->addWidget(m_searchBar);
    m_column->addWidget(m_workspace, 1);

    makeTollNotifier();
    // The state can ask for a reset of the tolls without knowing the notifier, which may be
    // replaced during the screen's life; the member is therefore looked up at the time of the
    // call.
    m_state->onTollsReset = [this] {
        if (m_tolls)
            m_tolls->clear();
    };
    m_controller->onChanged = [this] { rebuild(); };
    m_state->onChanged = [this] { rebuild(); };
    m_state->onRefused = [this](const QString& text) { showErrorSnackMessage(this, text); };

    // Later changes arrive through the subscription; the direct call after it takes in the
    // vehicles the account already knows.
    m_liveSubscription = m_account->listen(gpsLiveStateProvider, [this] { readLiveVehicles(); });
    readLiveVehicles();
    // The vehicles of the signed-in accounts, once, without the live map's refresh.
    if (dynamic_cast<ScopedGpsAccountRegistry*>(&m_account->read(gpsAccountRegistryProvider)))
        startOwnedTask(this, u"gpsHistoryVehicles"_s,
            [live = &m_account->read(gpsLiveControllerProvider)] { return live->start(false); });
    // The explicit rebuild() gives the screen its first content even if reload() reports no
    // change.
    m_state->reload();
    rebuild();
}

// Runs once from the constructor and again after each change of the toll service. The subscription
// is made the first time only, since a second one would repeat every later notification.
void GpsHistoryScreen::makeTollNotifier()
{
    // The account's calculator, made anew when the routing settings change.
    if (!m_tollServiceSubscription)
        m_tollServiceSubscription = m_account->listen(historyTollServiceProvider, [this] {
            // Replacing the notifier waits for the next event loop turn, when the provider has
            // finished notifying its listeners. With the screen as context object, the call is
            // dropped if the screen is gone by then.
            QTimer::singleShot(0, this, [this] {
                makeTollNotifier();
                rebuild();
            });
        });
    HistoryTollService& shared = m_account->read(historyTollServiceProvider);
    // The notifier expects a shared_ptr, but the account owns the service. Aliasing an empty
    // shared_ptr gives a pointer that never deletes its target.
    m_tolls = std::make_unique<HistoryTollNotifier>(std::shared_ptr<HistoryTollService>(std::shared_ptr<void>(), &shared));
    m_tolls->addListener([this] { rebuild(); });
}

// Identifies the data a toll figure belongs to: vehicle, period, point count, first and last point
// times, picked range and truck profile. If 500 points become 510 after a reload, the text differs
// and the old result no longer matches. An empty track has no first or last time.
QString GpsHistoryScreen::tollSignature() const
{
    const GpsHistorySelection& selection = m_state->selection();
    const GpsHistoryState& h = m_controller->state();
    std::optional<std::tuple<Instant, Instant, qsizetype>> range;
    if (const auto& viewing = m_state->viewingRange())
        range = std::tuple{viewing->startTime, viewing->endTime, viewing->points.size()};
    return gpsHistoryTollSignature(selection.vehicleKey, selection.from, selection.to, h.points.size(),
        h.points.isEmpty() ? std::nullopt : std::optional(h.points.constFirst().happens),
        h.points.isEmpty() ? std::nullopt : std::optional(h.points.constLast().happens), range,
        truckProfileFingerprint(tollProfile()));
}

// Pricing needs a finished, complete load, a chosen vehicle, a start time and at least two points.
// The count is taken from the picked range if there is one: a range of 1 point is refused even
// when the whole track has 500.
bool GpsHistoryScreen::canCalculateTolls() const
{
    const GpsHistoryState& h = m_controller->state();
    const qsizetype inUse = m_state->viewingRange() ? m_state->viewingRange()->points.size() : h.points.size();
    return !h.isLoading && h.isComplete && m_state->selection().vehicleKey && m_state->selection().from && inUse > 1;
}

void GpsHistoryScreen::calculateTolls()
{
    if (!canCalculateTolls())
        return;
    // A picked range already carries its points in the form the calculator takes; the whole track
    // has to be converted first. The signature is taken together with the points, so the result is
    // keyed to exactly this data.
    QList<HistoryRangePoint> points = m_state->viewingRange() ? m_state->viewingRange()->points
                                                              : historyRangePoints(m_controller->state().points);
    startOwnedTask(this, u"gpsHistoryTolls"_s,
        [tolls = m_tolls.get(), points = std::move(points), key = tollSignature()] {
            return tolls->calculate(points, key, tollProfile());
        });
}

// After the frame: a result made for other data goes, and the estimate follows the data shown.
void GpsHistoryScreen::scheduleTollUpkeep()
{
    if (!m_tolls)
        return;
    // The pending flag merges several rebuilds in one turn into a single pass.
    runOnceNextTurn(this, m_tollUpkeepPending, [this] {
        const HistoryTollPanelState& st = m_tolls->state();
        const QString signature = tollSignature();
        // A running calculation is left alone. Otherwise clearing notifies rebuild(), which
        // schedules another pass, and that one can start the estimate for the new data.
        if (st.calculationKey && !st.calculating && *st.calculationKey != signature) {
            m_tolls->clear();
            return;
        }
        const GpsHistoryState& h = m_controller->state();
        const GpsHistorySelection& selection = m_state->selection();
        // The controller may still hold the previous query after the selection has changed.
        // Estimating then would tie the old points to the new vehicle or period.
        const bool current = h.vehicleKey == selection.vehicleKey && h.from == selection.from && h.to == selection.to;
        if (!current || h.isLoading || !h.isComplete || !selection.vehicleKey || !selection.from)
            return;
        // Ends the cycle: an estimate changes the notifier's state, which rebuilds the screen and
        // comes back here, and the same data must not be estimated again.
        if (st.previewKey == signature)
            return;
        QList<HistoryRangePoint> points = m_state->viewingRange() ? m_state->viewingRange()->points
                                                                  : historyRangePoints(h.points);
        startOwnedTask(this, u"gpsHistoryTollPreview"_s, [tolls = m_tolls.get(), points = std::move(points), signature] {
            return tolls->preview(points, signature, tollProfile());
        });
    });
}

// The state and the controller are declared before the tolls and the stops, so they are destroyed
// after them. A change reported in between would run rebuild() on members that no longer exist.
GpsHistoryScreen::~GpsHistoryScreen()
{
    m_controller->onChanged = {};
    m_state->onChanged = {};
}

// Automatic selection applies while no vehicle is selected and there is at least one to choose. It
// is put off to the next turn, and the flag keeps repeated live updates from queueing it twice.
void GpsHistoryScreen::readLiveVehicles()
{
    const GpsLiveState& live = m_account->read(gpsLiveStateProvider);
    m_state->setVehicles(live.vehicles, live.providers);
    if (!m_state->selectedVehicle() && !m_state->historyVehicles().isEmpty())
        runOnceNextTurn(this, m_autoSelectPending, [this] { m_state->autoSelectVehicle(m_preferredKey); });
}

void GpsHistoryScreen::selectPoint(Instant pointTime)
{
    m_selectedPointTime = pointTime;
    rebuild();
}

void GpsHistoryScreen::selectStop(const HistoryStop& stop, bool focus)
{
    m_stops->select(stop, focus);
    rebuild();
}

QCoro::Task<std::optional<QString>> GpsHistoryScreen::lookUpPlaceName(double latitude, double longitude)
{
    OfflinePlaceGeocoder& geocoder = m_account->read(offlinePlaceGeocoderProvider);
    co_return co_await geocoder.reverseGeocodeNearPlace(latitude, longitude);
}

void GpsHistoryScreen::openRangePicker()
{
    startOwnedTask(this, u"gpsHistoryRange"_s, [this] { return chooseRange(); });
}

QCoro::Task<void> GpsHistoryScreen::chooseRange()
{
    // A copy, because the selection can change while the sheet is open and the exact earlier ends
    // are compared after the wait.
    const GpsHistorySelection before = m_state->selection();
    Clock* clock = &m_account->clock();
    const QDate today = sofiaCalendarDay(clock->now().toUtc());
    GpsDateRangeSheet::Inputs inputs;
    // Without a stored period the sheet proposes the whole current day in Sofia time, 00:00 to
    // 23:59. Stored ends are cut to the minute.
    inputs.initialFrom = before.from ? truncateToSofiaMinute(*before.from) : sofiaDateTimeToUtc(today, 0, 0);
    inputs.initialTo = before.to ? truncateToSofiaMinute(*before.to) : sofiaDateTimeToUtc(today, 23, 59);
    inputs.firstDate = QDate(2020, 1, 1);
    inputs.lastDate = today;
    inputs.vehicles = m_state->historyVehicles();
    inputs.vehicleKey = before.vehicleKey;
    inputs.preset = before.preset;
    inputs.clock = clock;
    // Opened without a loop of its own: the screen may go while the sheet is open, and then the
    // wait ends here with nothing applied.
    auto* sheet = new GpsDateRangeSheet(std::move(inputs), this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<GpsDateRangeSheet> open(sheet);
    co_await openAndAwait(sheet);
    if (!open || !sheet->choice())
        co_return;
    // With an earlier start of 08:15:42 the sheet shows 08:15. If 08:15 comes back, the start
    // stays 08:15:42; if 08:20 comes back, that is used as it is. The end is treated alike.
    GpsHistoryScreenState::RangeChoice choice = *sheet->choice();
    // An end the user left unchanged keeps its exact earlier value.
    if (before.from && truncateToSofiaMinute(*before.from) == choice.from)
        choice.from = *before.from;
    if (before.to && truncateToSofiaMinute(*before.to) == choice.to)
        choice.to = *before.to;
    m_state->applyRange(choice);
}

void GpsHistoryScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    rebuild();
}

void GpsHistoryScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The too-large card is drawn once in the theme and language it was made in: made anew after
    // a switch of either.
    if (m_tooLarge && (event->type() == QEvent::PaletteChange || event->type() == QEvent::LanguageChange)) {
        // deleteLater() frees the card in a later turn, so it is hidden and taken out of the
        // column now. The pointer is cleared at once so that rebuild() finds no card and makes a
        // new one.
        m_tooLarge->hide();
        m_tooLarge->setParent(nullptr);
        m_tooLarge->deleteLater();
        m_tooLarge = nullptr;
        rebuild();
    }
}

void GpsHistoryScreen::rebuild()
{
    // Resize and change events can arrive before the constructor has made the workspace.
    if (!m_workspace)
        return;
    m_searchBar->setInputs(m_state->historyVehicles(), m_state->selection());
    const std::optional<int> tooLarge = m_state->rangeTooLargeDays();
    // Nothing below runs while the card is shown: the workspace keeps its last inputs, and no toll
    // upkeep is scheduled.
    if (tooLarge) {
        if (!m_tooLarge) {
            m_tooLarge = makeGpsHistoryRangeTooLargeView(*tooLarge, this);
            m_column->addWidget(m_tooLarge, 1);
        }
        m_workspace->hide();
        m_searchBar->hide();
        return;
    }
    if (m_tooLarge)
        m_tooLarge->deleteLater();
    m_searchBar->show();
    m_workspace->show();
    const GpsHistorySelection& selection = m_state->selection();
    GpsHistoryWorkspace::Inputs inputs;
    inputs.history = &m_controller->state();
    inputs.wideLayout = width() >= kWideFrom;
    inputs.vehicleKey = selection.vehicleKey;
    inputs.from = selection.from;
    inputs.to = selection.to;
    inputs.viewingRange = m_state->viewingRange();
    const GpsHistoryState& history = m_controller->state();
    // The tracker has to see the current points and gaps before its scan, selection and focus
    // count are read, or the workspace would get stops of the previous data.
    m_stops->update(history.points, history.missingIntervals, selection.vehicleKey.value_or(QString()), selection.from,
        selection.to);
    inputs.stops = m_stops->scan();
    inputs.selectedStop = m_stops->selected();
    inputs.stopFocus = m_stops->focusCount();
    inputs.selectedPointTime = m_selectedPointTime;
    // Whole days by integer division, so the flag starts at seven full days: 6 days 23 hours gives
    // 6 and is not long, exactly 7 days gives 7 and is.
    inputs.longRange = selection.from && selection.to
        && (selection.to->toUtc().microsSinceEpoch() - selection.from->toUtc().microsSinceEpoch()) / 86'400'000'000 > 6;
    inputs.vehicleLabel = m_state->vehicleLabel(AppStrings::of(this).language());
    inputs.now = m_account->clock().now();
    if (m_tolls) {
        inputs.tolls = m_tolls->state();
        inputs.canCalculateTolls = canCalculateTolls();
    }
    m_workspace->setInputs(inputs);
    scheduleTollUpkeep();
}

} // namespace quorvane
