#pragma once

#include "db/PgParams.h"
#include "db/PgResult.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <chrono>
#include <memory>
#include <vector>

struct pg_conn;

namespace quorvane::backend {

// One libpq connection, used by one thread at a time. Every call throws PgError on failure.
class PgConnection
{
public:
    struct Statement
    {
        QByteArray sql;
        PgParams params;
        // Kept as a prepared statement of this connection and reused whenever the same text with
        // the same parameter types comes again: planning is often most of a short statement's
        // cost. For statements whose result columns never change shape.
        bool cache = false;
    };

    // Connects (blocking). Throws PgError (class 08) when the server cannot be reached.
    explicit PgConnection(const QByteArray &conninfo);
    ~PgConnection();
    PgConnection(const PgConnection &) = delete;
    PgConnection &operator=(const PgConnection &) = delete;

    bool isHealthy() const;
    bool inTransaction() const;   // idle in a transaction block, or in a failed one

    // Who runs a statement: the connection's own login, or a CallerTransaction, whose caller's
    // settings (role, claims, limits) the session may hold between its transactions.
    enum class Use { Own, Caller };

    // An Own use first gives the session back its own settings when a caller's are held.
    PgResult exec(const QByteArray &sql, const PgParams &params = {}, bool cache = false, Use use = Use::Own);

    // Runs statements written out by hand (migrations, set-up), several per text, no parameters.
    void execScript(const QByteArray &sql);

    // Sends every statement in one pipeline and waits once: one round trip for the lot. On the
    // first failure the rest are skipped and the error is thrown; a transaction opened in the
    // batch is then rolled back, so the connection is idle again.
    std::vector<PgResult> pipeline(const std::vector<Statement> &statements, Use use = Use::Own);

    // Rolls back whatever transaction is open; quiet when none is.
    void rollbackQuietly();

    // The session's DateStyle puts dates in ISO form ("ISO, MDY"): their text is then the
    // text json's form is made from.
    bool dateStyleIso() const;

    pg_conn *raw() const { return m_conn; }

    // How long the caller of a pipeline reads for its answer before it sleeps on the socket
    // (0, the default: it sleeps at once, without a read first), while at most one other
    // connection that reads so waits for its answer too; with more, it reads once. A short
    // statement is often answered sooner: reading for it spares the thread a sleep and the
    // wake-up that ends it, dear where idle processors halt. A connection whose answer did not
    // come within the wait sleeps at once for its next few pipelines.
    void setAnswerWait(std::chrono::microseconds wait) { m_answerWait = wait; }

    int preparedCount() const { return m_preparedCount; }

    // The caller's settings the session holds at session level, named by the generation of
    // values CallerTransaction made them from (0: none, the session's own). Known only while
    // every statement since they were set was one the server builds itself and nothing failed
    // or rolled back; otherwise they count as unknown, so that the next caller sends its own
    // and the next own use resets them.
    bool holdsCallerSettings(quint64 generation) const { return !m_settingsUnknown && m_callerSettings == generation; }
    // The settings of this generation go out in the batch about to be sent; resetSql gives
    // the session its own values back (static text that outlives the connection).
    void noteCallerSettings(quint64 generation, const QByteArray &resetSql);

private:
    PgResult execOne(const QByteArray &sql, const PgParams &params);
    // Before an Own use: outside a transaction, the caller's settings are reset; inside one
    // (someone's script in an open transaction), they become unknown.
    void beginOwnUse();
    void settingsUnknown() { m_settingsUnknown = true; }
    [[noreturn]] void throwConnectionError(const char *what) const;
    // The steps of a pipeline: the prepared statements started again past their limit, the
    // batch sent, its results read, then its sync, failing as the batch's first failure.
    struct PipelineBatch;
    void restartPreparedWhenFull(size_t adding);
    void sendPipeline(const std::vector<Statement> &statements, PipelineBatch &batch);
    void sendStatement(const std::vector<Statement> &statements, size_t i, PipelineBatch &batch);
    // The name the statement at `i` runs under: kept by the connection, prepared earlier in the
    // batch, or prepared now.
    QByteArray preparedNameInBatch(const std::vector<Statement> &statements, size_t i, PipelineBatch &batch);
    std::vector<PgResult> readPipelineResults(const std::vector<Statement> &statements, PipelineBatch &batch);
    void readPrepareResult(size_t i, PipelineBatch &batch);
    bool readPipelineSync(PipelineBatch &batch);
    void endPipeline(const std::vector<Statement> &statements, PipelineBatch &batch);
    void readForAnswer(int othersWaiting);
    void forgetPrepared(const Statement &statement);
    static QByteArrayView typesOf(const PgParams &params);
    // The name of the prepared statement for this text and these parameter types; empty when none.
    QByteArray findPrepared(const QByteArray &sql, QByteArrayView types);
    pg_conn *m_conn = nullptr;
    struct Prepared
    {
        QByteArray types; // the parameter types' bytes
        QByteArray name;
    };
    // Keyed by the SQL text itself, so that finding a statement copies nothing; the same text
    // with other parameter types is another statement.
    QHash<QByteArray, QList<Prepared>> m_prepared;
    // The statements used last, found by the storage of their text (see findPrepared).
    struct Recent
    {
        QByteArray sql;
        QByteArray types;
        QByteArray name;
    };
    static constexpr qsizetype recentLimit = 16;
    QList<Recent> m_recent;
    qsizetype m_nextRecent = 0;
    int m_preparedCount = 0;
    int m_nextPrepared = 0;
    quint64 m_callerSettings = 0;
    mutable bool m_settingsUnknown = false; // also set by throwConnectionError
    const QByteArray *m_resetSql = nullptr;
    std::chrono::microseconds m_answerWait{0};
    int m_sleepsAhead = 0; // pipelines left that sleep at once, after a wait that ran out
};

// Quotes an identifier for SQL text ("a""b"), for names that were checked against the catalog.
QByteArray quoteIdentifier(QByteArrayView name);

} // namespace quorvane::backend
