#pragma once

// Which fleet vehicle a plate from outside the register means, for the areas that match plates
// (the GPS vehicles' suggestions): the vehicle with the same normalised plate (score 1), else the
// most similar one from a score of 0.5.

#include "core/models/Record.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace quorvane {

// The light reference to a fleet vehicle that plate matching takes.
struct VehicleRef {
    QUORVANE_RECORD(VehicleRef,
        (QString) id,
        (QString) plateNumber,
        (std::optional<QString>) type)
};

struct TrailerMatch {
    VehicleRef trailer;
    double score = 0;
};

namespace EntityMatcher {
// The best of `vehicles` for the plate, in list order on a tie; none below the threshold.
std::optional<TrailerMatch> matchTrailer(QStringView plate, const QList<VehicleRef>& vehicles);
} // namespace EntityMatcher

} // namespace quorvane
