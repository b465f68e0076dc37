#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

struct pg_result;

namespace quorvane::backend {

// An error reported by PostgreSQL (or by libpq, with a class-08 SQLSTATE when the connection
// failed). message, detail and hint are null when the server sent none.
class PgError : public std::exception
{
public:
    PgError(QByteArray sqlState, QString message, QString detail = {}, QString hint = {});
    static PgError fromResult(const pg_result *result, const QString &fallbackMessage);

    const QByteArray &sqlState() const { return m_sqlState; }
    const QString &message() const { return m_message; }
    const QString &detail() const { return m_detail; }
    const QString &hint() const { return m_hint; }
    bool isConnectionFailure() const { return m_sqlState.startsWith("08"); }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QByteArray m_sqlState;
    QString m_message;
    QString m_detail;
    QString m_hint;
    QByteArray m_what;
};

} // namespace quorvane::backend
