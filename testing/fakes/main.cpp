// quorvane-fakes: the outside services on one HTTPS server on 127.0.0.1, for running the
// application on one machine. Each service is a module under its own path prefix.
//
//   quorvane-fakes [--port N] [--env-file FILE]
//
// Writes the test root certificate beside the env file and, once it listens, the env file with the
// settings that point the application's clients here (QUORVANE_VIES_HOST, QUORVANE_VIES_ROOT_PEM,
// QUORVANE_PLACES_HOST, QUORVANE_PLACES_KEY, QUORVANE_TILE_HOST, QUORVANE_SATELLITE_TILE_HOST,
// QUORVANE_OVERLAY_TILE_HOST, QUORVANE_PTV_TILE_HOST, QUORVANE_TOMTOM_TILE_HOST, QUORVANE_HERE_TILE_HOST,
// QUORVANE_REFDATA_URL,
// QUORVANE_GOOGLE_HOST, QUORVANE_RANGEGPS_HOST, QUORVANE_ADVANCEGPS_HOST, QUORVANE_HERE_HOST, QUORVANE_HERE_KEY,
// QUORVANE_TOMTOM_HOST, QUORVANE_TOMTOM_KEY, QUORVANE_PTV_HOST, QUORVANE_PTV_KEY, QUORVANE_TRAFFIC_BAN_SOURCE, QUORVANE_TRAFFIC_BAN_SITE,
// QUORVANE_GEMINI_HOST, QUORVANE_GEMINI_KEY, QUORVANE_GEMINI_ROOT_PEM and the fake's GMAIL_DESKTOP_CLIENT_ID / GMAIL_DESKTOP_CLIENT_SECRET).

#include "testing/fakes/FakeServices.h"
#include "testing/fakes/FakeTls.h"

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
    FakeServices fakes{quint16(port)};
    // Whoever runs the application on the fakes sees in the log what Gmail received.
    fakes.google().setLogMails(true);
    QString caPath;
    if (parser.isSet(envOption))
        caPath = QFileInfo(QFileInfo(parser.value(envOption)).absoluteFilePath()).dir().filePath(QStringLiteral("fakes-ca.pem"));
    QByteArray env;
    for (const auto& [name, value] : fakes.clientSettings(caPath))
        env += name + '=' + value + '\n';
    if (parser.isSet(envOption)) {
        if (!writeFile(caPath, fakeCaPem())) {
            std::fprintf(stderr, "quorvane-fakes: cannot write %s\n", qPrintable(caPath));
            return 1;
        }
        if (!writeFile(QFileInfo(parser.value(envOption)).absoluteFilePath(), env)) {
            std::fprintf(stderr, "quorvane-fakes: cannot write %s\n", qPrintable(parser.value(envOption)));
            return 1;
        }
    }
    std::printf("quorvane-fakes listening at %s (place search at %s)\n", qPrintable(fakes.tlsServer().baseUrl().toString()),
                qPrintable(fakes.plainServer().baseUrl().toString()));
    std::fflush(stdout);
    return app.exec();
}
