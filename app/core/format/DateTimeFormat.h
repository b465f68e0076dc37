#pragma once

#include "core/runtime/Instant.h"
#include "core/runtime/TextPair.h"

#include <QDate>
#include <QString>
#include <QTime>
#include <cstdint>
#include <optional>

namespace quorvane {

// Dates, times of day and durations in their one text form, whatever the interface language.

// "HH:mm" (09:05).
// "UTC+2", "UTC-3:30", "UTC+0": the sign, the whole hours and, when not zero, the minutes.
QString formatUtcOffset(int offsetSeconds);
QString formatTimeOfDay(int hour, int minute);
QString formatTimeOfDay(QTime time);
// Hours and minutes of a duration: 135 -> "2h 15m", 0 -> "0h 0m". The minutes are always 0-59;
// a negative duration counts its hours down so that hours * 60 + minutes gives it back
// (-1 -> "-1h 59m").
QString formatMinutesHm(std::int64_t minutes);
// The same as a reader of the language writes it: "83h 30m", "83 ч 30 мин".
QString durationHmText(std::int64_t minutes, Language language);
// A month as the language's own year-and-short-month form (the "yMMM" pattern of its locale):
// "Dec 2026" in English, "12.2026 г." in Bulgarian.
QString formatYearMonth(QDate month, Language language);
// A day as the language's own medium form (the "yMMMd" pattern of its locale): "Jan 5, 2027" in
// English, "5.01.2027 г." in Bulgarian.
QString formatMediumDate(QDate day, Language language);
// "dd.MM.yyyy", or "—" when there is no date (none, or an invalid QDate).
QString formatDateOrDash(const std::optional<QDate>& date);
QString formatDateOrDash(QDate date);

// An instant on the clock of a place (an arrival at a stop abroad), with the same instant on the
// computer's clock beside it when the two differ.
struct ZonedTimeText {
    QString text;                     // "04.03 11:00 EET (UTC+2)"
    std::optional<QString> localText; // the same instant in the computer's zone, when it differs
    QString abbreviation;
    QString offsetText;
};

// None without an instant, for an empty zone name or one the time-zone database does not know.
std::optional<ZonedTimeText> formatArrivalInDestinationZone(std::optional<Instant> at, std::optional<QString> zoneName,
    const QString& pattern = QStringLiteral("dd.MM HH:mm"));

} // namespace quorvane
