#pragma once

#include "core/runtime/ProviderContainer.h"
#include "documents/api/AttachmentFiles.h"

namespace quorvane {

// The system's file chooser behind pickAttachmentFiles; tests override it with their own answer.
extern const Provider<AttachmentChooser> attachmentChooserProvider;

} // namespace quorvane

#include "core/ui/SystemOpener.h"

namespace quorvane {

// Hands signed document addresses to the system; tests override it so nothing is launched.
extern const Provider<SystemOpener> fleetSystemOpenerProvider;

} // namespace quorvane
