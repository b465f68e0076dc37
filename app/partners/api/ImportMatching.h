#pragma once

// The company's own truck, trailer and driver that the plates and the name read from an imported
// document mean: first the plate indexes (exact after normalising, Cyrillic look-alikes
// included), then the fuzzy matching of the register. Pure work over lists the caller loaded.

#include "domain/catalogue/CustomerRecords.h"
#include "domain/catalogue/FleetRecords.h"
#include "domain/workers/Worker.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace quorvane {

struct ResolvedVehicle {
    std::optional<QString> vehicleId;
    // The fleet vehicle's plate when matched, else the plate as read; none without a plate.
    std::optional<QString> plateNumber;
    friend bool operator==(const ResolvedVehicle&, const ResolvedVehicle&) = default;
};

struct ResolvedDriver {
    std::optional<QString> driverId;
    std::optional<QString> driverName;
    std::optional<QString> driverPhone;
    friend bool operator==(const ResolvedDriver&, const ResolvedDriver&) = default;
};

struct TrailerCandidate {
    QString id;
    QString plateNumber;
    std::optional<QString> vehicleType;
};

// Normalised plate to the position in `vehicles`; empty plates left out, the first of a shared
// plate kept.
QHash<QString, qsizetype> trucksByPlate(const QList<Truck>& trucks);
QHash<QString, qsizetype> trailersByPlate(const QList<TrailerCandidate>& trailers);

ResolvedVehicle resolveTruck(const std::optional<QString>& plate, const QList<Truck>& trucks, const QHash<QString, qsizetype>& byPlate);
ResolvedVehicle resolveTrailer(const std::optional<QString>& plate, const QList<TrailerCandidate>& trailers,
    const QHash<QString, qsizetype>& byPlate);
ResolvedDriver resolveDriver(const std::optional<QString>& name, const std::optional<QString>& phone, const QList<Worker>& drivers);
// The ordering party read from a document among the company's customers: the first whose e-mail
// equals the given one (trimmed, any letter case), else one whose company name matches exactly;
// none otherwise.
std::optional<Customer> resolveCustomer(const QString& name, const std::optional<QString>& email, const QList<Customer>& customers);

} // namespace quorvane
