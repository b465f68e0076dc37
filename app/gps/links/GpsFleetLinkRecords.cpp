/*
 * Reads the stored GPS logins and truck links from JSON rows and settles how they are compared and
 * labelled. The JsonForm specialisations near the end decide for each column how it is read,
 * written and filled when absent, using the conversions at the top. Reading is lenient with texts,
 * flags and providers but strict with ids and dates, which fail the row. truckProviderLinkOf then
 * turns a link row that was read into the link itself.
 */
#include "gps/links/GpsFleetLinkRecords.h"

#include "core/models/RecordJson.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/Instant.h"
#include "core/runtime/JsonReader.h"

#include <QRegularExpression>

namespace quorvane {

namespace {

// Created first; a login without a date after every dated one; then the smaller id.
bool isOlderGeofenceLogin(const GeofenceAccount& a, const GeofenceAccount& b)
{
    // When the dates differ and one is missing, exactly one login has a date, and that one is
    // older. Equal dates, or none on either side, leave it to the id, so the result does not
    // depend on the list's order.
    if (a.createdAt != b.createdAt) {
        if (!a.createdAt || !b.createdAt)
            return a.createdAt.has_value();
        return *a.createdAt < *b.createdAt;
    }
    return a.id < b.id;
}

const QRegularExpression& loginIdPattern()
{
    // Built on first use and then shared. Anchored at both ends, so a UUID inside a longer text
    // does not match; normalizeProviderAccountId has to split such a text first.
    static const QRegularExpression pattern(
        QStringLiteral("^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[1-5][0-9a-fA-F]{3}-[89abAB][0-9a-fA-F]{3}-[0-9a-fA-F]{12}$"));
    return pattern;
}

// A text, or a whole number as its digits; none for anything else.
std::optional<QString> valueText(const Json& value)
{
    // The integer 12 gives "12"; a fraction, a truth value, null, a list or an object gives none.
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_number_integer())
        return QString::number(value.get<qint64>());
    return std::nullopt;
}

// The rows' texts: whole numbers read as their digits.
constexpr auto kTextOrDigits = JsonReader::TextOf::stringsAndIntegers;

[[noreturn]] void throwNoId(const char* table)
{
    throw FormatError(QStringLiteral("A %1 row has no id").arg(QLatin1String(table)));
}

QString idOf(const std::optional<QString>& id, const char* table)
{
    // An empty id is refused like a missing one, so no record is made without an id to tell it by.
    if (!id || id->isEmpty())
        throwNoId(table);
    return *id;
}

std::optional<Instant> rowInstant(const Json& row, const char* key)
{
    // Keeps two cases apart: a column without a text gives none, while a text that does not parse
    // throws.
    const std::optional<QString> text = JsonReader(row).text(key, kTextOrDigits);
    if (!text)
        return std::nullopt;
    std::optional<Instant> parsed = Instant::parseIso(*text);
    if (!parsed)
        throw FormatError(QStringLiteral("The date %1 does not read").arg(QLatin1String(key)));
    return parsed;
}

} // namespace

GpsProvider gpsProviderFromBackend(const QString& text)
{
    // The comparison is exact, so "Eurowag" with a capital falls through to advanceGps, and
    // gpsProviderToBackend would then write "advance_gps".
    if (text == QLatin1String("range_gps"))
        return GpsProvider::rangeGps;
    if (text == QLatin1String("eurowag"))
        return GpsProvider::eurowag;
    return GpsProvider::advanceGps;
}

QString gpsProviderToBackend(GpsProvider provider)
{
    switch (provider) {
    case GpsProvider::rangeGps:
        return QStringLiteral("range_gps");
    case GpsProvider::eurowag:
        return QStringLiteral("eurowag");
    // Leaves the switch for the return below, which also answers for a value outside the cases.
    case GpsProvider::advanceGps:
        break;
    }
    return QStringLiteral("advance_gps");
}

QString gpsLoginKey(const QString& username)
{
    return username.trimmed().toLower();
}

std::optional<GeofenceAccount> canonicalGeofenceLogin(const QList<GeofenceAccount>& logins, GpsProvider provider,
    const QString& username)
{
    // A blank username stands for no login, even when stored logins have blank usernames too.
    const QString key = gpsLoginKey(username);
    if (key.isEmpty())
        return std::nullopt;
    // Points into the caller's list during the one pass; the login is copied out at the end. With
    // "Depot " created in March and "depot" in May, both have the key "depot" and the March one is
    // returned.
    const GeofenceAccount* best = nullptr;
    for (const GeofenceAccount& login : logins) {
        if (login.provider != provider || gpsLoginKey(login.username) != key)
            continue;
        if (!best || isOlderGeofenceLogin(login, *best))
            best = &login;
    }
    return best ? std::optional<GeofenceAccount>(*best) : std::nullopt;
}

std::optional<QString> normalizeProviderAccountId(const std::optional<QString>& value)
{
    const QString trimmed = value.value_or(QString()).trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    if (loginIdPattern().match(trimmed).hasMatch())
        return trimmed;
    // In "abc| ID |def", where ID is a UUID, "abc" fails the pattern and the trimmed ID is
    // returned, its letter case unchanged. Later parts are not looked at.
    for (const QString& piece : trimmed.split(u'|')) {
        const QString part = piece.trimmed();
        if (!part.isEmpty() && loginIdPattern().match(part).hasMatch())
            return part;
    }
    return std::nullopt;
}

std::optional<QString> truckLinkLabel(const std::optional<QString>& make, const std::optional<QString>& model,
    const std::optional<QString>& plate)
{
    const QString plateText = plate.value_or(QString()).trimmed();
    if (!plateText.isEmpty())
        return plateText;
    QStringList parts;
    // Make " A " with a blank model gives "A", without a trailing blank.
    for (const std::optional<QString>& part : {make, model}) {
        const QString text = part.value_or(QString()).trimmed();
        if (!text.isEmpty())
            parts.append(text);
    }
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(u' ');
}

bool isMissingGpsSyncFunctionError(const QString& code, const QString& message)
{
    // The first two are PostgreSQL's codes for an undefined table and function; the others are
    // PostgREST's for a function, column or table it cannot find. A code listed here decides
    // alone, whatever the message says.
    static const QStringList missing{QStringLiteral("42P01"), QStringLiteral("42883"), QStringLiteral("PGRST202"),
        QStringLiteral("PGRST204"), QStringLiteral("PGRST205")};
    if (missing.contains(code))
        return true;
    // Without such a code the message must both name the procedure and say that it is missing, so
    // a failure inside an existing procedure is still reported as an error.
    const QString text = message.toLower();
    if (!text.contains(QLatin1String("sync_gps_provider_vehicle")))
        return false;
    return text.contains(QLatin1String("not found")) || text.contains(QLatin1String("does not exist"));
}

// A value that is no object cannot hold an id, so it fails with the same error as a row without
// one.
void GeofenceAccount::jsonNotAnObject(const Json&)
{
    throwNoId("gps_geofence_accounts");
}

GpsTruckProviderLink truckProviderLinkOf(const GpsTruckProviderLinkRow& row)
{
    GpsTruckProviderLink link;
    link.id = row.id;
    link.companyId = row.companyId.value_or(QString());
    link.truckId = row.truckId.value_or(QString());
    // "abc|ID" is stored as the UUID ID alone, "abc" stays "abc", and a missing value becomes
    // empty.
    link.accountId = normalizeProviderAccountId(row.providerAccountId).value_or(row.providerAccountId.value_or(QString()));
    link.vehicleId = row.providerVehicleId.value_or(QString());
    link.providerVehicleName = row.providerVehicleName;
    link.isActive = row.isActive;
    link.createdAt = row.createdAt;
    link.updatedAt = row.updatedAt;
    if (row.truck) {
        link.truckPlateNumber = row.truck->plateNumber;
        // Uses the plate set on the line before, so the order of the two matters.
        link.truckLabel = truckLinkLabel(row.truck->make, row.truck->model, link.truckPlateNumber);
    }
    if (row.login) {
        link.accountLabel = row.login->label;
        // A login without a provider text leaves the link's default provider in place; only a text
        // that is present goes through the fallback to advanceGps.
        if (row.login->provider)
            link.provider = gpsProviderFromBackend(*row.login->provider);
    }
    return link;
}

void GpsTruckProviderLinkRow::jsonNotAnObject(const Json&)
{
    throwNoId("gps_truck_provider_links");
}

void GpsTruckProviderLinkRow::jsonFailure(const records::RecordJsonException& failure)
{
    // Only a date fails a column of the row.
    throw FormatError(QStringLiteral("The date %1 does not read").arg(QString::fromStdString(failure.path())));
}

} // namespace quorvane

namespace quorvane::records {

// A null or empty id throws in read, a missing column in absent, so neither gets past as an empty
// id.
template <typename Dependent>
struct JsonForm<GeofenceAccount::IdForm, Dependent> {
    static Json write(const QString& id) { return id.toStdString(); }
    static void read(const Json& value, QString& out) { out = idOf(valueText(value), "gps_geofence_accounts"); }
    [[noreturn]] static void absent(QString&) { throwNoId("gps_geofence_accounts"); }
};

template <typename Dependent>
struct JsonForm<GeofenceAccount::ProviderForm, Dependent> {
    static Json write(GpsProvider provider) { return gpsProviderToBackend(provider).toStdString(); }
    static void read(const Json& value, GpsProvider& out)
    {
        // A value that is no text becomes an empty one, which ends at advanceGps just as a missing
        // column does.
        out = gpsProviderFromBackend(valueText(value).value_or(QString()));
    }
    static void absent(GpsProvider& out) { out = GpsProvider::advanceGps; }
};

template <typename Dependent>
struct JsonForm<GeofenceAccount::TextForm, Dependent> {
    static Json write(const QString& text) { return text.toStdString(); }
    // An unreadable username becomes empty, and canonicalGeofenceLogin then never picks that
    // login.
    static void read(const Json& value, QString& out) { out = valueText(value).value_or(QString()); }
    static void absent(QString& out) { out.clear(); }
};

template <typename Dependent>
struct JsonForm<GeofenceAccount::FlagForm, Dependent> {
    static Json write(bool flag) { return flag; }
    // Only a real false switches the flag off: null, 0 and the text "false" all read as true.
    static void read(const Json& value, bool& out) { out = !value.is_boolean() || value.get<bool>(); }
    static void absent(bool& out) { out = true; }
};

// created_at, with updated_at read beside it so that a broken date fails the row, as the link
// rows do.
template <typename Dependent>
struct JsonForm<GeofenceAccount::DatesForm, Dependent> {
    static void read(const Json& row, std::optional<Instant>& out)
    {
        out = rowInstant(row, "created_at");
        rowInstant(row, "updated_at");
    }
};

// Unlike the login's TextForm, this keeps none apart from an empty text and writes none as null.
template <typename Dependent>
struct JsonForm<GpsLinkTruckColumns::TextForm, Dependent> {
    static Json write(const std::optional<QString>& text) { return text ? Json(text->toStdString()) : Json(); }
    static void read(const Json& value, std::optional<QString>& out) { out = valueText(value); }
};

template <typename Dependent>
struct JsonForm<GpsTruckProviderLinkRow::IdForm, Dependent> {
    static Json write(const QString& id) { return id.toStdString(); }
    static void read(const Json& value, QString& out) { out = idOf(valueText(value), "gps_truck_provider_links"); }
    [[noreturn]] static void absent(QString&) { throwNoId("gps_truck_provider_links"); }
};

// A text, or whole number as its digits, that reads as a date; none when missing or null.
template <typename Dependent>
struct JsonForm<GpsTruckProviderLinkRow::DateForm, Dependent> {
    static Json write(const std::optional<Instant>& at) { return at ? Json(at->toIsoUtc().toStdString()) : Json(); }
    static void read(const Json& value, std::optional<Instant>& out)
    {
        // Null or a truth value clears the date; only a text or whole number that does not parse
        // is an error.
        const std::optional<QString> text = valueText(value);
        if (!text) {
            out.reset();
            return;
        }
        out = Instant::parseIso(*text);
        // Carries no path of its own; jsonFailure turns the failure into the FormatError that
        // callers see.
        if (!out)
            throw RecordJsonException({}, "does not read");
    }
};

// A to-one embed: an object, or a one-element list of one; else none.
template <typename Dependent>
struct JsonForm<GpsTruckProviderLinkRow::EmbeddedForm, Dependent> {
    template <typename R>
    static Json write(const std::optional<R>& columns)
    {
        return columns ? toJson(*columns) : Json();
    }
    template <typename R>
    static void read(const Json& value, std::optional<R>& out)
    {
        // An empty list, or one of two or more, gives none, since no single entry can be chosen
        // from it.
        if (value.is_object())
            out = fromJson<R>(value);
        else if (value.is_array() && value.size() == 1 && value.at(0).is_object())
            out = fromJson<R>(value.at(0));
        else
            out.reset();
    }
};

} // namespace quorvane::records

// Has to stay below the specialisations: they must be declared before the code that uses them is
// instantiated.
QUORVANE_RECORD_JSON_INSTANTIATE(quorvane::GeofenceAccount)
QUORVANE_RECORD_JSON_INSTANTIATE(quorvane::GpsTruckProviderLinkRow)
