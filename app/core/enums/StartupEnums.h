/*
 * Declares small enumerations through the two macros of EnumSupport.h, each with an EnumSpec that
 * the enum helpers look up by index. In the plain lists the identifier is also the stored text, so
 * renaming a member changes what enumFromStored accepts. Only the last one is a table, because its
 * rows carry labels.
 */
#pragma once

// Start-up, connection, notifications and navigation.

#include "core/enums/EnumSupport.h"

#include <array>

namespace quorvane {

QUORVANE_ENUM(AppUpdatePhase, available, downloading, ready, installing, installerOpened);
QUORVANE_ENUM(AppUpdateFailure, cancelled, download, install, integrity, unsupported);
QUORVANE_ENUM(AppConnectionStatus, checking, connected, noConnection, restored, serverUnavailable);
// Shares three names with AppConnectionStatus but not their positions: connected is 0 here and 1
// there. Convert between the two by name, not by casting the number.
QUORVANE_ENUM(ConnectionProbeResult, connected, noConnection, serverUnavailable);
QUORVANE_ENUM(ErpPushStatus, unavailable, permissionRequired, denied, setupRequired, connected, failed);
QUORVANE_ENUM(NotificationDestinationKind, trip, gps, finding, syncRun);
QUORVANE_ENUM(ErrorSeverity, error, warning);
QUORVANE_ENUM(MobileNavDestination, dashboard, finance, gps, more, transport);
QUORVANE_ENUM(UnsavedChangesDecision, keepEditing, discard, save);

// Fixed order: the presets dialog lists them so.
QUORVANE_ENUM(DateRangePreset, allTime, yearToDate, lastYear, currentMonth, lastMonth, currentWeek,
              lastWeek, last30Days, last90Days, custom);

// Fixed order. The English label is also the member's own text.
QUORVANE_ENUM_TABLE(DateRange,
    (currentDay, label("current day", "днес")),
    (yesterday, label("yesterday", "вчера")),
    (currentWeek, label("current week", "текуща седмица")),
    (previousWeek, label("previous week", "миналата седмица")),
    (currentMonth, label("current month", "текущ месец")),
    (previousMonth, label("previous month", "миналия месец")),
    (rangeFromCalendar, label("range from calendar", "от календар")));

} // namespace quorvane
