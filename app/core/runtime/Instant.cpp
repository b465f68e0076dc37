/*
 * Parses, converts and formats instants held as a microsecond count and a UTC-or-local flag.
 * Parsing tries a hand-written reader for the common shape first and falls back to a regular
 * expression for whatever that reader declines. Formatting writes digits into a stack buffer,
 * reusing the last day's text kept per thread, and falls back to QDateTime for years that do not
 * fit four digits. A local value stores its wall-clock reading as if it were UTC, so its count is
 * not a true distance from the epoch.
 */
#include "core/runtime/Instant.h"

#include "core/runtime/CivilTime.h"

#include <cstring>
#include <limits>

#include <QRegularExpression>
#include <QTimeZone>

namespace quorvane {

namespace {
constexpr std::int64_t kMicrosPerMilli = 1000;
using civil::floorDiv;
using civil::kMicrosPerSecond;
} // namespace

Instant Instant::fromDateTime(const QDateTime& dt)
{
    // A local 09:00 is stored as the count of 09:00 UTC whatever the machine's offset is;
    // toDateTime reverses this. Other time specs take the branch below and become UTC instants.
    if (dt.timeSpec() == Qt::LocalTime) {
        // Keep the wall-clock reading; tag it as local.
        QDateTime asUtc(dt.date(), dt.time(), Qt::UTC);
        return fromLocalMicros(asUtc.toMSecsSinceEpoch() * kMicrosPerMilli);
    }
    return fromUtcMicros(dt.toMSecsSinceEpoch() * kMicrosPerMilli);
}

Instant Instant::nowUtc()
{
    // The clock is read in milliseconds, so the last three digits of the count are zero.
    return fromUtcMicros(QDateTime::currentMSecsSinceEpoch() * kMicrosPerMilli);
}

namespace {

using civil::daysFromCivil;
using civil::daysInMonth;

template<typename Ch>
constexpr int digitAt(const Ch* s, std::size_t i)
{
    // Widening first lets one range check serve both text forms: UTF-8 bytes above ASCII and other
    // UTF-16 units all fall outside '0' to '9' and give -1.
    const auto c = static_cast<char32_t>(s[i]);
    return c >= U'0' && c <= U'9' ? int(c - U'0') : -1;
}

template<typename Ch>
constexpr int twoDigits(const Ch* s, std::size_t i)
{
    // Reads two positions without a bounds check; the caller must know that both exist.
    const int high = digitAt(s, i);
    const int low = digitAt(s, i + 1);
    return high < 0 || low < 0 ? -1 : high * 10 + low;
}

// The one shape the backend and the records write ("2024-05-06T07:08:09.123456+00:00" and its
// "Z", space and zone-less variants, and a day alone), read without the pattern: most instants a list reads have
// it, and the pattern costs several times the rest of a row's dates. Anything else, including
// every text this rejects, goes to the pattern, so both give the same answers.
template<typename Ch>
std::optional<Instant> parseCommonIsoShape(const Ch* s, std::size_t n, bool& handled)
{
    // Stays false on each early return below, so an empty result means "ask the pattern", not
    // "invalid text". It is set only once the whole text has been accepted.
    handled = false;
    const auto at = [s](std::size_t i) { return static_cast<char32_t>(s[i]); };
    if (n == 10) {
        // A day alone, as date columns are written: its midnight in UTC.
        const int century = twoDigits(s, 0);
        const int yearInCentury = twoDigits(s, 2);
        const int month = twoDigits(s, 5);
        const int day = twoDigits(s, 8);
        // A field that is not two digits is -1. The month and day ranges catch that by themselves,
        // while the century and year parts need their own test because 0 is allowed there.
        if (at(4) != U'-' || at(7) != U'-' || century < 0 || yearInCentury < 0 || month < 1 || month > 12 || day < 1)
            return std::nullopt;
        const int year = century * 100 + yearInCentury;
        // The month is already known to be 1 to 12 when daysInMonth is asked. Year 0 is left to
        // the pattern, where QDate has no such year.
        if (year == 0 || day > daysInMonth(year, month))
            return std::nullopt;
        handled = true;
        return Instant::fromUtcMicros(daysFromCivil(year, month, day) * 24 * 60 * 60 * kMicrosPerSecond);
    }
    // "yyyy-MM-ddTHH:mm:ss" has 19 characters, so the fixed positions read below all exist.
    if (n < 19)
        return std::nullopt;
    if (at(4) != U'-' || at(7) != U'-' || (at(10) != U'T' && at(10) != U' ') || at(13) != U':' || at(16) != U':')
        return std::nullopt;
    const int century = twoDigits(s, 0);
    const int yearInCentury = twoDigits(s, 2);
    const int month = twoDigits(s, 5);
    const int day = twoDigits(s, 8);
    const int hour = twoDigits(s, 11);
    const int minute = twoDigits(s, 14);
    const int second = twoDigits(s, 17);
    // Hour 24 and second 60 are let through, as in the pattern, and roll over in the sum: 24:00:00
    // on 6 May becomes 00:00:00 on 7 May.
    if (century < 0 || yearInCentury < 0 || month < 1 || month > 12 || day < 1 || hour < 0 || hour > 24
        || minute < 0 || minute > 59 || second < 0 || second > 60)
        return std::nullopt;
    const int year = century * 100 + yearInCentury;
    if (year == 0 || day > daysInMonth(year, month))
        return std::nullopt;
    std::size_t pos = 19;
    std::int64_t fraction = 0;
    if (pos < n && (at(pos) == U'.' || at(pos) == U',')) {
        ++pos;
        std::size_t digits = 0;
        while (pos < n && digitAt(s, pos) >= 0) {
            // Digits after the sixth are counted but dropped, not rounded: ".1234569" gives
            // 123456.
            if (digits < 6)
                fraction = fraction * 10 + digitAt(s, pos);
            ++digits;
            ++pos;
        }
        // The pattern takes one to nine digits; other lengths are left for it to judge.
        if (digits == 0 || digits > 9)
            return std::nullopt;
        // Scales a short fraction to microseconds: ".5" is read as 5 and becomes 500000.
        for (std::size_t d = digits; d < 6; ++d)
            fraction *= 10;
    }
    std::int64_t offsetSeconds = 0;
    bool utc = true;
    if (pos == n) {
        // No zone designator makes the result a local instant, with the offset left at 0.
        utc = false;
    } else if (at(pos) == U'Z' || at(pos) == U'z') {
        if (pos + 1 != n)
            return std::nullopt;
    } else if (at(pos) == U'+' || at(pos) == U'-') {
        const int sign = at(pos) == U'-' ? -1 : 1;
        // The number of characters after the sign tells the form: 2 for "03", 4 for "0330", 5 for
        // "03:30".
        const std::size_t rest = n - pos - 1;
        const int offsetHours = rest >= 2 ? twoDigits(s, pos + 1) : -1;
        int offsetMinutes = 0;
        if (offsetHours < 0)
            return std::nullopt;
        if (rest == 4)
            offsetMinutes = twoDigits(s, pos + 3);
        else if (rest == 5 && at(pos + 3) == U':')
            offsetMinutes = twoDigits(s, pos + 4);
        else if (rest != 2)
            return std::nullopt;
        // Minutes that are not two digits came back as -1.
        if (offsetMinutes < 0)
            return std::nullopt;
        offsetSeconds = sign * (std::int64_t(offsetHours) * 3600 + offsetMinutes * 60);
    } else {
        return std::nullopt;
    }
    handled = true;
    const std::int64_t days = daysFromCivil(year, month, day);
    // The offset is subtracted to reach UTC: 07:08:09 at +03:00 has 10800 offset seconds and
    // becomes 04:08:09.
    const std::int64_t micros = ((days * 24 + hour) * 60 + minute) * 60 * kMicrosPerSecond
        + std::int64_t(second) * kMicrosPerSecond + fraction - offsetSeconds * kMicrosPerSecond;
    return utc ? Instant::fromUtcMicros(micros) : Instant::fromLocalMicros(micros);
}

} // namespace

std::optional<Instant> Instant::parseIso(QStringView text)
{
    bool handled = false;
    auto parsed = parseCommonIsoShape(text.utf16(), std::size_t(text.size()), handled);
    if (handled)
        return parsed;
    return detail::parseIsoByPattern(text);
}

std::optional<Instant> Instant::parseIsoUtf8(std::string_view text)
{
    bool handled = false;
    auto parsed = parseCommonIsoShape(text.data(), text.size(), handled);
    if (handled)
        return parsed;
    // Only a text the quick reader declined pays for the conversion to UTF-16.
    return detail::parseIsoByPattern(QString::fromUtf8(text.data(), qsizetype(text.size())));
}

std::optional<Instant> detail::parseIsoByPattern(QStringView text)
{
    // Static, so the pattern is compiled once. Beyond the quick reader's shape it accepts
    // surrounding whitespace, a time without seconds and space before the zone.
    static const QRegularExpression re(QStringLiteral(
        R"(^\s*(\d{4})-(\d{2})-(\d{2})(?:[T ](\d{2}):(\d{2})(?::(\d{2})(?:[.,](\d{1,9}))?)?)?\s*(Z|z|[+-]\d{2}(?::?\d{2})?)?\s*$)"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.capturedView(1).toInt(), m.capturedView(2).toInt(), m.capturedView(3).toInt());
    if (!date.isValid())
        return std::nullopt;
    const int hour = m.capturedView(4).isEmpty() ? 0 : m.capturedView(4).toInt();
    const int minute = m.capturedView(5).isEmpty() ? 0 : m.capturedView(5).toInt();
    const int second = m.capturedView(6).isEmpty() ? 0 : m.capturedView(6).toInt();
    if (hour > 24 || minute > 59 || second > 60)
        return std::nullopt;
    std::int64_t fraction = 0;
    if (const auto frac = m.capturedView(7); !frac.isEmpty()) {
        // Cut or padded to six digits, so "5" becomes "500000", matching the quick reader.
        QString digits = frac.left(6).toString();
        while (digits.size() < 6)
            digits.append(u'0');
        fraction = digits.toLongLong();
    }
    const std::int64_t days = QDate(1970, 1, 1).daysTo(date);
    std::int64_t micros = ((days * 24 + hour) * 60 + minute) * 60 * kMicrosPerSecond
        + std::int64_t(second) * kMicrosPerSecond + fraction;
    const auto zone = m.capturedView(8);
    // Only a text with a time and no zone is local; a day alone falls through to UTC midnight.
    if (zone.isEmpty() && !m.capturedView(4).isEmpty())
        return Instant::fromLocalMicros(micros);
    if (!zone.isEmpty() && zone != u"Z" && zone != u"z") {
        const int sign = zone.front() == u'-' ? -1 : 1;
        const auto rest = zone.mid(1);
        const int oh = rest.left(2).toInt();
        // The last two characters are the minutes with or without a colon: both "03:30" and "0330"
        // give 30.
        const int om = rest.size() > 2 ? rest.right(2).toInt() : 0;
        micros -= sign * (std::int64_t(oh) * 3600 + om * 60) * kMicrosPerSecond;
    }
    return Instant::fromUtcMicros(micros);
}

Instant Instant::toUtc() const
{
    if (m_utc)
        return *this;
    return fromDateTime(toDateTime().toUTC()).addMicros(m_micros % kMicrosPerMilli);
}

QDateTime Instant::toDateTime() const
{
    // Floor division rounds down before 1970 too: -1 microsecond gives -1 millisecond, not 0.
    const std::int64_t ms = floorDiv(m_micros, kMicrosPerMilli);
    const QDateTime utc = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
    if (m_utc)
        return utc;
    // Puts the stored date and time under the local tag without shifting them, since the count
    // already is the wall-clock reading.
    return QDateTime(utc.date(), utc.time(), Qt::LocalTime);
}

namespace {
void putDigits(char*& at, std::uint32_t value, int width)
{
    // Fills from the right, so leading places become zeros: 7 at width 3 gives "007". Digits that
    // do not fit the width are lost.
    for (int i = width - 1; i >= 0; --i) {
        at[i] = char('0' + value % 10);
        value /= 10;
    }
    at += width;
}

void putTwoDigits(char*& at, std::uint32_t value)
{
    // The value must be below 100, or the first character would not be a digit.
    at[0] = char('0' + value / 10);
    at[1] = char('0' + value % 10);
    at += 2;
}

// The "yyyy-MM-dd" of the last day formatted on this thread: a run of instants mostly shares its
// day (a download's activities, a page of rows).
struct DayText {
    // No microsecond count reaches this day number, so the first call on a thread never matches
    // it.
    std::int64_t day = std::numeric_limits<std::int64_t>::min();
    int year = 0;
    char text[10] = {};
};

// "yyyy-MM-dd<sep>HH:mm:ss.mmm[uuu]" into `buffer` (at least 26 bytes); the length written, or
// 0 for a year outside 0..9999.
int formatMicrosInto(char* buffer, std::int64_t micros, char dateTimeSeparator, bool alwaysMicros)
{
    // Floor division keeps the fraction and the time of day non-negative: -1 gives second -1 with
    // fraction 999999, day -1 with second 86399, thus 1969-12-31 23:59:59.999999.
    const std::int64_t secs = floorDiv(micros, kMicrosPerSecond);
    const std::int64_t frac = micros - secs * kMicrosPerSecond;
    const std::int64_t days = floorDiv(secs, 86400);
    const auto ofDay = std::uint32_t(secs - days * 86400);
    thread_local DayText last;
    if (last.day != days) {
        const auto [year, month, day] = civil::civilFromDays(days);
        // Day and year are remembered even when the year is out of range and `text` keeps an older
        // day; the year test below must therefore come before `text` is copied.
        last.day = days;
        last.year = year;
        if (year >= 0 && year <= 9999) {
            char* at = last.text;
            putDigits(at, std::uint32_t(year), 4);
            *at++ = '-';
            putTwoDigits(at, std::uint32_t(month));
            *at++ = '-';
            putTwoDigits(at, std::uint32_t(day));
        }
    }
    if (last.year < 0 || last.year > 9999)
        return 0;
    std::memcpy(buffer, last.text, 10);
    char* at = buffer + 10;
    *at++ = dateTimeSeparator;
    putTwoDigits(at, ofDay / 3600);
    *at++ = ':';
    putTwoDigits(at, ofDay / 60 % 60);
    *at++ = ':';
    putTwoDigits(at, ofDay % 60);
    *at++ = '.';
    const auto fraction = std::uint32_t(frac);
    putDigits(at, fraction / 1000, 3);
    // A fraction of 123456 is written as "123" and then "456"; with 123000 the second group
    // appears only if `alwaysMicros` is set.
    if (alwaysMicros || fraction % 1000 != 0)
        putDigits(at, fraction % 1000, 3);
    return int(at - buffer);
}

QString formatMicros(std::int64_t micros, QChar dateTimeSeparator, bool alwaysMicros)
{
    char buffer[32];
    // The separator is narrowed to a char, so it must be ASCII. A length of 0 means the year did
    // not fit, and QDateTime formats it instead.
    if (const int length = formatMicrosInto(buffer, micros, char(dateTimeSeparator.unicode()), alwaysMicros))
        return QString::fromLatin1(buffer, length);
    const std::int64_t secs = floorDiv(micros, kMicrosPerSecond);
    const std::int64_t frac = micros - secs * kMicrosPerSecond;
    const QDateTime dt = QDateTime::fromSecsSinceEpoch(secs, Qt::UTC);
    QString out = dt.toString(QStringLiteral("yyyy-MM-dd")) + dateTimeSeparator
        + dt.toString(QStringLiteral("HH:mm:ss"));
    out += u'.';
    out += QString::number(frac / kMicrosPerMilli).rightJustified(3, u'0');
    if (alwaysMicros || frac % kMicrosPerMilli != 0)
        out += QString::number(frac % kMicrosPerMilli).rightJustified(3, u'0');
    return out;
}
} // namespace

QString Instant::toIsoUtc() const
{
    return formatMicros(toUtc().m_micros, u'T', true) + u'Z';
}

QString Instant::toTextForm() const
{
    QString out = formatMicros(m_micros, u' ', false);
    if (m_utc)
        out += u'Z';
    return out;
}

std::size_t qHash(const Instant& i, std::size_t seed) noexcept
{
    // Equality compares the flag as well, so it is mixed in to keep a UTC and a local instant with
    // the same count apart.
    return ::qHash(i.microsSinceEpoch(), seed) ^ (i.isUtc() ? 0x9e3779b9u : 0u);
}

} // namespace quorvane
