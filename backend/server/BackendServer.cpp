#include "BackendServer.h"

#include "core/Config.h"
#include "core/Module.h"
#include "core/ServerServices.h"
#include "db/Migrator.h"
#include "db/PgCluster.h"
#include "db/PgConnection.h"
#include "db/PgError.h"
#include "http/HttpServer.h"
#include "http/Router.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QSocketNotifier>
#include <QStandardPaths>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

#ifndef QUORVANE_BACKEND_MIGRATIONS_DIR
#define QUORVANE_BACKEND_MIGRATIONS_DIR ""
#endif

namespace quorvane::backend {

namespace {

int signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

// The engine's own roles: "authenticator" logs in and switches to the caller's role in every
// request; it holds no rights of its own. Created here too (not only in the first migration) so
// that the server can connect whatever set of migrations a cluster carries.
constexpr const char *rolesSql = R"SQL(
DO $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'anon') THEN CREATE ROLE anon NOLOGIN NOINHERIT; END IF;
  IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'authenticated') THEN CREATE ROLE authenticated NOLOGIN NOINHERIT; END IF;
  IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'service_role') THEN CREATE ROLE service_role NOLOGIN NOINHERIT BYPASSRLS; END IF;
  IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'authenticator') THEN CREATE ROLE authenticator LOGIN NOINHERIT; END IF;
END
$$;
GRANT anon, authenticated, service_role TO authenticator;
)SQL";

void printLine(const QString &text, bool error = false)
{
    std::fputs(text.toLocal8Bit().constData(), error ? stderr : stdout);
    std::fputc('\n', error ? stderr : stdout);
    std::fflush(error ? stderr : stdout);
}

struct ParsedOptions
{
    Config config;
    QString error;
    bool exitNow = false;
};

ParsedOptions parseOptions(const QCoreApplication &app)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Quorvane's local backend: a PostgreSQL 15 cluster behind the REST, auth, storage, realtime and\n"
        "functions protocol that the application speaks. On first start it creates the cluster and the\n"
        "keys in the data folder; every start applies new migrations, then serves until SIGINT or SIGTERM\n"
        "and stops the cluster on the way out. The address and anon key are written to\n"
        "<data-dir>/client.env (QUORVANE_BACKEND_URL, QUORVANE_ANON_KEY); the service key and JWT\n"
        "secret stay in <data-dir>/config.json (mode 0600). When run as root, PostgreSQL runs as the\n"
        "'postgres' user, so the data folder must be reachable by that user."));
    parser.addHelpOption();
    const QString defaultData =
        QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)).filePath(QStringLiteral("quorvane/backend"));
    const QCommandLineOption dataDir(QStringLiteral("data-dir"), QStringLiteral("Data folder (default %1).").arg(defaultData),
                                     QStringLiteral("dir"), defaultData);
    const QCommandLineOption host(QStringLiteral("host"), QStringLiteral("Address to listen on (default 127.0.0.1)."),
                                  QStringLiteral("address"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Port to listen on; 0 picks a free one (default 54321)."),
                                  QStringLiteral("port"), QStringLiteral("54321"));
    const QCommandLineOption workers(QStringLiteral("workers"),
                                     QStringLiteral("HTTP worker threads, each with one database connection (default 16)."),
                                     QStringLiteral("n"), QStringLiteral("16"));
    const QCommandLineOption migrations(QStringLiteral("migrations"),
                                        QStringLiteral("A folder of NNNN_name.sql migrations; repeat for several, applied in the "
                                                       "given order (default %1).").arg(QLatin1String(QUORVANE_BACKEND_MIGRATIONS_DIR)),
                                        QStringLiteral("dir"));
    const QCommandLineOption initOnly(QStringLiteral("init-only"),
                                      QStringLiteral("Create the cluster and apply migrations, then exit."));
    const QCommandLineOption noFsync(QStringLiteral("no-fsync"),
                                     QStringLiteral("Run PostgreSQL without fsync (throw-away clusters for tests only)."));
    const QCommandLineOption pgBin(QStringLiteral("pg-bin"),
                                   QStringLiteral("PostgreSQL's programs (default /usr/lib/postgresql/15/bin)."),
                                   QStringLiteral("dir"), QStringLiteral("/usr/lib/postgresql/15/bin"));
    const QCommandLineOption timeout(QStringLiteral("statement-timeout-ms"),
                                     QStringLiteral("Statement timeout of each request (default 15000)."),
                                     QStringLiteral("ms"), QStringLiteral("15000"));
    const QCommandLineOption maxBody(QStringLiteral("max-body-mb"),
                                     QStringLiteral("Largest request body in MiB (default 128)."), QStringLiteral("mb"),
                                     QStringLiteral("128"));
    const QCommandLineOption quiet(QStringLiteral("quiet"), QStringLiteral("Log errors only."));
    parser.addOptions({dataDir, host, port, workers, migrations, initOnly, noFsync, pgBin, timeout, maxBody, quiet});
    parser.process(app);

    ParsedOptions parsed;
    Config &config = parsed.config;
    config.dataDir = QDir(parser.value(dataDir)).absolutePath();
    config.host = parser.value(host);
    bool ok = false;
    const uint portValue = parser.value(port).toUInt(&ok);
    if (!ok || portValue > 65535)
        parsed.error = QStringLiteral("--port must be 0..65535");
    config.port = static_cast<quint16>(portValue);
    config.workers = parser.value(workers).toInt(&ok);
    if (!ok || config.workers < 1 || config.workers > 256)
        parsed.error = QStringLiteral("--workers must be 1..256");
    config.migrationDirs = parser.values(migrations);
    if (config.migrationDirs.isEmpty() && *QUORVANE_BACKEND_MIGRATIONS_DIR)
        config.migrationDirs.append(QLatin1String(QUORVANE_BACKEND_MIGRATIONS_DIR));
    for (QString &dir : config.migrationDirs)
        dir = QDir(dir).absolutePath();
    config.initOnly = parser.isSet(initOnly);
    config.noFsync = parser.isSet(noFsync);
    config.pgBinDir = parser.value(pgBin);
    config.statementTimeoutMs = parser.value(timeout).toInt(&ok);
    if (!ok || config.statementTimeoutMs < 0)
        parsed.error = QStringLiteral("--statement-timeout-ms must be a number of milliseconds");
    config.maxBodyBytes = parser.value(maxBody).toLongLong(&ok) * 1024 * 1024;
    if (!ok || config.maxBodyBytes <= 0)
        parsed.error = QStringLiteral("--max-body-mb must be a positive number");
    config.quiet = parser.isSet(quiet);
    return parsed;
}

} // namespace

int runBackendServer(int argc, char **argv)
{
    // Qt's own event dispatcher: the server needs sockets and timers only, and it wakes up faster
    // than the GLib one.
    qputenv("QT_NO_GLIB", "1");
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quorvane-backend"));
    ParsedOptions parsed = parseOptions(app);
    if (!parsed.error.isEmpty()) {
        printLine(QStringLiteral("quorvane-backend: %1").arg(parsed.error), true);
        return 2;
    }
    Config config = std::move(parsed.config);
    if (config.quiet)
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
            if (type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg)
                std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
        });

    if (QString error = config.loadOrCreateKeys(); !error.isEmpty()) {
        printLine(QStringLiteral("quorvane-backend: %1").arg(error), true);
        return 1;
    }

    PgCluster cluster({config.clusterDir(), config.pgBinDir, config.noFsync});
    for (QString error : {cluster.initialise(), cluster.start()}) {
        if (!error.isEmpty()) {
            printLine(QStringLiteral("quorvane-backend: %1").arg(error), true);
            return 1;
        }
    }

    try {
        PgConnection superuser(cluster.connInfo(PgCluster::superuser));
        superuser.execScript(rolesSql);
        const Migrator::Result migrated = Migrator::apply(superuser, config.migrationDirs);
        if (!migrated.error.isEmpty()) {
            printLine(QStringLiteral("quorvane-backend: %1").arg(migrated.error), true);
            return 1;
        }
        if (!config.quiet && !migrated.applied.isEmpty())
            printLine(QStringLiteral("applied migrations: %1").arg(migrated.applied.join(QStringLiteral(", "))));
    } catch (const PgError &error) {
        printLine(QStringLiteral("quorvane-backend: cannot prepare the database: %1").arg(error.message()), true);
        return 1;
    }
    if (config.initOnly)
        return 0;

    ServerServices services(config);
    services.setConnInfo(cluster.connInfo("authenticator"), cluster.connInfo(PgCluster::superuser));
    try {
        PgConnection connection(services.appConnInfo());
        services.reloadSchema(connection);
    } catch (const PgError &error) {
        printLine(QStringLiteral("quorvane-backend: cannot read the schema: %1").arg(error.message()), true);
        return 1;
    }

    Router router;
    ModuleContext module{router, services};
    registerModules(module);

    HttpServer server(router, services, config.workers);
    const QHostAddress address(config.host);
    if (address.isNull() || !server.start(address, config.port)) {
        printLine(QStringLiteral("quorvane-backend: cannot listen on %1:%2: %3")
                      .arg(config.host)
                      .arg(config.port)
                      .arg(server.errorString()),
                  true);
        return 1;
    }
    const QString hostText = address.protocol() == QAbstractSocket::IPv6Protocol
                                 ? QStringLiteral("[%1]").arg(address.toString())
                                 : address.toString();
    const QString baseUrl = QStringLiteral("http://%1:%2").arg(hostText).arg(server.serverPort());
    services.setBaseUrl(baseUrl);
    if (QString error = config.writeClientEnv(baseUrl); !error.isEmpty()) {
        printLine(QStringLiteral("quorvane-backend: %1").arg(error), true);
        return 1;
    }

    ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe);
    QSocketNotifier signalNotifier(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&signalNotifier, &QSocketNotifier::activated, &app, [] { QCoreApplication::quit(); });
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    std::signal(SIGPIPE, SIG_IGN);

    services.runStartedHooks();
    printLine(QStringLiteral("READY %1").arg(baseUrl));
    const int status = app.exec();

    services.runStoppingHooks();
    server.stopWorkers();
    cluster.stop();
    return status;
}

} // namespace quorvane::backend
