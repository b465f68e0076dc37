#include "core/backend/AbsenceRecordingSecureStore.h"
#include "core/backend/KeychainSecureKeyValueStore.h"
#include "core/backend/SettingsPreferenceKeyValueStore.h"
#include "core/tests/backend/FakeKeyValueStores.h"
#include "core/tests/backend/TestPrinters.h"
#include "testing/RunTask.h"
#include "testing/TempDir.h"

#include <QFile>
#include <QSettings>
#include <QUuid>

#include <functional>
#include <memory>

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

// The plain record of the keys the secure storage does not hold, over two starts: what the first
// did (and whether it ended, its settings saved, or was killed after its last step) decides whether
// the next start asks the secure storage, and it always reads what the secure storage holds.
TEST(PlatformStores, AKeyIsReadWithoutTheSecretServiceOnlyWhileItIsKnownAbsent)
{
    using testing::FakeSecureStore;
    const QString key = QStringLiteral("sb-abc-auth-token");
    struct Case {
        const char* name;
        std::function<void(AbsenceRecordingSecureStore&, FakeSecureStore&, QSettings&)> firstStart;
        bool firstStartEnded;
        bool nextStartAsks;
        std::optional<QString> nextStartReads;
    };
    const auto readIt = [key](AbsenceRecordingSecureStore& store, FakeSecureStore&, QSettings&) { runTask(store.read(key)); };
    const std::vector<Case> cases{
        {"nothing was ever stored", readIt, true, false, std::nullopt},
        {"an earlier installation stored a session",
         [&](AbsenceRecordingSecureStore&, FakeSecureStore& secure, QSettings&) { secure.values.insert(key, "old"); }, true, true,
         QStringLiteral("old")},
        {"a session written where an earlier start had found none, the start killed right after",
         [&](AbsenceRecordingSecureStore& store, FakeSecureStore& secure, QSettings& settings) {
             readIt(store, secure, settings);
             settings.sync(); // as the earlier start left it
             runTask(store.write(key, "s"));
         },
         false, true, QStringLiteral("s")},
        {"a session written and removed",
         [&](AbsenceRecordingSecureStore& store, FakeSecureStore& secure, QSettings& settings) {
             readIt(store, secure, settings);
             runTask(store.write(key, "s"));
             EXPECT_TRUE(runTask(store.remove(key)));
         },
         true, false, std::nullopt},
        {"a delete the secure storage refused",
         [&](AbsenceRecordingSecureStore& store, FakeSecureStore& secure, QSettings&) {
             runTask(store.write(key, "s"));
             secure.refuseDeletes = true;
             EXPECT_FALSE(runTask(store.remove(key)));
             secure.refuseDeletes = false;
         },
         true, true, QStringLiteral("s")},
        {"a read that failed is no absence",
         [&](AbsenceRecordingSecureStore& store, FakeSecureStore& secure, QSettings&) {
             secure.failReads = true;
             EXPECT_THROW(runTask(store.read(key)), std::runtime_error);
             secure.failReads = false;
         },
         true, true, std::nullopt},
        {"a write that failed after the record was dropped",
         [&](AbsenceRecordingSecureStore& store, FakeSecureStore& secure, QSettings& settings) {
             readIt(store, secure, settings);
             secure.failWrites = true;
             EXPECT_THROW(runTask(store.write(key, "s")), std::runtime_error);
             secure.failWrites = false;
         },
         true, true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TempDir dir;
        const QString file = dir.filePath("prefs.ini");
        FakeSecureStore secure; // the platform's keychain, which outlives both starts
        auto firstSettings = std::make_unique<QSettings>(file, QSettings::IniFormat);
        {
            AbsenceRecordingSecureStore first(secure, *firstSettings);
            c.firstStart(first, secure, *firstSettings);
        }
        // A killed start leaves only what it had written to disk.
        QString nextFile = file;
        if (c.firstStartEnded) {
            firstSettings.reset();
        } else {
            nextFile = dir.filePath("after-kill.ini");
            QFile::copy(file, nextFile);
        }
        QSettings nextSettings(nextFile, QSettings::IniFormat);
        AbsenceRecordingSecureStore next(secure, nextSettings);
        const int readsBefore = secure.reads;
        EXPECT_EQ(runTask(next.read(key)), c.nextStartReads);
        EXPECT_EQ(secure.reads != readsBefore, c.nextStartAsks);
    }
}

} // namespace
} // namespace quorvane
