#pragma once

// The plain error kinds of the shell's logic. Each carries a fixed message text that callers may
// compare and show.

#include <QString>

#include <chrono>
#include <stdexcept>

namespace quorvane {

class ShellError : public std::runtime_error {
public:
    explicit ShellError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// An operation was asked for in a state that does not allow it, or could not keep its state.
class StateError : public ShellError {
public:
    using ShellError::ShellError;
};

// An argument that the operation does not accept.
class ArgumentError : public ShellError {
public:
    using ShellError::ShellError;
};

// Input that cannot be read (an address, a redirect, a document).
class FormatError : public ShellError {
public:
    using ShellError::ShellError;
};

// A bounded wait ran out.
class TimeoutError : public ShellError {
public:
    TimeoutError(const QString& message, std::chrono::milliseconds limit) : ShellError(message), m_limit(limit) {}
    std::chrono::milliseconds limit() const { return m_limit; }

private:
    std::chrono::milliseconds m_limit;
};

} // namespace quorvane
