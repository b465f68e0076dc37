/*
 * Reads a driver card's download, a chain of blocks that each begin with a 5-byte head, into day
 * records, vehicles used and the holder's identity. readCardBlockChain walks the chain and notes
 * where it breaks, while findCardBlock only looks for one tag. Activity days are found through
 * pointers in a cyclic area, then pass through cardDayRecord, dayChanges and activitiesFromChanges
 * to dayRecordOf, which adds the totals. The identity comes from fixed offsets first, then from
 * text searches and the file name. Damage is returned beside whatever was read before it, and no
 * results are kept between calls.
 */
#include "tachograph/parse/CardDownload.h"

#include "core/util/TextHelpers.h"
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

// A day record: previous length, own length, date, presence counter, distance, then the changes
// (at least one, at most one a minute).
constexpr qsizetype kDayHeader = 12;
// 12 + 2 * 1440 = 2892 bytes; a longer record is taken as damage.
constexpr qsizetype kMaxDayRecord = kDayHeader + 2 * kMinutesPerDay;
// Two 3-byte odometers, two 4-byte times, a nation byte, a 14-byte registration and 2 bytes not
// read here make 31; the longer record adds a 17-byte VIN and comes to 48.
constexpr qsizetype kCardVehicleRecordGen1 = 31;
constexpr qsizetype kCardVehicleRecordGen2 = 48;

Instant addMinutes(Instant day, qint64 minutes)
{
    return day.addSecs(minutes * 60);
}

// Each of the four hex digits must be 0 to 9: 0x0123 passes, 0x012A does not. The walk through the
// days uses this on the presence counter to notice bytes that are no day record.
bool isBcd(quint16 value)
{
    for (int shift = 0; shift < 16; shift += 4) {
        if (((value >> shift) & 0xF) > 9)
            return false;
    }
    return true;
}

// The elementary files of a card download: the chip's own files (0x00xx), the tachograph
// application's (0x05xx) and the certificates (0xC1xx).
bool isKnownCardFile(quint16 tag, quint8 appendix)
{
    // The high byte is the family: 0x0504 gives 0x05.
    const quint8 family = tag >> 8;
    return appendix <= 0x03 && (family == 0x00 || family == 0x05 || family == 0xC1);
}

// Names the damage after the file it hits; a tag without a part of its own counts as damage to the
// chain.
QString damagedPartOf(quint16 tag)
{
    switch (tag) {
    case kCardActivityTag: return QString::fromLatin1(kDamagedDriverActivity);
    case kCardVehiclesUsedTag: return QString::fromLatin1(kDamagedVehiclesUsed);
    case kCardIdentificationTag: return QString::fromLatin1(kDamagedIdentification);
    default: return QString::fromLatin1(kDamagedBlockChain);
    }
}

// The cyclic area of the activity file, read by its pointers: both count from the area's start,
// and a record may run over the area's end into its beginning. A cut file holds only the first
// `present` bytes of the area; nothing is read beyond them.
class CyclicArea {
public:
    CyclicArea(QByteArrayView present, qsizetype size) : m_present(present), m_size(size) {}
    qsizetype size() const { return m_size; }
    // Whether the `length` bytes from `offset` (wrapping) are in the file.
    bool has(qsizetype offset, qsizetype length) const
    {
        if (length > m_size)
            return false;
        const qsizetype end = offset + length;
        if (end <= m_size)
            return end <= m_present.size();
        // A range that wraps needs the area's end as well as its beginning, so the whole area must
        // be there. With 80 of 100 bytes present, 10 bytes from 70 are in the file, but 10 from 95
        // are not.
        return m_present.size() == m_size;
    }
    // Checks nothing itself: ask has() first. The modulo does the wrapping, so offset 102 in an
    // area of 100 reads byte 2; an area of size 0 must never get here.
    quint8 at(qsizetype offset) const { return static_cast<quint8>(m_present[offset % m_size]); }
    quint16 u16(qsizetype offset) const { return quint16((at(offset) << 8) | at(offset + 1)); }
    quint32 u32(qsizetype offset) const
    {
        return (quint32(at(offset)) << 24) | (quint32(at(offset + 1)) << 16) | (quint32(at(offset + 2)) << 8)
               | at(offset + 3);
    }

private:
    QByteArrayView m_present;
    qsizetype m_size = 0;
};

// Expects that the caller has checked the `length` bytes at r to be present. A length of 16 holds
// (16 - 12) / 2 = 2 changes.
TachoDailyRecord cardDayRecord(const CyclicArea& area, qsizetype r, qsizetype length)
{
    const Instant day = tachoUtcDayOf(area.u32(r + 4));
    QList<quint16> words;
    words.reserve((length - kDayHeader) / 2);
    // Every word of the record is a change: 0x0000 is the rest of the driver slot at 00:00.
    for (qsizetype p = kDayHeader; p + 1 < length; p += 2)
        words.append(area.u16(r + p));
    return dayRecordOf(day, activitiesFromChanges(day, dayChanges(words)), double(area.u16(r + 10)));
}

QString capitalizeName(const QString& name)
{
    QString out = name.toLower();
    if (!out.isEmpty())
        out[0] = out[0].toUpper();
    return out;
}

// Runs of blanks shrink to one, because the split drops empty parts: "ANNA  MARIA" becomes "Anna
// Maria".
QString capitalizeWords(const QString& name)
{
    QStringList words = name.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (QString& word : words)
        word = capitalizeName(word);
    return words.join(QLatin1Char(' '));
}

// Wants a capital first, so callers run capitalizeName before it. Only guessed names are tested;
// names from the fixed offsets may be Cyrillic, which this pattern would refuse.
bool isPlausibleName(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Z][a-zA-Z\\s]+$"));
    return name.size() >= 2 && pattern.match(name).hasMatch();
}

// Three letters at least, so that short scraps of binary data are not taken for names.
bool isLetterWord(const QString& word)
{
    return word.size() >= 3 && std::all_of(word.cbegin(), word.cend(), [](QChar c) {
        return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
    });
}

// The three leading zeros keep most chance matches out of the searches. The number read at its
// fixed offset is not held to them.
bool isCardNumberWord(const QString& word)
{
    return word.size() == 16 && word.startsWith(u"000") && std::all_of(word.cbegin(), word.cend(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z');
    });
}

// Bytes that are not printable turn into blanks first, so they part words just as spaces do.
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
    // The no-break space and the soft hyphen become plain blanks, which decodeName then trims or
    // merges.
    if (b == 0xA0 || b == 0xAD)
        return QChar(u' ');
    // The rest lies at a fixed distance: 0xB0 gives 0x0400 + 0x10 = U+0410, the Cyrillic capital
    // A. Bytes below 0xA0 must not be passed in.
    return QChar(char16_t(0x0400 + (b - 0xA0)));
}

// A Name of the data dictionary: a code-page byte, then the characters, padded with blanks.
QString decodeName(const ByteView& data, qsizetype pos, qsizetype length)
{
    // `length` counts the characters alone; with the code-page byte a name of 35 takes 36 bytes.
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
    // Bytes without a mapping became blanks above, so a field filled with 0xFF, code-page byte
    // included, ends up empty.
    return out.simplified();
}

// All zeros and all ones both mean that no time was written. The seconds are widened to 64 bits
// before the multiplication, as microseconds would not fit in 32.
std::optional<Instant> timeRealOf(quint32 seconds)
{
    if (seconds == 0 || seconds == 0xFFFFFFFFu)
        return std::nullopt;
    return Instant::fromUtcMicros(qint64(seconds) * 1000000);
}

// What the fixed offsets gave. An unset number, name, authority or country is then searched for
// elsewhere; the two validity dates have no other source.
struct LayoutIdentity {
    std::optional<QString> cardNumber;
    std::optional<QString> country;
    std::optional<QString> authority;
    std::optional<QString> firstName;
    std::optional<QString> lastName;
    std::optional<Instant> validFrom;
    std::optional<Instant> validTo;
};

// CardIdentification (nation, card number, authority, issue, validity begin, expiry) followed by
// DriverCardHolderIdentification (surname, first names, birth date, language).
LayoutIdentity identityByLayout(QByteArrayView bytes)
{
    LayoutIdentity found;
    const std::optional<CardBlock> block = findCardBlock(bytes, kCardIdentificationTag);
    // 65 bytes reach just past the expiry time at 61. A shorter block gives nothing, which leaves
    // the identity to the searches.
    if (!block || block->data.size() < 65)
        return found;
    const ByteView data(block->data);
    found.country = nationCountryCode(data.u8(0));
    const QByteArrayView number = data.slice(1, 16);
    // NUL padding goes first, since a single NUL left in the text would fail the alphanumeric test
    // below.
    const QString text = QString::fromLatin1(number.data(), number.size()).remove(QChar(0)).trimmed();
    const bool alphanumeric = std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z');
    });
    if (!text.isEmpty() && alphanumeric)
        found.cardNumber = text;
    found.authority = emptyToNull(decodeName(data, 17, 35));
    found.validFrom = timeRealOf(data.u32(57));
    found.validTo = timeRealOf(data.u32(61));
    // 137 is 65 plus two names of 36 bytes each, the surname at 65 and the first names at 101.
    if (data.size() >= 137) {
        found.lastName = emptyToNull(capitalizeWords(decodeName(data, 65, 35)));
        found.firstName = emptyToNull(capitalizeWords(decodeName(data, 101, 35)));
    }
    return found;
}

std::optional<QString> cardNumberNearIdentification(const ByteView& data)
{
    // Looks for the bytes 05 20 at any offset rather than at block starts, so it can succeed where
    // the chain cannot be followed. A pair with no number close behind it is passed over.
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
    // The bound is signed: a file shorter than 16 bytes makes it negative and the loop does not
    // run.
    for (qsizetype j = 0; j < data.size() - 16; ++j) {
        // A 16-character number needs all 16 bytes printable and its first three "0".
        if (data.u8(j) != '0' || data.u8(j + 1) != '0' || data.u8(j + 2) != '0')
            continue;
        // A dropped byte or a trimmed blank leaves fewer than 16 characters, which
        // isCardNumberWord refuses.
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
            // The first two adjoining letter words after the number are the surname and the first
            // name, in that order: the number, "X1", "ABC", "DEF" give last "Abc" and first "Def".
            // They are returned the other way round, first name first.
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
    // Counted from the end, so any number of parts may stand in front: "X_ANNA_SMITH_12345678.ddd"
    // gives first "Anna" and last "Smith". Without a closing run of at least 8 digits the name is
    // not read at all.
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
    // Takes the one word that follows as well: "MVR Varna 12" gives "MVR Varna".
    static const QRegularExpression mvr(QStringLiteral("MVR\\s+\\w+"));
    const QRegularExpressionMatch match = mvr.match(text);
    if (match.hasMatch())
        return match.captured(0);
    return std::nullopt;
}

// The two leading letters of the base name, when they are a known country.
std::optional<QString> countryFromFileName(const QString& fileName)
{
    // Matched in upper case, so "bg_1" counts like "BG_1". Something must follow the two letters:
    // "BG" alone does not match.
    static const QRegularExpression pattern(QStringLiteral("^([A-Z]{2})(?:_|[A-Z0-9])"));
    const QRegularExpressionMatch match = pattern.match(tachoFileBaseName(fileName).toUpper());
    if (!match.hasMatch() || !isKnownCountryCode(match.capturedView(1)))
        return std::nullopt;
    return match.captured(1);
}

// Takes the first listed pair of capitals wherever it stands, even inside a longer word: "ABGX"
// gives "BG". Being the loosest guess, it is asked only after the other sources.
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

// Moves pos only on success, past head and data: a block at 0 with 10 bytes of data leaves it at
// 15. The end of the file and a cut block both give nullopt; readCardBlockChain tells them apart.
std::optional<CardBlock> readCardBlock(QByteArrayView bytes, qsizetype& pos)
{
    const ByteView view(bytes);
    if (!view.has(pos, 5))
        return std::nullopt;
    const qsizetype length = view.u16(pos + 3);
    if (!view.has(pos + 5, length))
        return std::nullopt;
    // The data is a view into `bytes`, so that buffer must outlive the block.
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
        // In the tachograph file format 0x00 and 0x02 mark a file's data, 0x01 and 0x03 its
        // signature. The first data block wins even when a signature came before it; another
        // appendix is returned only when no data block exists.
        if (block->appendix == 0x00 || block->appendix == 0x02)
            return block;
        if (!firstAny)
            firstAny = block;
    }
    return firstAny;
}

// Unpacks slot, crew, card, activity and minute from the top bit down. 0x1A58 has its three top
// bits clear, so it is the driver slot with the card in; the next two bits are 3, driving, and the
// low eleven are 600, which is 10:00.
ActivityChange decodeActivityChangeInfo(quint16 word)
{
    // The position in this table is the two-bit code on the card, so the order must stay.
    static constexpr std::array<TachoActivityType, 4> kinds = {
        TachoActivityType::rest, TachoActivityType::availability, TachoActivityType::work, TachoActivityType::driving};
    return ActivityChange{.isDriverSlot = (word & 0x8000) == 0,
        .crewStatus = (word & 0x4000) ? 1 : 0,
        .cardInserted = (word & 0x2000) == 0,
        .activity = kinds[(word >> 11) & 0x3],
        .minute = word & 0x07FF};
}

// Whole calendar years in UTC: any moment of 2030 gives New Year 2020 to New Year 2031. Day
// records dated outside the window are treated as damage.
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
        // Eleven bits can hold up to 2047, but a day ends at 1440; such words are dropped and not
        // counted as damage.
        if (change.minute < kMinutesPerDay)
            changes.append(change);
    }
    // Stable, so changes in the same minute keep their recorded order and the last one decides
    // what follows.
    std::stable_sort(changes.begin(), changes.end(),
        [](const ActivityChange& a, const ActivityChange& b) { return a.minute < b.minute; });
    return changes;
}

// Turns points in time into stretches, each lasting until the next change and the last until
// midnight. With the card in, work at 480 and driving at 600 give unknown 0 to 480, work 480 to
// 600 and driving 600 to 1440. The changes must be sorted by minute; an empty list gives no
// stretches, not an unknown day.
QList<TachoActivity> activitiesFromChanges(Instant day, const QList<ActivityChange>& sortedChanges)
{
    QList<TachoActivity> out;
    if (sortedChanges.isEmpty())
        return out;
    out.reserve(sortedChanges.size() + 1);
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
        // Of several changes in one minute, only the last has a length and is kept.
        if (end - start <= 0)
            continue;
        // With the card out, the crew bit says whether the activity is known: entered by hand.
        const bool manual = !change.cardInserted && change.crewStatus == 1;
        // With the card out and no manual entry the activity bits say nothing certain, so the
        // stretch is unknown. The crew bit has its other meaning then, hence the crewStatus of 0.
        out.append(TachoActivity{
            .type = change.cardInserted || manual ? change.activity : TachoActivityType::unknown,
            .startTime = addMinutes(day, start),
            .endTime = addMinutes(day, end),
            .durationMinutes = end - start,
            .isDriverSlot = change.isDriverSlot,
            .cardInserted = change.cardInserted,
            .crewStatus = change.cardInserted ? change.crewStatus : 0,
            .manualEntry = manual});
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
        // Left out of the sums, so the four totals may come to less than a day.
        case TachoActivityType::unknown: break;
        }
    }
    return totals;
}

TachoDailyRecord dayRecordOf(Instant day, QList<TachoActivity> activities, std::optional<double> distanceKm,
                             std::optional<qint64> endOdometer)
{
    // Summed before the list is moved into the record below.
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

// Stops at the first damage but keeps the blocks before it, and a cut last block with the bytes it
// has. declaredLengths runs parallel to blocks, so a reader can compare what was promised with
// what is there.
CardBlockChain readCardBlockChain(QByteArrayView bytes)
{
    const ByteView view(bytes);
    CardBlockChain chain;
    qsizetype pos = 0;
    while (pos < view.size()) {
        if (!view.has(pos, 5)) {
            // With at least two bytes left, the tag can still tell which file was cut.
            chain.damage = TachoDamage{.part = view.has(pos, 2) ? damagedPartOf(view.u16(pos))
                                                                : QString::fromLatin1(kDamagedBlockChain),
                .offset = pos};
            break;
        }
        const quint16 tag = view.u16(pos);
        const quint8 appendix = view.u8(pos + 2);
        // An unknown tag means the walk has lost its place, so the length behind it is not used to
        // go on.
        if (!isKnownCardFile(tag, appendix)) {
            chain.damage = TachoDamage{.part = QString::fromLatin1(kDamagedBlockChain), .offset = pos};
            break;
        }
        const qsizetype length = view.u16(pos + 3);
        // A declared 500 with 300 bytes left gives 300 here and then damage at the block's start.
        // The head was checked above, so this is never negative.
        const qsizetype present = qMin(length, view.size() - pos - 5);
        chain.blocks.append(CardBlock{.tag = tag, .appendix = appendix, .dataOffset = pos + 5,
            .data = bytes.sliced(pos + 5, present)});
        chain.declaredLengths.append(length);
        if (present < length) {
            chain.damage = TachoDamage{.part = damagedPartOf(tag), .offset = pos};
            break;
        }
        pos += 5 + length;
    }
    return chain;
}

// Walks back from the newest day to the oldest, as each record begins with the length of the one
// before it; the days therefore come out newest first. Damage ends the walk, and the days read
// until then are returned with it. fileOffset turns positions in the data into positions in the
// file.
CardActivityRead readCardActivityData(QByteArrayView data, qsizetype declaredLength, qsizetype fileOffset,
                                      const RecordDateWindow& window)
{
    CardActivityRead read;
    const auto damaged = [&](qsizetype at) {
        read.damage = TachoDamage{.part = QString::fromLatin1(kDamagedDriverActivity), .offset = fileOffset + at};
        return read;
    };
    const ByteView header(data);
    if (declaredLength < 4 || !header.has(0, 4))
        return damaged(0);
    // Sized by the declared length, not by the bytes present: the records wrap at the declared end
    // even when the file is cut.
    const CyclicArea area(data.sliced(4), declaredLength - 4);
    const qsizetype oldest = header.u16(0);
    const qsizetype newest = header.u16(2);
    // Has to come before the pointer test, which would call an area of no bytes damaged, and
    // before the modulo by its size.
    if (area.size() == 0)
        return read;
    if (oldest >= area.size() || newest >= area.size())
        return damaged(0);
    // A card without a day yet: both pointers at the start, nothing written there.
    if (oldest == 0 && newest == 0 && area.has(0, kDayHeader) && area.u16(2) == 0 && area.u32(4) == 0)
        return read;

    // The bytes from the oldest record's start to the newest's: the walk back spends them exactly.
    qsizetype remaining = (newest - oldest + area.size()) % area.size();
    // In an area of 1000 with the oldest at 900 and the newest at 50, remaining starts at 150. A
    // previous length of 70 moves r to 980 and leaves 80, which is just the way back to 900.
    qsizetype r = newest;
    // This and laterDate are unset for the newest record, which has no later neighbour to agree
    // with.
    std::optional<qsizetype> expectedLength;
    std::optional<quint32> laterDate;
    while (true) {
        const qsizetype at = 4 + r;
        if (!area.has(r, kDayHeader))
            return damaged(at);
        const qsizetype length = area.u16(r + 2);
        // A record holds at least one change and only whole words, and must fit into the area
        // together with the older bytes. Its own length must also equal the one the later record
        // gave for it.
        const bool lengthFits = length >= kDayHeader + 2 && length <= kMaxDayRecord && (length - kDayHeader) % 2 == 0
                                && remaining + length <= area.size()
                                && (!expectedLength || length == *expectedLength) && area.has(r, length);
        const quint32 date = area.u32(r + 4);
        // Going back, each day must be strictly earlier, so a day that comes twice is damage.
        const bool dateFits = window.contains(date) && (!laterDate || tachoUtcDayOf(date) < tachoUtcDayOf(*laterDate));
        if (!lengthFits || !dateFits || !isBcd(area.u16(r + 8)))
            return damaged(at);
        read.days.append(cardDayRecord(area, r, length));
        // Nothing left means r is the oldest record; its own previous length is not looked at.
        if (remaining == 0)
            return read;
        const qsizetype previous = area.u16(r);
        // More than remaining would step past the oldest record. The lower limit makes every step
        // shrink remaining, so the loop must end.
        if (previous < kDayHeader + 2 || previous > remaining)
            return damaged(at);
        remaining -= previous;
        r = (r - previous + area.size()) % area.size();
        expectedLength = previous;
        laterDate = date;
    }
}

CardActivityRead parseCardActivityRecords(QByteArrayView bytes, const RecordDateWindow& window)
{
    const CardBlockChain chain = readCardBlockChain(bytes);
    for (qsizetype i = 0; i < chain.blocks.size(); ++i) {
        const CardBlock& block = chain.blocks[i];
        if (block.tag == kCardActivityTag && (block.appendix == 0x00 || block.appendix == 0x02))
            return readCardActivityData(block.data, chain.declaredLengths[i], block.dataOffset, window);
    }
    CardActivityRead none;
    // The break in the chain may be why no activity file was found; without one, the download
    // simply has none.
    none.damage = chain.damage;
    return none;
}

CardVehiclesRead readCardVehiclesUsed(const CardBlock& block, qsizetype declaredLength)
{
    CardVehiclesRead read;
    const qsizetype recordSize = block.appendix == 0x02 ? kCardVehicleRecordGen2 : kCardVehicleRecordGen1;
    const ByteView data(block.data);
    const qsizetype records = (declaredLength - 2) / recordSize;
    // 2606 declared bytes of 31-byte records give (2606 - 2) / 31 = 84 records, and the leading
    // pointer may be 0 to 83. A file of the pointer alone has no records, yet its 0 must pass,
    // hence the limit of at least 1.
    if (declaredLength < 2 || (declaredLength - 2) % recordSize != 0 || data.u16(0) >= qMax<qsizetype>(records, 1)) {
        read.damage = TachoDamage{.part = QString::fromLatin1(kDamagedVehiclesUsed), .offset = block.dataOffset};
        return read;
    }
    read.vehicles.reserve(records);
    for (qsizetype i = 0; i < records; ++i) {
        const qsizetype at = 2 + i * recordSize;
        // The file is cut inside this record; the vehicles before it are kept.
        if (!data.has(at, recordSize)) {
            read.damage = TachoDamage{.part = QString::fromLatin1(kDamagedVehiclesUsed), .offset = block.dataOffset + at};
            break;
        }
        const std::optional<Instant> firstUse = timeRealOf(data.u32(at + 6));
        const QString registration = decodeName(data, at + 15, 13);
        if (!firstUse || registration.isEmpty())
            continue;  // a record not written yet
        TachoVehicleUsage usage{.vehicleRegistration = registration,
            .vehicleCountry = nationCountryCode(data.u8(at + 14)),
            .startTime = firstUse,
            .endTime = timeRealOf(data.u32(at + 10)),
            .startOdometer = qint64(data.u24(at)),
            .endOdometer = qint64(data.u24(at + 3))};
        if (recordSize == kCardVehicleRecordGen2) {
            QString vin;
            // Blanks and unprintable bytes are dropped, so a VIN field of mere padding leaves the
            // VIN unset.
            for (char c : data.slice(at + 31, 17)) {
                if (c > 32 && c <= 126)
                    vin.append(QLatin1Char(c));
            }
            if (!vin.isEmpty())
                usage.vin = vin;
        }
        read.vehicles.append(std::move(usage));
    }
    // Newest first. The dereference relies on the loop above, which skipped every record without a
    // first use.
    std::stable_sort(read.vehicles.begin(), read.vehicles.end(),
        [](const TachoVehicleUsage& a, const TachoVehicleUsage& b) { return *a.startTime > *b.startTime; });
    return read;
}

// Fills each value from the most exact source that has it, and later sources only fill gaps. The
// card number is the one value that must be found: without it there is no identity, while names
// and authority may stay unset and an unknown country becomes "XX".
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
    // The two names are filled separately, so a surname from the fixed offsets may stand beside a
    // first name from a search.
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

// Gives one character for each byte, so a position in the text is also the offset in the bytes.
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
    // Both separators count on every platform, as the name may come from another system.
    const qsizetype slash = qMax(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    if (slash >= 0)
        name = name.mid(slash + 1);
    // Only the last extension goes, and a leading dot is no extension: "a.b.ddd" gives "a.b",
    // while ".ddd" stays whole.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot > 0)
        name.truncate(dot);
    return name;
}

} // namespace quorvane::tacho
