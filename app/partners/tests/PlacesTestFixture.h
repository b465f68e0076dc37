#pragma once

// The fake place search on 127.0.0.1 with the client and the stop-address validator over it.

#include "core/backend/NetworkHttpClient.h"
#include "partners/api/StopAddressValidator.h"
#include "partners/api/PlacesClient.h"
#include "testing/FakeHttpServer.h"
#include "testing/ManualClock.h"
#include "testing/fakes/PlacesFake.h"

namespace quorvane::testing {

struct PlacesFixture {
    FakeHttpServer server;
    PlacesFake fake{server};
    ManualClock clock;
    PlacesClient places{std::make_shared<NetworkHttpClient>(), clock, server.baseUrl(), QString::fromLatin1(PlacesFake::kKey)};
    StopAddressValidator validator{places};
};

} // namespace quorvane::testing
