#pragma once

// The company's base maps follow its routing provider: PTV tiles (hybrid draws as PTV) with the
// key in the "ApiKey" header, or TomTom tiles with the key as the "key" query item and the route's
// vehicle as further items; a PTV key refused (403) moves a map to HERE tiles, which take no
// thematic layers. Hosts and keys are deployment settings; without a provider's host the shared
// street tiles stay.

#include "core/backend/MapTileEndpoints.h"
#include "core/runtime/ProviderContainer.h"

#include <QMetaObject>
#include <QString>
#include <QUrl>

#include <optional>

namespace quorvane {

class CompanyRoutingSettingsWatch;
struct TruckVehicleProfile;
enum class RoutingProvider : int;

struct CompanyMapTileSettings {
    // Tiles below each host as "{z}/{x}/{y}.png"; an empty host: that provider draws no base.
    QUrl ptvHost;
    QString ptvKey;
    QUrl tomTomHost;
    QString tomTomKey;
    QUrl hereHost;
    QString hereKey;
};

// QUORVANE_PTV_TILE_HOST, QUORVANE_TOMTOM_TILE_HOST, QUORVANE_HERE_TILE_HOST; the keys are the
// routing keys (QUORVANE_PTV_KEY, QUORVANE_HERE_KEY), TomTom's QUORVANE_TOMTOM_MAP_KEY or else its
// routing key.
CompanyMapTileSettings companyMapTileSettingsFromEnvironment();

// The endpoint of a provider's base; none without its host. `vehicle` only counts for TomTom.
std::optional<MapTileEndpoint> companyMapBaseEndpoint(const CompanyMapTileSettings& settings, RoutingProvider provider,
    const MapTileQuery& vehicle);
std::optional<MapTileEndpoint> companyMapRefusalFallback(const CompanyMapTileSettings& settings);

// The tile query items of a route's vehicle: weight and axle weight in kg, the axle count,
// length, width and height in metres, and the tunnel letter as "adrCategory" when it has one.
MapTileQuery companyMapVehicleQuery(const TruckVehicleProfile& profile);

class CompanyMapTileEndpoints : public MapBaseTileEndpoints {
    Q_OBJECT
public:
    CompanyMapTileEndpoints(CompanyMapTileSettings settings, CompanyRoutingSettingsWatch& routing, QObject* parent = nullptr);
    ~CompanyMapTileEndpoints() override;

    std::optional<MapTileEndpoint> base(const MapTileQuery& vehicle) const override;
    std::optional<MapTileEndpoint> refusalFallback() const override;

private:
    CompanyMapTileSettings m_settings;
    CompanyRoutingSettingsWatch& m_routing;
    std::optional<RoutingProvider> m_provider;
};

extern const Provider<CompanyMapTileSettings> companyMapTileSettingsProvider;

} // namespace quorvane
