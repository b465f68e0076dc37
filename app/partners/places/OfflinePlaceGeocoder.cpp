/*
 * Labels a position with the nearest city from a local file, without a network request. The first
 * lookup reads the file and has a pool thread parse it and build a k-d tree; calls made meanwhile
 * wait for that same load. reverseGeocodeNearPlace sits on nearestPlaceLabel, and each has its own
 * bounded cache. The coroutines may resume after the geocoder is gone, so each keeps a copy of the
 * shared m_alive flag and checks it before touching members again.
 */
#include "partners/api/OfflinePlaceGeocoder.h"

#include <QFile>
#include <QFuture>
#include <QLoggingCategory>
#include <QPromise>
#include <QThreadPool>

#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace quorvane {

Q_LOGGING_CATEGORY(lcOfflineGeocoding, "quorvane.geocoding.offline")

namespace {

// Turns degrees into a point on the unit sphere: latitude 0, longitude 0 gives (1, 0, 0).
// Longitudes 180 and -180 land on the same point, so the search needs no special case at the date
// line or the poles.
void unitVector(double lat, double lng, double out[3])
{
    constexpr double rad = M_PI / 180.0;
    const double phi = lat * rad;
    const double lambda = lng * rad;
    out[0] = std::cos(phi) * std::cos(lambda);
    out[1] = std::cos(phi) * std::sin(lambda);
    out[2] = std::sin(phi);
}

// The straight line through the sphere grows with the distance along its surface, so comparing
// squares gives the same order without a root.
double squaredDistance(const double a[3], const double b[3])
{
    const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return dx * dx + dy * dy + dz * dz;
}

// Gives "Near Sofia, BG", or "Near Sofia" when the country is empty. No city or no name gives an
// empty string, which the callers turn into nullopt.
QString labelOf(const std::optional<OfflineCity>& city)
{
    if (!city || city->name.isEmpty())
        return {};
    QString label = QStringLiteral("Near ") + city->name;
    if (!city->country.isEmpty())
        label += QStringLiteral(", ") + city->country;
    return label;
}

} // namespace

// Reads tab-separated lines with the name in column 1, the position in 4 and 5 and the country in
// 8, counted from 0. A short line or a bad position is skipped; the whole load fails only when no
// city is left.
QList<OfflineCity> convertCitiesText(const QByteArray& text)
{
    QList<OfflineCity> cities;
    for (QByteArray line : text.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        const QList<QByteArray> columns = line.split('\t');
        if (columns.size() < 18)
            continue;
        bool latOk = false;
        bool lngOk = false;
        const double lat = columns[4].toDouble(&latOk);
        const double lng = columns[5].toDouble(&lngOk);
        // The finite check is needed beside the ranges: NaN compares false with 90 and 180 and
        // would pass them.
        if (!latOk || !lngOk || !std::isfinite(lat) || !std::isfinite(lng) || std::abs(lat) > 90 || std::abs(lng) > 180)
            continue;
        cities.append({QString::fromUtf8(columns[1]).trimmed(), QString::fromUtf8(columns[8]).trimmed(), lat, lng});
    }
    if (cities.isEmpty())
        throw std::runtime_error("No valid cities in offline geocoding data");
    return cities;
}

// m_points runs parallel to m_cities and serves the build alone. Each node takes a copy of its
// point, so the list can be freed afterwards.
NearestCityIndex::NearestCityIndex(QList<OfflineCity> cities) : m_cities(std::move(cities))
{
    std::vector<int> order(size_t(m_cities.size()));
    std::iota(order.begin(), order.end(), 0);
    m_points.resize(order.size());
    for (size_t i = 0; i < order.size(); ++i)
        unitVector(m_cities[qsizetype(i)].lat, m_cities[qsizetype(i)].lng, m_points[i].data());
    m_nodes.reserve(order.size());
    m_root = build(order, 0, int(order.size()), 0);
    m_points.clear();
    m_points.shrink_to_fit();
}

// Builds the subtree for the half-open range from..to and returns its node index, or -1 when
// empty. The median becomes the node: 0..5 gives mid 2, with 0..2 on the left and 3..5 on the
// right. Halving keeps the recursion shallow even for a long list.
int NearestCityIndex::build(std::vector<int>& order, int from, int to, int depth)
{
    if (from >= to)
        return -1;
    const int axis = depth % 3;
    const int mid = from + (to - from) / 2;
    const auto coordinate = [this, axis](int city) { return m_points[size_t(city)][size_t(axis)]; };
    // Puts the median in place without a full sort. Cities with an equal coordinate can land on
    // either side.
    std::nth_element(order.begin() + from, order.begin() + mid, order.begin() + to,
                     [&](int a, int b) { return coordinate(a) < coordinate(b); });
    Node node;
    node.city = order[size_t(mid)];
    node.axis = axis;
    std::copy(m_points[size_t(node.city)].begin(), m_points[size_t(node.city)].end(), node.p);
    // The node is stored before its children exist, so its links are filled in by index once both
    // calls have returned.
    const int index = int(m_nodes.size());
    m_nodes.push_back(node);
    const int left = build(order, from, mid, depth + 1);
    const int right = build(order, mid + 1, to, depth + 1);
    m_nodes[size_t(index)].left = left;
    m_nodes[size_t(index)].right = right;
    return index;
}

void NearestCityIndex::search(int index, const double q[3], int& best, double& bestDistance) const
{
    if (index < 0)
        return;
    const Node& node = m_nodes[size_t(index)];
    const double d = squaredDistance(node.p, q);
    if (d < bestDistance) {
        bestDistance = d;
        best = node.city;
    }
    // Signed distance from the query to the node's splitting plane. The query's own side goes
    // first to shrink bestDistance early. The other side is skipped when the plane is no nearer
    // than the best so far: delta 0.1 gives 0.01, so a best of 0.004 rules it out.
    const double delta = q[node.axis] - node.p[node.axis];
    const int nearSide = delta < 0 ? node.left : node.right;
    const int farSide = delta < 0 ? node.right : node.left;
    search(nearSide, q, best, bestDistance);
    if (delta * delta < bestDistance)
        search(farSide, q, best, bestDistance);
}

std::optional<OfflineCity> NearestCityIndex::nearest(double lat, double lng) const
{
    if (m_root < 0)
        return std::nullopt;
    double q[3];
    unitVector(lat, lng, q);
    int best = -1;
    double bestDistance = std::numeric_limits<double>::infinity();
    search(m_root, q, best, bestDistance);
    // best is still -1 if the query held NaN, as no distance then compares as smaller.
    return best < 0 ? std::nullopt : std::optional<OfflineCity>(m_cities[best]);
}

// Measures every city in the same way as the tree, without an index. On a tie the first in the
// list wins, while the tree may pick another of the equally near.
std::optional<OfflineCity> nearestCityByScan(const QList<OfflineCity>& cities, double lat, double lng)
{
    double q[3];
    unitVector(lat, lng, q);
    std::optional<OfflineCity> best;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (const OfflineCity& c : cities) {
        double p[3];
        unitVector(c.lat, c.lng, p);
        const double d = squaredDistance(p, q);
        if (d < bestDistance) {
            bestDistance = d;
            best = c;
        }
    }
    return best;
}

// ---------------------------------------------------------------------------------------------
struct OfflinePlaceGeocoder::PendingLoad {
    // Shared by all callers that wait for one load.
    QFuture<std::shared_ptr<const NearestCityIndex>> future;
};

OfflinePlaceGeocoder::OfflinePlaceGeocoder(QString assetPath) : m_assetPath(std::move(assetPath)) {}

OfflinePlaceGeocoder::~OfflinePlaceGeocoder()
{
    *m_alive = false;
    // Blocks until the worker is done. The flag is cleared before, so coroutines that resume later
    // leave the members alone.
    if (m_pending)
        m_pending->future.waitForFinished();
}

QCoro::Task<std::shared_ptr<const NearestCityIndex>> OfflinePlaceGeocoder::loadIndex()
{
    // Copies, not the member: this compiler moves from a member named in co_return.
    if (m_index)
        co_return std::shared_ptr<const NearestCityIndex>(m_index);
    // The first caller starts the load; later ones skip this block and wait for the same future.
    if (!m_pending) {
        ++m_loadsStarted;
        m_pending = std::make_shared<PendingLoad>();
        QFile file(m_assetPath);
        QByteArray text;
        // A file that cannot be opened is reported through the future, so waiters see it the same
        // way as a parse failure.
        std::exception_ptr readFailure;
        if (file.open(QIODevice::ReadOnly))
            text = file.readAll();
        else
            readFailure = std::make_exception_ptr(std::runtime_error(("cannot read " + m_assetPath).toStdString()));
        // QPromise cannot be copied; the shared pointer lets the pool's callable be copied.
        auto promise = std::make_shared<QPromise<std::shared_ptr<const NearestCityIndex>>>();
        m_pending->future = promise->future();
        promise->start();
        // The text goes to the worker and the finished index comes back; nothing else is shared.
        QThreadPool::globalInstance()->start([promise, text = std::move(text), readFailure]() mutable {
            try {
                if (readFailure)
                    std::rethrow_exception(readFailure);
                promise->addResult(std::make_shared<const NearestCityIndex>(convertCitiesText(text)));
            } catch (...) {
                promise->setException(std::current_exception());
            }
            // Must follow both outcomes, or the waiters would never resume.
            promise->finish();
        });
    }
    // Holds the load alive even when another waiter resumes first and resets m_pending.
    std::shared_ptr<PendingLoad> pending = m_pending;
    const std::shared_ptr<bool> alive = m_alive;
    try {
        co_await pending->future;
        std::shared_ptr<const NearestCityIndex> index = pending->future.result();
        if (!*alive)
            co_return index;
        m_index = index;
        if (m_pending == pending)
            m_pending.reset();
        co_return index;
    } catch (const std::exception& e) {
        // The first waiter to resume clears the failed load and logs it; the others find m_pending
        // changed and just rethrow. The next call then starts a new load.
        if (*alive && m_pending == pending) {
            m_pending.reset();
            qCDebug(lcOfflineGeocoding) << "Offline geocoding initialization failed:" << e.what();
        }
        throw;
    }
}

QCoro::Task<std::optional<QString>> OfflinePlaceGeocoder::nearestPlaceLabel(double lat, double lng)
{
    if (!std::isfinite(lat) || !std::isfinite(lng))
        co_return std::nullopt;
    // Five decimals make positions about a metre apart share an entry: 42.697708 becomes 42.69771.
    const QString key = QString::number(lat, 'f', 5) + u'|' + QString::number(lng, 'f', 5);
    // A stored nullopt is an answer too: it means that no label was found, and saves another
    // search.
    if (const auto it = m_lookup.constFind(key); it != m_lookup.constEnd()) {
        const std::optional<QString> cached = *it;
        co_return cached;
    }
    QString label;
    const std::shared_ptr<bool> alive = m_alive;
    try {
        const std::shared_ptr<const NearestCityIndex> index = co_await loadIndex();
        label = labelOf(index->nearest(lat, lng));
        if (!*alive)
            co_return label.isEmpty() ? std::nullopt : std::optional<QString>(label);
    } catch (const std::exception& e) {
        // A failed load is not cached, so the same position can be tried again later.
        qCDebug(lcOfflineGeocoding) << "Offline geocoding lookup unavailable:" << e.what();
        co_return std::nullopt;
    }
    // Another call may have stored this key during the wait. Adding it twice would put
    // m_lookupOrder out of step with m_lookup.
    if (!m_lookup.contains(key)) {
        // Drops the entry stored first; a hit does not renew an entry here.
        if (m_lookup.size() >= kLookupCacheSize) {
            m_lookup.remove(m_lookupOrder.front());
            m_lookupOrder.pop_front();
        }
        m_lookupOrder.push_back(key);
    }
    const std::optional<QString> value = label.isEmpty() ? std::nullopt : std::optional<QString>(label);
    m_lookup.insert(key, value);
    co_return value;
}

// Coarser than the key in nearestPlaceLabel: four decimals are about 11 metres of latitude.
QString OfflinePlaceGeocoder::labelKey(double lat, double lng)
{
    return QString::number(lat, 'f', 4) + u',' + QString::number(lng, 'f', 4);
}

QCoro::Task<std::optional<QString>> OfflinePlaceGeocoder::reverseGeocodeNearPlace(double lat, double lng)
{
    const QString key = labelKey(lat, lng);
    if (const auto it = m_labelIndex.find(key); it != m_labelIndex.end()) {
        // Moves the entry to the end as the most recently used. splice keeps list iterators valid,
        // so m_labelIndex needs no update.
        m_labels.splice(m_labels.end(), m_labels, *it);
        const QString cached = (*it)->second;
        co_return cached;
    }
    std::optional<QString> label;
    const std::shared_ptr<bool> alive = m_alive;
    try {
        label = co_await nearestPlaceLabel(lat, lng);
    } catch (...) {
        co_return std::nullopt;
    }
    // A missing label is not stored here; nearestPlaceLabel remembers it.
    if (!label || !*alive)
        co_return label;
    if (!m_labelIndex.contains(key)) {
        m_labels.emplace_back(key, *label);
        m_labelIndex.insert(key, std::prev(m_labels.end()));
        while (m_labelIndex.size() > kLabelCacheSize) {
            // The front is the least recently used entry. Its key is read from the list, so the
            // index entry has to go before the list entry does.
            m_labelIndex.remove(m_labels.front().first);
            m_labels.pop_front();
        }
    }
    co_return label;
}

} // namespace quorvane
