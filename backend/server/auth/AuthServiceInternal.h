#pragma once

// What the files of AuthService share (AuthService.cpp, AuthServiceEmailLinks.cpp,
// AuthServiceUsers.cpp): the caller the service works as, the request's body and values, the
// address as the service stores it, and JSON as text for the database. Internal to the service.

#include "auth/AuthError.h"
#include "core/JsonLimits.h"
#include "core/ServerServices.h"
#include "core/ServiceRoleCaller.h"
#include "http/RequestContext.h"
#include "http/RequestValues.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QString>

#include <nlohmann/json.hpp>

namespace quorvane::backend::auth {

using Json = nlohmann::json;
using OJson = nlohmann::ordered_json;

// The auth schema is reached as service_role; the callers' own roles have no rights there.
inline const Caller &serviceCaller()
{
    return serviceRoleCaller();
}

inline constexpr int maxPasswordLength = 1024;

inline Json parseBody(const RequestContext &ctx)
{
    auto body = jsonObjectBody(ctx.request(), JsonLimits::of(ctx.services().config()));
    if (!body)
        throw authError(400, "validation_failed", QStringLiteral("Could not parse request body as JSON"));
    return std::move(*body);
}

inline QString text(const Json &body, const char *key)
{
    return textMember(body, key);
}

inline QString queryValue(const RequestContext &ctx, const char *name)
{
    return backend::queryValue(ctx.request(), QLatin1String(name));
}

// The address as the service stores and compares it; empty when it is not plausibly an address.
inline QString normalizedEmail(const QString &raw)
{
    static const QRegularExpression pattern(QStringLiteral(R"(^[^\s@]+@[^\s@]+\.[^\s@]+$)"));
    const QString email = raw.trimmed().toLower();
    if (email.size() > 255 || !pattern.match(email).hasMatch())
        return {};
    return email;
}

inline QByteArray dump(const Json &json)
{
    return QByteArray::fromStdString(json.dump());
}

} // namespace quorvane::backend::auth
