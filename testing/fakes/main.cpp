// quorvane-fakes: the outside services on one HTTPS server on 127.0.0.1, for running the
// application on one machine. Each service is a module under its own path prefix.
//
//   quorvane-fakes [--port N] [--env-file FILE]
//
// Writes the test root certificate beside the env file and, once it listens, the env file with the
// settings that point the application's clients here (QUORVANE_VIES_HOST, QUORVANE_VIES_ROOT_PEM,
// QUORVANE_PLACES_HOST, QUORVANE_PLACES_KEY, QUORVANE_TILE_HOST, QUORVANE_SATELLITE_TILE_HOST,
// QUORVANE_OVERLAY_TILE_HOST, QUORVANE_REFDATA_URL,
// QUORVANE_GOOGLE_HOST, QUORVANE_HERE_HOST, QUORVANE_HERE_KEY,
// QUORVANE_TOMTOM_HOST, QUORVANE_TOMTOM_KEY, QUORVANE_PTV_HOST, QUORVANE_PTV_KEY, QUORVANE_TRAFFIC_BAN_SOURCE, QUORVANE_TRAFFIC_BAN_SITE and the fake's GMAIL_DESKTOP_CLIENT_ID / GMAIL_DESKTOP_CLIENT_SECRET).

#include "testing/FakeHttpServer.h"
#include "testing/fakes/DocumentAssetsFake.h"
#include "testing/fakes/FakeTls.h"
#include "testing/fakes/GoogleOAuthFake.h"
#include "testing/fakes/HereRoutingFake.h"
#include "testing/fakes/PlacesFake.h"
#include "testing/fakes/PtvRoutingFake.h"
#include "testing/fakes/TileFake.h"
#include "testing/fakes/TomTomRoutingFake.h"
#include "testing/fakes/TrafficBanFake.h"
#include "testing/fakes/VehicleReferenceFake.h"
#include "testing/fakes/ViesFake.h"
#include "testing/fakes/ExchangeRateFake.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>

#include <cstdio>

using namespace quorvane::testing;

namespace {
bool writeFile(const QString& path, const QByteArray& data)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(data);
    return file.commit();
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port on 127.0.0.1 (0: any free one)."),
                                  QStringLiteral("port"), QStringLiteral("0"));
    QCommandLineOption envOption(QStringLiteral("env-file"), QStringLiteral("Where to write the client settings."),
                                 QStringLiteral("file"));
    parser.addOption(portOption);
    parser.addOption(envOption);
    parser.process(app);

    bool portOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
    if (!portOk || port > 65535) {
        std::fprintf(stderr, "quorvane-fakes: invalid port\n");
        return 2;
    }
    FakeServerOptions options;
    options.port = quint16(port);
    options.tls = fakeServerTls();
    FakeHttpServer server(options);
    ViesFake vies(server);
    ExchangeRateFake exchangeRates(server);
    // The place search and the map tiles answer plain HTTP on a port of their own: their clients
    // trust only the system's roots, never the fakes' test root.
    FakeHttpServer placesServer;
    PlacesFake places(placesServer);
    TileFake tiles(placesServer);
    DocumentAssetsFake documentAssets(placesServer);
    VehicleReferenceFake vehicleReference(placesServer);
    // The Gmail connection's OAuth and Gmail on the plain server too: the browser follows the
    // consent page there, and the desktop client trusts only the system's roots.
    GoogleOAuthFake google(placesServer);
    // The truck-routing services, plain HTTP for the same reason.
    HereRoutingFake here(placesServer);
    TomTomRoutingFake tomTom(placesServer);
    PtvRoutingFake ptv(placesServer);
    // The traffic-ban calendar, read by the local backend's refresh job.
    TrafficBanFake trafficBans(placesServer);
    vehicleReference.addSampleCatalogue();

    const QString base = server.baseUrl().toString();
    QByteArray env = "QUORVANE_VIES_HOST=" + base.toUtf8() + '\n';
    env += "QUORVANE_EXCHANGE_RATE_HOST=" + base.toUtf8() + '\n';
    env += "QUORVANE_PLACES_HOST=" + placesServer.baseUrl().toString().toUtf8() + '\n';
    env += QByteArray("QUORVANE_PLACES_KEY=") + PlacesFake::kKey + '\n';
    env += "QUORVANE_TILE_HOST=" + tiles.host().toString().toUtf8() + '\n';
    env += "QUORVANE_SATELLITE_TILE_HOST=" + tiles.host().toString().toUtf8() + "/satellite\n";
    env += "QUORVANE_OVERLAY_TILE_HOST=" + tiles.host().toString().toUtf8() + "/overlays\n";
    env += "QUORVANE_REFDATA_URL=" + placesServer.baseUrl().toString().toUtf8() + VehicleReferenceFake::kPrefix + '\n';
    env += "QUORVANE_GOOGLE_HOST=" + placesServer.baseUrl().toString().toUtf8() + GoogleOAuthFake::kPrefix + '\n';
    // The fake's own OAuth client; a real deployment sets its own id and secret.
    env += QByteArray("GMAIL_DESKTOP_CLIENT_ID=") + GoogleOAuthFake::kClientId + '\n';
    env += QByteArray("GMAIL_DESKTOP_CLIENT_SECRET=") + GoogleOAuthFake::kClientSecret + '\n';
    env += "QUORVANE_HERE_HOST=" + here.host().toString().toUtf8() + '\n';
    env += QByteArray("QUORVANE_HERE_KEY=") + HereRoutingFake::kKey + '\n';
    env += "QUORVANE_PTV_HOST=" + ptv.host().toString().toUtf8() + '\n';
    env += QByteArray("QUORVANE_PTV_KEY=") + PtvRoutingFake::kKey + '\n';
    env += "QUORVANE_TOMTOM_HOST=" + tomTom.host().toString().toUtf8() + '\n';
    env += QByteArray("QUORVANE_TOMTOM_KEY=") + TomTomRoutingFake::kKey + '\n';
    env += "QUORVANE_TRAFFIC_BAN_SOURCE=" + TrafficBanFake::calendarUrl(placesServer).toString().toUtf8() + '\n';
    env += "QUORVANE_TRAFFIC_BAN_SITE=" + placesServer.url(QString::fromLatin1(TrafficBanFake::kPrefix)).toString().toUtf8() + '\n';
    if (parser.isSet(envOption)) {
        const QString envPath = QFileInfo(parser.value(envOption)).absoluteFilePath();
        const QString caPath = QFileInfo(envPath).dir().filePath(QStringLiteral("fakes-ca.pem"));
        if (!writeFile(caPath, fakeCaPem())) {
            std::fprintf(stderr, "quorvane-fakes: cannot write %s\n", qPrintable(caPath));
            return 1;
        }
        env += "QUORVANE_VIES_ROOT_PEM=" + caPath.toUtf8() + '\n';
        env += "QUORVANE_EXCHANGE_RATE_ROOT_PEM=" + caPath.toUtf8() + '\n';
        if (!writeFile(envPath, env)) {
            std::fprintf(stderr, "quorvane-fakes: cannot write %s\n", qPrintable(envPath));
            return 1;
        }
    }
    std::printf("quorvane-fakes listening at %s (place search at %s)\n", qPrintable(base),
                qPrintable(placesServer.baseUrl().toString()));
    std::fflush(stdout);
    return app.exec();
}
