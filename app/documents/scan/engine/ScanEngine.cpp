/*
 * Gives callers one static table of this module's image functions, through an entry whose name
 * stays unmangled.
 */
#include "documents/scan/engine/ScanEngine.h"

#include "documents/scan/PageDetection.h"
#include "documents/scan/ScanPdf.h"

extern "C" const quorvane::ScanEngine* quorvane_scan_engine()
{
    using namespace quorvane;
    static const ScanEngine engine{&detectDocumentQuad, &cropScanPage, &cropScanPreview, &renderScanPdf};
    return &engine;
}
