#pragma once

// The two compact polyline texts that routing services send: HERE's flexible polyline (format
// version 1, https://github.com/heremaps/flexible-polyline) and the encoded polyline of the
// Google Maps documentation ("Encoded Polyline Algorithm Format", precision 5 unless told).

#include "core/models/LatLng.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <stdexcept>

namespace quorvane {

// A malformed polyline text; the message is the format's own failure text.
class PolylineFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct FlexiblePolylineHeader {
    int precision = 0;
    int thirdDim = 0;
    int thirdDimPrecision = 0;
};

// The unsigned values of the text, five bits per character of the URL-safe Base64 alphabet
// ("Invalid character in polyline: " + the character; "Invalid encoding" for an unfinished value).
QList<std::uint64_t> flexiblePolylineValues(const QString& text);
// "Invalid format version" unless the version is 1.
FlexiblePolylineHeader flexiblePolylineHeader(std::uint64_t version, std::uint64_t header);
// The latitude and longitude of every point (a third dimension is read and dropped); empty for an
// empty or malformed text, never a failure.
QList<LatLng> decodeFlexiblePolyline(const QString& text);
// The same points written back at that precision (two dimensions).
QString encodeFlexiblePolyline(const QList<LatLng>& points, int precision = 5);

// The points of an encoded polyline; `PolylineFormatError` for a character outside the format or
// a text cut off inside a point.
QList<LatLng> decodeEncodedPolyline(const QString& text, int precision = 5);
QString encodeEncodedPolyline(const QList<LatLng>& points, int precision = 5);

} // namespace quorvane
