// The scoped GPS credential store over in-memory preferences and secrets: its keys, the scope
// refusal, the corrupt-list and mismatch rules, the serialised list edits, and the one removal of
// the earlier layout (interrupted, resumed, once for two stores).

#include "core/models/RecordJson.h"
#include "core/runtime/Json.h"
#include "core/runtime/WorkerThread.h"
#include "domain/catalogue/DomainErrors.h"
#include "gps/accounts/GpsCredentialStore.h"
#include "testing/ManualClock.h"
#include "testing/MemoryPreferenceStore.h"
#include "testing/RunTask.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

// Secrets in memory; deletes can be refused, and every operation can be made to wait on the clock.
class TestSecrets final : public SecureKeyValueStore {
public:
    explicit TestSecrets(Clock& clock) : m_clock(clock) {}
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        // The wait comes before the map is looked at, here and in the other operations, so each
        // acts on the values as they are when the wait ends.
        co_await pause();
        if (values.contains(key))
            co_return values.value(key);
        co_return std::nullopt;
    }
    QCoro::Task<void> write(QString key, QString value) override
    {
        co_await pause();
        if (failWrites)
            throw std::runtime_error("keychain locked");
        values.insert(key, value);
    }
    QCoro::Task<bool> remove(QString key) override
    {
        co_await pause();
        // Attempts are logged even when refused, so a test that counts the deletions of a later
        // run must clear this list first.
        removed.append(key);
        if (refuseRemovals)
            co_return false;
        values.remove(key);
        // Also true for a key that was not there: only a refusal reports false.
        co_return true;
    }
    QHash<QString, QString> values;
    QStringList removed;
    bool failWrites = false;
    bool refuseRemovals = false;
    std::chrono::milliseconds delay{0};

private:
    QCoro::Task<void> pause()
    {
        // With no delay the operation never touches the clock, so `runTask` can finish it alone.
        // With a delay, the test has to move the clock while the call waits.
        if (delay.count() > 0)
            co_await m_clock.sleep(delay);
    }
    Clock& m_clock;
};

// Stores made from one fixture share its preferences and secrets, so a second store stands for the
// next start or another account. The clock must stay above `secrets`, which is built with it.
struct StoreFixture {
    testing::ManualClock clock;
    testing::MemoryPreferenceStore preferences;
    TestSecrets secrets{clock};
    bool member = true;

    // The default scope is what `gpsStorageScopeKey` gives for company "c 1" and user "u1", with
    // the space already encoded.
    std::unique_ptr<GpsCredentialStore> store(const QString& scope = u"company_c%201.user_u1"_s)
    {
        // Membership is asked through `this` at each check, so flipping `member` affects stores
        // that already exist. The fixture must outlive them.
        return std::make_unique<GpsCredentialStore>(scope, [this] { return member; }, preferences.factory(), secrets, clock);
    }
};

GpsAccount account(const char* id, GpsProvider provider = GpsProvider::rangeGps, const char* username = "driver")
{
    GpsAccount a;
    a.id = QString::fromLatin1(id);
    a.provider = provider;
    a.username = QString::fromLatin1(username);
    a.label = u"Main"_s;
    a.isEnabled = true;
    return a;
}

GpsCredentials credentials(const char* id, const char* username, const char* password)
{
    GpsCredentials c;
    c.accountId = QString::fromLatin1(id);
    c.username = QString::fromLatin1(username);
    c.password = QString::fromLatin1(password);
    return c;
}

TEST(GpsCredentialStore, KeysCarryTheEncodedScope)
{
    // Each id is encoded before it is joined: the slash in "u/1" becomes %2F and the space in "c
    // 1" becomes %20.
    EXPECT_EQ(gpsStorageScopeKey(u"u/1"_s, u"c 1"_s), u"company_c%201.user_u%2F1"_s);
    EXPECT_EQ(gpsStorageScopeKey(u"u1"_s, std::nullopt), u"guest"_s);
    EXPECT_EQ(gpsStorageScopeKey(u""_s, u"c1"_s), u"guest"_s);
    // Encoding works on UTF-8 bytes, so é becomes two escapes, %C3%A9.
    EXPECT_EQ(encodeUriComponent(u"a-b_c.d!e~f*g'h(i)j k/é"_s), u"a-b_c.d!e~f*g'h(i)j%20k%2F%C3%A9"_s);
    EXPECT_EQ(GpsCredentialStore::gpsCredentialKey(u"company_c.user_u"_s, GpsProvider::advanceGps, u"id 1"_s),
        u"gps_v2_cred.company_c.user_u.advanceGps.id%201"_s);

    StoreFixture f;
    auto store = f.store();
    // The account must be stored before its credentials. `credentials` sets no provider, yet the
    // secret's key and body carry rangeGps, which is the stored account's.
    testing::runTask(store->upsertAccount(account("acc-1")));
    testing::runTask(store->saveCredentials(credentials("acc-1", "driver", "s3cret")));
    testing::runTask(store->addAutoLoginAccount(u"acc-1"_s));
    // Metadata only in the preferences, the password only in the secure storage.
    const QString metadata = f.preferences.values.value(u"gps_v2_accounts_metadata.company_c%201.user_u1"_s).toString();
    EXPECT_TRUE(metadata.contains(u"acc-1"_s));
    // Goes through every preference, not just the account list, so a password copied to another
    // key would show up too.
    for (const QVariant& value : f.preferences.values)
        EXPECT_FALSE(value.toString().contains(u"s3cret"_s));
    // The scope goes into the key as it stands: its %20 is not encoded a second time into %2520.
    const QString secret = f.secrets.values.value(u"gps_v2_cred.company_c%201.user_u1.rangeGps.acc-1"_s);
    EXPECT_EQ(parseJson(secret.toUtf8()), (Json{{"username", "driver"}, {"password", "s3cret"}, {"provider", "rangeGps"}}));
    EXPECT_EQ(testing::runTask(store->readCredentials(u"acc-1"_s, u"driver"_s))->password, u"s3cret"_s);
    EXPECT_EQ(credentials("a", "b", "c").toString(), u"GpsCredentials(accountId: a, username: b, password: ****)"_s);
}

TEST(GpsCredentialStore, AnInactiveScopeReadsEmptyAndRefusesWrites)
{
    for (const QString& scope : {u"guest"_s, u"company_c1"_s, u"company_c1.user_u1"_s}) {
        StoreFixture f;
        // For the first two scopes membership holds, so they are inactive because they do not name
        // both a company and a user. The third names both and fails on membership alone.
        f.member = scope != u"company_c1.user_u1"_s ? true : false;
        auto store = f.store(scope);
        EXPECT_FALSE(store->isScopeActive()) << scope.toStdString();
        EXPECT_TRUE(testing::runTask(store->loadAccounts()).isEmpty());
        EXPECT_TRUE(testing::runTask(store->readAutoLoginAccountIds()).isEmpty());
        // An inactive scope answers that automatic login is disabled, so a caller that asks will
        // not log in on its behalf.
        EXPECT_TRUE(testing::runTask(store->isAutoLoginDisabled()));
        EXPECT_FALSE(testing::runTask(store->readCredentials(u"a"_s, u"b"_s)));
        EXPECT_THROW(testing::runTask(store->upsertAccount(account("a"))), GpsCredentialStorageUnavailableException);
        EXPECT_THROW(testing::runTask(store->saveCredentials(credentials("a", "driver", "x"))),
            GpsCredentialStorageUnavailableException);
        EXPECT_THROW(testing::runTask(store->setAutoLoginDisabled(true)), GpsCredentialStorageUnavailableException);
        testing::runTask(store->addAutoLoginAccount(u"a"_s)); // changes nothing
        // Not only are the edits refused: the removal of the earlier layout has not written its
        // marker either, so an inactive scope leaves no trace.
        EXPECT_TRUE(f.preferences.values.isEmpty());
        EXPECT_TRUE(f.secrets.values.isEmpty());
    }

    // The scope ending while a secret is written: it is taken back and the save fails.
    StoreFixture f;
    auto store = f.store();
    // Done before the delay is set, so that only the save below has to wait.
    testing::runTask(store->upsertAccount(account("acc-1")));
    f.secrets.delay = 1s;
    // The task starts at once and stops inside the secure storage. Membership ends on the next
    // line, after the save was let in but before the secret is written.
    auto saving = store->saveCredentials(credentials("acc-1", "driver", "late"));
    f.member = false;
    // The write takes one second and taking it back needs another delayed operation, so a single
    // step of the clock would not be enough.
    f.clock.advance(1s);
    f.clock.advance(1s);
    f.clock.advance(1s);
    EXPECT_THROW(testing::runTask(std::move(saving)), GpsCredentialStorageUnavailableException);
    EXPECT_TRUE(f.secrets.values.isEmpty());
    // Being disposed is final. Membership is back and acc-1 is still in the preferences, yet the
    // store goes on reading as empty.
    store->markDisposed();
    f.member = true;
    EXPECT_TRUE(testing::runTask(store->loadAccounts()).isEmpty());
}

// The store ends with the account's GPS registry while a secret is read, written or removed; the
// secure storage then answers: the call fails with OwnerGoneError, a password written meanwhile is
// taken back, and nothing of the ended store is touched.
TEST(GpsCredentialStore, ACallWhoseStoreEndedWhileASecretWaitedTouchesNothingOfIt)
{
    using Call = std::function<QCoro::Task<void>(GpsCredentialStore&)>;
    // Each case starts with one secret, that of acc-1. Saving for acc-2 must leave just that one,
    // since the late password is taken back, and reading changes nothing. Deleting and forgetting
    // end with none: the removal already under way still goes through after the store is gone.
    const struct {
        const char* what;
        Call call;
        // The secrets left afterwards.
        int secretsLeft;
    } cases[] = {
        {"a password saved", [](GpsCredentialStore& store) { return store.saveCredentials(credentials("acc-2", "driver", "late")); }, 1},
        {"a password read",
            [](GpsCredentialStore& store) -> QCoro::Task<void> { co_await store.readCredentials(u"acc-1"_s, u"driver"_s); }, 1},
        {"a password deleted", [](GpsCredentialStore& store) { return store.deleteCredentials(u"acc-1"_s); }, 0},
        {"an account forgotten", [](GpsCredentialStore& store) { return store.forgetAccount(u"acc-1"_s); }, 0},
    };
    for (const auto& c : cases) {
        StoreFixture f;
        auto store = f.store();
        testing::runTask(store->upsertAccount(account("acc-1")));
        // The save case writes for acc-2, so its password has a key of its own and acc-1's is
        // there to be counted afterwards.
        testing::runTask(store->upsertAccount(account("acc-2")));
        testing::runTask(store->saveCredentials(credentials("acc-1", "driver", "pw")));
        // Set only once the setup is done; before that, `runTask` would wait on a clock that
        // nothing moves.
        f.secrets.delay = 1s;
        bool gone = false;
        // The closure dies at the end of this statement while its coroutine goes on, so it
        // captures nothing and gets the task and the flag as parameters, which live in the
        // coroutine's frame. Any exception other than `OwnerGoneError` passes through and fails
        // the test when the task is collected.
        auto waiting = [](QCoro::Task<void> task, bool* gone) -> QCoro::Task<void> {
            try {
                co_await std::move(task);
            } catch (const OwnerGoneError&) {
                *gone = true;
            }
        }(c.call(*store), &gone);
        // The store is destroyed while its call is suspended in the secure storage. When the call
        // wakes, it must not read any member of it.
        store.reset();
        // Several steps, because a call can have a second delayed operation after the first, such
        // as taking back the password it wrote.
        for (int i = 0; i < 5; ++i) {
            f.clock.advance(1s);
            QCoreApplication::processEvents();
        }
        testing::runTask(std::move(waiting));
        EXPECT_TRUE(gone) << c.what;
        EXPECT_EQ(f.secrets.values.size(), c.secretsLeft) << c.what;
    }
}

TEST(GpsCredentialStore, ListsAndCredentialsFollowTheirRules)
{
    StoreFixture f;
    auto store = f.store();
    testing::runTask(store->upsertAccount(account("acc-1", GpsProvider::advanceGps)));
    testing::runTask(store->saveCredentials(credentials("acc-1", "driver", "pw")));
    // The same id stored as another provider no longer matches the secret.
    testing::runTask(store->upsertAccount(account("acc-1", GpsProvider::rangeGps)));
    // The secret sits under the key of the new provider, so it is found, but its body still names
    // advanceGps. That disagreement must give no credentials, although the user name and password
    // are in order.
    f.secrets.values.insert(u"gps_v2_cred.company_c%201.user_u1.rangeGps.acc-1"_s,
        QString::fromUtf8(dumpJson(Json{{"username", "driver"}, {"password", "pw"}, {"provider", "advanceGps"}})));
    EXPECT_FALSE(testing::runTask(store->readCredentials(u"acc-1"_s, u"driver"_s)));
    EXPECT_FALSE(testing::runTask(store->readCredentials(u"acc-1"_s, u"someone"_s)));

    // Two stored entries with one id and user name: none.
    Json twice = Json::array({records::toJson(account("dup")), records::toJson(account("dup"))});
    // Written straight into the preferences, past the store. The store reads the list anew for
    // each call, as the later loads in this test show, so the same store can be used throughout.
    f.preferences.values.insert(u"gps_v2_accounts_metadata.company_c%201.user_u1"_s, QString::fromUtf8(dumpJson(twice)));
    EXPECT_FALSE(testing::runTask(store->readCredentials(u"dup"_s, u"driver"_s)));
    // A list saved with snake-case keys still reads; saved again, the keys are the field names.
    const QString listKey = u"gps_v2_accounts_metadata.company_c%201.user_u1"_s;
    const Json earlier = Json::array({Json{{"id", "old"}, {"provider", "eurowag"}, {"username", "fleet"}, {"label", "Old"},
        {"is_default", false}, {"is_enabled", false}, {"last_login", "2026-12-01T08:00:00Z"}, {"created_at", nullptr}}});
    f.preferences.values.insert(listKey, QString::fromUtf8(dumpJson(earlier)));
    const QList<GpsAccount> kept = testing::runTask(store->loadAccounts());
    ASSERT_EQ(kept.size(), 1);
    EXPECT_FALSE(kept[0].isEnabled);
    EXPECT_EQ(kept[0].lastLogin, Instant::parseIso(u"2026-12-01T08:00:00Z"));
    // Adding one account writes the whole list again, so the entry read from snake-case keys is
    // converted along with it.
    testing::runTask(store->upsertAccount(account("new")));
    const Json saved = parseJsonOrDiscarded(f.preferences.values.value(listKey).toString().toUtf8());
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_TRUE(saved[0].contains("isEnabled") && saved[0].contains("lastLogin") && !saved[0].contains("is_enabled"));
    // The false must survive the change of key name; an entry whose old key was ignored could come
    // back enabled.
    EXPECT_FALSE(saved[0]["isEnabled"].get<bool>());
    // An unknown provider value makes the whole list empty.
    Json corrupt = Json::array({records::toJson(account("a"))});
    // The entry is valid in every other field, so the provider alone is what empties the list.
    corrupt[0]["provider"] = "gpsPlus";
    f.preferences.values.insert(u"gps_v2_accounts_metadata.company_c%201.user_u1"_s, QString::fromUtf8(dumpJson(corrupt)));
    EXPECT_TRUE(testing::runTask(store->loadAccounts()).isEmpty());

    const QString autoKey = u"gps_v2_auto_login_account_ids.company_c%201.user_u1"_s;
    // The account list is still unreadable here, and the automatic logins work all the same: they
    // have a key of their own and do not depend on it.
    testing::runTask(store->addAutoLoginAccount(u"a"_s));
    testing::runTask(store->addAutoLoginAccount(u"b"_s));
    testing::runTask(store->addAutoLoginAccount(u"a"_s));
    // Adding "a" a second time neither repeats it nor moves it: the order is that of the first
    // additions.
    EXPECT_EQ(testing::runTask(store->readAutoLoginAccountIds()), (QStringList{u"a"_s, u"b"_s}));
    testing::runTask(store->removeAutoLoginAccount(u"a"_s));
    testing::runTask(store->removeAutoLoginAccount(u"b"_s));
    // Removing the last id removes the key itself instead of storing an empty list. Switching the
    // disabled flag off below does the same with its key.
    EXPECT_FALSE(f.preferences.values.contains(autoKey));
    testing::runTask(store->setAutoLoginDisabled(true));
    EXPECT_TRUE(testing::runTask(store->isAutoLoginDisabled()));
    testing::runTask(store->setAutoLoginDisabled(false));
    EXPECT_FALSE(f.preferences.values.contains(u"gps_v2_auto_login_disabled.company_c%201.user_u1"_s));
    EXPECT_FALSE(testing::runTask(store->isAutoLoginDisabled()));
}

TEST(GpsCredentialStore, QuickConnectsKeepEveryAccount)
{
    StoreFixture f;
    auto store = f.store();
    testing::runTask(store->loadAccounts()); // the upgrade is behind us
    f.secrets.delay = 1s;
    // The two edits would each read the list before the other wrote it.
    auto first = store->upsertAccount(account("acc-1"));
    // All four edits start before the clock moves. If they were not run one after another, this
    // one could save a list without acc-1 and drop the account just added.
    auto second = store->upsertAccount(account("acc-2"));
    auto third = store->addAutoLoginAccount(u"acc-1"_s);
    auto fourth = store->addAutoLoginAccount(u"acc-2"_s);
    for (int i = 0; i < 10; ++i) {
        f.clock.advance(1s);
        QCoreApplication::processEvents();
    }
    // Collecting each task also brings out any exception it ended with, which the clock loop would
    // not show.
    testing::runTask(std::move(first));
    testing::runTask(std::move(second));
    testing::runTask(std::move(third));
    testing::runTask(std::move(fourth));
    f.secrets.delay = 0ms;
    const QList<GpsAccount> stored = testing::runTask(store->loadAccounts());
    ASSERT_EQ(stored.size(), 2);
    // The second place shows that the edits were applied in the order they were asked for.
    EXPECT_EQ(stored[1].id, u"acc-2"_s);
    EXPECT_EQ(testing::runTask(store->readAutoLoginAccountIds()), (QStringList{u"acc-1"_s, u"acc-2"_s}));
}

TEST(GpsCredentialStore, TheEarlierLayoutIsRemovedOnceAndResumedAfterAnInterruption)
{
    StoreFixture f;
    Json legacyAccounts = Json::array({records::toJson(account("old-1")), records::toJson(account("old-2"))});
    // The old secrets can be found only through this list: their keys are made of an account id
    // from it and the user suffix, as in gps_cred_old-1_u1.
    f.preferences.values.insert(u"gps_accounts_metadata_u1"_s, QString::fromUtf8(dumpJson(legacyAccounts)));
    f.preferences.values.insert(u"gps_cred_stray"_s, u"x"_s);
    f.preferences.values.insert(u"gps_auto_login_ids"_s, u"[]"_s);
    f.preferences.values.insert(u"gps_encryption_key"_s, u"k"_s);
    // Has nothing to do with GPS and must come through the removal unchanged.
    f.preferences.values.insert(u"theme"_s, u"dark"_s);
    f.secrets.values.insert(u"gps_cred_old-1_u1"_s, u"p1"_s);
    f.secrets.values.insert(u"gps_cred_old-2_u1"_s, u"p2"_s);

    // Interrupted: the secure storage refuses a deletion.
    f.secrets.refuseRemovals = true;
    auto first = f.store();
    EXPECT_TRUE(testing::runTask(first->loadAccounts()).isEmpty());
    // The old list is already gone although its secrets are not. From here on the pending keys are
    // the only record of what is left to delete, so they must stay until the deletions succeed,
    // and the done marker must not be set.
    EXPECT_FALSE(f.preferences.values.contains(u"gps_accounts_metadata_u1"_s));
    EXPECT_FALSE(f.preferences.values.contains(u"gps_storage_upgrade_v2"_s));
    const QString pending = f.preferences.values.value(u"gps_v2_legacy_deletion_keys"_s).toString();
    EXPECT_TRUE(pending.contains(u"gps_cred_old-1_u1"_s) && pending.contains(u"gps_cred_stray"_s));
    EXPECT_EQ(f.preferences.values.value(u"theme"_s).toString(), u"dark"_s);

    // Resumed by the next start from the pending list; then marked done.
    f.secrets.refuseRemovals = false;
    f.secrets.removed.clear();
    // The delay keeps the first store's removal open while the second store starts, so the two
    // truly overlap.
    f.secrets.delay = 1s;
    auto a = f.store();
    // Another company and user, but the same preferences and secrets: the removal belongs to the
    // whole storage, not to one scope.
    auto b = f.store(u"company_c2.user_u2"_s);
    auto loadA = a->loadAccounts();
    auto loadB = b->loadAccounts();
    for (int i = 0; i < 10; ++i) {
        f.clock.advance(1s);
        QCoreApplication::processEvents();
    }
    testing::runTask(std::move(loadA));
    testing::runTask(std::move(loadB));
    EXPECT_FALSE(f.secrets.values.contains(u"gps_cred_old-1_u1"_s));
    EXPECT_FALSE(f.secrets.values.contains(u"gps_cred_old-2_u1"_s));
    // The three are the two listed accounts and the stray key. Had each store done the removal by
    // itself, there would be six.
    EXPECT_EQ(f.secrets.removed.size(), 3); // once, not once per store
    EXPECT_EQ(f.preferences.values.value(u"gps_storage_upgrade_v2"_s).toString(), u"true"_s);
    // The pending list goes once everything in it is deleted; the marker alone then tells later
    // stores that there is nothing left to do.
    EXPECT_FALSE(f.preferences.values.contains(u"gps_v2_legacy_deletion_keys"_s));
    f.secrets.removed.clear();
    // The temporary store lives to the end of the statement, so the load finishes before it is
    // destroyed. The one-second delay is still set and the clock stands still, so a load that
    // touched the secure storage could not end here.
    testing::runTask(f.store()->loadAccounts());
    EXPECT_TRUE(f.secrets.removed.isEmpty());
}

} // namespace
} // namespace quorvane
