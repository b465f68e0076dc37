#pragma once

namespace quorvane {

class AccountSession;
class AppRouter;

// What the fleet screens are built with: the signed-in account (its container holds the lists,
// filters and repositories) and the router they navigate with.
struct FleetScreenContext {
    AccountSession* account = nullptr;
    AppRouter* router = nullptr;
};

} // namespace quorvane
