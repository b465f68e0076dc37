#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>

#include <memory>

namespace quorvane::backend {

// A PostgreSQL 15 cluster in a folder of its own: <dir>/data (PGDATA), <dir>/run (the unix
// socket; no TCP listener) and <dir>/postgres.log. PostgreSQL refuses to run as root, so when
// this process is root, initdb and postgres run as the "postgres" user, on folders it owns.
// postgres is a child of this process and dies with it (PR_SET_PDEATHSIG), so a crashed server
// or test never leaves a cluster behind.
class PgCluster
{
public:
    struct Options
    {
        QString dir;
        QString binDir = QStringLiteral("/usr/lib/postgresql/15/bin");
        bool noFsync = false; // throw-away clusters: no fsync, no full-page writes
    };

    explicit PgCluster(Options options);
    ~PgCluster(); // stops the server

    bool isInitialised() const;
    QString initialise(); // initdb unless done; returns an error text, empty on success
    QString start();      // starts postgres and waits until it accepts connections
    void stop();          // fast shutdown, waits for the process

    QString socketDir() const;
    // libpq connection string for a role in the "postgres" database over the unix socket.
    QByteArray connInfo(const QByteArray &role) const;
    static constexpr const char *superuser = "postgres";

private:
    QString prepareFolder(const QString &path, bool privateToOwner) const;
    QString runTool(const QString &tool, const QStringList &arguments) const;
    void configureChild(QProcess &process, bool dieWithParent) const;

    Options m_options;
    std::unique_ptr<QProcess> m_postgres;
};

} // namespace quorvane::backend
