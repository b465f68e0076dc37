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
    qint64 maxBodyBytes = 128LL * 1024 * 1024;
    qint64 maxHeaderBytes = 64 * 1024;
    bool quiet = false;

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
