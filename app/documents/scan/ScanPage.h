#pragma once

// One page of a scan as the scanner keeps it, and the failure of a page's processing.

#include "documents/scan/DocumentQuad.h"
#include "domain/catalogue/ScanEnums.h"

#include <QByteArray>
#include <QString>

#include <exception>
#include <optional>

namespace quorvane {

class CmrCropException : public std::exception {
public:
    explicit CmrCropException(CmrCropErrorCode code) : m_code(code) {}
    CmrCropErrorCode code() const { return m_code; }
    const char* what() const noexcept override { return "scan page failed"; }

private:
    CmrCropErrorCode m_code;
};

struct ScanPage {
    QString id;
    QString name;
    // The full-size upright PNG in the scan folder; empty on an error page.
    QString pngPath;
    // At most 1400 px on the longer side, with the page's turns applied.
    QByteArray previewPng;
    int width = 0;
    int height = 0;
    DocumentQuad detectedQuad;
    DocumentQuad quad;
    // Clockwise quarter turns of the preview against the PNG at pngPath.
    int rotationQuarterTurns = 0;
    double confidence = 0;
    bool edgesUncertain = true;
    bool reviewed = false;
    bool busy = false;
    std::optional<CmrCropErrorCode> error;

    bool operator==(const ScanPage&) const = default;
};

} // namespace quorvane
