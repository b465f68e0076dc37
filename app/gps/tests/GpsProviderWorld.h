#pragma once

// The three providers' fakes on 127.0.0.1 and the shared local backend started with their hosts:
// the fakes answer on the test's event loop, the backend reaches them from its own process.

#include "core/tests/auth/AccountTestBackend.h"
#include "testing/FakeHttpServer.h"
#include "testing/fakes/AdvanceGpsFake.h"
#include "testing/fakes/EurowagFake.h"
#include "testing/fakes/RangeGpsFake.h"

namespace quorvane::testing {

struct GpsProviderWorld {
    FakeHttpServer server;
    RangeGpsFake range{server};
    AdvanceGpsFake advance{server};
    EurowagFake eurowag{server};

    GpsProviderWorld()
    {
        backend::testing::BackendHarness::Options options;
        options.serverArguments = {QStringLiteral("--range-gps-host"), range.host().toString(), QStringLiteral("--advance-gps-host"),
            advance.host().toString(), QStringLiteral("--eurowag-host"), eurowag.host().toString(),
            QStringLiteral("--gps-relay-timeout-ms"), QStringLiteral("1500")};
        backend::testing::BackendHarness::shared(options);
    }

    // Kept to the process's end: the fake server must outlive every test.
    static GpsProviderWorld& shared()
    {
        static GpsProviderWorld* instance = new GpsProviderWorld;
        return *instance;
    }
};

} // namespace quorvane::testing
