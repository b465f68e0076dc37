#pragma once

// The plain error kinds the application's logic raises. Each carries a fixed message text that
// callers may compare and show.

#include <QString>

#include <chrono>
#include <stdexcept>

namespace quorvane {

class AppError : public std::runtime_error {
public:
    explicit AppError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// An operation was asked for in a state that does not allow it, or met a state it cannot go on
// from (a store that did not delete a key, a copy that did not read back).
class StateError : public AppError {
public:
    using AppError::AppError;
};

// An argument that the operation does not accept.
class ArgumentError : public AppError {
public:
    using AppError::AppError;
};

// Input that cannot be read (an address, a redirect, a document).
class FormatError : public AppError {
public:
    using AppError::AppError;
};

// A bounded wait ran out.
class TimeoutError : public AppError {
public:
    TimeoutError(const QString& message, std::chrono::milliseconds limit) : AppError(message), m_limit(limit) {}
    std::chrono::milliseconds limit() const { return m_limit; }

private:
    std::chrono::milliseconds m_limit;
};

} // namespace quorvane
