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
    if (a.createdAt != b.createdAt) {
        if (!a.createdAt || !b.createdAt)
            return a.createdAt.has_value();
        return *a.createdAt < *b.createdAt;
    }
    return a.id < b.id;
}

const QRegularExpression& loginIdPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[1-5][0-9a-fA-F]{3}-[89abAB][0-9a-fA-F]{3}-[0-9a-fA-F]{12}$"));
    return pattern;
}

// A text, or a whole number as its digits; none for anything else.
std::optional<QString> valueText(const Json& value)
{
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
    if (!id || id->isEmpty())
        throwNoId(table);
    return *id;
}

QString requiredId(const Json& row, const char* table)
{
    return idOf(JsonReader(row).text("id", kTextOrDigits), table);
}

std::optional<Instant> rowInstant(const Json& row, const char* key)
{
    const std::optional<QString> text = JsonReader(row).text(key, kTextOrDigits);
    if (!text)
        return std::nullopt;
    std::optional<Instant> parsed = Instant::parseIso(*text);
    if (!parsed)
        throw FormatError(QStringLiteral("The date %1 does not read").arg(QLatin1String(key)));
    return parsed;
}

const Json* embedded(const Json& row, const char* key)
{
    const auto found = row.find(key);
    if (found == row.end())
        return nullptr;
    if (found->is_object())
        return &*found;
    // A to-one embed may come as a one-element list.
    if (found->is_array() && found->size() == 1 && found->at(0).is_object())
        return &found->at(0);
    return nullptr;
}

} // namespace

GpsProvider gpsProviderFromBackend(const QString& text)
{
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
    const QString key = gpsLoginKey(username);
    if (key.isEmpty())
        return std::nullopt;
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
    static const QStringList missing{QStringLiteral("42P01"), QStringLiteral("42883"), QStringLiteral("PGRST202"),
        QStringLiteral("PGRST204"), QStringLiteral("PGRST205")};
    if (missing.contains(code))
        return true;
    const QString text = message.toLower();
    if (!text.contains(QLatin1String("sync_gps_provider_vehicle")))
        return false;
    return text.contains(QLatin1String("not found")) || text.contains(QLatin1String("does not exist"));
}

void GeofenceAccount::jsonNotAnObject(const Json&)
{
    throwNoId("gps_geofence_accounts");
}

GpsTruckProviderLink truckProviderLinkFromRow(const Json& row)
{
    GpsTruckProviderLink link;
    link.id = requiredId(row, "gps_truck_provider_links");
    link.companyId = JsonReader(row).text("company_id", kTextOrDigits).value_or(QString());
    link.truckId = JsonReader(row).text("truck_id", kTextOrDigits).value_or(QString());
    const std::optional<QString> account = JsonReader(row).text("provider_account_id", kTextOrDigits);
    link.accountId = normalizeProviderAccountId(account).value_or(account.value_or(QString()));
    link.vehicleId = JsonReader(row).text("provider_vehicle_id", kTextOrDigits).value_or(QString());
    link.providerVehicleName = JsonReader(row).text("provider_vehicle_name", kTextOrDigits);
    link.isActive = JsonReader(row).flagOr("is_active", true);
    link.createdAt = rowInstant(row, "created_at");
    link.updatedAt = rowInstant(row, "updated_at");
    if (const Json* truck = embedded(row, "trucks")) {
        const JsonReader columns(*truck);
        link.truckPlateNumber = columns.text("plate_number", kTextOrDigits);
        link.truckLabel = truckLinkLabel(columns.text("make", kTextOrDigits), columns.text("model", kTextOrDigits),
            link.truckPlateNumber);
    }
    if (const Json* login = embedded(row, "gps_geofence_accounts")) {
        link.accountLabel = JsonReader(*login).text("label", kTextOrDigits);
        if (const std::optional<QString> provider = JsonReader(*login).text("provider", kTextOrDigits))
            link.provider = gpsProviderFromBackend(*provider);
    }
    return link;
}

} // namespace quorvane

namespace quorvane::records {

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
        out = gpsProviderFromBackend(valueText(value).value_or(QString()));
    }
    static void absent(GpsProvider& out) { out = GpsProvider::advanceGps; }
};

template <typename Dependent>
struct JsonForm<GeofenceAccount::TextForm, Dependent> {
    static Json write(const QString& text) { return text.toStdString(); }
    static void read(const Json& value, QString& out) { out = valueText(value).value_or(QString()); }
    static void absent(QString& out) { out.clear(); }
};

template <typename Dependent>
struct JsonForm<GeofenceAccount::FlagForm, Dependent> {
    static Json write(bool flag) { return flag; }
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

} // namespace quorvane::records

QUORVANE_RECORD_JSON_INSTANTIATE(quorvane::GeofenceAccount)
