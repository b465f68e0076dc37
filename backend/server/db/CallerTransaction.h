#pragma once

#include "db/PgConnection.h"

#include <QByteArray>

namespace quorvane::backend {

struct Caller;

// One transaction run as the caller: the caller's role (through set_config), JWT claims in
// request.jwt.claims (and request.jwt.claim.sub / .role), a statement timeout, work_mem, the
// server clock for app.now() and the server's limits that procedures read (app.max_*). The
// session keeps these between transactions, and they are sent only when the connection does not
// already hold the same ones (see PgConnection::holdsCallerSettings). Nothing is sent until the
// first statement, which travels in one pipeline with BEGIN and the settings; a transaction of
// one statement (execAndCommit first) runs in the pipeline's implicit transaction instead.
// Destroyed while open, it rolls back.
class CallerTransaction
{
public:
    struct Settings
    {
        int statementTimeoutMs = 15000;
        QByteArray clockNow; // ISO instant for app.now(); empty = the database's now()
        // Callers without a signed-in user get the shorter of the two timeouts; every caller's
        // sorts and hashes are held to work_mem.
        int anonStatementTimeoutMs = 5000;
        int workMemKb = 4096;
        // The most lines one finance document may carry (app.max_document_lines).
        int maxDocumentLines = 2000;
        // The most recurring-invoice schedules one company keeps (app.max_recurring_schedules).
        int maxRecurringSchedules = 1000;
        // The most diagnostic events one user records in one UTC day (app.max_diagnostics_per_day).
        int maxDiagnosticsPerDay = 500;
    };

    CallerTransaction(PgConnection &connection, const Caller &caller, Settings settings);
    ~CallerTransaction();
    CallerTransaction(const CallerTransaction &) = delete;
    CallerTransaction &operator=(const CallerTransaction &) = delete;

    PgResult exec(const QByteArray &sql, const PgParams &params = {});
    PgResult execAndCommit(const QByteArray &sql, const PgParams &params = {});
    void commit();
    void rollback();

    bool isOpen() const { return m_state == State::Open; }
    // Keep the statements of exec()/execAndCommit() as prepared statements of the connection
    // (see PgConnection::Statement::cache). Off by default.
    void setCacheStatements(bool cache) { m_cacheStatements = cache; }
    PgConnection &connection() { return m_connection; }

private:
    enum class State { NotStarted, Open, Done };
    struct Setup
    {
        quint64 generation = 0;
        PgConnection::Statement statement;
    };
    Setup setupStatement() const;
    PgResult run(const QByteArray &sql, const PgParams &params, bool commit);

    PgConnection &m_connection;
    const Caller &m_caller;
    Settings m_settings;
    State m_state = State::NotStarted;
    bool m_cacheStatements = false;
};

} // namespace quorvane::backend
