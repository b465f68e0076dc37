/*
 * Plugs the tariff lookup override into the application's modules at registration.
 */
#include "tariffs/TariffsModule.h"

#include "core/shell/AppModules.h"
#include "tariffs/data/TariffProviders.h"

namespace quorvane {

void registerTariffsModule(AppModules& modules)
{
    modules.overrideApp(tariffLookupOverride());
}

} // namespace quorvane
