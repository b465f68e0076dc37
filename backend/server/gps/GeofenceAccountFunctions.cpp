#include "gps/GeofenceAccountFunctions.h"

#include "core/Caller.h"
#include "core/SealingKey.h"
#include "db/PgParams.h"
#include "db/PgResult.h"
#include "functions/FunctionRegistry.h"
#include "gps/EurowagRelay.h"
#include "gps/GpsProviderAccounts.h"

#include <QRegularExpression>

#include <nlohmann/json.hpp>

namespace quorvane::backend {

namespace {

using Json = nlohmann::json;

HttpResponse accountFailure(int status, const char *code, const QString &message, std::optional<int> retryAfter = std::nullopt)
{
    Json body{{"success", false}, {"code", code}, {"error", message.toStdString()}};
    if (retryAfter)
        body["retry_after_seconds"] = *retryAfter;
    return HttpResponse::json(status, QByteArray::fromStdString(body.dump()));
}

HttpResponse accountAnswer(const Json &body)
{
    return HttpResponse::json(200, QByteArray::fromStdString(body.dump()));
}

bool isUuid(const QString &text)
{
    static const QRegularExpression uuid(QStringLiteral("^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}$"));
    return uuid.match(text).hasMatch();
}

// A text argument: none when absent or null; `ok` false when present and not a text.
std::optional<QString> textArgument(const Json &body, const char *key, bool *ok)
{
    const auto found = body.find(key);
    if (found == body.end() || found->is_null())
        return std::nullopt;
    if (!found->is_string()) {
        *ok = false;
        return std::nullopt;
    }
    return QString::fromStdString(found->get<std::string>());
}

// What a secret argument asks for: keep the stored one (absent, empty or the marker) or store this.
std::optional<QString> newSecret(const std::optional<QString> &given)
{
    if (!given || given->isEmpty() || *given == QLatin1String(kKeepStoredGpsCredentials))
        return std::nullopt;
    return given;
}

QByteArray sealFor(const SealingKey &key, const QString &secret, const QString &companyId)
{
    const Json plain{{"value", secret.toStdString()}, {"company_id", companyId.toStdString()}};
    return key.seal(QByteArray::fromStdString(plain.dump()));
}

constexpr char kAccountColumns[] = "id::text, company_id::text, provider, label, username, is_active, "
                                   "to_json(created_at)#>>'{}', to_json(updated_at)#>>'{}'";

Json accountRow(const PgResult &rows)
{
    return Json{{"id", rows.text(0, 0).toStdString()}, {"company_id", rows.text(0, 1).toStdString()},
        {"provider", rows.text(0, 2).toStdString()}, {"label", rows.text(0, 3).toStdString()},
        {"username", rows.text(0, 4).toStdString()}, {"is_active", rows.text(0, 5) == QLatin1String("t")},
        {"created_at", rows.text(0, 6).toStdString()}, {"updated_at", rows.text(0, 7).toStdString()}};
}

struct AccountCaller
{
    QString companyId;
};

std::optional<HttpResponse> resolveAccountCaller(FunctionContext &ctx, AccountCaller *out)
{
    if (!ctx.body().is_object())
        return accountFailure(400, "GA_REQUEST", QStringLiteral("The request must be a JSON object"));
    const GpsFunctionCaller me = gpsFunctionCaller(ctx);
    if (!me.isOffice())
        return accountFailure(403, "GA_FORBIDDEN", QStringLiteral("Only the company's office can manage its GPS logins"));
    out->companyId = me.companyId;
    return std::nullopt;
}

HttpResponse deleteAccount(FunctionContext &ctx, const GeofenceAccountFunctionsSetup &setup, const AccountCaller &caller,
                           const QString &accountId)
{
    auto asService = ctx.asService();
    PgParams params;
    const QByteArray id = params.add(accountId);
    const QByteArray company = params.add(caller.companyId);
    // The links go off in the same transaction, before the login they name is removed.
    asService.exec("update public.gps_truck_provider_links set is_active = false where geofence_account_id = " + id
                       + "::uuid and company_id = " + company + "::uuid and is_active",
                   params);
    const PgResult removed = asService.exec("delete from public.gps_geofence_accounts where id = " + id
                                                + "::uuid and company_id = " + company + "::uuid returning id",
                                            params);
    if (removed.rows() == 0) {
        asService.rollback();
        return accountFailure(404, "GA_ACCOUNT_NOT_FOUND", QStringLiteral("GPS login not found"));
    }
    asService.commit();
    if (setup.relay)
        setup.relay->dropToken(accountId.toLower());
    return accountAnswer(Json{{"success", true}});
}

HttpResponse upsertAccount(FunctionContext &ctx, const GeofenceAccountFunctionsSetup &setup, const AccountCaller &caller,
                           const std::optional<QString> &accountId)
{
    const Json &body = ctx.body();
    bool ok = true;
    const QString provider = textArgument(body, "provider", &ok).value_or(QString());
    const QString label = textArgument(body, "label", &ok).value_or(QString()).trimmed();
    const QString username = textArgument(body, "username", &ok).value_or(QString()).trimmed();
    const std::optional<QString> password = newSecret(textArgument(body, "password", &ok));
    const std::optional<QString> apiKey = newSecret(textArgument(body, "api_key", &ok));
    const auto active = body.find("is_active");
    if (!ok || (active != body.end() && !active->is_null() && !active->is_boolean()))
        return accountFailure(400, "GA_ARGUMENT", QStringLiteral("The login's fields must be texts and is_active a boolean"));
    if (provider != QLatin1String("range_gps") && provider != QLatin1String("advance_gps") && provider != QLatin1String("eurowag"))
        return accountFailure(400, "GA_PROVIDER", QStringLiteral("Unknown GPS provider"));
    if (label.isEmpty() || label.size() > 200 || username.isEmpty() || username.size() > 200)
        return accountFailure(400, "GA_ARGUMENT", QStringLiteral("The label and the username need 1 to 200 characters"));
    if ((password && password->size() > 1000) || (apiKey && apiKey->size() > 1000))
        return accountFailure(400, "GA_ARGUMENT", QStringLiteral("A secret may have at most 1,000 characters"));
    if (hasControlCharacter(username) || (password && hasControlCharacter(*password)) || (apiKey && hasControlCharacter(*apiKey)))
        return accountFailure(400, "GA_ARGUMENT",
            QStringLiteral("The username, password and API key may not hold control characters such as line breaks"));
    const bool isActive = active == body.end() || active->is_null() || active->get<bool>();
    const bool eurowag = provider == QLatin1String("eurowag");
    if ((password || (eurowag && apiKey)) && !setup.key)
        return accountFailure(503, "GA_KEY_UNAVAILABLE", QStringLiteral("The server cannot store secrets now"));

    auto asService = ctx.asService();
    if (!accountId) {
        // One login per provider and username in a company: two callers saving the same new login
        // at once (the vehicle sync and a link run) wait for one another here, and the second then
        // finds the first one's row instead of storing a copy.
        PgParams lock;
        asService.exec("select pg_advisory_xact_lock(hashtextextended('gps_geofence_accounts:' || " + lock.add(caller.companyId)
                + " || ':' || " + lock.add(provider) + " || ':' || lower(" + lock.add(username) + "), 0))",
            lock);
    }
    PgParams find;
    const QByteArray company = find.add(caller.companyId);
    const QByteArray kind = find.add(provider);
    QByteArray lookup = "select id::text from public.gps_geofence_accounts where company_id = " + company
        + "::uuid and provider = " + kind;
    if (accountId)
        lookup += " and id = " + find.add(*accountId) + "::uuid";
    else
        lookup += " and lower(btrim(username)) = lower(" + find.add(username) + ") order by created_at, id limit 1";
    lookup += " for update";
    const PgResult existing = asService.exec(lookup, find);
    if (accountId && existing.rows() == 0) {
        asService.rollback();
        return accountFailure(404, "GA_ACCOUNT_NOT_FOUND", QStringLiteral("GPS login not found"));
    }

    PgParams write;
    const QByteArray wCompany = write.add(caller.companyId);
    const QByteArray wLabel = write.add(label);
    const QByteArray wUser = write.add(username);
    const QByteArray wActive = write.add(QByteArray(isActive ? "true" : "false"));
    const QByteArray wPassword = password ? write.add(sealFor(*setup.key, *password, caller.companyId)) : write.addNull();
    const QByteArray wKey = eurowag && apiKey ? write.add(sealFor(*setup.key, *apiKey, caller.companyId)) : write.addNull();
    PgResult saved;
    const bool created = existing.rows() == 0;
    if (created) {
        if (!password || (eurowag && !apiKey)) {
            asService.rollback();
            return accountFailure(400, "GA_CREDENTIALS_REQUIRED", QStringLiteral("A new GPS login needs its password%1")
                                                                      .arg(eurowag ? QStringLiteral(" and Customer API key") : QString()));
        }
        saved = asService.exec("insert into public.gps_geofence_accounts (company_id, provider, label, username, is_active, "
                               "password_sealed, api_key_sealed) values ("
                                   + wCompany + "::uuid, " + write.add(provider) + ", " + wLabel + ", " + wUser + ", " + wActive
                                   + "::boolean, " + wPassword + ", " + wKey + ") returning " + kAccountColumns,
                               write);
    } else {
        const QByteArray wId = write.add(existing.text(0, 0));
        saved = asService.exec("update public.gps_geofence_accounts set label = " + wLabel + ", username = " + wUser
                                   + ", is_active = " + wActive + "::boolean, password_sealed = coalesce(" + wPassword
                                   + ", password_sealed), api_key_sealed = coalesce(" + wKey + ", api_key_sealed) where id = "
                                   + wId + "::uuid and company_id = " + wCompany + "::uuid returning " + kAccountColumns,
                               write);
    }
    asService.commit();
    const Json account = accountRow(saved);
    if (setup.relay && !created)
        setup.relay->dropToken(QString::fromStdString(account["id"].get<std::string>()));
    return accountAnswer(Json{{"success", true}, {"account", account}, {"was_created", created}});
}

} // namespace

HttpResponse manageGeofenceAccount(FunctionContext &ctx, const GeofenceAccountFunctionsSetup &setup)
{
    AccountCaller caller;
    if (auto stop = resolveAccountCaller(ctx, &caller))
        return std::move(*stop);
    const Json &body = ctx.body();
    bool ok = true;
    const QString action = textArgument(body, "action", &ok).value_or(QString());
    std::optional<QString> accountId = textArgument(body, "account_id", &ok);
    if (!ok)
        return accountFailure(400, "GA_ARGUMENT", QStringLiteral("action and account_id must be texts"));
    if (accountId) {
        *accountId = accountId->trimmed();
        if (!isUuid(*accountId))
            return accountFailure(404, "GA_ACCOUNT_NOT_FOUND", QStringLiteral("GPS login not found"));
    }
    if (action == QLatin1String("delete")) {
        if (!accountId)
            return accountFailure(404, "GA_ACCOUNT_NOT_FOUND", QStringLiteral("GPS login not found"));
        return deleteAccount(ctx, setup, caller, *accountId);
    }
    if (action == QLatin1String("upsert"))
        return upsertAccount(ctx, setup, caller, accountId);
    return accountFailure(400, "GA_ACTION", QStringLiteral("Unknown action"));
}

HttpResponse geofenceProviderVehicles(FunctionContext &ctx, const GeofenceAccountFunctionsSetup &setup)
{
    AccountCaller caller;
    if (auto stop = resolveAccountCaller(ctx, &caller))
        return std::move(*stop);
    bool ok = true;
    const QString accountId = textArgument(ctx.body(), "account_id", &ok).value_or(QString()).trimmed();
    if (!ok || !isUuid(accountId))
        return accountFailure(404, "GA_ACCOUNT_NOT_FOUND", QStringLiteral("GPS login not found"));
    std::optional<GpsProviderLogin> login;
    {
        auto asService = ctx.asService();
        PgParams params;
        const QByteArray id = params.add(accountId);
        const QByteArray company = params.add(caller.companyId);
        const PgResult row = asService.exec("select provider from public.gps_geofence_accounts where id = " + id
                                                + "::uuid and company_id = " + company + "::uuid",
                                            params);
        if (row.rows() > 0)
            login = loadGpsProviderLogin(
                [&asService](const QByteArray &sql, const PgParams &bound) { return asService.exec(sql, bound); },
                setup.key.get(), accountId, caller.companyId, row.text(0, 0));
        asService.commit();
    }
    if (!login)
        return accountFailure(404, "GA_ACCOUNT_NOT_FOUND", QStringLiteral("GPS login not found"));
    const GpsProviderVehiclesOutcome outcome = listGpsProviderVehicles(*login, setup.hosts, *setup.relay);
    if (outcome.error)
        return accountFailure(outcome.error->status, outcome.error->code.toLatin1().constData(), outcome.error->message,
                              outcome.error->retryAfterSeconds);
    Json vehicles = Json::array();
    for (const GpsProviderVehicle &vehicle : outcome.vehicles)
        vehicles.push_back(Json{{"providerVehicleId", vehicle.id.toStdString()}, {"providerVehicleName", vehicle.name.toStdString()}});
    return accountAnswer(Json{{"vehicles", vehicles}});
}

} // namespace quorvane::backend
