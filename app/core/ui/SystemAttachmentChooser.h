#pragma once

#include "core/shell/AttachmentChooser.h"

#include <QString>

namespace quorvane {

// The system's file chooser: a file dialog over the active window, for the given extensions,
// titled with the caller's prompt (AttachmentChooserPrompt), else `title`, else the dialog's own.
AttachmentChooser systemAttachmentChooser(QString title = {});

} // namespace quorvane
