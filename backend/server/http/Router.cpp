/*
 * Keeps the route tables and takes a request through them: dispatch() looks for an exact path,
 * then for prefixes from longest to shortest, and run() checks the API key, asks the interceptors
 * and calls the handler. Exceptions thrown along that way become HTTP answers in run(). The tables
 * have no lock, so registration must be over before workers dispatch.
 */
#include "http/Router.h"

#include "core/ApiError.h"
#include "core/Caller.h"
#include "core/ServerServices.h"
#include "db/PgError.h"
#include "http/RequestContext.h"

#include <QDebug>

namespace quorvane::backend {

void Router::route(const QByteArray &method, const QByteArray &path, Handler handler, Options options)
{
    // Entries of one path are tried in registration order, so a second handler for the same method
    // is never reached.
    m_exact[path].append({method, std::move(handler), options});
}

void Router::prefix(const QByteArray &method, const QByteArray &prefix, Handler handler, Options options)
{
    for (auto &route : m_prefixes) {
        if (route.prefix == prefix) {
            route.entries.append({method, std::move(handler), options});
            return;
        }
    }
    m_prefixes.append({prefix, {{method, std::move(handler), options}}});
    // Longest first lets dispatch() stop at the first fit: "/storage/v1/object/public/" (26 bytes)
    // is tried before "/storage/v1/object/" (19).
    std::stable_sort(m_prefixes.begin(), m_prefixes.end(),
                     [](const PrefixRoute &a, const PrefixRoute &b) { return a.prefix.size() > b.prefix.size(); });
}

void Router::upgrade(const QByteArray &path, UpgradeHandler handler, Options options)
{
    // Unlike route(), registering the same path again replaces the earlier handler.
    m_upgrades.insert(path, {std::move(handler), options});
}

void Router::intercept(Interceptor interceptor)
{
    m_interceptors.append(std::move(interceptor));
}

void Router::allowLargeBodies(const QByteArray &prefix)
{
    m_largeBodyPrefixes.append(prefix);
}

bool Router::allowsLargeBody(const QByteArray &path) const
{
    for (const QByteArray &prefix : m_largeBodyPrefixes)
        if (path.startsWith(prefix))
            return true;
    return false;
}

const Router::Upgrade *Router::findUpgrade(const QByteArray &path) const
{
    const auto it = m_upgrades.constFind(path);
    // The pointer leads into the table itself and holds only while no upgrade is added.
    return it == m_upgrades.constEnd() ? nullptr : &*it;
}

// Returns the first entry that takes the method. A GET entry also takes HEAD, so a separate HEAD
// entry must be registered before it to be used. The flag is only ever set, never cleared, which
// lets dispatch() carry it across several lists.
const Router::Entry *Router::match(const QList<Entry> &entries, const QByteArray &method, bool *methodMismatch) const
{
    for (const auto &entry : entries)
        if (entry.method == method || entry.method == "*" || (method == "HEAD" && entry.method == "GET"))
            return &entry;
    *methodMismatch = true;
    return nullptr;
}

HttpResponse Router::dispatch(RequestContext &context) const
{
    const HttpRequest &request = context.request();
    bool methodMismatch = false;
    if (const auto it = m_exact.constFind(request.path); it != m_exact.constEnd()) {
        if (const Entry *entry = match(*it, request.method, &methodMismatch))
            return run(*entry, context);
    }
    for (const auto &route : m_prefixes) {
        if (request.path.startsWith(route.prefix)) {
            // A prefix that lacks the method does not end the search; a shorter one may still take
            // the request.
            if (const Entry *entry = match(route.entries, request.method, &methodMismatch)) {
                // For the prefix "/files/" and the path "/files/a/b.txt" the tail is "a/b.txt".
                context.setPathTail(request.path.mid(route.prefix.size()));
                return run(*entry, context);
            }
        }
    }
    // Some route fitted the path but none took the method; without any such path the answer is
    // 404.
    if (methodMismatch)
        return HttpResponse::json(405, QByteArray(R"({"message":"Method not allowed"})"));
    return HttpResponse::json(404, QByteArray(R"({"message":"no Route matched with those values"})"));
}

HttpResponse Router::run(const Entry &entry, RequestContext &context) const
{
    // Stays true until the caller is resolved, so a database error raised by an interceptor is
    // reported as for an anonymous caller.
    bool anonymous = true;
    try {
        if (entry.options.requireApiKey &&
            !CallerResolver::hasValidApiKey(context.request(), context.services().config()))
            return HttpResponse::json(401, QByteArray(R"({"message":"Invalid API key"})"));
        if (const QByteArray build = context.request().header("x-quorvane-client-build"); !build.isEmpty())
            context.services().noteClientBuild(build);
        for (const auto &interceptor : m_interceptors)
            if (auto answer = interceptor(context))
                return std::move(*answer);
        // A bad token does not stop the request here, since callerResult() reports failure without
        // throwing; the handler decides, and gets the 401 by calling caller().
        const auto &caller = context.callerResult();
        anonymous = !caller.caller || caller.caller->isAnon();
        HttpResponse response = entry.handler(context);
        // The handler has returned by now, so its work is done and only the answer is withheld.
        if (context.answerDropped())
            response.dropConnection = true;
        return response;
    } catch (const ApiError &error) {
        return error.response();
    } catch (const PgError &error) {
        if (error.isConnectionFailure())
            return ApiError::rest(503, QStringLiteral("PGRST001"),
                                  QStringLiteral("Database client error. Retrying the connection."), error.message())
                .response();
        return ApiError::fromPg(error, anonymous).response();
    } catch (const std::exception &error) {
        // The details go to the log only; the client gets a general message.
        qWarning().noquote() << "request" << context.request().method << context.request().path
                             << "failed:" << error.what();
        return HttpResponse::json(500, QByteArray(R"({"message":"Internal server error"})"));
    }
}

} // namespace quorvane::backend
