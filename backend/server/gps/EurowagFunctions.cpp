/*
 * Answers two functions that pass a company's calls on to Eurowag through the relay. Both first
 * let resolveCaller check the body, role, endpoint and account, then check their own arguments,
 * and only then call the relay with the login it loaded. A call that stops on the way gets the
 * same JSON error form as a failure reported by the relay, while a success returns the relay's
 * answer with status 200.
 */
#include "gps/EurowagFunctions.h"

#include "core/Caller.h"
#include "core/SealingKey.h"
#include "db/PgParams.h"
#include "db/PgResult.h"
#include "functions/FunctionRegistry.h"
#include "gps/EurowagRelay.h"

#include <QDate>
#include <QRegularExpression>

namespace quorvane::backend {

namespace {

using Json = nlohmann::json;

HttpResponse relayErrorAnswer(int status, const QString &code, const QString &message,
                              std::optional<int> retryAfterSeconds = std::nullopt)
{
    // The key retry_after_seconds is always present, as null when there is no waiting time, so
    // readers need not test for it.
    Json body{{"code", code.toStdString()}, {"message", message.toStdString()},
        {"retry_after_seconds", retryAfterSeconds ? Json(*retryAfterSeconds) : Json()}};
    return HttpResponse::json(status, QByteArray::fromStdString(body.dump()));
}

HttpResponse relayErrorAnswer(const EurowagRelayError &error)
{
    return relayErrorAnswer(error.status, error.code, error.message, error.retryAfterSeconds);
}

// A JSON value small enough to forward: at most `depth` levels, 500 values and texts of 2,000
// characters.
bool boundedJson(const Json &value, int depth, int *budget)
{
    // The budget is shared by the whole recursion through the pointer, and containers cost one as
    // well: {"a":{"b":1}} spends 3. The depth falls by one per nesting, and a value reached below
    // 0 is refused.
    if (--*budget < 0 || depth < 0)
        return false;
    // size() counts UTF-8 bytes, so Cyrillic text reaches the limit at about 1,000 letters.
    if (value.is_string())
        return value.get_ref<const std::string &>().size() <= 2000;
    if (value.is_object() || value.is_array()) {
        for (const auto &item : value)
            if (!boundedJson(item, depth - 1, budget))
                return false;
    }
    return true;
}

// Absent or null gives an empty object, so callers need no case of their own for it. No value
// means that the argument is there but not acceptable.
std::optional<Json> objectArgument(const Json &body, const char *key, bool scalarsOnly)
{
    const auto found = body.find(key);
    if (found == body.end() || found->is_null())
        return Json::object();
    if (!found->is_object())
        return std::nullopt;
    int budget = 500;
    if (!boundedJson(*found, 4, &budget))
        return std::nullopt;
    // Checks the direct members only, which is enough: if none of them is a container, nothing
    // lies deeper.
    if (scalarsOnly)
        for (const auto &item : *found)
            if (item.is_object() || item.is_array())
                return std::nullopt;
    return *found;
}

// An id argument: a text or a whole number of letters, digits and . _ : -, at most 100.
// Absent gives an empty optional and ok; anything else not ok.
bool idArgument(const Json &body, const char *key, std::optional<QString> *out)
{
    // The pattern is applied after trimming and to numbers too: 42 becomes the text "42", whereas
    // 1.5 sent as a number is refused for not being an integer.
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9_.:-]{1,100}$"));
    const auto found = body.find(key);
    if (found == body.end() || found->is_null())
        return true;
    QString text;
    if (found->is_string())
        text = QString::fromStdString(found->get<std::string>()).trimmed();
    else if (found->is_number_integer())
        text = QString::number(found->get<qint64>());
    else
        return false;
    if (!allowed.match(text).hasMatch())
        return false;
    *out = text;
    return true;
}

// Filled by resolveCaller only when it returns no answer; after a stop it still holds its
// defaults.
struct RelayCaller
{
    QString companyId;
    GpsProviderLogin login;
};

// The caller's role and company and the account, decided here; an answer when the call stops.
std::optional<HttpResponse> resolveCaller(FunctionContext &ctx, const EurowagFunctionsSetup &setup, const QStringList &endpoints,
                                          RelayCaller *out)
{
    const Json &body = ctx.body();
    if (!body.is_object())
        return relayErrorAnswer(400, QStringLiteral("EW_REQUEST"), QStringLiteral("The request must be a JSON object"));
    const GpsFunctionCaller me = gpsFunctionCaller(ctx);
    const QString &company = me.companyId;
    if (!company.isEmpty() && me.role == QLatin1String("driver"))
        return relayErrorAnswer(403, QStringLiteral("EW_FORBIDDEN"), QStringLiteral("Drivers cannot use the company's GPS accounts"));
    // The endpoint must be a text from the list given by the calling function, so a gateway
    // endpoint is accepted by the customer function only if that list has it too. Callers rely on
    // this check when they read the endpoint again without testing it.
    const auto endpoint = body.find("endpoint");
    if (endpoint == body.end() || !endpoint->is_string()
        || !endpoints.contains(QString::fromStdString(endpoint->get<std::string>())))
        return relayErrorAnswer(400, QStringLiteral("EW_ENDPOINT"), QStringLiteral("Unknown Eurowag endpoint"));
    const auto account = body.find("account_id");
    // A missing account_id, or one that is not a text, is treated as an empty id.
    const QString accountId = account != body.end() && account->is_string()
        ? QString::fromStdString(account->get<std::string>()).trimmed() : QString();
    std::optional<GpsProviderLogin> login;
    // For callers outside the office no login is looked up. They get the same 404 as for an
    // unknown account, so the answer does not tell them whether it exists.
    if (me.isOffice()) {
        auto asService = ctx.asService();
        login = loadGpsProviderLogin(
            [&asService](const QByteArray &sql, const PgParams &params) { return asService.exec(sql, params); },
            setup.key.get(), accountId, company, QStringLiteral("eurowag"));
        asService.commit();
    }
    if (!login)
        return relayErrorAnswer(404, QStringLiteral("EW_ACCOUNT_NOT_FOUND"), QStringLiteral("Eurowag account not found"));
    out->companyId = company;
    out->login = std::move(*login);
    return std::nullopt;
}

HttpResponse badArgument(const char *name)
{
    return relayErrorAnswer(400, QStringLiteral("EW_ARGUMENT"), QStringLiteral("Invalid argument: %1").arg(QLatin1String(name)));
}

} // namespace

HttpResponse eurowagCustomerApi(FunctionContext &ctx, const EurowagFunctionsSetup &setup)
{
    RelayCaller caller;
    if (auto stop = resolveCaller(ctx, setup, EurowagRelay::customerEndpoints(), &caller))
        return std::move(*stop);
    // This endpoint's params must be flat: a nested object or array is refused here, while the
    // gateway accepts them within the limits of boundedJson.
    const std::optional<Json> params = objectArgument(ctx.body(), "params", true);
    if (!params)
        return badArgument("params");
    const QString endpoint = QString::fromStdString(ctx.body()["endpoint"].get<std::string>());
    const EurowagRelayOutcome outcome = setup.relay->customer(caller.login, endpoint, *params);
    if (outcome.error)
        return relayErrorAnswer(*outcome.error);
    // The answer is dereferenced only once the outcome is known to carry no error.
    return HttpResponse::json(200, QByteArray::fromStdString(outcome.answer->dump()));
}

HttpResponse eurowagGatewayApi(FunctionContext &ctx, const EurowagFunctionsSetup &setup)
{
    RelayCaller caller;
    if (auto stop = resolveCaller(ctx, setup, EurowagRelay::gatewayEndpoints(), &caller))
        return std::move(*stop);
    const Json &body = ctx.body();
    EurowagGatewayCall call;
    call.endpoint = QString::fromStdString(body["endpoint"].get<std::string>());
    const std::optional<Json> params = objectArgument(body, "params", false);
    if (!params)
        return badArgument("params");
    const std::optional<Json> forwardedBody = objectArgument(body, "body", false);
    if (!forwardedBody)
        return badArgument("body");
    call.params = *params;
    call.body = *forwardedBody;
    // An absent id passes and leaves the call's field unset.
    if (!idArgument(body, "driver_id", &call.driverId))
        return badArgument("driver_id");
    if (!idArgument(body, "monitored_object_id", &call.monitoredObjectId))
        return badArgument("monitored_object_id");
    const auto day = body.find("day");
    if (day != body.end() && !day->is_null()) {
        static const QRegularExpression dayForm(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
        const QString text = day->is_string() ? QString::fromStdString(day->get<std::string>()) : QString();
        // The pattern fixes the number of digits and QDate checks the calendar, so 30 February is
        // refused despite its correct form. A day that is not a text has become empty and fails
        // the pattern.
        if (!dayForm.match(text).hasMatch() || !QDate::fromString(text, Qt::ISODate).isValid())
            return badArgument("day");
        call.day = text;
    }
    const auto zone = body.find("timezone");
    if (zone != body.end() && !zone->is_null()) {
        // One to three parts, as in UTC, Europe/Sofia or America/Argentina/Salta. Only the form is
        // checked here, not whether such a zone exists.
        static const QRegularExpression zoneForm(QStringLiteral("^[A-Za-z]{1,20}(/[A-Za-z_+-]{1,30}){0,2}$"));
        const QString text = zone->is_string() ? QString::fromStdString(zone->get<std::string>()) : QString();
        if (!zoneForm.match(text).hasMatch())
            return badArgument("timezone");
        call.timezone = text;
    }
    const EurowagRelayOutcome outcome = setup.relay->gateway(caller.login, call);
    if (outcome.error)
        return relayErrorAnswer(*outcome.error);
    return HttpResponse::json(200, QByteArray::fromStdString(outcome.answer->dump()));
}

} // namespace quorvane::backend
