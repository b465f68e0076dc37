#include "db/CallerTransaction.h"

#include "core/Caller.h"
#include "db/PgError.h"

#include <atomic>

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

namespace {

// The caller's settings are kept by the session (set_config's third argument false), so that a
// connection that serves one caller after another sends them only when they change; the
// connection resets them before any use of its own (PgConnection::Use::Own).
const QByteArray setupSql = "SELECT set_config('role', $1, false), set_config('request.jwt.claims', $2, false), "
                            "set_config('request.jwt.claim.sub', $3, false), set_config('request.jwt.claim.role', $4, false), "
                            "set_config('statement_timeout', $5, false), set_config('work_mem', $6, false), "
                            "set_config('app.clock_now', $7, false), set_config('app.max_document_lines', $8, false), "
                            "set_config('app.max_recurring_schedules', $9, false), set_config('app.max_diagnostics_per_day', $10, false)";
const QByteArray resetSql = "RESET role; RESET request.jwt.claims; RESET request.jwt.claim.sub; RESET request.jwt.claim.role; "
                            "RESET statement_timeout; RESET work_mem; RESET app.clock_now; RESET app.max_document_lines; "
                            "RESET app.max_recurring_schedules; RESET app.max_diagnostics_per_day";

// Every set of values made gets a number of its own, on whichever thread it was made.
std::atomic<quint64> lastGeneration{0};

} // namespace

CallerTransaction::Setup CallerTransaction::setupStatement() const
{
    // The same text for every request, so that it is parsed and prepared once per connection;
    // only the values change.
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
        int maxDiagnosticsPerDay = -1;
        QByteArray clockNow;
        PgParams params;
        quint64 generation = 0;
    };
    thread_local Values last;
    if (last.timeoutMs != timeoutMs || last.workMemKb != m_settings.workMemKb ||
        last.maxDocumentLines != m_settings.maxDocumentLines ||
        last.maxRecurringSchedules != m_settings.maxRecurringSchedules ||
        last.maxDiagnosticsPerDay != m_settings.maxDiagnosticsPerDay || last.role != m_caller.role ||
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
        values.maxDiagnosticsPerDay = m_settings.maxDiagnosticsPerDay;
        auto &p = values.params;
        p.reserve(10);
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
        p.append(QByteArray::number(m_settings.maxDiagnosticsPerDay));
        values.generation = ++lastGeneration;
        last = std::move(values);
    }
    return {last.generation, {setupSql, last.params, true}};
}

PgResult CallerTransaction::run(const QByteArray &sql, const PgParams &params, bool commit)
{
    if (m_state == State::Done)
        throw PgError("25000", QStringLiteral("the transaction is already finished"));
    std::vector<PgConnection::Statement> batch;
    batch.reserve(4);
    const bool begin = m_state == State::NotStarted;
    // A statement committed as soon as it ran is the whole transaction: it runs in the implicit
    // transaction of its pipeline (everything up to the pipeline's one sync), with no BEGIN and
    // COMMIT of its own.
    const bool implicit = begin && commit;
    // Texts of their own storage, so that the connection finds their prepared statements
    // without reading them.
    static const QByteArray beginText("BEGIN");
    static const QByteArray commitText("COMMIT");
    if (begin && !implicit)
        batch.push_back({beginText, {}, true});
    if (begin) {
        Setup setup = setupStatement();
        if (!m_connection.holdsCallerSettings(setup.generation)) {
            batch.push_back(std::move(setup.statement));
            m_connection.noteCallerSettings(setup.generation, resetSql);
        }
    }
    const size_t resultAt = batch.size();
    batch.push_back({sql, params, m_cacheStatements});
    if (commit && !implicit)
        batch.push_back({commitText, {}, true});
    m_state = State::Open;
    std::vector<PgResult> results;
    try {
        results = m_connection.pipeline(batch, PgConnection::Use::Caller);
    } catch (...) {
        m_state = m_connection.inTransaction() ? State::Open : State::Done;
        throw;
    }
    if (commit)
        m_state = State::Done;
    return std::move(results[resultAt]);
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
        static const QByteArray commitText("COMMIT");
        m_connection.exec(commitText, {}, true, PgConnection::Use::Caller);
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
