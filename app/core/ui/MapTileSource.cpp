/*
 * Turns map tile keys into PNG downloads and keeps the decoded images in a cache. request() drops
 * keys that need no download and queues the rest; startNext() moves them into free slots, and
 * fetch() runs each one, records and signals its result and calls startNext() again. A key thus
 * goes from m_waiting to m_running and ends in m_cache or m_failedAtMicros.
 */
#include "core/ui/MapTileSource.h"
#include "core/runtime/EnvironmentSettings.h"

#include "core/backend/BackendHttp.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/Clock.h"

#include <QImage>

#include <tuple>
#include <utility>

namespace quorvane {

namespace {

ServiceEndpoint tileEndpoint(const MapTileSettings& settings)
{
    ServiceEndpoint endpoint;
    endpoint.baseUrl = settings.host;
    endpoint.userAgent = settings.userAgent;
    // A stalled server must not hold a request slot for ever.
    endpoint.deadline = MapTileSource::kRequestDeadline;
    // A failed tile is asked for again only after kRetryAfter, when the map still shows it.
    endpoint.retry = ServiceRetryPolicy::never();
    return endpoint;
}

} // namespace

// m_service is built from the member m_settings because the parameter has been moved from by then;
// this relies on m_settings being declared before m_service. The capacity counts tiles, as each is
// inserted at QCache's default cost of 1.
MapTileSource::MapTileSource(std::shared_ptr<BackendHttpClient> http, Clock& clock, MapTileSettings settings,
                             int cacheCapacity, QObject* parent)
    : QObject(parent), m_clock(clock), m_settings(std::move(settings)),
      m_service(tileEndpoint(m_settings), clock, ServiceClientOptions{{}, std::move(http), nullptr}), m_cache(cacheCapacity)
{
}

MapTileSource::~MapTileSource() = default;

bool MapTileSource::isInRange(MapTileKey key)
{
    // Up to zoom 30 the largest coordinate still fits the key's int. At zoom 2 there are 4 tiles a
    // side, so x and y run from 0 to 3.
    if (key.z < 0 || key.z > 30)
        return false;
    const qint64 n = qint64(1) << key.z;
    return key.x >= 0 && key.y >= 0 && key.x < n && key.y < n;
}

QUrl MapTileSource::tileUrl(MapTileKey key) const
{
    if (!isInRange(key))
        return {};
    QUrl url = m_service.endpoint().url(QStringLiteral("/%1/%2/%3.png").arg(key.z).arg(key.x).arg(key.y));
    if (!m_settings.query.isEmpty()) {
        // Each name and value percent-encoded whole, so a "+" or "&" of a key stays itself.
        QByteArray text;
        for (const auto& [name, value] : m_settings.query) {
            if (!text.isEmpty())
                text += '&';
            text += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
        }
        url.setQuery(QString::fromLatin1(text), QUrl::StrictMode);
    }
    return url;
}

void MapTileSource::request(MapTileKey key)
{
    if (!isInRange(key) || key.z < m_settings.minZoom || key.z > m_settings.maxZoom)
        return;
    if (m_cache.contains(key) || m_running.contains(key))
        return;
    // Within kRetryAfter of a failure the request is ignored without a signal. Later the old entry
    // is erased and the key is queued like a new one.
    if (const auto failed = m_failedAtMicros.constFind(key); failed != m_failedAtMicros.cend()) {
        const qint64 retryMicros = std::chrono::duration_cast<std::chrono::microseconds>(kRetryAfter).count();
        if (m_clock.now().microsSinceEpoch() - *failed < retryMicros)
            return;
        m_failedAtMicros.erase(failed);
    }
    // A key asked for again moves to the end, where startNext() takes its next one, and the list
    // stays free of duplicates. With 128 keys waiting, a new one pushes out the first, and no
    // signal tells of it.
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
    // Entered before the task starts: startNext() loops on this set's size, and request() skips
    // the keys in it.
    m_running.insert(key);
    ServiceCall call;
    call.url = tileUrl(key);
    call.setHeader("Accept", "image/png");
    for (const auto& [name, value] : m_settings.headers)
        call.setHeader(name, value);
    const AsyncGuard::Ticket ticket = m_guard.ticket();
    startOwnedTask(ticket, QStringLiteral("mapTile"), [this, ticket, key, call = std::move(call)]() mutable -> QCoro::Task<> {
        QImage image;
        int status = 0;
        try {
            auto exchange = m_service.call(std::move(call), [](const BackendResponse& response) {
                QImage tile;
                if (response.statusCode == 200)
                    tile.loadFromData(response.body, "PNG");
                return std::pair{tile, response.statusCode};
            }, ticket);
            std::tie(image, status) = co_await std::move(exchange);
        } catch (...) {
            // Offline or refused: the map shows what it has and asks again later.
        }
        // The source may be gone after the wait, so the ticket is tested before any member is
        // touched.
        if (!ticket)
            co_return;
        m_running.remove(key);
        if (image.isNull()) {
            // Reached after an exception (status is still 0), a status other than 200, or a 200
            // whose body does not decode as PNG. The time is stored before the signals, so a slot
            // that requests the tile again at once is held off.
            m_failedAtMicros.insert(key, m_clock.now().microsSinceEpoch());
            if (status == 401 || status == 403 || status == 429)
                emit tileRefused(key, status);
            emit tileFailed(key);
        } else {
            // The cache owns the image and may delete others to make room, so a pointer from
            // cached() must not be kept across an insert. Inserting before tileReady lets its
            // slots find the tile.
            m_cache.insert(key, new QImage(std::move(image)));
            emit tileReady(key);
        }
        startNext();
    });
}

std::unique_ptr<MapTileSource> makeMapTileSource(Ref& ref)
{
    return std::make_unique<MapTileSource>(nullptr, ref.clock(), ref.watch(mapTileSettingsProvider));
}

} // namespace quorvane

namespace quorvane {

const Provider<MapTileSettings> mapTileSettingsProvider{"mapTileSettings", [](Ref&) {
    // Only the host can come from the environment here; the other settings keep their defaults.
    MapTileSettings settings;
    if (std::optional<QUrl> host = environmentUrl("QUORVANE_TILE_HOST"))
        settings.host = *host;
    return settings;
}};

const Provider<MapTileSource> mapTileSourceProvider{"mapTileSource", makeMapTileSource};

} // namespace quorvane
