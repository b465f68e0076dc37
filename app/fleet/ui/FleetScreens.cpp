/*
 * Maps the four fleet addresses to factories that build a page afresh for every call, turning the
 * path's id, the section query or the handed-over options into constructor arguments.
 */
#include "fleet/ui/FleetScreens.h"

#include "core/shell/PageRegistry.h"
#include "fleet/ui/CompactFleetScreen.h"
#include "fleet/ui/TruckDetailsScreen.h"
#include "fleet/ui/VehicleFormPage.h"

namespace quorvane {

// Each factory keeps its own copy of the context, but a copy holds the same two pointers, so the
// account and the router must outlive the registrations.
void registerFleetScreens(PageRegistry& pages, FleetScreenContext context)
{
    pages.registerPage(QStringLiteral("/transport/fleet"), [context](const RouterState&) { return new FleetScreenHost(context); });
    pages.registerPage(QStringLiteral("/transport/fleet/add"), [context](const RouterState& state) {
        // A screen that pushes the page hands its prefill and result receiver along.
        const auto* given = std::any_cast<VehicleFormOptions>(&state.extra);
        // The pointer form of any_cast gives null for an empty extra or one of another type, and
        // the form then starts from default options. The id is dropped from handed options too, so
        // this address cannot open an existing truck.
        VehicleFormOptions options = given ? *given : VehicleFormOptions{};
        options.truckId.reset();
        return new VehicleFormPage(context, std::move(options));
    });
    pages.registerPage(QStringLiteral("/transport/fleet/edit/:id"), [context](const RouterState& state) {
        VehicleFormOptions options;
        options.truckId = state.pathParameter(QStringLiteral("id"));
        return new VehicleFormPage(context, std::move(options));
    });
    pages.registerPage(QStringLiteral("/transport/fleet/trucks/:id"),
        [context](const RouterState& state) {
            return new TruckDetailsScreen(context, state.pathParameter(QStringLiteral("id")), state.query(QStringLiteral("section")));
        });
}

} // namespace quorvane
