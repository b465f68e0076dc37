/*
 * Works out which company and role a caller has, and reads a company's stored GPS provider login
 * with its sealed secrets opened. gpsFunctionCaller runs its query as the caller, while
 * loadGpsProviderLogin runs through the service statement it is handed, so the company filter in
 * its SQL is what keeps one company from reading another's row. Secrets pass through openSecret,
 * which turns every failure into an absent value instead of an error.
 */
#include "gps/GpsProviderAccounts.h"

#include "core/SealingKey.h"
#include "db/PgParams.h"
#include "db/PgResult.h"
#include "functions/FunctionRegistry.h"
#include "core/Caller.h"

#include <QRegularExpression>

#include <algorithm>

#include <nlohmann/json.hpp>

namespace quorvane::backend {

namespace {

// The company named inside the sealed JSON must equal companyId, so a sealed text copied into
// another company's row reads as none. All failures look alike to the caller, which sees no secret
// and no reason.
std::optional<QString> openSecret(const SealingKey *key, const PgResult &rows, int column, const QString &companyId)
{
    if (!key || rows.isNull(0, column))
        return std::nullopt;
    const std::optional<QByteArray> plain = key->open(rows.text(0, column).toLatin1());
    if (!plain)
        return std::nullopt;
    // With exceptions off, text that is not JSON gives a discarded value, which the object check
    // below turns away.
    const nlohmann::json opened = nlohmann::json::parse(plain->constBegin(), plain->constEnd(), nullptr, false);
    if (!opened.is_object())
        return std::nullopt;
    const auto company = opened.find("company_id");
    const auto value = opened.find("value");
    if (company == opened.end() || !company->is_string() || QString::fromStdString(company->get<std::string>()) != companyId
        || value == opened.end() || !value->is_string())
        return std::nullopt;
    const QString secret = QString::fromStdString(value->get<std::string>());
    if (secret.isEmpty() || hasControlCharacter(secret))
        return std::nullopt;
    return secret;
}

} // namespace

bool hasControlCharacter(const QString &credential)
{
    return std::any_of(credential.cbegin(), credential.cend(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

bool GpsFunctionCaller::isOffice() const
{
    return !companyId.isEmpty()
        && (role == QLatin1String("owner") || role == QLatin1String("admin") || role == QLatin1String("member"));
}

GpsFunctionCaller gpsFunctionCaller(FunctionContext &ctx)
{
    GpsFunctionCaller caller;
    if (ctx.caller().userId.isEmpty())
        return caller;
    auto asCaller = ctx.asCaller();
    const PgResult me = asCaller.execAndCommit("select app.current_company_id()::text, app.current_member_role()");
    // Without a row or a company both fields stay empty and isOffice() is false; a company with a
    // null role keeps its id but is not office either.
    if (me.rows() > 0 && !me.isNull(0, 0)) {
        caller.companyId = me.text(0, 0);
        caller.role = me.isNull(0, 1) ? QString() : me.text(0, 1);
    }
    return caller;
}

std::optional<GpsProviderLogin> loadGpsProviderLogin(const ServiceStatement &asService, const SealingKey *key,
                                                     const QString &accountId, const QString &companyId,
                                                     const QString &provider)
{
    // Both ids are checked before the query because PostgreSQL raises an error on a malformed
    // ::uuid cast, where a plain "no such row" is wanted.
    static const QRegularExpression uuid(QStringLiteral("^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}$"));
    if (!uuid.match(accountId).hasMatch() || !uuid.match(companyId).hasMatch())
        return std::nullopt;
    PgParams params;
    const QByteArray id = params.add(accountId);
    const QByteArray company = params.add(companyId);
    const QByteArray kind = params.add(provider);
    const PgResult rows = asService(
        "select username, password_sealed, api_key_sealed from public.gps_geofence_accounts where id = " + id
            + "::uuid and company_id = " + company + "::uuid and provider = " + kind + " and is_active",
        params);
    if (rows.rows() == 0)
        return std::nullopt;
    GpsProviderLogin login;
    // PostgreSQL compares uuids without regard to letter case, so the id is lowered to give one
    // spelling per account.
    login.accountId = accountId.toLower();
    login.companyId = companyId;
    login.provider = provider;
    login.username = rows.isNull(0, 0) ? QString() : rows.text(0, 0).trimmed();
    // A bad username is emptied, yet the login is still returned, so callers can meet an empty
    // username.
    if (hasControlCharacter(login.username))
        login.username.clear();
    // Columns 1 and 2 follow the order of the select list above; change both together.
    login.password = openSecret(key, rows, 1, companyId);
    login.apiKey = openSecret(key, rows, 2, companyId);
    return login;
}

} // namespace quorvane::backend
