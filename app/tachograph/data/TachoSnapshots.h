#pragma once

// The providers' tachograph counters archived once a day: the rows of a period and how one row
// reads (its driver, provider, observation time and counters).

#include "core/runtime/Instant.h"
#include "core/runtime/Json.h"
#include "core/runtime/TextPair.h"

#include <QDate>
#include <QString>

#include <utility>

namespace quorvane {

// The most rows one period read answers; a full page says so.
inline constexpr int kTachoSnapshotPageSize = 100;

// The UTC bounds of whole Bulgarian days from `first` to `last`, both included: Sofia's midnight
// of `first` up to Sofia's midnight of the day after `last`.
std::pair<Instant, Instant> tachoSnapshotPeriod(QDate first, QDate last);

// "RangeGPS", "AdvanceGPS", "Eurowag", else "GPS".
QString tachoSnapshotProviderLabel(const QString& provider);

// The driver's name + " · " + the provider.
QString tachoSnapshotTitle(const Json& row, Language language);
// The observation's Sofia time as "dd MMM yyyy HH:mm", "—" without a valid one.
QString tachoSnapshotSubtitle(const Json& row, Language language);
// The counters shown, one a line; the "without additional counters" text when none is.
QString tachoSnapshotDetails(const Json& row, Language language);

} // namespace quorvane
