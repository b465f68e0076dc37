#pragma once

// What the TripsRepository*.cpp files share: the table they read and write by name.

#include <QString>

namespace quorvane {

// Named once: GCC 12 destroys a temporary that an awaited call takes by value twice.
inline const QString kTrips = u"trips"_qs;

} // namespace quorvane
