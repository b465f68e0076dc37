#pragma once

// REST calls of the GPS area's backend tests, each given 20 s.

#include "core/backend/BackendErrors.h"
#include "core/backend/RestQuery.h"
#include "testing/RunTask.h"

#include <QString>

#include <chrono>

namespace quorvane::testing {

// The error code of a REST call, "" when it succeeds.
inline QString refusal(const RestQuery& query)
{
    try {
        runTask(query.execute(), std::chrono::seconds(20));
        return {};
    } catch (const BackendException& error) {
        return error.code();
    }
}

inline nlohmann::json run(const RestQuery& query)
{
    return runTask(query.execute(), std::chrono::seconds(20));
}

} // namespace quorvane::testing
