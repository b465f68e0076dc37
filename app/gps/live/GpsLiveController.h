#pragma once

// The live picture of the GPS area: the vehicles of every signed-in account of the company, the
// accounts behind them, per-account errors, a warning line, the selected vehicle and the automatic
// refresh. The first start signs the remembered accounts in once and loads the vehicles; while live
// updates are on and the application is in the foreground a 5 s timer refreshes RangeGPS and
// AdvanceGPS in turns and every account on every third tick. A failing account keeps its last
// vehicles; a load that a newer one overtook is dropped.

#include "core/runtime/AsyncGuard.h"
#include "core/runtime/AsyncValue.h"
#include "core/runtime/Clock.h"
#include "core/runtime/TextPair.h"
#include "domain/catalogue/GpsRecords.h"
#include "gps/accounts/GpsAccountRegistryImpl.h"
#include "gps/history/GpsSharedResult.h"

#include <QList>
#include <QMap>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

struct GpsLiveState {
    QList<GpsVehicle> vehicles;
    QList<GpsProvider> providers;
    QList<GpsAccount> enabledAccounts;
    QList<GpsAccount> disabledAccounts;
    QMap<QString, QString> accountErrors;
    bool isRefreshing = false;
    std::optional<TextPair> warning;
    std::optional<QString> selectedVehicleKey;
    std::optional<Instant> lastUpdated;
    bool liveUpdatesActive = false;
    bool initialLoadDone = false;
};

inline constexpr TextPair kGpsPartialCacheWarning{"Some GPS accounts are temporarily showing cached data.",
    "Някои GPS акаунти временно показват кеширани данни."};
inline constexpr TextPair kGpsRefreshFailedWarning{"GPS refresh failed. Showing the last successful data.",
    "Обновяването на GPS не успя. Показани са последните успешни данни."};

class GpsLiveController {
public:
    static constexpr std::chrono::seconds kTick{5};
    using VehiclesLoaded = std::function<void(const QList<GpsVehicle>&)>;

    GpsLiveController(ScopedGpsAccountRegistry& registry, Clock& clock);
    ~GpsLiveController();
    GpsLiveController(const GpsLiveController&) = delete;
    GpsLiveController& operator=(const GpsLiveController&) = delete;

    const AsyncValue<GpsLiveState>& state() const { return m_state; }
    // The current data, when there is some.
    const GpsLiveState* data() const;
    void setVehiclesLoaded(VehiclesLoaded callback) { m_vehiclesLoaded = std::move(callback); }
    // Called after every change of the state.
    void setStateChanged(std::function<void()> callback) { m_stateChanged = std::move(callback); }

    // The first call signs in the remembered accounts and loads; concurrent first calls share it.
    // Later calls resume live updates and reload only when the vehicles are 5 s old or older.
    QCoro::Task<void> start(bool autoRefresh = true);
    QCoro::Task<void> refresh(bool force = true);
    QCoro::Task<void> reloadVehicles(bool force = false);
    QCoro::Task<void> autoRefreshTick(bool full);
    QCoro::Task<void> refreshProvider(GpsProvider provider);
    QCoro::Task<bool> connectAccount(GpsAccount account, QString password, bool remember);
    // The registry's operation of the same name, then a new vehicle load (which makes an older
    // load still running obsolete).
    QCoro::Task<void> disconnectAccount(QString accountId);
    QCoro::Task<void> forgetAccount(QString accountId);
    // The refresh stops, every client goes and automatic sign-in stays off; the state empties.
    QCoro::Task<void> disconnectAllAccounts();
    // Enabling while live updates are on restarts the refresh.
    QCoro::Task<void> setAccountEnabled(QString accountId, bool enabled);
    void resumeLiveUpdates();
    void pauseLiveUpdates();
    void setSelectedVehicle(std::optional<QString> key);
    // The selected vehicle asked again of its provider with its further details; the answer
    // replaces it only while the selection, the enabled accounts and the vehicle load are the same
    // as when it was asked. Never fails: no answer leaves the state as it is.
    QCoro::Task<void> refreshSelectedVehicle();
    // The application came to the foreground or left it.
    void onLifecycleChanged(bool foreground);
    void ensureAutoRefresh();
    void stopAutoRefresh();
    void fullRefreshNow();
    void dispose();

    bool isTimerRunning() const { return m_timerRunning; }
    // Resumed while still in the foreground with the timer running: a refresh that fell due while
    // the timer could not run (the machine slept) runs at once.
    void onResumed();

private:
    // `change`, then a new vehicle load.
    QCoro::Task<void> reloadAfter(QCoro::Task<void> change);
    void publish(AsyncValue<GpsLiveState> state);
    void publishData(GpsLiveState state);
    bool hasEnabledAccounts() const;
    bool isStale() const;
    void armTimer();
    void onTick();
    void startTick(bool full);
    void hand(const QList<GpsVehicle>& vehicles);
    QCoro::Task<void> startBody(bool autoRefresh);
    QCoro::Task<void> tickBody(bool full, std::shared_ptr<int> token, bool fullRefresh);

    ScopedGpsAccountRegistry& m_registry;
    Clock& m_clock;
    AsyncValue<GpsLiveState> m_state = AsyncValue<GpsLiveState>::data(GpsLiveState{});
    bool m_hasValue = false;
    TimerHandle m_timer;
    bool m_timerRunning = false;
    TimerHandle m_deferred;
    std::optional<Instant> m_lastTick;
    bool m_disposed = false;
    bool m_foreground = true;
    int m_tickCounter = 0;
    int m_generation = 0;
    // Raised whenever the selection or the set of enabled accounts changes.
    int m_detailGeneration = 0;
    QMap<GpsProvider, int> m_providerCounters;
    std::shared_ptr<GpsSharedResult<void>> m_starting;
    std::shared_ptr<int> m_tickInFlight;
    VehiclesLoaded m_vehiclesLoaded;
    std::function<void()> m_stateChanged;
    AsyncGuard m_guard;
};

} // namespace quorvane
