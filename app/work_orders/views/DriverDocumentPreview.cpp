/*
 * Checks that a driver's document belongs to the company before handing out its location, and
 * sizes the preview for the window.
 */
#include "work_orders/api/DriverDocumentPreview.h"

#include "core/runtime/AppErrors.h"
#include "documents/api/DocumentLocation.h"

#include <cmath>

namespace quorvane {

DocumentLocation driverDocumentLocation(const DriverDocument& document, const QString& companyId)
{
    DocumentLocation location = DocumentLocation::create(document.bucket, document.path);
    // Company documents live under the company's folder; anything else is not this company's.
    if (companyId.isEmpty() || !location.path().startsWith(companyId + u'/'))
        throw FormatError(u"Unsupported document location"_qs);
    return location;
}

QSize driverDocumentPreviewSize(const QSize& window, bool* fullScreen)
{
    const bool wide = window.width() >= 600;
    // The caller may pass null when it does not need to know.
    if (fullScreen)
        *fullScreen = !wide;
    if (!wide)
        return window;
    return QSize(1000, int(std::lround(window.height() * 0.9)));
}

} // namespace quorvane
