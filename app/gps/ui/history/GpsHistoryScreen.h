#pragma once

// The GPS history screen ("/gps/history"): the search bar over the workspace, or only the "Date
// range too large" card when the stored period is longer than 32 days. The vehicles come from
// the account's live GPS picture; the chosen vehicle and period are kept in the account.

#include "core/runtime/Instant.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class QVBoxLayout;

namespace quorvane {

class GpsDateRangeSheet;
class GpsHistoryController;
class GpsHistoryStopTracker;
struct HistoryStop;
class HistoryTollNotifier;
class HistoryTollService;
class GpsProviderClient;
struct GpsVehicle;
class GpsHistorySearchBar;
class GpsHistoryScreenState;
class GpsHistoryWorkspace;
class GpsHistoryWorkspaceActions;
class MapTileSource;
class ProviderContainer;
class ProviderSubscription;
class SystemOpener;
struct GpsHistorySelectionMemory;

inline const QString kGpsHistoryRoute = QStringLiteral("/gps/history");

// The location that opens the history of one vehicle (its `GpsVehicle::key()`).
QString gpsHistoryLocation(const std::optional<QString>& vehicleKey);

class GpsHistoryScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWideFrom = 900;

    struct Services {
        ProviderContainer* account = nullptr;
        MapTileSource* tiles = nullptr;
        // By default the account container's clock.
        std::function<Instant()> now;
        // The client that reads a vehicle's history; by default the account's registry's.
        std::function<GpsProviderClient*(const GpsVehicle&)> clients;
        // Back to the live map.
        std::function<void()> liveLocation;
        // The range sheet is shown by this (the tests answer it); by default it runs modally.
        std::function<void(GpsDateRangeSheet&)> showRangeSheet;
        // What prices the tolls of the track; by default the account's.
        std::shared_ptr<HistoryTollService> tollService;
        // Opens Street View; none: it cannot be opened.
        SystemOpener* opener = nullptr;
    };
    GpsHistoryScreen(Services services, std::optional<QString> preferredVehicleKey, QWidget* parent = nullptr);
    ~GpsHistoryScreen() override;

    GpsHistoryScreenState& state() { return *m_state; }
    GpsHistoryController& controller() { return *m_controller; }
    HistoryTollNotifier& tolls() { return *m_tolls; }
    GpsHistoryWorkspace* workspace() const { return m_workspace; }
    void openRangePicker();
    // Selects a stop on the map and in the Stops tab; `focus` brings it into the map's view.
    void selectStop(const HistoryStop& stop, bool focus);
    const GpsHistoryStopTracker& stops() const { return *m_stops; }
    // The point tapped on the map; the driving range holding it is tinted in the details.
    void selectPoint(Instant pointTime);
    // "Near <town>, <country>" for a position, from the account's offline place names.
    QCoro::Task<std::optional<QString>> lookUpPlaceName(double latitude, double longitude);
    // Prices the tolls of the picked range, or of the whole track, when the loaded history allows it.
    void calculateTolls();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void readLiveVehicles();
    void rebuild();
    void makeTollNotifier();
    QString tollSignature() const;
    bool canCalculateTolls() const;
    void scheduleTollUpkeep();

    Services m_services;
    std::optional<QString> m_preferredKey;
    std::unique_ptr<GpsHistoryController> m_controller;
    std::unique_ptr<GpsHistoryScreenState> m_state;
    std::unique_ptr<ProviderSubscription> m_liveSubscription;
    std::unique_ptr<ProviderSubscription> m_memorySubscription;
    std::unique_ptr<GpsHistoryWorkspaceActions> m_workspaceActions;
    QVBoxLayout* m_column = nullptr;
    GpsHistorySearchBar* m_searchBar = nullptr;
    GpsHistoryWorkspace* m_workspace = nullptr;
    QPointer<QWidget> m_tooLarge;
    bool m_autoSelectPending = false;
    std::unique_ptr<HistoryTollNotifier> m_tolls;
    std::unique_ptr<ProviderSubscription> m_tollServiceSubscription;
    bool m_tollUpkeepPending = false;
    std::unique_ptr<GpsHistoryStopTracker> m_stops;
    std::optional<Instant> m_selectedPointTime;
};

} // namespace quorvane
