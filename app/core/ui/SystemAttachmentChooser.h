#pragma once

#include "core/shell/AttachmentChooser.h"

namespace quorvane {

// The system's file chooser: a file dialog over the active window, for the given extensions.
AttachmentChooser systemAttachmentChooser();

} // namespace quorvane
