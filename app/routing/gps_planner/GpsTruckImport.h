#pragma once

// Importing a live GPS vehicle into the fleet: the plate it would be imported under, its guessed
// make, and the state of the import dialog with its duplicate-plate check.

#include "domain/catalogue/GpsProviderRecords.h"

#include <QString>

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

} // namespace quorvane
