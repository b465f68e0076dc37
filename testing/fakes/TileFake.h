#pragma once

#include "testing/FakeHttpServer.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QUrl>

#include <chrono>
#include <memory>

namespace quorvane::testing {

// A raster tile server: GET /tiles/{z}/{x}/{y}.png answers a generated 256 x 256 PNG (land, a
// street grid that runs on across tiles, parks and water placed by the tile's numbers). A request
// without the application's User-Agent gets 403, a tile outside the world at its zoom (or above
// zoom 19, or a malformed path) 404. The same server holds the further layers:
// /tiles/satellite/{z}/{x}/{y}.png (opaque imagery) and /tiles/overlays/<layer>/{z}/{x}/{y}.png for
// truckRestrictions, lowEmissionZones, toll and trafficPatterns (transparent, one mark each).
// The providers' bases sit below it too, each checking the installation's key of that provider
// (the routing fakes' keys; 401 without it, 403 for another):
// /tiles/ptv/... (header "ApiKey"), /tiles/tomtom/... (query "key"; its other query items are
// recorded) and /tiles/here/... (query "apiKey").
class TileFake {
public:
    static constexpr char kPrefix[] = "/tiles/";
    static constexpr char kUserAgent[] = "com.quorvane.app";
    static constexpr int kMaxZoom = 19;

    // satelliteRefused: satellite tiles get 403 (an imagery key refused), the others as normal.
    // ptvRefused: PTV tiles get 403 whatever the key (a key the provider no longer takes).
    enum class Scenario { normal, http500, stalled, closed, notPng, satelliteRefused, ptvRefused };

    explicit TileFake(FakeHttpServer& server);
    ~TileFake();
    TileFake(const TileFake&) = delete;
    TileFake& operator=(const TileFake&) = delete;

    // The tile server's address for the application's setting ("http://127.0.0.1:<port>/tiles").
    QUrl host() const;
    // How every following tile request is answered.
    void setScenario(Scenario scenario);
    void setStallDelay(std::chrono::milliseconds delay);
    // Tiles answered with an image so far.
    int tilesServed() const;

    // The PNG of one tile.
    static QByteArray tilePng(int z, int x, int y);
    static QByteArray satelliteTilePng(int z, int x, int y);
    static QByteArray overlayTilePng(const QString& layer, int z, int x, int y);
    // The overlay layers asked for so far.
    QSet<QString> overlaysServed() const;
    // Tiles served per base ("streets", "ptv", "tomtom", "here").
    int baseTilesServed(const QString& base) const;
    // The query items of the latest TomTom tile request, the key left out.
    QList<std::pair<QString, QString>> lastTomTomQuery() const;

    struct State;

private:
    FakeHttpServer& m_server;
    std::shared_ptr<State> m_state;
};

} // namespace quorvane::testing
