#pragma once

// Where the backend client keeps the signed-in session and the PKCE code verifier between
// runs. The application hands it its own stores; without them the client keeps both in memory.

#include <QString>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class AuthSessionStorage {
public:
    virtual ~AuthSessionStorage() = default;
    virtual QCoro::Task<void> initialize() = 0;
    virtual QCoro::Task<bool> hasSession() = 0;
    // The stored session text (the client's JSON form), or none.
    virtual QCoro::Task<std::optional<QString>> readSession() = 0;
    virtual QCoro::Task<void> writeSession(QString session) = 0;
    virtual QCoro::Task<void> removeSession() = 0;
};

class AuthPkceStorage {
public:
    virtual ~AuthPkceStorage() = default;
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<void> write(QString key, QString value) = 0;
    virtual QCoro::Task<void> remove(QString key) = 0;
};

// The key the client names for its code verifier.
inline constexpr char kPkceVerifierKey[] = "supabase.auth.token-code-verifier";

} // namespace quorvane
