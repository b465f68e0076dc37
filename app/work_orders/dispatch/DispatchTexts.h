#pragma once

// The texts of the dispatch board that depend on data: status and warning labels, dates, counts
// and the subtitles of resource rows, in the interface language.

#include "core/runtime/TextPair.h"
#include "domain/catalogue/WorkOrderEnums.h"
#include "work_orders/views/DispatchBoardView.h"
#include "work_orders/views/DispatchGridLayout.h"

#include <QString>

#include <exception>

namespace quorvane {

class AppStrings;

namespace dispatchTexts {
inline constexpr TextPair unknownShipper{"Unknown Shipper", "Неизвестен товародател"};
inline constexpr TextPair continues{"Continues", "Продължава"};
inline constexpr TextPair lastOccupiedDay{"Last occupied day", "Последен зает ден"};
inline constexpr TextPair unloadAt{"Unload at ", "Разтоварване в "};
inline constexpr TextPair dropToAssign{"Drop to assign", "Пуснете за назначаване"};
inline constexpr TextPair available{"Available", "Свободно"};
inline constexpr TextPair cardTooltip{"Long press and drag to reassign", "Задръжте и плъзнете за преназначаване"};
inline constexpr TextPair conflictTitle{"Potential scheduling conflict", "Възможен конфликт в графика"};
inline constexpr TextPair assignAnyway{"Assign anyway", "Назначи въпреки това"};
inline constexpr TextPair assignmentFailed{"Assignment failed: ", "Неуспешно назначаване: "};
} // namespace dispatchTexts

QString tripStatusLabel(const AppStrings& strings, TripStatusEnum status);
// The text of a warning code; an unknown code unchanged.
QString dispatchWarningLabel(const AppStrings& strings, const QString& code);
// The start day ("dd MMM" in the interface language), or start and end day joined by " - ".
QString dispatchBookingDateRange(const AppStrings& strings, const DispatchBooking& booking);
// The first and the last day of the window ("16 Dec - 22 Dec").
QString dispatchRangeLabel(const AppStrings& strings, const DispatchBoardView& view);
// A day in `pattern` (QLocale's) in the interface language.
QString dispatchDayText(const AppStrings& strings, QDate day, const QString& pattern);
// The Sofia wall-clock time of an instant, 24-hour hours and minutes.
QString dispatchTimeText(const AppStrings& strings, Instant instant);
// What an unloading chip says under the number: "Unload at " and the end's time, or "Unloading"
// when the booking ends on a final stop booked for its day alone, which has no time to tell.
QString dispatchUnloadingText(const AppStrings& strings, const DispatchBooking& booking);
// The route label with its two codes shown as texts.
QString dispatchRouteText(const AppStrings& strings, const QString& routeLabel);
// The customer, else the supplier, else the contractor name, else "Unknown Shipper".
QString dispatchShipperText(const AppStrings& strings, const Trip& trip);

// Counts in words: "1 work order" / "N work orders", booked days, warnings, unassigned work orders.
QString dispatchWorkOrderCountText(const AppStrings& strings, int n);
QString dispatchBookedDaysText(const AppStrings& strings, int n);
QString dispatchWarningsText(const AppStrings& strings, int n);
QString dispatchUnassignedText(const AppStrings& strings, int n);

QString dispatchResourceSubtitle(const AppStrings& strings, const DispatchResourceRow& row);

// The assignment's messages.
QString dispatchConflictText(const AppStrings& strings, const QString& number, const QString& label);
QString dispatchAssignedText(const AppStrings& strings, const QString& number, const QString& label);
// "Assignment failed: " and the failure's text: "Bad state: " for a refusal of the board,
// "Exception: " for a refused value, the conflict text when the work order changed meanwhile.
QString dispatchAssignmentFailedText(const AppStrings& strings, const std::exception_ptr& failure);

} // namespace quorvane
