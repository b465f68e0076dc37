#pragma once

// Below 600 px a compact vehicle card's "Details" (or long press) opens the selected vehicle's
// panel in a sheet of its own, with its own route planner: "Plan Route" starts a plan from the
// vehicle when the planner opens and keeps it when it closes. The dashboard places the panel's
// figures and carries out the actions that leave the sheet.

#ifndef Q_MOC_RUN
#include "domain/catalogue/GpsProviderRecords.h"
#include "gps/ui/vehicle/GpsVehicleInspector.h"
#endif

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace quorvane {

class AppBottomSheet;
class GpsRoutePlannerController;
class ProviderContainer;

class GpsCompactDetailsSheet : public QObject {
    Q_OBJECT
public:
    // `liveVehicle` gives a plan from the vehicle its current live record by its key.
    GpsCompactDetailsSheet(QWidget* host, ProviderContainer& account, GpsRoutePlannerController& planner,
        std::function<std::optional<GpsVehicle>(const QString&)> liveVehicle);

    // The sheet on the vehicle; a sheet still shown ends first.
    void open(const GpsVehicle& vehicle);
    // The figures the dashboard placed, when the sheet shows their vehicle.
    void place(const GpsVehicleInspectorInput& input);
    void dismiss();

signals:
    void detailsRequested(const GpsVehicle& vehicle);
    void shareRequested(const GpsVehicle& vehicle);
    // Another page: the geofences, the work order or the truck.
    void locationRequested(const QString& location);
    void assignTruckRequested();
    void createTruckRequested();
    // The sheet's planner opened or closed (or the sheet ended).
    void plannerToggled();

private:
    GpsVehicleInspectorInput sheetInput(GpsVehicleInspectorInput input) const;
    void connectPanel(GpsVehicleInspector* details, AppBottomSheet* sheet);

    QWidget* m_host;
    ProviderContainer& m_account;
    GpsRoutePlannerController& m_planner;
    std::function<std::optional<GpsVehicle>(const QString&)> m_liveVehicle;
    QPointer<AppBottomSheet> m_sheet;
    QPointer<GpsVehicleInspector> m_details;
    bool m_plannerOpen = false;
};

} // namespace quorvane
