#pragma once

// Finding the sheet of paper in a photo of a document: its four corners, how sure the finding is,
// and whether anything convincing was found at all (else the whole image).

#include "documents/scan/DocumentQuad.h"

#include <QByteArray>

#include <optional>

namespace quorvane {

struct QuadCandidate {
    double score = 0;
    std::optional<DocumentQuad> quad;
};

// The encoded image's sheet: candidates from edges, Otsu's threshold, colour and an adaptive
// threshold, then the repairs for a sheet reaching further at a corner, running off the bottom or
// the top, lying on a warm surface or joined to something bright. The whole image with detected
// false when the bytes are no image or nothing scores 0.55 (the confidence then is the best
// score considered). Runs in one go on the caller's thread; the image library's own failures pass on.
QuadDetectionResult detectDocumentQuad(const QByteArray& encodedImage);

} // namespace quorvane
