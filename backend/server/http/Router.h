#pragma once

#include "http/HttpResponse.h"

#include <QByteArray>
#include <QHash>
#include <QList>

#include <functional>
#include <optional>

class QTcpSocket;

namespace quorvane::backend {

class RequestContext;

struct RouteOptions
{
    // The gateway's check: the anon or service key in "apikey" (header, or query parameter).
    // Without it: 401 {"message":"Invalid API key"}.
    bool requireApiKey = true;
};

// The route table, built once at start-up and then read by every worker thread at the same
// time: handlers must be thread-safe (they run concurrently, one request per worker at a time).
//
// How a module registers its routes (see core/Module.h for where this is called):
//
//     void registerAuthModule(ModuleContext &module)
//     {
//         auto state = std::make_shared<AuthState>(module.services);   // shared by all workers
//         module.router.route("POST", "/auth/v1/signup", [state](RequestContext &ctx) {
//             return state->signUp(ctx);   // returns HttpResponse, or throws ApiError
//         });
//         module.router.prefix("GET", "/storage/v1/object/public/",
//             [state](RequestContext &ctx) { return state->publicObject(ctx.pathTail()); },
//             {.requireApiKey = false});
//     }
//
// A handler reads ctx.request(), resolves ctx.caller() (or ctx.callerResult() to answer in its
// own error shape), works in ctx.transaction(caller) on the worker's connection, and returns an
// HttpResponse. Throwing ApiError answers with its response; a PgError becomes the REST error
// of its SQLSTATE; anything else becomes 500.
class Router
{
public:
    using Handler = std::function<HttpResponse(RequestContext &)>;
    // Takes over a socket whose upgrade request (ctx.request()) has been read but not answered;
    // whatever the client sent behind it is still in the socket's buffer. The socket has no
    // parent and lives on the calling worker thread.
    using UpgradeHandler = std::function<void(QTcpSocket *socket, RequestContext &)>;
    // Runs before every handler, in registration order; an answer ends the request there
    // (fault injection, for example).
    using Interceptor = std::function<std::optional<HttpResponse>(RequestContext &)>;

    using Options = RouteOptions;

    // Exact path (raw, as on the wire). method "*" matches any method.
    void route(const QByteArray &method, const QByteArray &path, Handler handler, Options options = {});
    // Every path starting with prefix; the longest matching prefix wins. ctx.pathTail() holds
    // the rest of the path.
    void prefix(const QByteArray &method, const QByteArray &prefix, Handler handler, Options options = {});
    void upgrade(const QByteArray &path, UpgradeHandler handler, Options options = {});
    void intercept(Interceptor interceptor);
    // Paths under prefix may carry bodies up to the storage limit (--max-body-mb); every other
    // body is held to the smaller API limit (--max-api-body-mb).
    void allowLargeBodies(const QByteArray &prefix);
    bool allowsLargeBody(const QByteArray &path) const;

    // Runs the matching handler and turns every exception into an answer.
    HttpResponse dispatch(RequestContext &context) const;

    struct Upgrade
    {
        UpgradeHandler handler;
        Options options;
    };
    const Upgrade *findUpgrade(const QByteArray &path) const;

private:
    struct Entry
    {
        QByteArray method;
        Handler handler;
        Options options;
    };
    struct PrefixRoute
    {
        QByteArray prefix;
        QList<Entry> entries;
    };
    const Entry *match(const QList<Entry> &entries, const QByteArray &method, bool *methodMismatch) const;
    HttpResponse run(const Entry &entry, RequestContext &context) const;

    QHash<QByteArray, QList<Entry>> m_exact;
    QList<PrefixRoute> m_prefixes; // longest first
    QHash<QByteArray, Upgrade> m_upgrades;
    QList<Interceptor> m_interceptors;
    QList<QByteArray> m_largeBodyPrefixes;
};

} // namespace quorvane::backend
