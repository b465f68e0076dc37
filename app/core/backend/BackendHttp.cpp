/*
 * Provides the cancel signals for requests in flight and the small tests by which the client chain
 * picks deadlines and repeats. An AbortGroup hands each request a joined trigger and keeps only a
 * weak reference to it, so the request decides how long the trigger lives. Header lists are
 * searched linearly without regard to case. The request tests look at method, path and query only,
 * while the exhaustion test reads the body of an answer.
 */
#include "core/backend/BackendHttp.h"

#include "core/runtime/Json.h"

#include <QUrlQuery>

namespace quorvane {

void AbortTrigger::fire()
{
    if (m_fired)
        return;
    // Set before the signal goes out, so a slot that calls fire() again returns at once and one
    // that asks isFired() sees true.
    m_fired = true;
    emit fired();
}

std::shared_ptr<AbortTrigger> AbortGroup::join(std::shared_ptr<AbortTrigger> own)
{
    // Triggers of finished requests are dropped here, which keeps the list from growing with every
    // request made.
    std::erase_if(m_members, [](const std::weak_ptr<AbortTrigger>& member) { return member.expired(); });
    auto joined = std::make_shared<AbortTrigger>();
    if (own) {
        // A trigger that has already fired will not signal again, so its state must be passed on
        // by hand.
        if (own->isFired()) {
            joined->fire();
        } else {
            // The connection holds `own` for as long as the joined trigger exists: the layers below
            // keep only the joined one.
            AbortTrigger* target = joined.get();
            // The lambda makes `own` keep itself alive through its own connection. Naming the
            // joined trigger as context object breaks that circle: its destruction removes the
            // connection and the reference with it.
            QObject::connect(own.get(), &AbortTrigger::fired, target, [own, target] { target->fire(); });
        }
    }
    if (m_closed)
        joined->fire();
    else
        m_members.push_back(joined);
    return joined;
}

// The list is emptied before the loop, so a request that joins from inside a fire() does not
// disturb the iteration and is not cancelled by this call. The group stays usable afterwards.
void AbortGroup::abortAll()
{
    // Each trigger is held while it fires: the request it cancels may end, and drop the last
    // other reference to it, inside the call.
    const auto members = std::exchange(m_members, {});
    for (const auto& member : members) {
        if (const auto trigger = member.lock())
            trigger->fire();
    }
}

void AbortGroup::close()
{
    // Set first, so that a request joining while the others are being cancelled starts out
    // cancelled too.
    m_closed = true;
    abortAll();
}

namespace {
bool sameName(QByteArrayView a, QByteArrayView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}
} // namespace

QByteArray headerValue(const HttpHeaders& headers, QByteArrayView name)
{
    for (const auto& [key, value] : headers) {
        if (sameName(key, name))
            return value;
    }
    // A missing header and one with an empty value look the same here; hasHeader() tells them
    // apart.
    return {};
}

bool hasHeader(const HttpHeaders& headers, QByteArrayView name)
{
    return std::any_of(headers.begin(), headers.end(),
        [&](const auto& entry) { return sameName(entry.first, name); });
}

void setHeader(HttpHeaders& headers, const QByteArray& name, const QByteArray& value)
{
    // The name and value are still read after this removal, so they must not refer to entries of
    // this same list.
    removeHeader(headers, name);
    headers.append({name, value});
}

void removeHeader(HttpHeaders& headers, QByteArrayView name)
{
    headers.removeIf([&](const auto& entry) { return sameName(entry.first, name); });
}

bool isRetryableHttpStatus(int status)
{
    switch (status) {
    case 408:
    case 425:
    case 429:
    case 500:
    case 502:
    case 503:
    case 504:
        return true;
    default:
        return status >= 520 && status <= 530;
    }
}

bool isIdempotentHttpMethod(QByteArrayView method)
{
    // PUT and DELETE yield false although HTTP calls them idempotent, so the chain does not repeat
    // them.
    return sameName(method, "GET") || sameName(method, "HEAD") || sameName(method, "OPTIONS");
}

bool isBoundedReadProcedureCall(const BackendRequest& request)
{
    if (!sameName(request.method, "POST"))
        return false;
    static const QStringList paths = {
        QStringLiteral("/rest/v1/rpc/get_work_order_list_page"),
        QStringLiteral("/rest/v1/rpc/get_work_order_list_page_v2"),
        QStringLiteral("/rest/v1/rpc/get_work_order_list_page_v3"),
        QStringLiteral("/rest/v1/rpc/dashboard_fleet_overview"),
        QStringLiteral("/rest/v1/rpc/dashboard_operational_fleet_utilization"),
    };
    // The whole path must match, so a prefix or a trailing slash makes the test fail; the query
    // plays no part.
    return paths.contains(request.url.path());
}

bool isTokenRefreshRequest(const BackendRequest& request)
{
    return sameName(request.method, "POST")
        && request.url.path().endsWith(QLatin1String("/auth/v1/token"))
        && QUrlQuery(request.url).queryItemValue(QStringLiteral("grant_type"))
        == QLatin1String("refresh_token");
}

bool isResourceExhaustionCode(const QString& code)
{
    return code == QLatin1String("57014") || code == QLatin1String("53200")
        || code == QLatin1String("53300") || code == QLatin1String("53400");
}

bool bodyHasResourceExhaustionCode(const QByteArray& body)
{
    // The parser rejects malformed UTF-8 as it rejects any other malformed JSON.
    const Json parsed = Json::parse(body.constBegin(), body.constEnd(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object())
        return false;
    const auto code = parsed.find("code");
    // A numeric code, as in {"code": 57014}, does not count here, unlike in the error parsing,
    // which accepts integers.
    if (code == parsed.end() || !code->is_string())
        return false;
    return isResourceExhaustionCode(QString::fromStdString(code->get<std::string>()));
}

} // namespace quorvane
