/*
 * Converts positions to and from two compact text formats that share one scheme. Degrees are
 * scaled to integers, each point is stored as its difference from the previous one, the sign is
 * folded into the lowest bit, and the result is written in 5-bit groups, lowest first, with 0x20
 * marking that more follow. The flexible format starts with a version and a header holding the
 * precision, while the other relies on the caller to pass the same precision both ways. Malformed
 * text makes decodeFlexiblePolyline return an empty list, whereas decodeEncodedPolyline throws.
 */
#include "core/util/Polylines.h"

#include <cmath>

namespace quorvane {

namespace {

// The ranges must mirror the order of kBase64Alphabet, or encoded text would not decode to the
// same values.
int base64Value(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'A' && u <= u'Z')
        return u - u'A';
    if (u >= u'a' && u <= u'z')
        return u - u'a' + 26;
    if (u >= u'0' && u <= u'9')
        return u - u'0' + 52;
    if (u == u'-')
        return 62;
    if (u == u'_')
        return 63;
    return -1;
}

constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// Even values are non-negative and odd ones negative: 4 gives 2, and 5 gives ~2, which is -3.
std::int64_t zigZagDecode(std::uint64_t value)
{
    return (value & 1) ? std::int64_t(~(value >> 1)) : std::int64_t(value >> 1);
}

// Small magnitudes of either sign stay small, and so short: -3 becomes 5. The shift is done
// unsigned so that the sign bit causes no trouble.
std::uint64_t zigZagEncode(std::int64_t value)
{
    return value < 0 ? ~(std::uint64_t(value) << 1) : std::uint64_t(value) << 1;
}

// 100 is written as 36 (low bits 4 plus the 0x20 mark) and then 3, giving "kD". Zero still takes
// one character.
void appendFlexibleValue(QString& out, std::uint64_t value)
{
    while (value > 0x1F) {
        out.append(QLatin1Char(kBase64Alphabet[(value & 0x1F) | 0x20]));
        value >>= 5;
    }
    out.append(QLatin1Char(kBase64Alphabet[value]));
}

std::int64_t scaled(double degrees, double factor)
{
    return std::llround(degrees * factor);
}

} // namespace

QList<std::uint64_t> flexiblePolylineValues(const QString& text)
{
    QList<std::uint64_t> values;
    values.reserve(text.size() / 3 + 1);
    std::uint64_t value = 0;
    int shift = 0;
    bool open = false;
    for (QChar c : text) {
        const int v = base64Value(c);
        if (v < 0)
            throw PolylineFormatError("Invalid character in polyline: " + QString(c).toStdString());
        // Shifting a 64-bit value by 64 or more is undefined, so groups beyond that are read but
        // ignored.
        if (shift < 64)
            value |= std::uint64_t(v & 0x1F) << shift;
        if (v & 0x20) {
            shift += 5;
            open = true;
        } else {
            values.append(value);
            value = 0;
            shift = 0;
            open = false;
        }
    }
    // The last character promised another group that never came.
    if (open)
        throw PolylineFormatError("Invalid encoding");
    return values;
}

// The fields are packed from the low end in 4, 3 and 4 bits: 421 is 5 + (2 << 4) + (3 << 7), so
// precision 5, third dimension 2 with precision 3.
FlexiblePolylineHeader flexiblePolylineHeader(std::uint64_t version, std::uint64_t header)
{
    if (version != 1)
        throw PolylineFormatError("Invalid format version");
    return FlexiblePolylineHeader{.precision = int(header & 0x0F),
        .thirdDim = int((header >> 4) & 0x07),
        .thirdDimPrecision = int((header >> 7) & 0x0F)};
}

namespace {

QList<LatLng> decodeFlexibleOrThrow(const QString& text)
{
    const QList<std::uint64_t> values = flexiblePolylineValues(text);
    // Text without both version and header holds no points, and the version is not checked in that
    // case.
    if (values.size() < 2)
        return {};
    const FlexiblePolylineHeader header = flexiblePolylineHeader(values[0], values[1]);
    // A third dimension adds one value per point, which the loop steps over without using.
    const int stride = header.thirdDim != 0 ? 3 : 2;
    const double factor = std::pow(10.0, header.precision);
    QList<LatLng> points;
    points.reserve((values.size() - 2) / stride);
    std::int64_t lat = 0, lng = 0;
    for (qsizetype i = 2; i < values.size(); i += stride) {
        // An incomplete last point rejects the entire text, including the points already decoded.
        if (i + stride > values.size())
            throw PolylineFormatError("Invalid encoding. Premature ending reached");
        lat += zigZagDecode(values[i]);
        lng += zigZagDecode(values[i + 1]);
        points.append(LatLng{.latitude = double(lat) / factor, .longitude = double(lng) / factor});
    }
    return points;
}

} // namespace

QList<LatLng> decodeFlexiblePolyline(const QString& text)
{
    if (text.isEmpty())
        return {};
    try {
        return decodeFlexibleOrThrow(text);
    } catch (const PolylineFormatError&) {
        return {};
    }
}

QString encodeFlexiblePolyline(const QList<LatLng>& points, int precision)
{
    QString out;
    appendFlexibleValue(out, 1);
    // The third-dimension bits stay zero, so readers expect two values per point. Only four bits
    // hold the precision, so it must lie in 0 to 15 to read back with the same factor.
    appendFlexibleValue(out, std::uint64_t(precision & 0x0F));
    const double factor = std::pow(10.0, precision);
    std::int64_t lastLat = 0, lastLng = 0;
    for (const LatLng& p : points) {
        // Differences are taken between rounded positions, so rounding errors do not add up along
        // the line: 0.4, 0.8 and 1.2 units become 0, 1 and 1, and summing the differences restores
        // exactly those.
        const std::int64_t lat = scaled(p.latitude, factor), lng = scaled(p.longitude, factor);
        appendFlexibleValue(out, zigZagEncode(lat - lastLat));
        appendFlexibleValue(out, zigZagEncode(lng - lastLng));
        lastLat = lat;
        lastLng = lng;
    }
    return out;
}

QList<LatLng> decodeEncodedPolyline(const QString& text, int precision)
{
    const double factor = std::pow(10.0, precision);
    QList<LatLng> points;
    points.reserve(text.size() / 8 + 1);
    std::int64_t lat = 0, lng = 0;
    qsizetype i = 0;
    // The error names the coordinate the text ends inside.
    const auto nextValue = [&](const char* endedInside) -> std::int64_t {
        std::uint64_t result = 0;
        int shift = 0;
        while (true) {
            if (i >= text.size())
                throw PolylineFormatError(endedInside);
            // Characters "?" to "~" carry 0 to 63. The index has already moved on here, hence i -
            // 1 in the error below.
            const int b = int(text[i++].unicode()) - 63;
            if (b < 0 || b > 63)
                throw PolylineFormatError("Invalid character in polyline: " + QString(text[i - 1]).toStdString());
            if (shift < 64)
                result |= std::uint64_t(b & 0x1F) << shift;
            shift += 5;
            if (b < 0x20)
                break;
        }
        return zigZagDecode(result);
    };
    while (i < text.size()) {
        // The sums are kept as integers and divided only for output, so no floating-point error
        // builds up. Latitude must be read first.
        lat += nextValue("Invalid encoded polyline latitude");
        lng += nextValue("Invalid encoded polyline longitude");
        points.append(LatLng{.latitude = double(lat) / factor, .longitude = double(lng) / factor});
    }
    return points;
}

QString encodeEncodedPolyline(const QList<LatLng>& points, int precision)
{
    const double factor = std::pow(10.0, precision);
    QString out;
    // A difference of 50 folds to 100, which is written as 36 + 63 and 3 + 63, giving "cB".
    const auto append = [&out](std::int64_t delta) {
        std::uint64_t value = zigZagEncode(delta);
        while (value >= 0x20) {
            out.append(QChar(char16_t((0x20 | (value & 0x1F)) + 63)));
            value >>= 5;
        }
        out.append(QChar(char16_t(value + 63)));
    };
    std::int64_t lastLat = 0, lastLng = 0;
    for (const LatLng& p : points) {
        const std::int64_t lat = scaled(p.latitude, factor), lng = scaled(p.longitude, factor);
        append(lat - lastLat);
        append(lng - lastLng);
        lastLat = lat;
        lastLng = lng;
    }
    return out;
}

} // namespace quorvane
