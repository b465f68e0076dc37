// The scanner's image work as the run form reaches it: through the engine module, loaded on the
// first call (the shared form links the module's own definitions instead).

#include "core/runtime/EngineModule.h"
#include "documents/scan/PageDetection.h"
#include "documents/scan/ScanPdf.h"
#include "documents/scan/engine/ScanEngine.h"

namespace quorvane {

namespace {

const ScanEngine& engine()
{
    // Resolved once; the module stays loaded.
    static const ScanEngine* const loaded = QUORVANE_ENGINE_ENTRY("quorvane_scan_engine", quorvane_scan_engine)();
    return *loaded;
}

} // namespace

QuadDetectionResult detectDocumentQuad(const QByteArray& encodedImage)
{
    return engine().detectDocumentQuad(encodedImage);
}

QByteArray cropScanPage(const DocumentQuad& quad, const QByteArray& encodedImage, int rotation)
{
    return engine().cropScanPage(quad, encodedImage, rotation);
}

std::optional<QByteArray> cropScanPreview(const ScanPage& page)
{
    return engine().cropScanPreview(page);
}

QByteArray renderScanPdf(const QList<ScanPage>& pages)
{
    return engine().renderScanPdf(pages);
}

} // namespace quorvane
