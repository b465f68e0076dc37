#pragma once

// A page cut out along its corners and straightened, and the scan's PDF made of such pages.

#include "documents/scan/ScanPage.h"

#include <QByteArray>
#include <QList>

#include <optional>
#include <stdexcept>

namespace quorvane {

class ScanFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The encoded image turned by `rotation` clockwise quarter turns (only its lowest two bits count),
// its quad warped onto an upright rectangle sized by the quad's sides, as PNG. ScanFormatError
// "Invalid crop source or corners." for undecodable bytes or an unusable quad, "Failed to encode
// cropped image." when the PNG cannot be made.
QByteArray cropScanPage(const DocumentQuad& quad, const QByteArray& encodedImage, int rotation = 0);
// The page's preview cut along its current quad, none for an error page, an unusable quad or any failure.
std::optional<QByteArray> cropScanPreview(const ScanPage& page);


// One A4 portrait page (595.2756 × 841.8898 pt, no margin) per scan page, in order: the page's
// full-size PNG turned and cut along its quad, fitted and centred on white.
QByteArray renderScanPdf(const QList<ScanPage>& pages);

} // namespace quorvane
