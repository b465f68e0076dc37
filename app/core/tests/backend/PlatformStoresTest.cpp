#include "core/backend/KeychainSecureKeyValueStore.h"
#include "core/backend/SettingsPreferenceKeyValueStore.h"
#include "core/tests/backend/TestPrinters.h"
#include "testing/RunTask.h"
#include "testing/TempDir.h"

#include <QSettings>
#include <QUuid>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using testing::runTask;

TEST(PlatformStores, PreferencesReadTextsAndDeleteOnlyWhatIsThere)
{
    testing::TempDir dir;
    QSettings settings(dir.filePath("prefs.ini"), QSettings::IniFormat);
    settings.setValue("sb-abc-auth-token", "session");
    settings.setValue("not-a-text", QStringList{"a", "b"});
    SettingsPreferenceKeyValueStore store(settings);
    EXPECT_EQ(runTask(store.read("sb-abc-auth-token")), "session");
    EXPECT_EQ(runTask(store.read("absent")), std::nullopt);
    EXPECT_THROW(runTask(store.read("not-a-text")), std::runtime_error);
    EXPECT_TRUE(runTask(store.remove("sb-abc-auth-token")));
    EXPECT_TRUE(runTask(store.remove("absent")));
    settings.sync();
    EXPECT_FALSE(QSettings(dir.filePath("prefs.ini"), QSettings::IniFormat).contains("sb-abc-auth-token"));
}

// With a secret service the values go there; without one (CI) they live for this run only. Either
// way the store reads back what it was given and never writes it to a plain file.
TEST(PlatformStores, SecureStoreRoundTripWithOrWithoutASecretService)
{
    KeychainSecureKeyValueStore store(QStringLiteral("quorvane-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces));
    const QString key = QStringLiteral("sb-test-auth-token");
    EXPECT_EQ(runTask(store.read(key)), std::nullopt);
    runTask(store.write(key, "secret session"));
    EXPECT_EQ(runTask(store.read(key)), "secret session");
    EXPECT_TRUE(runTask(store.remove(key)));
    EXPECT_EQ(runTask(store.read(key)), std::nullopt);
    EXPECT_TRUE(runTask(store.remove(key)));
}

} // namespace
} // namespace quorvane
