#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace quorvane::backend {

class FunctionContext;
class PgParams;
class PgResult;
class SealingKey;

// Runs one statement as service_role (a function's asService(), a job's connection).
using ServiceStatement = std::function<PgResult(const QByteArray &sql, const PgParams &params)>;

// A company's stored login at a GPS provider, opened for the server's own use only. Its secrets
// never leave the process: no answer, log line or error text carries them. A secret is stored
// sealed to the server's key as {"value": secret, "company_id": the row's company}.
struct GpsProviderLogin
{
    QString accountId;
    QString companyId;
    QString provider; // range_gps | advance_gps | eurowag
    QString username;
    std::optional<QString> password;
    std::optional<QString> apiKey;
};

// Whether `credential` holds a control character (CR, LF, tab, NUL, ...): such a text could end a
// header line or a form field early where it is sent, so it is never stored nor sent.
bool hasControlCharacter(const QString &credential);

// The caller's company and role (empty when the caller is no signed-in member), as the caller's
// own membership says.
struct GpsFunctionCaller
{
    QString companyId;
    QString role;
    bool isOffice() const;
};
GpsFunctionCaller gpsFunctionCaller(FunctionContext &ctx);

// The row `accountId` of `provider` in `companyId`, with its sealed secrets opened; none when the
// id is no such row. A sealed copy that does not open with the key, or that was sealed for another
// company, reads as missing; so does a credential with a control character.
std::optional<GpsProviderLogin> loadGpsProviderLogin(const ServiceStatement &asService, const SealingKey *key,
                                                     const QString &accountId, const QString &companyId,
                                                     const QString &provider);

} // namespace quorvane::backend
