#pragma once

// Where a vehicle stood still for 15 minutes or more in a loaded history, and the stop the
// history screen has selected: the stops are found again only when the history they come from
// changed, and a selection survives that when the same stop is found again.

#include "core/models/LatLng.h"
#include "core/runtime/Instant.h"
#include "core/runtime/TextPair.h"
#include "domain/catalogue/GpsHistoryInterval.h"
#include "domain/catalogue/GpsProviderRecords.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace quorvane {

inline constexpr TextPair kStopObservedArrival{"Observed arrival", "Наблюдавано пристигане"};
inline constexpr TextPair kStopObservedDeparture{"Observed departure", "Наблюдавано тръгване"};
inline constexpr TextPair kStopPartialDuration{"Partial duration — arrival or departure was not observed.",
    "Частична продължителност — пристигането или тръгването не е наблюдавано."};

// "<microseconds since the epoch>|<latitude>|<longitude>", the numbers in their shortest
// round-trip form: a stop or a point of the history map is known by it.
QString historyPointKey(Instant time, LatLng position);

struct HistoryStop {
    Instant start;
    Instant end;
    // Where the stop began.
    LatLng position;
    std::optional<QString> address;
    // The arrival was not observed: the stop began right after a break in the data, or before
    // the period.
    bool startUncertain = false;
    // The departure was not observed: it ended at a break in the data, or after the period.
    bool endUncertain = false;

    QString key() const { return historyPointKey(start, position); }
    std::int64_t durationSeconds() const
    {
        return (end.toUtc().microsSinceEpoch() - start.toUtc().microsSinceEpoch()) / 1'000'000;
    }
    friend bool operator==(const HistoryStop&, const HistoryStop&) = default;
};

struct HistoryStopScan {
    QList<HistoryStop> stops;
    // Separate breaks in data that had speeds (a negative speed, a gap over 10 minutes, a failed
    // window, a new line): a stop cannot run across one.
    int dataBreaks = 0;
    // Some point carries no speed, so no stop can be told from it.
    bool speedDataMissing = false;
    friend bool operator==(const HistoryStopScan&, const HistoryStopScan&) = default;
};

// The stops of at least 15 minutes: consecutive points with speeds of at most 3 km/h, at most
// 10 minutes apart, within 150 m of where the stop began and with the odometer moving at most
// 50 m; cut to the period where one is given.
HistoryStopScan detectHistoryStops(const QList<GpsHistoryPoint>& points, const QList<GpsHistoryInterval>& failedRanges,
    std::optional<Instant> rangeEnd, std::optional<Instant> rangeStart);

// The stops of the shown history and the selected one.
class GpsHistoryStopTracker {
public:
    // Given the history again after any change of the screen: the selection is dropped when the
    // vehicle or period changed (or another focus is asked for); the stops are found again when
    // the points, failed windows or period changed, and the selection stays when its stop is
    // among them. Returns whether the stops or the selection changed.
    bool update(const QList<GpsHistoryPoint>& points, const QList<GpsHistoryInterval>& failedRanges,
        const QString& vehicleText, std::optional<Instant> rangeStart, std::optional<Instant> rangeEnd,
        const std::optional<QString>& focusText = std::nullopt);

    const HistoryStopScan& scan() const { return m_scan; }
    const std::optional<HistoryStop>& selected() const { return m_selected; }
    // Selects a stop (none clears); `focus` asks the map to bring it into view.
    void select(std::optional<HistoryStop> stop, bool focus);
    // Grows each time the selected stop should be brought into view again.
    int focusCount() const { return m_focusCount; }

private:
    QList<GpsHistoryPoint> m_points;
    QList<GpsHistoryInterval> m_failed;
    QString m_vehicle;
    std::optional<Instant> m_start;
    std::optional<Instant> m_end;
    std::optional<QString> m_focus;
    bool m_scanned = false;
    HistoryStopScan m_scan;
    std::optional<HistoryStop> m_selected;
    int m_focusCount = 0;
};

} // namespace quorvane
