#pragma once

#include "testing/FakeHttpServer.h"
#include "testing/fakes/AdvanceGpsFake.h"
#include "testing/fakes/DocumentAssetsFake.h"
#include "testing/fakes/EurowagFake.h"
#include "testing/fakes/GeminiFake.h"
#include "testing/fakes/ExchangeRateFake.h"
#include "testing/fakes/GoogleOAuthFake.h"
#include "testing/fakes/HereRoutingFake.h"
#include "testing/fakes/PlacesFake.h"
#include "testing/fakes/PtvRoutingFake.h"
#include "testing/fakes/RangeGpsFake.h"
#include "testing/fakes/TileFake.h"
#include "testing/fakes/TomTomRoutingFake.h"
#include "testing/fakes/TrafficBanFake.h"
#include "testing/fakes/VehicleReferenceFake.h"
#include "testing/fakes/ViesFake.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <utility>

namespace quorvane::testing {

// Every fake outside service, as quorvane-fakes serves them: VIES, the exchange rates and the
// document-reading model over TLS
// with the fakes' test root on one server, everything else plain HTTP on a second one (their
// clients trust only the system's roots).
class FakeServices {
public:
    // `port` for the TLS server (0: any free one).
    explicit FakeServices(quint16 port = 0);
    FakeServices(const FakeServices&) = delete;
    FakeServices& operator=(const FakeServices&) = delete;

    // The settings that point the application's clients at these fakes, in the order written to
    // the env file; `caPath` is where the test root certificate (fakeCaPem) is kept.
    QList<std::pair<QByteArray, QByteArray>> clientSettings(const QString& caPath) const;

    FakeHttpServer& tlsServer() { return m_server; }
    FakeHttpServer& plainServer() { return m_plainServer; }
    ViesFake& vies() { return m_vies; }
    PlacesFake& places() { return m_places; }
    GoogleOAuthFake& google() { return m_google; }
    RangeGpsFake& rangeGps() { return m_rangeGps; }
    AdvanceGpsFake& advanceGps() { return m_advanceGps; }
    EurowagFake& eurowag() { return m_eurowag; }
    GeminiFake& gemini() { return m_gemini; }

private:
    FakeHttpServer m_server;
    ViesFake m_vies;
    ExchangeRateFake m_exchangeRates;
    GeminiFake m_gemini;
    FakeHttpServer m_plainServer;
    PlacesFake m_places;
    TileFake m_tiles;
    DocumentAssetsFake m_documentAssets;
    VehicleReferenceFake m_vehicleReference;
    GoogleOAuthFake m_google;
    HereRoutingFake m_here;
    TomTomRoutingFake m_tomTom;
    PtvRoutingFake m_ptv;
    TrafficBanFake m_trafficBans;
    RangeGpsFake m_rangeGps;
    AdvanceGpsFake m_advanceGps;
    EurowagFake m_eurowag;
};

} // namespace quorvane::testing
