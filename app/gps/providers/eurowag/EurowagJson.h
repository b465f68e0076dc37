#pragma once

// How Eurowag's answers are read: tolerant readers of loosely shaped JSON (keys matched exactly,
// numbers that may come as text, geometry in any of several forms and depths) and the three
// history payloads made into points: customer trips, live-map route tails and journey days.
// Readers never fail on provider data: a wrong kind reads as absent or empty.

#include "core/models/LatLng.h"
#include "core/runtime/Instant.h"
#include "core/runtime/Json.h"
#include "domain/catalogue/GpsProviderRecords.h"

#include <QList>
#include <QString>

#include <initializer_list>
#include <optional>

namespace quorvane {

// A number, or a text that is a decimal number after trimming; else none.
std::optional<double> readJsonDouble(const Json& value);
// An integer as it is, another number truncated, a text that is an integer; else none.
std::optional<qint64> readJsonInt(const Json& value);
QList<double> readJsonDoubles(const Json& value);
QList<qint64> readJsonInts(const Json& value);
// The value's text, trimmed; none for null, an empty text or "null" in any case.
std::optional<QString> readJsonText(const Json& value);
// The value when it is an object, else an empty object.
const Json& asJsonMap(const Json& value);
// The value under the first of the keys that the object holds (even a null one); none (nullptr)
// for a value that is no object or holds none of them.
const Json* firstPresentValue(const Json& map, std::initializer_list<const char*> keys);
// The first value that reads as a number above 0.
std::optional<double> firstPositiveNumber(std::initializer_list<const Json*> values);
// The objects of a list; of an object's "data" list, else of its "Data" list; else none.
QList<const Json*> readEurowagList(const Json& value);
// "name" and "surname" joined by one blank (the present ones); none without an object.
std::optional<QString> joinDriverName(const Json* driver);

// A point of the segment's end repeated 1 ms later with the engine and ignition off: where one
// measured piece of a track ends before the next begins.
GpsHistoryPoint historyStopMarker(const GpsHistoryPoint& last);
// Epoch seconds or (above 100,000,000,000) milliseconds as a UTC instant.
Instant eurowagEpochInstant(qint64 value);

// Positions found depth first in any value (texts as polylines, [lon, lat] pairs, objects with
// latitude/longitude, parallel arrays, nested geometry keys), to depth 7; invalid positions and
// repeats of the last one are skipped.
QList<LatLng> collectCoordinates(const Json& value);
// A flexible polyline ("B..."), else an encoded polyline (precision 5), else a flexible one; the
// first that gives only valid positions; else empty.
QList<LatLng> decodeTripPolyline(const QString& text);

// One customer trip of the Customer API.
struct EurowagTrip {
    Instant start;
    Instant end;
    std::optional<LatLng> startPosition;
    std::optional<LatLng> endPosition;
    std::optional<QString> startName;
    std::optional<QString> endName;
    std::optional<double> distanceKm;
    std::optional<double> odometerStart;
    std::optional<double> odometerEnd;
    std::optional<double> totalConsumption;
    std::optional<double> consumptionPer100;
    std::optional<QString> driverId;
    std::optional<QString> driverName;
};

// None without a readable start and end.
std::optional<EurowagTrip> readEurowagTrip(const Json& trip);
// The trip's points: along the given route, else its own geometry, else its start and end
// places; the distance, fuel and driver spread over them.
QList<GpsHistoryPoint> buildEurowagTripPoints(const Json& trip, const std::optional<QList<LatLng>>& route = std::nullopt);
// The points of a "livemap-route-tail" answer, segments joined by stop markers with the
// distance continued; `now` dates a segment without timestamps.
QList<GpsHistoryPoint> readEurowagRouteTail(const Json& answer, const Instant& now);
// The points of a "mobile-journey-history-day" answer: every journey found to depth 6, joined
// by stop markers.
QList<GpsHistoryPoint> readEurowagHistoryDay(const Json& answer);

} // namespace quorvane
