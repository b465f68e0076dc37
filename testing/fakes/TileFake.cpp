/*
 * Draws map tiles in code and serves them over a fake HTTP server. One handler covers streets,
 * satellite, overlays and the provider bases: it checks the User-Agent, then the path, then the
 * provider's key, and only then applies the scenario a test has set. Images depend on nothing but
 * the layer and the tile's numbers, so repeated requests get the same picture. The counters move
 * only when a tile gets past all of these steps, and the accessors read them from the State shared
 * with the handler.
 */
#include "testing/PngBytes.h"
#include "testing/fakes/TileFake.h"

#include "testing/fakes/HereRoutingFake.h"
#include "testing/fakes/PtvRoutingFake.h"
#include "testing/fakes/TomTomRoutingFake.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QHash>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quorvane::testing {

// Shared by the fake and its request handler, so a setter takes effect from the next request
// without registering the handler again.
struct TileFake::State {
    Scenario scenario = Scenario::normal;
    std::chrono::milliseconds stallDelay{30000};
    int served = 0;
    QSet<QString> overlaysServed;
    QHash<QString, int> baseServed;
    QList<std::pair<QString, QString>> tomTomQuery;
};

namespace {

QByteArray pngOf(const QImage& image)
{
    return pngBytes(image);
}

} // namespace

namespace {
// A cheap, stable mix of the tile's numbers, so a tile looks the same on every request.
quint32 mix(quint32 a, quint32 b, quint32 c)
{
    // Each number has its own multiplier, so swapping x and y normally changes the result. The
    // added offsets keep tile 0/0/0 from mixing to plain zero input. The arithmetic is unsigned
    // and wraps by design; the shifts then carry high bits into the low ones that the caller's
    // remainders depend on.
    quint32 h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u ^ (c + 0x165667B1u) * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return h;
}
} // namespace

QByteArray TileFake::tilePng(int z, int x, int y)
{
    QImage image(256, 256, QImage::Format_RGB32);
    image.fill(QColor(0xf2, 0xef, 0xe9));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const quint32 h = mix(quint32(z), quint32(x), quint32(y));
    // Water and park are chosen independently, so a tile can have both, one or neither; the park
    // is painted over the water. The remainders keep both patches inside the tile: water ends at
    // 127 + 96 = 223 at most and the park at 159 + 70 = 229, so no patch is cut at a seam.
    if (h % 5 == 0)
        painter.fillRect(QRect(int(h >> 8) % 128, int(h >> 16) % 128, 96, 80), QColor(0xaa, 0xd3, 0xdf)); // water
    if (h % 3 == 0)
        painter.fillRect(QRect(int(h >> 4) % 160, int(h >> 12) % 160, 70, 60), QColor(0xc8, 0xfa, 0xcc)); // park
    // Streets every 64 pixels of this zoom's world, major ones every 256: they meet at tile edges.
    for (int offset = 0; offset < 256; offset += 64) {
        const bool major = offset == 0;
        // Each street is drawn twice, first as a wide darker line and then as a narrower light one
        // on top, which leaves a border one pixel wide on both sides.
        painter.setPen(QPen(QColor(0xd0, 0xc8, 0xbf), major ? 7 : 5));
        painter.drawLine(offset, 0, offset, 256);
        painter.drawLine(0, offset, 256, offset);
        painter.setPen(QPen(major ? QColor(0xf7, 0xfa, 0xbf) : Qt::white, major ? 5 : 3));
        painter.drawLine(offset, 0, offset, 256);
        painter.drawLine(0, offset, 256, offset);
    }
    painter.end();
    return pngOf(image);
}

QByteArray TileFake::satelliteTilePng(int z, int x, int y)
{
    // Fields in dark greens and browns, a patch per 32 pixels, varied by the tile's numbers.
    QImage image(256, 256, QImage::Format_RGB32);
    QPainter painter(&image);
    const QColor tones[] = {QColor(0x3b, 0x4a, 0x2a), QColor(0x55, 0x5e, 0x36), QColor(0x6b, 0x5a, 0x3e), QColor(0x2f, 0x3d, 0x2c)};
    // The 8 x 8 patches of 32 pixels cover the whole image, which is why it is not filled first.
    // For z 1, x 0, y 1 the first patch has 0 + 5 + 1 = 6, and 6 % 4 picks tone 2. The tile
    // numbers must not be negative, or the index would fall before the array.
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j)
            painter.fillRect(i * 32, j * 32, 32, 32, tones[(i * 7 + j * 3 + x + y * 5 + z) % 4]);
    painter.setPen(QPen(QColor(0x9a, 0x93, 0x86), 3));
    // Runs from edge to edge at the same height in every tile, so it continues into the neighbours
    // on the left and right.
    painter.drawLine(0, 128, 256, 128);
    painter.end();
    return pngOf(image);
}

QByteArray TileFake::overlayTilePng(const QString& layer, int, int, int)
{
    // Transparent but for one mark in the layer's colour, so that a test and a picture can tell
    // which layers are drawn.
    QImage image(256, 256, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const int index = QStringList{u"truckRestrictions"_s, u"lowEmissionZones"_s, u"toll"_s, u"trafficPatterns"_s}.indexOf(layer);
    const QColor colours[] = {QColor(0xd3, 0x2f, 0x2f), QColor(0x2e, 0x7d, 0x32), QColor(0x7b, 0x1f, 0xa2), QColor(0xef, 0x6c, 0x00)};
    // A name outside the list has index -1 and borrows the first colour only to keep the array
    // access valid.
    const QColor colour = colours[std::max(0, index)];
    // Low emission zones are a half-transparent disc, so the map below stays visible through it.
    if (index == 1) {
        QColor fill = colour;
        fill.setAlpha(70);
        painter.setBrush(fill);
        painter.setPen(QPen(colour, 2));
        painter.drawEllipse(QPointF(128, 128), 70, 70);
    } else {
        painter.setPen(QPen(colour, 5, index == 0 ? Qt::DashLine : Qt::SolidLine));
        // Each line layer gets its own offset, 40, 140 or 190, so stacked overlays do not hide one
        // another. An unlisted name gives -10, which lies outside the image and leaves the tile
        // fully transparent.
        const int offset = 40 + index * 50;
        painter.drawLine(0, offset, 256, offset);
        painter.drawLine(offset, 0, offset, 256);
    }
    painter.end();
    return pngOf(image);
}

QSet<QString> TileFake::overlaysServed() const
{
    return m_state->overlaysServed;
}

TileFake::TileFake(FakeHttpServer& server) : m_server(server), m_state(std::make_shared<State>())
{
    server.onPrefix("GET", QString::fromLatin1(kPrefix), [state = m_state](const HttpRequest& request) {
        if (request.header("User-Agent") != kUserAgent)
            return HttpAnswer::text("a tile client must name itself", 403);
        // The groups are satellite (1), overlay (2), provider (3) and the numbers z, x and y (4 to
        // 6). With the first three empty the request is for the plain streets.
        static const QRegularExpression pattern(
            QStringLiteral("^/tiles/(?:(satellite)/|overlays/(truckRestrictions|lowEmissionZones|toll|trafficPatterns)/|"
                           "(ptv|tomtom|here)/)?"
                           "(\\d{1,2})/(\\d{1,7})/(\\d{1,7})\\.png$"));
        const QRegularExpressionMatch match = pattern.match(request.path);
        if (!match.hasMatch())
            return HttpAnswer::text("no such tile", 404);
        const bool satellite = !match.captured(1).isEmpty();
        const QString overlay = match.captured(2);
        const QString base = match.captured(3);
        const int z = match.captured(4).toInt();
        const qint64 x = match.captured(5).toLongLong();
        const qint64 y = match.captured(6).toLongLong();
        // A zoom level has 2^z columns and rows, so at zoom 3 the valid numbers are 0 to 7. The
        // zoom is tested first because the pattern admits up to 99, and shifting a 64-bit value
        // that far is undefined.
        if (z > kMaxZoom || x >= (qint64(1) << z) || y >= (qint64(1) << z))
            return HttpAnswer::text("no such tile", 404);
        if (!base.isEmpty()) {
            // PTV sends its key in a header, the other two in the query under different names. A
            // missing key and a wrong key get different statuses, so a test can tell them apart.
            const QString key = base == u"ptv"_s ? QString::fromUtf8(request.header("ApiKey"))
                : request.queryValue(base == u"tomtom"_s ? u"key"_s : u"apiKey"_s);
            const char* expected = base == u"ptv"_s ? PtvRoutingFake::kKey : base == u"tomtom"_s ? TomTomRoutingFake::kKey : HereRoutingFake::kKey;
            if (key.isEmpty())
                return HttpAnswer::text("no key", 401);
            if (key != QLatin1String(expected) || (base == u"ptv"_s && state->scenario == Scenario::ptvRefused))
                return HttpAnswer::text("forbidden", 403);
            if (base == u"tomtom"_s) {
                // Replaced on each TomTom request with the right key, and before the scenario is
                // applied, so the query is kept even when the tile itself then fails.
                state->tomTomQuery.clear();
                for (const auto& [name, value] : request.query.queryItems(QUrl::FullyDecoded)) {
                    if (name != u"key"_s)
                        state->tomTomQuery.append({name, value});
                }
            }
        }
        switch (state->scenario) {
        case Scenario::http500:
            return HttpAnswer::text("tile server error", 500);
        case Scenario::stalled:
            // Sends the street picture whichever layer was asked for, and returns before the
            // counters, so a stalled tile does not count as served.
            return HttpAnswer::bytes(tilePng(z, int(x), int(y)), "image/png").after(state->stallDelay);
        case Scenario::closed:
            return HttpAnswer::closeConnection();
        case Scenario::notPng:
            return HttpAnswer::text("<html>maintenance</html>", 200, "text/html");
        case Scenario::satelliteRefused:
            if (satellite)
                return HttpAnswer::text("forbidden", 403);
            break;
        // PTV tiles have already been refused in the key check, so what arrives here under
        // ptvRefused is another layer and is served as usual.
        case Scenario::ptvRefused:
        case Scenario::normal:
            break;
        }
        ++state->served;
        // Satellite and overlay tiles count in the total but not per base; a request without a
        // provider is counted as "streets".
        if (match.captured(1).isEmpty() && overlay.isEmpty())
            ++state->baseServed[base.isEmpty() ? u"streets"_s : base];
        if (satellite)
            return HttpAnswer::bytes(satelliteTilePng(z, int(x), int(y)), "image/png");
        if (!overlay.isEmpty()) {
            // Recorded only when the overlay image is really sent, so a layer that met a failure
            // scenario does not appear.
            state->overlaysServed.insert(overlay);
            return HttpAnswer::bytes(overlayTilePng(overlay, z, int(x), int(y)), "image/png");
        }
        return HttpAnswer::bytes(tilePng(z, int(x), int(y)), "image/png");
    });
}

TileFake::~TileFake() = default;

// Gives 0 for a base that has not been served yet, or for an unknown name.
int TileFake::baseTilesServed(const QString& base) const
{
    return m_state->baseServed.value(base);
}

QList<std::pair<QString, QString>> TileFake::lastTomTomQuery() const
{
    return m_state->tomTomQuery;
}

QUrl TileFake::host() const
{
    return m_server.url(QStringLiteral("/tiles"));
}

void TileFake::setScenario(Scenario scenario)
{
    m_state->scenario = scenario;
}

void TileFake::setStallDelay(std::chrono::milliseconds delay)
{
    m_state->stallDelay = delay;
}

int TileFake::tilesServed() const
{
    return m_state->served;
}

} // namespace quorvane::testing
