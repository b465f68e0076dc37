#pragma once

// The backend of the work-order track tests: the server answers at most 200 rows a read, below
// the track store's pages of 500, so that every read must page past the cap.

#include "harness/BackendHarness.h"

namespace quorvane::testing {

inline constexpr int kTrackServerRowCap = 200;

inline backend::testing::BackendHarness& cappedTrackBackend()
{
    static backend::testing::BackendHarness& harness = []() -> backend::testing::BackendHarness& {
        backend::testing::BackendHarness::Options options;
        options.serverArguments = {QStringLiteral("--rest-max-rows"), QString::number(kTrackServerRowCap)};
        return backend::testing::BackendHarness::shared(options);
    }();
    return harness;
}

} // namespace quorvane::testing
