/*
 * Walks a vehicle unit download transfer by transfer. The transfer code picks a reader, which
 * returns where the transfer ends and perhaps a day or a vehicle; an end that does not lie past
 * the start is damage and stops the walk, keeping what was read before. Days are gathered by date
 * so that a repeated day appears once, then chained oldest first to derive start odometers and
 * distances. The remaining functions turn those days and vehicles into odometer readings for the
 * first vehicle and an identity for the unit.
 */
#include "tachograph/parse/VehicleUnitDownload.h"

#include "core/util/TextHelpers.h"
#include "tachograph/api/TachoFileModel.h"
#include "tachograph/parse/TachoBytes.h"
#include "tachograph/parse/TachoNations.h"

#include <QMap>
#include <QSet>

#include <algorithm>
#include <vector>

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
// Overview after the registration: current time, downloadable period, slots status, last download.
constexpr qsizetype kGen1OverviewFixedTail = 4 + 8 + 1 + 58;
// These sizes are multiplied by counts read from the data to step over records. One wrong size
// misplaces every later part of its transfer, and with it the start of the next transfer.
constexpr qsizetype kGen1CompanyLock = 98;
constexpr qsizetype kGen1ControlActivity = 31;
constexpr qsizetype kGen1Fault = 82;
constexpr qsizetype kGen1Event = 83;
constexpr qsizetype kGen1OverSpeedingControl = 9;
constexpr qsizetype kGen1OverSpeedingEvent = 31;
constexpr qsizetype kGen1TimeAdjustment = 98;
constexpr qsizetype kGen1SpeedBlock = 64;
constexpr qsizetype kGen1VuIdentification = 116;
constexpr qsizetype kGen1SensorPaired = 20;
constexpr qsizetype kGen1Calibration = 167;

// The low half of the code is the kind of transfer, 1 to 5, and the high half its generation. So
// 0x02, 0x22 and 0x32 pass, while 0x00, 0x06 and 0x12 do not.
bool isKnownTransferCode(quint8 code)
{
    const quint8 kind = code & 0x0F;
    const quint8 generation = code & 0xF0;
    return kind >= 0x01 && kind <= 0x05 && (generation == 0x00 || generation == 0x20 || generation == 0x30);
}

struct RecordArray {
    quint8 type = 0;
    qsizetype recordSize = 0;
    qsizetype count = 0;
    qsizetype end = 0;  // may exceed the data
};

// Reads the 5-byte header: type, 2-byte record size, 2-byte count. An array at 100 with 10 records
// of 2 bytes ends at 125. Nothing is checked here, so the caller must compare end with the data's
// size before reading records.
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
        // Where char is signed, bytes from 128 up are negative and fail the first test; where it
        // is unsigned they fail the second.
        if (c >= 32 && c <= 126)
            out.append(QLatin1Char(c));
    }
    return out.trimmed();
}

std::optional<TachoDailyRecord> dayFromWords(qint64 date, const std::vector<quint16>& words, std::optional<qint64> odometer)
{
    std::vector<ActivityChange> changes;
    changes.reserve(words.size());
    for (quint16 word : words) {
        const ActivityChange change = decodeActivityChangeInfo(word);
        // The changes stay in file order and are not sorted, because vuActivitiesFromChanges reads
        // a smaller minute after a larger one as the clock being set back.
        if (change.minute < kMinutesPerDay)
            changes.push_back(change);
    }
    const Instant day = tachoUtcDayOf(date);
    QList<TachoActivity> activities = vuActivitiesFromChanges(day, changes.data(), qsizetype(changes.size()));
    // A day without a single interval is not reported at all. The transfer's end is set apart from
    // the day, so the walk still goes on.
    if (activities.isEmpty())
        return std::nullopt;
    // The distance is left open: it needs the previous day's odometer and is filled in by
    // chainMidnightOdometers.
    return dayRecordOf(day, std::move(activities), std::nullopt, odometer);
}

// What one transfer gave.
struct Transfer {
    qsizetype end = 0;  // 0: the transfer does not fit
    std::optional<TachoDailyRecord> day{};
    std::optional<TachoVehicleUsage> vehicle{};
};

// The counted part "n records of `size`" at `p` (a count of `countBytes` bytes); the position
// after it, or nothing when it runs past the data.
std::optional<qsizetype> skipCounted(const ByteView& data, qsizetype p, int countBytes, qsizetype size)
{
    if (!data.has(p, countBytes))
        return std::nullopt;
    const qsizetype count = countBytes == 1 ? data.u8(p) : data.u16(p);
    // With a 1-byte count of 3 and records of 98 bytes, the part ends 295 bytes after p. A count
    // of zero is valid and moves past the count alone.
    const qsizetype end = p + countBytes + count * size;
    if (!data.has(p, end - p))
        return std::nullopt;
    return end;
}

// The first-generation overview: two certificates, then the VIN, the registration (nation, code
// page, 13 characters) and the rest of the overview up to its signature.
Transfer gen1Overview(const ByteView& data, qsizetype j)
{
    // The 2 bytes stepped over are the service byte and the transfer code. The VIN then stands at
    // j + 390, the nation at j + 407 and the first counted part at j + 493.
    const qsizetype vinAt = j + 2 + kGen1Certificates;
    const qsizetype nationAt = vinAt + kVinLength;
    qsizetype p = nationAt + 2 + kRegistrationLength + kGen1OverviewFixedTail;
    std::optional<qsizetype> next = skipCounted(data, p, 1, kGen1CompanyLock);
    if (next)
        next = skipCounted(data, *next, 1, kGen1ControlActivity);
    // The parts lie one behind another, so once the signature fits, the VIN and registration
    // before it are inside the data too.
    if (!next || !data.has(*next, kGen1Signature))
        return {};
    Transfer transfer{.end = *next + kGen1Signature};
    // Without a registration the transfer names no vehicle but keeps its end, so the walk
    // continues.
    if (const std::optional<QString> registration = emptyToNull(printableCharacters(data, nationAt + 2, kRegistrationLength))) {
        transfer.vehicle = TachoVehicleUsage{.vehicleRegistration = *registration,
            .vehicleCountry = nationCountryCode(data.u8(nationAt)),
            .vin = emptyToNull(printableCharacters(data, vinAt, kVinLength))};
    }
    return transfer;
}

// A first-generation activities transfer: the day (TimeReal), the midnight odometer, the card
// insertions, the activity changes, the places, the specific conditions and the signature.
Transfer gen1Activities(const ByteView& data, qsizetype j, const RecordDateWindow& window)
{
    qsizetype p = j + 2;
    // Nine bytes: 4 for the date, 3 for the odometer and 2 for the count of card insertions.
    if (!data.has(p, 9))
        return {};
    const qint64 date = data.u32(p);
    // A date outside the window returns an end of 0, which the walk records as damage at this
    // transfer.
    if (!window.contains(date))
        return {};
    const qint64 odometer = data.u24(p + 4);
    std::optional<qsizetype> next = skipCounted(data, p + 7, 2, kGen1CardIwRecord);
    if (!next)
        return {};
    // The position and count are noted before next moves on. The words themselves are read only
    // after every later part and the signature have been found to fit, so a cut transfer gives no
    // partial day.
    const qsizetype changesAt = *next + 2;
    const qsizetype changeCount = data.u16(*next);
    next = skipCounted(data, *next, 2, 2);
    if (next)
        next = skipCounted(data, *next, 1, kGen1PlaceRecord);
    if (next)
        next = skipCounted(data, *next, 2, kGen1SpecificCondition);
    if (!next || !data.has(*next, kGen1Signature))
        return {};
    std::vector<quint16> words;
    words.reserve(std::size_t(changeCount));
    for (qsizetype i = 0; i < changeCount; ++i)
        words.push_back(data.u16(changesAt + 2 * i));
    return Transfer{.end = *next + kGen1Signature, .day = dayFromWords(date, words, odometer)};
}

// First-generation events and faults, detailed speed and technical data: skipped whole.
Transfer gen1Other(const ByteView& data, qsizetype j, quint8 kind)
{
    std::optional<qsizetype> next = j + 2;
    switch (kind) {
    case 0x03:
        next = skipCounted(data, *next, 1, kGen1Fault);
        if (next)
            next = skipCounted(data, *next, 1, kGen1Event);
        // One fixed record without a count stands between the events and the over-speeding events,
        // so it needs its own check before being stepped over.
        if (next && data.has(*next, kGen1OverSpeedingControl))
            next = skipCounted(data, *next + kGen1OverSpeedingControl, 1, kGen1OverSpeedingEvent);
        else
            next.reset();
        if (next)
            next = skipCounted(data, *next, 1, kGen1TimeAdjustment);
        break;
    case 0x04:
        next = skipCounted(data, *next, 2, kGen1SpeedBlock);
        break;
    // The walk sends only kinds 0x03 to 0x05 here, so this is 0x05: two fixed records, then the
    // counted calibrations.
    default:
        if (data.has(*next, kGen1VuIdentification + kGen1SensorPaired))
            next = skipCounted(data, *next + kGen1VuIdentification + kGen1SensorPaired, 1, kGen1Calibration);
        else
            next.reset();
        break;
    }
    if (!next || !data.has(*next, kGen1Signature))
        return {};
    return Transfer{.end = *next + kGen1Signature};
}

// A second-generation transfer: record arrays up to and with the signature array. An activities
// transfer opens with the downloaded day; an overview names the vehicle.
Transfer gen2Transfer(const ByteView& data, qsizetype j)
{
    const bool activities = isVuActivitiesCode(data.u8(j + 1));
    const bool overview = isVuOverviewCode(data.u8(j + 1));
    qsizetype a = j + 2;
    std::optional<qint64> date;
    std::optional<qint64> odometer;
    std::optional<QString> registration;
    std::optional<quint8> nation;
    std::optional<QString> vin;
    std::vector<quint16> words;
    // Each pass moves on by at least the 5 header bytes, even for an empty array, so the loop ends
    // at the signature array or where the data runs out.
    while (true) {
        if (!data.has(a, 5))
            return {};
        const RecordArray array = recordArrayAt(data, a);
        // From here on the array's records are known to lie inside the data.
        if (array.end > data.size())
            return {};
        // The day must come first, as exactly one 4-byte date. Anything else in that place makes
        // the whole transfer unreadable.
        if (activities && a == j + 2) {
            if (array.type != kArrayDownloadedDay || array.recordSize != 4 || array.count != 1)
                return {};
            date = data.u32(a + 5);
        } else if (activities && array.type == kArrayActivityChanges) {
            if (array.recordSize != 2)
                return {};
            words.reserve(words.size() + std::size_t(array.count));
            // Words from several change arrays are joined in file order into one day.
            for (qsizetype i = 0; i < array.count; ++i)
                words.push_back(data.u16(a + 5 + 2 * i));
        } else if (activities && array.type == kArrayOdometerMidnight && array.recordSize == 3 && array.count > 0) {
            odometer = data.u24(a + 5);
        } else if (overview && array.type == kArrayVin && array.count > 0) {
            vin = emptyToNull(printableCharacters(data, a + 5, qMin<qsizetype>(array.recordSize, kVinLength)));
        } else if (overview && array.type == kArrayRegistrationIdentification && !registration) {
            // Fifteen bytes hold the nation at a + 5, a code page at a + 6 and 13 characters from
            // a + 7. Once a registration is found, later arrays of either registration type are
            // passed over.
            if (array.recordSize >= 15 && array.count > 0) {
                nation = data.u8(a + 5);
                registration = emptyToNull(printableCharacters(data, a + 7, kRegistrationLength));
            }
        } else if (overview && array.type == kArrayRegistrationNumber && !registration) {
            if (array.recordSize > 1 && array.count > 0)
                registration = emptyToNull(
                    printableCharacters(data, a + 6, qMin<qsizetype>(array.recordSize - 1, kRegistrationLength)));
        }
        a = array.end;
        if (array.type == kArraySignature)
            break;
    }
    Transfer transfer{.end = a};
    // An activities transfer without change words gives no day, yet its end is still valid.
    if (date && !words.empty())
        transfer.day = dayFromWords(*date, words, odometer);
    if (registration) {
        transfer.vehicle = TachoVehicleUsage{.vehicleRegistration = *registration,
            .vehicleCountry = nation ? nationCountryCode(*nation) : std::nullopt,
            .vin = vin};
    }
    return transfer;
}

// Looks for one of the three card files the parser uses anywhere in the block chain, so that a
// card download whose first two bytes resemble a transfer header is not taken for a vehicle unit.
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

} // namespace

bool isVuOverviewCode(quint8 code)
{
    return code == 0x01 || code == 0x21 || code == 0x31;
}

bool isVuActivitiesCode(quint8 code)
{
    return code == 0x02 || code == 0x22 || code == 0x32;
}

VuRead readVehicleUnitDownload(QByteArrayView bytes, const RecordDateWindow& window)
{
    const ByteView data(bytes);
    VuRead read;
    QMap<qint64, TachoDailyRecord> byDay;
    QSet<QString> seenVehicles;
    qsizetype j = 0;
    while (j < data.size()) {
        const quint8 code = data.u8(j + 1);
        // A fresh Transfer has an end of 0, so an unknown header, which calls no reader, falls
        // into the damage branch below.
        Transfer transfer;
        if (data.has(j, 2) && data.u8(j) == kVuService && isKnownTransferCode(code)) {
            if (code == 0x01)
                transfer = gen1Overview(data, j);
            else if (code == 0x02)
                transfer = gen1Activities(data, j, window);
            else if (code < 0x20)
                transfer = gen1Other(data, j, code);
            else
                transfer = gen2Transfer(data, j);
        }
        if (transfer.end <= j) {
            read.damage = TachoDamage{.part = QString::fromLatin1(kDamagedVuTransfer), .offset = j};
            break;
        }
        if (transfer.day) {
            const qint64 key = transfer.day->date.microsSinceEpoch();
            auto stored = byDay.find(key);
            if (stored == byDay.end()) {
                byDay.insert(key, *std::move(transfer.day));
            } else {
                const qsizetype had = stored->activities.size();
                const qsizetype has = transfer.day->activities.size();
                // More intervals win; with equal numbers, a reading of the odometer wins over
                // none; otherwise the first copy stays. Five intervals without an odometer give
                // way to five with one, but not to four with one.
                if (has > had || (has == had && transfer.day->endOdometer && !stored->endOdometer))
                    *stored = *std::move(transfer.day);
            }
        }
        // The first transfer to name a registration supplies its country and VIN; later ones are
        // ignored. The vehicles keep file order, which decides the one that usages.first() finds
        // later.
        if (transfer.vehicle && !seenVehicles.contains(transfer.vehicle->vehicleRegistration)) {
            seenVehicles.insert(transfer.vehicle->vehicleRegistration);
            read.vehicles.append(*std::move(transfer.vehicle));
        }
        j = transfer.end;
    }
    // QMap returns its values by ascending key, which gives the oldest-first order that the
    // chaining needs.
    read.days = chainMidnightOdometers(byDay.values());
    return read;
}

QList<TachoActivity> vuActivitiesFromChanges(Instant day, const ActivityChange* changes, qsizetype count)
{
    // The driver slot's changes with their minutes counted on past a step back of the clock.
    struct Shifted {
        qint64 minute;
        const ActivityChange* change;
    };
    std::vector<Shifted> driver;
    driver.reserve(std::size_t(count));
    qint64 offset = 0;
    std::optional<qint64> previous;
    for (qsizetype i = 0; i < count; ++i) {
        const ActivityChange& change = changes[i];
        if (!change.isDriverSlot)
            continue;
        // Minutes 600, 700, 650 become 600, 700, 2090. The intervals are then 600 to 700 and 700
        // to 1440, and the change after the step back falls outside the day. previous holds the
        // minute as read, so a second step back adds another 1440.
        if (previous && change.minute < *previous)
            offset += kMinutesPerDay;
        driver.push_back(Shifted{change.minute + offset, &change});
        previous = change.minute;
    }
    // Filled in place: appending one by one cost a quarter of a unit's download.
    QList<TachoActivity> out(qsizetype(driver.size()));
    // The pointer holds only while out is not resized, so the list is cut to its filled length
    // after the loop.
    TachoActivity* written = out.data();
    qsizetype kept = 0;
    for (std::size_t i = 0; i < driver.size(); ++i) {
        const qint64 start = std::clamp<qint64>(driver[i].minute, 0, kMinutesPerDay);
        // The last change lasts until midnight. Time before the first change gets no interval.
        const qint64 end = std::clamp<qint64>(i + 1 < driver.size() ? driver[i + 1].minute : kMinutesPerDay, 0, kMinutesPerDay);
        // Of two changes in the same minute the earlier has no length and is dropped, so the later
        // one counts.
        if (end - start <= 0 || start >= kMinutesPerDay)
            continue;
        const ActivityChange& change = *driver[i].change;
        // Without a card the slot still records what the vehicle saw: driving without a card.
        written[kept++] = TachoActivity{.type = change.activity,
            .startTime = day.addSecs(start * 60),
            .endTime = day.addSecs(end * 60),
            .durationMinutes = end - start,
            .isDriverSlot = change.isDriverSlot,
            .cardInserted = change.cardInserted,
            .crewStatus = change.crewStatus};
    }
    out.resize(kept);
    return out;
}

// Expects the days oldest first. Midnight readings of 1000, none and 1300 give the third day a
// start of 1000 and a distance of 300, which spans the day without a reading.
QList<TachoDailyRecord> chainMidnightOdometers(QList<TachoDailyRecord> days)
{
    std::optional<qint64> previous;
    for (TachoDailyRecord& day : days) {
        if (!day.endOdometer)
            continue;
        const qint64 end = *day.endOdometer;
        // The first reading, or one lower than its predecessor, gets no start or distance but
        // becomes the base for the next day.
        if (previous && end >= *previous) {
            day.startOdometer = *previous;
            day.distanceKm = double(end - *previous);
        }
        previous = end;
    }
    return days;
}

bool isVehicleUnitDownload(QByteArrayView bytes)
{
    const ByteView data(bytes);
    // Reads past the end give 0, which is no known transfer code, so an input shorter than two
    // bytes is refused. The walk through the card blocks comes last and runs only when both bytes
    // match.
    return data.u8(0) == kVuService && isKnownTransferCode(data.u8(1)) && !hasCardBlocks(bytes);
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
        // The oldest day usually has no start, since nothing precedes it in the chain, so its
        // midnight reading serves instead: readings of 1000 and 1300 give the vehicle 1000 to
        // 1300.
        if (!first && (day.startOdometer || day.endOdometer))
            first = day.startOdometer ? day.startOdometer : day.endOdometer;
        if (day.endOdometer)
            last = day.endOdometer;
    }
    if (!first && !last)
        return usages;
    // Only the first vehicle receives the readings, matching parseDddFile, which assigns the
    // unit's days to that same vehicle.
    TachoVehicleUsage& usage = usages.first();
    if (first)
        usage.startOdometer = first;
    if (last)
        usage.endOdometer = last;
    return usages;
}

QString vehicleUnitCountry(const QString& fileName, const std::optional<TachoVehicleUsage>& firstUsage)
{
    // The file name takes precedence over the downloaded nation: a name starting with "de" gives
    // "DE" whatever the overview says. "XX" remains when neither names a country.
    const QString leading = tachoFileBaseName(fileName).left(2).toUpper();
    if (isKnownCountryCode(leading))
        return leading;
    if (firstUsage && firstUsage->vehicleCountry)
        return *firstUsage->vehicleCountry;
    return QStringLiteral("XX");
}

TachoDriver vehicleUnitIdentity(const QString& fileName, const QList<TachoVehicleUsage>& usages)
{
    // A registration of AB123 gives the card number "VU_AB123". With no vehicle read, the file's
    // base name takes its place, so the identity is filled even for a damaged download.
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
