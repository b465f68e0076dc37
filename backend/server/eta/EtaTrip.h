#pragma once

#include "eta/EtaRefresh.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace quorvane::backend {

class CallerTransaction;

namespace eta {

// The work order of a target as a refresh reads it, with its truck and its company's routing
// provider.
struct TripRow
{
    QString companyId;
    QString tripNumber;
    QString truckId;
    QString status;
    QString truckPlate;
    QString routingProvider;
    nlohmann::json activities;
    nlohmann::json plannedRoute;
    nlohmann::json settings;
    nlohmann::json truck;
};

std::optional<TripRow> loadTrip(CallerTransaction &tx, const QString &tripId);

// Whether the work order's ETA monitoring watches stops of this type (unloading unless it names
// its own).
bool isMonitored(const TripRow &trip, const QString &stopType);

bool isDone(const nlohmann::json &stop);

// One key a target: the followed targets and the trucks' live route monitors are kept by it.
QString targetKey(const EtaTarget &target);

} // namespace eta
} // namespace quorvane::backend
