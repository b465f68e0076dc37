#pragma once

#include "documents/api/AttachmentFiles.h"

#include <QString>

#include <functional>

class QWidget;

namespace quorvane {

class AppRouter;
class ProviderContainer;
class SystemOpener;

// What the workers screens are built with: the signed-in account's container, the router (for the
// truck page and the hub's cards; none in standalone use), the system's link opener and the file
// chooser of the documents card. Tests give their own opener and chooser.
struct PeopleUiContext {
    ProviderContainer* account = nullptr;
    AppRouter* router = nullptr;
    SystemOpener* opener = nullptr;
    AttachmentChooser chooser;
    // Opens a page over the current one (the truck page, the hub's cards); none does nothing.
    std::function<void(const QString& location)> push;
};

} // namespace quorvane
