/*
 * Puts the status into both the HTTP response and the ordered JSON body, appends the extra members
 * last, and returns the ApiError for callers to throw.
 */
#include "AuthError.h"

namespace quorvane::backend::auth {

ApiError authError(int status, const char *errorCode, const QString &message, const nlohmann::ordered_json &extra)
{
    nlohmann::ordered_json body;
    body["code"] = status;
    body["error_code"] = errorCode;
    body["msg"] = message.toStdString();
    for (const auto &[key, value] : extra.items())
        body[key] = value;
    return ApiError(HttpResponse::json(status, body));
}

} // namespace quorvane::backend::auth
