#pragma once

// Points and page outlines of document scanning, in coordinates relative to the image (0 is the
// left or top edge, 1 the right or bottom edge). They compare by plain numeric equality: a
// coordinate that is not a number makes the value unequal even to itself, so an outline that
// failed to compute never matches a stored one.

#include "core/models/Record.h"

namespace quorvane {

struct NormalizedPoint {
    QUORVANE_RECORD(NormalizedPoint,
        (double) x,
        (double) y)

    static auto equalityKey(const NormalizedPoint& p)
    {
        return std::tuple(records::numericOnly(p.x), records::numericOnly(p.y));
    }
};

// Four corners in fixed order: top-left, top-right, bottom-right, bottom-left.
struct DocumentQuad {
    QUORVANE_RECORD(DocumentQuad,
        (NormalizedPoint) topLeft,
        (NormalizedPoint) topRight,
        (NormalizedPoint) bottomRight,
        (NormalizedPoint) bottomLeft)

    // The whole image: (0,0), (1,0), (1,1), (0,1).
    static DocumentQuad wholeImage() { return {{0, 0}, {1, 0}, {1, 1}, {0, 1}}; }

    static auto equalityKey(const DocumentQuad& q)
    {
        return std::tie(q.topLeft, q.topRight, q.bottomRight, q.bottomLeft);
    }
};

} // namespace quorvane
