#include "tachograph/data/TachoRowReading.h"

#include "core/runtime/AppErrors.h"

#include <QRegularExpression>

#include <cmath>

namespace quorvane {
namespace {

const Json* field(const Json& object, const char* key)
{
    if (!object.is_object())
        throw FormatError(QStringLiteral("Tachograph row is not an object"));
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

QString requiredText(const Json& object, const char* key)
{
    const Json* value = field(object, key);
    if (!value || !value->is_string())
        throw FormatError(QStringLiteral("Tachograph row has no text %1").arg(QLatin1String(key)));
    return QString::fromStdString(value->get<std::string>());
}

std::optional<QString> optionalText(const Json& object, const char* key)
{
    const Json* value = field(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        throw FormatError(QStringLiteral("Tachograph row field %1 is not text").arg(QLatin1String(key)));
    return QString::fromStdString(value->get<std::string>());
}

Instant requiredInstant(const Json& object, const char* key)
{
    const std::optional<Instant> instant = tachoInstantFromText(requiredText(object, key));
    if (!instant)
        throw FormatError(QStringLiteral("Tachograph row has an invalid time %1").arg(QLatin1String(key)));
    return *instant;
}

std::optional<Instant> optionalInstant(const Json& object, const char* key)
{
    const std::optional<QString> text = optionalText(object, key);
    if (!text)
        return std::nullopt;
    const std::optional<Instant> instant = tachoInstantFromText(*text);
    if (!instant)
        throw FormatError(QStringLiteral("Tachograph row has an invalid time %1").arg(QLatin1String(key)));
    return instant;
}

std::optional<double> optionalNumber(const Json& object, const char* key)
{
    const Json* value = field(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_number())
        throw FormatError(QStringLiteral("Tachograph row field %1 is not a number").arg(QLatin1String(key)));
    const double number = value->get<double>();
    if (!std::isfinite(number))
        throw FormatError(QStringLiteral("Tachograph row field %1 is not a number").arg(QLatin1String(key)));
    return number;
}

std::optional<qint64> optionalInteger(const Json& object, const char* key)
{
    const std::optional<double> number = optionalNumber(object, key);
    if (!number)
        return std::nullopt;
    return qint64(std::trunc(*number));
}

bool flagOr(const Json& object, const char* key, bool fallback)
{
    const Json* value = field(object, key);
    if (!value)
        return fallback;
    if (!value->is_boolean())
        throw FormatError(QStringLiteral("Tachograph activity field %1 is not a boolean").arg(QLatin1String(key)));
    return value->get<bool>();
}

} // namespace

std::optional<Instant> tachoInstantFromText(const QString& text)
{
    const std::optional<Instant> parsed = Instant::parseIso(text);
    if (!parsed)
        return std::nullopt;
    if (parsed->isUtc())
        return parsed;
    // No zone: the digits are UTC.
    return Instant::fromUtcMicros(parsed->microsSinceEpoch());
}

TachoActivity tachoActivityFromJson(const Json& object)
{
    const Json* type = field(object, "type");
    std::optional<TachoActivityType> activity;
    if (type && type->is_string()) {
        const QString stored = QString::fromStdString(type->get<std::string>());
        for (TachoActivityType candidate : enumValues<TachoActivityType>()) {
            if (storedValue(candidate) == stored)
                activity = candidate;
        }
    }
    if (!activity)
        throw FormatError(QStringLiteral("Tachograph activity type must be one of rest, availability, work, driving, unknown"));
    const std::optional<qint64> duration = optionalInteger(object, "durationMinutes");
    if (!duration)
        throw FormatError(QStringLiteral("Tachograph activity has no duration"));
    return TachoActivity{.type = *activity,
        .startTime = requiredInstant(object, "startTime"),
        .endTime = requiredInstant(object, "endTime"),
        .durationMinutes = *duration,
        .isDriverSlot = flagOr(object, "isDriverSlot", true),
        .cardInserted = flagOr(object, "cardInserted", true),
        .crewStatus = optionalInteger(object, "crew_status").value_or(0)};
}

TachoDailyRecord tachoDailyRecordFromJson(const Json& row)
{
    QList<TachoActivity> activities;
    if (const Json* list = field(row, "activities")) {
        if (!list->is_array())
            throw FormatError(QStringLiteral("Tachograph day activities are not a list"));
        for (const Json& activity : *list)
            activities.append(tachoActivityFromJson(activity));
    }
    return TachoDailyRecord{.date = requiredInstant(row, "record_date"),
        .activities = activities,
        .totalDrivingMinutes = optionalInteger(row, "total_driving_minutes").value_or(0),
        .totalRestMinutes = optionalInteger(row, "total_rest_minutes").value_or(0),
        .totalWorkMinutes = optionalInteger(row, "total_work_minutes").value_or(0),
        .totalAvailabilityMinutes = optionalInteger(row, "total_availability_minutes").value_or(0),
        .distanceKm = optionalNumber(row, "distance_km"),
        .startOdometer = optionalInteger(row, "start_odometer"),
        .endOdometer = optionalInteger(row, "end_odometer")};
}

TachoVehicleUsage tachoVehicleUsageFromJson(const Json& row)
{
    return TachoVehicleUsage{.vehicleRegistration = requiredText(row, "vehicle_registration"),
        .vehicleCountry = optionalText(row, "vehicle_country"),
        .startTime = optionalInstant(row, "start_time"),
        .endTime = optionalInstant(row, "end_time"),
        .startOdometer = optionalInteger(row, "start_odometer"),
        .endOdometer = optionalInteger(row, "end_odometer"),
        .vin = optionalText(row, "vin")};
}

TachoFile tachoFileFromRows(const Json& importRow, const Json& dayRows, const Json& usageRows)
{
    const QString cardNumber = requiredText(importRow, "driver_card_number");
    TachoDriver driver{.cardNumber = cardNumber,
        .firstName = optionalText(importRow, "driver_first_name"),
        .lastName = optionalText(importRow, "driver_last_name"),
        .countryCode = optionalText(importRow, "driver_country_code").value_or(QStringLiteral("XX"))};
    if (cardNumber.startsWith(u"VU_"))
        driver.issuingAuthority = QStringLiteral("Vehicle unit");
    QList<TachoDailyRecord> days;
    for (const Json& row : dayRows)
        days.append(tachoDailyRecordFromJson(row));
    QList<TachoVehicleUsage> usages;
    for (const Json& row : usageRows)
        usages.append(tachoVehicleUsageFromJson(row));
    return TachoFile{.fileName = requiredText(importRow, "file_name"),
        .importedAt = requiredInstant(importRow, "imported_at"),
        .driver = driver,
        .dailyRecords = days,
        .vehicleUsages = usages,
        .cardValidFrom = optionalInstant(importRow, "card_valid_from"),
        .cardValidTo = optionalInstant(importRow, "card_valid_to")};
}

} // namespace quorvane

namespace quorvane {

TachoImportRecord tachoImportRecordFromJson(const Json& row)
{
    return TachoImportRecord{.id = requiredText(row, "id"),
        .fileName = requiredText(row, "file_name"),
        .driverCardNumber = requiredText(row, "driver_card_number"),
        .driverFirstName = optionalText(row, "driver_first_name"),
        .driverLastName = optionalText(row, "driver_last_name"),
        .driverCountryCode = optionalText(row, "driver_country_code"),
        .workerId = optionalText(row, "worker_id"),
        .truckId = optionalText(row, "truck_id"),
        .importedAt = requiredInstant(row, "imported_at"),
        .sourceType = optionalText(row, "source_type").value_or(QStringLiteral("legacy_parsed"))};
}

QString tachoImportDisplayName(const TachoImportRecord& record)
{
    QStringList parts;
    if (record.driverFirstName && !record.driverFirstName->isEmpty())
        parts << *record.driverFirstName;
    if (record.driverLastName && !record.driverLastName->isEmpty())
        parts << *record.driverLastName;
    return parts.isEmpty() ? record.driverCardNumber : parts.join(QLatin1Char(' '));
}

QString cleanTachoDisplayName(const QString& name)
{
    static const QRegularExpression uuid(QStringLiteral("^[0-9a-fA-F]{8}(?:-[0-9a-fA-F]{4}){3}-[0-9a-fA-F]{12}$"));
    static const QRegularExpression letter(QStringLiteral("\\p{L}"), QRegularExpression::UseUnicodePropertiesOption);
    const QString trimmed = name.trimmed();
    if (trimmed.startsWith(u"API_") || uuid.match(trimmed).hasMatch() || !letter.match(trimmed).hasMatch())
        return {};
    return trimmed;
}

QString tachoDisplayNameOr(const QString& name, const QString& fallback)
{
    return cleanTachoDisplayName(name).isEmpty() ? fallback : name;
}

} // namespace quorvane
