#include "tachograph/parse/VehicleUnitDownload.h"

#include "tachograph/api/TachoFileModel.h"
#include "tachograph/parse/TachoBytes.h"
#include "tachograph/parse/TachoNations.h"

#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace quorvane::tacho {
namespace {

// Record types of the second-generation arrays.
constexpr quint8 kArrayActivityChanges = 0x01;
constexpr quint8 kArrayOdometerMidnight = 0x05;
constexpr quint8 kArrayDownloadedDay = 0x06;
constexpr quint8 kArraySignature = 0x08;
constexpr quint8 kArrayVin = 0x0A;
constexpr quint8 kArrayRegistrationNumber = 0x0B;
constexpr quint8 kArrayRegistrationIdentification = 0x24;

// First-generation structures, by their sizes in the data dictionary.
constexpr qsizetype kGen1CardIwRecord = 129;     // holder name, card number, times, odometers, slot, previous vehicle, flag
constexpr qsizetype kGen1PlaceRecord = 28;       // card number and place record
constexpr qsizetype kGen1SpecificCondition = 5;  // entry time and condition type
constexpr qsizetype kGen1Signature = 128;
constexpr qsizetype kGen1Certificates = 2 * 194;  // member state and vehicle unit certificates
constexpr qsizetype kVinLength = 17;
constexpr qsizetype kRegistrationLength = 13;

struct RecordArray {
    quint8 type = 0;
    qsizetype recordSize = 0;
    qsizetype count = 0;
    qsizetype end = 0;  // may exceed the data
};

RecordArray recordArrayAt(const ByteView& data, qsizetype a)
{
    RecordArray array{.type = data.u8(a), .recordSize = data.u16(a + 1), .count = data.u16(a + 3)};
    array.end = a + 5 + array.recordSize * array.count;
    return array;
}

// Bytes 32..126 kept, others dropped, trimmed; empty when the range runs past the data.
QString printableCharacters(const ByteView& data, qsizetype pos, qsizetype length)
{
    if (!data.has(pos, length))
        return {};
    QString out;
    for (char c : data.slice(pos, length)) {
        if (c >= 32 && c <= 126)
            out.append(QLatin1Char(c));
    }
    return out.trimmed();
}

std::optional<QString> countryOfRegistration(const QString& registration)
{
    if (registration.startsWith(u"EB"))
        return QStringLiteral("BG");
    return std::nullopt;
}

std::optional<TachoDailyRecord> dayFromWords(qint64 date, const QList<quint16>& words, std::optional<qint64> odometer)
{
    QList<ActivityChange> changes;
    for (quint16 word : words) {
        const ActivityChange change = decodeActivityChangeInfo(word);
        if (change.minute < kMinutesPerDay)
            changes.append(change);
    }
    const Instant day = tachoUtcDayOf(date);
    QList<TachoActivity> activities = vuActivitiesFromChanges(day, changes);
    if (activities.isEmpty())
        return std::nullopt;
    return dayRecordOf(day, std::move(activities), std::nullopt, odometer);
}

// A second-generation activities transfer: the downloaded day's array first, then the others up
// to the signature or the next day's transfer.
std::optional<VuDayResult> parseGen2Day(const ByteView& data, qsizetype j, qsizetype& reached)
{
    reached = j + 1;
    if (!data.has(j, 11))
        return std::nullopt;
    const RecordArray dayArray = recordArrayAt(data, j + 2);
    if (dayArray.type != kArrayDownloadedDay || dayArray.recordSize != 4 || dayArray.count != 1)
        return std::nullopt;
    const qint64 date = data.u32(j + 7);
    qsizetype a = j + 2;
    std::optional<qint64> odometer;
    bool seen = false;
    QList<quint16> words;
    while (a + 5 <= data.size()) {
        const RecordArray array = recordArrayAt(data, a);
        if (array.end > data.size()) {
            reached = qMax(reached, a);
            return std::nullopt;
        }
        if (array.type == kArrayActivityChanges) {
            if (array.recordSize != 2 || array.count == 0) {
                reached = qMax(reached, a);
                return std::nullopt;
            }
            for (qsizetype i = 0; i < array.count; ++i) {
                const quint16 word = data.u16(a + 5 + 2 * i);
                if (!isFillerChangeWord(word))
                    words.append(word);
            }
            seen = true;
        } else if (array.type == kArrayOdometerMidnight && array.recordSize == 3 && array.count > 0) {
            odometer = data.u24(a + 5);
        } else if (array.type == kArraySignature) {
            a = array.end;
            break;
        }
        if (array.end + 1 < data.size() && data.u8(array.end) == kVuService
            && isVuActivitiesCode(data.u8(array.end + 1))) {
            a = array.end;
            break;
        }
        a = array.end;
    }
    reached = qMax(reached, a);
    if (!seen || words.isEmpty())
        return std::nullopt;
    std::optional<TachoDailyRecord> day = dayFromWords(date, words, odometer);
    if (!day)
        return std::nullopt;
    return VuDayResult{.day = *std::move(day), .end = a};
}

// A first-generation activities transfer: the day (TimeReal), the midnight odometer, the card
// insertions, the activity changes, the places, the specific conditions and the signature.
std::optional<VuDayResult> parseGen1Day(const ByteView& data, qsizetype j, const RecordDateWindow& window,
                                        qsizetype& reached)
{
    reached = j + 1;
    qsizetype p = j + 2;
    if (!data.has(p, 9))
        return std::nullopt;
    const qint64 date = data.u32(p);
    if (!window.contains(date))
        return std::nullopt;
    const qint64 odometer = data.u24(p + 4);
    p += 7;
    const qsizetype insertions = data.u16(p);
    p += 2 + insertions * kGen1CardIwRecord;
    if (!data.has(p, 2))
        return std::nullopt;
    const qsizetype changeCount = data.u16(p);
    const qsizetype changesAt = p + 2;
    p = changesAt + 2 * changeCount;
    if (!data.has(p, 1))
        return std::nullopt;
    p += 1 + data.u8(p) * kGen1PlaceRecord;
    if (!data.has(p, 2))
        return std::nullopt;
    p += 2 + data.u16(p) * kGen1SpecificCondition;
    if (!data.has(0, p))
        return std::nullopt;
    if (data.has(p, kGen1Signature))
        p += kGen1Signature;
    reached = p;
    QList<quint16> words;
    for (qsizetype i = 0; i < changeCount; ++i) {
        const quint16 word = data.u16(changesAt + 2 * i);
        if (!isFillerChangeWord(word))
            words.append(word);
    }
    std::optional<TachoDailyRecord> day = dayFromWords(date, words, odometer);
    if (!day)
        return std::nullopt;
    return VuDayResult{.day = *std::move(day), .end = p};
}

struct OverviewVehicle {
    std::optional<TachoVehicleUsage> usage{};
    qsizetype end = 0;
};

// The first-generation overview: two certificates, then the VIN and the registration
// (nation, code page, 13 characters).
OverviewVehicle gen1OverviewVehicle(const ByteView& data, qsizetype j)
{
    const qsizetype vinAt = j + 2 + kGen1Certificates;
    const qsizetype registrationAt = vinAt + kVinLength + 2;
    if (!data.has(registrationAt, kRegistrationLength))
        return {.end = j + 1};
    const QString registration = printableCharacters(data, registrationAt, kRegistrationLength);
    if (registration.isEmpty())
        return {.end = j + 1};
    const QString vin = printableCharacters(data, vinAt, kVinLength);
    TachoVehicleUsage usage{.vehicleRegistration = registration, .vehicleCountry = countryOfRegistration(registration)};
    if (!vin.isEmpty())
        usage.vin = vin;
    return {.usage = usage, .end = registrationAt + kRegistrationLength};
}

OverviewVehicle gen2OverviewVehicle(const ByteView& data, qsizetype j)
{
    std::optional<QString> registration;
    std::optional<QString> vin;
    qsizetype a = j + 2;
    while (a + 5 <= data.size()) {
        if (data.u8(a) == kVuService && isVuOverviewCode(data.u8(a + 1)))
            break;
        const RecordArray array = recordArrayAt(data, a);
        if (array.end > data.size())
            break;
        const auto nonEmpty = [](QString text) -> std::optional<QString> {
            if (text.isEmpty())
                return std::nullopt;
            return text;
        };
        if (array.type == kArrayVin) {
            vin = (array.recordSize == 0 || array.count == 0)
                      ? std::nullopt
                      : nonEmpty(printableCharacters(data, a + 5, qMin<qsizetype>(array.recordSize, kVinLength)));
        } else if (array.type == kArrayRegistrationNumber && !registration) {
            if (array.recordSize > 0 && array.count > 0)
                registration = nonEmpty(printableCharacters(
                    data, a + 6, qMin<qsizetype>(array.recordSize - 1, kRegistrationLength)));
        } else if (array.type == kArrayRegistrationIdentification && !registration) {
            if (array.recordSize >= 15 && array.count > 0)
                registration = nonEmpty(printableCharacters(data, a + 7, kRegistrationLength));
        } else if (array.type == kArraySignature) {
            a = array.end;
            break;
        }
        a = array.end;
    }
    OverviewVehicle found{.end = qMax(a, j + 1)};
    if (registration)
        found.usage = TachoVehicleUsage{
            .vehicleRegistration = *registration, .vehicleCountry = countryOfRegistration(*registration), .vin = vin};
    return found;
}

QList<TachoVehicleUsage> vuOverviewVehicles(const ByteView& data)
{
    QList<TachoVehicleUsage> vehicles;
    qsizetype j = 0;
    while (j + 1 < data.size()) {
        if (data.u8(j) != kVuService || !isVuOverviewCode(data.u8(j + 1))) {
            ++j;
            continue;
        }
        const OverviewVehicle found =
            data.u8(j + 1) == 0x01 ? gen1OverviewVehicle(data, j) : gen2OverviewVehicle(data, j);
        if (found.usage)
            vehicles.append(*found.usage);
        // The scan resumes where the transfer's structure ended, so that each byte is read once.
        j = qMax(j + 1, found.end);
    }
    return vehicles;
}

bool hasCardBlocks(QByteArrayView bytes)
{
    qsizetype pos = 0;
    while (auto block = readCardBlock(bytes, pos)) {
        if (block->tag == kCardActivityTag || block->tag == kCardVehiclesUsedTag
            || block->tag == kCardIdentificationTag)
            return true;
    }
    return false;
}

bool hasVehicleUnitTransfer(const ByteView& data, const RecordDateWindow& window)
{
    for (qsizetype j = 0; j + 6 < data.size(); ++j) {
        if (data.u8(j) != kVuService)
            continue;
        const quint8 code = data.u8(j + 1);
        if (code == 0x02) {
            qsizetype reached = 0;
            if (parseGen1Day(data, j, window, reached))
                return true;
            continue;
        }
        if (code == 0x01) {
            if (gen1OverviewVehicle(data, j).usage)
                return true;
            continue;
        }
        if (!isVuOverviewCode(code) && !isVuActivitiesCode(code))
            continue;
        const RecordArray array = recordArrayAt(data, j + 2);
        if (j + 7 > data.size() || array.recordSize == 0 || array.count == 0 || j + 7 + array.recordSize * array.count > data.size())
            continue;
        if (isVuActivitiesCode(code) && array.type == kArrayDownloadedDay && array.recordSize == 4)
            return true;
        if (isVuOverviewCode(code)
            && (array.type == kArrayVin || array.type == kArrayRegistrationNumber
                || array.type == kArrayRegistrationIdentification))
            return true;
    }
    return false;
}

} // namespace

bool isVuOverviewCode(quint8 code)
{
    return code == 0x01 || code == 0x21 || code == 0x31;
}

bool isVuActivitiesCode(quint8 code)
{
    return code == 0x02 || code == 0x22 || code == 0x32;
}

std::optional<VuDayResult> parseVuDayRecord(QByteArrayView bytes, qsizetype pos, const RecordDateWindow& window,
                                            qsizetype& reached)
{
    const ByteView data(bytes);
    if (data.u8(pos) != kVuService || !isVuActivitiesCode(data.u8(pos + 1))) {
        reached = pos + 1;
        return std::nullopt;
    }
    if (data.u8(pos + 1) == 0x02)
        return parseGen1Day(data, pos, window, reached);
    return parseGen2Day(data, pos, reached);
}

QList<TachoActivity> vuActivitiesFromChanges(Instant day, const QList<ActivityChange>& changes)
{
    QList<ActivityChange> driver;
    for (const ActivityChange& change : changes) {
        if (change.isDriverSlot)
            driver.append(change);
    }
    QList<TachoActivity> out;
    if (driver.isEmpty())
        return out;
    QList<qint64> shifted;
    shifted.reserve(driver.size());
    qint64 offset = 0;
    qint64 previous = driver.first().minute;
    for (const ActivityChange& change : driver) {
        if (change.minute < previous)
            offset += kMinutesPerDay;
        shifted.append(change.minute + offset);
        previous = change.minute;
    }
    for (qsizetype i = 0; i < driver.size(); ++i) {
        const qint64 start = std::clamp<qint64>(shifted[i], 0, kMinutesPerDay);
        const qint64 end = std::clamp<qint64>(i + 1 < driver.size() ? shifted[i + 1] : kMinutesPerDay, 0, kMinutesPerDay);
        if (end - start <= 0 || start >= kMinutesPerDay)
            continue;
        const ActivityChange& change = driver[i];
        out.append(TachoActivity{.type = change.cardInserted ? change.activity : TachoActivityType::unknown,
            .startTime = day.addSecs(start * 60),
            .endTime = day.addSecs(end * 60),
            .durationMinutes = end - start,
            .isDriverSlot = change.isDriverSlot,
            .cardInserted = change.cardInserted,
            .crewStatus = change.crewStatus});
    }
    return out;
}

QList<TachoDailyRecord> chainMidnightOdometers(QList<TachoDailyRecord> days)
{
    std::optional<qint64> previous;
    for (TachoDailyRecord& day : days) {
        if (!day.endOdometer)
            continue;
        const qint64 end = *day.endOdometer;
        if (previous && end >= *previous) {
            day.startOdometer = *previous;
            day.distanceKm = double(end - *previous);
        }
        previous = end;
    }
    return days;
}

QList<TachoDailyRecord> parseVehicleUnitActivities(QByteArrayView bytes, const RecordDateWindow& window)
{
    const ByteView data(bytes);
    QMap<qint64, TachoDailyRecord> byDay;
    qsizetype j = 0;
    while (j + 1 < data.size()) {
        if (data.u8(j) != kVuService || !isVuActivitiesCode(data.u8(j + 1))) {
            ++j;
            continue;
        }
        qsizetype reached = j + 1;
        const std::optional<VuDayResult> result = parseVuDayRecord(bytes, j, window, reached);
        if (result) {
            const qint64 key = result->day.date.microsSinceEpoch();
            auto stored = byDay.find(key);
            if (stored == byDay.end()) {
                byDay.insert(key, result->day);
            } else {
                const qsizetype had = stored->activities.size();
                const qsizetype has = result->day.activities.size();
                if (has > had || (has == had && result->day.endOdometer && !stored->endOdometer))
                    *stored = result->day;
            }
            reached = qMax(reached, result->end);
        }
        j = qMax(j + 1, reached);
    }
    return chainMidnightOdometers(byDay.values());
}

bool isVehicleUnitDownload(QByteArrayView bytes, const RecordDateWindow& window)
{
    if (hasCardBlocks(bytes))
        return false;
    return hasVehicleUnitTransfer(ByteView(bytes), window);
}

QList<TachoVehicleUsage> parseVehicleUsages(QByteArrayView bytes)
{
    QList<TachoVehicleUsage> usages;
    QSet<QString> seen;
    for (const TachoVehicleUsage& vehicle : vuOverviewVehicles(ByteView(bytes))) {
        if (seen.contains(vehicle.vehicleRegistration))
            continue;
        seen.insert(vehicle.vehicleRegistration);
        usages.append(vehicle);
    }
    if (!usages.isEmpty())
        return usages;

    const QString text = printableText(bytes);
    static const QRegularExpression plate(QStringLiteral("[A-Z]{2}\\d{4}[A-Z]{2}"));
    for (auto it = plate.globalMatch(text); it.hasNext();) {
        const QString registration = it.next().captured(0);
        if (seen.contains(registration))
            continue;
        seen.insert(registration);
        usages.append(TachoVehicleUsage{
            .vehicleRegistration = registration, .vehicleCountry = countryOfRegistration(registration)});
    }
    static const QRegularExpression vinPattern(QStringLiteral("[A-Z0-9]{17}"));
    for (auto it = vinPattern.globalMatch(text); it.hasNext();) {
        const QString vin = it.next().captured(0);
        if (!vin.startsWith(u"WDB") && !vin.startsWith(u"WMA") && !vin.startsWith(u"YS2"))
            continue;
        const auto without = std::find_if(usages.begin(), usages.end(), [](const TachoVehicleUsage& u) { return !u.vin; });
        if (without != usages.end())
            without->vin = vin;
    }
    return usages;
}

QList<TachoVehicleUsage> mergeVuOdometers(QList<TachoVehicleUsage> usages, const QList<TachoDailyRecord>& days)
{
    if (usages.isEmpty() || days.isEmpty())
        return usages;
    QList<TachoDailyRecord> ascending = days;
    std::stable_sort(ascending.begin(), ascending.end(),
        [](const TachoDailyRecord& a, const TachoDailyRecord& b) { return a.date < b.date; });
    std::optional<qint64> first;
    std::optional<qint64> last;
    for (const TachoDailyRecord& day : ascending) {
        if (!first && (day.startOdometer || day.endOdometer))
            first = day.startOdometer ? day.startOdometer : day.endOdometer;
        if (day.endOdometer)
            last = day.endOdometer;
    }
    if (!first && !last)
        return usages;
    TachoVehicleUsage& usage = usages.first();
    if (first)
        usage.startOdometer = first;
    if (last)
        usage.endOdometer = last;
    return usages;
}

QString vehicleUnitCountry(const QString& fileName, const std::optional<TachoVehicleUsage>& firstUsage)
{
    const QString leading = tachoFileBaseName(fileName).left(2).toUpper();
    if (isKnownCountryCode(leading))
        return leading;
    if (firstUsage && firstUsage->vehicleCountry)
        return *firstUsage->vehicleCountry;
    return QStringLiteral("XX");
}

TachoDriver vehicleUnitIdentity(const QString& fileName, const QList<TachoVehicleUsage>& usages)
{
    const QString name = usages.isEmpty() ? tachoFileBaseName(fileName) : usages.first().vehicleRegistration;
    std::optional<TachoVehicleUsage> first;
    if (!usages.isEmpty())
        first = usages.first();
    return TachoDriver{.cardNumber = QStringLiteral("VU_") + name,
        .firstName = name,
        .lastName = QString(),
        .countryCode = vehicleUnitCountry(fileName, first),
        .issuingAuthority = QStringLiteral("Vehicle unit")};
}

} // namespace quorvane::tacho
