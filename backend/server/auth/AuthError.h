#pragma once

#include "core/ApiError.h"

#include <nlohmann/json.hpp>

#include <QString>

namespace quorvane::backend::auth {

// An error of the auth API: {"code":<status>,"error_code":"<code>","msg":"<text>"}, plus any extra
// members (weak_password carries its reasons).
ApiError authError(int status, const char *errorCode, const QString &message,
                   const nlohmann::ordered_json &extra = nlohmann::ordered_json::object());

} // namespace quorvane::backend::auth
