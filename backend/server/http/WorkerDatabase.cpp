#include "http/WorkerDatabase.h"

#include "db/PgConnection.h"

namespace quorvane::backend {

namespace {

// A request's short statements are answered within this, as a rule, even when the database's
// process was asleep on an idle processor.
constexpr std::chrono::microseconds answerWait(200);

} // namespace

WorkerDatabase::WorkerDatabase(QByteArray conninfo)
    : m_conninfo(std::move(conninfo))
{
}

WorkerDatabase::~WorkerDatabase() = default;

PgConnection &WorkerDatabase::connection()
{
    if (m_connection && !m_connection->isHealthy())
        m_connection.reset();
    if (!m_connection) {
        m_connection = std::make_unique<PgConnection>(m_conninfo);
        m_connection->setAnswerWait(answerWait);
    }
    return *m_connection;
}

void WorkerDatabase::afterRequest()
{
    if (!m_connection)
        return;
    if (!m_connection->isHealthy()) {
        m_connection.reset();
        return;
    }
    if (m_connection->inTransaction())
        m_connection->rollbackQuietly();
}

} // namespace quorvane::backend
