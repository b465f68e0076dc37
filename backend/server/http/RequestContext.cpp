/*
 * Gives a handler its caller, database connection, transaction and schema, each obtained when
 * asked for, and turns what is missing into an ApiError that Router::run answers with. The caller
 * is kept after the first resolution; the connection belongs to the worker and outlives the
 * request.
 */
#include "http/RequestContext.h"

#include "core/ApiError.h"
#include "core/ServerServices.h"
#include "db/PgError.h"
#include "http/WorkerDatabase.h"

namespace quorvane::backend {

RequestContext::RequestContext(const HttpRequest &request, ServerServices &services, WorkerDatabase &database)
    : m_request(request)
    , m_services(services)
    , m_database(database)
{
}

const CallerResolver::Result &RequestContext::callerResult()
{
    // The clock is read once, so a token that expires midway through the request keeps the result
    // it had at first.
    if (!m_caller)
        m_caller = CallerResolver::resolve(m_request, m_services.config(), m_services.clock().nowSeconds());
    return *m_caller;
}

namespace {

ApiError unauthorized(const char *why)
{
    // The reason goes into both the JSON body and a quoted header value without escaping, so it
    // must hold no double quote. "JWT expired" gives error_description="JWT expired".
    HttpResponse response = ApiError::rest(401, QStringLiteral("PGRST301"), QLatin1String(why)).response();
    response.setHeader("WWW-Authenticate",
                       QByteArray(R"(Bearer error="invalid_token", error_description=")") + why + '"');
    return ApiError(std::move(response));
}

} // namespace

const Caller &RequestContext::caller()
{
    const auto &result = callerResult();
    switch (result.failure) {
    case CallerResolver::Failure::None:
        break;
    case CallerResolver::Failure::InvalidApiKey:
        throw ApiError(HttpResponse::json(401, QByteArray(R"({"message":"Invalid API key"})")));
    case CallerResolver::Failure::TokenExpired:
        throw unauthorized("JWT expired");
    case CallerResolver::Failure::TokenInvalid:
        throw unauthorized("JWT invalid");
    }
    // Reached only with Failure::None, and relies on the resolver having set a caller in that
    // case.
    return *result.caller;
}

PgConnection &RequestContext::db()
{
    try {
        return m_database.connection();
    } catch (const PgError &error) {
        // Converted here so that a failure to connect is told apart from a connection lost later,
        // which reaches Router::run as a PgError and becomes PGRST001.
        throw ApiError::rest(503, QStringLiteral("PGRST000"),
                             QStringLiteral("Database connection error. Retrying the connection."), error.message());
    }
}

CallerTransaction RequestContext::transaction(const Caller &caller)
{
    return CallerTransaction(db(), caller, m_services.transactionSettings());
}

std::shared_ptr<const SchemaCache> RequestContext::schema()
{
    auto schema = m_services.schema().current();
    if (!schema)
        throw ApiError::rest(503, QStringLiteral("PGRST002"),
                             QStringLiteral("Could not query the database for the schema cache. Retrying."));
    return schema;
}

} // namespace quorvane::backend
