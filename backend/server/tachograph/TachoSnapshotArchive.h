#pragma once

#include <nlohmann/json.hpp>

#include <QDateTime>

#include <chrono>

namespace quorvane::backend {

class PgConnection;
class ServerServices;

// The live snapshots archived as the history of today's date in Europe/Sofia; {"archived": n}.
nlohmann::json archiveTachoSnapshots(ServerServices &services, PgConnection &connection);

// How long from `now` to the next 04:00 in Europe/Sofia (a whole day when it is 04:00 now).
std::chrono::milliseconds untilNextArchive(const QDateTime &now);

} // namespace quorvane::backend
