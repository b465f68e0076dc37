/*
 * Turns live GPS vehicles into the values a fleet truck is created from, either one at a time
 * through the dialog state or several in a row. Both ways derive plate and make with the same two
 * functions and fill the technical data from one preset. The dialog's plate check is a coroutine
 * that can outlast the dialog, so it shares a small life record with the state object and consults
 * it before writing anything back.
 */
#include "gps/planner/GpsTruckImport.h"

#include "core/runtime/AppErrors.h"
#include "fleet/api/TruckPresets.h"

#include <array>
#include <cmath>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace gps_truck_import {

// Keeps ASCII letters and digits only, in upper case: "ab-12é" becomes "AB12".
QString lettersOf(const QString& text)
{
    QString out;
    for (const QChar c : text) {
        if (c.isLetterOrNumber() && c.unicode() < 128)
            out.append(c.toUpper());
    }
    return out;
}

} // namespace gps_truck_import

// Owned jointly by the state and its running checks, so a check can still read it after the state
// is destroyed. A check may write its answer only while `open` holds and its own number equals
// latestCheck.
struct GpsTruckImportState::Life {
    bool open = true;
    quint64 latestCheck = 0;
};

QString plateForGpsVehicle(const GpsVehicle& vehicle)
{
    QString plate = vehicle.plate;
    while (plate.startsWith(u'-'))
        plate.remove(0, 1);
    // Only dashes and blanks go; the case stays. "--AB 12-C" becomes "AB12C", while "- -" becomes
    // empty and takes the fallback below.
    plate.remove(u'-');
    plate.remove(u' ');
    if (!plate.isEmpty())
        return plate;
    QString provider = gps_truck_import::lettersOf(storedValue(vehicle.provider));
    if (provider.isEmpty())
        provider = u"VEHICLE"_s;
    return u"GPS"_s + provider + gps_truck_import::lettersOf(vehicle.id);
}

std::optional<QString> detectTruckMake(const GpsVehicle& vehicle)
{
    // The blank between model and name prevents a match that runs from the end of one into the
    // start of the other.
    const QString text = vehicle.model.value_or(QString()).toLower() + u' ' + vehicle.name.toLower();
    static const std::array<const char16_t*, 7> keys{u"volvo", u"mercedes", u"scania", u"man", u"daf", u"iveco", u"renault"};
    // The order of the keys decides, not the place in the text: "Renault T, ex Volvo" gives
    // "Volvo".
    for (const char16_t* key : keys) {
        const QString k = QString::fromUtf16(key);
        if (text.contains(k))
            return k.left(1).toUpper() + k.mid(1);
    }
    return std::nullopt;
}

GpsTruckImportState::GpsTruckImportState(const GpsVehicle& vehicle, PlateExists plateExists)
    : m_plateExists(std::move(plateExists)), m_life(std::make_shared<Life>())
{
    plate = plateForGpsVehicle(vehicle);
    model = vehicle.model.value_or(QString());
    make = detectTruckMake(vehicle).value_or(QString());
    // Rounded to whole kilometres, 123456.7 to "123457". Without a finite reading the text stays
    // empty, which gpsVehicleFormTruckValues turns into no mileage.
    if (vehicle.odometerKm && std::isfinite(*vehicle.odometerKm))
        odometer = QString::number(qint64(std::llround(*vehicle.odometerKm)));
}

GpsTruckImportState::~GpsTruckImportState()
{
    close();
}

void GpsTruckImportState::close()
{
    m_life->open = false;
}

QCoro::Task<void> GpsTruckImportState::checkPlateExists(QString text)
{
    const std::shared_ptr<Life> life = m_life;
    // Counted before the empty-text case, so clearing the plate also overtakes a check still
    // running for the old text.
    const quint64 check = ++life->latestCheck;
    if (text.isEmpty()) {
        plateCheckRunning = false;
        duplicatePlate = false;
        if (onChanged)
            onChanged();
        co_return;
    }
    plateCheckRunning = true;
    if (onChanged)
        onChanged();
    // Stays empty when the lookup throws. The check then ends with duplicatePlate at its previous
    // value, as a failure says nothing about the plate.
    std::optional<bool> exists;
    try {
        auto read = m_plateExists(text);
        exists = co_await std::move(read);
    } catch (...) {
    }
    // The dialog may be gone (then `this` is too), or a later check may own the state.
    if (!life->open || check != life->latestCheck)
        co_return;
    plateCheckRunning = false;
    if (exists)
        duplicatePlate = *exists;
    if (onChanged)
        onChanged();
}

VehicleValues gpsVehicleTruckValues(QString plate, std::optional<QString> make, std::optional<QString> model,
    std::optional<double> mileage)
{
    // Dereferenced without a test: the preset table must contain this key.
    const TruckPreset preset = *truckPreset(QStringLiteral("EUR_TRUCK_40T"));
    VehicleValues v;
    v.plateNumber = std::move(plate);
    v.make = std::move(make);
    v.model = std::move(model);
    v.mileage = mileage;
    v.vehicleType = QStringLiteral("truck");
    v.emissionClass = EmissionClass::euro6;
    v.axleCount = preset.axles;
    v.heightCm = preset.heightCm;
    v.lengthCm = preset.lengthCm;
    v.widthCm = preset.widthCm;
    v.heightAboveFrontAxleCm = preset.heightAboveFrontAxleCm;
    v.maxAxleLoadKg = preset.maxAxleLoadKg;
    v.emptyWeightKg = preset.emptyWeightKg;
    v.totalPermittedWeightKg = preset.totalPermittedWeightKg;
    v.technicallyPermittedWeightKg = preset.technicallyPermittedWeightKg;
    v.vehicleProfile = QStringLiteral("EUR_TRUCK_40T");
    return v;
}

// The trucks are created one after another, each awaited before the next begins. The parameters
// are taken by value, so the coroutine owns them across its suspensions.
QCoro::Task<GpsVehicleImportResult> importGpsVehiclesToFleet(QList<GpsVehicle> vehicles, QSet<QString> selectedIds,
    std::function<QCoro::Task<Truck>(VehicleValues)> createTruck)
{
    GpsVehicleImportResult result;
    for (const GpsVehicle& vehicle : vehicles) {
        if (!selectedIds.contains(vehicle.id))
            continue;
        const QString plate = plateForGpsVehicle(vehicle);
        try {
            auto creating = createTruck(gpsVehicleTruckValues(plate, detectTruckMake(vehicle), vehicle.model, vehicle.odometerKm));
            co_await std::move(creating);
            // Reached only when the creation has finished without throwing, so the count and the
            // failures never cover the same vehicle.
            ++result.created;
        } catch (const AppError& e) {
            result.failures.append(plate + QStringLiteral(": ") + e.message());
        } catch (const std::exception& e) {
            result.failures.append(plate + QStringLiteral(": ") + QString::fromUtf8(e.what()));
        }
    }
    co_return result;
}

VehicleValues gpsVehicleFormTruckValues(const QString& plate, const QString& model, const QString& make, const QString& odometer)
{
    const QString m = model.trimmed();
    const QString k = make.trimmed();
    bool ok = false;
    const double km = odometer.trimmed().toDouble(&ok);
    return gpsVehicleTruckValues(plate.trimmed(), k.isEmpty() ? std::nullopt : std::optional<QString>(k),
        m.isEmpty() ? std::nullopt : std::optional<QString>(m), ok ? std::optional<double>(km) : std::nullopt);
}

} // namespace quorvane
