/*
 * Runs the service fakes on two local servers, one with TLS and one plain, and lists the
 * environment settings that lead clients to them. Construction hands each fake the server it
 * belongs to. clientSettings() then asks the servers and fakes for their URLs, so the settings
 * follow the ports really in use and have to be read from a constructed object.
 */
#include "testing/fakes/FakeServices.h"

#include "testing/fakes/FakeTls.h"

namespace quorvane::testing {

// Members are built in the order the class declares them, not in the order of this list, so both
// servers must stay declared before the fakes that take them. m_plainServer is not listed because
// it is built with its defaults. Destruction runs backwards, so each fake goes before its server.
FakeServices::FakeServices(quint16 port)
    : m_server(fakeTlsServerOptions(port)), m_vies(m_server), m_exchangeRates(m_server), m_gemini(m_server), m_places(m_plainServer),
      m_tiles(m_plainServer), m_documentAssets(m_plainServer), m_vehicleReference(m_plainServer),
      m_google(m_plainServer), m_here(m_plainServer), m_tomTom(m_plainServer), m_ptv(m_plainServer),
      m_trafficBans(m_plainServer), m_rangeGps(m_plainServer), m_advanceGps(m_plainServer), m_eurowag(m_plainServer)
{
    m_vehicleReference.addSampleCatalogue();
}

QList<std::pair<QByteArray, QByteArray>> FakeServices::clientSettings(const QString& caPath) const
{
    // The three TLS clients share this URL, and each also has its own root certificate setting at
    // the end of the list. caPath is only passed on as text; nothing is written there.
    const QByteArray base = m_server.baseUrl().toString().toUtf8();
    const QByteArray plain = m_plainServer.baseUrl().toString().toUtf8();
    // The tile settings share this host and differ only in the path added to it.
    const QByteArray tiles = m_tiles.host().toString().toUtf8();
    return {
        {"QUORVANE_VIES_HOST", base},
        {"QUORVANE_EXCHANGE_RATE_HOST", base},
        {"QUORVANE_GEMINI_HOST", base},
        // The fake's own key; a real installation sets its own.
        {"QUORVANE_GEMINI_KEY", GeminiFake::kKey},
        {"QUORVANE_PLACES_HOST", plain},
        {"QUORVANE_PLACES_KEY", PlacesFake::kKey},
        {"QUORVANE_TILE_HOST", tiles},
        {"QUORVANE_SATELLITE_TILE_HOST", tiles + "/satellite"},
        {"QUORVANE_OVERLAY_TILE_HOST", tiles + "/overlays"},
        {"QUORVANE_PTV_TILE_HOST", tiles + "/ptv"},
        {"QUORVANE_TOMTOM_TILE_HOST", tiles + "/tomtom"},
        {"QUORVANE_HERE_TILE_HOST", tiles + "/here"},
        {"QUORVANE_REFDATA_URL", plain + VehicleReferenceFake::kPrefix},
        {"QUORVANE_GOOGLE_HOST", plain + GoogleOAuthFake::kPrefix},
        // The fake's own OAuth client; a real deployment sets its own id and secret.
        {"GMAIL_DESKTOP_CLIENT_ID", GoogleOAuthFake::kClientId},
        {"GMAIL_DESKTOP_CLIENT_SECRET", GoogleOAuthFake::kClientSecret},
        {"QUORVANE_HERE_HOST", m_here.host().toString().toUtf8()},
        {"QUORVANE_HERE_KEY", HereRoutingFake::kKey},
        {"QUORVANE_PTV_HOST", m_ptv.host().toString().toUtf8()},
        {"QUORVANE_PTV_KEY", PtvRoutingFake::kKey},
        {"QUORVANE_TOMTOM_HOST", m_tomTom.host().toString().toUtf8()},
        {"QUORVANE_TOMTOM_KEY", TomTomRoutingFake::kKey},
        {"QUORVANE_TRAFFIC_BAN_SOURCE", TrafficBanFake::calendarUrl(m_plainServer).toString().toUtf8()},
        {"QUORVANE_TRAFFIC_BAN_SITE", m_plainServer.url(QString::fromLatin1(TrafficBanFake::kPrefix)).toString().toUtf8()},
        {"QUORVANE_RANGEGPS_HOST", m_rangeGps.host().toString().toUtf8()},
        {"QUORVANE_ADVANCEGPS_HOST", m_advanceGps.host().toString().toUtf8()},
        // Read by the local backend, whose relay reaches Eurowag for the company's accounts.
        {"QUORVANE_EUROWAG_HOST", m_eurowag.host().toString().toUtf8()},
        {"QUORVANE_VIES_ROOT_PEM", caPath.toUtf8()},
        {"QUORVANE_EXCHANGE_RATE_ROOT_PEM", caPath.toUtf8()},
        {"QUORVANE_GEMINI_ROOT_PEM", caPath.toUtf8()},
    };
}

} // namespace quorvane::testing
