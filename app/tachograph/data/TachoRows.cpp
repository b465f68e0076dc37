#include "tachograph/data/TachoRows.h"

#include "tachograph/api/TachoFileModel.h"

#include <QCryptographicHash>
#include <QDate>

#include <openssl/evp.h>

#include <array>
#include <charconv>
#include <cstring>
#include <limits>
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
    // OpenSSL's digest uses the processor's SHA instructions: several times Qt's own, which took
    // the larger part of an import.
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), std::size_t(bytes.size()), digest, &length, EVP_sha256(), nullptr) != 1 || length != 32)
        return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    static constexpr char kHex[] = "0123456789abcdef";
    QString out(64, Qt::Uninitialized);
    QChar* chars = out.data();
    for (unsigned int i = 0; i < length; ++i) {
        chars[2 * i] = QLatin1Char(kHex[digest[i] >> 4]);
        chars[2 * i + 1] = QLatin1Char(kHex[digest[i] & 0xF]);
    }
    return out;
}

QString tachoStoragePath(const QString& companyId, const QString& contentHash)
{
    return companyId + u'/' + contentHash + u'/' + contentHash + QStringLiteral(".ddd");
}

namespace {

// Writes instants as Instant::toIsoUtc does, the date part made once per day: a download's
// activities fall on a few hundred days.
class IsoUtcWriter {
public:
    void append(std::string& out, Instant instant)
    {
        const std::int64_t micros = instant.toUtc().microsSinceEpoch();
        std::int64_t micro = micros - m_dayStart;
        if (micro < 0 || micro >= kMicrosPerDay) {
            const std::int64_t day = micros >= 0 ? micros / kMicrosPerDay : -((-micros + kMicrosPerDay - 1) / kMicrosPerDay);
            const QDate date = QDate(1970, 1, 1).addDays(day);
            if (date.year() < 0 || date.year() > 9999) {
                instant.appendIsoUtc(out);
                return;
            }
            m_dayStart = day * kMicrosPerDay;
            micro = micros - m_dayStart;
            char* at = m_text;
            put(at, std::uint32_t(date.year()), 4);
            *at++ = '-';
            putTwo(at, std::uint32_t(date.month()));
            *at++ = '-';
            putTwo(at, std::uint32_t(date.day()));
            *at++ = 'T';
        }
        char* at = m_text + 11;
        const auto seconds = std::uint32_t(micro / 1000000);
        const auto fraction = std::uint32_t(micro - std::int64_t(seconds) * 1000000);
        putTwo(at, seconds / 3600);
        *at++ = ':';
        putTwo(at, seconds / 60 % 60);
        *at++ = ':';
        putTwo(at, seconds % 60);
        *at++ = '.';
        if (fraction == 0) {
            std::memcpy(at, "000000", 6);
            at += 6;
        } else {
            put(at, fraction, 6);
        }
        *at++ = 'Z';
        out.append(m_text, std::size_t(at - m_text));
    }

private:
    static constexpr std::int64_t kMicrosPerDay = 86400LL * 1000000;
    static void put(char*& at, std::uint32_t value, int width)
    {
        for (int i = width - 1; i >= 0; --i) {
            at[i] = char('0' + value % 10);
            value /= 10;
        }
        at += width;
    }
    static void putTwo(char*& at, std::uint32_t value)
    {
        at[0] = char('0' + value / 10);
        at[1] = char('0' + value % 10);
        at += 2;
    }
    // The day's start (an impossible one at first) and the text: the date part is kept.
    std::int64_t m_dayStart = std::numeric_limits<std::int64_t>::min() / 2;
    char m_text[28] = {};
};

void appendInteger(std::string& out, qint64 value)
{
    char text[24];
    const std::to_chars_result written = std::to_chars(text, text + sizeof text, value);
    out.append(text, std::size_t(written.ptr - text));
}

} // namespace

std::string tachoActivitiesText(const QList<TachoActivity>& activities)
{
    // The stored values of the types, made once.
    static const std::array<std::string, 5> types = [] {
        std::array<std::string, 5> texts;
        for (TachoActivityType type : enumValues<TachoActivityType>())
            texts[std::size_t(type)] = storedValue(type).toStdString();
        return texts;
    }();
    IsoUtcWriter times;
    std::string out;
    out.reserve(std::size_t(activities.size()) * 200 + 2);
    out += '[';
    for (qsizetype i = 0; i < activities.size(); ++i) {
        const TachoActivity& activity = activities[i];
        if (i > 0)
            out += ',';
        out += R"({"type":")";
        out += types[std::size_t(activity.type)];
        out += R"(","startTime":")";
        times.append(out, activity.startTime);
        out += R"(","endTime":")";
        times.append(out, activity.endTime);
        out += R"(","durationMinutes":)";
        appendInteger(out, activity.durationMinutes);
        out += activity.isDriverSlot ? R"(,"isDriverSlot":true)" : R"(,"isDriverSlot":false)";
        out += activity.cardInserted ? R"(,"cardInserted":true)" : R"(,"cardInserted":false)";
        out += R"(,"crew_status":)";
        appendInteger(out, activity.crewStatus);
        if (activity.manualEntry)
            out += R"(,"manualEntry":true)";
        out += '}';
    }
    out += ']';
    return out;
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
        {"parser_version", kTachoParserVersion},
        {"damaged_part", textOrNull(file.damagedPart)}};
    rows.dailyRecords = Json::array();
    rows.dailyRecords.get_ref<Json::array_t&>().reserve(std::size_t(file.dailyRecords.size()));
    for (const TachoDailyRecord& day : file.dailyRecords) {
        Json vehicles = Json::array();
        for (const QString& registration : day.vehicleRegistrations)
            vehicles.push_back(registration.toStdString());
        Json row = Json::object();
        row["record_date"] = tachoDateKey(day.date).toStdString();
        row["total_driving_minutes"] = day.totalDrivingMinutes;
        row["total_rest_minutes"] = day.totalRestMinutes;
        row["total_work_minutes"] = day.totalWorkMinutes;
        row["total_availability_minutes"] = day.totalAvailabilityMinutes;
        row["distance_km"] = distanceOrNull(day.distanceKm);
        row["start_odometer"] = valueOrNull(day.startOdometer);
        row["end_odometer"] = valueOrNull(day.endOdometer);
        row["activities"] = tachoActivitiesText(day.activities);
        row["vehicle_registrations"] = std::move(vehicles);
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
