/*
 * Turns the answers of the vehicle history call into typed entries and gives each page request the
 * text key its page is cached under. rpcResultRows first brings an answer into a list of objects,
 * and the two JsonForm specialisations then decide how an entry's source and time are read. Both
 * are lenient: an unknown source counts as an expense line and an unreadable time as the start of
 * 1970, while a bad number ends in a FormatError. The specialisations have to stand before the
 * instantiation at the end, which uses them.
 */
#include "finance/api/VehicleHistory.h"

#include "core/models/RecordJson.h"
#include "core/runtime/AppErrors.h"

#include <QHash>

#include <stdexcept>

namespace quorvane {

namespace {

// What an entry without a readable time shows: the local start of 1970.
Instant vehicleHistoryUnreadableTime()
{
    return Instant::fromDateTime(QDateTime(QDate(1970, 1, 1), QTime(0, 0)));
}

// A value of any kind as its text: a string as it is, any other as its JSON text.
QString vehicleHistoryText(const Json& value)
{
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString::fromStdString(value.dump());
}

} // namespace

} // namespace quorvane

// "maintenance_record" is a maintenance record's entry; any other value an expense line's.
template <typename Dependent>
struct quorvane::records::JsonForm<quorvane::VehicleHistoryEntry::SourceKindForm, Dependent> {
    static Json write(VehicleMaintenanceHistorySource source) { return storedValue(source).toStdString(); }
    static void read(const Json& value, VehicleMaintenanceHistorySource& out)
    {
        // The comparison is exact, so "Maintenance_Record" would count as an expense line.
        out = vehicleHistoryText(value) == u"maintenance_record"_qs ? VehicleMaintenanceHistorySource::maintenanceRecord
                                                         : VehicleMaintenanceHistorySource::expenseInvoice;
    }
    static void absent(VehicleMaintenanceHistorySource& out) { out = VehicleMaintenanceHistorySource::expenseInvoice; }
};

template <typename Dependent>
struct quorvane::records::JsonForm<quorvane::VehicleHistoryEntry::OccurredAtForm, Dependent> {
    static Json write(const Instant& at) { return at.toIsoUtc().toStdString(); }
    // A null becomes the text "null", which is no ISO time, and so gets the fallback like any
    // other unreadable value.
    static void read(const Json& value, Instant& out) { out = Instant::parseIso(vehicleHistoryText(value)).value_or(vehicleHistoryUnreadableTime()); }
    static void absent(Instant& out) { out = vehicleHistoryUnreadableTime(); }
};

namespace quorvane {

// Hashes the page key, so requests that share a key hash alike, such as those with the categories
// "Tyres" and " tyres ".
size_t qHash(const VehicleHistoryRequest& request, size_t seed)
{
    return qHash(vehicleHistoryPageKey(request), seed);
}

// Joins truck, category, the three cursor parts and the page size. Truck "T1" without category or
// cursor gives "T1|all||||" followed by the page size.
QString vehicleHistoryPageKey(const VehicleHistoryRequest& request)
{
    QStringList parts{request.truckId, request.category ? request.category->trimmed().toLower() : QStringLiteral("all")};
    // Empty parts stand in for a missing cursor, so the page size keeps its position in the key.
    if (request.before)
        parts << request.before->at.toIsoUtc() << request.before->source << request.before->id;
    else
        parts << QString() << QString() << QString();
    parts << QString::number(kVehicleHistoryPageSize);
    return parts.join(u'|');
}

// Null gives no rows, an array its elements and a single object one row. A bare text, number or
// boolean throws a StateError that names its type.
QList<Json> rpcResultRows(const Json& result)
{
    QList<Json> rows;
    if (result.is_null())
        return rows;
    if (result.is_array()) {
        // An element that is not an object becomes an empty one instead of being dropped, so the
        // row count, from which the reader tells whether a page is full, stays as the server sent
        // it.
        for (const Json& row : result)
            rows.append(row.is_object() ? row : Json::object());
        return rows;
    }
    if (result.is_object()) {
        rows.append(result);
        return rows;
    }
    throw StateError(QStringLiteral("Unexpected RPC response type: ") + QString::fromLatin1(result.type_name()));
}

VehicleHistoryEntry VehicleHistoryEntry::jsonDefaults()
{
    VehicleHistoryEntry entry;
    entry.source = VehicleMaintenanceHistorySource::expenseInvoice;
    entry.occurredAt = vehicleHistoryUnreadableTime();
    entry.currency = QStringLiteral("EUR");
    return entry;
}

// Only the number columns can fail: the texts read any value.
void VehicleHistoryEntry::jsonFailure(const records::RecordJsonException& failure)
{
    throw FormatError(QStringLiteral("Vehicle history value %1 is not a number").arg(QString::fromStdString(failure.path())));
}

// A value that is not an object reads as an entry of defaults instead of failing the page.
VehicleHistoryEntry VehicleHistoryEntry::jsonNotAnObject(const Json&)
{
    return jsonDefaults();
}

} // namespace quorvane

QUORVANE_RECORD_JSON_INSTANTIATE(quorvane::VehicleHistoryEntry)
