#pragma once

// Payroll periods of a worker and the work-order bonuses counted in them.
//
// periodStart and periodEnd are the first and the last (inclusive) day, held as instants.
// Readers default: currency "EUR", PayrollPeriod.requiresReview true and calculationSnapshot an
// empty object.

#include "core/models/Record.h"
#include "core/runtime/Json.h"
#include "domain/catalogue/WorkerEnums.h"

#include <QList>
#include <QString>

#include <optional>

namespace quorvane {

struct PayrollPeriod {
    QUORVANE_RECORD(PayrollPeriod,
        (QString) id,
        (QString) workerId,
        (std::optional<QString>) companyId,
        (std::optional<QString>) pdfUrl,
        (std::optional<QString>) pdfStoragePath,
        (std::optional<QString>) pdfFileName,
        (std::optional<Instant>) pdfGeneratedAt,
        (Instant) periodStart,
        (Instant) periodEnd,
        (qint64) totalTrips,
        (double) totalDistance,
        (qint64) totalDropoffs,
        (qint64) totalDays,
        (double) dayEarnings,
        (double) baseEarnings,
        (double) bonusEarnings,
        (double) deductions,
        (double) totalEarnings,
        (QString) currency,
        (PayrollStatus) status,
        (std::optional<QString>) approvedBy,
        (std::optional<Instant>) approvedAt,
        (std::optional<Instant>) paidAt,
        (std::optional<QString>) notes,
        (Json) calculationSnapshot,
        (bool) requiresReview,
        (std::optional<QString>) reviewedBy,
        (std::optional<Instant>) reviewedAt,
        (std::optional<QString>) reviewReason,
        (std::optional<Instant>) createdAt,
        (std::optional<Instant>) updatedAt)
};

struct TripBonus {
    QUORVANE_RECORD(TripBonus,
        (QString) id,
        (std::optional<QString>) tripId,
        (QString) workerId,
        (std::optional<QString>) companyId,
        (BonusType) bonusType,
        (double) amount,
        (QString) currency,
        (std::optional<QString>) description,
        (bool) isAutomatic,
        (std::optional<QString>) createdBy,
        (std::optional<QString>) payrollPeriodId,
        (std::optional<Instant>) createdAt,
        (std::optional<Instant>) updatedAt)
};

} // namespace quorvane

// Instantiated once, in PayrollRecords.cpp.
QUORVANE_RECORD_EXTERN(quorvane::PayrollPeriod)
QUORVANE_RECORD_EXTERN(quorvane::TripBonus)
