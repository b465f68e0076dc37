#include "rest/RestModule.h"

#include "core/ApiError.h"
#include "core/Module.h"
#include "db/PgConnection.h"
#include "http/RequestContext.h"
#include "http/Router.h"

namespace quorvane::backend {

void registerRestModule(ModuleContext &module)
{
    module.router.prefix("*", "/rest/v1/", [](RequestContext &ctx) -> HttpResponse {
        const Caller &caller = ctx.caller();
        auto tx = ctx.transaction(caller);
        const PgResult result = tx.execAndCommit("SELECT json_build_object('role', current_user, 'sub', auth.uid())::text");
        return HttpResponse::json(200, result.bytes(0, 0));
    });
}

} // namespace quorvane::backend
