#include "documents/DocumentsModule.h"

#include "core/shell/AppModules.h"

namespace quorvane {

void registerDocumentsModule(AppModules& modules)
{
    modules.addRoute(pageRoute(QStringLiteral("/cmr-crop"), QStringLiteral("cmrCrop"), RouteAccess::signedIn));
}

} // namespace quorvane
