#pragma once

#include "core/models/LatLng.h"

#include <QString>

namespace quorvane {

// The Street View web address of a point (opened in the system browser, never fetched): each
// coordinate in its shortest form that reads back the same, the viewpoint's comma as %2C.
QString streetViewAddress(LatLng at);

} // namespace quorvane
