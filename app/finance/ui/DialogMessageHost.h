#pragma once

// The messages of a dialog that covers the window: drawn over the dialog (the window's own host
// lies under it), and the one on screen when the dialog closes goes on over the window below, so
// that a save's confirmation told just before the dialog closes is still seen.

#include "core/runtime/Clock.h"

class QDialog;

namespace quorvane {

class MessageHost;

MessageHost* installDialogMessageHost(QDialog* dialog, Clock& clock);

} // namespace quorvane
