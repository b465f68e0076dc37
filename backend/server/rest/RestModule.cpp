/*
 * Registers one prefix route, /rest/v1/, so relations and rpc calls share the same handler.
 */
#include "rest/RestModule.h"

#include "core/Module.h"
#include "http/Router.h"
#include "rest/RestHandler.h"

namespace quorvane::backend {

void registerRestModule(ModuleContext &module)
{
    module.router.prefix("*", "/rest/v1/", &rest::RestHandler::handle);
}

} // namespace quorvane::backend
