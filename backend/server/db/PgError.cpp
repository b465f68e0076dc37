/*
 * Turns a failed libpq result, or the lack of one, into an exception that holds its own copies of
 * the SQLSTATE and the texts.
 */
#include "db/PgError.h"

#include <libpq-fe.h>

namespace quorvane::backend {

// m_what is declared last, so it is built from the finished members; the parameters have been
// moved from by then.
PgError::PgError(QByteArray sqlState, QString message, QString detail, QString hint)
    : m_sqlState(std::move(sqlState))
    , m_message(std::move(message))
    , m_detail(std::move(detail))
    , m_hint(std::move(hint))
    , m_what(m_sqlState + ": " + m_message.toUtf8())
{
}

PgError PgError::fromResult(const pg_result *result, const QString &fallbackMessage)
{
    const auto field = [result](int code) {
        const char *value = result ? PQresultErrorField(result, code) : nullptr;
        return value ? QString::fromUtf8(value) : QString();
    };
    QByteArray state = result ? QByteArray(PQresultErrorField(result, PG_DIAG_SQLSTATE)) : QByteArray();
    QString message = field(PG_DIAG_MESSAGE_PRIMARY);
    // No result, or one without an SQLSTATE, counts as a lost connection: isConnectionFailure() is
    // then true.
    if (state.isEmpty())
        state = "08006";
    if (message.isEmpty())
        message = fallbackMessage.trimmed();
    return PgError(std::move(state), std::move(message), field(PG_DIAG_MESSAGE_DETAIL), field(PG_DIAG_MESSAGE_HINT));
}

} // namespace quorvane::backend
