#pragma once

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;

// At start-up, after the client restored any stored session: a session that expires within 30 s
// is refreshed; one whose refresh token is dead is signed out locally (and, should even that
// fail, the realtime connection falls back to the anonymous key). Any other failure keeps the
// session for the automatic refresh to try later. Never fails.
QCoro::Task<void> checkSessionAtStartup(BackendClient& client);

} // namespace quorvane
