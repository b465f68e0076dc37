/*
 * Names the driver activities and the states of availability, data health and imports. The
 * activity types carry English and Bulgarian labels, while the other enumerations are bare names.
 */
#pragma once

// Tachograph.

#include "core/enums/EnumSupport.h"

#include <array>

namespace quorvane {

// Fixed order.
QUORVANE_ENUM_TABLE(TachoActivityType,
    (rest, label("Rest", "Почивка")),
    (availability, label("Available", "На разположение")),
    (work, label("Work", "Работа")),
    (driving, label("Drive", "Шофиране")),
    (unknown, label("Unknown", "Неизвестно")));

// insufficientData is kept apart from unavailable, so missing data need not be shown as a driver
// who cannot drive.
QUORVANE_ENUM(TachoAvailabilityStatus, available, breakDueSoon, restRequired, unavailable,
              insufficientData);
QUORVANE_ENUM(TachoDataHealthStatus, healthy, attention, stale, failed, noData);
// Its unavailable is a different value from TachoAvailabilityStatus::unavailable.
QUORVANE_ENUM(TachoImportChange, unavailable, connected, changed);
QUORVANE_ENUM(TachoImportsLoadIssue, liveUpdatesUnavailable, refreshFailed);

// The row order of the compact driving-allowance table.
QUORVANE_ENUM(DrivingAllowanceMetricGroup, drivingLimits, workSummary, shiftWindow, optionalTimes,
              legalCounters, other);

} // namespace quorvane
