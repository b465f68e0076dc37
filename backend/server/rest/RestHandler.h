#pragma once

#include "http/HttpResponse.h"

#include <QString>

namespace quorvane::backend {
class RequestContext;
}

namespace quorvane::backend::rest {

// GET, HEAD, POST, PATCH and DELETE on /rest/v1/<relation>, and POST /rest/v1/rpc/<function>:
// parse, check every name against the schema cache, build one statement, run it in one
// transaction as the caller, and answer with PostgreSQL's own JSON.
class RestHandler
{
public:
    static HttpResponse handle(RequestContext &context);

private:
    static HttpResponse relation(RequestContext &context, const QString &name);
    static HttpResponse rpc(RequestContext &context, const QString &name);
};

} // namespace quorvane::backend::rest
