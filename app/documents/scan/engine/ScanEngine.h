#pragma once

// The scanner's image work over OpenCV (finding the sheet, cutting pages out, the scan's PDF) as one table of calls: the entry of the engine module that the run form loads on first use
// (core/runtime/EngineModule.h). PageDetection.h and ScanPdf.h are what callers include.

#include "documents/scan/DocumentQuad.h"
#include "documents/scan/ScanPage.h"

#include <QByteArray>
#include <QList>
#include <QtGlobal>

#include <optional>

namespace quorvane {

struct ScanEngine {
    QuadDetectionResult (*detectDocumentQuad)(const QByteArray& encodedImage);
    QByteArray (*cropScanPage)(const DocumentQuad& quad, const QByteArray& encodedImage, int rotation);
    std::optional<QByteArray> (*cropScanPreview)(const ScanPage& page);
    QByteArray (*renderScanPdf)(const QList<ScanPage>& pages);
};

} // namespace quorvane

extern "C" Q_DECL_EXPORT const quorvane::ScanEngine* quorvane_scan_engine();
