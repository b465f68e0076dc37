#pragma once

#include <QStringList>

namespace quorvane::backend {

// The quorvane-backend program: parses the command line, creates or starts the cluster,
// applies migrations, serves HTTP until SIGINT/SIGTERM, and stops the cluster on the way out.
int runBackendServer(int argc, char **argv);

} // namespace quorvane::backend
