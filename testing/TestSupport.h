#pragma once

#include <QString>

namespace quorvane::testing {

// The source tree's root, for fixtures kept beside the tests.
QString sourceDir();

} // namespace quorvane::testing
