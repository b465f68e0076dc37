#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace quorvane::backend {

// Everything the server runs with: command-line options plus the keys kept in the data folder.
struct Config
{
    QString dataDir;                 // config.json, client.env, the cluster (pg/), module data
    QString host = QStringLiteral("127.0.0.1");
    quint16 port = 54321;            // 0 picks a free port
    int workers = 16;                // HTTP worker threads, one database connection each
    QStringList migrationDirs;       // applied in this order, files by name within each
    QString pgBinDir = QStringLiteral("/usr/lib/postgresql/15/bin");
    bool initOnly = false;           // create and migrate the cluster, then exit
    bool noFsync = false;            // throw-away clusters (tests) trade durability for speed
    int statementTimeoutMs = 15000;
    bool quiet = false;
    // The test and admin hooks (SQL, faults, clock, users, outbox) exist only when asked for.
    bool testHooks = false;

    // What one client may make the server hold. Every limit here is a command-line option.
    qint64 maxBodyBytes = 128LL * 1024 * 1024;    // storage uploads
    qint64 maxApiBodyBytes = 4LL * 1024 * 1024;   // every other body (JSON)
    qint64 maxBodiesInFlightBytes = 256LL * 1024 * 1024; // request bodies held at once, all workers
    qint64 maxHeaderBytes = 64 * 1024;
    int maxJsonDepth = 512;
    qint64 maxJsonElements = 200000;              // values in one JSON document
    int maxEmbedDepth = 16;
    int maxEmbeds = 20;
    int maxLogicDepth = 32;                       // and()/or() within and()/or() in a filter
    int anonStatementTimeoutMs = 5000;
    int workMemKb = 4096;
    int headTimeoutMs = 10000;                    // from a request's first byte to its blank line
    int bodyTimeoutMs = 120000;                   // from the head to the body's last byte
    int idleTimeoutMs = 60000;                    // keep-alive connections between requests
    int maxConnections = 512;
    int maxConnectionsPerPeer = 128;
    // File descriptors that client connections may not take, for the server's own work: -1 works
    // the number out from the threads the server runs (HttpServer::keepDescriptorsForOwnWork),
    // 0 keeps none.
    int descriptorHeadroom = -1;
    int maxPasswordChecks = 4;                    // password hashes computed at once (64 MiB each)
    int realtimeMaxChannels = 100;                // channels joined on one socket
    qint64 realtimeMaxMessageBytes = 1024 * 1024; // one WebSocket frame and one message
    // REST reads: rows of one answer (a read without a Range or limit gets at most this many,
    // and a larger Range or limit is cut to it, as the hosted service's max-rows), and the bytes
    // of one answer of a read or a procedure.
    qint64 restMaxRows = 10000;
    qint64 restMaxAnswerBytes = 64LL * 1024 * 1024;
    // Requests of one signed-in user handled at once: half of the default 16 workers, above the
    // six connections per host the application's network stack opens.
    int maxRequestsPerUser = 8;
    // Requests of one signed-in user that wait for a place in that share (the application's
    // screens open many reads at once); past them a request is answered 429.
    int maxQueuedPerUser = 64;
    // Lines of one finance document (an invoice or a note) in one save.
    int maxDocumentLines = 2000;
    // Recurring-invoice schedules one company keeps.
    int maxRecurringSchedules = 1000;
    // Diagnostic events one user records in one UTC day; the rest of the day's are passed over.
    int maxDiagnosticsPerDay = 500;

    // The recurring-invoices job: how often it runs on its own (0: only through the test hook),
    // the key file that opens what clients sealed for it (empty: <data>/sealing.key), and Google's
    // host for its Gmail sends (empty: Google's own; a fake's base in tests).
    int recurringIntervalSeconds = 60;
    QString sealingKeyFile;
    QString googleHost;
    int gmailTimeoutMs = 30000;
    // What one recurring template may be, checked at upload and again at each fill, and how long
    // and how widely fills run: fills at once, of one company at once, and one fill's deadline.
    qint64 templateMaxBytes = 10LL * 1024 * 1024;
    int templateMaxPages = 100;
    int templateMaxFields = 200;
    qint64 templateMaxStreamBytes = 16LL * 1024 * 1024;   // one stream, decoded
    qint64 templateMaxDecodedBytes = 64LL * 1024 * 1024;  // every stream together, decoded
    int templateMaxFilters = 2;                            // compression filters chained on one stream
    int templateFillDeadlineMs = 20000;
    int recurringFillWorkers = 4;
    int recurringFillsPerCompany = 1;

    // The GPS providers the server reaches for the company's accounts: Eurowag's base address
    // (empty: none configured, the relay answers 502) and how long one of its answers may take.
    QString eurowagHost;
    int gpsRelayTimeoutMs = 30000;
    // RangeGPS's and AdvanceGPS's base addresses for the vehicle lists of the company's stored
    // logins (empty: not configured, the list answers 502).
    QString rangeGpsHost;
    QString advanceGpsHost;
    // How often the geofence monitor reads the trucks' positions (0: only through the test hook);
    // how many of one company's logins one pass asks (the others wait for the next passes, in
    // turn), how many companies it works through side by side, and how long one login's call may
    // take, so that one company's many or slow logins never hold up another company's events.
    int geofenceMonitorIntervalSeconds = 60;
    int geofenceMonitorLoginsPerCompany = 20;
    int geofenceMonitorCompaniesAtOnce = 4;
    int geofenceMonitorCallTimeoutMs = 10000;

    // The predicted arrivals: how often the eta-monitor job runs on its own (0: only through the
    // test hook), and the routing providers the server asks for a truck's remaining route (base
    // addresses; the keys only from the environment, never on the command line; none: the rest
    // of the planned route at 70 km/h).
    int etaMonitorIntervalSeconds = 60;
    // How often the tachograph-provider-sync job asks every company's GPS provider accounts on its
    // own (0: only through the test hook).
    int tachoSyncIntervalSeconds = 3600;
    QString ptvHost;
    QByteArray ptvApiKey;
    QString tomTomHost;
    QByteArray tomTomApiKey;
    // HERE's truck routing for the live reroutes, when the HERE routing switch is on (1): its base
    // address and its key (the key only from the environment); off (0), reroutes come from the
    // company's own routing provider.
    QString hereHost;
    QByteArray hereApiKey;
    int hereRouting = 0;

    // Where the traffic-ban-refresh job fetches the calendar (http or https); empty: no refresh.
    QString trafficBanSourceUrl;
    int trafficBanTimeoutMs = 20000;              // the whole answer of the source

    // Generated at first start (see loadOrCreateKeys); never built in.
    QByteArray jwtSecret;
    QByteArray anonKey;
    QByteArray serviceKey;

    QString clusterDir() const;      // <data>/pg
    QString configFile() const;      // <data>/config.json
    QString clientEnvFile() const;   // <data>/client.env

    // Reads config.json from the data folder, or creates it (mode 0600) with a fresh random
    // secret and anon and service keys signed with it. Returns an error text, empty on success.
    QString loadOrCreateKeys();

    // Writes QUORVANE_BACKEND_URL and QUORVANE_ANON_KEY for the application's run command.
    QString writeClientEnv(const QString &baseUrl) const;
};

} // namespace quorvane::backend
