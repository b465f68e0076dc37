/*
 * Builds error answers, either from given fields or from a database error. fromPg() picks a status
 * through statusForSqlState() and hands over to rest(), which wraps the JSON of restBody() in a
 * response.
 */
#include "core/ApiError.h"

#include "db/PgError.h"

namespace quorvane::backend {

ApiError::ApiError(HttpResponse response)
    : m_response(std::move(response))
{
}

QByteArray ApiError::restBody(const QString &code, const QString &message, const std::optional<QString> &details,
                              const std::optional<QString> &hint)
{
    // The ordered type keeps the keys in the order they are set. An absent detail or hint is
    // written as null, while a present but empty one stays an empty string.
    nlohmann::ordered_json body;
    body["code"] = code.toStdString();
    body["message"] = message.toStdString();
    body["details"] = details ? nlohmann::ordered_json(details->toStdString()) : nlohmann::ordered_json();
    body["hint"] = hint ? nlohmann::ordered_json(hint->toStdString()) : nlohmann::ordered_json();
    return QByteArray::fromStdString(body.dump());
}

ApiError ApiError::rest(int status, const QString &code, const QString &message,
                        const std::optional<QString> &details, const std::optional<QString> &hint)
{
    return ApiError(HttpResponse::json(status, restBody(code, message, details, hint)));
}

// Single states are tested before their two-character class, and that order matters: 25006 gives
// 405 although class 25 gives 500, and 40001 gives 409 although the rest of class 40 gives 500.
int ApiError::statusForSqlState(const QByteArray &state, bool anonymousCaller)
{
    // A SQLSTATE has five characters; with anything else there is no state to map, so it counts as
    // a server failure.
    if (state.size() != 5)
        return 500;
    if (state == "42501")
        return anonymousCaller ? 401 : 403;
    if (state == "23505" || state == "23503")
        return 409;
    if (state == "42883" || state == "42P01")
        return 404;
    if (state == "53200" || state == "53300")
        return 503;
    if (state == "25006")
        return 405;
    if (state == "P0001")
        return 400;
    // A procedure's "not found" (no_data_found) and a write that met a concurrent one (to be
    // retried) are the caller's answer, not the server's failure.
    if (state == "P0002")
        return 404;
    if (state == "40001")
        return 409;
    const QByteArray cls = state.left(2);
    // 53200 and 53300 have already returned, so within class 53 only 53400 gives 500 here; the
    // others give 503, as does class 08.
    if (cls == "08" || cls == "53")
        return cls == "08" ? 503 : (state == "53400" ? 500 : 503);
    if (cls == "09" || cls == "25" || cls == "2D" || cls == "38" || cls == "39" || cls == "3B" || cls == "40" ||
        cls == "54" || cls == "55" || cls == "57" || cls == "58" || cls == "F0" || cls == "HV" || cls == "P0" ||
        cls == "XX")
        return 500;
    if (cls == "0L" || cls == "0P" || cls == "28")
        return 403;
    // What remains is put down to the request: 22P02, a value that does not parse, ends here as
    // 400.
    return 400;
}

ApiError ApiError::fromPg(const PgError &error, bool anonymousCaller, std::optional<int> status)
{
    // Tests for null, not for empty, so an empty text from the database is passed on as such.
    const auto optional = [](const QString &text) {
        return text.isNull() ? std::nullopt : std::optional<QString>(text);
    };
    // A hint from the database wins; the retry advice only fills a gap.
    std::optional<QString> hint = optional(error.hint());
    if (!hint && error.sqlState() == "40001")
        hint = QStringLiteral("The data changed while the request ran; retry it.");
    return rest(status.value_or(statusForSqlState(error.sqlState(), anonymousCaller)), QString::fromLatin1(error.sqlState()),
                error.message(), optional(error.detail()), hint);
}

} // namespace quorvane::backend
