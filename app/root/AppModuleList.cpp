/*
 * Looks up the areas' register function by module and entry name, returning it uncalled.
 */
#include "root/AppModuleList.h"

#include "core/runtime/EngineModule.h"
#include "root/areas/AreaModules.h"

namespace quorvane {

AreaRegistration loadAreaModules()
{
    return QUORVANE_ENGINE_ENTRY("quorvane_areas", quorvane_register_area_modules);
}

} // namespace quorvane
