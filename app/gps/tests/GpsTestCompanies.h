#pragma once

// Two companies on the real local backend for the GPS area's backend tests (GpsTwoCompanies),
// A with two trucks, B with one. `tag` names the companies and the users.

#include "core/backend/BackendClient.h"
#include "core/backend/BackendErrors.h"
#include "testing/RunTask.h"
#include "core/tests/auth/AccountTestBackend.h"
#include "core/auth/AccountProviders.h"
#include "core/auth/AccountSession.h"
#include "core/auth/AuthProviders.h"
#include "core/backend/SecureKeyValueStore.h"
#include "core/runtime/LocalPreferences.h"
#include "core/shell/AppModules.h"
#include "core/tests/encryption/TestEncryption.h"
#include "gps/tests/GpsBackendCalls.h"
#include "gps/tests/GpsTwoCompanies.h"
#include "gps/GpsModule.h"
#include "gps/tests/GpsScreenContainers.h"
#include "testing/MemoryPreferenceStore.h"
#include "testing/TestSupport.h"

#include <QString>

#include <memory>
#include <optional>

namespace quorvane::testing {

struct GpsTestCompanies : GpsTwoCompanies {
    explicit GpsTestCompanies(const QString& tag) : GpsTwoCompanies(tag, tag)
    {
        truckA = truck(companyA, QStringLiteral("CA1234AB"));
        truckA2 = truck(companyA, QStringLiteral("CA5555AB"));
        truckB = truck(companyB, QStringLiteral("CB1111BB"));
    }

    QString truckA;
    QString truckA2;
    QString truckB;
};

// A user's containers as the application builds them with the GPS module.
struct GpsModuleContainers {
    // With `companyId`, the profile's company too (what the fleet's writes need).
    GpsModuleContainers(BackendClient& client, const QString& userId, const std::optional<QString>& companyId = std::nullopt)
    {
        AppModules modules;
        registerGpsModule(modules);
        // The GPS registry's preferences and secure store, in memory.
        std::vector<ProviderOverride> overrides = gpsScreenAppOverrides(modules, client, encryption, preferences, secrets);
        app = std::make_unique<ProviderContainer>(std::move(overrides), systemClock());
        std::vector<ProviderOverride> accountOverrides{accountUserIdProvider.overrideWithValue(userId)};
        if (companyId)
            accountOverrides.push_back(profileCompanyIdProvider.overrideWithValue(companyId));
        account = std::make_unique<ProviderContainer>(*app, ProviderScope::account, std::move(accountOverrides));
    }

    TestEncryption encryption;
    MemoryPreferenceStore preferences;
    MemorySecureKeyValueStore secrets;
    std::unique_ptr<ProviderContainer> app;
    std::unique_ptr<ProviderContainer> account;
};

} // namespace quorvane::testing
