#include "testing/fakes/TileFake.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>

namespace quorvane::testing {

struct TileFake::State {
    Scenario scenario = Scenario::normal;
    std::chrono::milliseconds stallDelay{30000};
    int served = 0;
};

namespace {
// A cheap, stable mix of the tile's numbers, so a tile looks the same on every request.
quint32 mix(quint32 a, quint32 b, quint32 c)
{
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
    if (h % 5 == 0)
        painter.fillRect(QRect(int(h >> 8) % 128, int(h >> 16) % 128, 96, 80), QColor(0xaa, 0xd3, 0xdf)); // water
    if (h % 3 == 0)
        painter.fillRect(QRect(int(h >> 4) % 160, int(h >> 12) % 160, 70, 60), QColor(0xc8, 0xfa, 0xcc)); // park
    // Streets every 64 pixels of this zoom's world, major ones every 256: they meet at tile edges.
    for (int offset = 0; offset < 256; offset += 64) {
        const bool major = offset == 0;
        painter.setPen(QPen(QColor(0xd0, 0xc8, 0xbf), major ? 7 : 5));
        painter.drawLine(offset, 0, offset, 256);
        painter.drawLine(0, offset, 256, offset);
        painter.setPen(QPen(major ? QColor(0xf7, 0xfa, 0xbf) : Qt::white, major ? 5 : 3));
        painter.drawLine(offset, 0, offset, 256);
        painter.drawLine(0, offset, 256, offset);
    }
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

TileFake::TileFake(FakeHttpServer& server) : m_server(server), m_state(std::make_shared<State>())
{
    server.onPrefix("GET", QString::fromLatin1(kPrefix), [state = m_state](const HttpRequest& request) {
        if (request.header("User-Agent") != kUserAgent)
            return HttpAnswer::text("a tile client must name itself", 403);
        static const QRegularExpression pattern(QStringLiteral("^/tiles/(\\d{1,2})/(\\d{1,7})/(\\d{1,7})\\.png$"));
        const QRegularExpressionMatch match = pattern.match(request.path);
        if (!match.hasMatch())
            return HttpAnswer::text("no such tile", 404);
        const int z = match.captured(1).toInt();
        const qint64 x = match.captured(2).toLongLong();
        const qint64 y = match.captured(3).toLongLong();
        if (z > kMaxZoom || x >= (qint64(1) << z) || y >= (qint64(1) << z))
            return HttpAnswer::text("no such tile", 404);
        switch (state->scenario) {
        case Scenario::http500:
            return HttpAnswer::text("tile server error", 500);
        case Scenario::stalled:
            return HttpAnswer::bytes(tilePng(z, int(x), int(y)), "image/png").after(state->stallDelay);
        case Scenario::closed:
            return HttpAnswer::closeConnection();
        case Scenario::notPng:
            return HttpAnswer::text("<html>maintenance</html>", 200, "text/html");
        case Scenario::normal:
            break;
        }
        ++state->served;
        return HttpAnswer::bytes(tilePng(z, int(x), int(y)), "image/png");
    });
}

TileFake::~TileFake() = default;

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
