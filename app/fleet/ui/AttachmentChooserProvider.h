#pragma once

#include "core/runtime/ProviderContainer.h"
#include "documents/AttachmentFiles.h"

namespace quorvane {

// The system's file chooser behind pickAttachmentFiles; tests override it with their own answer.
AttachmentChooser systemAttachmentChooser();

inline const Provider<AttachmentChooser> attachmentChooserProvider{"attachmentChooser",
    [](Ref&) { return systemAttachmentChooser(); }};

} // namespace quorvane

#include "core/ui/SystemOpener.h"

namespace quorvane {

// Hands signed document addresses to the system; tests override it so nothing is launched.
inline const Provider<SystemOpener> fleetSystemOpenerProvider{"fleetSystemOpener",
    [](Ref&) { return std::make_unique<DesktopSystemOpener>(); }};

} // namespace quorvane
