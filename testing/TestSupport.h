#pragma once

#include "core/runtime/Clock.h"
#include "core/runtime/Instant.h"
#include "testing/QtPrinters.h"

#include <QString>

namespace quorvane::testing {

// The source tree's root, for fixtures kept beside the tests ($QUORVANE_SOURCE_DIR, otherwise the
// checkout the build folder records); throws std::runtime_error when neither is known.
QString sourceDir();
// The UTF-8 text of the file at `relative` below the source tree's root; throws
// std::runtime_error when it cannot be read.
QString sourceFileText(const QString& relative);

// The instant an ISO-8601 text names; the text is the test's own and must be valid.
Instant utc(const char* iso);

// The process's system clock, for tests whose other side keeps real time (the local backend's
// tokens and row times, Qt's own timers). A test of rules drives a ManualClock instead.
Clock& systemClock();

// Points the process's user settings at `folder`: XDG_CONFIG_HOME for what reads it, and QSettings
// in both formats, since QSettings reads XDG_CONFIG_HOME once a process (a later test's settings
// would otherwise go to the first one's folder, written again after that test removed it).
void useSettingsFolder(const QString& folder);

} // namespace quorvane::testing
