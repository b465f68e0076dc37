#include "tachograph/TachoSyncModule.h"

#include "core/ServerServices.h"
#include "functions/FunctionRegistry.h"
#include "tachograph/TachoSync.h"

namespace quorvane::backend {

void registerTachoSyncModule(ModuleContext &module)
{
    FunctionRegistry::of(module.services).add(QStringLiteral("sync-tachograph"), FunctionRegistry::Access::User, syncTachograph);
}

} // namespace quorvane::backend
