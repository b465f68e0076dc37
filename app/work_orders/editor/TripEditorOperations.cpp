#include "work_orders/editor/TripEditorOperations.h"

#include "core/util/TextHelpers.h"
#include "work_orders/api/WorkOrderProviders.h"
#include "work_orders/editor/TripEditorActions.h"
#include "work_orders/editor/TripEditorForm.h"
#include "work_orders/lists/TripListController.h"

namespace quorvane {

namespace {

template <typename P>
void dropIfOther(ProviderContainer& c, const P& provider, const std::optional<QString>& id)
{
    const auto picked = c.read(provider);
    if (picked && (!id || picked->id != *id))
        c.set(provider, std::remove_cvref_t<decltype(picked)>());
}

const Trip* findIn(const QList<Trip>& trips, const QString& id)
{
    for (const Trip& trip : trips) {
        if (trip.id == id)
            return &trip;
    }
    return nullptr;
}

} // namespace

std::optional<QString> storedText(const std::optional<QString>& text)
{
    return trimToNull(text) ? text : std::nullopt;
}

void syncVehicleFieldsWithTrip(TripEditorState& editor, const Trip& trip)
{
    ProviderContainer& c = editor.container();
    dropIfOther(c, editorTruckProvider, storedText(trip.truckId));
    dropIfOther(c, editorTrailerProvider, storedText(trip.trailerId));
    dropIfOther(c, editorDriverProvider, storedText(trip.driverId));
    c.set(editorTruckPlateProvider, storedText(trip.truckPlateNumber));
    c.set(editorTrailerPlateProvider, storedText(trip.trailerPlateNumber));
    c.set(editorDriverNameProvider, storedText(trip.driverName));
    c.set(editorDriverPhoneProvider, storedText(trip.driverPhone));
}

std::optional<Trip> currentTrip(const TripEditorState& editor)
{
    std::optional<QString> id;
    if (editor.keptTrip && !editor.keptTrip->id.isEmpty())
        id = editor.keptTrip->id;
    else if (editor.tripId)
        id = editor.tripId;
    if (!id)
        return editor.keptTrip;
    ProviderContainer& c = editor.container();
    // Only lists that are there already: reading one would start its load.
    if (c.exists(tripListProvider)) {
        if (const Trip* found = findIn(c.read(tripListProvider).state().items, *id))
            return *found;
    }
    return editor.keptTrip;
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
