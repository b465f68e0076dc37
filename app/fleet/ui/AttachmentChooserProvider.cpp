/*
 * Defines two providers by their factories: one gives the system's attachment chooser, the other a
 * newly made DesktopSystemOpener.
 */
#include "fleet/ui/AttachmentChooserProvider.h"

#include "core/ui/SystemAttachmentChooser.h"

namespace quorvane {

const Provider<AttachmentChooser> attachmentChooserProvider{"attachmentChooser",
    [](Ref&) { return systemAttachmentChooser(); }};

const Provider<SystemOpener> fleetSystemOpenerProvider{"fleetSystemOpener",
    [](Ref&) { return std::make_unique<DesktopSystemOpener>(); }};

} // namespace quorvane
