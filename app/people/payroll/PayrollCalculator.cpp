/*
 * Works out what a worker is owed for a pay period, together with the evidence behind it.
 * PayrollCalculator::calculate gathers the trips, then the bonuses, then the distance from
 * tachograph records or GPS odometers, and turns them into earnings and a JSON snapshot. The free
 * functions date and filter trips, tidy truck assignments and judge odometer readings. Periods run
 * from the start of the first day to the start of the day after the last, in Sofia time. The
 * object may end while a task is suspended, so methods that use members after an await check a
 * lifetime ticket first.
 */
#include "people/payroll/PayrollCalculator.h"

#include "core/backend/BackendClient.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/Clock.h"
#include "core/runtime/OwnerGone.h"
#include "core/util/ExactMoney.h"
#include "core/util/SofiaTime.h"
#include "domain/gps/GpsAccountRegistry.h"
#include "domain/workers/AdvanceWorkspace.h"
#include "partners/api/GpsLoadingVisitService.h"
#include "people/payroll/PayrollRepository.h"
#include "work_orders/api/TripsRepository.h"

#include <QDateTime>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace quorvane {
namespace {

// 3,600,000,000 doesn't fit a signed 32-bit integer, hence the LL.
constexpr std::int64_t kMicrosPerHour = 3600LL * 1000000;

// The label a stored tachograph distance shows for where it came from.
QString tachoSourceLabel(const QString& sourceType)
{
    // A source type that isn't listed still gets a label, so its distance is never shown without
    // an origin.
    static const QHash<QString, QString> labels{{u"ddd"_qs, u"DDD file"_qs}, {u"legacy_parsed"_qs, u"Legacy DDD import"_qs},
        {u"range_gps"_qs, u"RangeGPS API"_qs}, {u"eurowag"_qs, u"Eurowag API"_qs}, {u"advance_gps"_qs, u"AdvanceGPS API"_qs},
        {u"telemetry"_qs, u"GPS telemetry"_qs}};
    return labels.value(sourceType, u"Unknown source"_qs);
}

QString odometerSourceLabel(GpsProvider provider)
{
    switch (provider) {
    case GpsProvider::rangeGps:
        return u"RangeGPS odometer"_qs;
    case GpsProvider::eurowag:
        return u"Eurowag odometer"_qs;
    case GpsProvider::advanceGps:
        return u"AdvanceGPS odometer"_qs;
    }
    // Reached by a provider value that has no case above.
    return u"GPS odometer"_qs;
}

Json reasonOnly(std::string reason)
{
    // For findings that carry no truck or dates: no assignment at all, or one that overlaps
    // another.
    Json segment = Json::object();
    segment["reason"] = std::move(reason);
    return segment;
}

// The registry's signed-in client of the stored login `loginId` (the id a link names): the client of
// the one enabled account that stands for it (`loginIds`: registry account id -> login id); none
// unless exactly one does.
GpsProviderClient* clientForLogin(const GpsAccountRegistry& registry, const QHash<QString, QString>& loginIds, const QString& loginId)
{
    // Several registry accounts can stand for the same login, so the map is searched by value and
    // all matches are collected.
    QStringList accounts;
    for (auto it = loginIds.cbegin(); it != loginIds.cend(); ++it) {
        if (it.value() == loginId)
            accounts.append(it.key());
    }
    // With two matches the choice would be arbitrary, so the answer is null, as with no match;
    // callers must test for it.
    return accounts.size() == 1 ? registry.clientForAccount(accounts.first()) : nullptr;
}

std::string iso(const Instant& instant)
{
    return instant.toUtc().toIsoUtc().toStdString();
}

std::optional<Instant> instantOf(const Json& value)
{
    // Null, a missing value and unreadable text all give none. The callers decide what that means:
    // an error for an assignment's start, "still open" for its end.
    if (!value.is_string())
        return std::nullopt;
    std::optional<Instant> parsed = Instant::parseIso(QString::fromStdString(value.get<std::string>()));
    if (parsed)
        return parsed->toUtc();
    return std::nullopt;
}

} // namespace

// Collects the ids page by page, then loads the trips and filters them again by their payroll
// date. `client` and `trips` are references used across suspensions, so both must outlive the
// task.
QCoro::Task<QList<Trip>> getCompletedTripsForPayroll(BackendClient& client, TripsRepository& trips, QString workerId,
                                                     QDate periodStart, QDate periodEnd)
{
    requirePeriodOrder(periodStart, periodEnd);
    co_await trips.ensureEncryptionReady();
    QList<QString> ids;
    std::optional<QString> cursor;
    // Ends on an empty page, not on a short one: 1200 trips in pages of 500, 500 and 200 take a
    // fourth call that returns nothing.
    for (;;) {
        Json arguments = Json::object();
        arguments["p_driver_id"] = workerId.toStdString();
        arguments["p_period_start"] = formatIsoDate(periodStart).toStdString();
        arguments["p_period_end"] = formatIsoDate(periodEnd).toStdString();
        // Null asks for the first page; after that, the last id received marks where the next page
        // begins.
        arguments["p_after_id"] = cursor ? Json(cursor->toStdString()) : Json();
        arguments["p_limit"] = 500;
        const Json page = co_await client.rpc(u"get_completed_trips_for_payroll"_qs, std::move(arguments)).select(u"id"_qs).execute();
        if (!page.is_array())
            throw FormatError(u"Payroll trips answered without a list"_qs);
        if (page.empty())
            break;
        for (const Json& row : page)
            ids.append(QString::fromStdString(row.value("id", std::string())));
        const QString last = ids.last();
        // A page that ends on the same id as the one before would repeat forever, so it's an
        // error. On the first page the cursor is empty and can't match.
        if (cursor == last)
            throw StateError(u"Payroll trip pagination did not advance"_qs);
        cursor = last;
    }
    QList<Trip> found = co_await trips.fetchTripsByIds(ids);
    // payrollTripsWithinPeriod has the last word on which trips belong to the period, and sorts
    // them.
    co_return payrollTripsWithinPeriod(std::move(found), periodStart, periodEnd);
}

QList<Trip> payrollTripsWithinPeriod(QList<Trip> trips, QDate periodStart, QDate periodEnd)
{
    const Instant from = sofiaDayStartUtc(periodStart);
    // The end is exclusive: for 1 to 30 June, trips count up to, but not at, the start of 1 July.
    const Instant until = sofiaDayStartUtc(periodEnd.addDays(1));
    QList<std::pair<Instant, Trip>> dated;
    for (Trip& trip : trips) {
        // The moment is taken before the trip is moved into the list, and kept beside it so that
        // sorting doesn't derive it again.
        const Instant moment = sofiaToUtc(payrollTripDate(trip));
        if (!(moment < from) && moment < until)
            dated.append({moment, std::move(trip)});
    }
    // Stable, so trips with the same moment keep the order they came in.
    std::stable_sort(dated.begin(), dated.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<Trip> kept;
    for (auto& [moment, trip] : dated)
        kept.append(std::move(trip));
    return kept;
}

// The moment that decides which period pays for a trip. The last reached unloading wins, then the
// earliest loading whether reached or not, then the trip's creation. With unloadings planned for
// 28 June and 2 July, the second completed on 3 July, the trip is dated 3 July; if the second was
// never reached, the first one's time in June decides.
Instant payrollTripDate(const Trip& trip)
{
    const TripActivity* latest = nullptr;
    const TripActivity* earliestLoading = nullptr;
    for (const TripActivity& stop : trip.activities) {
        const bool reached = stop.completedAt || stop.confirmedArrivalAt || stop.enteredGeofenceAt;
        // "Latest" goes by the planned time, not by when the stop was reached; of two with equal
        // times the first in the list stays.
        if (stop.type == TripActivityType::unloading && reached && (!latest || stop.dateTime > latest->dateTime))
            latest = &stop;
        if (stop.type == TripActivityType::loading && (!earliestLoading || stop.dateTime < earliestLoading->dateTime))
            earliestLoading = &stop;
    }
    // Completion is preferred to confirmed arrival, and that to entering the geofence. The stop
    // was chosen for having at least one of them.
    if (latest)
        return latest->completedAt.value_or(latest->confirmedArrivalAt.value_or(latest->enteredGeofenceAt.value_or(latest->dateTime)));
    if (earliestLoading)
        return earliestLoading->dateTime;
    return trip.createdAt;
}

// Distances are stored in metres: 412500 gives 412.5 km. A stored 0 or a negative value counts as
// unknown and passes on to the next source, ending with the legs between stops.
double tripPayrollDistanceKm(const Trip& trip)
{
    if (trip.actualDistance && *trip.actualDistance > 0)
        return *trip.actualDistance / 1000;
    if (trip.totalDistance && *trip.totalDistance > 0)
        return *trip.totalDistance / 1000;
    double metres = 0;
    for (const TripActivity& stop : trip.activities) {
        if (stop.distanceToNext > 0)
            metres += stop.distanceToNext;
    }
    return metres / 1000;
}

// Sorts the spans by start, cuts them to the period and joins neighbours of the same truck. One
// truck from 1 to 10 June and again from 10 to 20 June becomes a single span from 1 to 20 June.
// Overlaps between different trucks are left in for resolveTruckDistance to report.
QList<TruckAssignmentSpan> mergeTruckAssignments(QList<TruckAssignmentSpan> spans, Instant periodStart, Instant periodEnd)
{
    std::stable_sort(spans.begin(), spans.end(), [](const TruckAssignmentSpan& a, const TruckAssignmentSpan& b) { return a.start < b.start; });
    QList<TruckAssignmentSpan> merged;
    for (TruckAssignmentSpan span : spans) {
        span.start = std::max(span.start, periodStart);
        span.end = std::min(span.end, periodEnd);
        // Cutting can leave nothing of a span that lies outside the period, or one that was empty
        // from the start.
        if (!(span.start < span.end))
            continue;
        if (!merged.isEmpty() && merged.last().truckId == span.truckId && span.start <= merged.last().end) {
            // The larger end is kept, since a span lying wholly inside the previous one must not
            // shorten it.
            merged.last().end = std::max(merged.last().end, span.end);
            continue;
        }
        merged.append(span);
    }
    return merged;
}

// Refuses readings that can't be real: values that are negative or not finite, an odometer running
// backwards, or an average above 200 km/h. 8000 km in 40 hours is exactly 200 and passes; 9000 km
// gives 225 and doesn't.
bool isPlausibleOdometerSummary(const GpsOdometerSummary& summary)
{
    if (!std::isfinite(summary.distanceKm) || summary.distanceKm < 0 || !std::isfinite(summary.startKm) || summary.startKm < 0
        || !std::isfinite(summary.endKm) || summary.endKm < summary.startKm)
        return false;
    const std::int64_t micros = summary.to.toUtc().microsSinceEpoch() - summary.from.toUtc().microsSinceEpoch();
    // Checked before the division below, which needs a time span above zero.
    if (micros <= 0)
        return false;
    return summary.distanceKm / (double(micros) / kMicrosPerHour) <= 200;
}

bool isWithinReadingWindow(const Instant& reading, const Instant& bound)
{
    // Either side of the bound is fine, and exactly two hours still counts.
    return std::llabs(reading.toUtc().microsSinceEpoch() - bound.toUtc().microsSinceEpoch()) <= 2 * kMicrosPerHour;
}

// Called after an await and before the next use of a member; the ticket has to be taken before the
// first suspension, while the object surely exists.
void PayrollCalculator::throwIfEnded(const AsyncGuard::Ticket& alive)
{
    if (!alive)
        throw OwnerGoneError();
}

PayrollCalculator::PayrollCalculator(BackendClient& client, PayrollRepository& payroll, PayrollTripSource trips,
                                     GpsFleetLinkRepository& links, GpsAccountRegistry& registry, const Clock& clock)
    : m_client(client), m_payroll(payroll), m_trips(std::move(trips)), m_links(links), m_registry(registry), m_clock(clock)
{
}

QCoro::Task<TachoDistanceEvidence> PayrollCalculator::loadTachoDistances(QDate periodStart, QDate periodEnd, QString workerId)
{
    // Bound before the first suspension; from there on the method reads no member, which is why it
    // takes no ticket.
    BackendClient& client = m_client;
    TachoDistanceEvidence evidence;
    evidence.expectedDays = countPeriodDays(periodStart, periodEnd);
    const Json subjects = co_await client.from(u"tacho_subjects"_qs).select(u"id"_qs).eq(u"worker_id"_qs, workerId).execute();
    // A worker may have several tachograph subjects; the records of all of them are added up.
    QList<RestValue> ids;
    for (const Json& row : subjects) {
        if (row.contains("id") && row["id"].is_string())
            ids.append(QString::fromStdString(row["id"].get<std::string>()));
    }
    // Without a subject there is nothing to ask for, and the result carries just the expected
    // number of days.
    if (ids.isEmpty())
        co_return evidence;
    const Json rows = co_await client.from(u"tacho_effective_distance_records"_qs)
                          .select(u"record_date, distance_km, source_type, coverage_status:distance_coverage_status"_qs)
                          .in(u"subject_id"_qs, ids)
                          .gte(u"record_date"_qs, formatIsoDate(periodStart))
                          .lte(u"record_date"_qs, formatIsoDate(periodEnd))
                          .execute();
    // A set, because two records of the same date both add their kilometres but cover one day.
    QSet<QString> days;
    bool allComplete = true;
    for (const Json& row : rows) {
        // A row without a usable distance is passed over. Its day then stays uncovered unless
        // another record has it, which keeps the period from being complete. A distance of 0 is
        // valid evidence.
        const Json distance = row.value("distance_km", Json());
        if (!distance.is_number() || !std::isfinite(distance.get<double>()) || distance.get<double>() < 0)
            continue;
        evidence.hasEvidence = true;
        evidence.distanceKm += distance.get<double>();
        days.insert(QString::fromStdString(row.value("record_date", std::string())));
        const QString label = tachoSourceLabel(QString::fromStdString(row.value("source_type", std::string())));
        if (!evidence.sourceLabels.contains(label))
            evidence.sourceLabels.append(label);
        // A day whose distance is known only in part keeps the whole period from being complete.
        const Json coverage = row.value("coverage_status", Json());
        allComplete = allComplete && coverage.is_string() && coverage.get<std::string>() == "complete";
    }
    evidence.coveredDays = days.size();
    // A period of 30 days with records for 29 isn't complete, even if all of those are.
    evidence.complete = evidence.hasEvidence && allComplete && evidence.coveredDays >= evidence.expectedDays;
    co_return evidence;
}

// Finds the trucks the worker had in the period and adds up their odometer distances, one JSON
// segment per span with its figures or the reason it has none. One failed span doesn't stop the
// rest: the sum goes on and the result ends as partial. The arguments are taken by value so that
// they survive the suspensions.
QCoro::Task<GpsDistanceEvidence> PayrollCalculator::resolveTruckDistance(QDate periodStart, QDate periodEnd,
    std::optional<QString> reviewReason, std::optional<QString> reviewedTruckId, QString workerId)
{
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    GpsDistanceEvidence evidence;
    evidence.expectedDays = countPeriodDays(periodStart, periodEnd);
    const Instant startUtc = sofiaDayStartUtc(periodStart);
    const Instant endUtc = sofiaDayStartUtc(periodEnd.addDays(1));
    const QString reason = reviewReason.value_or(QString()).trimmed();
    // Needs both a truck and a reason that isn't blank; with either one missing, the assignment
    // history is used instead.
    const bool operatorReview = reviewedTruckId && !reviewedTruckId->isEmpty() && !reason.isEmpty();

    QList<TruckAssignmentSpan> spans;
    if (operatorReview) {
        // The operator's choice stands for the whole period, so neither gaps nor overlaps can
        // arise.
        spans.append(TruckAssignmentSpan{*reviewedTruckId, startUtc, endUtc});
    } else {
        // Together with the start condition below this picks assignments that overlap the period;
        // one that ended exactly at its start is left out.
        const QList<RestCondition> stillOpen{RestCondition::isNull(u"effective_until"_qs),
            RestCondition::gt(u"effective_until"_qs, startUtc.toIsoUtc())};
        RestQuery query = m_client.from(u"worker_truck_assignments"_qs);
        query.select(u"truck_id, effective_from, effective_until"_qs)
            .eq(u"worker_id"_qs, workerId)
            .lt(u"effective_from"_qs, endUtc.toIsoUtc())
            .anyOf(stillOpen);
        const Json rows = co_await query.execute();
        for (const Json& row : rows) {
            const std::optional<Instant> from = instantOf(row.value("effective_from", Json()));
            // Without a start the span can't be placed in the period, so the calculation stops. A
            // missing end is taken as the period's end.
            if (!from)
                throw FormatError(u"Truck assignment has no readable start"_qs);
            spans.append(TruckAssignmentSpan{QString::fromStdString(row.value("truck_id", std::string())), *from,
                instantOf(row.value("effective_until", Json())).value_or(endUtc)});
        }
    }
    spans = mergeTruckAssignments(std::move(spans), startUtc, endUtc);
    if (spans.isEmpty()) {
        evidence.segments.push_back(reasonOnly("missing_assignment_history"));
        co_return evidence;
    }

    // The query may have suspended, and the lines below use members.
    throwIfEnded(alive);
    // The links name the company's stored logins; the registry's accounts are mapped onto them.
    if (m_registry.enabledAccounts().isEmpty()) {
        co_await m_registry.signInRememberedAccounts();
        throwIfEnded(alive);
    }
    const QList<GpsTruckProviderLink> links = co_await m_links.fetchTruckProviderLinks();
    throwIfEnded(alive);
    auto mapping = m_links.storedLoginIdsOf(m_registry.enabledAccounts());
    const QHash<QString, QString> loginIds = co_await std::move(mapping);
    throwIfEnded(alive);
    // The point up to which the period has been accounted for; the spans come sorted by start.
    Instant cursor = startUtc;
    bool complete = true;
    std::optional<double> total;
    QSet<QDate> coveredDates;
    for (const TruckAssignmentSpan& span : spans) {
        // An earlier span already holds this time, and adding both could count it twice. With one
        // truck until 10 June and another from 8 to 20 June, the second is dropped whole and the
        // cursor stays at 10 June.
        if (span.start < cursor) {
            evidence.segments.push_back(reasonOnly("overlapping_assignments"));
            complete = false;
            continue;
        }
        // A gap before the span makes the result partial, but the span is still measured.
        if (cursor < span.start)
            complete = false;
        // Moves on even if the span fails below, because the failure clears `complete` by itself.
        cursor = span.end;
        Json segment = Json::object();
        segment["truck_id"] = span.truckId.toStdString();
        segment["start"] = iso(span.start);
        segment["end_exclusive"] = iso(span.end);
        segment["assignment_basis"] = std::string(operatorReview ? "operator_review" : "dated_assignment");
        if (operatorReview)
            segment["assignment_review_reason"] = reason.toStdString();
        QList<GpsTruckProviderLink> truckLinks;
        for (const GpsTruckProviderLink& link : links) {
            if (link.isActive && link.truckId == span.truckId)
                truckLinks.append(link);
        }
        // Files the segment with the facts gathered so far and the reason; each use is followed by
        // `continue`.
        const auto fail = [&](std::string why) {
            segment["reason"] = std::move(why);
            evidence.segments.push_back(segment);
            complete = false;
        };
        // With several active links there is no telling which vehicle the distance belongs to, so
        // none is used.
        if (truckLinks.size() != 1) {
            fail("missing_or_ambiguous_gps_link");
            continue;
        }
        const GpsTruckProviderLink link = truckLinks.first();
        GpsProviderClient* provider = clientForLogin(m_registry, loginIds, link.accountId);
        if (!provider) {
            fail("gps_account_not_connected");
            continue;
        }
        // A link vouches for its vehicle from its creation on. For a span from 1 June with a link
        // made on 5 June, the distance is read from 5 June and the segment is partial. An
        // operator's review sets this limit aside.
        Instant evidenceStart = span.start;
        if (!operatorReview && link.createdAt && span.start < link.createdAt->toUtc())
            evidenceStart = link.createdAt->toUtc();
        if (!(evidenceStart < span.end)) {
            fail("gps_link_not_historically_verified");
            continue;
        }
        // The span's end is exclusive, so the reading stops one microsecond before it.
        QCoro::Task<std::optional<GpsOdometerSummary>> reading = provider->odometerSummary(link.vehicleId, evidenceStart, span.end.addMicros(-1));
        const std::optional<GpsOdometerSummary> summary = co_await std::move(reading);
        // The provider's client belongs to the account's registry.
        throwIfEnded(alive);
        if (!summary || !isPlausibleOdometerSummary(*summary)) {
            fail("missing_valid_odometer");
            continue;
        }
        // Stays empty until a first valid reading, so that "no distance found" differs from 0 km
        // driven.
        total = total.value_or(0.0) + summary->distanceKm;
        // The provider of the link's stored login names the source; the serving client's otherwise.
        const QString source = odometerSourceLabel(link.provider.value_or(provider->provider()));
        if (!evidence.sourceLabels.contains(source))
            evidence.sourceLabels.append(source);
        segment["source"] = source.toStdString();
        segment["provider_account_id"] = link.accountId.toStdString();
        segment["provider_vehicle_id"] = link.vehicleId.toStdString();
        segment["distance_km"] = summary->distanceKm;
        segment["first_reading_at"] = iso(summary->from);
        segment["last_reading_at"] = iso(summary->to);
        segment["start_odometer"] = summary->startKm;
        segment["end_odometer"] = summary->endKm;
        segment["coverage_basis"] = "validated_period_odometer_endpoints";
        segment["daily_breakdown_available"] = false;
        // Both end readings must lie near the span's bounds: for a span ending at midnight, a last
        // reading at 22:30 is close enough, one at 21:30 isn't.
        const bool spanComplete = evidenceStart == span.start && isWithinReadingWindow(summary->from, evidenceStart)
                                  && isWithinReadingWindow(summary->to, span.end);
        segment["coverage"] = std::string(spanComplete ? "complete" : "partial");
        complete = complete && spanComplete;
        coveredDates.insert(sofiaCalendarDay(summary->from));
        coveredDates.insert(sofiaCalendarDay(summary->to));
        evidence.segments.push_back(std::move(segment));
    }
    evidence.distanceKm = total;
    evidence.coveredDays = coveredDates.size();
    // The cursor test catches a period whose last days no span covers; gaps before or between
    // spans have already cleared `complete`.
    const bool overall = complete && !(cursor < endUtc) && total && evidence.coveredDays >= evidence.expectedDays;
    if (!total)
        evidence.status = PayrollDistanceCoverage::missing;
    else
        evidence.status = overall ? PayrollDistanceCoverage::complete : PayrollDistanceCoverage::partial;
    co_return evidence;
}

// Counts the days on which the truck's GPS points show movement. What the operator can put right
// comes back as a message in two languages without a count; a count of 0 means the points showed
// no movement.
QCoro::Task<VehicleMovementDays> PayrollCalculator::countVehicleMovementDays(QString truckId, QDate periodStart,
                                                                            QDate periodEnd)
{
    requirePeriodOrder(periodStart, periodEnd);
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    const Json trucks = co_await m_client.from(u"trucks"_qs).select(u"id, plate_number"_qs).eq(u"id"_qs, truckId).execute();
    throwIfEnded(alive);
    if (!trucks.is_array() || trucks.empty())
        co_return VehicleMovementDays{std::nullopt, {"Truck not found", "Камионът не е намерен"}, {}};
    const Json plate = trucks[0].value("plate_number", Json());
    const QString plateText = plate.is_string() ? QString::fromStdString(plate.get<std::string>()) : QString();

    QList<GpsTruckProviderLink> truckLinks;
    const QList<GpsTruckProviderLink> links = co_await m_links.fetchTruckProviderLinks();
    throwIfEnded(alive);
    for (const GpsTruckProviderLink& link : links) {
        if (link.isActive && link.truckId == truckId)
            truckLinks.append(link);
    }
    // Neither a missing link nor several active ones name one vehicle; the plate is handed back
    // for the message.
    if (truckLinks.size() != 1)
        co_return VehicleMovementDays{std::nullopt,
            {"No GPS vehicle matches truck plate: ", "Няма GPS превозно средство, съответстващо на рег. номер: "}, plateText};
    const GpsTruckProviderLink link = truckLinks.first();
    auto mapping = m_links.storedLoginIdsOf(m_registry.enabledAccounts());
    QHash<QString, QString> loginIds = co_await std::move(mapping);
    throwIfEnded(alive);
    // Signing in is tried just when the login has no client yet. The mapping is then fetched
    // again, since the enabled accounts may have changed.
    if (!clientForLogin(m_registry, loginIds, link.accountId)) {
        co_await m_registry.signInRememberedAccounts();
        throwIfEnded(alive);
        auto again = m_links.storedLoginIdsOf(m_registry.enabledAccounts());
        loginIds = co_await std::move(again);
        throwIfEnded(alive);
    }
    // Looked up anew after the last suspension above, not kept from the earlier test, so the
    // pointer is current.
    GpsProviderClient* client = clientForLogin(m_registry, loginIds, link.accountId);
    if (!client)
        co_return VehicleMovementDays{std::nullopt,
            {"No GPS vehicles available. Please log in to GPS.", "Няма налични GPS превозни средства. Моля, влезте в GPS."}, {}};
    if (client->provider() != GpsProvider::advanceGps)
        co_return VehicleMovementDays{std::nullopt,
            {"GPS service does not support work days", "GPS услугата не поддържа работни дни"}, {}};

    GpsHistoryQuery query;
    query.vehicleId = link.vehicleId;
    query.from = sofiaDayStartUtc(periodStart);
    query.to = sofiaDayStartUtc(periodEnd.addDays(1)).addMicros(-1);
    // No member is used after this await, so no further lifetime check follows.
    const QList<GpsHistoryPoint> points = co_await client->historyPoints(std::move(query));
    // Collects dates, not points: 300 moving points on one day count as one day. Points without a
    // speed are ignored.
    QSet<QDate> moving;
    for (const GpsHistoryPoint& point : points) {
        if (point.hasSpeed && std::isfinite(point.speed) && point.speed > 0)
            moving.insert(sofiaCalendarDay(point.happens));
    }
    co_return VehicleMovementDays{qint64(moving.size()), {}, {}};
}

// The order matters: input checks come before any request, the distance before the earnings, and
// the snapshot last, as it repeats the results. `request` is held by value for the life of the
// task.
QCoro::Task<PayrollCalculation> PayrollCalculator::calculate(PayrollCalculationRequest request)
{
    requirePeriodOrder(request.periodStart, request.periodEnd);
    const double dayRate = request.worker.perDayRate.value_or(0.0);
    if (!std::isfinite(dayRate) || dayRate < 0)
        throw ArgumentError(u"Daily rate must be finite and non-negative"_qs);
    const QString workerId = request.worker.id;
    // Bound now so that the time stamp at the end doesn't go through this object, which may be
    // gone by then.
    const Clock& clock = m_clock;
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    const QList<Trip> trips = co_await m_trips(workerId, request.periodStart, request.periodEnd);
    throwIfEnded(alive);
    const QList<TripBonus> bonuses = co_await m_payroll.loadTripBonuses(workerId, request.periodStart, request.periodEnd);
    throwIfEnded(alive);

    PayrollCalculation result;
    result.workerId = workerId;
    result.totalTrips = trips.size();
    for (const Trip& trip : trips) {
        result.tripIds.append(trip.id);
        // Kept for comparison with the evidence; the pay is worked out from totalDistance.
        result.comparisonDistance += tripPayrollDistanceKm(trip);
        // Counts each unloading stop of the trip, whether or not it was marked as reached.
        result.totalDropoffs += std::count_if(trip.activities.begin(), trip.activities.end(),
            [](const TripActivity& stop) { return stop.type == TripActivityType::unloading; });
    }

    // Stays an empty list with the tachograph source, which has no segments per truck.
    Json segments = Json::array();
    if (request.source == PayrollKilometerSource::tachograph) {
        const TachoDistanceEvidence tacho = co_await loadTachoDistances(request.periodStart, request.periodEnd, workerId);
        result.totalDistance = tacho.distanceKm;
        result.hasDistanceEvidence = tacho.hasEvidence;
        result.hasCompleteCoverage = tacho.complete;
        result.sourceLabels = tacho.sourceLabels;
        result.coveredDays = tacho.coveredDays;
        result.expectedDays = tacho.expectedDays;
    } else {
        GpsDistanceEvidence gps = co_await resolveTruckDistance(request.periodStart, request.periodEnd, request.reviewReason,
            request.reviewedTruckId, workerId);
        // No distance is paid as 0 km; the flag on the next line tells the two cases apart.
        result.totalDistance = gps.distanceKm.value_or(0.0);
        result.hasDistanceEvidence = gps.distanceKm.has_value();
        result.hasCompleteCoverage = gps.status == PayrollDistanceCoverage::complete;
        result.sourceLabels = gps.sourceLabels;
        result.coveredDays = gps.coveredDays;
        result.expectedDays = gps.expectedDays;
        segments = std::move(gps.segments);
    }

    result.baseEarnings = payForDistanceAndDropoffs(result.totalDropoffs, request.worker.perKmRate, request.worker.perTripRate,
        result.totalDistance);
    // The length of the period, not the days driven: 30 days at 50.00 pay 1500.00 whatever the
    // trips say.
    result.totalDays = countPeriodDays(request.periodStart, request.periodEnd);
    result.dayEarnings = multiplyMoneyExact(double(result.totalDays), dayRate);
    std::vector<double> bonusAmounts;
    for (const TripBonus& bonus : bonuses) {
        // Amounts in different currencies can't be added, so one such bonus ends the whole
        // calculation.
        if (bonus.currency != u"EUR")
            throw StateError(u"Bonus currency must match the EUR pay period"_qs);
        bonusAmounts.push_back(bonus.amount);
    }
    result.bonuses = bonuses;
    result.bonusEarnings = sumMoneyExact(bonusAmounts);
    // Base pay of 620, day pay of 1500 and bonuses of 80 make 2200.
    const std::vector<double> parts{result.baseEarnings, result.dayEarnings, result.bonusEarnings};
    result.totalEarnings = sumMoneyExact(parts);

    Json tripIds = Json::array();
    for (const QString& id : result.tripIds)
        tripIds.push_back(id.toStdString());
    Json labels = Json::array();
    for (const QString& label : result.sourceLabels)
        labels.push_back(label.toStdString());
    const char* coverage = "missing";
    if (result.hasDistanceEvidence)
        coverage = result.hasCompleteCoverage ? "complete" : "partial";
    // buildConfirmedCalculation later overwrites some of these keys and keeps the others, so the
    // key names must stay the same in both places.
    Json snapshot = Json::object();
    snapshot["version"] = 2;
    snapshot["rates"] = Json{{"day", dayRate}, {"kilometer", request.worker.perKmRate.value_or(0.0)},
        {"dropoff", request.worker.perTripRate.value_or(0.0)}};
    snapshot["trip_ids"] = std::move(tripIds);
    snapshot["distance_source"] = request.source == PayrollKilometerSource::tachograph ? "tachograph" : "gpsOdometer";
    snapshot["source_labels"] = std::move(labels);
    snapshot["has_distance_evidence"] = result.hasDistanceEvidence;
    snapshot["has_complete_coverage"] = result.hasCompleteCoverage;
    snapshot["coverage_status"] = coverage;
    snapshot["distance_segments"] = std::move(segments);
    // Written whenever a truck was named, whichever distance source was used; the reason is null
    // if none was given.
    if (request.reviewedTruckId) {
        Json reviewed = Json::object();
        reviewed["truck_id"] = request.reviewedTruckId->toStdString();
        reviewed["reason"] = request.reviewReason ? Json(request.reviewReason->toStdString()) : Json();
        reviewed["period_start"] = formatIsoDate(request.periodStart).toStdString();
        reviewed["period_end"] = formatIsoDate(request.periodEnd).toStdString();
        snapshot["reviewed_period_truck_assignment"] = std::move(reviewed);
    }
    snapshot["covered_days"] = result.coveredDays;
    snapshot["expected_days"] = result.expectedDays;
    snapshot["day_basis"] = "calendar";
    // The figures are still as calculated; buildConfirmedCalculation sets this again from the
    // operator's inputs.
    snapshot["manual_adjustment"] = false;
    snapshot["computed_at"] = iso(clock.now());
    result.snapshot = std::move(snapshot);
    co_return result;
}

} // namespace quorvane
