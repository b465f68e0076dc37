#pragma once

#include "gps/GpsProviderVehicles.h"
#include "http/HttpResponse.h"

#include <QString>

#include <memory>

namespace quorvane::backend {

class EurowagRelay;
class FunctionContext;
class SealingKey;

// The text a Eurowag connection sends as its password and Customer API key to keep the login
// already stored. The application sends the same text (its GPS area's api).
inline constexpr char kKeepStoredGpsCredentials[] = "__keep_stored_credentials__";

struct GeofenceAccountFunctionsSetup
{
    std::shared_ptr<EurowagRelay> relay;
    std::shared_ptr<const SealingKey> key;
    GpsProviderHosts hosts;
};

// manage-geofence-account: {action: "upsert", account_id?, provider, label, username, is_active,
// password?, api_key?} -> {success, account, was_created}, or {action: "delete", account_id} ->
// {success}. The company's stored GPS logins, written only here: secrets sealed to the server's
// key, never answered. An upsert without account_id updates the company's login of the same
// provider and trimmed lower-case username when there is one (the oldest), so one login is stored
// once however many callers save it at the same time. Owners, admins and members (drivers 403). Failures {success: false, code,
// error}.
HttpResponse manageGeofenceAccount(FunctionContext &ctx, const GeofenceAccountFunctionsSetup &setup);

// geofence-provider-vehicles: {account_id} -> {vehicles: [{providerVehicleId, providerVehicleName}]},
// asked at the provider with the stored login (an active login of the caller's company, else 404).
// The same callers; failures {success: false, code, error, retry_after_seconds}.
HttpResponse geofenceProviderVehicles(FunctionContext &ctx, const GeofenceAccountFunctionsSetup &setup);

} // namespace quorvane::backend
