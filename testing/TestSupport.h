#pragma once

#include "core/runtime/Instant.h"

#include <QString>

namespace quorvane::testing {

// The source tree's root, for fixtures kept beside the tests.
QString sourceDir();

// The instant an ISO-8601 text names; the text is the test's own and must be valid.
Instant utc(const char* iso);

} // namespace quorvane::testing
