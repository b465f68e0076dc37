/*
 * Turns deployment hosts and keys into tile endpoints and chooses between them by the company's
 * current routing provider. The endpoint functions work on a plain settings value and yield
 * nothing when the host or key they need can't be used. CompanyMapTileEndpoints remembers the last
 * provider the settings watch gave it and answers base() and refusalFallback() from that. It emits
 * changed() when the first provider arrives or when a new one draws a different base.
 */
#include "routing/api/CompanyMapTiles.h"

#include "core/runtime/EnvironmentSettings.h"
#include "domain/catalogue/RoutingEnums.h"
#include "domain/catalogue/TruckVehicleProfile.h"
#include "routing/api/CompanyRoutingSettings.h"
#include "routing/api/CompanyRoutingSettingsWatch.h"

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

// An unset host arrives as a default QUrl, which is invalid, so it is turned down here just like a
// URL with another scheme such as ftp.
bool usable(const QUrl& url)
{
    return url.isValid() && (url.scheme() == u"http"_s || url.scheme() == u"https"_s);
}

// The 'g' format with ten digits drops trailing zeros: 1360 gives "13.6" and 255 gives "2.55".
QString metres(qint64 centimetres)
{
    return QString::number(double(centimetres) / 100.0, 'g', 10);
}

} // namespace

CompanyMapTileSettings companyMapTileSettingsFromEnvironment()
{
    CompanyMapTileSettings settings;
    settings.ptvHost = environmentUrl("QUORVANE_PTV_TILE_HOST").value_or(QUrl());
    settings.ptvKey = environmentText("QUORVANE_PTV_KEY");
    settings.tomTomHost = environmentUrl("QUORVANE_TOMTOM_TILE_HOST").value_or(QUrl());
    settings.tomTomKey = environmentText("QUORVANE_TOMTOM_MAP_KEY");
    if (settings.tomTomKey.isEmpty())
        settings.tomTomKey = environmentText("QUORVANE_TOMTOM_KEY");
    settings.hereHost = environmentUrl("QUORVANE_HERE_TILE_HOST").value_or(QUrl());
    settings.hereKey = environmentText("QUORVANE_HERE_KEY");
    return settings;
}

std::optional<MapTileEndpoint> companyMapBaseEndpoint(const CompanyMapTileSettings& settings, RoutingProvider provider,
    const MapTileQuery& vehicle)
{
    MapTileEndpoint endpoint;
    if (provider == RoutingProvider::tomtom) {
        if (!usable(settings.tomTomHost) || settings.tomTomKey.isEmpty())
            return std::nullopt;
        endpoint.host = settings.tomTomHost;
        endpoint.query = {{u"key"_s, settings.tomTomKey}, {u"include"_s, u"[road_restrictions]"_s},
            {u"travelMode"_s, u"Truck"_s}, {u"commercialVehicle"_s, u"true"_s}};
        endpoint.query.append(vehicle);
        endpoint.attribution = u"© TomTom"_s;
        return endpoint;
    }
    // Hybrid routes draw as PTV.
    if (!usable(settings.ptvHost) || settings.ptvKey.isEmpty())
        return std::nullopt;
    endpoint.host = settings.ptvHost;
    endpoint.headers = {{QByteArray("ApiKey"), settings.ptvKey.toUtf8()}};
    endpoint.attribution = u"© PTV Group"_s;
    return endpoint;
}

std::optional<MapTileEndpoint> companyMapRefusalFallback(const CompanyMapTileSettings& settings)
{
    if (!usable(settings.hereHost) || settings.hereKey.isEmpty())
        return std::nullopt;
    MapTileEndpoint endpoint;
    endpoint.host = settings.hereHost;
    endpoint.query = {{u"style"_s, u"explore.day"_s}, {u"size"_s, u"256"_s}, {u"apiKey"_s, settings.hereKey}};
    endpoint.attribution = u"Map imagery © HERE"_s;
    endpoint.withoutOverlays = true;
    return endpoint;
}

MapTileQuery companyMapVehicleQuery(const TruckVehicleProfile& profile)
{
    // The profile holds weights in tonnes, hence the factor 1000 (40 becomes 40000 kg), and its
    // measures in centimetres, which metres() converts.
    MapTileQuery query{{u"vehicleWeight"_s, QString::number(profile.weight * 1000)},
        {u"vehicleAxleWeight"_s, QString::number(profile.maxAxleWeight * 1000)},
        {u"numberOfAxles"_s, QString::number(axleCountNumber(profile.axles))},
        {u"vehicleLength"_s, metres(profile.length)}, {u"vehicleWidth"_s, metres(profile.width)},
        {u"vehicleHeight"_s, metres(profile.maxHeight)}};
    const QString adr = tunnelRestrictionCodeText(profile.tunnelRestrictionCode);
    if (!adr.isEmpty())
        query.append({u"adrCategory"_s, adr});
    return query;
}

CompanyMapTileEndpoints::CompanyMapTileEndpoints(CompanyMapTileSettings settings, CompanyRoutingSettingsWatch& routing,
    QObject* parent)
    : MapBaseTileEndpoints(parent), m_settings(std::move(settings)), m_routing(routing)
{
    // The watch may be running already and hold a row; taking it here lets base() answer at once
    // instead of waiting for the next signal.
    if (const CompanyRoutingSettings* current = m_routing.current())
        m_provider = current->provider;
    connect(&m_routing, &CompanyRoutingSettingsWatch::changed, this, [this] {
        const CompanyRoutingSettings* current = m_routing.current();
        // A failed read keeps the maps on what they draw.
        if (!current)
            return;
        // Providers are compared by what they draw: a switch from ptv to hybrid maps to ptv on
        // both sides and stays silent, while ptv to tomtom signals. With no provider stored yet,
        // `same` is false, so the first row signals too.
        const auto draws = [](RoutingProvider p) { return p == RoutingProvider::tomtom ? p : RoutingProvider::ptv; };
        const bool same = m_provider && draws(*m_provider) == draws(current->provider);
        // Stored before the signal, so that a receiver calling base() from its slot gets the new
        // provider's endpoint. It is stored for silent switches as well.
        m_provider = current->provider;
        if (!same)
            emit changed();
    });
    // Comes after the connection above, so no change can slip by unheard; on a watch that was
    // started before, the call does nothing.
    m_routing.start();
}

CompanyMapTileEndpoints::~CompanyMapTileEndpoints() = default;

std::optional<MapTileEndpoint> CompanyMapTileEndpoints::base(const MapTileQuery& vehicle) const
{
    // Until the company's setting is known the maps draw the shared streets.
    if (!m_provider)
        return std::nullopt;
    return companyMapBaseEndpoint(m_settings, *m_provider, vehicle);
}

std::optional<MapTileEndpoint> CompanyMapTileEndpoints::refusalFallback() const
{
    // The fallback stands in for the PTV base alone: under TomTom, or while the provider is
    // unknown, there is none to offer.
    if (!m_provider || *m_provider == RoutingProvider::tomtom)
        return std::nullopt;
    return companyMapRefusalFallback(m_settings);
}

const Provider<CompanyMapTileSettings> companyMapTileSettingsProvider{
    "companyMapTileSettings", [](Ref&) { return companyMapTileSettingsFromEnvironment(); }};

} // namespace quorvane
