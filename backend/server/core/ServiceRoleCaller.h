#pragma once

#include "core/Caller.h"

namespace quorvane::backend {

// The caller that server-side work runs as: auth bookkeeping, server functions acting on a
// user's behalf, public and signed storage reads, test hooks. It bypasses row-level security,
// so it is used only after the server itself has checked who may do what.
inline const Caller &serviceRoleCaller()
{
    static const Caller caller = [] {
        Caller c;
        c.role = Caller::Role::ServiceRole;
        c.claims = nlohmann::json{{"role", "service_role"}};
        c.claimsJson = R"({"role":"service_role"})";
        return c;
    }();
    return caller;
}

} // namespace quorvane::backend
