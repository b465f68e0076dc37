#pragma once

// Figures of the GPS dashboard's selected vehicle that come from its provider's history: the
// distance driven since the start of the week.

#ifndef Q_MOC_RUN
#include "core/runtime/FutureProvider.h"
#include "domain/catalogue/GpsProviderRecords.h"
// odometerDistanceKm: the history screen's day figures count the week's kilometres alike.
#include "gps/history/screen/GpsDaySummary.h"
#endif

#include <QList>
#include <QString>

#include <chrono>
#include <optional>

namespace quorvane {

inline constexpr std::chrono::seconds kWeekDistanceRefresh{300};

// The vehicle of a key's kilometres since Monday 00:00 (Sofia) from its provider's track, read
// again every 300 s while watched; none when the vehicle is not live, its account has no signed-in
// client or the track cannot be read.
extern const FutureProviderFamily<std::optional<double>, QString> weekDistanceKmProvider;

} // namespace quorvane
