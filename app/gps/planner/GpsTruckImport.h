#pragma once

// Importing a live GPS vehicle into the fleet: the plate it would be imported under, its guessed
// make, and the state of the import dialog with its duplicate-plate check.

#include "domain/catalogue/GpsProviderRecords.h"
#include "domain/fleet/FleetRepositories.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

// The registration without leading dashes, dashes and blanks; else "GPS", the provider's letters
// and the vehicle id's letters ("VEHICLE" when the provider gives none). Never empty.
QString plateForGpsVehicle(const GpsVehicle& vehicle);
// The first of Volvo, Mercedes, Scania, Man, Daf, Iveco, Renault named anywhere in the model and
// name (lower-cased); none when none is.
std::optional<QString> detectTruckMake(const GpsVehicle& vehicle);

// The start values and the duplicate-plate check of the "Import to Fleet" dialog.
class GpsTruckImportState {
public:
    // Whether the company has a vehicle with exactly this plate (throws when it cannot tell).
    using PlateExists = std::function<QCoro::Task<bool>(QString plate)>;

    GpsTruckImportState(const GpsVehicle& vehicle, PlateExists plateExists);
    ~GpsTruckImportState();
    GpsTruckImportState(const GpsTruckImportState&) = delete;
    GpsTruckImportState& operator=(const GpsTruckImportState&) = delete;

    QString plate;
    QString model;
    QString make;
    QString odometer;
    bool plateCheckRunning = false;
    bool duplicatePlate = false;

    // Runs the check for the plate. When checks overlap (the plate edited while one runs), only
    // the latest check's answer or failure is applied: an older answer never marks the new plate.
    QCoro::Task<void> checkPlateExists(QString plate);
    // The dialog closed: nothing is applied any more.
    void close();
    // Called after every state change.
    std::function<void()> onChanged;

private:
    struct Life;
    PlateExists m_plateExists;
    std::shared_ptr<Life> m_life;
};

// What a truck created from a GPS vehicle is filled with: the standard 40 t preset, euro6, five
// axles, profile "EUR_TRUCK_40T", vehicle type "truck"; plate, make, model and mileage as given.
VehicleValues gpsVehicleTruckValues(QString plate, std::optional<QString> make, std::optional<QString> model,
    std::optional<double> mileage);

struct GpsVehicleImportResult {
    int created = 0;
    // "<plate>: <error>" of every vehicle that got no truck, in list order.
    QStringList failures;
};

// Creates a truck for every selected vehicle, in list order, through `createTruck`; a vehicle
// whose creation fails is skipped and named in the failures.
QCoro::Task<GpsVehicleImportResult> importGpsVehiclesToFleet(QList<GpsVehicle> vehicles, QSet<QString> selectedIds,
    std::function<QCoro::Task<Truck>(VehicleValues)> createTruck);

// The single-vehicle form's save: plate, model and make trimmed (model and make left out when
// empty), the odometer text as a decimal number (none when it is not one).
VehicleValues gpsVehicleFormTruckValues(const QString& plate, const QString& model, const QString& make, const QString& odometer);

} // namespace quorvane
