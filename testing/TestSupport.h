#pragma once

#include "core/runtime/Instant.h"

#include <QString>

namespace quorvane::testing {

// The source tree's root, for fixtures kept beside the tests ($QUORVANE_SOURCE_DIR, otherwise the
// checkout the build folder records); throws std::runtime_error when neither is known.
QString sourceDir();

// The instant an ISO-8601 text names; the text is the test's own and must be valid.
Instant utc(const char* iso);

} // namespace quorvane::testing
