#pragma once

// "Near <town>, <country>" labels for positions without any online service: the nearest town of
// a city list shipped with the application, behind two caches.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <array>
#include <list>
#include <vector>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

struct OfflineCity {
    QString name;
    QString country;
    double lat = 0;
    double lng = 0;
};

// The usable cities of a text in the GeoNames city-table layout (name, latitude, longitude and
// country code in columns 1, 4, 5 and 8): lines with fewer than 18 columns, unreadable or out of
// range positions are skipped. Throws std::runtime_error "No valid cities in offline geocoding
// data" when none is usable.
QList<OfflineCity> convertCitiesText(const QByteArray& text);

// The nearest city of a list by great-circle distance, whatever the distance: a k-d tree over
// points on the unit sphere, where the nearest chord is the nearest arc.
class NearestCityIndex {
public:
    explicit NearestCityIndex(QList<OfflineCity> cities);
    std::optional<OfflineCity> nearest(double lat, double lng) const;
    qsizetype size() const { return m_cities.size(); }

private:
    struct Node {
        double p[3];
        int city;
        int left = -1;
        int right = -1;
        int axis = 0;
    };
    int build(std::vector<int>& order, int from, int to, int depth);
    void search(int node, const double q[3], int& best, double& bestDistance) const;

    QList<OfflineCity> m_cities;
    std::vector<std::array<double, 3>> m_points; // while building
    std::vector<Node> m_nodes;
    int m_root = -1;
};

// The nearest city by checking every one: the reference for the index.
std::optional<OfflineCity> nearestCityByScan(const QList<OfflineCity>& cities, double lat, double lng);

// The offline geocoder of the process: the index is built once, off the event loop, on first use
// (a failed build is retried by the next lookup); lookups are cached by position.
class OfflinePlaceGeocoder {
public:
    static constexpr char kDefaultAsset[] = ":/data/cities15000.txt";
    static constexpr int kLookupCacheSize = 256;
    static constexpr int kLabelCacheSize = 2048;

    explicit OfflinePlaceGeocoder(QString assetPath = QString::fromLatin1(kDefaultAsset));
    ~OfflinePlaceGeocoder();

    // "Near Sofia, BG", or none; never throws.
    QCoro::Task<std::optional<QString>> reverseGeocodeNearPlace(double lat, double lng);
    // The same without the label cache.
    QCoro::Task<std::optional<QString>> nearestPlaceLabel(double lat, double lng);
    // The index, building it when needed; throws the loading error.
    QCoro::Task<std::shared_ptr<const NearestCityIndex>> loadIndex();

    // For tests: how many index builds were started, and the cache sizes.
    int loadsStarted() const { return m_loadsStarted; }
    qsizetype labelCacheSize() const { return m_labelIndex.size(); }
    qsizetype lookupCacheSize() const { return m_lookup.size(); }
    bool hasCachedLabel(double lat, double lng) const { return m_labelIndex.contains(labelKey(lat, lng)); }
    static QString labelKey(double lat, double lng);

private:
    struct PendingLoad;

    QString m_assetPath;
    // Cleared when the geocoder goes: a lookup still waiting for the index then touches nothing.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    std::shared_ptr<const NearestCityIndex> m_index;
    std::shared_ptr<PendingLoad> m_pending;
    int m_loadsStarted = 0;
    // Lookup cache: insertion order, oldest removed first; none stands for "no label".
    QHash<QString, std::optional<QString>> m_lookup;
    std::list<QString> m_lookupOrder;
    // Label cache: least recently used removed first.
    std::list<std::pair<QString, QString>> m_labels;
    QHash<QString, std::list<std::pair<QString, QString>>::iterator> m_labelIndex;
};

} // namespace quorvane
