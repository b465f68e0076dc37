#pragma once

#include <QString>
#include <QStringView>

#include <exception>

namespace quorvane {

// The text form of a failure, for messages and logs: a std::exception's what() as UTF-8 (the
// system's own errors carry their sentence there), `fallback` for anything that is not a
// std::exception, and empty for no failure.
QString failureText(const std::exception_ptr& failure, QStringView fallback = u"Unknown error");
// The failure's type for log lines that must not carry its text (which may hold outside data):
// the class name without namespaces ("TimeoutError"), "Exception" for anything else.
QString failureTypeName(const std::exception_ptr& failure);

} // namespace quorvane
