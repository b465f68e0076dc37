#pragma once

// Where the company's maps take their base tiles from when its map provider serves them: the tile
// server and the headers and query items each tile request carries. The keys in them travel only
// in tile requests. Nothing here knows a provider: the area that knows the company's provider puts
// its endpoints in place of the default, which offers none (the shared street tiles stay).

#include "core/runtime/ProviderContainer.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <optional>
#include <utility>

namespace quorvane {

using MapTileHeaders = QList<std::pair<QByteArray, QByteArray>>;
using MapTileQuery = QList<std::pair<QString, QString>>;

struct MapTileEndpoint {
    // Tiles below it as "{z}/{x}/{y}.png".
    QUrl host;
    MapTileHeaders headers;
    MapTileQuery query;
    QString attribution;
    // Tiles that take no thematic layers over them.
    bool withoutOverlays = false;
    friend bool operator==(const MapTileEndpoint&, const MapTileEndpoint&) = default;

    // Equal for equal endpoints: the key of a shared tile cache.
    QString identity() const;
};

class MapBaseTileEndpoints : public QObject {
    Q_OBJECT
public:
    explicit MapBaseTileEndpoints(QObject* parent = nullptr) : QObject(parent) {}

    // The base under a map; `vehicle` adds a route's vehicle where the provider draws by vehicle.
    // None: the shared street tiles.
    virtual std::optional<MapTileEndpoint> base(const MapTileQuery& vehicle) const;
    // What a map draws instead once `base` refused its key (HTTP 403); none: it keeps `base`.
    virtual std::optional<MapTileEndpoint> refusalFallback() const;

signals:
    // The company's provider changed: maps ask `base` again.
    void changed();
};

extern const Provider<MapBaseTileEndpoints> mapBaseTileEndpointsProvider;

} // namespace quorvane
