#pragma once

#include <QByteArray>

#include <memory>

namespace quorvane::backend {

class PgConnection;

// The database connection of one worker thread, opened on first use and reopened after it
// broke. Only its own thread touches it.
class WorkerDatabase
{
public:
    explicit WorkerDatabase(QByteArray conninfo);
    ~WorkerDatabase();

    PgConnection &connection(); // throws PgError (class 08) when the database is unreachable
    void afterRequest();        // rolls back a transaction a handler left open; drops a broken link

private:
    QByteArray m_conninfo;
    std::unique_ptr<PgConnection> m_connection;
};

} // namespace quorvane::backend
