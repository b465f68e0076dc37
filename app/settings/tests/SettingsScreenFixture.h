#pragma once

// The settings screen's test fixture: a company, its owner signed in against the real local
// backend, the account's provider containers and the pictures of screens in both themes and
// languages. Its members are defined in SettingsScreenFixture.cpp, compiled once for the files
// that use it instead of in each of them.

#include "core/auth/AccountSession.h"
#include "core/auth/AuthProviders.h"
#include "core/auth/CompanyMemberProviders.h"
#include "core/backend/AppErrorReporter.h"
#include "core/backend/AuthClient.h"
#include "core/backend/BackendErrors.h"
#include "core/backend/BackendHttpChain.h"
#include "core/backend/RealtimeTokenKeeper.h"
#include "core/encryption/CompanyKeyLoader.h"
#include "core/encryption/EncryptionService.h"
#include "core/runtime/FutureProvider.h"
#include "core/shell/AppLocaleController.h"
#include "core/shell/ThemeModeController.h"
#include "core/tests/auth/AccountTestBackend.h"
#include "core/tests/encryption/TestEncryption.h"
#include "core/tests/ui/UiTestSupport.h"
#include "core/util/PreferenceKeys.h"
#include "settings/data/SettingsDataProviders.h"
#include "settings/ui/AuditTrailView.h"
#include "settings/ui/RoutingProviderSetting.h"
#include "settings/ui/SettingsScreen.h"
#include "settings/ui/VatSetupForm.h"
#include "team/api/TeamProviders.h"
#include "testing/FixedClock.h"
#include "testing/ManualClock.h"
#include "testing/MemoryPreferenceStore.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <QDir>
#include <QTest>
#include <QVBoxLayout>

namespace quorvane::testing {

class SettingsScreenTest : public ::testing::Test {
protected:
    SettingsScreenTest();
    ~SettingsScreenTest() override;

    void SetUp() override;

    QString signIn(BackendClient& c, const QString& role, const QString& name);

    void seedCompanyData();

    ProviderContainer& openAccount(BackendClient& c, const QString& user);

    PageContext context(ProviderContainer& container);

    struct Shot {
        SettingsSection section;
        const char* name;
        bool wide;
    };
    // Pictures of each shot in both themes and both languages, to <build>/screenshots.
    void picture(ProviderContainer& container, const QList<Shot>& shots);

    // A screen on `section` filling `window`, shown.
    SettingsScreen* showSection(ProviderContainer& container, SettingsSection section, QWidget& window);

    // A member of the company with a company profile of their own, signed in on `memberClient`;
    // their account opened and loaded.
    ProviderContainer& openMemberAccount();

    // Pictures of the dialog `dialogName` in each theme and language: opened anew by a click on
    // `opener` (it sets its texts when opened) and closed again.
    void dialogPictures(QWidget& window, const char* opener, const char* dialogName, const QString& name);

    // Waits until the account's company profile and bank accounts have loaded.
    void waitForData(ProviderContainer& container);

    // For pictures that show the audit trail: the trail's events happened from `at` on, a second
    // apart in the order they came, and their ids are the test's, not the database's; the owner's
    // client reads `at` plus an hour as now, so that they are today's.
    void fixTheAuditTrail(Instant at);

    testing::AccountSeed seed;
    testing::TestEncryption encryption;
    // The owner's client's clock, which the audit trail reads its today from.
    testing::FixableClock clientClock;
    std::unique_ptr<BackendClient> client = std::make_unique<BackendClient>(
        BackendConfig{QUrl(accountBackend().baseUrl()), QString::fromLatin1(accountBackend().anonKey())},
        buildBackendHttpClient(nullptr, testing::systemClock()), clientClock);
    std::unique_ptr<BackendClient> memberClient;
    testing::MemoryPreferenceStore preferences;
    AppErrorReporter reporter{testing::systemClock()};
    ThemeModeController themeMode{preferences};
    AppLocaleController locale{preferences};
    std::unique_ptr<RealtimeTokenKeeper> keeper;
    std::unique_ptr<ProviderContainer> app;
    std::unique_ptr<ProviderContainer> account;
    QList<std::pair<QString, bool>> navigations;
    // Added to the application container's overrides by openAccount.
    std::vector<ProviderOverride> appOverrides;
    // The clock of the containers openAccount builds; a test that moves time sets a ManualClock.
    Clock* containerClock = &testing::systemClock();
    QString companyId;
    QString userId;
    // How many users this test signed in, for their addresses.
    int signedIn = 0;
};

} // namespace quorvane::testing
