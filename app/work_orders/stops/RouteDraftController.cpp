/*
 * Keeps the draft list of stops behind a route and decides, for each edit, how much of the route
 * survives it. An edit works on a copy of the rows, clears the leg figures it makes stale, raises
 * the calculation revision and publishes, after which delayed timers ask the hooks for time zones,
 * typed addresses and a new route. Rows are addressed by index in calls but by `identity` in the
 * typing timers, since indices shift. A row's `addressRevision` lets a late address answer be
 * matched to the text it was asked for.
 */
#include "work_orders/api/RouteDraftController.h"

#include "core/util/GeoMath.h"
#include "core/util/SofiaTime.h"
#include "core/util/TextHelpers.h"
#include "partners/api/SavedAddressStopTime.h"
#include "partners/api/StopResolution.h"
#include "work_orders/stops/RouteDraftControllerParts.h"

#include <QDateTime>

#include <algorithm>

namespace quorvane {

namespace {

using routeDraftParts::dateOf;
using routeDraftParts::isValidPosition;
using routeDraftParts::midnightOf;
using routeDraftParts::onDate;

// The stop seen as the saved-address rules see it, and their answer written back.
ActivityFormRow withSavedAddress(const Address& saved, ActivityFormRow row, bool imported, const QDateTime& now)
{
    StopPlaceRow place;
    place.companyName = row.companyName.value_or(QString());
    place.address = row.address;
    place.placeId = row.placeId.value_or(QString());
    if (row.location)
        place.position = std::make_pair(row.location->latitude, row.location->longitude);
    // A row without a time hands over an empty one, which the rules may fill.
    if (row.dateTime)
        place.time.dateTime = row.dateTime->toDateTime();
    place.time.timeType = row.timeType;
    place.time.slotEnd = row.slotEnd;
    place.time.timeFromSavedAddress = row.appointmentFromSavedAddress;
    const StopPlaceRow applied = applySavedAddressToActivityRow(saved, place, imported, now);
    row.companyName = applied.companyName;
    row.address = applied.address;
    row.placeId = applied.placeId.isEmpty() ? std::nullopt : std::optional<QString>(applied.placeId);
    // Without a position in the answer the row keeps the location it had.
    if (applied.position)
        row.location = LatLng{applied.position->first, applied.position->second};
    // Written back only when the rules changed it, so an untouched time keeps its own `Instant`
    // and skips the conversion to `QDateTime` and back.
    if (applied.time != place.time) {
        row.dateTime = applied.time.dateTime ? std::optional<Instant>(Instant::fromDateTime(*applied.time.dateTime))
                                             : std::nullopt;
        row.timeType = applied.time.timeType;
        row.slotEnd = applied.time.slotEnd;
    }
    row.appointmentFromSavedAddress = applied.time.timeFromSavedAddress;
    return row;
}

} // namespace

// Every hook starts as a harmless stand-by, so the controller calls them without checking. The
// default `truckAccessKey` gives the same key for all rows, so `applyRowUpdates` then never sees a
// change.
RouteDraftHooks::RouteDraftHooks()
    : calculateRoute([](int) {}),
      resolveTimeZones([](QList<int>) {}),
      resolveTypedAddress([](int, int) {}),
      truckAccessKey([](const QList<ActivityFormRow>&) { return QString(); })
{
}

RouteDraftController::RouteDraftController(Clock& clock, RouteDraftHooks hooks)
    : m_clock(clock), m_hooks(std::move(hooks))
{
    // Set directly, not through `publish`, so the identities have to be filled in by hand.
    m_state.rows = defaultActivityRows();
    ensureIdentities(m_state.rows);
}

RouteDraftController::~RouteDraftController()
{
    // Lowered before the attachment is released: should the release call back in,
    // `invalidateCalculation` no longer publishes and `finishTollEstimate` returns at once.
    m_alive = false;
    m_attachment.reset();
}

void RouteDraftController::ensureIdentities(QList<ActivityFormRow>& rows)
{
    // Identities already present are kept. New numbers come from a counter that only grows, so a
    // removed row's number is not handed out again and its timers cannot meet another row.
    for (ActivityFormRow& row : rows) {
        if (row.identity.isEmpty())
            row.identity = u"row-"_qs + QString::number(++m_nextIdentity);
    }
}

void RouteDraftController::publish(RouteDraftState state)
{
    // Runs before the comparison, so a row arriving without an identity gets a new one and counts
    // as a change. An equal state returns without telling the listeners.
    ensureIdentities(state.rows);
    if (state == m_state)
        return;
    m_state = std::move(state);
    // A listener may remove itself or others.
    const QMap<int, std::function<void()>> listeners = m_listeners;
    // The copy keeps a listener's function alive while it runs, even if it removes itself. One
    // removed earlier in the round is skipped, and one added during it waits for the next change.
    for (auto it = listeners.cbegin(); it != listeners.cend(); ++it) {
        if (m_listeners.contains(it.key()))
            it.value()();
    }
}

int RouteDraftController::addListener(std::function<void()> listener)
{
    m_listeners.insert(++m_nextListener, std::move(listener));
    return m_nextListener;
}

int RouteDraftController::indexOfRow(const QString& identity) const
{
    for (qsizetype i = 0; i < m_state.rows.size(); ++i) {
        if (m_state.rows[i].identity == identity)
            return int(i);
    }
    return -1;
}

void RouteDraftController::updateRow(int index, ActivityFormRow row, bool recalculate)
{
    if (index < 0 || index >= m_state.rows.size())
        return;
    QList<ActivityFormRow> rows = m_state.rows;
    // Refers into `rows`, so whatever is needed from it must be read before the slot is
    // overwritten below.
    const ActivityFormRow& old = rows[index];
    if (row.identity.isEmpty())
        row.identity = old.identity;
    // A change that does not concern the place keeps the route, the time zone and the address
    // revision.
    if (!isLocationRelevantChange(old, row)) {
        rows[index] = std::move(row);
        RouteDraftState next = m_state;
        next.rows = std::move(rows);
        publish(std::move(next));
        return;
    }
    // The zone belonged to the old place. It is marked pending only when there is a location to
    // look one up for.
    row.timeZone.reset();
    row.timeZoneSource.reset();
    row.timeZonePending = row.location.has_value();
    // Texts that `collapseWhitespaceLower` makes equal keep the revision, so an address answer
    // already asked for still fits; a real change raises it by one and turns that answer down.
    row.addressRevision = old.addressRevision
        + (collapseWhitespaceLower(old.address) != collapseWhitespaceLower(row.address) ? 1 : 0);
    row.addressResolutionState = isValidLatLng(row.location) ? ActivityAddressResolutionState::resolved
                                                             : ActivityAddressResolutionState::unresolved;
    row.addressResolutionIssue.reset();
    rows[index] = std::move(row);

    invalidateCalculation();
    // A stop ends the leg before it and begins the leg after it, so the first stale leg is index -
    // 1: stop 3 spoils legs from 2 on, stop 0 from 0 on.
    const int stale = std::max(index - 1, 0);
    clearRowRouteFields(rows, stale);
    RouteDraftState next = m_state;
    next.rows = rows;
    next.legPolylines.clear();
    next.stopMarkers.clear();
    next.isCalculating = false;
    publish(std::move(next));
    m_cache.dropStaleLegEntries(stale);
    // With too few usable stops there is nothing to schedule, so the remains of the route are
    // cleared instead; the revision has already been raised. A caller passing false asks for
    // neither.
    if (recalculate && canRouteRows(m_state.rows))
        scheduleRecalculation(stale);
    else if (recalculate)
        clearRoute(false);
    scheduleTimeZoneResolution({index});
}

// Returns a copy and publishes nothing. The import flag, the stop plan issues and the pending toll
// legs carry over from `m_state`, so `invalidateCalculation` has to run before this is called.
RouteDraftState RouteDraftController::withRowsAndNoRoute(QList<ActivityFormRow> rows) const
{
    RouteDraftState next = m_state;
    next.rows = std::move(rows);
    next.legPolylines.clear();
    next.stopMarkers.clear();
    next.isCalculating = false;
    next.progressTitle.reset();
    next.progressDetail.reset();
    next.progressFraction.reset();
    return next;
}

void RouteDraftController::publishRowChange(QList<ActivityFormRow> rows, int fromLeg)
{
    clearRowRouteFields(rows, fromLeg);
    m_cache.dropStaleLegEntries(fromLeg);
    // Any waiting recalculation is dropped here, so a caller that wants a new route must schedule
    // it after this call, not before.
    cancelPendingRecalculation();
    invalidateCalculation();
    RouteDraftState next = withRowsAndNoRoute(std::move(rows));
    publish(std::move(next));
}

void RouteDraftController::addRow()
{
    ActivityFormRow row;
    row.stopId = newStopId();
    row.activity = ActivityType::unloading;
    row.driverDocumentRequirement = defaultDocumentRequirement(row.activity);
    // Looks backwards for the nearest row with a date. If the last row has none and the one before
    // it is on the 3rd at 14:00, the new row gets the 3rd at midnight with time type `none`; with
    // no dated row it stays undated.
    for (qsizetype i = m_state.rows.size() - 1; i >= 0; --i) {
        if (m_state.rows[i].dateTime) {
            row.dateTime = midnightOf(dateOf(*m_state.rows[i].dateTime));
            row.timeType = ActivityTimeType::none;
            break;
        }
    }
    QList<ActivityFormRow> rows = m_state.rows;
    rows.append(row);
    // No new calculation is scheduled, because the added row has no place yet; `applyStopLocation`
    // asks for one when it gets it.
    cancelPendingRecalculation();
    m_cache.clear();
    invalidateCalculation();
    clearRowRouteFields(rows, 0);
    RouteDraftState next = m_state;
    next.rows = std::move(rows);
    next.legPolylines.clear();
    next.stopMarkers.clear();
    publish(std::move(next));
}

bool RouteDraftController::removeRow(int index)
{
    // The last remaining row cannot be removed, so the list does not become empty this way.
    if (index < 0 || index >= m_state.rows.size() || m_state.rows.size() <= 1)
        return false;
    // Done while the index still names this row; its typing timer would otherwise fire for a row
    // that is gone.
    cancelRowTimer(m_state.rows[index].identity);
    QList<ActivityFormRow> rows = m_state.rows;
    rows.removeAt(index);
    // Every cached leg from the removed stop on is keyed by indices that now name other rows.
    const int stale = std::max(index - 1, 0);
    publishRowChange(std::move(rows), stale);
    if (canRouteRows(m_state.rows))
        scheduleRecalculation(stale);
    return true;
}

void RouteDraftController::replaceRows(QList<ActivityFormRow> rows, QList<StopPlanIssue> issues)
{
    // Both the delayed calculation and the typing timers belong to the rows being replaced.
    cancelPendingRecalculation();
    cancelPendingStopLookups();
    m_cache.clear();
    invalidateCalculation();
    for (ActivityFormRow& row : rows)
        row = markImportedRowResolution(std::move(row));
    RouteDraftState next = withRowsAndNoRoute(std::move(rows));
    next.importedFromDocument = true;
    next.stopPlanIssues = std::move(issues);
    publish(std::move(next));
    // Indices are collected from the published rows, since a listener may have changed the list
    // during `publish`.
    QList<int> waiting;
    for (qsizetype i = 0; i < m_state.rows.size(); ++i) {
        if (m_state.rows[i].location && !m_state.rows[i].timeZone)
            waiting.append(int(i));
    }
    scheduleTimeZoneResolution(waiting);
    if (canRouteRows(m_state.rows))
        scheduleRecalculation(0);
}

// Unlike `replaceRows`, this starts no time zone or route work and leaves each row's resolution
// state as given. An empty list is replaced by the default rows.
void RouteDraftController::replaceRowsForReview(QList<ActivityFormRow> rows, QList<StopPlanIssue> issues)
{
    cancelPendingRecalculation();
    cancelPendingStopLookups();
    m_cache.clear();
    invalidateCalculation();
    RouteDraftState next = withRowsAndNoRoute(rows.isEmpty() ? defaultActivityRows() : std::move(rows));
    next.importedFromDocument = true;
    next.stopPlanIssues = std::move(issues);
    publish(std::move(next));
}

void RouteDraftController::markRowsUnresolved(QList<ActivityFormRow> rows, const QList<int>& indices)
{
    // The indices refer to the list passed in, and those outside it are skipped. Each marked row
    // loses its place and zone but keeps its address text, and the leg figures of all rows are
    // cleared because they may rest on the lost places.
    for (int index : indices) {
        if (index < 0 || index >= rows.size())
            continue;
        ActivityFormRow& row = rows[index];
        row.addressResolutionState = ActivityAddressResolutionState::reviewRequired;
        row.addressResolutionIssue = u"place-details-unresolved"_qs;
        row.location.reset();
        row.placeId.reset();
        row.countryCode.reset();
        row.timeZone.reset();
        row.timeZoneSource.reset();
        row.timeZonePending = false;
    }
    clearRowRouteFields(rows, 0);
    m_cache.clear();
    invalidateCalculation();
    publish(withRowsAndNoRoute(std::move(rows)));
}

// Nothing is invalidated here, so the caller must pass rows whose places and order still match the
// drawn route.
void RouteDraftController::setRowsKeepingRoute(QList<ActivityFormRow> rows)
{
    RouteDraftState next = m_state;
    next.rows = std::move(rows);
    publish(std::move(next));
}

void RouteDraftController::applyRowUpdates(QList<ActivityFormRow> rows)
{
    // Taken before the new rows are published, to compare with the key afterwards. Only a
    // different key makes the route start again from leg 0; otherwise it stays.
    const QString before = m_hooks.truckAccessKey(m_state.rows);
    RouteDraftState next = m_state;
    next.rows = std::move(rows);
    publish(std::move(next));
    if (m_hooks.truckAccessKey(m_state.rows) != before && canRouteRows(m_state.rows)) {
        invalidateCalculation();
        scheduleRecalculation(0);
    }
}

void RouteDraftController::restoreFromSavedStops(QList<ActivityFormRow> rows, bool routeUsable, QList<LatLng> markers,
    QList<QList<LatLng>> legs)
{
    cancelPendingRecalculation();
    cancelPendingStopLookups();
    invalidateCalculation();
    if (!routeUsable) {
        clearRowRouteFields(rows, 0);
        markers.clear();
        legs.clear();
    }
    // Starts from an empty state, so the import flag, the stop plan issues and any route error of
    // the previous draft are gone.
    RouteDraftState next;
    next.rows = std::move(rows);
    for (const LatLng& marker : markers)
        next.stopMarkers.append(RouteStopMarker{marker, false});
    next.legPolylines = std::move(legs);
    publish(std::move(next));
    // A usable saved route is shown as stored, without look-ups. An unusable one has lost its leg
    // figures, markers and lines above, and gets time zones looked up but no calculation
    // scheduled.
    if (!routeUsable) {
        QList<int> waiting;
        for (qsizetype i = 0; i < m_state.rows.size(); ++i) {
            if (m_state.rows[i].location && !m_state.rows[i].timeZone)
                waiting.append(int(i));
        }
        scheduleTimeZoneResolution(waiting);
    }
}

void RouteDraftController::reset()
{
    cancelPendingRecalculation();
    cancelPendingStopLookups();
    // Waiting zone look-ups are kept by index, which would name the default rows once these are in
    // place.
    m_timeZoneTimer.cancel();
    m_timeZoneWaiting.clear();
    m_cache.clear();
    invalidateCalculation();
    RouteDraftState next;
    next.rows = defaultActivityRows();
    publish(std::move(next));
}

void RouteDraftController::applyRowTime(int index, ActivityFormRow row)
{
    if (index < 0 || index >= m_state.rows.size())
        return;
    // A stop may not fall on a date before the previous stop's. With that stop on the 12th, an
    // undated row gets midnight of the 12th and a row on the 10th is moved onto the 12th.
    if (const std::optional<QDate> earliest = previousStopDate(index)) {
        if (!row.dateTime) {
            row.dateTime = midnightOf(*earliest);
            row.timeType = row.timeType.value_or(ActivityTimeType::none);
        } else if (dateOf(*row.dateTime) < *earliest) {
            row.dateTime = onDate(*row.dateTime, *earliest);
        }
    }
    setRow(index, row);
    if (m_state.rows[index].dateTime) {
        // Runs on the rows as published by `setRow`, so later stops are checked against the new
        // date. It publishes only if one of them moved.
        QList<ActivityFormRow> cascaded = cascadeAppointmentDates(m_state.rows, index);
        if (cascaded != m_state.rows) {
            RouteDraftState next = m_state;
            next.rows = std::move(cascaded);
            publish(std::move(next));
        }
    }
    // Later rows are included because the cascade may have changed their dates; those without a
    // location are filtered out by `scheduleTimeZoneResolution`.
    QList<int> waiting;
    for (qsizetype i = index; i < m_state.rows.size(); ++i) {
        if (m_state.rows[i].dateTime && !m_state.rows[i].timeZone)
            waiting.append(int(i));
    }
    scheduleTimeZoneResolution(waiting);
}

bool RouteDraftController::applyStopLocation(int index, const QString& address, std::optional<QString> countryCode,
    std::optional<QString> placeId, std::optional<LatLng> position, std::optional<QString> companyName,
    bool allowInvalidCoordinates, const std::optional<Address>& savedAddress)
{
    if (index < 0 || index >= m_state.rows.size())
        return false;
    const bool valid = isValidPosition(position);
    // An unusable position is either refused, which marks the stop and returns false, or allowed,
    // which stores the address for review without a location and returns true.
    if (!allowInvalidCoordinates && !valid) {
        markStopCoordinatesInvalid(index, address);
        return false;
    }
    // Refers into `m_state`, so it must not be read after `publishRowChange` has replaced the
    // state.
    const ActivityFormRow& old = m_state.rows[index];
    cancelRowTimer(old.identity);
    ActivityFormRow row = savedAddress ? withSavedAddress(*savedAddress, old, m_state.importedFromDocument,
                                                          utcToSofiaWallTime(m_clock.now()).toDateTime())
                                       : old;
    // The lines below overwrite the address, company, place and location, so what remains of the
    // saved address is its effect on the time fields. Without a company name the row keeps its
    // own.
    row.address = address;
    row.companyName = companyName ? companyName : old.companyName;
    row.placeId = std::move(placeId);
    row.location = valid ? position : std::nullopt;
    row.countryCode = std::move(countryCode);
    row.isCityLevelLocation = false;
    row.timeZone.reset();
    row.timeZoneSource.reset();
    row.locationPicked = valid;
    // Raised even for the same text, so that an answer to earlier typing cannot overwrite the
    // chosen place.
    row.addressRevision = old.addressRevision + 1;
    row.addressResolutionState = valid ? ActivityAddressResolutionState::resolved
                                       : ActivityAddressResolutionState::reviewRequired;
    row.addressResolutionIssue = valid ? std::nullopt : std::optional<QString>(u"invalid-coordinates"_qs);
    QList<ActivityFormRow> rows = m_state.rows;
    rows[index] = std::move(row);
    const int leg = std::max(index - 1, 0);
    publishRowChange(std::move(rows), leg);
    scheduleTimeZoneResolution({index});
    if (canRouteRows(m_state.rows))
        scheduleRecalculation(leg);
    return true;
}

bool RouteDraftController::applySavedLocation(int index, const QString& address, const QString& companyName,
    const std::optional<Address>& savedAddress, std::optional<QString> placeId, std::optional<LatLng> position)
{
    // Invalid coordinates are allowed here: a saved address without a position still goes into the
    // row, marked for review, and only a wrong index returns false.
    return applyStopLocation(index, address, std::nullopt, std::move(placeId), position, companyName, true, savedAddress);
}

void RouteDraftController::markStopCoordinatesInvalid(int index, const QString& address)
{
    if (index < 0 || index >= m_state.rows.size())
        return;
    const ActivityFormRow& old = m_state.rows[index];
    cancelRowTimer(old.identity);
    // Starting from the old row keeps its company and time; the place, country and zone are
    // cleared. The stop has no location now, so no calculation is scheduled.
    ActivityFormRow row = old;
    row.address = address;
    row.placeId.reset();
    row.location.reset();
    row.countryCode.reset();
    row.isCityLevelLocation = false;
    row.timeZone.reset();
    row.timeZoneSource.reset();
    row.locationPicked = false;
    row.addressRevision = old.addressRevision + 1;
    row.addressResolutionState = ActivityAddressResolutionState::reviewRequired;
    row.addressResolutionIssue = u"invalid-coordinates"_qs;
    QList<ActivityFormRow> rows = m_state.rows;
    rows[index] = std::move(row);
    publishRowChange(std::move(rows), std::max(index - 1, 0));
}

int RouteDraftController::editStopAddressText(int index, const QString& text)
{
    if (index < 0 || index >= m_state.rows.size())
        return -1;
    const ActivityFormRow& old = m_state.rows[index];
    // The revision and identity are copied out because publishing replaces the row `old` refers
    // to, and the timer needs both later.
    const int revision = old.addressRevision + 1;
    const QString identity = old.identity;
    const bool blank = text.trimmed().isEmpty();
    ActivityFormRow row = old;
    row.address = text;
    row.addressResolutionIssue.reset();
    // Blank text has nothing to look up: the row becomes `legacy` and no timer starts.
    row.addressResolutionState = blank ? ActivityAddressResolutionState::legacy
                                       : ActivityAddressResolutionState::resolving;
    row.addressRevision = revision;
    row.locationPicked = false;
    row.timeZone.reset();
    row.timeZoneSource.reset();
    row.isCityLevelLocation = false;
    row.countryCode.reset();
    row.location.reset();
    row.placeId.reset();
    QList<ActivityFormRow> rows = m_state.rows;
    rows[index] = std::move(row);
    publishRowChange(std::move(rows), std::max(index - 1, 0));
    cancelRowTimer(identity);
    if (blank)
        return revision;
    // Each edit replaces the row's timer, so typing that gives revisions 5, 6 and 7 in quick
    // succession asks for 7 only. The identity is captured instead of the index because rows may
    // move during the wait.
    m_rowTimers.insert_or_assign(identity, m_clock.startTimer(kAddressResolutionDelay, [this, identity, revision] {
        // Erasing the entry releases this callback: keep what it needs first.
        RouteDraftController* self = this;
        const QString key = identity;
        const int wanted = revision;
        auto it = self->m_rowTimers.find(key);
        // Only a timer that has fired is erased; one still pending belongs to a newer edit.
        if (it != self->m_rowTimers.end() && !it->second.isPending())
            self->m_rowTimers.erase(it);
        self->resolveTypedRow(key, wanted);
    }));
    return revision;
}

void RouteDraftController::resolveTypedRow(const QString& identity, int revision)
{
    const int current = indexOfRow(identity);
    // The row may have been removed since the text was typed.
    if (current < 0)
        return;
    m_hooks.resolveTypedAddress(current, revision);
    // Still unplaced after the pause: the route calculation looks the address up itself.
    const ActivityFormRow& typed = m_state.rows[current];
    // A hook that answered at once has already changed the row's state and asked for its own
    // route, so this applies only while the same text is still waiting.
    if (typed.addressRevision == revision && typed.addressResolutionState == ActivityAddressResolutionState::resolving)
        calculateRoute(std::max(current - 1, 0));
}

void RouteDraftController::runPendingRouteWork()
{
    // Collected first, because `cancelRowTimer` erases from the map this loop walks.
    QList<QString> typed;
    for (const auto& [identity, timer] : m_rowTimers) {
        if (timer.isPending())
            typed.append(identity);
    }
    // The typed addresses first: a look-up that places its row asks for the route itself.
    for (const QString& identity : typed) {
        cancelRowTimer(identity);
        const int index = indexOfRow(identity);
        if (index >= 0)
            resolveTypedRow(identity, m_state.rows[index].addressRevision);
    }
    // Looked at last: a typed row that was placed has just scheduled a calculation, which runs
    // here without its delay, while one that called `calculateRoute` has cancelled this timer, so
    // no second run follows.
    if (m_recalcTimer.isPending())
        calculateRoute(m_pendingLeg.value_or(0));
}

bool RouteDraftController::isRouteWorkPending() const
{
    // A route counts as unfinished while tolls are still being estimated or typed text is waiting
    // out its pause. Waiting time zone look-ups are not counted.
    if (m_state.isCalculating || !m_state.pendingTollLegs.isEmpty() || m_recalcTimer.isPending())
        return true;
    return std::any_of(m_rowTimers.cbegin(), m_rowTimers.cend(), [](const auto& entry) { return entry.second.isPending(); });
}

void RouteDraftController::applyTypedAddressResolution(const QString& identity, int revision, const QString& text,
    const AddressResolution& found)
{
    const int index = indexOfRow(identity);
    if (index < 0)
        return;
    const ActivityFormRow& old = m_state.rows[index];
    // The answer must fit both the revision and the text. If revision 7 was asked for and the row
    // is now at 8, it is dropped without a trace.
    if (old.addressRevision != revision || collapseWhitespaceLower(old.address) != collapseWhitespaceLower(text))
        return;
    const bool usable = isResolvedWithCoordinates(found);
    // The route calculation started after the typing pause looks the same address up and leaves
    // it for review with its own reason: an answer without a place neither races it nor replaces
    // what it found, whichever of the two ends first.
    if (!usable && (m_state.isCalculating || old.addressResolutionState != ActivityAddressResolutionState::resolving))
        return;
    ActivityFormRow row = old;
    // Only a place with coordinates replaces what was typed; an answer without them leaves the
    // typed text for review and keeps none of its place.
    if (usable && found.formattedAddress && !found.formattedAddress->trimmed().isEmpty())
        row.address = *found.formattedAddress;
    row.placeId = usable ? found.placeId : std::nullopt;
    row.location = usable ? std::optional<LatLng>(LatLng{*found.lat, *found.lng}) : std::nullopt;
    row.countryCode = usable ? found.countryCode : std::nullopt;
    row.isCityLevelLocation = usable && found.isCityLevelLocation;
    row.locationPicked = false;
    row.timeZone.reset();
    row.timeZoneSource.reset();
    row.addressResolutionState = usable ? ActivityAddressResolutionState::resolved : ActivityAddressResolutionState::reviewRequired;
    row.addressResolutionIssue = usable ? std::nullopt
                                        : std::optional<QString>(found.errorKey.value_or(QString::fromLatin1(kAddressNotResolvedIssue)));
    QList<ActivityFormRow> rows = m_state.rows;
    rows[index] = std::move(row);
    const int leg = std::max(index - 1, 0);
    // The address revision is left alone, since this completes the current text and is not a new
    // edit.
    publishRowChange(std::move(rows), leg);
    if (!usable)
        return;
    scheduleTimeZoneResolution({index});
    const bool resolving = std::any_of(m_state.rows.cbegin(), m_state.rows.cend(),
        [](const ActivityFormRow& r) { return r.addressResolutionState == ActivityAddressResolutionState::resolving; });
    // While another typed row is still resolving, the calculation waits; the answer that places
    // the last of them schedules it.
    if (!resolving && canRouteRows(m_state.rows))
        scheduleRecalculation(leg);
}

void RouteDraftController::moveRow(int from, int slot)
{
    const int n = int(m_state.rows.size());
    const int to = finalIndexForSlot(from, slot, n);
    // A negative index ends the call before anything has changed.
    if (to < 0)
        return;
    QList<ActivityFormRow> rows = m_state.rows;
    rows.move(from, to);
    m_cache.clear();
    // Clears the leg into the moved range, the legs inside it and the one leaving it. Moving row 1
    // to 3 among 5 rows clears rows 0 to 3; row 4 is last and has no next leg, and a start of -1
    // is skipped.
    for (int j = std::min(from, to) - 1; j <= std::max(from, to); ++j) {
        if (j < 0 || j >= n - 1)
            continue;
        rows[j].distanceToNext.reset();
        rows[j].timeToNext.reset();
        rows[j].tollCostToNext.reset();
        rows[j].tollsByCountry.reset();
    }
    cancelPendingRecalculation();
    invalidateCalculation();
    RouteDraftState next = withRowsAndNoRoute(std::move(rows));
    publish(std::move(next));
    if (canRouteRows(m_state.rows))
        scheduleRecalculation(std::min(from, to));
}

void RouteDraftController::scheduleTimeZoneResolution(const QList<int>& indices)
{
    for (int index : indices) {
        if (index < 0 || index >= m_state.rows.size())
            continue;
        const ActivityFormRow& row = m_state.rows[index];
        // Rows without a location cannot be looked up and those with a zone need no look-up, so
        // callers may pass indices freely.
        if (row.location && !row.timeZone)
            m_timeZoneWaiting.insert(index);
    }
    if (m_timeZoneWaiting.isEmpty())
        return;
    // Calls made within the delay share one set: {2} followed by {0, 2} reaches the hook once as
    // 0, 2. The set is emptied before the hook runs, so rows queued by the hook wait for a new
    // timer.
    m_timeZoneTimer = m_clock.startTimer(kTimeZoneDelay, [this] {
        QList<int> waiting(m_timeZoneWaiting.cbegin(), m_timeZoneWaiting.cend());
        m_timeZoneWaiting.clear();
        std::sort(waiting.begin(), waiting.end());
        m_hooks.resolveTimeZones(waiting);
    });
}

void RouteDraftController::cancelRowTimer(const QString& identity)
{
    // Erasing the entry destroys the timer, which is what stops it; an identity without one is
    // ignored.
    m_rowTimers.erase(identity);
}

void RouteDraftController::cancelPendingStopLookups()
{
    // Stops only look-ups still waiting out the typing pause. An answer already asked for is
    // turned down by `applyTypedAddressResolution` once its row is gone or its revision has moved
    // on.
    m_rowTimers.clear();
}

} // namespace quorvane
