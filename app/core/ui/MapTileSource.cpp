#include "core/ui/MapTileSource.h"

#include "core/backend/BackendHttp.h"
#include "core/backend/NetworkHttpClient.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/Clock.h"

#include <QImage>

#include <utility>

namespace quorvane {

MapTileSource::MapTileSource(std::shared_ptr<BackendHttpClient> http, Clock& clock, MapTileSettings settings,
                             int cacheCapacity, QObject* parent)
    : QObject(parent), m_http(std::move(http)), m_clock(clock), m_settings(std::move(settings)), m_cache(cacheCapacity)
{
}

MapTileSource::~MapTileSource() = default;

bool MapTileSource::isInRange(MapTileKey key)
{
    if (key.z < 0 || key.z > 30)
        return false;
    const qint64 n = qint64(1) << key.z;
    return key.x >= 0 && key.y >= 0 && key.x < n && key.y < n;
}

QUrl MapTileSource::tileUrl(MapTileKey key) const
{
    if (!isInRange(key))
        return {};
    QUrl url = m_settings.host;
    QString path = url.path();
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    url.setPath(path + QStringLiteral("/%1/%2/%3.png").arg(key.z).arg(key.x).arg(key.y));
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}

void MapTileSource::request(MapTileKey key)
{
    if (!isInRange(key) || key.z < m_settings.minZoom || key.z > m_settings.maxZoom)
        return;
    if (m_cache.contains(key) || m_running.contains(key))
        return;
    if (const auto failed = m_failedAtMicros.constFind(key); failed != m_failedAtMicros.cend()) {
        const qint64 retryMicros = std::chrono::duration_cast<std::chrono::microseconds>(kRetryAfter).count();
        if (m_clock.now().microsSinceEpoch() - *failed < retryMicros)
            return;
        m_failedAtMicros.erase(failed);
    }
    m_waiting.removeOne(key);
    m_waiting.append(key);
    while (m_waiting.size() > kMaxWaiting)
        m_waiting.removeFirst();
    startNext();
}

void MapTileSource::startNext()
{
    while (m_running.size() < kMaxRunning && !m_waiting.isEmpty())
        fetch(m_waiting.takeLast());
}

void MapTileSource::fetch(MapTileKey key)
{
    m_running.insert(key);
    BackendRequest request;
    request.method = "GET";
    request.url = tileUrl(key);
    request.setHeader("User-Agent", m_settings.userAgent);
    request.setHeader("Accept", "image/png");
    request.abortTrigger = std::make_shared<AbortTrigger>();
    startOwnedTask(this, QStringLiteral("mapTile"), [this, http = m_http, key, request = std::move(request)]() mutable -> QCoro::Task<> {
        const auto ticket = AsyncGuard::ticketFor(this);
        auto abort = request.abortTrigger;
        // A stalled server must not hold a request slot for ever.
        TimerHandle deadline = m_clock.startTimer(kRequestDeadline, [abort] { abort->fire(); });
        QImage image;
        try {
            const BackendResponse response = co_await http->send(std::move(request));
            if (response.statusCode == 200)
                image.loadFromData(response.body, "PNG");
        } catch (...) {
            // Offline or refused: the map shows what it has and asks again later.
        }
        deadline.cancel();
        if (!ticket)
            co_return;
        m_running.remove(key);
        if (image.isNull()) {
            m_failedAtMicros.insert(key, m_clock.now().microsSinceEpoch());
            emit tileFailed(key);
        } else {
            m_cache.insert(key, new QImage(std::move(image)));
            emit tileReady(key);
        }
        startNext();
    });
}

std::unique_ptr<MapTileSource> makeMapTileSource(Ref& ref)
{
    return std::make_unique<MapTileSource>(std::make_shared<NetworkHttpClient>(), ref.clock(),
                                           ref.watch(mapTileSettingsProvider));
}

} // namespace quorvane

namespace quorvane {

const Provider<MapTileSettings> mapTileSettingsProvider{"mapTileSettings", [](Ref&) { return MapTileSettings{}; }};

const Provider<MapTileSource> mapTileSourceProvider{"mapTileSource", makeMapTileSource};

} // namespace quorvane
