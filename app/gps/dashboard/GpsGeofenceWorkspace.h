#pragma once

// The wide GPS dashboard's geofence workspace, in the place of the vehicle panel: a circle placed
// by a tap on the live map for the vehicles ticked in its list (their fleet trucks linked first
// where only the plate matches), and the company's geofences to find, switch, edit and delete.
// The draft stays while the tabs switch; closing with an unsaved draft asks first.

#ifndef Q_MOC_RUN
#include "domain/catalogue/GpsProviderRecords.h"
#include "core/models/LatLng.h"
#include "gps/geofences/ui/GeofenceScreens.h"
#endif

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace quorvane {

class GeofenceVehicleSelector;
class GeofenceWorkspacePanel;

// False only while every field is at its default: no name, no vehicle, no centre, 2000 m, push
// alerts on, e-mail alerts off and no recipient.
bool hasUnsavedGeofenceDraft(const QString& name, const QSet<QString>& vehicleKeys, const GeofenceCircleDraft& draft);

// "GF <plate> 05.03.2025 09:07": the plate of the one chosen vehicle ("truck" when it left the live
// list) or "multi" for two or more, and the local time.
QString defaultDashboardGeofenceName(const QSet<QString>& vehicleKeys, const QList<GpsVehicle>& vehicles, const QDateTime& local);

// The fleet trucks of the chosen vehicles, from the vehicle-to-truck map; keys without a truck left out.
QList<QString> geofenceTruckIdsOf(const QSet<QString>& vehicleKeys, const QHash<QString, QString>& vehicleTrucks);

class GpsGeofenceWorkspace : public GeofenceDraftLayout {
    Q_OBJECT
public:
    static constexpr int kWidth = 400;
    static constexpr const char* kDraftId = "draft-geofence-inline";

    GpsGeofenceWorkspace(ProviderContainer& account, QWidget* parent = nullptr);

    // The vehicles the dashboard shows and their linked fleet trucks; chosen vehicles no longer
    // shown leave the draft.
    void setVehicles(const QList<GpsVehicle>& vehicles, const QHash<QString, QString>& vehicleTrucks);
    // Opens on the create tab; with a vehicle, the draft is for that vehicle alone.
    void openCreate(const std::optional<QString>& vehicleKey = std::nullopt);
    // Opens on the manage tab with the geofence highlighted and the map on it.
    void focusGeofence(const QString& geofenceId);
    // A tap on the map while open: the draft's centre.
    void placeCentre(LatLng at);
    // Closes, asking first in the create tab when the draft is unsaved; true when it closed.
    QCoro::Task<bool> closeWorkspace();
    // Stores a new geofence of the company (made here or from "Create Geofence Here" on the map)
    // and says so; a failure is said too and answers false.
    QCoro::Task<bool> createDashboardGeofence(Geofence geofence);

    bool isOpen() const { return m_open; }
    GeofenceWorkspaceTab tab() const { return m_tab; }
    const QSet<QString>& vehicleKeys() const { return m_keys; }
    // What the map draws: the active geofences, and the draft while it has a centre on the create tab.
    QList<Geofence> mapGeofences(const QList<Geofence>& active) const;
    const std::optional<QString>& focusedGeofenceId() const { return m_focused; }
    int focusRequest() const { return m_focusRequest; }

signals:
    // Open, closed, the draft or the focus changed: the dashboard lays out and draws again.
    void changed();

protected:
    void redraw() override;
    void draftEdited() override;
    void resetCircleDraft() override;
    QString draftName() const override;
    void changeEvent(QEvent* event) override;

private:
    // Open, the company's geofences are listened to for the manage tab; closed, they are let go.
    void setOpen(bool open);
    // Closed, on the Create tab with a new draft and nothing focused (a draft given up or made).
    void closeOnNewDraft();
    void setTab(GeofenceWorkspaceTab tab);
    void buildCreate();
    void syncTrucks();
    // The chosen vehicle's key leaves the draft when it is in it, else joins it.
    void toggleDraftVehicle(const GpsVehicle& vehicle);
    // The keys of the vehicles that have a fleet truck.
    QHash<QString, bool> linkedKeys() const;
    QCoro::Task<void> create();
    QCoro::Task<void> prepareTruckLinks();
    // The map and the message after a geofence was stored.
    void createdMessage(const Geofence& made);

    bool m_open = false;
    GeofenceWorkspaceTab m_tab = GeofenceWorkspaceTab::create;
    QString m_name;
    QSet<QString> m_keys;
    // m_keys in the order they were chosen.
    QStringList m_keyOrder;
    QList<GpsVehicle> m_vehicles;
    QStringList m_vehicleRows;
    QHash<QString, QString> m_vehicleTrucks;
    std::optional<QString> m_formError;
    std::optional<QString> m_focused;
    int m_focusRequest = 0;
    bool m_creating = false;
    std::unique_ptr<ProviderSubscription> m_listHold;

    GeofenceWorkspacePanel* m_panel = nullptr;
    QWidget* m_createPage = nullptr;
    QVBoxLayout* m_createLayout = nullptr;
    QWidget* m_createBody = nullptr;
    GeofenceListView* m_list = nullptr;
    QPointer<GeofenceVehicleSelector> m_selector;
};

} // namespace quorvane
