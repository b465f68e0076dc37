#pragma once

#include "http/HttpResponse.h"

#include <QString>

#include <exception>
#include <optional>

namespace quorvane::backend {

class PgError;

// A request that ends in an error answer. Handlers throw it; the router turns it into the
// response. Bodies follow the REST shape {"code","message","details","hint"} unless built from
// a response of another shape (auth, storage).
class ApiError : public std::exception
{
public:
    explicit ApiError(HttpResponse response);

    // {"code":code,"message":message,"details":details|null,"hint":hint|null}
    static ApiError rest(int status, const QString &code, const QString &message,
                         const std::optional<QString> &details = std::nullopt,
                         const std::optional<QString> &hint = std::nullopt);

    // A database error with the HTTP status of its SQLSTATE (see statusForSqlState), or with
    // `status` when the caller knows better what the error means.
    static ApiError fromPg(const PgError &error, bool anonymousCaller, std::optional<int> status = std::nullopt);

    // The SQLSTATE to HTTP map of the hosted REST service. 42501 is 401 for an anonymous caller.
    static int statusForSqlState(const QByteArray &sqlState, bool anonymousCaller);

    static QByteArray restBody(const QString &code, const QString &message,
                               const std::optional<QString> &details = std::nullopt,
                               const std::optional<QString> &hint = std::nullopt);

    const HttpResponse &response() const { return m_response; }
    const char *what() const noexcept override { return "api error"; }

private:
    HttpResponse m_response;
};

} // namespace quorvane::backend
