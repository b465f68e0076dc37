#pragma once

// A worker's driver-app access through the server function "invite-driver": the sign-in
// invitation (sent again when asked) and its removal. The server decides who may ask.

#include "core/runtime/Instant.h"

#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;

struct DriverInviteResult {
    std::optional<QString> email;
    std::optional<Instant> expiresAt;
};

// The address is sent trimmed and lower-cased. A refusal fails with the reply's `error`, or
// "Unable to send driver invitation." without one.
QCoro::Task<DriverInviteResult> inviteDriverToApp(BackendClient& client, QString email, QString workerId);
// Fails with "Unable to remove driver app access." on any answer outside 200-299.
QCoro::Task<void> revokeDriverAppAccess(BackendClient& client, QString workerId);

} // namespace quorvane
