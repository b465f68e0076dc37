#pragma once

// The forwarder default applied to the editor's form.

#include "work_orders/records/ForwarderDefault.h"

#include <qcoro/qcorotask.h>

namespace quorvane {

class TripEditorState;

// A new form: a new load, the reset, the forwarder default (switch and pricing) and an empty
// number. False when a newer load or the closing of the editor overtook it.
// The dispatcher makes `forwarder` the mode new work orders open in: the preference is written
// and the editor's forwarder switch set to it (while the editor is there). False when the store
// refused the write.
QCoro::Task<bool> setForwarderModeDefault(TripEditorState& editor, ForwarderDefaultNotifier& forwarderDefault, bool forwarder);

QCoro::Task<bool> prepareNewWorkOrderForm(TripEditorState& editor, ForwarderDefaultNotifier& forwarderDefault);

} // namespace quorvane
