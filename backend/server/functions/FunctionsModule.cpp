/*
 * Puts the server functions into the registry and routes POST calls under /functions/v1/ to it.
 * The router only matches the prefix; FunctionRegistry::invoke picks the handler from the rest of
 * the path. Two handlers are written here: one resolves time zones for a list of stops through
 * StopTimeZoneTable, the other echoes the caller's identity for tests.
 */
#include "functions/FunctionsModule.h"

#include "core/Caller.h"
#include "functions/DriverInvitations.h"
#include "functions/FunctionRegistry.h"
#include "functions/SharedTrackingChange.h"
#include "functions/StopTimeZoneTable.h"
#include "http/RequestContext.h"
#include "http/Router.h"

namespace quorvane::backend {

namespace {

using Json = nlohmann::json;
using OJson = nlohmann::ordered_json;

// {"stops":[{"activityIndex","lat","lng"}]} -> {"stops":[{"activityIndex","timeZone","resolutionSource"}]}.
// Stops whose zone is unknown are left out of the answer; the client leaves them unresolved.
HttpResponse resolveStopTimezones(FunctionContext &ctx)
{
    const Json &body = ctx.body();
    const auto stops = body.find("stops");
    // A list of 1000 stops is accepted and 1001 is refused. An empty list is valid and gives an
    // empty answer.
    if (stops == body.end() || !stops->is_array() || stops->size() > 1000)
        return FunctionRegistry::errorAnswer(400, QStringLiteral("stops must be a list of at most 1000 stops"));
    // Created as an array so that the answer holds [] and not null when no stop is resolved.
    OJson answer = OJson::array();
    for (const auto &stop : *stops) {
        // Each contains() must come before its [] access, because [] on a const JSON object
        // requires the key to exist. One malformed stop refuses the whole request, including stops
        // already resolved.
        if (!stop.is_object() || !stop.contains("activityIndex") || !stop["activityIndex"].is_number_integer()
            || !stop.contains("lat") || !stop["lat"].is_number() || !stop.contains("lng") || !stop["lng"].is_number())
            return FunctionRegistry::errorAnswer(400, QStringLiteral("Each stop needs activityIndex, lat and lng"));
        const auto match = StopTimeZoneTable::lookup(stop["lat"].get<double>(), stop["lng"].get<double>());
        if (!match)
            continue;
        OJson resolved;
        // The index ties a result to its stop, since positions can shift: if stops 0, 1 and 2 are
        // sent and 1 has no match, the answer lists 0 and 2.
        resolved["activityIndex"] = stop["activityIndex"].get<qint64>();
        resolved["timeZone"] = match->timeZone.toStdString();
        resolved["resolutionSource"] = "town_table";
        answer.push_back(std::move(resolved));
    }
    OJson result;
    result["stops"] = std::move(answer);
    return HttpResponse::json(200, result);
}

// Reports who the registry says is calling, as the caller and as service_role. Registered only
// for test servers (QUORVANE_BACKEND_TEST_FUNCTIONS=1), where it checks the registry's plumbing.
HttpResponse testIdentity(FunctionContext &ctx)
{
    OJson answer;
    answer["role"] = ctx.caller().roleName().toStdString();
    answer["user_id"] = ctx.caller().userId.toStdString();
    const auto company = ctx.callerCompanyId();
    // A default OJson is null, so a caller without a company gets an explicit null.
    answer["company_id"] = company ? OJson(company->toStdString()) : OJson();
    auto caller = ctx.asCaller();
    answer["database_role"] = caller.execAndCommit("select current_user").text(0, 0).toStdString();
    auto service = ctx.asService();
    answer["service_database_role"] = service.execAndCommit("select current_user").text(0, 0).toStdString();
    // Goes through text to turn the plain JSON value into the ordered type used for the answer.
    answer["body"] = OJson::parse(ctx.body().dump());
    // Thrown on request, to exercise the registry's 500 answer for a failing handler.
    if (ctx.body().value("fail", false))
        throw std::runtime_error("asked to fail");
    return HttpResponse::json(200, answer);
}

} // namespace

void registerFunctionsModule(ModuleContext &module)
{
    FunctionRegistry &registry = FunctionRegistry::of(module.services);
    // These names are the path tails clients call, so renaming one changes its URL.
    registry.add(QStringLiteral("resolve-stop-timezones"), FunctionRegistry::Access::User, resolveStopTimezones);
    registry.add(QStringLiteral("invite-driver"), FunctionRegistry::Access::User, inviteDriver);
    registry.add(QStringLiteral("notify-shared-tracking-change"), FunctionRegistry::Access::User, notifySharedTrackingChange);
    if (qEnvironmentVariable("QUORVANE_BACKEND_TEST_FUNCTIONS") == QLatin1String("1"))
        registry.add(QStringLiteral("test-identity"), FunctionRegistry::Access::User, testIdentity);

    // The route keeps a reference to the registry, which must therefore live as long as the router
    // can call it.
    module.router.prefix("POST", "/functions/v1/", [&registry](RequestContext &ctx) { return registry.invoke(ctx); });
}

} // namespace quorvane::backend
