#pragma once

#include "core/Module.h"

#include <nlohmann/json.hpp>

namespace quorvane::backend {

class PgConnection;
class ServerServices;

// Removes the cleared notifications after 7 days and every notification and read mark after 90
// (by the server's clock); {"cleared": n, "aged": n, "reads": n}. Running it again removes nothing more.
nlohmann::json pruneNotifications(ServerServices &services, PgConnection &connection);

// The job "notification-prune", run once an hour.
void registerNotificationsModule(ModuleContext &module);

} // namespace quorvane::backend
