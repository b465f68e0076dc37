#pragma once

#include "core/shell/AttachmentChooser.h"

#include <QString>

namespace quorvane {

// The system's file chooser: a file dialog over the active window, for the given extensions,
// titled `title` (none: the dialog's own title).
AttachmentChooser systemAttachmentChooser(QString title = {});

} // namespace quorvane
