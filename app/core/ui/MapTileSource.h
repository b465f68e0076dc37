#pragma once

// Raster map tiles ("{z}/{x}/{y}.png" under the tile server's address, a setting) fetched as an
// outside service and kept in an in-memory cache that every map of the application shares.

#include "core/backend/MapTileEndpoints.h"
#include "core/backend/ServiceClient.h"
#include "core/runtime/AsyncGuard.h"
#include "core/runtime/ProviderContainer.h"

#include <QByteArray>
#include <QCache>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>

#include <chrono>
#include <memory>

namespace quorvane {

class BackendHttpClient;
class Clock;

struct MapTileSettings {
    // The tile server: scheme, host, port and an optional path prefix; tiles are below it.
    QUrl host{QStringLiteral("https://tile.openstreetmap.org")};
    // Tile servers of the OpenStreetMap family ask every client to name itself.
    QByteArray userAgent{"com.quorvane.app"};
    QString attribution{QStringLiteral("© OpenStreetMap contributors")};
    int minZoom = 0;
    int maxZoom = 19;
    // Carried by every tile request (a provider's key, a vehicle's dimensions).
    MapTileHeaders headers;
    MapTileQuery query;
};

struct MapTileKey {
    int z = 0;
    int x = 0;
    int y = 0;
    friend bool operator==(const MapTileKey&, const MapTileKey&) = default;
};
inline size_t qHash(const MapTileKey& key, size_t seed = 0) noexcept
{
    return ::qHash((quint64(quint32(key.z)) << 48) ^ (quint64(quint32(key.x)) << 24) ^ quint64(quint32(key.y)), seed);
}

class MapTileSource : public QObject {
    Q_OBJECT
public:
    // At most this many tile requests run at once; the rest wait, the newest first.
    static constexpr int kMaxRunning = 6;
    // Waiting requests beyond this many are dropped, the oldest first: the map has moved on.
    static constexpr int kMaxWaiting = 128;
    static constexpr std::chrono::milliseconds kRequestDeadline{15000};
    // A tile that failed is not asked for again before this long.
    static constexpr std::chrono::seconds kRetryAfter{30};

    // `http` carries the requests; none: the thread's shared network manager.
    MapTileSource(std::shared_ptr<BackendHttpClient> http, Clock& clock, MapTileSettings settings,
                  int cacheCapacity = 512, QObject* parent = nullptr);
    ~MapTileSource() override;

    const MapTileSettings& settings() const { return m_settings; }
    // The address of a tile; an empty URL for a tile outside the world at its zoom.
    QUrl tileUrl(MapTileKey key) const;
    static bool isInRange(MapTileKey key);

    // The cached image, or null.
    const QImage* cached(MapTileKey key) const { return m_cache.object(key); }
    // Asks for a tile that is neither cached, running nor recently failed; tileReady follows.
    void request(MapTileKey key);

    int runningCount() const { return int(m_running.size()); }
    int waitingCount() const { return int(m_waiting.size()); }
    int cachedCount() const { return m_cache.count(); }

signals:
    void tileReady(quorvane::MapTileKey key);
    void tileFailed(quorvane::MapTileKey key);
    // The server refused the tile (401, 403 or 429): a key or quota problem, not a passing one.
    // The failure is told as well.
    void tileRefused(quorvane::MapTileKey key, int status);

private:
    void startNext();
    void fetch(MapTileKey key);

    Clock& m_clock;
    MapTileSettings m_settings;
    ServiceClient m_service;
    QCache<MapTileKey, QImage> m_cache;
    QSet<MapTileKey> m_running;
    QList<MapTileKey> m_waiting;
    QHash<MapTileKey, qint64> m_failedAtMicros;
    // Last, so that it ends first: the tiles in flight are aborted and find their source gone
    // before anything of it is destroyed.
    AsyncGuard m_guard;
};

// Overridden by the start-up from its settings (QUORVANE_TILE_HOST).
extern const Provider<MapTileSettings> mapTileSettingsProvider;

std::unique_ptr<MapTileSource> makeMapTileSource(Ref& ref);
// One source, so that every map shares one cache.
extern const Provider<MapTileSource> mapTileSourceProvider;

} // namespace quorvane
