#pragma once

// The link record every area reads, whoever stores it.

#include "core/runtime/Instant.h"
#include "domain/catalogue/GpsEnums.h"

#include <QString>

#include <optional>

namespace quorvane {

// A fleet truck linked to a vehicle of a GPS provider account (a row of
// gps_truck_provider_links; `accountId` is the stored login's id the row names). The fields after
// the dates are those the GPS area joins: the row's id, company and vehicle name, the truck's
// plate and label and the login's label and provider.
struct GpsTruckProviderLink {
    QString truckId;
    QString accountId;
    QString vehicleId;
    bool isActive = true;
    std::optional<Instant> createdAt;
    std::optional<Instant> updatedAt;
    QString id = {};
    QString companyId = {};
    std::optional<QString> providerVehicleName = {};
    std::optional<QString> truckPlateNumber = {};
    std::optional<QString> truckLabel = {};
    std::optional<QString> accountLabel = {};
    std::optional<GpsProvider> provider = {};
    friend bool operator==(const GpsTruckProviderLink&, const GpsTruckProviderLink&) = default;
};

} // namespace quorvane
