/*
 * Works out what the map draws for a point list and whether a list differs from the one already
 * shown. The key function writes the points' fields as bytes and digests them block by block; the
 * content function takes its lines from historyJourneys and adds markers and camera points.
 * GpsHistoryMapSync keeps the last list and key between calls and computes a digest only when the
 * cheap comparison fails.
 */
#include "gps/history/screen/GpsHistoryMapContent.h"

#include "gps/history/screen/GpsDrivingRanges.h"

#include <QHashFunctions>

#include <cstring>

namespace quorvane {

namespace {

// The bytes of a point's shown fields, written one after the other; an absent value is a zero
// byte, a present one a one byte and its value.
class PointBytes {
public:
    // Values go in bit for bit, so the smallest change of a coordinate counts. The byte order is
    // the machine's own.
    void add(double value) { append(&value, sizeof value); }
    void add(bool value) { m_bytes.append(char(value ? 1 : 0)); }
    void add(qint64 value) { append(&value, sizeof value); }
    template <typename T>
    void add(const std::optional<T>& value)
    {
        add(value.has_value());
        if (value)
            add(*value);
    }
    void add(const QString& value)
    {
        // The length goes first, so the end of the text cannot be confused with the field after
        // it.
        add(qint64(value.size()));
        append(value.constData(), sizeof(QChar) * size_t(value.size()));
    }
    const QByteArray& bytes() const { return m_bytes; }
    void clear() { m_bytes.clear(); }

private:
    void append(const void* data, size_t size) { m_bytes.append(static_cast<const char*>(data), qsizetype(size)); }
    QByteArray m_bytes;
};

// A field left out here can change without the key changing, and the map would then keep its old
// picture.
void addPoint(PointBytes& out, const GpsHistoryPoint& p)
{
    out.add(qint64(p.happens.microsSinceEpoch()));
    out.add(p.position.latitude);
    out.add(p.position.longitude);
    out.add(p.speed);
    out.add(p.hasSpeed);
    out.add(p.direction);
    out.add(p.engine);
    out.add(p.ignition);
    out.add(p.fuel);
    out.add(p.cbTankLiters);
    out.add(p.cbKmmeter);
    out.add(p.cbTemp1);
    out.add(p.cbTemp2);
    out.add(p.cbOborotiCalc);
    out.add(p.fuelLevelPercent);
    out.add(p.totalFuelLiters);
    out.add(p.consumptionLPer100);
    out.add(p.address);
    out.add(p.routeBreakBefore);
}

} // namespace

QByteArray gpsHistoryPointsKey(const QList<GpsHistoryPoint>& points, bool rangeMode)
{
    // Two 64-bit digests under different seeds, taken a block of points at a time: a changed
    // list gives another key, and no copy of the whole list's bytes is made.
    constexpr qsizetype kBlock = 512;
    size_t first = 0x9e3779b97f4a7c15ULL;
    size_t second = 0xc2b2ae3d27d4eb4fULL;
    PointBytes block;
    for (qsizetype i = 0; i < points.size(); ++i) {
        addPoint(block, points[i]);
        // Digests at each full block and at the last point: 1100 points make blocks of 512, 512
        // and 76. Each digest seeds the next, so the order of the blocks counts too.
        if ((i + 1) % kBlock == 0 || i + 1 == points.size()) {
            first = qHashBits(block.bytes().constData(), size_t(block.bytes().size()), first);
            second = qHashBits(block.bytes().constData(), size_t(block.bytes().size()), second);
            block.clear();
        }
    }
    // An empty list skips the loop and still gets a valid key, made of count 0, the two seeds and
    // the mode.
    QByteArray key = QByteArray::number(points.size()) + '|' + QByteArray::number(quint64(first), 16) + '.'
                     + QByteArray::number(quint64(second), 16) + '|' + (rangeMode ? "range" : "all");
    return key;
}

GpsHistoryMapContent gpsHistoryMapContent(const QList<GpsHistoryPoint>& points)
{
    GpsHistoryMapContent content;
    content.journeys = historyJourneys(points);
    if (!points.isEmpty()) {
        content.start = points.constFirst().position;
        content.end = points.constLast().position;
    }
    for (const QList<LatLng>& journey : std::as_const(content.journeys))
        content.fitPoints.append(journey);
    // A vehicle that stood still with its engine off has points but no journey; without this the
    // camera would have nothing to fit.
    if (content.fitPoints.isEmpty())
        for (const GpsHistoryPoint& p : points)
            content.fitPoints.append(p.position);
    return content;
}

bool GpsHistoryMapSync::takePoints(const QList<GpsHistoryPoint>& points, bool rangeMode)
{
    // Shared storage proves equal content: m_shown holds a reference, so a write to the other list
    // would have given that list its own copy.
    if (m_shownKey && points.isSharedWith(m_shown) && rangeMode == m_shownRangeMode)
        return false;
    QByteArray key = gpsHistoryPointsKey(points, rangeMode);
    // Stored even when the key turns out equal, so the next call with this list takes the short
    // way above.
    m_shown = points;
    m_shownRangeMode = rangeMode;
    if (m_shownKey == key)
        return false;
    m_shownKey = std::move(key);
    return true;
}

} // namespace quorvane
