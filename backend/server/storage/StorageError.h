#pragma once

#include "core/ApiError.h"

#include <QString>

namespace quorvane::backend::storage {

// An error of the storage API: {"statusCode":"<status>","error":"<error>","message":"<text>"}
// with the same HTTP status.
ApiError storageError(int status, const char *error, const QString &message);

} // namespace quorvane::backend::storage
