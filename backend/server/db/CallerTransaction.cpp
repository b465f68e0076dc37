#include "db/CallerTransaction.h"

#include "core/Caller.h"
#include "db/PgError.h"

namespace quorvane::backend {

CallerTransaction::CallerTransaction(PgConnection &connection, const Caller &caller, Settings settings)
    : m_connection(connection)
    , m_caller(caller)
    , m_settings(std::move(settings))
{
}

CallerTransaction::~CallerTransaction()
{
    if (m_state == State::Open) {
        try {
            m_connection.rollbackQuietly();
        } catch (...) {
        }
    }
}

PgConnection::Statement CallerTransaction::setupStatement() const
{
    PgConnection::Statement setup;
    setup.cache = true;
    auto &p = setup.params;
    const int timeoutMs = m_caller.isAnon() ? std::min(m_settings.anonStatementTimeoutMs, m_settings.statementTimeoutMs)
                                            : m_settings.statementTimeoutMs;
    setup.sql = "SELECT set_config('role', " + p.add(m_caller.roleName()) + ", true), " +
                "set_config('request.jwt.claims', " + p.add(m_caller.claimsJson) + ", true), " +
                "set_config('request.jwt.claim.sub', " + p.add(m_caller.userId) + ", true), " +
                "set_config('request.jwt.claim.role', " + p.add(m_caller.roleName()) + ", true), " +
                "set_config('statement_timeout', " + p.add(QByteArray::number(timeoutMs)) + ", true), " +
                "set_config('work_mem', " + p.add(QByteArray::number(m_settings.workMemKb) + "kB") + ", true), " +
                "set_config('app.clock_now', " + p.add(m_settings.clockNow) + ", true)";
    return setup;
}

PgResult CallerTransaction::run(const QByteArray &sql, const PgParams &params, bool commit)
{
    if (m_state == State::Done)
        throw PgError("25000", QStringLiteral("the transaction is already finished"));
    std::vector<PgConnection::Statement> batch;
    batch.reserve(4);
    const bool begin = m_state == State::NotStarted;
    if (begin) {
        batch.push_back({"BEGIN", {}, true});
        batch.push_back(setupStatement());
    }
    batch.push_back({sql, params, m_cacheStatements});
    if (commit)
        batch.push_back({"COMMIT", {}, true});
    m_state = State::Open;
    std::vector<PgResult> results;
    try {
        results = m_connection.pipeline(batch);
    } catch (...) {
        m_state = m_connection.inTransaction() ? State::Open : State::Done;
        throw;
    }
    if (commit)
        m_state = State::Done;
    return std::move(results[begin ? 2 : 0]);
}

PgResult CallerTransaction::exec(const QByteArray &sql, const PgParams &params)
{
    return run(sql, params, false);
}

PgResult CallerTransaction::execAndCommit(const QByteArray &sql, const PgParams &params)
{
    return run(sql, params, true);
}

void CallerTransaction::commit()
{
    if (m_state == State::Open) {
        m_state = State::Done;
        m_connection.exec("COMMIT");
    } else {
        m_state = State::Done;
    }
}

void CallerTransaction::rollback()
{
    if (m_state == State::Open)
        m_connection.rollbackQuietly();
    m_state = State::Done;
}

} // namespace quorvane::backend
