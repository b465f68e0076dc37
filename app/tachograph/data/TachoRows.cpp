#include "tachograph/data/TachoRows.h"

#include "tachograph/api/TachoFileModel.h"

#include <QCryptographicHash>

#include <algorithm>
#include <cmath>

namespace quorvane {
namespace {

Json textOrNull(const std::optional<QString>& text)
{
    if (!text)
        return nullptr;
    return text->toStdString();
}

Json instantOrNull(const std::optional<Instant>& instant)
{
    if (!instant)
        return nullptr;
    return instant->toIsoUtc().toStdString();
}

template<typename T>
Json valueOrNull(const std::optional<T>& value)
{
    if (!value)
        return nullptr;
    return *value;
}

Json distanceOrNull(const std::optional<double>& km)
{
    if (!km || !std::isfinite(*km))
        return nullptr;
    return *km;
}

} // namespace

QString contentSha256Hex(QByteArrayView bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

QString tachoSafeFileName(const QString& fileName)
{
    QString safe = fileName;
    for (QChar& c : safe) {
        const bool kept = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')
                          || c == u'.' || c == u'_' || c == u'-';
        if (!kept)
            c = u'_';
    }
    safe.truncate(200);
    if (safe.isEmpty() || std::all_of(safe.cbegin(), safe.cend(), [](QChar c) { return c == u'.'; }))
        return QStringLiteral("download");
    return safe;
}

QString tachoStoragePath(const QString& companyId, const QString& contentHash, const QString& fileName)
{
    return companyId + u'/' + contentHash + u'/' + tachoSafeFileName(fileName);
}

Json tachoActivityJson(const TachoActivity& activity)
{
    // Set key by key: a brace list would copy every value once more (a download holds thousands).
    Json json = Json::object();
    json["type"] = storedValue(activity.type).toStdString();
    json["startTime"] = activity.startTime.toIsoUtc().toStdString();
    json["endTime"] = activity.endTime.toIsoUtc().toStdString();
    json["durationMinutes"] = activity.durationMinutes;
    json["isDriverSlot"] = activity.isDriverSlot;
    json["cardInserted"] = activity.cardInserted;
    json["crew_status"] = activity.crewStatus;
    return json;
}

TachoSaveRows tachoSaveRows(const TachoFile& file, const QString& storagePath, const QString& contentHash,
                            qint64 byteSize)
{
    TachoSaveRows rows;
    rows.import = Json{{"file_name", file.fileName.toStdString()},
        {"driver_card_number", file.driver.cardNumber.toStdString()},
        {"driver_first_name", textOrNull(file.driver.firstName)},
        {"driver_last_name", textOrNull(file.driver.lastName)},
        {"driver_country_code", file.driver.countryCode.toStdString()},
        {"card_valid_from", instantOrNull(file.cardValidFrom)},
        {"card_valid_to", instantOrNull(file.cardValidTo)},
        {"imported_at", file.importedAt.toIsoUtc().toStdString()},
        {"storage_path", storagePath.toStdString()},
        {"content_sha256", contentHash.toStdString()},
        {"byte_size", byteSize},
        {"parser_version", kTachoParserVersion}};
    rows.dailyRecords = Json::array();
    for (const TachoDailyRecord& day : file.dailyRecords) {
        Json activities = Json::array();
        activities.get_ref<Json::array_t&>().reserve(std::size_t(day.activities.size()));
        for (const TachoActivity& activity : day.activities)
            activities.push_back(tachoActivityJson(activity));
        Json row = Json::object();
        row["record_date"] = tachoDateKey(day.date).toStdString();
        row["total_driving_minutes"] = day.totalDrivingMinutes;
        row["total_rest_minutes"] = day.totalRestMinutes;
        row["total_work_minutes"] = day.totalWorkMinutes;
        row["total_availability_minutes"] = day.totalAvailabilityMinutes;
        row["distance_km"] = distanceOrNull(day.distanceKm);
        row["start_odometer"] = valueOrNull(day.startOdometer);
        row["end_odometer"] = valueOrNull(day.endOdometer);
        row["activities"] = std::move(activities);
        rows.dailyRecords.push_back(std::move(row));
    }
    rows.vehicleUsages = Json::array();
    for (const TachoVehicleUsage& usage : file.vehicleUsages) {
        rows.vehicleUsages.push_back(Json{{"vehicle_registration", usage.vehicleRegistration.toStdString()},
            {"vehicle_country", textOrNull(usage.vehicleCountry)},
            {"vin", textOrNull(usage.vin)},
            {"start_time", instantOrNull(usage.startTime)},
            {"end_time", instantOrNull(usage.endTime)},
            {"start_odometer", valueOrNull(usage.startOdometer)},
            {"end_odometer", valueOrNull(usage.endOdometer)}});
    }
    return rows;
}

} // namespace quorvane
