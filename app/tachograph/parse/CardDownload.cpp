#include "tachograph/parse/CardDownload.h"

#include "tachograph/api/TachoFileModel.h"
#include "tachograph/parse/TachoBytes.h"
#include "tachograph/parse/TachoNations.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QSet>
#include <QTime>
#include <QTimeZone>

#include <algorithm>
#include <array>

namespace quorvane::tacho {
namespace {

constexpr int kMaxWalkRecords = 365;
constexpr int kMaxForwardMisses = 32;
// A day record: previous length, own length, date, presence counter, distance, then the changes.
constexpr qsizetype kDayHeader = 12;

Instant addMinutes(Instant day, qint64 minutes)
{
    return day.addSecs(minutes * 60);
}

QList<quint16> changeWordsOf(const ByteView& record, qsizetype from, qsizetype end)
{
    QList<quint16> words;
    const qsizetype last = qMin(end, record.size());
    for (qsizetype p = from; p + 1 < last; p += 2) {
        const quint16 word = record.u16(p);
        if (!isFillerChangeWord(word))
            words.append(word);
    }
    return words;
}

TachoDailyRecord fullDayRestRecord(Instant day, double distanceKm)
{
    const TachoActivity rest{.type = TachoActivityType::rest,
        .startTime = day,
        .endTime = addMinutes(day, kMinutesPerDay),
        .durationMinutes = kMinutesPerDay,
        .isDriverSlot = true,
        .cardInserted = true,
        .crewStatus = 0};
    return dayRecordOf(day, {rest}, distanceKm);
}

// The day of the record starting at `r` of `record` (length `length`), or nothing when its changes
// give no interval.
std::optional<TachoDailyRecord> cardDayRecord(const ByteView& record, qsizetype r, qsizetype length)
{
    const Instant day = tachoUtcDayOf(record.u32(r + 4));
    const QList<TachoActivity> activities =
        activitiesFromChanges(day, dayChanges(changeWordsOf(record, r + kDayHeader, r + length)));
    if (activities.isEmpty())
        return std::nullopt;
    return dayRecordOf(day, activities, double(record.u16(r + 10)));
}

// The same, with a full day of rest when the record holds no usable change.
TachoDailyRecord cardDayRecordOrRest(const ByteView& record, qsizetype r, qsizetype length)
{
    if (auto found = cardDayRecord(record, r, length))
        return *std::move(found);
    return fullDayRestRecord(tachoUtcDayOf(record.u32(r + 4)), double(record.u16(r + 10)));
}

// The cyclic area of the activity file, read by its pointers: both count from the area's start,
// and a record may run over the area's end into its beginning.
class CyclicArea {
public:
    explicit CyclicArea(QByteArrayView area) : m_area(area) {}
    qsizetype size() const { return m_area.size(); }
    quint8 at(qsizetype offset) const { return static_cast<quint8>(m_area[offset % m_area.size()]); }
    quint16 u16(qsizetype offset) const { return quint16((at(offset) << 8) | at(offset + 1)); }
    quint32 u32(qsizetype offset) const
    {
        return (quint32(at(offset)) << 24) | (quint32(at(offset + 1)) << 16) | (quint32(at(offset + 2)) << 8)
               | at(offset + 3);
    }
    QByteArray copy(qsizetype offset, qsizetype length) const
    {
        QByteArray out(length, Qt::Uninitialized);
        for (qsizetype i = 0; i < length; ++i)
            out[i] = static_cast<char>(at(offset + i));
        return out;
    }

private:
    QByteArrayView m_area;
};

// Newest to oldest by the area's pointers. Nothing when the newest record does not check out.
std::optional<QList<TachoDailyRecord>> walkCyclicArea(QByteArrayView data, const RecordDateWindow& window)
{
    const ByteView header(data);
    if (data.size() < 4 + kDayHeader)
        return std::nullopt;
    const CyclicArea area(data.sliced(4));
    const qsizetype oldest = header.u16(0);
    qsizetype r = header.u16(2);
    if (oldest >= area.size() || r >= area.size())
        return std::nullopt;
    QList<TachoDailyRecord> days;
    QSet<qint64> seenDays;
    // Every record takes at least a header's bytes, so the area holds no more records than that.
    const qsizetype bound = qMin<qsizetype>(kMaxWalkRecords + 1, area.size() / kDayHeader + 1);
    for (qsizetype visited = 0; visited < bound; ++visited) {
        const qsizetype length = area.u16(r + 2);
        const bool valid = length >= kDayHeader && length <= area.size() && window.contains(area.u32(r + 4));
        if (!valid) {
            if (visited == 0)
                return std::nullopt;
            break;
        }
        const QByteArray bytes = area.copy(r, length);
        const ByteView record{QByteArrayView(bytes)};
        const Instant day = tachoUtcDayOf(record.u32(4));
        if (!seenDays.contains(day.microsSinceEpoch())) {
            seenDays.insert(day.microsSinceEpoch());
            if (auto found = cardDayRecord(record, 0, length))
                days.append(*std::move(found));
        }
        if (r == oldest)
            break;
        const qsizetype previous = area.u16(r);
        if (previous < kDayHeader || previous > area.size())
            break;
        r = (r - previous + area.size()) % area.size();
    }
    return days;
}

bool allZero(QByteArrayView bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return c == 0; });
}

QList<TachoDailyRecord> scanCardRecordsByWord(const ByteView& data, const RecordDateWindow& window)
{
    QList<TachoDailyRecord> days;
    QSet<qint64> seenDays;
    qsizetype r = 4;
    while (r + kDayHeader <= data.size()) {
        const qsizetype length = data.u16(r + 2);
        const bool plausible = length >= kDayHeader && length <= 1500 && data.u16(r) <= 2000
                               && window.contains(data.u32(r + 4));
        if (!plausible) {
            r += 2;
            continue;
        }
        const qint64 day = tachoUtcDayOf(data.u32(r + 4)).microsSinceEpoch();
        if (!seenDays.contains(day)) {
            seenDays.insert(day);
            days.append(cardDayRecordOrRest(data, r, length));
        }
        r += length;
    }
    return days;
}

QList<TachoDailyRecord> walkCardRecordsForward(const ByteView& data, const RecordDateWindow& window)
{
    QList<TachoDailyRecord> days;
    QSet<qint64> seenDays;
    qsizetype r = 4;
    int count = 0;
    int misses = 0;
    while (count < kMaxWalkRecords && r + kDayHeader <= data.size()) {
        const qsizetype length = data.u16(r + 2);
        bool miss = false;
        if (length < kDayHeader || length > 1500) {
            const QByteArrayView rest = data.slice(r, 32);
            if (rest.size() >= 8 && allZero(rest))
                break;
            miss = true;
        } else if (!window.contains(data.u32(r + 4))) {
            miss = true;
        }
        if (miss) {
            if (misses + 1 >= kMaxForwardMisses)
                break;
            ++misses;
            r += 2;
            continue;
        }
        const qint64 day = tachoUtcDayOf(data.u32(r + 4)).microsSinceEpoch();
        if (!seenDays.contains(day)) {
            seenDays.insert(day);
            days.append(cardDayRecordOrRest(data, r, length));
        }
        ++count;
        r += length;
        misses = 0;
    }
    if (days.isEmpty())
        return scanCardRecordsByWord(data, window);
    return days;
}

QString capitalizeName(const QString& name)
{
    QString out = name.toLower();
    if (!out.isEmpty())
        out[0] = out[0].toUpper();
    return out;
}

QString capitalizeWords(const QString& name)
{
    QStringList words = name.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (QString& word : words)
        word = capitalizeName(word);
    return words.join(QLatin1Char(' '));
}

bool isPlausibleName(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Z][a-zA-Z\\s]+$"));
    return name.size() >= 2 && pattern.match(name).hasMatch();
}

bool isLetterWord(const QString& word)
{
    return word.size() >= 3 && std::all_of(word.cbegin(), word.cend(), [](QChar c) {
        return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
    });
}

bool isCardNumberWord(const QString& word)
{
    return word.size() == 16 && word.startsWith(u"000") && std::all_of(word.cbegin(), word.cend(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z');
    });
}

QStringList wordsOf(QByteArrayView bytes)
{
    return printableText(bytes).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

// ISO 8859-5 upper half: 0xA1..0xFF to Cyrillic, with its few signs.
QChar cyrillicOf(quint8 b)
{
    if (b == 0xF0)
        return QChar(0x2116);
    if (b == 0xFD)
        return QChar(0x00A7);
    if (b == 0xA0 || b == 0xAD)
        return QChar(u' ');
    return QChar(char16_t(0x0400 + (b - 0xA0)));
}

// A Name of the data dictionary: a code-page byte, then the characters, padded with blanks.
QString decodeName(const ByteView& data, qsizetype pos, qsizetype length)
{
    if (!data.has(pos, length + 1))
        return {};
    const quint8 codePage = data.u8(pos);
    QString out;
    for (qsizetype i = 1; i <= length; ++i) {
        const quint8 b = data.u8(pos + i);
        if (b >= 32 && b <= 126)
            out.append(QChar(b));
        else if (b >= 0xA0 && codePage == 1)
            out.append(QChar(b));
        else if (b >= 0xA0 && codePage == 5)
            out.append(cyrillicOf(b));
        else
            out.append(QLatin1Char(' '));
    }
    return out.simplified();
}

std::optional<Instant> timeRealOf(quint32 seconds)
{
    if (seconds == 0 || seconds == 0xFFFFFFFFu)
        return std::nullopt;
    return Instant::fromUtcMicros(qint64(seconds) * 1000000);
}

struct LayoutIdentity {
    std::optional<QString> cardNumber;
    std::optional<QString> country;
    std::optional<QString> authority;
    std::optional<QString> firstName;
    std::optional<QString> lastName;
    std::optional<Instant> validFrom;
    std::optional<Instant> validTo;
};

std::optional<QString> nonEmpty(QString text)
{
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

// CardIdentification (nation, card number, authority, issue, validity begin, expiry) followed by
// DriverCardHolderIdentification (surname, first names, birth date, language).
LayoutIdentity identityByLayout(QByteArrayView bytes)
{
    LayoutIdentity found;
    const std::optional<CardBlock> block = findCardBlock(bytes, kCardIdentificationTag);
    if (!block || block->data.size() < 65)
        return found;
    const ByteView data(block->data);
    found.country = nationCountryCode(data.u8(0));
    const QByteArrayView number = data.slice(1, 16);
    const QString text = QString::fromLatin1(number.data(), number.size()).remove(QChar(0)).trimmed();
    const bool alphanumeric = std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z');
    });
    if (!text.isEmpty() && alphanumeric)
        found.cardNumber = text;
    found.authority = nonEmpty(decodeName(data, 17, 35));
    found.validFrom = timeRealOf(data.u32(57));
    found.validTo = timeRealOf(data.u32(61));
    if (data.size() >= 137) {
        found.lastName = nonEmpty(capitalizeWords(decodeName(data, 65, 35)));
        found.firstName = nonEmpty(capitalizeWords(decodeName(data, 101, 35)));
    }
    return found;
}

std::optional<QString> cardNumberNearIdentification(const ByteView& data)
{
    for (qsizetype j = 0; j + 1 < data.size(); ++j) {
        if (data.u8(j) != 0x05 || data.u8(j + 1) != 0x20)
            continue;
        for (const QString& word : wordsOf(data.slice(j, 120))) {
            if (isCardNumberWord(word))
                return word;
        }
    }
    return std::nullopt;
}

std::optional<QString> cardNumberBySlidingWindow(const ByteView& data)
{
    for (qsizetype j = 0; j < data.size() - 16; ++j) {
        // A 16-character number needs all 16 bytes printable and its first three "0".
        if (data.u8(j) != '0' || data.u8(j + 1) != '0' || data.u8(j + 2) != '0')
            continue;
        QString kept;
        for (char c : data.slice(j, 16)) {
            if (c >= 32 && c <= 126)
                kept.append(QLatin1Char(c));
        }
        kept = kept.trimmed();
        if (isCardNumberWord(kept))
            return kept;
    }
    return std::nullopt;
}

std::pair<std::optional<QString>, std::optional<QString>> holderNamesNearIdentification(const ByteView& data)
{
    for (qsizetype j = 0; j + 1 < data.size(); ++j) {
        if (data.u8(j) != 0x05 || data.u8(j + 1) != 0x20)
            continue;
        const QStringList words = wordsOf(data.slice(j, 220));
        for (qsizetype k = 0; k < words.size(); ++k) {
            if (!isCardNumberWord(words[k]) || k + 3 >= words.size())
                continue;
            for (qsizetype i = k + 1; i + 1 < words.size(); ++i) {
                if (!isLetterWord(words[i]) || !isLetterWord(words[i + 1]))
                    continue;
                const QString last = capitalizeName(words[i]);
                const QString first = capitalizeName(words[i + 1]);
                if (isPlausibleName(last) && isPlausibleName(first))
                    return {first, last};
                break;
            }
        }
    }
    return {};
}

std::pair<std::optional<QString>, std::optional<QString>> holderNamesFromFileName(const QString& fileName)
{
    const QStringList parts = tachoFileBaseName(fileName).split(QLatin1Char('_'));
    static const QRegularExpression digits(QStringLiteral("^\\d{8,}$"));
    if (parts.size() < 4 || !digits.match(parts.last()).hasMatch())
        return {};
    const QString first = capitalizeName(parts[parts.size() - 3]);
    const QString last = capitalizeName(parts[parts.size() - 2]);
    if (!isPlausibleName(first) || !isPlausibleName(last))
        return {};
    return {first, last};
}

std::optional<QString> issuingAuthorityFromText(const QString& text)
{
    if (text.contains(u"Avtomobilna administratsiya"))
        return QStringLiteral("IA \"Avtomobilna administratsiya\"");
    static const QRegularExpression mvr(QStringLiteral("MVR\\s+\\w+"));
    const QRegularExpressionMatch match = mvr.match(text);
    if (match.hasMatch())
        return match.captured(0);
    return std::nullopt;
}

// The two leading letters of the base name, when they are a known country.
std::optional<QString> countryFromFileName(const QString& fileName)
{
    static const QRegularExpression pattern(QStringLiteral("^([A-Z]{2})(?:_|[A-Z0-9])"));
    const QRegularExpressionMatch match = pattern.match(tachoFileBaseName(fileName).toUpper());
    if (!match.hasMatch() || !isKnownCountryCode(match.capturedView(1)))
        return std::nullopt;
    return match.captured(1);
}

std::optional<QString> countryFromText(const ByteView& data)
{
    static const QSet<QString> countries = {u"BG"_qs, u"DE"_qs, u"FR"_qs, u"IT"_qs, u"ES"_qs, u"PL"_qs, u"RO"_qs,
        u"NL"_qs, u"BE"_qs, u"AT"_qs, u"CZ"_qs, u"HU"_qs, u"SK"_qs, u"SI"_qs, u"HR"_qs, u"RS"_qs, u"MK"_qs, u"GR"_qs,
        u"TR"_qs};
    const auto upper = [](quint8 b) { return b >= 'A' && b <= 'Z'; };
    for (qsizetype j = 0; j < data.size() - 2; ++j) {
        if (!upper(data.u8(j)) || !upper(data.u8(j + 1)))
            continue;
        const QString pair = QString(QChar(data.u8(j))) + QChar(data.u8(j + 1));
        if (countries.contains(pair))
            return pair;
    }
    return std::nullopt;
}

} // namespace

std::optional<CardBlock> readCardBlock(QByteArrayView bytes, qsizetype& pos)
{
    const ByteView view(bytes);
    if (!view.has(pos, 5))
        return std::nullopt;
    const qsizetype length = view.u16(pos + 3);
    if (!view.has(pos + 5, length))
        return std::nullopt;
    CardBlock block{.tag = view.u16(pos), .appendix = view.u8(pos + 2), .dataOffset = pos + 5,
        .data = bytes.sliced(pos + 5, length)};
    pos += 5 + length;
    return block;
}

std::optional<CardBlock> findCardBlock(QByteArrayView bytes, quint16 tag)
{
    std::optional<CardBlock> firstAny;
    qsizetype pos = 0;
    while (auto block = readCardBlock(bytes, pos)) {
        if (block->tag != tag)
            continue;
        if (block->appendix == 0x00 || block->appendix == 0x02)
            return block;
        if (!firstAny)
            firstAny = block;
    }
    return firstAny;
}

ActivityChange decodeActivityChangeInfo(quint16 word)
{
    static constexpr std::array<TachoActivityType, 4> kinds = {
        TachoActivityType::rest, TachoActivityType::availability, TachoActivityType::work, TachoActivityType::driving};
    return ActivityChange{.isDriverSlot = (word & 0x8000) == 0,
        .crewStatus = (word & 0x4000) ? 1 : 0,
        .cardInserted = (word & 0x2000) == 0,
        .activity = kinds[(word >> 11) & 0x3],
        .minute = word & 0x07FF};
}

bool isFillerChangeWord(quint16 word)
{
    return word == 0x0000 || word == 0xFFFF;
}

RecordDateWindow recordDateWindow(Instant now)
{
    const int year = now.toUtc().toDateTime().date().year();
    const auto newYear = [](int y) {
        return QDateTime(QDate(y, 1, 1), QTime(0, 0), QTimeZone::utc()).toSecsSinceEpoch();
    };
    return RecordDateWindow{.lower = newYear(year - 10), .upper = newYear(year + 1)};
}

QList<ActivityChange> dayChanges(const QList<quint16>& words)
{
    QList<ActivityChange> changes;
    changes.reserve(words.size());
    for (quint16 word : words) {
        const ActivityChange change = decodeActivityChangeInfo(word);
        if (change.minute < kMinutesPerDay)
            changes.append(change);
    }
    std::stable_sort(changes.begin(), changes.end(),
        [](const ActivityChange& a, const ActivityChange& b) { return a.minute < b.minute; });
    return changes;
}

QList<TachoActivity> activitiesFromChanges(Instant day, const QList<ActivityChange>& sortedChanges)
{
    QList<TachoActivity> out;
    if (sortedChanges.isEmpty())
        return out;
    const qint64 first = sortedChanges.first().minute;
    if (first > 0) {
        out.append(TachoActivity{.type = TachoActivityType::unknown, .startTime = day,
            .endTime = addMinutes(day, first), .durationMinutes = first, .isDriverSlot = true,
            .cardInserted = false, .crewStatus = 0});
    }
    for (qsizetype i = 0; i < sortedChanges.size(); ++i) {
        const ActivityChange& change = sortedChanges[i];
        const qint64 start = change.minute;
        const qint64 end = i + 1 < sortedChanges.size() ? sortedChanges[i + 1].minute : kMinutesPerDay;
        if (end - start <= 0)
            continue;
        out.append(TachoActivity{
            .type = change.cardInserted ? change.activity : TachoActivityType::unknown,
            .startTime = addMinutes(day, start),
            .endTime = addMinutes(day, end),
            .durationMinutes = end - start,
            .isDriverSlot = change.isDriverSlot,
            .cardInserted = change.cardInserted,
            .crewStatus = change.crewStatus});
    }
    return out;
}

ActivityTotals activityTotals(const QList<TachoActivity>& activities)
{
    ActivityTotals totals;
    for (const TachoActivity& activity : activities) {
        switch (activity.type) {
        case TachoActivityType::driving: totals.driving += activity.durationMinutes; break;
        case TachoActivityType::rest: totals.rest += activity.durationMinutes; break;
        case TachoActivityType::work: totals.work += activity.durationMinutes; break;
        case TachoActivityType::availability: totals.availability += activity.durationMinutes; break;
        case TachoActivityType::unknown: break;
        }
    }
    return totals;
}

TachoDailyRecord dayRecordOf(Instant day, QList<TachoActivity> activities, std::optional<double> distanceKm,
                             std::optional<qint64> endOdometer)
{
    const ActivityTotals totals = activityTotals(activities);
    return TachoDailyRecord{.date = day,
        .activities = std::move(activities),
        .totalDrivingMinutes = totals.driving,
        .totalRestMinutes = totals.rest,
        .totalWorkMinutes = totals.work,
        .totalAvailabilityMinutes = totals.availability,
        .distanceKm = distanceKm,
        .endOdometer = endOdometer};
}

QList<TachoDailyRecord> parseCardActivityRecords(QByteArrayView bytes, const RecordDateWindow& window)
{
    const std::optional<CardBlock> block = findCardBlock(bytes, kCardActivityTag);
    if (!block || block->data.size() < 8)
        return {};
    if (std::optional<QList<TachoDailyRecord>> days = walkCyclicArea(block->data, window))
        return *std::move(days);
    return walkCardRecordsForward(ByteView(block->data), window);
}

QList<TachoDailyRecord> scanDailyRecordsHeuristically(QByteArrayView bytes, const RecordDateWindow& window)
{
    const ByteView data(bytes);
    QList<TachoDailyRecord> days;
    QSet<qint64> seenDays;
    qsizetype d = 4;
    while (d + 12 < data.size()) {
        const qsizetype previous = data.u16(d - 4);
        const qsizetype length = data.u16(d - 2);
        const quint32 date = data.u32(d);
        const quint16 distance = data.u16(d + 6);
        const qint64 day = tachoUtcDayOf(date).microsSinceEpoch();
        if (length >= kDayHeader && length <= 1500 && previous <= 2000 && window.contains(date) && distance <= 9999
            && !seenDays.contains(day)) {
            QList<quint16> words;
            for (qsizetype p = d + 8; p < d + 8 + 200 && p + 1 < data.size(); p += 2) {
                const quint16 word = data.u16(p);
                if (!isFillerChangeWord(word))
                    words.append(word);
            }
            const Instant dayStart = tachoUtcDayOf(date);
            QList<TachoActivity> activities = activitiesFromChanges(dayStart, dayChanges(words));
            if (!activities.isEmpty()) {
                seenDays.insert(day);
                days.append(dayRecordOf(dayStart, std::move(activities), double(distance)));
                d += length - 4;
                continue;
            }
        }
        d += 1;
    }
    return days;
}

std::optional<CardIdentity> parseDriverIdentification(QByteArrayView bytes, const QString& fileName)
{
    const ByteView data(bytes);
    const LayoutIdentity layout = identityByLayout(bytes);
    std::optional<QString> cardNumber = layout.cardNumber;
    if (!cardNumber)
        cardNumber = cardNumberNearIdentification(data);
    if (!cardNumber)
        cardNumber = cardNumberBySlidingWindow(data);
    if (!cardNumber)
        return std::nullopt;

    std::optional<QString> firstName = layout.firstName;
    std::optional<QString> lastName = layout.lastName;
    if (!firstName || !lastName) {
        const auto [first, last] = holderNamesNearIdentification(data);
        if (!firstName)
            firstName = first;
        if (!lastName)
            lastName = last;
    }
    if ((!firstName || !lastName) && !fileName.isEmpty()) {
        const auto [first, last] = holderNamesFromFileName(fileName);
        if (!firstName)
            firstName = first;
        if (!lastName)
            lastName = last;
    }
    std::optional<QString> authority = layout.authority;
    if (!authority)
        authority = issuingAuthorityFromText(printableText(bytes));
    std::optional<QString> country = layout.country;
    if (!country && !fileName.isEmpty())
        country = countryFromFileName(fileName);
    if (!country)
        country = countryFromText(data);

    return CardIdentity{
        .driver = TachoDriver{.cardNumber = *cardNumber,
            .firstName = firstName,
            .lastName = lastName,
            .countryCode = country.value_or(QStringLiteral("XX")),
            .issuingAuthority = authority},
        .validFrom = layout.validFrom,
        .validTo = layout.validTo};
}

QString printableText(QByteArrayView bytes)
{
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* chars = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<quint8>(bytes[i]);
        chars[i] = (b >= 32 && b <= 126) ? QChar(b) : QChar(u' ');
    }
    return out;
}

QString tachoFileBaseName(const QString& fileName)
{
    QString name = fileName;
    const qsizetype slash = qMax(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    if (slash >= 0)
        name = name.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot > 0)
        name.truncate(dot);
    return name;
}

} // namespace quorvane::tacho
