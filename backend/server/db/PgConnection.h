#pragma once

#include "db/PgParams.h"
#include "db/PgResult.h"

#include <QByteArray>
#include <QHash>
#include <QString>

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

    PgResult exec(const QByteArray &sql, const PgParams &params = {}, bool cache = false);

    // Runs statements written out by hand (migrations, set-up), several per text, no parameters.
    void execScript(const QByteArray &sql);

    // Sends every statement in one pipeline and waits once: one round trip for the lot. On the
    // first failure the rest are skipped and the error is thrown; a transaction opened in the
    // batch is then rolled back, so the connection is idle again.
    std::vector<PgResult> pipeline(const std::vector<Statement> &statements);

    // Rolls back whatever transaction is open; quiet when none is.
    void rollbackQuietly();

    // The session's DateStyle puts dates in ISO form ("ISO, MDY"): their text is then the
    // text json's form is made from.
    bool dateStyleIso() const;

    pg_conn *raw() const { return m_conn; }

    int preparedCount() const { return m_preparedCount; }

private:
    [[noreturn]] void throwConnectionError(const char *what) const;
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
};

// Quotes an identifier for SQL text ("a""b"), for names that were checked against the catalog.
QByteArray quoteIdentifier(QByteArrayView name);

} // namespace quorvane::backend
