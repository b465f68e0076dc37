#pragma once

#include "db/CallerTransaction.h"
#include "http/HttpResponse.h"

#include <nlohmann/json.hpp>

#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <mutex>
#include <optional>

namespace quorvane::backend {

struct Caller;
class RequestContext;
class ServerServices;

// What a server function sees of its call.
class FunctionContext
{
public:
    FunctionContext(RequestContext &request, const Caller &caller, nlohmann::json body);

    RequestContext &request() { return m_request; }
    const Caller &caller() const { return m_caller; }
    const nlohmann::json &body() const { return m_body; }

    // A transaction as the caller: row-level security applies.
    CallerTransaction asCaller();
    // A transaction as service_role, for the work the function does on the caller's behalf once
    // it has checked that the caller may ask for it.
    CallerTransaction asService();
    // The caller's company (from their membership), or none.
    std::optional<QString> callerCompanyId();

private:
    RequestContext &m_request;
    const Caller &m_caller;
    nlohmann::json m_body;
};

// The server functions under /functions/v1/<name>: native handlers keyed by name. A handler
// returns its own answer (any status and body); the registry answers for unknown names, for
// callers the function does not accept, for bodies that are not JSON and for handlers that fail.
// Thread-safe.
class FunctionRegistry
{
public:
    enum class Access {
        User,    // a signed-in user's token (or the service key)
        Service, // the service key only
    };
    using Handler = std::function<HttpResponse(FunctionContext &)>;

    static FunctionRegistry &of(const ServerServices &services);

    void add(const QString &name, Access access, Handler handler);
    QStringList names() const;

    // The route handler of POST /functions/v1/<name>.
    HttpResponse invoke(RequestContext &ctx) const;

    // {"error": message} with the status.
    static HttpResponse errorAnswer(int status, const QString &message);

private:
    struct Entry
    {
        Access access;
        Handler handler;
    };
    mutable std::mutex m_mutex;
    std::map<QString, Entry> m_functions;
};

} // namespace quorvane::backend
