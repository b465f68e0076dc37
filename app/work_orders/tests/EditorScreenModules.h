#pragma once

// What the editor screen reaches of other areas in its tests and benchmarks: the stops' address
// fields are the partners area's and the party fields the fleet's, the work orders reach them from
// their modules; the document readers are the extraction's; tiles come from the test's tile fake.

#include "core/shell/AppModules.h"
#include "core/ui/MapTileSource.h"
#include "extraction/ExtractionModule.h"
#include "fleet/FleetModule.h"
#include "partners/PartnersModule.h"
#include "work_orders/WorkOrdersModule.h"

#include <QUrl>

#include <vector>

namespace quorvane::testing {

inline void registerEditorScreenModules(AppModules& modules)
{
    registerPartnersModule(modules);
    registerFleetModule(modules);
    registerWorkOrdersModule(modules);
    registerExtractionModule(modules);
}

// The modules' overrides (the customers repository among them) and the tile host.
inline std::vector<ProviderOverride> editorScreenAppOverrides(const AppModules& modules, const QUrl& tileHost)
{
    MapTileSettings tiles;
    tiles.host = tileHost;
    std::vector<ProviderOverride> overrides = modules.appOverrides();
    overrides.push_back(mapTileSettingsProvider.overrideWithValue(tiles));
    return overrides;
}

} // namespace quorvane::testing
