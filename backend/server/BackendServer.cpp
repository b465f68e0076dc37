/*
 * Runs the server process from command line to exit. Options and environment variables become a
 * Config; then the PostgreSQL cluster, the roles and migrations, the modules and the HTTP server
 * come up in that order, since each step uses the ones before it. Fixed options are read one by
 * one, while numeric limits come from a table whose setters write straight into the Config. A
 * signal reaches the event loop as a byte on a socket pair, so the shutdown after the loop is
 * ordinary code that stops the workers before the database.
 */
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
#include "paths/BuildPaths.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QSocketNotifier>
#include <QStandardPaths>

#include <csignal>
#include <functional>
#include <vector>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace quorvane::backend {

namespace {

// The two ends of the socket pair that carries a signal into the event loop: the notifier in
// runBackendServer watches [0] and onSignal writes to [1]. It is global because a signal handler
// receives nothing but the signal number. Both ends are -1 until runBackendServer opens the pair.
int signalPipe[2] = {-1, -1};

// Runs in signal context, where only async-signal-safe calls are allowed: write() is one, while Qt
// calls, allocation and stdio are not. The byte's value carries no meaning; its arrival makes the
// other end readable, so SIGINT and SIGTERM have the same effect.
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

// Prints past Qt's message handler, so --quiet does not silence these lines. The flush matters
// when stdout is a pipe: the C library then buffers in blocks, and a parent process waiting for
// the READY line would not see it while the server runs.
void printLine(const QString &text, bool error = false)
{
    std::fputs(text.toLocal8Bit().constData(), error ? stderr : stdout);
    std::fputc('\n', error ? stderr : stdout);
    std::fflush(error ? stderr : stdout);
}

// What parseOptions hands back. A non-empty error means that a value was refused, and the config
// may then be only partly filled, so the caller checks the error before it uses the config.
struct ParsedOptions
{
    Config config;
    // Holds one message: a later check overwrites an earlier one. With --port 70000 --workers 0
    // only the workers are named.
    QString error;
    bool exitNow = false;
};

// The server's description and --help.
void describeServer(QCommandLineParser &parser)
{
    parser.setApplicationDescription(QStringLiteral(
        "Quorvane's local backend: a PostgreSQL 15 cluster behind the REST, auth, storage, realtime and\n"
        "functions protocol that the application speaks. On first start it creates the cluster and the\n"
        "keys in the data folder; every start applies new migrations, then serves until SIGINT or SIGTERM\n"
        "and stops the cluster on the way out. The address and anon key are written to\n"
        "<data-dir>/client.env (QUORVANE_BACKEND_URL, QUORVANE_ANON_KEY); the service key and JWT\n"
        "secret stay in <data-dir>/config.json (mode 0600). When run as root, PostgreSQL runs as the\n"
        "'postgres' user, so the data folder must be reachable by that user."));
    parser.addHelpOption();
}

// The options of where the server keeps its data and listens, how it starts, and the outside
// services its jobs call; the numeric limits come from their own table.
struct ServerOptions
{
    // These members are the option objects registered with the parser, kept so that the readers
    // look values up by object and no option name has to be spelled twice.
    QCommandLineOption dataDir;
    QCommandLineOption host;
    QCommandLineOption port;
    QCommandLineOption workers;
    QCommandLineOption migrations;
    QCommandLineOption initOnly;
    QCommandLineOption noFsync;
    QCommandLineOption pgBin;
    QCommandLineOption quiet;
    QCommandLineOption testHooks;
    QCommandLineOption trafficBanSource;
    QCommandLineOption sealingKey;
    QCommandLineOption googleHost;
    QCommandLineOption eurowagHost;
    QCommandLineOption rangeGpsHost;
    QCommandLineOption advanceGpsHost;
    QCommandLineOption ptvHost;
    QCommandLineOption tomTomHost;
    QCommandLineOption hereHost;
    // The checkout's migrations, or none and why.
    QString defaultMigrations;
    // The reason sourceDir gave for finding no checkout; empty when defaultMigrations is set. It
    // appears in the help text of --migrations and in the error when that option is needed but not
    // given.
    QString noDefaultMigrations;
};

// Registers the fixed options and returns them for the readers. It must run before
// parser.process(), which rejects options it does not know. Defaults are given as text, so the
// port and worker defaults pass through the same conversion and range checks as typed values.
ServerOptions addServerOptions(QCommandLineParser &parser)
{
    // The generic data location does not depend on the application name; on Linux it is usually
    // ~/.local/share, which gives ~/.local/share/quorvane/backend.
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
    // A server run from its build folder defaults to the migrations of the checkout it was built from.
    QString noDefaultMigrations;
    // On success the reason stays empty. On failure the server can still start with --migrations,
    // so the reason is only kept here and becomes an error in readServerOptions if no folder is
    // given.
    const QString checkout = buildpaths::sourceDir(&noDefaultMigrations);
    const QString defaultMigrations = checkout.isEmpty() ? QString() : QDir(checkout).filePath(QStringLiteral("backend/migrations"));
    // Registered without a default value, because the parser would return a default as if it had
    // been given. An empty list therefore tells readServerOptions that the option is absent, and
    // it then adds the checkout's folder or reports why there is none.
    const QCommandLineOption migrations(
        QStringLiteral("migrations"),
        QStringLiteral("A folder of NNNN_name.sql migrations; repeat for several, applied in the given order (default %1).")
            .arg(defaultMigrations.isEmpty() ? QStringLiteral("none: ") + noDefaultMigrations : defaultMigrations),
        QStringLiteral("dir"));
    const QCommandLineOption initOnly(QStringLiteral("init-only"),
                                      QStringLiteral("Create the cluster and apply migrations, then exit."));
    const QCommandLineOption noFsync(QStringLiteral("no-fsync"),
                                     QStringLiteral("Run PostgreSQL without fsync (throw-away clusters for tests only)."));
    const QCommandLineOption pgBin(QStringLiteral("pg-bin"),
                                   QStringLiteral("PostgreSQL's programs (default /usr/lib/postgresql/15/bin)."),
                                   QStringLiteral("dir"), QStringLiteral("/usr/lib/postgresql/15/bin"));
    const QCommandLineOption quiet(QStringLiteral("quiet"), QStringLiteral("Log errors only."));
    const QCommandLineOption testHooks(QStringLiteral("test-hooks"),
                                       QStringLiteral("Serve the test and admin hooks under /_standin/ (SQL, faults, clock, users,\n"
                                                      "outbox) to the service key on loopback. Off by default; for tests and the\n"
                                                      "run command only."));
    // Has no parser default: when the option is absent, config.sealingKeyFile is set to an empty
    // string.
    const QCommandLineOption sealingKey(QStringLiteral("sealing-key"),
                                        QStringLiteral("Key file that opens what clients seal for the server's jobs\n"
                                                       "(default <data-dir>/sealing.key; made at first start)."),
                                        QStringLiteral("file"));
    // This and the other service hosts below have no parser default either; readOutsideServices
    // uses isSet() to choose between the option and the environment variable.
    const QCommandLineOption googleHost(QStringLiteral("google-host"),
                                        QStringLiteral("Base address of Google's token and Gmail endpoints for the\n"
                                                       "server's sends (default Google's own; also QUORVANE_GOOGLE_HOST)."),
                                        QStringLiteral("url"));
    const QCommandLineOption eurowagHost(QStringLiteral("eurowag-host"),
                                         QStringLiteral("Base address of Eurowag's sign-in, Customer API and gateway for the\n"
                                                        "company's GPS accounts (default: $QUORVANE_EUROWAG_HOST)."),
                                         QStringLiteral("url"));
    const QCommandLineOption rangeGpsHost(QStringLiteral("range-gps-host"),
                                          QStringLiteral("Base address of RangeGPS for the vehicle lists of the company's stored\n"
                                                         "GPS logins (default: $QUORVANE_RANGEGPS_HOST)."),
                                          QStringLiteral("url"));
    const QCommandLineOption advanceGpsHost(QStringLiteral("advance-gps-host"),
                                            QStringLiteral("Base address of AdvanceGPS for the vehicle lists of the company's stored\n"
                                                           "GPS logins (default: $QUORVANE_ADVANCEGPS_HOST)."),
                                            QStringLiteral("url"));
    const QCommandLineOption ptvHost(QStringLiteral("ptv-host"),
                                     QStringLiteral("Base address of PTV's routing for the predicted arrivals (default:\n"
                                                    "$QUORVANE_PTV_HOST; its key from $QUORVANE_PTV_API_KEY)."),
                                     QStringLiteral("url"));
    const QCommandLineOption tomTomHost(QStringLiteral("tomtom-host"),
                                        QStringLiteral("Base address of TomTom's routing for the predicted arrivals (default:\n"
                                                       "$QUORVANE_TOMTOM_HOST; its key from $QUORVANE_TOMTOM_API_KEY)."),
                                        QStringLiteral("url"));
    const QCommandLineOption hereHost(QStringLiteral("here-host"),
                                      QStringLiteral("Base address of HERE's truck routing for the live reroutes while\n"
                                                     "--here-routing is 1 (default: $QUORVANE_HERE_HOST; its key from\n"
                                                     "$QUORVANE_HERE_API_KEY)."),
                                      QStringLiteral("url"));
    // Unlike the hosts, this option takes its environment variable as the parser default, so a
    // single value() call later covers both sources. The variable is read here, before the command
    // line is parsed.
    const QCommandLineOption trafficBanSource(
        QStringLiteral("traffic-ban-source"),
        QStringLiteral("Address (http or https) of the truck traffic-ban calendar that the job traffic-ban-refresh\n"
                       "stores at start and every 6 hours (default: $QUORVANE_TRAFFIC_BAN_SOURCE; none: no refresh)."),
        QStringLiteral("url"), qEnvironmentVariable("QUORVANE_TRAFFIC_BAN_SOURCE"));
    parser.addOptions({dataDir, host, port, workers, migrations, initOnly, noFsync, pgBin, quiet, testHooks, trafficBanSource,
                       sealingKey, googleHost, eurowagHost, rangeGpsHost, advanceGpsHost, ptvHost, tomTomHost, hereHost});
    // The values are matched to the members of ServerOptions by position. The options all have the
    // same type, so swapping two of them would still compile and would make one option feed
    // another's setting. A new option needs the same place in the struct and in this list; the
    // order in addOptions above has no such effect.
    return {dataDir, host, port, workers, migrations, initOnly, noFsync, pgBin, quiet, testHooks, trafficBanSource,
            sealingKey, googleHost, eurowagHost, rangeGpsHost, advanceGpsHost, ptvHost, tomTomHost, hereHost,
            defaultMigrations, noDefaultMigrations};
}

// Numeric settings: option, help, where it goes, smallest and largest value, and the unit
// the option is given in (the config holds bytes or milliseconds).
struct Limit
{
    // The option's name without the leading dashes, also used in the range error. It must differ
    // from the names of the fixed options and of the other limits, since the parser refuses a name
    // it already has.
    const char *name;
    const char *help;
    // Receives the value after the range check and already multiplied by unit, so it stores what
    // it gets without converting units.
    std::function<void(qint64)> set;
    // The config's value when the table is built, in the config's own unit. Divided by unit, it
    // becomes the default of the option.
    qint64 current;
    // Smallest and largest value are inclusive and in the option's unit, not the config's:
    // max-body-mb has 1 and 65536, meaning MiB, while its config field holds bytes.
    qint64 min;
    qint64 max;
    // Config units in one option unit: 1 when both are the same, 1024 for KiB into bytes, mib for
    // MiB into bytes.
    qint64 unit = 1;
};
// 64-bit, because the products outgrow 32 bits: the largest max-body-mb, 65536, becomes
// 68719476736 bytes.
constexpr qint64 mib = 1024 * 1024;

// The limits' table over the config they set.
std::vector<Limit> limitsOf(Config &config)
{
    // The setters capture the config by reference, so the table may only be used while that very
    // object is alive and in place. A setter that narrows with int(v) relies on its row's maximum
    // staying below 2^31; the byte sizes pass the 64-bit value on unchanged. A new row is enough
    // to add a limit, as registration, help text, range check and assignment all work from this
    // table.
    return {
        {"statement-timeout-ms", "Statement timeout of each request", [&](qint64 v) { config.statementTimeoutMs = int(v); },
         config.statementTimeoutMs, 0, 3600000},
        {"anon-statement-timeout-ms", "Statement timeout of requests without a signed-in user",
         [&](qint64 v) { config.anonStatementTimeoutMs = int(v); }, config.anonStatementTimeoutMs, 1, 3600000},
        {"work-mem-kb", "PostgreSQL work_mem of each request's statements, in KiB",
         [&](qint64 v) { config.workMemKb = int(v); }, config.workMemKb, 64, 4 * 1024 * 1024},
        {"max-body-mb", "Largest storage upload body in MiB", [&](qint64 v) { config.maxBodyBytes = v; },
         config.maxBodyBytes, 1, 64 * 1024, mib},
        {"max-api-body-mb", "Largest body of every other request (REST, RPC, auth, functions, broadcast) in MiB",
         [&](qint64 v) { config.maxApiBodyBytes = v; }, config.maxApiBodyBytes, 1, 1024, mib},
        {"max-bodies-in-flight-mb", "Request body bytes held at once across all connections, in MiB",
         [&](qint64 v) { config.maxBodiesInFlightBytes = v; }, config.maxBodiesInFlightBytes, 1, 64 * 1024, mib},
        {"max-json-depth", "Deepest nesting of arrays and objects in a JSON body or message",
         [&](qint64 v) { config.maxJsonDepth = int(v); }, config.maxJsonDepth, 2, 10000},
        {"max-json-elements", "Most values in one JSON body or message",
         [&](qint64 v) { config.maxJsonElements = v; }, config.maxJsonElements, 10, 100000000},
        {"max-embed-depth", "Deepest chain of embedded resources in a select",
         [&](qint64 v) { config.maxEmbedDepth = int(v); }, config.maxEmbedDepth, 1, 100},
        {"max-embeds", "Most embedded resources in one request", [&](qint64 v) { config.maxEmbeds = int(v); },
         config.maxEmbeds, 1, 1000},
        {"max-logic-depth", "Deepest nesting of and()/or() in a filter",
         [&](qint64 v) { config.maxLogicDepth = int(v); }, config.maxLogicDepth, 1, 1000},
        {"head-timeout-ms", "Time a client has to send a whole request head",
         [&](qint64 v) { config.headTimeoutMs = int(v); }, config.headTimeoutMs, 100, 3600000},
        {"body-timeout-ms", "Time a client has to send a whole request body",
         [&](qint64 v) { config.bodyTimeoutMs = int(v); }, config.bodyTimeoutMs, 100, 24 * 3600000LL},
        {"idle-timeout-ms", "Time a kept-alive connection may wait for its next request",
         [&](qint64 v) { config.idleTimeoutMs = int(v); }, config.idleTimeoutMs, 100, 3600000},
        {"max-connections", "Open client connections (HTTP and WebSocket) at once",
         [&](qint64 v) { config.maxConnections = int(v); }, config.maxConnections, 1, 1000000},
        {"max-connections-per-peer", "Open client connections from one address at once",
         [&](qint64 v) { config.maxConnectionsPerPeer = int(v); }, config.maxConnectionsPerPeer, 1, 1000000},
        {"descriptor-headroom", "File descriptors kept from client connections for the server's own work (threads, "
                                "database sessions, outside calls, files): connections are capped below what the "
                                "limit of open files leaves; -1 works the number out from the threads the server "
                                "runs, 0 keeps none",
         [&](qint64 v) { config.descriptorHeadroom = int(v); }, config.descriptorHeadroom, -1, 1000000},
        {"max-password-checks", "Password hashes computed at once (sign-ins, sign-ups, password changes); each "
                                "holds 64 MiB while it runs, the others wait their turn",
         [&](qint64 v) { config.maxPasswordChecks = int(v); }, config.maxPasswordChecks, 1, 256},
        {"traffic-ban-timeout-ms", "Time the traffic-ban source has for its whole answer",
         [&](qint64 v) { config.trafficBanTimeoutMs = int(v); }, config.trafficBanTimeoutMs, 100, 600000},
        {"realtime-max-channels", "Channels one realtime socket may join",
         [&](qint64 v) { config.realtimeMaxChannels = int(v); }, config.realtimeMaxChannels, 1, 100000},
        {"recurring-interval-s", "Seconds between runs of the recurring-invoices job; 0 runs it only on request",
         [&](qint64 v) { config.recurringIntervalSeconds = int(v); }, config.recurringIntervalSeconds, 0, 86400},
        {"eta-monitor-interval-s", "Seconds between runs of the eta-monitor job; 0 runs it only on request",
         [&](qint64 v) { config.etaMonitorIntervalSeconds = int(v); }, config.etaMonitorIntervalSeconds, 0, 86400},
        {"tacho-sync-interval-s", "Seconds between runs of the tacho-provider-sync job; 0 runs it only on request",
         [&](qint64 v) { config.tachoSyncIntervalSeconds = int(v); }, config.tachoSyncIntervalSeconds, 0, 86400},
        {"geofence-monitor-interval-s", "Seconds between passes of the geofence monitor; 0 runs it only on request",
         [&](qint64 v) { config.geofenceMonitorIntervalSeconds = int(v); }, config.geofenceMonitorIntervalSeconds, 0, 86400},
        {"geofence-monitor-logins-per-company", "GPS logins of one company the geofence monitor asks in one pass; "
                                                "the others are asked in the next passes, in turn",
         [&](qint64 v) { config.geofenceMonitorLoginsPerCompany = int(v); }, config.geofenceMonitorLoginsPerCompany, 1, 10000},
        {"geofence-monitor-companies-at-once", "Companies the geofence monitor works through side by side",
         [&](qint64 v) { config.geofenceMonitorCompaniesAtOnce = int(v); }, config.geofenceMonitorCompaniesAtOnce, 1, 64},
        {"geofence-monitor-call-timeout-ms", "Time the geofence monitor waits for one GPS login's positions",
         [&](qint64 v) { config.geofenceMonitorCallTimeoutMs = int(v); }, config.geofenceMonitorCallTimeoutMs, 100, 600000},
        {"here-routing", "1: live reroutes come from HERE's truck routing (--here-host); 0: from the company's "
                         "routing provider",
         [&](qint64 v) { config.hereRouting = int(v); }, config.hereRouting, 0, 1},
        {"gmail-timeout-ms", "Time the server waits for Google's answer to one request",
         [&](qint64 v) { config.gmailTimeoutMs = int(v); }, config.gmailTimeoutMs, 100, 600000},
        {"gps-relay-timeout-ms", "Time the server waits for a GPS provider's answer to one relayed request",
         [&](qint64 v) { config.gpsRelayTimeoutMs = int(v); }, config.gpsRelayTimeoutMs, 100, 600000},
        {"realtime-max-message-kb", "Largest realtime WebSocket frame and message in KiB",
         [&](qint64 v) { config.realtimeMaxMessageBytes = v; }, config.realtimeMaxMessageBytes, 1, 1024 * 1024, 1024},
        {"rest-max-rows", "Rows of one REST read: a read without a Range or limit gets at most this many, "
                          "a larger Range or limit is cut to it",
         [&](qint64 v) { config.restMaxRows = v; }, config.restMaxRows, 1, 100000000},
        {"rest-max-answer-mb", "Largest answer of one REST read or procedure in MiB",
         [&](qint64 v) { config.restMaxAnswerBytes = v; }, config.restMaxAnswerBytes, 1, 64 * 1024, mib},
        {"max-requests-per-user", "Requests of one signed-in user handled at once; more wait in the user's queue",
         [&](qint64 v) { config.maxRequestsPerUser = int(v); }, config.maxRequestsPerUser, 1, 256},
        {"max-queued-per-user", "Requests of one signed-in user that wait for their share; more are answered 429 at once",
         [&](qint64 v) { config.maxQueuedPerUser = int(v); }, config.maxQueuedPerUser, 0, 4096},
        {"max-document-lines", "Lines of one finance document in one save",
         [&](qint64 v) { config.maxDocumentLines = int(v); }, config.maxDocumentLines, 1, 1000000},
        {"max-recurring-schedules", "Recurring-invoice schedules one company keeps; one more is refused",
         [&](qint64 v) { config.maxRecurringSchedules = int(v); }, config.maxRecurringSchedules, 1, 1000000},
        {"max-diagnostics-per-day", "Diagnostic events one user records in one UTC day; later ones that day are not stored",
         [&](qint64 v) { config.maxDiagnosticsPerDay = int(v); }, config.maxDiagnosticsPerDay, 1, 1000000},
        {"template-max-mb", "Largest recurring-invoice template in MiB, at upload and at fill",
         [&](qint64 v) { config.templateMaxBytes = v; }, config.templateMaxBytes, 1, 1024, mib},
        {"template-max-pages", "Pages of one recurring-invoice template",
         [&](qint64 v) { config.templateMaxPages = int(v); }, config.templateMaxPages, 1, 10000},
        {"template-max-fields", "Form fields of one recurring-invoice template",
         [&](qint64 v) { config.templateMaxFields = int(v); }, config.templateMaxFields, 1, 100000},
        {"template-max-stream-mb", "Largest decoded stream of a recurring-invoice template in MiB",
         [&](qint64 v) { config.templateMaxStreamBytes = v; }, config.templateMaxStreamBytes, 1, 4096, mib},
        {"template-max-decoded-mb", "All decoded streams of a recurring-invoice template together, in MiB",
         [&](qint64 v) { config.templateMaxDecodedBytes = v; }, config.templateMaxDecodedBytes, 1, 16384, mib},
        {"template-max-filters", "Compression filters chained on one stream of a recurring-invoice template",
         [&](qint64 v) { config.templateMaxFilters = int(v); }, config.templateMaxFilters, 1, 16},
        {"template-fill-deadline-ms", "Time one recurring-invoice template fill may take",
         [&](qint64 v) { config.templateFillDeadlineMs = int(v); }, config.templateFillDeadlineMs, 100, 3600000},
        {"recurring-fill-workers", "Recurring-invoice templates filled at once",
         [&](qint64 v) { config.recurringFillWorkers = int(v); }, config.recurringFillWorkers, 1, 64},
        {"recurring-fills-per-company", "Recurring-invoice templates of one company filled at once",
         [&](qint64 v) { config.recurringFillsPerCompany = int(v); }, config.recurringFillsPerCompany, 1, 64},
    };
}

// Turns each row of the table into a parser option. The returned list has the same length and
// order as the table, and readLimits depends on that to pair them by index.
std::vector<QCommandLineOption> addLimitOptions(QCommandLineParser &parser, const std::vector<Limit> &limits)
{
    std::vector<QCommandLineOption> limitOptions;
    for (const Limit &limit : limits) {
        // Only the placeholder shown in --help, picked from the factor: mib gives "mb", 1024 gives
        // "kb", the rest "n". So work-mem-kb, whose config field is in KiB too and whose factor is
        // 1, shows "n".
        const QString unit = limit.unit == mib ? QStringLiteral("mb") : limit.unit == 1024 ? QStringLiteral("kb") : QStringLiteral("n");
        // The default is converted back into the option's unit: 52428800 bytes with the factor mib
        // becomes "50". The division drops a remainder and readLimits writes the result back, so a
        // config default should be a whole multiple of its unit; 1536 bytes in a KiB option would
        // come back as 1024.
        limitOptions.emplace_back(QLatin1String(limit.name),
                                  QStringLiteral("%1 (default %2).").arg(QLatin1String(limit.help)).arg(limit.current / limit.unit),
                                  unit, QString::number(limit.current / limit.unit));
        parser.addOption(limitOptions.back());
    }
    return limitOptions;
}

// Where the server keeps its data and listens, and how it starts; a bad value is named in
// `parsed.error`.
void readServerOptions(const QCommandLineParser &parser, const ServerOptions &options, ParsedOptions &parsed)
{
    Config &config = parsed.config;
    const QString &defaultMigrations = options.defaultMigrations;
    const QString &noDefaultMigrations = options.noDefaultMigrations;
    // A relative folder is resolved against the working folder at start, so later steps do not
    // depend on it: --data-dir data started in /srv gives /srv/data.
    config.dataDir = QDir(parser.value(options.dataDir)).absolutePath();
    config.host = parser.value(options.host);
    bool ok = false;
    // The unsigned conversion already fails for text and for negative numbers, so only the upper
    // end needs a check. 0 is allowed and lets the system pick a free port.
    const uint portValue = parser.value(options.port).toUInt(&ok);
    if (!ok || portValue > 65535)
        parsed.error = QStringLiteral("--port must be 0..65535");
    // The cast would wrap an oversized number, 70000 to 4464, but the error set above keeps
    // runBackendServer from using the result.
    config.port = static_cast<quint16>(portValue);
    config.workers = parser.value(options.workers).toInt(&ok);
    // The upper bound also limits database sessions, as each worker holds a connection of its own.
    if (!ok || config.workers < 1 || config.workers > 256)
        parsed.error = QStringLiteral("--workers must be 1..256");
    config.migrationDirs = parser.values(options.migrations);
    if (config.migrationDirs.isEmpty()) {
        if (defaultMigrations.isEmpty())
            parsed.error = QStringLiteral("give the migrations with --migrations: %1").arg(noDefaultMigrations);
        else
            config.migrationDirs.append(defaultMigrations);
    }
    // Made absolute in place and in the given order, which is the order in which Migrator::apply
    // receives the folders.
    for (QString &dir : config.migrationDirs)
        dir = QDir(dir).absolutePath();
    config.initOnly = parser.isSet(options.initOnly);
    config.noFsync = parser.isSet(options.noFsync);
    config.pgBinDir = parser.value(options.pgBin);
    config.quiet = parser.isSet(options.quiet);
    config.testHooks = parser.isSet(options.testHooks);
    config.sealingKeyFile = parser.value(options.sealingKey);
}

// The outside services' addresses, each from its option or else its variable, and their keys.
void readOutsideServices(const QCommandLineParser &parser, const ServerOptions &options, Config &config)
{
    // Here and for the hosts below the option wins whenever it is present, even with an empty
    // value, so --google-host "" overrides a variable that is set. With neither, the field is
    // empty.
    config.googleHost = parser.isSet(options.googleHost) ? parser.value(options.googleHost)
                                                         : qEnvironmentVariable("QUORVANE_GOOGLE_HOST");
    config.eurowagHost = parser.isSet(options.eurowagHost) ? parser.value(options.eurowagHost)
                                                           : qEnvironmentVariable("QUORVANE_EUROWAG_HOST");
    config.rangeGpsHost = parser.isSet(options.rangeGpsHost) ? parser.value(options.rangeGpsHost)
                                                             : qEnvironmentVariable("QUORVANE_RANGEGPS_HOST");
    config.advanceGpsHost = parser.isSet(options.advanceGpsHost) ? parser.value(options.advanceGpsHost)
                                                                 : qEnvironmentVariable("QUORVANE_ADVANCEGPS_HOST");
    config.ptvHost = parser.isSet(options.ptvHost) ? parser.value(options.ptvHost) : qEnvironmentVariable("QUORVANE_PTV_HOST");
    config.tomTomHost = parser.isSet(options.tomTomHost) ? parser.value(options.tomTomHost)
                                                         : qEnvironmentVariable("QUORVANE_TOMTOM_HOST");
    // The API keys have no command-line option: arguments show up in the system's process list,
    // where other local users can often read them.
    config.ptvApiKey = qgetenv("QUORVANE_PTV_API_KEY");
    config.tomTomApiKey = qgetenv("QUORVANE_TOMTOM_API_KEY");
    config.hereHost = parser.isSet(options.hereHost) ? parser.value(options.hereHost)
                                                     : qEnvironmentVariable("QUORVANE_HERE_HOST");
    config.hereApiKey = qgetenv("QUORVANE_HERE_API_KEY");
    // Yields the option or, through its default, the environment variable. Trimming makes a value
    // of nothing but blanks count as empty.
    config.trafficBanSourceUrl = parser.value(options.trafficBanSource).trimmed();
}

// Checks and stores each limit, including those not given on the command line, because value()
// then returns the default text. A default outside its own row's range would therefore stop the
// server from starting at all. limitOptions must be the list that addLimitOptions made from these
// same limits.
void readLimits(const QCommandLineParser &parser, const std::vector<Limit> &limits,
                const std::vector<QCommandLineOption> &limitOptions, ParsedOptions &parsed)
{
    bool ok = false;
    for (size_t i = 0; i < limits.size(); ++i) {
        const Limit &limit = limits[i];
        const qint64 value = parser.value(limitOptions[i]).toLongLong(&ok);
        // The range is checked before the multiplication below, in the option's unit, so a huge
        // number is refused before it could overflow. For max-body-mb, 0 and 65537 are refused.
        if (!ok || value < limit.min || value > limit.max) {
            parsed.error = QStringLiteral("--%1 must be %2..%3").arg(QLatin1String(limit.name)).arg(limit.min).arg(limit.max);
            continue;
        }
        // For example --max-body-mb 64 stores 64 * 1048576 = 67108864 bytes.
        limit.set(value * limit.unit);
    }
}

// Registers the options, parses the command line, then reads the values into one ParsedOptions.
// The registration calls must come before process() and the readers after it.
ParsedOptions parseOptions(const QCoreApplication &app)
{
    QCommandLineParser parser;
    describeServer(parser);
    ParsedOptions parsed;
    const ServerOptions options = addServerOptions(parser);
    // Built over parsed.config itself, not a copy, since the setters write through their reference
    // to it. The table is local and ends with this function, before the caller moves the config
    // elsewhere.
    const std::vector<Limit> limits = limitsOf(parsed.config);
    const std::vector<QCommandLineOption> limitOptions = addLimitOptions(parser, limits);
    // Does not return for --help or for an option the parser does not know: it prints the help or
    // the error and exits the process.
    parser.process(app);

    readServerOptions(parser, options, parsed);
    readOutsideServices(parser, options, parsed.config);
    // Runs last, so a limit out of range replaces an error from readServerOptions.
    readLimits(parser, limits, limitOptions, parsed);
    return parsed;
}

} // namespace

// Blocks until a stop signal and returns the process's exit status: 2 for a refused option, 1 for
// a failed start step, 0 after --init-only, otherwise what the event loop returned. It creates the
// QCoreApplication and sets process-wide signal handlers, so it is meant to be called once, from
// main.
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
    // Moved out only after the error check; from here on this local is the config in use, and
    // parsed.config must not be read again.
    Config config = std::move(parsed.config);
    // Replaces Qt's message handler for the whole process and drops debug and info messages.
    // Warnings, critical and fatal messages still reach stderr.
    if (config.quiet)
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
            if (type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg)
                std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
        });

    // An empty string means success here, as in the other calls that return an error text.
    if (QString error = config.loadOrCreateKeys(); !error.isEmpty()) {
        printLine(QStringLiteral("quorvane-backend: %1").arg(error), true);
        return 1;
    }

    // Declared before the services, the router and the HTTP server, so that it is destroyed after
    // them: locals go in reverse order, and those objects work against this database.
    PgCluster cluster({config.clusterDir(), config.pgBinDir, config.noFsync});
    for (QString error : {cluster.initialise(), cluster.start()}) {
        if (!error.isEmpty()) {
            printLine(QStringLiteral("quorvane-backend: %1").arg(error), true);
            return 1;
        }
    }

    try {
        // This superuser connection lives only inside the try block; what serves requests
        // afterwards connects as "authenticator".
        PgConnection superuser(cluster.connInfo(PgCluster::superuser));
        // Comes before the migrations, whose statements may name these roles in grants and
        // policies. The script runs at each start, so it has to be repeatable: PostgreSQL has no
        // CREATE ROLE IF NOT EXISTS, hence the lookups in pg_roles, and granting a membership that
        // already exists changes nothing.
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
    // Stops here with the cluster, roles and migrations in place, before a port is opened or
    // client.env is written.
    if (config.initOnly)
        return 0;

    ServerServices services(config);
    // Must come before appConnInfo() is used below. The login role exists by now because rolesSql
    // has run.
    services.setConnInfo(cluster.connInfo("authenticator"));
    try {
        PgConnection connection(services.appConnInfo());
        // Loads the schema before the port opens, so no request can arrive while it is still
        // missing, and after the migrations, so it includes what they just created. The connection
        // is needed for this load only and ends with the block.
        services.reloadSchema(connection);
    } catch (const PgError &error) {
        printLine(QStringLiteral("quorvane-backend: cannot read the schema: %1").arg(error.message()), true);
        return 1;
    }

    Router router;
    ModuleContext module{router, services};
    // Fills the router before the HTTP server starts to listen; a connection accepted earlier
    // could ask for a route that is not there yet.
    registerModules(module);

    HttpServer server(router, services, config.workers);
    // Takes a literal address only and does no name lookup: "localhost" gives a null address, and
    // start() is then not tried.
    const QHostAddress address(config.host);
    if (address.isNull() || !server.start(address, config.port)) {
        printLine(QStringLiteral("quorvane-backend: cannot listen on %1:%2: %3")
                      .arg(config.host)
                      .arg(config.port)
                      .arg(server.errorString()),
                  true);
        return 1;
    }
    if (!address.isLoopback())
        printLine(QStringLiteral("quorvane-backend: warning: listening on %1, reachable from other machines; "
                                 "the test hooks still answer on loopback only")
                      .arg(config.host),
                  true);
    // Clients and mailed links need an address to connect to; "any address" is not one.
    QHostAddress linkAddress = address;
    if (address == QHostAddress::AnyIPv4 || address == QHostAddress::Any)
        linkAddress = QHostAddress::LocalHost;
    else if (address == QHostAddress::AnyIPv6)
        linkAddress = QHostAddress::LocalHostIPv6;
    const QString hostText = linkAddress.protocol() == QAbstractSocket::IPv6Protocol
                                 ? QStringLiteral("[%1]").arg(linkAddress.toString())
                                 : linkAddress.toString();
    // Asks the server for its port instead of using config.port, which is 0 when the system was
    // left to pick one.
    const QString baseUrl = QStringLiteral("http://%1:%2").arg(hostText).arg(server.serverPort());
    services.setBaseUrl(baseUrl);
    // Written only now because the real port is known just after start(), and before READY, so
    // that whoever waits for that line finds the file up to date.
    if (QString error = config.writeClientEnv(baseUrl); !error.isEmpty()) {
        printLine(QStringLiteral("quorvane-backend: %1").arg(error), true);
        return 1;
    }

    ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe);
    // Needs the socket pair to be open already, and the QCoreApplication for its event dispatcher.
    QSocketNotifier signalNotifier(signalPipe[0], QSocketNotifier::Read);
    // Quitting the loop, rather than exiting, lets app.exec() return so that the stop steps at the
    // end of this function run.
    QObject::connect(&signalNotifier, &QSocketNotifier::activated, &app, [] { QCoreApplication::quit(); });
    // Installed after the socket pair exists, as onSignal would otherwise write to descriptor -1.
    // A signal that comes before the loop runs is not lost: its byte waits in the socket and the
    // notifier fires once app.exec() starts.
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    // Writing to a socket or pipe whose reader has gone would otherwise kill the whole process;
    // with the signal ignored, the write fails with EPIPE and only that connection is affected.
    std::signal(SIGPIPE, SIG_IGN);

    // Runs once the port is open and the base URL is set, so the hooks can rely on both.
    services.runStartedHooks();
    // Every descriptor open now is the server's own: the threads it starts with are running.
    const HttpServer::DescriptorShare descriptors =
        server.keepDescriptorsForOwnWork(config.descriptorHeadroom, services.threadsOnDemand());
    // Reports only when the open-file limit leaves fewer connections than asked for: with
    // --max-connections 2000 and a share of 900 it says 900 (not 2000). The server goes on with
    // the smaller number.
    if (descriptors.connections < config.maxConnections)
        printLine(QStringLiteral("quorvane-backend: the limit of %1 open files caps client connections at %2 (not %3): "
                                 "%4 descriptors are the server's own and %5 stay free for its work")
                      .arg(descriptors.limit)
                      .arg(descriptors.connections)
                      .arg(config.maxConnections)
                      .arg(descriptors.own)
                      .arg(descriptors.headroom),
                  true);
    // The last step before the loop, printed even with --quiet. A parent process can wait for this
    // line and take the address from it, which also tells it the port when 0 was asked for.
    printLine(QStringLiteral("READY %1").arg(baseUrl));
    const int status = app.exec();

    // The stop order is the reverse of the start: the hooks run while the workers and the database
    // are still up, then the workers end, and the cluster goes last because the workers hold
    // connections to it. Stopping the cluster first would cut off requests still being handled.
    services.runStoppingHooks();
    server.stopWorkers();
    cluster.stop();
    // 0 after a stop signal, since quit() ends the loop with that status.
    return status;
}

} // namespace quorvane::backend
