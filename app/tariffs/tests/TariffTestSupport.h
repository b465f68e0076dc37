#pragma once

#include "core/runtime/AppErrors.h"

#include <QString>

#include <functional>

namespace quorvane::testing {

// The message of the AppError `run` throws, "(none)" when it throws nothing.
inline QString tariffFailureOf(const std::function<void()>& run)
{
    try {
        run();
    } catch (const AppError& error) {
        return error.message();
    }
    return QStringLiteral("(none)");
}

} // namespace quorvane::testing
