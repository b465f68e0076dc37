#pragma once

#include "core/Caller.h"
#include "db/CallerTransaction.h"
#include "http/HttpRequest.h"

#include <memory>
#include <optional>

namespace quorvane::backend {

class PgConnection;
class SchemaCache;
class ServerServices;
class WorkerDatabase;

// Everything a handler sees of one request. Lives on the worker thread for that request only.
class RequestContext
{
public:
    RequestContext(const HttpRequest &request, ServerServices &services, WorkerDatabase &database);

    const HttpRequest &request() const { return m_request; }
    ServerServices &services() const { return m_services; }

    // For prefix routes: the raw (percent-encoded) path after the prefix.
    const QByteArray &pathTail() const { return m_pathTail; }
    void setPathTail(QByteArray tail) { m_pathTail = std::move(tail); }

    // The caller from the bearer token or API key, resolved once. callerResult() never throws;
    // caller() throws the REST error (401 PGRST301 for a bad or expired token, 401 "Invalid API
    // key" when there is neither a token nor a valid key).
    const CallerResolver::Result &callerResult();
    const Caller &caller();

    // This worker's connection (as "authenticator"). Throws ApiError 503 PGRST000 when the
    // database cannot be reached (a connection lost during a request is 503 PGRST001).
    PgConnection &db();

    // A transaction as the caller on this worker's connection, with the server's settings.
    CallerTransaction transaction(const Caller &caller);

    // The schema snapshot; throws ApiError 503 PGRST002 before the first load.
    std::shared_ptr<const SchemaCache> schema();

    // Runs the request to its end (its transaction committed) and then drops the socket instead
    // of answering: the answer a client loses after the server did the work (fault injection).
    void dropAnswerAfterHandling() { m_dropAnswer = true; }
    bool answerDropped() const { return m_dropAnswer; }

private:
    const HttpRequest &m_request;
    ServerServices &m_services;
    WorkerDatabase &m_database;
    QByteArray m_pathTail;
    std::optional<CallerResolver::Result> m_caller;
    bool m_dropAnswer = false;
};

} // namespace quorvane::backend
