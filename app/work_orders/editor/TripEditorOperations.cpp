/*
 * Aligns the editor's picked vehicles and driver with a work order, and routes both driver-menu
 * entries into one save flow that differs only in its flag.
 */
#include "work_orders/editor/TripEditorOperations.h"

#include "core/util/TextHelpers.h"
#include "work_orders/api/WorkOrderProviders.h"
#include "work_orders/editor/TripEditorActions.h"
#include "work_orders/editor/TripEditorForm.h"

namespace quorvane {

namespace {

template <typename P>
void dropIfOther(ProviderContainer& c, const P& provider, const std::optional<QString>& id)
{
    const auto picked = c.read(provider);
    // With "t1" picked, a work order naming "t2" or no id at all empties the provider, while "t1"
    // leaves the whole record in place.
    if (picked && (!id || picked->id != *id))
        c.set(provider, std::remove_cvref_t<decltype(picked)>());
}

} // namespace

std::optional<QString> storedText(const std::optional<QString>& text)
{
    // Trimming only decides here: " AB 1 " comes back with its outer blanks.
    return trimToNull(text) ? text : std::nullopt;
}

void syncVehicleFieldsWithTrip(TripEditorState& editor, const Trip& trip)
{
    ProviderContainer& c = editor.container();
    dropIfOther(c, editorTruckProvider, storedText(trip.truckId));
    dropIfOther(c, editorTrailerProvider, storedText(trip.trailerId));
    dropIfOther(c, editorDriverProvider, storedText(trip.driverId));
    // The typed texts are overwritten even where the pick above was kept, so an absent plate
    // clears the earlier one.
    c.set(editorTruckPlateProvider, storedText(trip.truckPlateNumber));
    c.set(editorTrailerPlateProvider, storedText(trip.trailerPlateNumber));
    c.set(editorDriverNameProvider, storedText(trip.driverName));
    c.set(editorDriverPhoneProvider, storedText(trip.driverPhone));
}

QCoro::Task<void> sendToDriverAppEntry(TripEditorActions& actions)
{
    return actions.runSaveFlow(true);
}

QCoro::Task<void> copyDriverInstructionsEntry(TripEditorActions& actions)
{
    return actions.runSaveFlow(false);
}

} // namespace quorvane
