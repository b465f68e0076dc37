#pragma once

#include <QString>

#include <exception>

namespace quorvane {

// The error's own text, as the finance messages show it after their "Error ...: ": an application
// error's message, else what() as UTF-8, else "Unknown error".
QString financeErrorText(std::exception_ptr error);

} // namespace quorvane
