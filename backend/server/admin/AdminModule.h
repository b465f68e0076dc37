#pragma once

#include "core/Module.h"

namespace quorvane::backend {

// The test and operator hooks under /_standin/: the mail outbox, the server clock, fault
// injection (forced errors, delays, dropped sockets, hidden schema objects), auth settings and
// rate limits, user and SQL seeding, and running a background job once. Every hook needs the
// service key and a loopback peer.
void registerAdminModule(ModuleContext &module);

} // namespace quorvane::backend
