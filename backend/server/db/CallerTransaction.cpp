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
    // The same text for every request, so that it is parsed and prepared once per connection;
    // only the values change.
    static const QByteArray sql = "SELECT set_config('role', $1, true), set_config('request.jwt.claims', $2, true), "
                                  "set_config('request.jwt.claim.sub', $3, true), set_config('request.jwt.claim.role', $4, true), "
                                  "set_config('statement_timeout', $5, true), set_config('work_mem', $6, true), "
                                  "set_config('app.clock_now', $7, true)";
    PgConnection::Statement setup;
    setup.cache = true;
    setup.sql = sql;
    auto &p = setup.params;
    const int timeoutMs = m_caller.isAnon() ? std::min(m_settings.anonStatementTimeoutMs, m_settings.statementTimeoutMs)
                                            : m_settings.statementTimeoutMs;
    const QByteArray role = m_caller.roleName();
    p.append(role);
    p.append(m_caller.claimsJson);
    p.append(m_caller.userId.toUtf8());
    p.append(role);
    p.append(QByteArray::number(timeoutMs));
    p.append(QByteArray::number(m_settings.workMemKb) + "kB");
    p.append(m_settings.clockNow);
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
