/*
 * Holds one GpsLiveState and replaces it whole: methods copy the current state, change the copy
 * and publish it, which calls the listener. A 5 s timer drives onTick, which starts either a full
 * reload through reloadVehicles or one request per provider through refreshProvider. The state can
 * change during a co_await, so coroutines that touch members afterwards take a guard ticket first,
 * and the loads also compare m_generation, m_providerCounters or m_detailGeneration to drop an
 * overtaken answer. dispose() cancels the timers and advances the guard, so that work still
 * waiting leaves the state alone.
 */
#include "gps/live/GpsLiveController.h"

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/FailureText.h"

#include <QDebug>
#include <QSet>

namespace quorvane {

namespace {

std::int64_t liveMicros(const Instant& instant)
{
    return instant.toUtc().microsSinceEpoch();
}

} // namespace

GpsLiveController::GpsLiveController(ScopedGpsAccountRegistry& registry, Clock& clock)
    : m_registry(registry)
    , m_clock(clock)
{
}

GpsLiveController::~GpsLiveController()
{
    dispose();
}

// The pointer leads into m_state and holds until the next publish, which assigns a new value
// there. Callers therefore copy what they change and read it again after a wait.
const GpsLiveState* GpsLiveController::data() const
{
    return m_state.valueOrNull();
}

void GpsLiveController::publish(AsyncValue<GpsLiveState> state)
{
    m_state = std::move(state);
    if (m_stateChanged)
        m_stateChanged();
}

void GpsLiveController::publishData(GpsLiveState state)
{
    m_hasValue = true;
    publish(AsyncValue<GpsLiveState>::data(std::move(state)));
}

bool GpsLiveController::hasEnabledAccounts() const
{
    const GpsLiveState* current = data();
    return current && !current->enabledAccounts.isEmpty();
}

// Ticks come 5 s apart, so a gap of 15 s means that the timer missed its turns. A gap of 15000000
// µs is stale, one of 14999999 µs is not. Before a first tick time is set, nothing is stale.
bool GpsLiveController::isStale() const
{
    return m_lastTick && liveMicros(m_clock.now()) - liveMicros(*m_lastTick) > 14999999;
}

void GpsLiveController::hand(const QList<GpsVehicle>& vehicles)
{
    if (m_vehiclesLoaded)
        m_vehiclesLoaded(vehicles);
}

// May be called repeatedly; the destructor calls it too. The flag is set first, so that whatever
// runs from here on finds the controller closed.
void GpsLiveController::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    stopAutoRefresh();
    m_deferred.cancel();
    m_guard.advance();
}

// A call while the timer runs changes nothing, so callers need not ask first. The timer needs the
// foreground, data and an enabled account; liveUpdatesActive is not tested here, because
// resumeLiveUpdates calls this before that flag is set.
void GpsLiveController::ensureAutoRefresh()
{
    if (m_disposed || !m_foreground || !data() || !hasEnabledAccounts() || m_timerRunning)
        return;
    m_timer.cancel();
    m_tickCounter = 0;
    // A time left from before a pause would make the first tick look stale.
    m_lastTick = m_clock.now();
    m_timerRunning = true;
    armTimer();
}

void GpsLiveController::armTimer()
{
    m_timer = m_clock.startTimer(std::chrono::duration_cast<Clock::Duration>(kTick), [this] { onTick(); });
}

// A refresh already started is not cancelled; it goes on and may still publish its vehicles.
void GpsLiveController::stopAutoRefresh()
{
    if (!m_timerRunning)
        return;
    m_timer.cancel();
    m_timerRunning = false;
    m_tickCounter = 0;
}

void GpsLiveController::onTick()
{
    if (m_disposed) {
        m_timerRunning = false;
        return;
    }
    if (!m_foreground || !hasEnabledAccounts()) {
        stopAutoRefresh();
        return;
    }
    // Armed before any work, so that a slow refresh does not hold up the next tick. Staleness is
    // then read before m_lastTick moves to now, as afterwards the gap would be about zero.
    armTimer();
    const bool due = isStale();
    m_lastTick = m_clock.now();
    // After such a gap the check for a tick in flight is passed over: a request hanging since
    // before it must not block the full refresh.
    if (due) {
        fullRefreshNow();
        return;
    }
    if (m_tickInFlight)
        return;
    // Skipped ticks are not counted. Started ticks 1 and 2 go provider by provider, 3 reloads
    // everything, 4 and 5 are partial again and 6 is full.
    ++m_tickCounter;
    startTick(m_tickCounter % 3 == 0);
}

void GpsLiveController::startTick(bool full)
{
    // The token is compared by address; its number means nothing. When a full refresh puts a newer
    // token in place, the end of this tick does not clear it.
    auto token = std::make_shared<int>(0);
    m_tickInFlight = token;
    startOwnedTask(m_guard.ticket(), QStringLiteral("gpsAutoRefresh"),
        [this, full, token] { return tickBody(full, token, false); });
}

void GpsLiveController::fullRefreshNow()
{
    if (m_disposed)
        return;
    m_lastTick = m_clock.now();
    m_tickCounter = 0;
    auto token = std::make_shared<int>(0);
    m_tickInFlight = token;
    startOwnedTask(m_guard.ticket(), QStringLiteral("gpsResumeRefresh"),
        [this, token] { return tickBody(true, token, true); });
}

// Errors end here in a log line, since no caller waits for an automatic refresh. After the wait
// the ticket, a local, is tested before m_tickInFlight, because the controller may be gone by
// then.
QCoro::Task<void> GpsLiveController::tickBody(bool full, std::shared_ptr<int> token, bool fullRefresh)
{
    const auto alive = m_guard.ticket();
    try {
        if (fullRefresh) {
            auto refreshing = refresh(false);
            co_await std::move(refreshing);
        } else {
            auto ticking = autoRefreshTick(full);
            co_await std::move(ticking);
        }
    } catch (...) {
        qDebug().noquote() << (fullRefresh ? QLatin1String("GPS resume refresh failed: ")
                                           : QLatin1String("GPS auto refresh failed: "))
                + failureText(std::current_exception());
    }
    if (alive && m_tickInFlight == token)
        m_tickInFlight.reset();
}

// Leaving the foreground stops the timer but keeps liveUpdatesActive, and that flag decides on
// return whether refreshing goes on. The vehicles are then loaded at once instead of after the
// first 5 s.
void GpsLiveController::onLifecycleChanged(bool foreground)
{
    if (foreground == m_foreground)
        return;
    m_foreground = foreground;
    if (!foreground) {
        stopAutoRefresh();
        return;
    }
    const GpsLiveState* current = data();
    if (current && current->liveUpdatesActive) {
        fullRefreshNow();
        ensureAutoRefresh();
    }
}

void GpsLiveController::onResumed()
{
    if (!m_disposed && m_foreground && m_timerRunning && isStale())
        fullRefreshNow();
}

// The timer starts at once if it can, while the flag waits for the zero-length timer. The callback
// tries ensureAutoRefresh again because data or accounts may have arrived in between.
void GpsLiveController::resumeLiveUpdates()
{
    if (m_disposed)
        return;
    // After the current work, so that no screen sees the state change while it is being built.
    m_deferred = m_clock.startTimer(Clock::Duration(0), [this] {
        if (m_disposed)
            return;
        if (const GpsLiveState* current = data(); current && !current->liveUpdatesActive) {
            GpsLiveState next = *current;
            next.liveUpdatesActive = true;
            publishData(std::move(next));
        }
        ensureAutoRefresh();
    });
    ensureAutoRefresh();
}

// The timer stops immediately; the flag follows in a deferred step, as in resumeLiveUpdates.
void GpsLiveController::pauseLiveUpdates()
{
    stopAutoRefresh();
    if (m_disposed)
        return;
    m_deferred = m_clock.startTimer(Clock::Duration(0), [this] {
        if (m_disposed)
            return;
        if (const GpsLiveState* current = data(); current && current->liveUpdatesActive) {
            GpsLiveState next = *current;
            next.liveUpdatesActive = false;
            publishData(std::move(next));
        }
    });
}

// The counter rises even without data or when the same key is chosen again, so
// refreshSelectedVehicle drops an answer it is still waiting for.
void GpsLiveController::setSelectedVehicle(std::optional<QString> key)
{
    ++m_detailGeneration;
    if (const GpsLiveState* current = data()) {
        GpsLiveState next = *current;
        next.selectedVehicleKey = std::move(key);
        publishData(std::move(next));
    }
}

QCoro::Task<void> GpsLiveController::start(bool autoRefresh)
{
    if (m_disposed)
        co_return;
    const auto alive = m_guard.ticket();
    const GpsLiveState* current = data();
    if (!current || !current->initialLoadDone) {
        if (!m_starting) {
            auto running = GpsSharedResult<void>::start(m_guard.ticket(), startBody(autoRefresh));
            if (!running->isDone())
                m_starting = running;
            // The failure is held back until m_starting is cleared. Thrown straight away, it would
            // leave the failed run there, and the next start would join it instead of trying
            // again.
            std::exception_ptr failure;
            try {
                auto waiting = GpsSharedResult<void>::wait(running);
                co_await std::move(waiting);
            } catch (...) {
                failure = std::current_exception();
            }
            if (alive && m_starting == running)
                m_starting.reset();
            if (failure)
                std::rethrow_exception(failure);
        } else {
            const auto running = m_starting;
            auto waiting = GpsSharedResult<void>::wait(running);
            co_await std::move(waiting);
            // The shared run follows the autoRefresh of the caller that began it, so one that
            // joined turns live updates on for itself. If the run failed, the wait above throws
            // and this is not reached.
            if (alive && autoRefresh)
                resumeLiveUpdates();
        }
        co_return;
    }
    if (!autoRefresh)
        co_return;
    // Read before resumeLiveUpdates, which may start the timer itself and so hide whether the
    // vehicles were being kept up to date.
    const bool timerWasRunning = m_timerRunning;
    resumeLiveUpdates();
    current = data();
    if (timerWasRunning || !m_foreground || !current || current->enabledAccounts.isEmpty())
        co_return;
    // Vehicles 4.9 s old are left to the next tick; at exactly 5 s they are loaded now.
    if (current->lastUpdated && liveMicros(m_clock.now()) - liveMicros(*current->lastUpdated) < 5000000)
        co_return;
    auto refreshing = refresh(false);
    co_await std::move(refreshing);
}

QCoro::Task<void> GpsLiveController::startBody(bool autoRefresh)
{
    const auto alive = m_guard.ticket();
    co_await m_clock.sleep(Clock::Duration(0));
    if (!alive || m_disposed)
        co_return;
    try {
        if (const GpsLiveState* current = data()) {
            GpsLiveState next = *current;
            next.isRefreshing = true;
            publishData(std::move(next));
        }
        auto signingIn = m_registry.signInRememberedAccountsReport();
        const QMap<QString, std::optional<QString>> report = co_await std::move(signingIn);
        if (!alive)
            co_return;
        auto reloading = reloadVehicles(false);
        co_await std::move(reloading);
        if (!alive)
            co_return;
        // A failed vehicle load does not throw out of reloadVehicles. If earlier data was kept
        // with a warning, the first load still counts as done; if the state became a failure,
        // there is no data here, and the next start tries again.
        if (const GpsLiveState* current = data()) {
            GpsLiveState next = *current;
            QMap<QString, QString> errors;
            for (auto it = report.cbegin(); it != report.cend(); ++it) {
                if (it.value() && !it.value()->isEmpty())
                    errors.insert(it.key(), *it.value());
            }
            next.accountErrors = errors;
            next.initialLoadDone = true;
            publishData(std::move(next));
        }
        if (autoRefresh && m_registry.hasSignedInAccounts())
            resumeLiveUpdates();
    } catch (...) {
        if (alive)
            publish(AsyncValue<GpsLiveState>::failure(std::current_exception()));
        throw;
    }
}

QCoro::Task<void> GpsLiveController::refresh(bool force)
{
    auto reloading = reloadVehicles(force);
    co_await std::move(reloading);
}

QCoro::Task<void> GpsLiveController::reloadVehicles(bool force)
{
    if (m_disposed)
        co_return;
    const auto alive = m_guard.ticket();
    // The newest reload wins: if load 7 is still waiting when load 8 starts, 7 finds m_generation
    // at 8 and returns without publishing, whether it succeeded or failed.
    const int generation = ++m_generation;
    const std::optional<GpsLiveState> previous = data() ? std::optional<GpsLiveState>(*data()) : std::nullopt;
    if (previous) {
        GpsLiveState marking = *previous;
        marking.isRefreshing = true;
        publishData(std::move(marking));
    }
    const QList<GpsProvider> providers = m_registry.enabledProviders();
    const QList<GpsAccount> enabled = m_registry.enabledAccounts();
    const QList<GpsAccount> disabled = m_registry.disabledAccounts();
    // With no account to ask, vehicles, warning and selection are cleared. The two flags carry
    // over, so that the first load is not repeated and live updates can go on once an account is
    // enabled.
    if (enabled.isEmpty()) {
        stopAutoRefresh();
        GpsLiveState empty;
        empty.disabledAccounts = disabled;
        empty.lastUpdated = m_clock.now();
        empty.liveUpdatesActive = previous && previous->liveUpdatesActive;
        empty.initialLoadDone = previous && previous->initialLoadDone;
        publishData(std::move(empty));
        co_return;
    }
    const std::optional<QString> selected = previous ? previous->selectedVehicleKey : std::nullopt;
    LiveVehiclesResult result;
    try {
        auto loading = m_registry.loadAllVehicles(force, selected);
        result = co_await std::move(loading);
    } catch (...) {
        if (!alive || m_disposed || generation != m_generation)
            co_return;
        if (!m_hasValue || !previous) {
            publish(AsyncValue<GpsLiveState>::failure(std::current_exception()));
        } else {
            GpsLiveState kept = *previous;
            kept.isRefreshing = false;
            kept.warning = kGpsRefreshFailedWarning;
            publishData(std::move(kept));
        }
        co_return;
    }
    if (!alive || m_disposed || generation != m_generation)
        co_return;
    QList<GpsVehicle> vehicles = result.vehicles;
    QSet<QString> keys;
    for (const GpsVehicle& vehicle : vehicles)
        keys.insert(gpsVehicleKey(vehicle));
    // Vehicles of a failed account are carried over from the previous state. If account A fails
    // and the answer holds its vehicle 1 but not 2, then 2 is appended and 1 is not doubled. A
    // vehicle missing from an account without an error is dropped.
    if (previous) {
        for (const GpsVehicle& vehicle : previous->vehicles) {
            if (!vehicle.accountId || !result.accountErrors.contains(*vehicle.accountId))
                continue;
            const QString key = gpsVehicleKey(vehicle);
            if (!keys.contains(key)) {
                keys.insert(key);
                vehicles.append(vehicle);
            }
        }
    }
    GpsLiveState next;
    next.vehicles = vehicles;
    next.providers = providers;
    next.enabledAccounts = enabled;
    next.disabledAccounts = disabled;
    next.accountErrors = result.accountErrors;
    next.isRefreshing = false;
    if (!result.accountErrors.isEmpty())
        next.warning = kGpsPartialCacheWarning;
    // Paused, resumed, chosen or loaded as the state is now: a pause or resume while the vehicles
    // were loading outlasts the load, and so does a vehicle chosen or let go meanwhile.
    const GpsLiveState* now = data();
    const std::optional<QString> chosen = now ? now->selectedVehicleKey : selected;
    if (chosen && findGpsVehicleByKey(vehicles, chosen))
        next.selectedVehicleKey = chosen;
    next.lastUpdated = m_clock.now();
    next.liveUpdatesActive = now ? now->liveUpdatesActive : previous && previous->liveUpdatesActive;
    next.initialLoadDone = now ? now->initialLoadDone : previous && previous->initialLoadDone;
    const bool live = next.liveUpdatesActive;
    publishData(std::move(next));
    hand(vehicles);
    // The timer may have stopped for want of accounts; with live updates on, a load that finds
    // some starts it again.
    if (live && !m_timerRunning)
        ensureAutoRefresh();
}

QCoro::Task<void> GpsLiveController::autoRefreshTick(bool full)
{
    if (full) {
        auto refreshing = refresh(false);
        co_await std::move(refreshing);
        co_return;
    }
    // Provider requests run one after another, and a reload that starts meanwhile stops the
    // remaining ones, as it brings their vehicles too. An exception from one of them ends the
    // whole tick.
    const auto alive = m_guard.ticket();
    const int generation = m_generation;
    QList<GpsProvider> providers;
    if (const GpsLiveState* current = data()) {
        for (const GpsAccount& account : current->enabledAccounts) {
            if (!providers.contains(account.provider))
                providers.append(account.provider);
        }
    }
    for (const GpsProvider provider : providers) {
        if (!alive || m_disposed || generation != m_generation)
            co_return;
        if (provider == GpsProvider::eurowag)
            continue;
        auto refreshing = refreshProvider(provider);
        co_await std::move(refreshing);
    }
}

QCoro::Task<void> GpsLiveController::refreshProvider(GpsProvider provider)
{
    if (m_disposed)
        co_return;
    const auto alive = m_guard.ticket();
    // For each provider the latest request counts. m_generation is compared but not raised: a
    // reload makes this answer obsolete, but this request does not overtake a reload.
    const int counter = ++m_providerCounters[provider];
    const int generation = m_generation;
    const GpsLiveState* current = data();
    if (!current)
        co_return;
    auto refreshing = m_registry.refreshProviderVehicles(provider, current->vehicles, current->selectedVehicleKey);
    const QList<GpsVehicle> vehicles = co_await std::move(refreshing);
    if (!alive || m_disposed || generation != m_generation || m_providerCounters.value(provider) != counter)
        co_return;
    current = data();
    if (!current)
        co_return;
    GpsLiveState next = *current;
    next.vehicles = vehicles;
    next.lastUpdated = m_clock.now();
    publishData(std::move(next));
    hand(vehicles);
}

// The result is the registry's answer alone: it stays true when the following vehicle load fails
// or the controller is disposed meanwhile.
QCoro::Task<bool> GpsLiveController::connectAccount(GpsAccount account, QString password, bool remember)
{
    const auto alive = m_guard.ticket();
    auto connecting = m_registry.connectAccount(std::move(account), std::move(password), remember);
    const bool connected = co_await std::move(connecting);
    if (!alive || !connected)
        co_return connected;
    auto reloading = reloadVehicles(false);
    co_await std::move(reloading);
    if (!alive)
        co_return connected;
    const GpsLiveState* current = data();
    if (!current || !current->liveUpdatesActive)
        resumeLiveUpdates();
    co_return connected;
}

// If the change throws, the exception reaches the caller and no reload follows.
QCoro::Task<void> GpsLiveController::reloadAfter(QCoro::Task<void> change)
{
    const auto alive = m_guard.ticket();
    co_await std::move(change);
    if (!alive)
        co_return;
    auto reloading = reloadVehicles(false);
    co_await std::move(reloading);
}

QCoro::Task<void> GpsLiveController::disconnectAccount(QString accountId)
{
    return reloadAfter(m_registry.disconnectAccount(std::move(accountId)));
}

QCoro::Task<void> GpsLiveController::forgetAccount(QString accountId)
{
    return reloadAfter(m_registry.removeAccount(std::move(accountId)));
}

QCoro::Task<void> GpsLiveController::disconnectAllAccounts()
{
    const auto alive = m_guard.ticket();
    // Stopped first, so that no new tick asks accounts while they are being disconnected.
    stopAutoRefresh();
    auto disconnecting = m_registry.disconnectAll();
    co_await std::move(disconnecting);
    if (!alive)
        co_return;
    auto reloading = reloadVehicles(false);
    co_await std::move(reloading);
}

QCoro::Task<void> GpsLiveController::refreshSelectedVehicle()
{
    const GpsLiveState* state = m_disposed ? nullptr : data();
    if (!state || !state->selectedVehicleKey)
        co_return;
    const QString key = *state->selectedVehicleKey;
    const std::optional<GpsVehicle> vehicle = findGpsVehicleByKey(state->vehicles, key);
    if (!vehicle || gpsVehicleKey(*vehicle) != key)
        co_return;
    const auto alive = m_guard.ticket();
    const int reload = m_generation;
    const int detail = m_detailGeneration;
    std::optional<GpsVehicle> answer;
    try {
        auto asking = m_registry.vehicleDetails(*vehicle);
        answer = co_await std::move(asking);
    } catch (...) {
        // A detail that could not be read leaves the vehicle as the last load gave it.
        co_return;
    }
    if (!alive || m_disposed || !answer || reload != m_generation || detail != m_detailGeneration)
        co_return;
    const GpsLiveState* now = data();
    if (!now || now->selectedVehicleKey != key)
        co_return;
    // The answer goes into the present list, since a provider refresh may have replaced the
    // earlier one without raising m_generation.
    GpsLiveState next = *now;
    for (GpsVehicle& shown : next.vehicles)
        if (gpsVehicleKey(shown) == key)
            shown = *answer;
    next.lastUpdated = m_clock.now();
    publishData(std::move(next));
}

QCoro::Task<void> GpsLiveController::setAccountEnabled(QString accountId, bool enabled)
{
    const auto alive = m_guard.ticket();
    auto switching = m_registry.setAccountEnabled(std::move(accountId), enabled);
    co_await std::move(switching);
    if (!alive)
        co_return;
    // Raised once the registry has switched, so that a detail asked under the old set of accounts
    // is dropped.
    ++m_detailGeneration;
    auto reloading = reloadVehicles(false);
    co_await std::move(reloading);
    if (!alive)
        co_return;
    const GpsLiveState* current = data();
    if (enabled && current && current->liveUpdatesActive)
        ensureAutoRefresh();
}

} // namespace quorvane
