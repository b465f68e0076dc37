/*
 * Reads and writes the geofences table through BackendClient and turns its JSON rows into Geofence
 * records and back. Reading draws on the JsonForm specialisations at the end, while writing goes
 * through geofenceToRowJson, which drops the columns a caller does not set. Inserts, updates and
 * deletes ask for the affected rows back, since those rows decide between success and StateError.
 * Strictness differs by field: a bad id, name, type or point list throws ArgumentError, while the
 * text lists of the alert settings just skip what is not text.
 */
#include "gps/geofences/GeofenceRepository.h"

#include "core/backend/BackendClient.h"
#include "core/backend/RowsInIdOrder.h"
#include "core/enums/EnumSupport.h"
#include "core/models/RecordJson.h"
#include "core/models/RecordLists.h"
#include "core/runtime/AppErrors.h"

#include <algorithm>

namespace quorvane {

namespace {

using namespace Qt::Literals::StringLiterals;

const QString kTable = u"geofences"_s;
constexpr int kGeofencePageRows = 5000;

// Shared by requiredText and the absent handlers of id and name, so a missing field and a mistyped
// one give the same message, for example "Geofence name must be text".
[[noreturn]] void throwNotText(const char* key)
{
    throw ArgumentError(u"Geofence %1 must be text"_s.arg(QString::fromLatin1(key)));
}

// An empty text passes; null, numbers and other kinds throw, with no conversion to text.
QString requiredText(const Json& value, const char* key)
{
    if (!value.is_string())
        throwNotText(key);
    return QString::fromStdString(value.get<std::string>());
}

Json textArray(const QList<QString>& values)
{
    // Starting from an explicit array makes an empty list go out as [] and not as null.
    Json out = Json::array();
    for (const QString& value : values)
        out.push_back(value.toStdString());
    return out;
}

QList<Geofence> geofencesFrom(const Json& rows)
{
    return records::listFromJsonOrNone<Geofence>(rows);
}

// Accepts the row either bare or as the one element of an array. No rows means the write matched
// nothing the caller may change; two or more are refused as well, because none could be picked as
// the answer.
Geofence onlyRow(const Json& rows, const QString& what)
{
    if (rows.is_object())
        return records::fromJson<Geofence>(rows);
    if (!rows.is_array() || rows.size() != 1)
        throw StateError(u"Failed to %1 geofence: the row is not there"_s.arg(what));
    return records::fromJson<Geofence>(rows[0]);
}

} // namespace

void Geofence::jsonNotAnObject(const Json&)
{
    throw ArgumentError(u"A geofence row must be an object"_s);
}

Json geofenceToRowJson(const Geofence& geofence)
{
    // The id is dropped along with the times, so an id the caller made up is not sent on an
    // insert, and on an update it travels only in the filter. Erasing a key that is not there does
    // nothing.
    Json row = records::toJson(geofence);
    row.erase("id");
    row.erase("created_at");
    row.erase("updated_at");
    // The key is removed instead of being sent as null, which leaves the company to the backend.
    if (!geofence.companyId)
        row.erase("company_id");
    return row;
}

QCoro::Task<std::optional<Geofence>> GeofenceRepository::fetchGeofenceById(QString id)
{
    const Json row = co_await m_client.from(kTable).select(u"*"_s).eq(u"id"_s, id).maybeSingle().execute();
    // Anything but an object counts as no such geofence, so a missing row is an empty optional and
    // not an error; a row with bad fields still throws.
    if (!row.is_object())
        co_return std::nullopt;
    co_return records::fromJson<Geofence>(row);
}

QCoro::Task<QList<Geofence>> GeofenceRepository::fetchGeofences()
{
    co_return co_await readNewestFirst(false);
}

QCoro::Task<QList<Geofence>> GeofenceRepository::fetchActiveGeofences()
{
    co_return co_await readNewestFirst(true);
}

// In pages of id order, so that the server's cap on one answer's rows cuts nothing off; then the
// newest first (equal times in id order).
QCoro::Task<QList<Geofence>> GeofenceRepository::readNewestFirst(bool activeOnly)
{
    // The lambda below captures this pointer by value and so does not depend on the repository
    // object itself; the client must outlive the reading.
    BackendClient* client = &m_client;
    auto reading = readRowsInIdOrder(
        [client, activeOnly] {
            // A fresh query is built on each call, so that nothing added for one page carries over
            // to the next.
            RestQuery query = client->from(kTable);
            query.select(u"*"_s);
            if (activeOnly)
                query.eq(u"is_active"_s, true);
            return query;
        },
        kGeofencePageRows, u"Geofence pagination did not advance"_s);
    QList<Geofence> geofences = geofencesFrom(co_await std::move(reading));
    // Stability matters here: rows that compare equal keep the id order they were read in.
    std::stable_sort(geofences.begin(), geofences.end(), [](const Geofence& a, const Geofence& b) {
        // A geofence without a creation time goes after those that have one, and two without
        // compare equal. Both cases must be answered here, as the line below dereferences both
        // times.
        if (!a.createdAt || !b.createdAt)
            return a.createdAt.has_value() && !b.createdAt.has_value();
        return a.createdAt->toUtc().microsSinceEpoch() > b.createdAt->toUtc().microsSinceEpoch();
    });
    co_return geofences;
}

QCoro::Task<Geofence> GeofenceRepository::createGeofence(Geofence geofence)
{
    // The company is filled by the backend from the caller's membership.
    const Json rows = co_await m_client.from(kTable).insert(geofenceToRowJson(geofence)).select(u"*"_s).execute();
    // Returns the row as stored, so the caller gets the id the backend holds and not the one
    // passed in.
    co_return onlyRow(rows, u"create"_s);
}

QCoro::Task<Geofence> GeofenceRepository::updateGeofence(Geofence geofence)
{
    const Json rows =
        co_await m_client.from(kTable).update(geofenceToRowJson(geofence)).eq(u"id"_s, geofence.id).select(u"*"_s).execute();
    co_return onlyRow(rows, u"update"_s);
}

QCoro::Task<Geofence> GeofenceRepository::setGeofenceActive(QString id, bool active)
{
    // Only this column is sent, so switching a geofence cannot overwrite its other fields with an
    // older copy.
    Json values = Json::object();
    values["is_active"] = active;
    const Json rows = co_await m_client.from(kTable).update(std::move(values)).eq(u"id"_s, id).select(u"*"_s).execute();
    co_return onlyRow(rows, u"update"_s);
}

QCoro::Task<void> GeofenceRepository::deleteGeofence(QString id)
{
    // Row security skips what the caller may not delete without an error: the rows given back
    // tell whether anything went.
    const Json removed = co_await m_client.from(kTable).remove().eq(u"id"_s, id).select(u"id"_s).execute();
    if (!removed.is_array() || removed.empty())
        throw StateError(u"The geofence was not deleted: it no longer exists or you may not delete it."_s);
}

QCoro::Task<void> GeofenceRepository::deleteGeofences(QList<QString> ids)
{
    // With no ids there is nothing to do: this succeeds without a request.
    if (ids.isEmpty())
        co_return;
    QList<RestValue> values;
    for (const QString& id : ids)
        values.append(id);
    const Json removed = co_await m_client.from(kTable).remove().in(u"id"_s, values).select(u"id"_s).execute();
    // An answer that is not an array counts as nothing deleted.
    const qsizetype count = removed.is_array() ? qsizetype(removed.size()) : 0;
    // The rows given back are compared with the ids asked for, so the ids must be distinct: a
    // repeated one counts twice but matches one row. With 3 ids and 2 rows back the message starts
    // "2 of 3", and those two stay deleted although this throws.
    if (count < ids.size())
        throw StateError(u"%1 of %2 geofences were deleted: the others no longer exist or you may not delete them."_s
                             .arg(count)
                             .arg(ids.size()));
}

} // namespace quorvane

namespace quorvane::records {

using namespace Qt::Literals::StringLiterals;

template <typename Dependent>
struct JsonForm<Geofence::IdForm, Dependent> {
    static Json write(const QString& id) { return id.toStdString(); }
    static void read(const Json& value, QString& out) { out = requiredText(value, "id"); }
    [[noreturn]] static void absent(QString&) { throwNotText("id"); }
};

template <typename Dependent>
struct JsonForm<Geofence::NameForm, Dependent> {
    static Json write(const QString& name) { return name.toStdString(); }
    static void read(const Json& value, QString& out) { out = requiredText(value, "name"); }
    [[noreturn]] static void absent(QString&) { throwNotText("name"); }
};

// By the member's name, as the rows store it.
template <typename Dependent>
struct JsonForm<Geofence::TypeForm, Dependent> {
    static Json write(GeofenceType type) { return enumName(type).toStdString(); }
    static void read(const Json& value, GeofenceType& out)
    {
        const std::optional<GeofenceType> type
            = value.is_string() ? enumFromName<GeofenceType>(QString::fromStdString(value.get<std::string>())) : std::nullopt;
        // absent throws and never returns, so type holds a value when it is dereferenced below. An
        // unknown name, a value that is not text and a missing field all end in the same error.
        if (!type)
            absent(out);
        out = *type;
    }
    [[noreturn]] static void absent(GeofenceType&) { throw ArgumentError(u"Geofence type must be circle or polygon"_s); }
};

// Each point an object of numbers under any keys ("lat", "lng").
template <typename Dependent>
struct JsonForm<Geofence::PointsForm, Dependent> {
    static Json write(const QList<QMap<QString, double>>& points)
    {
        Json out = Json::array();
        for (const QMap<QString, double>& point : points) {
            Json item = Json::object();
            for (auto it = point.begin(); it != point.end(); ++it)
                item[it.key().toStdString()] = it.value();
            out.push_back(std::move(item));
        }
        return out;
    }
    static void read(const Json& value, QList<QMap<QString, double>>& out)
    {
        if (!value.is_array())
            absent(out);
        // Replaces what out held. A bad point throws after earlier ones were appended, so out is
        // complete only on a normal return.
        out.clear();
        for (const Json& point : value) {
            if (!point.is_object())
                throw ArgumentError(u"A geofence point must be an object"_s);
            QMap<QString, double> values;
            for (auto it = point.begin(); it != point.end(); ++it) {
                // Whole numbers pass too and are widened, 42 to 42.0; a null or a number sent as
                // text throws.
                if (!it->is_number())
                    throw ArgumentError(u"A geofence point must hold numbers"_s);
                values.insert(QString::fromStdString(it.key()), it->get<double>());
            }
            out.append(values);
        }
    }
    [[noreturn]] static void absent(QList<QMap<QString, double>>&)
    {
        throw ArgumentError(u"Geofence coordinates must be a list"_s);
    }
};

// The texts of a list, whatever else it holds; no list is an empty one.
template <typename Dependent>
struct JsonForm<GeofenceAlertSettings::TextsForm, Dependent> {
    static Json write(const QList<QString>& texts) { return textArray(texts); }
    static void read(const Json& value, QList<QString>& out)
    {
        out.clear();
        if (!value.is_array())
            return;
        // Order is kept: ["a", 5, null, "b"] reads as "a", "b".
        for (const Json& item : value) {
            if (item.is_string())
                out.append(QString::fromStdString(item.get<std::string>()));
        }
    }
    static void absent(QList<QString>& out) { out.clear(); }
};

} // namespace quorvane::records

// These stand after the JsonForm specialisations because a specialisation must be declared before
// the first use that would instantiate it.
QUORVANE_RECORD_JSON_INSTANTIATE(quorvane::GeofenceAlertSettings)
QUORVANE_RECORD_JSON_INSTANTIATE(quorvane::Geofence)
