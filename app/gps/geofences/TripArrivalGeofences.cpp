/*
 * Turns the stops of a work order into geofence plans and has backend procedures replace or end
 * the geofences built from them. A sync first decides whether the order may have geofences at all;
 * if not, it only ends the old ones, otherwise it checks the truck's GPS link, selects and names
 * the stops and sends the plans to the rebuild. A stop's index in the trip ties plan, link row and
 * switch-off together, so it must mean the same stop throughout. The coroutines that change links
 * copy the callback before they first suspend and report through that copy.
 */
#include "gps/geofences/TripArrivalGeofences.h"

#include "core/backend/BackendClient.h"
#include "core/enums/EnumSupport.h"
#include "core/models/RecordJson.h"
#include "core/models/RecordLists.h"
#include "core/runtime/AppErrors.h"
#include "gps/geofences/GeofenceRepository.h"

#include <QStringList>

namespace quorvane {

namespace {

using namespace Qt::Literals::StringLiterals;

const QString kLinks = u"trip_geofence_links"_s;

// The English word of a kind in names, and in descriptions; none for a kind without geofences.
std::optional<std::pair<QString, QString>> kindWords(TripActivityType type)
{
    switch (type) {
    case TripActivityType::loading:
        return std::pair{u"Loading"_s, u"loading"_s};
    case TripActivityType::unloading:
        return std::pair{u"Unloading"_s, u"unloading"_s};
    case TripActivityType::midpoint:
        return std::pair{u"Midpoint"_s, u"midpoint"_s};
    default:
        return std::nullopt;
    }
}

// Kinds outside these three are never chosen, so selectArrivalGeofenceStops drops them whatever
// the settings say.
bool chosen(TripActivityType type, const TripArrivalGeofenceSettings& settings)
{
    switch (type) {
    case TripActivityType::loading:
        return settings.loading;
    case TripActivityType::unloading:
        return settings.unloading;
    case TripActivityType::midpoint:
        return settings.midpoint;
    default:
        return false;
    }
}

// A missing column and a JSON null both pass; a number, boolean, object or array throws with the
// column named.
void requireTextOrNull(const Json& row, const char* key)
{
    const auto found = row.find(key);
    if (found != row.end() && !found->is_null() && !found->is_string())
        throw ArgumentError(u"Link %1 must be text"_s.arg(QString::fromLatin1(key)));
}

QList<TripGeofenceLink> linksFrom(const Json& rows)
{
    return records::listFromJsonOrNone<TripGeofenceLink>(rows);
}

} // namespace

QString shortAddressForGeofenceName(const QString& address)
{
    QString base;
    // The split keeps empty parts, hence the check below: " , Main St 5, Town" yields a blank part
    // first, then "Main St 5", which is taken.
    for (const QString& part : address.split(u',')) {
        const QString trimmed = part.trimmed();
        if (!trimmed.isEmpty()) {
            base = trimmed;
            break;
        }
    }
    // Happens only when every part was blank: ",," is then used as it stands, and a blank address
    // stays empty.
    if (base.isEmpty())
        base = address.trimmed();
    // Forty characters pass whole; 41 are cut to 37 plus three dots, so the result is never longer
    // than 40.
    if (base.size() <= 40)
        return base;
    return base.left(37) + u"..."_s;
}

QList<ArrivalGeofencePlan> selectArrivalGeofenceStops(const Trip& trip, const TripArrivalGeofenceSettings& settings)
{
    QList<ArrivalGeofencePlan> plans;
    // One counter per kind: loading, unloading, loading are named Loading 1, Unloading 1, Loading
    // 2.
    int loading = 0, unloading = 0, midpoint = 0;
    for (qsizetype index = 0; index < trip.activities.size(); ++index) {
        const TripActivity& stop = trip.activities[index];
        // A stop skipped here has not been counted, so the numbers in the names run without gaps
        // even when a stop lacks a position.
        if (!stop.lat || !stop.lng || !chosen(stop.type, settings))
            continue;
        const std::optional<std::pair<QString, QString>> words = kindWords(stop.type);
        if (!words)
            continue;
        // A reference, so the increment below lands in the counter of this kind. Midpoint can be
        // the fallback because kindWords has already ruled out the other kinds.
        int& counter = stop.type == TripActivityType::loading ? loading
            : stop.type == TripActivityType::unloading        ? unloading
                                                              : midpoint;
        ++counter;
        ArrivalGeofencePlan plan;
        // The position in trip.activities, not in the plans: if stop 0 has no position, the first
        // plan carries index 1. Links are later matched to stops and switched off by this number.
        plan.activityIndex = int(index);
        plan.stop = stop;
        // With all arguments given as text in one call, Qt fills the markers in a single pass, so
        // a "%1" inside an address stays as it is. Chained calls would replace it.
        plan.name = u"WO %1 \u2022 %2 %3 \u2022 %4"_s.arg(trip.tripNumber, words->first, QString::number(counter),
            shortAddressForGeofenceName(stop.address));
        plan.description =
            u"Order arrival geofence for work order %1 %2 stop %3"_s.arg(trip.tripNumber, words->second, QString::number(counter));
        plans.append(plan);
    }
    return plans;
}

Json arrivalGeofencePlansJson(const QList<ArrivalGeofencePlan>& plans, const TripArrivalGeofenceSettings& settings,
    const QString& truckId)
{
    GeofenceAlertSettings alerts;
    alerts.alertOnEnter = true;
    alerts.alertOnExit = false;
    alerts.pushNotification = settings.pushNotification;
    alerts.emailNotification = settings.emailNotification;
    // With e-mail off, sender and recipients keep the record's defaults, even if the settings
    // still hold some.
    if (settings.emailNotification) {
        alerts.emailSenderUserId = settings.emailSenderUserId;
        alerts.notifyEmails = settings.notifyEmails;
    }
    const Json alertJson = records::toJson(alerts);
    // Starts as an array so that no plans are sent as an empty list, not as null; the sync relies
    // on this when the truck has no GPS link.
    Json out = Json::array();
    for (const ArrivalGeofencePlan& plan : plans) {
        // The position is dereferenced unchecked: plans must come from selectArrivalGeofenceStops,
        // which lets through only stops with both coordinates.
        out.push_back(Json{{"activity_index", plan.activityIndex}, {"activity_type", enumName(plan.stop.type).toStdString()},
            {"name", plan.name.toStdString()}, {"description", plan.description.toStdString()}, {"lat", *plan.stop.lat},
            {"lng", *plan.stop.lng}, {"radius", settings.radiusMeters}, {"truck_id", truckId.toStdString()},
            {"alert_settings", alertJson}});
    }
    return out;
}

void TripGeofenceLink::jsonNotAnObject(const Json&)
{
    throw ArgumentError(u"A link row must be an object"_s);
}

QCoro::Task<QList<TripGeofenceLink>> TripGeofenceLinkRepository::fetchTripLinks(QString tripId)
{
    const Json rows = co_await m_client.from(kLinks).select(u"*"_s).eq(u"trip_id"_s, tripId).execute();
    co_return linksFrom(rows);
}

QCoro::Task<QList<TripGeofenceLink>> TripGeofenceLinkRepository::fetchLinksOfTrips(QStringList tripIds)
{
    if (tripIds.isEmpty())
        co_return QList<TripGeofenceLink>();
    QList<RestValue> ids;
    for (const QString& id : std::as_const(tripIds))
        ids.append(id);
    const Json rows = co_await m_client.from(kLinks).select(u"*"_s).in(u"trip_id"_s, ids).execute();
    co_return linksFrom(rows);
}

QCoro::Task<int> TripGeofenceLinkRepository::deactivateLinks(QString tripId, std::optional<int> stopIndex)
{
    Json arguments = Json::object();
    arguments["p_trip_id"] = tripId.toStdString();
    // The test is on the optional, not on its value, so stop 0 is sent as 0. Without a stop the
    // argument goes out as an explicit null, which stands for the whole work order.
    arguments["p_activity_index"] = stopIndex ? Json(*stopIndex) : Json();
    const Json answer = co_await m_client.rpc(u"deactivate_trip_arrival_geofences"_s, std::move(arguments)).execute();
    // An answer that is no integer counts as no links switched off; it raises no error.
    co_return answer.is_number_integer() ? answer.get<int>() : 0;
}

QCoro::Task<QList<QString>> TripGeofenceLinkRepository::rebuild(QString tripId, Json plans)
{
    Json arguments = Json::object();
    arguments["p_trip_id"] = tripId.toStdString();
    arguments["p_plans"] = std::move(plans);
    const Json answer = co_await m_client.rpc(u"rebuild_trip_arrival_geofences"_s, std::move(arguments)).execute();
    QList<QString> ids;
    // Entries that are not text are passed over, and an answer that is no array gives an empty
    // list, so the caller's count covers only ids that could be read.
    if (answer.is_array()) {
        for (const Json& id : answer) {
            if (id.is_string())
                ids.append(QString::fromStdString(id.get<std::string>()));
        }
    }
    co_return ids;
}

TripArrivalGeofenceSettings defaultArrivalGeofenceSettings()
{
    return TripArrivalGeofenceSettings::jsonDefaults();
}

TripArrivalGeofenceService::TripArrivalGeofenceService(BackendClient& client, std::function<void()> changed)
    : m_client(client), m_changed(std::move(changed))
{
}

// Static and given the callback, so it touches no member and can run after the service is gone.
// Calling an empty std::function would throw, hence the test.
void TripArrivalGeofenceService::notifyChanged(const std::function<void()>& changed)
{
    if (changed)
        changed();
}

TripArrivalGeofenceService::~TripArrivalGeofenceService() = default;

QCoro::Task<ArrivalGeofenceSyncResult> TripArrivalGeofenceService::syncArrivalGeofences(Trip trip)
{
    const TripArrivalGeofenceSettings settings = trip.arrivalGeofenceSettings.value_or(defaultArrivalGeofenceSettings());
    // Trimmed so that a truck id of spaces counts as no truck and leads to the switch-off below.
    const QString truckId = trip.truckId.value_or(QString()).trimmed();
    const bool wanted = settings.enabled && trip.status != u"completed" && trip.status != u"cancelled" && !truckId.isEmpty();
    // The service ends with the account: the links are written through the client, which outlives
    // it, and the listener is the frame's own copy.
    TripGeofenceLinkRepository links(m_client);
    const std::function<void()> changed = m_changed;
    ArrivalGeofenceSyncResult result;
    if (!wanted) {
        QCoro::Task<int> ending = links.deactivateLinks(trip.id, std::nullopt);
        co_await std::move(ending);
        notifyChanged(changed);
        co_return result;
    }
    // The last use of the service itself: after this await only locals, parameters and static or
    // free functions are used, so the service may end while the request runs.
    QCoro::Task<bool> checking = hasActiveTruckProviderLink(truckId);
    const bool linked = co_await std::move(checking);
    // Without a GPS link the rebuild switches the old set off and builds none.
    QList<ArrivalGeofencePlan> plans;
    if (linked)
        plans = selectArrivalGeofenceStops(trip, settings);
    result.removedForMissingGpsLink = !linked;
    QCoro::Task<QList<QString>> rebuilding = links.rebuild(trip.id, arrivalGeofencePlansJson(plans, settings, truckId));
    const QList<QString> built = co_await std::move(rebuilding);
    // Counts the ids the backend answered with, not the plans sent.
    result.built = int(built.size());
    notifyChanged(changed);
    co_return result;
}

QCoro::Task<int> TripArrivalGeofenceService::deactivateTripGeofences(QString tripId)
{
    TripGeofenceLinkRepository links(m_client);
    const std::function<void()> changed = m_changed;
    QCoro::Task<int> ending = links.deactivateLinks(tripId, std::nullopt);
    const int ended = co_await std::move(ending);
    notifyChanged(changed);
    co_return ended;
}

// Ends the links stop by stop, then sweeps the whole work order once. The index sent is the
// position in the given list, so the list must be in the order the geofences were planned from.
QCoro::Task<void> TripArrivalGeofenceService::releaseStopGeofences(QString tripId, QList<TripActivity> stops)
{
    TripGeofenceLinkRepository links(m_client);
    const std::function<void()> changed = m_changed;
    for (qsizetype index = 0; index < stops.size(); ++index) {
        // No geofence is ever planned for such a kind, so the request is saved; the index still
        // advances.
        if (!kindWords(stops[index].type))
            continue;
        QCoro::Task<int> ending = links.deactivateLinks(tripId, int(index));
        co_await std::move(ending);
    }
    // Catches links whose index matches none of the stops given, for instance after the list
    // became shorter. Listeners are told once, after the sweep, not per stop.
    QCoro::Task<int> rest = links.deactivateLinks(tripId, std::nullopt);
    co_await std::move(rest);
    notifyChanged(changed);
}

QCoro::Task<bool> TripArrivalGeofenceService::hasActiveTruckProviderLink(QString truckId)
{
    const Json row = co_await m_client.from(u"gps_truck_provider_links"_s)
                         .select(u"id"_s)
                         .eq(u"truck_id"_s, truckId)
                         .eq(u"is_active"_s, true)
                         .maybeSingle()
                         .execute();
    co_return row.is_object();
}

} // namespace quorvane

namespace quorvane::records {

using namespace Qt::Literals::StringLiterals;

// trip_id, read with the row's columns checked first: its id and the texts it does not keep too.
template <typename Dependent>
struct JsonForm<TripGeofenceLink::RowForm, Dependent> {
    // Belongs to tripId, the first entry of jsonFields. The id is required although the record
    // does not keep it; the columns after it may be missing or null.
    static void read(const Json& row, QString& out)
    {
        const auto id = row.find("id");
        if (id == row.end() || !id->is_string())
            throw ArgumentError(u"Link id must be text"_s);
        // TextForm and TimeForm take their values as strings without a test of their own and
        // depend on this one.
        for (const char* key : {"trip_id", "geofence_id", "company_id", "truck_id", "activity_type", "triggered_at"})
            requireTextOrNull(row, key);
        const auto active = row.find("is_active");
        if (active != row.end() && !active->is_null() && !active->is_boolean())
            throw ArgumentError(u"Link is_active must be a boolean"_s);
        const auto trip = row.find("trip_id");
        out = trip != row.end() && trip->is_string() ? QString::fromStdString(trip->get<std::string>()) : QString();
    }
};

// Checked as text or null with the row.
template <typename Dependent>
struct JsonForm<TripGeofenceLink::TextForm, Dependent> {
    static Json write(const QString& text) { return text.toStdString(); }
    static void read(const Json& value, QString& out) { out = QString::fromStdString(value.get<std::string>()); }
    static void absent(QString& out) { out.clear(); }
};

template <typename Dependent>
struct JsonForm<TripGeofenceLink::IndexForm, Dependent> {
    static Json write(int index) { return index; }
    static void read(const Json& value, int& out)
    {
        // A fraction is refused, and so is 2.0, which JSON holds as a floating-point number.
        if (!value.is_number_integer())
            throw ArgumentError(u"Link activity_index must be a whole number"_s);
        out = value.get<int>();
    }
    static void absent(int& out) { out = 0; }
};

// An empty or unreadable time is none.
template <typename Dependent>
struct JsonForm<TripGeofenceLink::TimeForm, Dependent> {
    static Json write(const std::optional<Instant>& time) { return time ? Json(time->toIsoUtc().toStdString()) : Json(); }
    static void read(const Json& value, std::optional<Instant>& out)
    {
        const QString stamp = QString::fromStdString(value.get<std::string>());
        // Empty text is settled here and never reaches the parser.
        out = stamp.isEmpty() ? std::nullopt : Instant::parseIso(stamp);
    }
};

} // namespace quorvane::records

// Has to stay below the JsonForm specialisations: they must be declared before the instantiation
// uses them.
QUORVANE_RECORD_JSON_INSTANTIATE(quorvane::TripGeofenceLink)
