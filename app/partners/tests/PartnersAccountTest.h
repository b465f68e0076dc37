#pragma once

// A signed-in owner of a fresh company on the local backend, with the fake place search behind
// the account's places client and the fake tile server behind its maps: the common ground of the
// partners screen tests.

#include "core/auth/AccountSession.h"
#include "core/auth/AuthProviders.h"
#include "core/backend/AuthClient.h"
#include "core/tests/auth/AccountTestBackend.h"
#include "core/tests/ui/UiTestSupport.h"
#include "core/ui/MapTileSource.h"
#include "domain/customers/CustomerDataProviders.h"
#include "partners/api/PlacesProviders.h"
#include "testing/FakeHttpServer.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"
#include "testing/fakes/PlacesFake.h"
#include "testing/fakes/TileFake.h"

#include <gtest/gtest.h>

namespace quorvane::testing {

class PartnersAccountTest : public ::testing::Test {
protected:
    // `accountOverrides` stand in for the account's providers besides the user and customers.
    void signIn(const QString& companyName, const QString& emailPrefix, std::vector<ProviderOverride> accountOverrides = {})
    {
        ensureFonts();
        companyId = seed.createCompany(companyName);
        userId = seed.signInMember(*client, companyId, emailPrefix);
        std::vector<ProviderOverride> list = appOverrides;
        list.insert(list.end(), {overrideBackendClient(*client),
            placesSettingsProvider.overrideWithValue(PlacesSettings{places.baseUrl(), QString::fromLatin1(PlacesFake::kKey)}),
            mapTileSettingsProvider.overrideWithValue(tileSettings())});
        app = std::make_unique<ProviderContainer>(std::move(list), appClock ? *appClock : testing::systemClock());
        accountOverrides.push_back(accountUserIdProvider.overrideWithValue(userId));
        accountOverrides.push_back(overrideCustomersRepository());
        account = std::make_unique<ProviderContainer>(*app, ProviderScope::account, std::move(accountOverrides));
    }

    MapTileSettings tileSettings() const
    {
        MapTileSettings settings;
        settings.host = tilesFake.host();
        return settings;
    }

    // Put before the application container's own overrides by signIn (what other areas' modules
    // add to the screens under test).
    std::vector<ProviderOverride> appOverrides;
    // The containers' clock when set before signIn (a test's manual clock), else the system's.
    Clock* appClock = nullptr;
    AccountSeed seed;
    FakeHttpServer places;
    PlacesFake placesFake{places};
    TileFake tilesFake{places};
    std::unique_ptr<BackendClient> client = newBackendClient();
    std::unique_ptr<ProviderContainer> app;
    std::unique_ptr<ProviderContainer> account;
    QString companyId;
    QString userId;
};

} // namespace quorvane::testing
