#include "gps/links/GpsFleetLinkRecords.h"

#include "core/runtime/AppErrors.h"
#include "core/runtime/Instant.h"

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

std::optional<QString> rowText(const Json& row, const char* key)
{
    const auto found = row.find(key);
    if (found == row.end() || found->is_null())
        return std::nullopt;
    if (found->is_string())
        return QString::fromStdString(found->get<std::string>());
    if (found->is_number_integer())
        return QString::number(found->get<qint64>());
    return std::nullopt;
}

QString requiredId(const Json& row, const char* table)
{
    const std::optional<QString> id = rowText(row, "id");
    if (!id || id->isEmpty())
        throw FormatError(QStringLiteral("A %1 row has no id").arg(QLatin1String(table)));
    return *id;
}

std::optional<Instant> rowInstant(const Json& row, const char* key)
{
    const std::optional<QString> text = rowText(row, key);
    if (!text)
        return std::nullopt;
    std::optional<Instant> parsed = Instant::parseIso(*text);
    if (!parsed)
        throw FormatError(QStringLiteral("The date %1 does not read").arg(QLatin1String(key)));
    return parsed;
}

bool rowFlag(const Json& row, const char* key, bool fallback)
{
    const auto found = row.find(key);
    return found != row.end() && found->is_boolean() ? found->get<bool>() : fallback;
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

GeofenceAccount geofenceAccountFromRow(const Json& row)
{
    GeofenceAccount account;
    account.id = requiredId(row, "gps_geofence_accounts");
    account.provider = gpsProviderFromBackend(rowText(row, "provider").value_or(QStringLiteral("advance_gps")));
    account.label = rowText(row, "label").value_or(QString());
    account.username = rowText(row, "username").value_or(QString());
    account.isActive = rowFlag(row, "is_active", true);
    account.createdAt = rowInstant(row, "created_at");
    // Read so that a broken date fails the row, as the link rows do.
    rowInstant(row, "updated_at");
    return account;
}

GpsTruckProviderLink truckProviderLinkFromRow(const Json& row)
{
    GpsTruckProviderLink link;
    link.id = requiredId(row, "gps_truck_provider_links");
    link.companyId = rowText(row, "company_id").value_or(QString());
    link.truckId = rowText(row, "truck_id").value_or(QString());
    const std::optional<QString> account = rowText(row, "provider_account_id");
    link.accountId = normalizeProviderAccountId(account).value_or(account.value_or(QString()));
    link.vehicleId = rowText(row, "provider_vehicle_id").value_or(QString());
    link.providerVehicleName = rowText(row, "provider_vehicle_name");
    link.isActive = rowFlag(row, "is_active", true);
    link.createdAt = rowInstant(row, "created_at");
    link.updatedAt = rowInstant(row, "updated_at");
    if (const Json* truck = embedded(row, "trucks")) {
        link.truckPlateNumber = rowText(*truck, "plate_number");
        link.truckLabel = truckLinkLabel(rowText(*truck, "make"), rowText(*truck, "model"), link.truckPlateNumber);
    }
    if (const Json* login = embedded(row, "gps_geofence_accounts")) {
        link.accountLabel = rowText(*login, "label");
        if (const std::optional<QString> provider = rowText(*login, "provider"))
            link.provider = gpsProviderFromBackend(*provider);
    }
    return link;
}

} // namespace quorvane
