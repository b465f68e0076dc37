#pragma once

// What the tachograph recorded for a work order's driver on the work order's days: driving and
// other work, distance, the sources and whether every day is covered, from the effective daily
// records of the driver's tachograph subject.

#include "core/runtime/Json.h"
#include "domain/catalogue/WorkOrderRecords.h"

#include <QDate>
#include <QStringList>

#include <optional>
#include <utility>

namespace quorvane {

struct WorkOrderTachoSummary {
    QDate periodStart;
    QDate periodEnd;
    qint64 drivingMinutes = 0;
    qint64 workMinutes = 0;
    std::optional<double> distanceKm;
    int recordedDays = 0;
    int periodDays = 0;
    QStringList sourceLabels;
    bool isComplete = false;
};

// From the earliest stop to the latest stop end (its slot end, else its time), as calendar days;
// none without a driver or stops.
std::optional<std::pair<QDate, QDate>> workOrderTachoPeriod(const Trip& trip);

// The rows of tacho_effective_daily_records over the period; none without rows. A period ending
// before it starts is refused ("Period end must be on or after period start").
std::optional<WorkOrderTachoSummary> summarizeWorkOrderTachoRows(const Json& rows, QDate start, QDate end);

} // namespace quorvane
