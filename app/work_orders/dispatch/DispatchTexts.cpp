/*
 * Turns the board's values into the words the screen shows, by picking one half of an English and
 * Bulgarian text pair and adding numbers, names or dates to it. Dates and times go through one
 * locale helper, so month names follow the interface language, and counts go through one plural
 * helper. Warning and route codes are translated here, while other labels pass through as they
 * are. The functions keep no state: each result depends on its arguments and the language the
 * strings object is set to, so a language change means asking again.
 */
#include "work_orders/dispatch/DispatchTexts.h"

#include "core/backend/RevisionCheckedWrite.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/FailureText.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/util/SofiaTime.h"
#include "work_orders/dispatch/DispatchBoardModel.h"
#include "work_orders/editor/WorkOrderSave.h"
#include "work_orders/views/WorkOrderSharedTexts.h"

#include <QLocale>

namespace quorvane {

namespace {

constexpr TextPair kTruckDoubleBooked{"Truck has overlapping bookings", "Камионът има припокриващи се резервации"};
constexpr TextPair kDriverDoubleBooked{"Driver has overlapping bookings", "Шофьорът има припокриващи се резервации"};
constexpr TextPair kDriverSubtitle{"Driver from active work orders", "Шофьор от активни заявки"};
constexpr TextPair kTruckSubtitle{"Truck from active work orders", "Камион от активни заявки"};
constexpr TextPair kMultipleTrailers{"Multiple trailers in this window", "Няколко ремаркета в периода"};

QString plural(const AppStrings& strings, int n, const TextPair& one, const TextPair& other)
{
    // The text for one already contains its number, while the other is appended to the digits and
    // so must begin with a space. With the work order texts, 1 gives "1 work order", 3 gives "3
    // work orders" and 0 gives "0 work orders".
    return n == 1 ? strings(one) : QString::number(n) + strings(other);
}

QLocale localeOf(const AppStrings& strings)
{
    // English is paired with the United Kingdom and any other language setting with Bulgaria, so
    // month names follow the interface and not the computer's own locale.
    return QLocale(strings.isEnglish() ? QLocale::English : QLocale::Bulgarian,
        strings.isEnglish() ? QLocale::UnitedKingdom : QLocale::Bulgaria);
}

} // namespace

QString tripStatusLabel(const AppStrings& strings, TripStatusEnum status)
{
    return enumLabel(status, strings.language());
}

QString dispatchWarningLabel(const AppStrings& strings, const QString& code)
{
    if (code == u"truck_double_booked"_qs)
        return strings(kTruckDoubleBooked);
    if (code == u"driver_double_booked"_qs)
        return strings(kDriverDoubleBooked);
    // A code without a text here is shown raw, so a new kind of warning needs its own case above.
    return code;
}

QString dispatchDayText(const AppStrings& strings, QDate day, const QString& pattern)
{
    return localeOf(strings).toString(day, pattern);
}

QString dispatchTimeText(const AppStrings& strings, Instant instant)
{
    // An instant not marked as UTC is taken as Sofia wall time already and must not be shifted
    // again. 10:00 UTC in January reads 12:00, while a wall time of 10:00 stays 10:00.
    const Instant wall = instant.isUtc() ? utcToSofiaWallTime(instant) : instant;
    return localeOf(strings).toString(wall.toDateTime().time(), u"HH:mm"_qs);
}

QString dispatchUnloadingText(const AppStrings& strings, const DispatchBooking& booking)
{
    // The end is that stop's day at midnight unless an estimated completion gives it a time.
    const TripActivity* last = dispatchBookingLastStop(booking.trip);
    // All four conditions must hold for the plain text: there is a last stop, it has no time type,
    // it has no slot end, and the booking ends exactly at its date. If the booking's end differs
    // from that date, the end carries a time worth showing and the text below is used.
    if (last && last->timeType == TimeType::none && !last->slotEndTime && booking.end == last->dateTime)
        return strings(workOrderSharedTexts::unloading);
    return strings(dispatchTexts::unloadAt) + dispatchTimeText(strings, booking.end);
}

QString dispatchBookingDateRange(const AppStrings& strings, const DispatchBooking& booking)
{
    const QString start = dispatchDayText(strings, booking.startDay, u"dd MMM"_qs);
    if (booking.startDay == booking.endDay)
        return start;
    return start + u" - "_qs + dispatchDayText(strings, booking.endDay, u"dd MMM"_qs);
}

QString dispatchRangeLabel(const AppStrings& strings, const DispatchBoardView& view)
{
    return dispatchDayText(strings, view.firstDay, u"dd MMM"_qs) + u" - "_qs
        + dispatchDayText(strings, dispatchWindowLastDay(view), u"dd MMM"_qs);
}

QString dispatchRouteText(const AppStrings& strings, const QString& routeLabel)
{
    // The codes match only as the whole label, compared exactly as the route label functions spell
    // them.
    if (routeLabel == u"no_route_stops"_qs)
        return strings(commonTexts::noRouteStops);
    if (routeLabel == u"unknown_address"_qs)
        return strings(commonTexts::unknownAddress);
    return routeLabel;
}

QString dispatchShipperText(const AppStrings& strings, const Trip& trip)
{
    for (const std::optional<QString>* name : {&trip.customerName, &trip.supplierName, &trip.contractorName}) {
        if (*name)
            return **name;
    }
    return strings(dispatchTexts::unknownShipper);
}

QString dispatchWorkOrderCountText(const AppStrings& strings, int n)
{
    return plural(strings, n, {"1 work order", "1 работна поръчка"}, {" work orders", " работни поръчки"});
}

QString dispatchBookedDaysText(const AppStrings& strings, int n)
{
    return plural(strings, n, {"1 booked day", "1 зает ден"}, {" booked days", " заети дни"});
}

QString dispatchWarningsText(const AppStrings& strings, int n)
{
    return plural(strings, n, {"1 warning", "1 предупреждение"}, {" warnings", " предупреждения"});
}

QString dispatchUnassignedText(const AppStrings& strings, int n)
{
    return plural(strings, n, {"1 unassigned work order", "1 неназначена заявка"},
        {" unassigned work orders", " неназначени заявки"});
}

QString dispatchResourceSubtitle(const AppStrings& strings, const DispatchResourceRow& row)
{
    // The order decides: a driver row is answered before trailers are looked at, and a truck row
    // with several trailers says so even if it also has a trailer plate.
    if (row.kind == DispatchBoardGroupMode::driver)
        return strings(kDriverSubtitle);
    if (row.hasMultipleTrailers)
        return strings(kMultipleTrailers);
    if (row.trailerPlate)
        return strings(commonTexts::trailerPrefix) + *row.trailerPlate;
    return strings(kTruckSubtitle);
}

QString dispatchConflictText(const AppStrings& strings, const QString& number, const QString& label)
{
    // The number and the label sit inside the sentence, so each language builds its own sentence
    // instead of using one pair with a prefix.
    if (strings.isEnglish())
        return number + u" overlaps another booking for "_qs + label + u". Assign it anyway?"_qs;
    return number + u" се припокрива с друга заявка за "_qs + label + u". Да бъде ли назначена?"_qs;
}

QString dispatchAssignedText(const AppStrings& strings, const QString& number, const QString& label)
{
    if (strings.isEnglish())
        return u"Assigned "_qs + number + u" to "_qs + label;
    return number + u" е назначена на "_qs + label;
}

QString dispatchAssignmentFailedText(const AppStrings& strings, const std::exception_ptr& failure)
{
    // Rethrowing is how the stored failure's type is found. The pointer must hold an exception,
    // since rethrowing a null one is undefined.
    QString text;
    try {
        std::rethrow_exception(failure);
    } catch (const RevisionConflictError&) {
        text = strings(kWorkOrderChangedBySomeoneElse);
    } catch (const StateError& e) {
        text = u"Bad state: "_qs + e.message();
    } catch (const ArgumentError& e) {
        text = u"Exception: "_qs + e.message();
    } catch (...) {
        // Failures without a case of their own get the app's general wording. A type that needs
        // other words must be caught above this handler, which takes whatever is left.
        text = failureText(failure);
    }
    return strings(dispatchTexts::assignmentFailed) + text;
}

} // namespace quorvane
