#pragma once

// The rules of the GPS history screen that hold no widget: the period of a preset on Sofia days,
// the 32-day cap counted in Sofia calendar days, the texts of the period, of a failed load and of
// the progress banner, and which view a history state shows.

#include "core/enums/StartupEnums.h"
#include "core/runtime/Instant.h"
#include "core/runtime/TextPair.h"
#include "domain/catalogue/GpsEnums.h"
#include "domain/catalogue/GpsHistoryInterval.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>
#include <tuple>

namespace quorvane {

inline constexpr int kGpsHistoryMaxDays = 32;

struct GpsHistoryPeriod {
    Instant from;
    Instant to;
    friend bool operator==(const GpsHistoryPeriod&, const GpsHistoryPeriod&) = default;
};

// The period of a preset on Europe/Sofia wall-clock days, in UTC: today from 00:00 to `now`;
// yesterday, the weeks (Monday to Sunday) and the months from 00:00 of the first day to 23:59 of
// the last. For the calendar preset the given period, or today 00:00 to 23:59 without one.
GpsHistoryPeriod resolveDateRange(DateRange preset, Instant now, std::optional<Instant> from = std::nullopt,
    std::optional<Instant> to = std::nullopt);

// The Sofia calendar days that [from, to] touches, both ends counted: 00:00 of the first day to
// 23:59 of the 32nd is 32, across either clock change.
int gpsHistoryCalendarDays(Instant from, Instant to);
// "Total range number of days cannot exceed 32 (selected: 33 days)", the same in both languages.
QString gpsHistoryRangeRefusal(int days);

// A Sofia wall date and hour:minute as the UTC instant at which Sofia's clock reads them.
Instant sofiaDateTimeToUtc(QDate date, int hour, int minute);
// The Sofia wall clock of an instant cut to the minute, as a UTC instant.
Instant truncateToSofiaMinute(Instant instant);

// "06-07-2025 14:05 BG (EEST)"; "Select date/time" without an instant.
QString formatSofiaDateTime(std::optional<Instant> instant, Language language);
// "06-07-2025 14:05" on the Sofia wall clock.
QString formatSofiaDayMonthYearTime(Instant instant);
// "06-07-2025 14:05:09 BG (EEST)": a history point's time on the Sofia wall clock, the zone's
// abbreviation of that moment in brackets.
QString formatSofiaPointTime(Instant instant);
// "HH:mm" on the Sofia wall clock.
QString formatSofiaTimeOfDay(Instant instant);
// "dd-MM-yyyy" of the Sofia day.
QString formatDayKey(Instant instant);
// The hour and minute of "H:mm" or "HH:mm" (blanks around allowed), or none.
std::optional<std::pair<int, int>> parseTimeOfDayText(const QString& text);

// The text of a failed load: by its type, the generic one without; never the provider's own text.
QString historyErrorText(std::optional<GpsHistoryErrorType> type, const QString& label, Language language);

// What the history workspace shows for a state.
enum class GpsHistoryView { loading, error, prompt, missing, empty, content };

struct GpsHistoryViewInputs {
    bool loading = false;
    bool hasPoints = false;
    bool hasError = false;
    bool hasVehicle = false;
    bool hasFrom = false;
    int missingIntervals = 0;
};
GpsHistoryView chooseGpsHistoryView(const GpsHistoryViewInputs& inputs);

// "History could not be loaded for 3 interval(s)."
QString historyMissingIntervalsText(int count, Language language);
// The progress banner's line: loaded of total, the first missing interval and how many more, or
// the failed update.
QString historyProgressText(int loaded, int total, const QList<GpsHistoryInterval>& missing, bool hasError,
    Language language);

// What a toll calculation or preview was made for: vehicle, period, the loaded points (count,
// first and last time), the picked range ("all" without one) and the truck profile's fingerprint;
// "none" without a vehicle or a start.
QString gpsHistoryTollSignature(const std::optional<QString>& vehicleKey, std::optional<Instant> from,
    std::optional<Instant> to, qsizetype pointCount, std::optional<Instant> firstPoint, std::optional<Instant> lastPoint,
    const std::optional<std::tuple<Instant, Instant, qsizetype>>& range, const QString& profileFingerprint);

// "3h 5m ago", "59s ago", "12m ago", English in both languages.
QString formatAgo(Instant instant, Instant now);

} // namespace quorvane
