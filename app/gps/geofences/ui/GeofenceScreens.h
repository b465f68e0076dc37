#pragma once

// The page "/gps/geofences", where a dispatcher places a circle on the map for chosen trucks and
// manages the stored geofences in a side panel. Its readers get the screens it is built from too.

#ifndef Q_MOC_RUN
#include "core/runtime/AsyncValue.h"
#include "domain/catalogue/FleetRecords.h"
#include "domain/catalogue/GpsEnums.h"
#include "domain/catalogue/GpsRecords.h"
#include "gps/geofences/GeofenceWorkspace.h"
#include "gps/links/GeofenceAlertForm.h"
#endif

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "gps/geofences/ui/EditGeofenceDialog.h"
#include "gps/geofences/ui/GeofenceDraftLayout.h"
#include "gps/geofences/ui/GeofenceListView.h"
#include "gps/geofences/ui/MobileGeofenceWorkspace.h"

class QHBoxLayout;
class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace quorvane {

class GeofenceWorkspacePanel;
class ProviderContainer;
class ProviderSubscription;
class TileMapWidget;

class MobileGeofenceWorkspace;

// The page "/gps/geofences": from 600 px of window width the map with the side panel, below it
// the narrow workspace in its place (this layout's draft and panel wait meanwhile).
class GeofenceManagementScreen : public GeofenceDraftLayout {
    Q_OBJECT
public:
    GeofenceManagementScreen(ProviderContainer& account, std::function<void(const QString&)> navigate, QWidget* parent = nullptr);
    ~GeofenceManagementScreen() override;

    TileMapWidget* map() const { return m_map; }

    // A tap on the map: on the Create tab the centre goes there.
    void placeCenter(double latitude, double longitude);

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void redraw() override;

private:
    void buildPanel();
    void retranslate();
    void buildCreateSection();
    void showGeofences();
    void setTab(GeofenceWorkspaceTab tab);
    void selectGeofence(const QString& id);
    void chooseLayout();
    // A chip for each connected GPS account, which switches it on or off.
    void showAccountChips();
    QCoro::Task<void> closeWorkspace();

    std::function<void(const QString&)> m_navigate;
    bool m_panelShown = true;
    GeofenceWorkspaceTab m_tab = GeofenceWorkspaceTab::create;
    std::optional<QString> m_selectedId;
    int m_focusSerial = 0;

    QWidget* m_wide = nullptr;
    MobileGeofenceWorkspace* m_narrow = nullptr;
    QLabel* m_title = nullptr;
    QHBoxLayout* m_accountChips = nullptr;
    QPushButton* m_integrations = nullptr;
    QPushButton* m_panelToggle = nullptr;
    QPushButton* m_refresh = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_loadError = nullptr;
    TileMapWidget* m_map = nullptr;
    GeofenceWorkspacePanel* m_panel = nullptr;
    QWidget* m_createContent = nullptr;
    QVBoxLayout* m_createLayout = nullptr;
    GeofenceListView* m_list = nullptr;
    std::unique_ptr<ProviderSubscription> m_listHold;
    std::unique_ptr<ProviderSubscription> m_accountsHold;
};

} // namespace quorvane
