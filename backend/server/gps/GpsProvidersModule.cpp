/*
 * Registers four functions in the server's FunctionRegistry, all with User access. Hosts and
 * timeouts are read from the configuration once, here, so a value changed later does not reach
 * handlers already registered. The two Eurowag functions work from one setup struct, the two
 * geofence functions from a second one that borrows the first one's relay and key.
 */
#include "gps/GpsProvidersModule.h"

#include "core/Config.h"
#include "core/SealingKey.h"
#include "core/ServerServices.h"
#include "functions/FunctionRegistry.h"
#include "gps/EurowagFunctions.h"
#include "gps/EurowagRelay.h"
#include "gps/GeofenceAccountFunctions.h"


namespace quorvane::backend {

void registerGpsProvidersModule(ModuleContext &module)
{
    ServerServices &services = module.services;
    const Config &config = services.config();
    EurowagFunctionsSetup setup;
    // The relay answers that the account's login is missing until the key is readable.
    setup.key = loadServerSealingKey(config, "gps");
    EurowagSettings eurowag;
    eurowag.host = QUrl(config.eurowagHost.trimmed());
    eurowag.timeout = std::chrono::milliseconds(config.gpsRelayTimeoutMs);
    setup.relay = std::make_shared<EurowagRelay>(eurowag);

    FunctionRegistry &registry = FunctionRegistry::of(services);
    // Each handler captures its setup by value: the local struct is gone when this function
    // returns, long before a call comes in.
    registry.add(QStringLiteral("eurowag-customer-api"), FunctionRegistry::Access::User,
                 [setup](FunctionContext &ctx) { return eurowagCustomerApi(ctx, setup); });
    registry.add(QStringLiteral("eurowag-gateway-api"), FunctionRegistry::Access::User,
                 [setup](FunctionContext &ctx) { return eurowagGatewayApi(ctx, setup); });
    // Needs setup.relay and setup.key filled in above. The shared pointer is copied, so the
    // geofence handlers go through the same relay object as the Eurowag ones.
    GeofenceAccountFunctionsSetup accounts{setup.relay, setup.key, {}};
    accounts.hosts.rangeGps = QUrl(config.rangeGpsHost.trimmed());
    accounts.hosts.advanceGps = QUrl(config.advanceGpsHost.trimmed());
    accounts.hosts.timeout = std::chrono::milliseconds(config.gpsRelayTimeoutMs);
    registry.add(QStringLiteral("manage-geofence-account"), FunctionRegistry::Access::User,
                 [accounts](FunctionContext &ctx) { return manageGeofenceAccount(ctx, accounts); });
    registry.add(QStringLiteral("geofence-provider-vehicles"), FunctionRegistry::Access::User,
                 [accounts](FunctionContext &ctx) { return geofenceProviderVehicles(ctx, accounts); });
}

} // namespace quorvane::backend
