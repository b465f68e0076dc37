/*
 * Turns work orders and the fleet into the dispatch board: one row per truck or driver, a cell per
 * day, and a list of what has no resource. `buildDispatchBoard` keeps the work orders that touch
 * the window, sorts them by start, groups them by resource, marks overlaps within each group and
 * then fills the day cells. That start order is relied on later, because the first work order of a
 * group supplies the row's details. Cells and the window use Sofia calendar days, while overlaps
 * compare full instants. `filterDispatchBoard` narrows a finished model without building it again.
 */
#include "work_orders/dispatch/DispatchBoardModel.h"

#include "core/shell/AppStrings.h"
#include "core/util/SofiaTime.h"
#include "domain/fleet/FleetRows.h"
#include "work_orders/records/TripDerivedValues.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>

namespace quorvane {

namespace {

// Pairs the label stored in a nameless driver's row with its translation, which
// `dispatchRowDisplayLabel` picks when the row is shown.
constexpr TextPair kAssignedDriver{kDispatchAssignedDriverLabel, "Назначен шофьор"};

// The resource of a work order for a grouping; empty when it has none.
QString resourceIdOf(const Trip& trip, DispatchBoardGroupMode mode)
{
    const std::optional<QString>& id = mode == DispatchBoardGroupMode::truck ? trip.truckId : trip.driverId;
    return id && !id->isEmpty() ? *id : QString();
}

// The pointers lead into the caller's list of work orders, so a group is usable only while that
// list stays alive and unchanged.
struct Group {
    QString key;
    QList<const Trip*> trips;
};

// Groups in order of first appearance of each key.
QList<Group> groupBy(const QList<const Trip*>& trips, DispatchBoardGroupMode mode)
{
    QList<Group> groups;
    // Maps a key to a position rather than to a reference, since appending may move the groups.
    // Keys A, B, A give group A with the first and third work order and group B with the second.
    QHash<QString, qsizetype> index;
    for (const Trip* trip : trips) {
        const QString key = resourceIdOf(*trip, mode);
        // Work orders without a resource form no group; `buildDispatchBoard` lists them as
        // unassigned.
        if (key.isEmpty())
            continue;
        auto found = index.constFind(key);
        if (found == index.constEnd()) {
            index.insert(key, groups.size());
            groups.append(Group{key, {trip}});
        } else {
            groups[*found].trips.append(trip);
        }
    }
    return groups;
}

const QString& countryText(int i)
{
    // The loop in `isCountryName` runs to the same 15, so the two numbers have to change together.
    // The entries are upper case because the text is upper-cased before it is compared.
    static const std::array<QString, 15> names{u"B"_qs, u"BE"_qs, u"BELGIUM"_qs, u"BG"_qs, u"BULGARIA"_qs, u"DE"_qs,
        u"GERMANY"_qs, u"FR"_qs, u"FRANCE"_qs, u"GB"_qs, u"UK"_qs, u"UNITED KINGDOM"_qs, u"NL"_qs, u"NETHERLANDS"_qs,
        u"THE NETHERLANDS"_qs};
    return names[size_t(i)];
}

bool isCountryName(const QString& text)
{
    const QString upper = text.trimmed().toUpper();
    for (int i = 0; i < 15; ++i) {
        if (countryText(i) == upper)
            return true;
    }
    return false;
}

QString collapseBlanks(const QString& text)
{
    static const QRegularExpression runs(u"\\s+"_qs);
    QString out = text;
    out.replace(runs, u" "_qs);
    return out;
}

QString cleanTownText(const QString& text)
{
    // Strips blanks, commas, dots and hyphens from both ends only, so a hyphen inside a town name
    // survives: " - Gent," becomes "Gent".
    static const QRegularExpression edges(u"^[\\s,.\\-]+|[\\s,.\\-]+$"_qs);
    QString out = text;
    out.remove(edges);
    out = collapseBlanks(out);
    // A bare country name gives an empty result, which lets `findPlace` go on to its next
    // candidate.
    if (out.isEmpty() || isCountryName(out))
        return QString();
    return out;
}

const std::array<QRegularExpression, 5>& postcodePatterns()
{
    // The order matters, as the first pattern that matches a part wins. "1012 AB" must meet the
    // second pattern before the last one, which would take only "1012"; likewise "B-9000" keeps
    // its prefix through the third.
    static const std::array<QRegularExpression, 5> patterns{
        QRegularExpression(u"\\b[A-Z]{1,2}\\d[A-Z\\d]?\\s*\\d[A-Z]{2}\\b"_qs, QRegularExpression::CaseInsensitiveOption),
        QRegularExpression(u"\\b\\d{4}\\s?[A-Z]{2}\\b"_qs, QRegularExpression::CaseInsensitiveOption),
        QRegularExpression(u"\\b[A-Z]{1,3}-\\d{4,5}\\b"_qs, QRegularExpression::CaseInsensitiveOption),
        QRegularExpression(u"\\b\\d{5}(?:-\\d{4})?\\b"_qs),
        QRegularExpression(u"\\b\\d{4}\\b"_qs),
    };
    return patterns;
}

bool looksLikeTown(const QString& cleaned)
{
    if (cleaned.isEmpty())
        return false;
    for (QChar c : cleaned) {
        if (c.isDigit())
            return false;
    }
    // At most three words, none with a digit: "Den Haag" passes, "Main Street 5" does not.
    return cleaned.split(u' ', Qt::SkipEmptyParts).size() <= 3;
}

struct Place {
    QString postcode;
    QString town;
};

std::optional<Place> findPlace(const QString& address)
{
    // Parts that are blank between commas are dropped, so the neighbours looked at below are real
    // texts.
    QStringList parts;
    for (const QString& raw : address.split(u',')) {
        const QString part = collapseBlanks(raw.trimmed());
        if (!part.isEmpty())
            parts.append(part);
    }
    // The first part with a postcode decides, even if no town turns up beside it. "Main Street 5,
    // 9000 Gent, Belgium" finds "9000" in the second part and "Gent" behind it.
    for (qsizetype i = 0; i < parts.size(); ++i) {
        for (const QRegularExpression& pattern : postcodePatterns()) {
            const QRegularExpressionMatch match = pattern.match(parts[i]);
            if (!match.hasMatch())
                continue;
            Place place;
            place.postcode = match.captured(0).toUpper();
            // The candidates are tried in order: the text after the postcode, the next part, then
            // the previous one. The previous part is often a street, so only it must look like a
            // town. In "Gent, 9000, Belgium" the first two come out empty and "Gent" is taken.
            const QString candidates[] = {
                cleanTownText(parts[i].mid(match.capturedEnd(0))),
                i + 1 < parts.size() ? cleanTownText(parts[i + 1]) : QString(),
                i > 0 && looksLikeTown(cleanTownText(parts[i - 1])) ? cleanTownText(parts[i - 1]) : QString(),
            };
            for (const QString& town : candidates) {
                if (!town.isEmpty()) {
                    place.town = town;
                    break;
                }
            }
            return place;
        }
    }
    return std::nullopt;
}

// Expects `q` in lower case already; an unset text matches nothing.
bool containsLower(const std::optional<QString>& text, const QString& q)
{
    return text && text->toLower().contains(q);
}

bool bookingMatches(const DispatchBooking& booking, const QString& q)
{
    const Trip& trip = booking.trip;
    return trip.tripNumber.toLower().contains(q) || containsLower(trip.customerName, q)
        || containsLower(trip.supplierName, q) || trip.truckPlateNumber.toLower().contains(q)
        || containsLower(trip.trailerPlateNumber, q) || containsLower(trip.driverName, q)
        || booking.routeLabel.toLower().contains(q);
}

} // namespace

bool dispatchTripVisibleInWindow(const Trip& trip, QDate first, QDate last, bool showCompleted)
{
    const TripStatusEnum status = tripStatusEnum(trip);
    // Cancelled work orders stay hidden whatever `showCompleted` says.
    if (status == TripStatusEnum::cancelled || (!showCompleted && status == TripStatusEnum::completed))
        return false;
    // Both window ends are inclusive: for days 10 to 16, a work order running from 8 to 10 shows
    // and one starting on 17 does not.
    return !(sofiaCalendarDay(tripEndDate(trip)) < first) && !(sofiaCalendarDay(tripStartDate(trip)) > last);
}

QSet<QString> dispatchConflictSweep(const QList<const Trip*>& tripsOfOneKey)
{
    QSet<QString> marked;
    if (tripsOfOneKey.size() < 2)
        return marked;
    struct Span {
        const Trip* trip;
        Instant start;
        Instant end;
    };
    QList<Span> spans;
    spans.reserve(tripsOfOneKey.size());
    for (const Trip* trip : tripsOfOneKey)
        spans.append(Span{trip, tripStartDate(*trip), tripEndDate(*trip)});
    // The sweep compares each span with a single earlier one, which works only in order of start.
    std::stable_sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.start < b.start; });
    const Span* reference = nullptr;
    for (const Span& span : spans) {
        // Strict, so a span starting exactly when the reference ends is no conflict.
        if (reference && span.start < reference->end) {
            marked.insert(span.trip->id);
            marked.insert(reference->trip->id);
            // The reference stays the span that ends latest. With A 1-10, B 2-3 and C 5-6, B is
            // marked against A, and A must remain the reference or C's overlap with it would be
            // missed.
            if (!(span.end > reference->end))
                continue;
        }
        reference = &span;
    }
    return marked;
}

const TripActivity* dispatchBookingLastStop(const Trip& trip)
{
    const TripActivity* last = nullptr;
    Instant latest;
    for (const TripActivity& stop : trip.activities) {
        const Instant time = stop.slotEndTime.value_or(stop.dateTime);
        // On equal times the stop further down the list wins. The result points into
        // `trip.activities` and is null when there are no stops.
        if (!last || !(time < latest)) {
            last = &stop;
            latest = time;
        }
    }
    return last;
}

namespace {

// The route labels of one build: the same addresses come back on many work orders.
struct RouteLabels {
    QHash<QString, QString> places;

    QString placeOf(const QString& address)
    {
        // Each distinct address is parsed once per `RouteLabels`, which spares the repeated
        // pattern matching.
        auto it = places.constFind(address);
        if (it == places.constEnd())
            it = places.insert(address, dispatchPlaceText(address));
        return *it;
    }

    QString of(const Trip& trip)
    {
        if (trip.activities.isEmpty())
            return u"no_route_stops"_qs;
        if (trip.activities.size() == 1)
            return placeOf(trip.activities.first().address);
        // First and last mean the position in the list, whereas `dispatchBookingLastStop` goes by
        // time.
        return placeOf(trip.activities.first().address) + u" → "_qs + placeOf(trip.activities.last().address);
    }
};

DispatchBooking bookingOf(const Trip& trip, RouteLabels& labels)
{
    DispatchBooking booking;
    // The booking holds its own copy of the work order, so the model does not depend on the list
    // it was built from.
    booking.trip = trip;
    booking.start = tripStartDate(trip);
    booking.end = tripEndDate(trip);
    booking.startDay = sofiaCalendarDay(booking.start);
    booking.endDay = sofiaCalendarDay(booking.end);
    booking.routeLabel = labels.of(trip);
    return booking;
}

} // namespace

DispatchBooking dispatchBookingOf(const Trip& trip)
{
    // A cache for this one call. No conflict sweep runs here, so no double-booking warning is
    // added.
    RouteLabels labels;
    return bookingOf(trip, labels);
}

void dispatchRowOccupancy(DispatchResourceRow& row, const QList<QDate>& days, const QList<DispatchBooking>& bookings)
{
    // Everything derived is reset first, so filling the same row twice does not add up.
    row.cells.clear();
    row.bookings.clear();
    row.occupiedDayCount = 0;
    row.warningCount = 0;
    if (days.isEmpty())
        return;
    const QDate first = days.first();
    const QDate last = days.last();
    row.cells.reserve(days.size());
    // Cells are later found by their distance from the first day, so `days` must be consecutive
    // and ascending.
    for (const QDate& day : days) {
        DispatchDayCell cell;
        cell.day = day;
        row.cells.append(cell);
    }
    for (const DispatchBooking& booking : bookings) {
        QDate occupiedEnd = booking.endDay;
        const TripActivity* lastStop = dispatchBookingLastStop(booking.trip);
        // A booking that ends by unloading does not occupy its final day: 10 to 12 occupies 10 and
        // 11, and 12 is listed as unloading. A booking within one day keeps that day, as it would
        // otherwise occupy none.
        if (lastStop && lastStop->type == TripActivityType::unloading && booking.endDay > booking.startDay)
            occupiedEnd = booking.endDay.addDays(-1);
        // Clamping to the window keeps the cell index in range; when nothing is left, `from` lies
        // after `to` and the loop does not run.
        const QDate from = std::max(booking.startDay, first);
        const QDate to = std::min(occupiedEnd, last);
        for (QDate day = from; day <= to; day = day.addDays(1)) {
            DispatchDayCell& cell = row.cells[first.daysTo(day)];
            cell.occupying.append(booking);
            cell.workOrderIds.append(booking.trip.id);
        }
        // Only an end day that was cut off above and lies inside the window gets an unloading
        // entry.
        if (occupiedEnd < booking.endDay && first <= booking.endDay && booking.endDay <= last) {
            DispatchDayCell& cell = row.cells[first.daysTo(booking.endDay)];
            cell.unloading.append(booking);
            cell.otherEntries += 1;
        }
    }
    // A booking sits in several cells but must enter `row.bookings` once, or its warnings would be
    // counted per day.
    QSet<QString> seen;
    for (const DispatchDayCell& cell : std::as_const(row.cells)) {
        if (!cell.occupying.isEmpty())
            ++row.occupiedDayCount;
        // The unloading lists are read too, since a booking that began before the window may show
        // up only on its unloading day.
        for (const QList<DispatchBooking>* list : {&cell.occupying, &cell.unloading}) {
            for (const DispatchBooking& booking : *list) {
                if (seen.contains(booking.trip.id))
                    continue;
                seen.insert(booking.trip.id);
                row.bookings.append(booking);
                row.warningCount += int(booking.warnings.size());
            }
        }
    }
}

namespace {

bool occupies(const DispatchDayCell& cell, const QString& id)
{
    return std::any_of(cell.occupying.cbegin(), cell.occupying.cend(), [&](const DispatchBooking& b) { return b.trip.id == id; });
}

} // namespace

bool dispatchBookingContinues(const DispatchResourceRow& row, const DispatchBooking& booking, QDate day)
{
    // The first cell the booking occupies settles the answer. With days 10 to 12 occupied, 10
    // gives false and 11 gives true; a booking begun before the window starts afresh on its first
    // visible day.
    for (const DispatchDayCell& cell : row.cells) {
        if (occupies(cell, booking.trip.id))
            return cell.day != day;
    }
    return false;
}

bool dispatchBookingIsLastOccupiedDay(const DispatchResourceRow& row, const DispatchBooking& booking, QDate day)
{
    // Searched from the back. Unloading entries do not count as occupied, so a booking from 10 to
    // 12 that ends by unloading has 11 as its last day.
    for (auto it = row.cells.crbegin(); it != row.cells.crend(); ++it) {
        if (occupies(*it, booking.trip.id))
            return it->day == day;
    }
    return false;
}

DispatchBoardModel buildDispatchBoard(const DispatchBoardView& view, const QList<Trip>& trips, const QList<Truck>& fleet)
{
    DispatchBoardModel model;
    const QDate first = view.firstDay;
    const QDate last = dispatchWindowLastDay(view);
    for (int i = 0; i < view.days; ++i)
        model.days.append(first.addDays(i));

    // Keeps the start beside the pointer so that sorting does not derive it anew for each
    // comparison.
    struct Visible {
        const Trip* trip;
        Instant start;
    };
    QList<Visible> visible;
    for (const Trip& trip : trips) {
        if (dispatchTripVisibleInWindow(trip, first, last, view.showCompleted))
            visible.append(Visible{&trip, tripStartDate(trip)});
    }
    // Stable, so work orders with the same start keep their incoming order.
    std::stable_sort(visible.begin(), visible.end(), [](const Visible& a, const Visible& b) { return a.start < b.start; });
    QList<const Trip*> ordered;
    ordered.reserve(visible.size());
    for (const Visible& v : visible)
        ordered.append(v.trip);

    const DispatchBoardGroupMode mode = view.groupMode;
    // Shared by all rows and the unassigned list, so that they use one address cache.
    RouteLabels labels;
    const QList<Group> groups = groupBy(ordered, mode);
    // Only the conflicts of the current grouping are reported, so only they are swept.
    const QString warning = mode == DispatchBoardGroupMode::truck ? u"truck_double_booked"_qs : u"driver_double_booked"_qs;
    for (const Group& group : groups) {
        const QSet<QString> conflicts = dispatchConflictSweep(group.trips);
        QList<DispatchBooking> bookings;
        bookings.reserve(group.trips.size());
        for (const Trip* trip : group.trips) {
            DispatchBooking booking = bookingOf(*trip, labels);
            if (conflicts.contains(trip->id))
                booking.warnings.append(warning);
            bookings.append(std::move(booking));
        }
        // A group holds at least one work order and keeps the start order, so the first is the
        // earliest.
        const Trip& earliest = *group.trips.first();
        DispatchResourceRow row;
        row.resourceId = group.key;
        row.kind = mode;
        if (mode == DispatchBoardGroupMode::truck) {
            row.truckId = group.key;
            row.truckPlate = earliest.truckPlateNumber;
            row.label = row.truckPlate;
            bool same = true;
            for (const Trip* trip : group.trips) {
                if (trip->trailerId != earliest.trailerId || trip->trailerPlateNumber != earliest.trailerPlateNumber) {
                    same = false;
                    break;
                }
            }
            // With differing trailers the row names none, and `DispatchAssignmentService::assign`
            // then keeps the trailer of the dropped work order.
            row.hasMultipleTrailers = !same;
            if (same) {
                row.trailerId = earliest.trailerId;
                row.trailerPlate = earliest.trailerPlateNumber;
            }
        } else {
            row.driverId = group.key;
            row.driverName = earliest.driverName;
            row.driverPhone = earliest.driverPhone;
            // Only the label gets the fallback. `driverName` stays unset, and `assign` refuses a
            // driver row without a name.
            row.label = earliest.driverName ? *earliest.driverName : QString::fromLatin1(kDispatchAssignedDriverLabel);
        }
        dispatchRowOccupancy(row, model.days, bookings);
        model.rows.append(std::move(row));
    }
    // An empty window keeps its empty state: only when there is a work order to place do the idle
    // trucks show.
    if (mode == DispatchBoardGroupMode::truck && !ordered.isEmpty()) {
        // Keeps a truck that already has a row from getting a second, idle one. Adding each idle
        // truck's id does the same for repeats in the fleet.
        QSet<QString> booked;
        for (const DispatchResourceRow& row : std::as_const(model.rows))
            booked.insert(row.truckId);
        for (const Truck& truck : fleet) {
            if (truck.id.isEmpty() || booked.contains(truck.id) || !isTruck(truck))
                continue;
            booked.insert(truck.id);
            DispatchResourceRow row;
            row.resourceId = truck.id;
            row.kind = mode;
            row.truckId = truck.id;
            row.truckPlate = truck.plateNumber;
            row.label = truck.plateNumber;
            row.trailerId = truck.trailerId;
            row.trailerPlate = truck.trailerPlateNumber;
            // Without bookings this still creates the empty day cells of the row.
            dispatchRowOccupancy(row, model.days, {});
            model.rows.append(std::move(row));
        }
    }
    // Rows with equal labels stay in the order they were added, which puts booked trucks before
    // idle ones.
    std::stable_sort(model.rows.begin(), model.rows.end(),
        [](const DispatchResourceRow& a, const DispatchResourceRow& b) { return a.label < b.label; });

    // Follows `ordered`, so the unassigned bookings come out by start as well.
    for (const Trip* trip : std::as_const(ordered)) {
        if (resourceIdOf(*trip, mode).isEmpty())
            model.unassigned.append(bookingOf(*trip, labels));
    }
    model.unassignedCount = int(model.unassigned.size());
    // Counts warnings per booking, not per clash: two work orders that overlap on one truck add
    // two.
    for (const DispatchResourceRow& row : std::as_const(model.rows))
        model.warningCount += row.warningCount;
    // Includes the unassigned work orders.
    model.workOrderCount = int(ordered.size());
    return model;
}

QString dispatchRowDisplayLabel(const AppStrings& strings, const DispatchResourceRow& row)
{
    if (row.kind == DispatchBoardGroupMode::driver && row.label == QLatin1String(kDispatchAssignedDriverLabel))
        return strings(kAssignedDriver);
    return row.label;
}

QString dispatchPlaceText(const QString& address)
{
    // A postcode, with its town if one was found, takes precedence over the raw address text.
    if (const std::optional<Place> place = findPlace(address))
        return place->town.isEmpty() ? place->postcode : place->postcode + u' ' + place->town;
    QStringList parts;
    for (const QString& raw : address.split(u',')) {
        const QString part = raw.trimmed();
        if (!part.isEmpty())
            parts.append(part);
    }
    if (parts.isEmpty())
        return u"unknown_address"_qs;
    if (parts.size() == 1)
        return parts.first();
    // Without a postcode the first two parts stand for the place: "Depot North, Gate 2, Site"
    // becomes "Depot North, Gate 2".
    return parts[0] + u", "_qs + parts[1];
}

QString dispatchRouteLabel(const Trip& trip)
{
    RouteLabels labels;
    return labels.of(trip);
}

DispatchBoardModel filterDispatchBoard(const DispatchBoardModel& model, const QString& search)
{
    const QString q = search.trimmed().toLower();
    // A blank search returns the model as it is, idle trucks included.
    if (q.isEmpty())
        return model;
    DispatchBoardModel filtered;
    filtered.days = model.days;
    for (const DispatchResourceRow& row : model.rows) {
        // A matching label or a single matching booking keeps the whole row, so its cells and
        // counts still cover bookings that do not match.
        bool keep = row.label.toLower().contains(q);
        for (qsizetype i = 0; !keep && i < row.bookings.size(); ++i)
            keep = bookingMatches(row.bookings[i], q);
        if (!keep)
            continue;
        filtered.rows.append(row);
        filtered.warningCount += row.warningCount;
        filtered.workOrderCount += row.bookingCount();
    }
    // Unassigned bookings have no row to keep them, so each must match by itself.
    for (const DispatchBooking& booking : model.unassigned) {
        if (bookingMatches(booking, q))
            filtered.unassigned.append(booking);
    }
    filtered.unassignedCount = int(filtered.unassigned.size());
    // The total is summed again from what was kept, rows first and unassigned bookings here.
    filtered.workOrderCount += filtered.unassignedCount;
    return filtered;
}

} // namespace quorvane
