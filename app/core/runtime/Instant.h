#pragma once

#include <QDateTime>
#include <QString>
#include <compare>
#include <cstdint>
#include <optional>
#include <string_view>

namespace quorvane {

// A point in time with microsecond precision and a UTC-or-local flag.
//
// QDateTime stops at milliseconds, but the backend keeps microseconds and uses them for revision
// checks (`updated_at=eq.2025-03-01T08:11:12.123456+00:00`), so records hold instants as this type
// and convert to QDateTime only for display and calendar arithmetic.
class Instant {
public:
    constexpr Instant() = default;

    static constexpr Instant fromUtcMicros(std::int64_t micros) { return Instant(micros, true); }
    // `micros` counts from the epoch as the local wall clock reads it mapped to UTC; the flag only
    // records that the value was created as local time.
    static constexpr Instant fromLocalMicros(std::int64_t micros) { return Instant(micros, false); }
    static Instant fromDateTime(const QDateTime& dt);
    static Instant nowUtc();

    // Reads ISO-8601 texts as the backend and the records write them: "2024-05-06T07:08:09Z",
    // "2024-05-06 07:08:09.123456+00:00", "2024-05-06T07:08:09.5+03:00", "2024-05-06" (midnight
    // UTC). A text with a zone designator yields a UTC instant; one without yields local time.
    static std::optional<Instant> parseIso(QStringView text);
    // The same over UTF-8 text, as JSON holds it, without converting the common shapes.
    static std::optional<Instant> parseIsoUtf8(std::string_view text);

    constexpr std::int64_t microsSinceEpoch() const { return m_micros; }
    constexpr bool isUtc() const { return m_utc; }
    Instant toUtc() const;
    QDateTime toDateTime() const;

    // The wire form: UTC, microseconds, a "Z" designator ("2024-05-06T07:08:09.123456Z").
    QString toIsoUtc() const;
    // The records' text form: "2024-05-06 07:08:09.000Z"; microseconds are printed only when they
    // are not zero, and the trailing Z only for UTC.
    QString toTextForm() const;

    // Same microsecond and same flag: a UTC instant never equals a local one.
    friend constexpr bool operator==(const Instant&, const Instant&) = default;
    friend constexpr auto operator<=>(const Instant& a, const Instant& b)
    {
        return a.m_micros <=> b.m_micros;
    }
    constexpr Instant addMicros(std::int64_t d) const { return Instant(m_micros + d, m_utc); }
    constexpr Instant addSecs(std::int64_t s) const { return addMicros(s * 1000000); }

private:
    constexpr Instant(std::int64_t micros, bool utc) : m_micros(micros), m_utc(utc) {}
    std::int64_t m_micros = 0;
    bool m_utc = true;
};

std::size_t qHash(const Instant& i, std::size_t seed = 0) noexcept;

namespace detail {
// parseIso's full grammar without its shortcut for the common shape; the two must agree on every
// text, which the tests check by comparing them.
std::optional<Instant> parseIsoByPattern(QStringView text);
} // namespace detail

} // namespace quorvane
