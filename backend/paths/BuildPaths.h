#pragma once

#include <QString>

// The paths a build records in quorvane-paths.txt of its build folder. A program of the build finds
// that file in its own folder or the nearest one above it, wherever it is run from.
namespace quorvane::buildpaths {

// The path recorded under `key`: "source" (the checkout the build was configured from) or "backend"
// (the build's quorvane-backend program). Empty when there is none, with *error saying why.
QString recordedPath(const QString &key, QString *error = nullptr);

// The checkout: $QUORVANE_SOURCE_DIR when it is set, otherwise the recorded "source".
QString sourceDir(QString *error = nullptr);

} // namespace quorvane::buildpaths
