/*
 * Turns a status, error code and message into an ApiError that callers can throw or unwrap into a
 * plain response.
 */
#include "StorageError.h"

#include <nlohmann/json.hpp>

namespace quorvane::backend::storage {

ApiError storageError(int status, const char *error, const QString &message)
{
    nlohmann::ordered_json body;
    body["statusCode"] = std::to_string(status);
    body["error"] = error;
    body["message"] = message.toStdString();
    return ApiError(HttpResponse::json(status, body));
}

} // namespace quorvane::backend::storage
