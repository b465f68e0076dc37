#pragma once

// The router's view of the session in the tests: the user a test signs in (none: signed out) and
// whether a password recovery is pending, both set directly.

#include "core/shell/RouteTable.h"

#include <QString>

#include <optional>
#include <utility>

namespace quorvane::testing {

class RouterAuthStub final : public RouterAuthState {
public:
    explicit RouterAuthStub(std::optional<QString> signedIn = std::nullopt) : user(std::move(signedIn)) {}

    std::optional<QString> currentUserId() const override { return user; }
    bool isRecoveryPending() const override { return recovery; }

    std::optional<QString> user;
    bool recovery = false;
};

} // namespace quorvane::testing
