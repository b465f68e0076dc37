#pragma once

// Small operations around the editor's loading and saving: the vehicle and driver fields brought
// in line with a work order, the freshest copy of the edited work order, and the two entries of
// the driver menu.

#include "domain/catalogue/WorkOrderRecords.h"

#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class TripEditorActions;
class TripEditorState;

// A stored text as it is, when it holds more than blanks; none otherwise.
std::optional<QString> storedText(const std::optional<QString>& text);

// A picked truck, trailer or driver that is not the work order's goes; the plates, the driver's
// name and phone become the work order's (none where it has none).
void syncVehicleFieldsWithTrip(TripEditorState& editor, const Trip& trip);

// "Send to Driver" and "Copy instructions to driver".
QCoro::Task<void> sendToDriverAppEntry(TripEditorActions& actions);
QCoro::Task<void> copyDriverInstructionsEntry(TripEditorActions& actions);

} // namespace quorvane
