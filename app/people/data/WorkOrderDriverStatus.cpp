/*
 * Loads how far the drivers of a work order have got with their route, and sends a dispatcher's
 * changes to stops and contacts. The loader returns raw JSON rows; the record forms here serve to
 * turn such a row into a DriverAssignmentStatus. Two of them read the whole row instead of one
 * column, because they need the current route version to pick the confirmations and unlock
 * requests that belong to it. Each writing call runs one procedure and returns no data, so rows
 * loaded earlier do not change.
 */
#include "people/data/WorkOrderDriverStatus.h"

#include "core/backend/BackendClient.h"
#include "core/backend/RestQuery.h"
#include "core/models/RecordJson.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/JsonReader.h"

#include <algorithm>

namespace quorvane {

namespace {

// The forms below depend on this list: `route_version_id` in the last two embeds is matched
// against the current version, and `status` of a request tells whether it is pending. Without them
// nothing would match. The name after `!` says which relation the embed follows, as the row holds
// several route version ids.
const QString kAssignmentColumns = QStringLiteral(
    "id,status,current_route_version_id,acknowledged_route_version_id,fetched_route_version_id,fetched_at,"
    "workers(name),"
    "driver_route_versions!current_route_version_id(version_number),"
    "driver_stop_confirmations(route_version_id,stop_id,activity_index,state,arrival_source,override_reason,arrival_radius_m),"
    "driver_stop_unlock_requests(route_version_id,id,stop_id,status,reason,requested_at)");

// Stands in for an embed that is missing or not a list.
const Json& noRows()
{
    // Static because a reference is returned and the callers loop over it.
    static const Json empty = Json::array();
    return empty;
}

} // namespace

} // namespace quorvane

// A JSON integer; a real, even a whole one, is of another kind.
template <typename Dependent>
struct quorvane::records::JsonForm<quorvane::DriverAssignmentStatus::IntegerOrNoneForm, Dependent> {
    static quorvane::Json write(const std::optional<qint64>& value) { return records::valueToJson(value); }
    static void read(const quorvane::Json& value, std::optional<qint64>& out)
    {
        // Unlike the stop number of an uploaded scan, a value of another kind is reported here and
        // not read as none.
        if (!value.is_number_integer())
            records::detail::throwJsonType(value, "an integer");
        out = value.get<qint64>();
    }
};

// The confirmations of the row's current route version, in their position; none without one.
template <typename Dependent>
struct quorvane::records::JsonForm<quorvane::DriverAssignmentStatus::CurrentStopsForm, Dependent> {
    static void read(const quorvane::Json& row, QList<quorvane::DriverStopConfirmation>& out)
    {
        using namespace quorvane;
        const JsonReader assignment(row);
        const std::optional<QString> current = assignment.text("current_route_version_id");
        const Json* confirmations = assignment.array("driver_stop_confirmations");
        for (const Json& element : confirmations ? *confirmations : noRows()) {
            const JsonReader stop(element);
            // `!current` is needed because two empty optionals compare equal: a confirmation
            // without a version would otherwise match a row without one.
            if (!stop.isObject() || stop.text("route_version_id") != current || !current)
                continue;
            // Converted only after the match, so a malformed confirmation of an older version
            // cannot fail the row.
            out.append(records::fromJson<DriverStopConfirmation>(element));
        }
        // Stable, so confirmations with the same activity index keep the order of the reply.
        std::stable_sort(out.begin(), out.end(),
            [](const DriverStopConfirmation& a, const DriverStopConfirmation& b) { return a.activityIndex < b.activityIndex; });
    }
};

// The pending unlock requests of the row's current route version.
template <typename Dependent>
struct quorvane::records::JsonForm<quorvane::DriverAssignmentStatus::PendingUnlocksForm, Dependent> {
    // Counts upwards without resetting, so `out` must come in as zero. With the current version
    // "v2", a pending and an approved request of "v2" and a pending one of "v1" give 1.
    static void read(const quorvane::Json& row, int& out)
    {
        using namespace quorvane;
        const JsonReader assignment(row);
        const std::optional<QString> current = assignment.text("current_route_version_id");
        const Json* requests = assignment.array("driver_stop_unlock_requests");
        for (const Json& element : requests ? *requests : noRows()) {
            const JsonReader request(element);
            if (request.isObject() && current && request.text("route_version_id") == current
                && request.textOr("status") == u"pending")
                ++out;
        }
    }
};

namespace quorvane {

// Acknowledgement is tested first and outranks fetching. With version 3 current and 2
// acknowledged, a fetched version 3 gives fetchedPending and a fetched version 2 gives waiting.
DriverAssignmentStatus::RouteLine DriverAssignmentStatus::routeLine() const
{
    if (currentRouteVersionId == acknowledgedRouteVersionId)
        return RouteLine::acknowledged;
    return fetchedRouteVersionId == currentRouteVersionId ? RouteLine::fetchedPending : RouteLine::waiting;
}

// Returns copies in the order of `stops`; the state must match exactly, case included.
QList<DriverStopConfirmation> DriverAssignmentStatus::stopsInState(const QString& state) const
{
    QList<DriverStopConfirmation> result;
    for (const DriverStopConfirmation& stop : stops) {
        if (stop.state == state)
            result.append(stop);
    }
    return result;
}

void DriverAssignmentStatus::jsonNotAnObject(const Json&)
{
    throw FormatError(QStringLiteral("Unexpected driver assignment"));
}

QString unlockRequestCountText(int count, Language language)
{
    if (count == 1)
        return TextPair{"1 stop unlock request", "1 заявка за отключване"}.pick(language);
    // The plural texts begin with the space that separates them from the number. Zero takes this
    // form too: "0 stop unlock requests".
    return QString::number(count) + TextPair{" stop unlock requests", " заявки за отключване"}.pick(language);
}

std::optional<int> parseArrivalRadius(const QString& text)
{
    const QString trimmed = text.trimmed();
    // Six digits are at most 999999, so toInt below cannot overflow. The length counts leading
    // zeros, so "0000150" is refused.
    if (trimmed.isEmpty() || trimmed.size() > 6)
        return std::nullopt;
    for (const QChar c : trimmed) {
        // Compared with '0' and '9' directly, which refuses a sign, a decimal point and the digits
        // of other scripts; toInt alone would accept "+150".
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    const int value = trimmed.toInt();
    // Both limits are themselves allowed.
    if (value < kMinArrivalRadiusM || value > kMaxArrivalRadiusM)
        return std::nullopt;
    return value;
}

QCoro::Task<QList<Json>> loadWorkOrderDriverStatus(BackendClient& client, QString tripId)
{
    RestQuery query = client.from(QStringLiteral("driver_assignments"));
    // Cancelled assignments are left out and the newest comes first; the code below relies on that
    // order when it takes the first row as the one to ask about.
    query.select(kAssignmentColumns)
        .eq(QStringLiteral("trip_id"), tripId)
        .neq(QStringLiteral("status"), QStringLiteral("cancelled"))
        .order(QStringLiteral("assigned_at"), RestOrder::desc());
    const Json reply = co_await query.execute();
    if (!reply.is_array())
        throw FormatError(QStringLiteral("Unexpected driver assignments response"));
    QList<Json> rows;
    for (const Json& row : reply)
        rows.append(row);
    // first() must not be called on an empty list, and without an assignment there is no status to
    // ask for.
    if (rows.isEmpty())
        co_return rows;
    const std::string firstId = rows.first().value("id", std::string());
    auto statusQuery = client.rpc(QStringLiteral("get_driver_operation_status"), Json{{"p_assignment_id", firstId}});
    const Json status = co_await statusQuery.execute();
    // Only the newest row gets `last_synced_at`. An answer without the field stores null, while an
    // answer that is not an object leaves the row as it was loaded.
    if (status.is_object()) {
        const auto synced = status.find("last_synced_at");
        rows.first()["last_synced_at"] = synced != status.end() ? *synced : Json(nullptr);
    }
    co_return rows;
}

// The reason is trimmed but its length is not checked here.
QCoro::Task<void> unlockDriverStop(BackendClient& client, QString assignmentId, QString routeVersionId, QString stopId,
    QString reason)
{
    auto query = client.rpc(QStringLiteral("override_driver_stop"),
        Json{{"p_assignment_id", assignmentId.toStdString()}, {"p_route_version_id", routeVersionId.toStdString()},
            {"p_stop_id", stopId.toStdString()}, {"p_reason", reason.trimmed().toStdString()}});
    co_await query.execute();
}

// Sends the radius as given; the permitted range is enforced in parseArrivalRadius, not here.
QCoro::Task<void> setDriverStopArrivalRadius(BackendClient& client, QString assignmentId, QString routeVersionId,
    QString stopId, int radiusM)
{
    auto query = client.rpc(QStringLiteral("set_driver_stop_arrival_radius"),
        Json{{"p_assignment_id", assignmentId.toStdString()}, {"p_route_version_id", routeVersionId.toStdString()},
            {"p_stop_id", stopId.toStdString()}, {"p_radius_m", radiusM}});
    co_await query.execute();
}

QCoro::Task<DriverContacts> loadDriverContacts(BackendClient& client, QString tripId)
{
    auto query = client.rpc(QStringLiteral("get_driver_contacts"), Json{{"p_trip_id", tripId.toStdString()}});
    const Json reply = co_await query.execute();
    if (!reply.is_object())
        throw FormatError(QStringLiteral("Unexpected driver contacts response"));
    const JsonReader answer(reply);
    DriverContacts contacts;
    contacts.dispatchPhone = answer.text("dispatch_phone");
    if (const Json* stops = answer.object("stops")) {
        for (auto it = stops->begin(); it != stops->end(); ++it) {
            // The keys are stop ids and the values phone numbers. An entry that is not a text,
            // such as null, is skipped, so that stop simply has no phone in the result.
            if (it.value().is_string())
                contacts.stopPhones.insert(QString::fromStdString(it.key()),
                    QString::fromStdString(it.value().get<std::string>()));
        }
    }
    co_return contacts;
}

// Without a stop id `p_stop_id` goes out as null, yet `p_stop_phone` is still sent. Both phones
// are trimmed, and an empty one is sent as an empty text, not as null.
QCoro::Task<void> saveDriverContacts(BackendClient& client, QString tripId, QString dispatchPhone,
    std::optional<QString> stopId, QString stopPhone)
{
    auto query = client.rpc(QStringLiteral("set_driver_contacts"),
        Json{{"p_trip_id", tripId.toStdString()}, {"p_dispatch_phone", dispatchPhone.trimmed().toStdString()},
            {"p_stop_id", stopId ? Json(stopId->toStdString()) : Json(nullptr)},
            {"p_stop_phone", stopPhone.trimmed().toStdString()}});
    co_await query.execute();
}

} // namespace quorvane

// Stands below the form specializations, which have to be declared before the conversion code that
// uses them is instantiated.
QUORVANE_RECORD_JSON_INSTANTIATE(quorvane::DriverStopConfirmation)
QUORVANE_RECORD_JSON_INSTANTIATE(quorvane::DriverAssignmentStatus)
