/*
 * Builds a provider container whose preference store and release host are overridden with test
 * values, then reads the locale, theme mode, release host and update controller through it. Stored
 * preferences must show up in the controllers even though writes are set to fail. The default
 * release origin is checked apart from the container.
 */
#include "core/shell/ShellProviders.h"
#include "testing/ManualClock.h"
#include "testing/MemoryPreferenceStore.h"
#include "testing/ExpectedWarnings.h"

#include <gtest/gtest.h>

using namespace quorvane;
using namespace quorvane::testing;

TEST(ShellProviders, ControllersLoadFromTheOverriddenStore)
{
    // The failures it drives are logged where they are handled.
    const quorvane::testing::ExpectedWarning expectedWarning(QStringLiteral("Could not migrate theme preference"));
    auto store = std::make_shared<MemoryPreferenceStore>();
    store->values.insert("app_locale", "bg");
    store->values.insert("is_dark_mode", true);
    store->failWrites = true; // the migration cannot be stored: the mode stays all the same
    ManualClock clock;
    {
        // The container lives in its own block, so it is destroyed while the clock it was given
        // still exists; the store and clock are declared outside for that.
        ProviderContainer container({preferenceStoreProvider.overrideWithValue(std::shared_ptr<PreferenceStore>(store)),
                                     releaseHostProvider.overrideWithValue(ReleaseHost("http://127.0.0.1:9"))},
                                    clock);
        EXPECT_EQ(container.read(appLocaleProvider).language(), Language::bulgarian);
        EXPECT_EQ(container.read(themeModeProvider).mode(), ThemeMode::dark);
        EXPECT_TRUE(container.read(releaseHostProvider).isAllowedReleaseUrl(QUrl("http://127.0.0.1:9/x")));
        AppUpdateController& update = container.read(appUpdateControllerProvider);
        EXPECT_FALSE(update.isDisposed());
        EXPECT_EQ(update.state(), AppUpdateState{});
    }
    EXPECT_TRUE(ReleaseHost(defaultReleaseHostOrigin()).isValid());
    EXPECT_TRUE(defaultReleaseHostOrigin().startsWith("https://"));
}
