#pragma once

// The GPS history screen ("/gps/history"): the search bar over the workspace, or only the "Date
// range too large" card when the stored period is longer than 32 days. The vehicles come from
// the account's live GPS picture; the chosen vehicle and period are kept in the account.

#include "core/runtime/Instant.h"
#include "core/shell/PageContext.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class QVBoxLayout;

namespace quorvane {

class GpsHistoryController;
class GpsHistoryStopTracker;
struct HistoryStop;
class HistoryTollNotifier;
class GpsHistorySearchBar;
class GpsHistoryScreenState;
class GpsHistoryWorkspace;
class GpsHistoryWorkspaceActions;
class ProviderContainer;
class ProviderSubscription;
struct GpsHistorySelectionMemory;

inline const QString kGpsHistoryRoute = QStringLiteral("/gps/history");

// The location that opens the history of one vehicle (its `GpsVehicle::key()`).
QString gpsHistoryLocation(const std::optional<QString>& vehicleKey);

class GpsHistoryScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWideFrom = 900;

    // Everything the screen uses comes from the account's container in `context`: the vehicles'
    // clients, the toll calculator, the map tiles and the clock. "Live Location" goes to the
    // dashboard through `context.navigate`; Street View opens through `context.opener`.
    GpsHistoryScreen(const PageContext& context, std::optional<QString> preferredVehicleKey, QWidget* parent = nullptr);
    ~GpsHistoryScreen() override;

    GpsHistoryScreenState& state() { return *m_state; }
    GpsHistoryController& controller() { return *m_controller; }
    HistoryTollNotifier& tolls() { return *m_tolls; }
    GpsHistoryWorkspace* workspace() const { return m_workspace; }
    // Opens the range sheet; its choice is applied when it closes with one.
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

    QCoro::Task<void> chooseRange();

    class SearchActions;

    PageContext m_context;
    ProviderContainer* m_account = nullptr;
    std::optional<QString> m_preferredKey;
    std::unique_ptr<GpsHistoryController> m_controller;
    std::unique_ptr<GpsHistoryScreenState> m_state;
    std::unique_ptr<ProviderSubscription> m_liveSubscription;
    std::unique_ptr<ProviderSubscription> m_memorySubscription;
    std::unique_ptr<GpsHistoryWorkspaceActions> m_workspaceActions;
    std::unique_ptr<SearchActions> m_searchActions;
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
