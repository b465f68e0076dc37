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
                                  "set_config('app.clock_now', $7, true), set_config('app.max_document_lines', $8, true), "
                                  "set_config('app.max_recurring_schedules', $9, true)";
    const int timeoutMs = m_caller.isAnon() ? std::min(m_settings.anonStatementTimeoutMs, m_settings.statementTimeoutMs)
                                            : m_settings.statementTimeoutMs;
    // A client sends one token request after request: the values made last on this thread are
    // used again while the caller and the settings are the same.
    struct Values
    {
        Caller::Role role = Caller::Role::Anon;
        QByteArray claimsJson;
        QString userId;
        int timeoutMs = -1;
        int workMemKb = -1;
        int maxDocumentLines = -1;
        int maxRecurringSchedules = -1;
        QByteArray clockNow;
        PgParams params;
    };
    thread_local Values last;
    if (last.timeoutMs != timeoutMs || last.workMemKb != m_settings.workMemKb ||
        last.maxDocumentLines != m_settings.maxDocumentLines ||
        last.maxRecurringSchedules != m_settings.maxRecurringSchedules || last.role != m_caller.role ||
        last.claimsJson != m_caller.claimsJson || last.userId != m_caller.userId || last.clockNow != m_settings.clockNow) {
        Values values;
        values.role = m_caller.role;
        values.claimsJson = m_caller.claimsJson;
        values.userId = m_caller.userId;
        values.timeoutMs = timeoutMs;
        values.workMemKb = m_settings.workMemKb;
        values.clockNow = m_settings.clockNow;
        values.maxDocumentLines = m_settings.maxDocumentLines;
        values.maxRecurringSchedules = m_settings.maxRecurringSchedules;
        auto &p = values.params;
        p.reserve(9);
        const QByteArray role = m_caller.roleName();
        p.append(role);
        p.append(m_caller.claimsJson);
        p.append(m_caller.userId.toUtf8());
        p.append(role);
        p.append(QByteArray::number(timeoutMs));
        p.append(QByteArray::number(m_settings.workMemKb) + "kB");
        p.append(m_settings.clockNow);
        p.append(QByteArray::number(m_settings.maxDocumentLines));
        p.append(QByteArray::number(m_settings.maxRecurringSchedules));
        last = std::move(values);
    }
    return {sql, last.params, true};
}

PgResult CallerTransaction::run(const QByteArray &sql, const PgParams &params, bool commit)
{
    if (m_state == State::Done)
        throw PgError("25000", QStringLiteral("the transaction is already finished"));
    std::vector<PgConnection::Statement> batch;
    batch.reserve(4);
    const bool begin = m_state == State::NotStarted;
    // Texts of their own storage, so that the connection finds their prepared statements
    // without reading them.
    static const QByteArray beginText("BEGIN");
    static const QByteArray commitText("COMMIT");
    if (begin) {
        batch.push_back({beginText, {}, true});
        batch.push_back(setupStatement());
    }
    batch.push_back({sql, params, m_cacheStatements});
    if (commit)
        batch.push_back({commitText, {}, true});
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
