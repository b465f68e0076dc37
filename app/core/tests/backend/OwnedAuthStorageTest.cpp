/*
 * Checks how the session text and the PKCE verifier move out of a preference store into a secure
 * store, and what is served when a step of that move fails. The fakes expose their contents as
 * `values` and have flags that make them refuse or spoil an operation, so a test plants data, sets
 * a flag, runs the storage task to its end with `runTask` and then looks into both maps. The move
 * copies, checks the copy by reading it back and then deletes the source; each failure test breaks
 * one of these steps. Results depend on the order in which flags are set and reads are made,
 * because one store object is often read twice.
 */
#include "core/backend/OwnedAuthStorage.h"
#include "core/runtime/AppErrors.h"
#include "core/tests/backend/FakeKeyValueStores.h"
#include "testing/RunTask.h"

#include "core/tests/backend/TestPrinters.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using testing::FakePreferenceStore;
using testing::FakeSecureStore;
using testing::runTask;

const QString kKey = QStringLiteral("sb-abc-auth-token");
const QString kPlainVerifierKey = QStringLiteral("supabase.auth.token-code-verifier");
// The verifier, unlike the session, has a different name in the secure store: the plain key behind
// the prefix `quorvane.auth.pkce.`.
const QString kSecureVerifierKey = QStringLiteral("quorvane.auth.pkce.supabase.auth.token-code-verifier");

TEST(OwnedAuthStorage, SessionKeyUsesTheFirstHostLabel)
{
    EXPECT_EQ(authSessionStorageKey(QUrl("https://abc.example.co")), "sb-abc-auth-token");
    // A host without a dot is used whole, and neither the scheme nor the port gets into the key.
    EXPECT_EQ(authSessionStorageKey(QUrl("http://localhost:54321")), "sb-localhost-auth-token");
}

// Each test gets a fresh fixture, so `isMigrated()` starts false and both maps start empty.
// `store` has to be declared after the two fakes because it is built from them, and it works on
// these very objects: values planted later are seen by its next read.
class SessionStoreTest : public ::testing::Test {
protected:
    FakePreferenceStore preferences;
    FakeSecureStore secure;
    OwnedSessionStore store{kKey, preferences, secure};

    // The optional keeps "nothing stored" (`std::nullopt`) apart from a stored text.
    std::optional<QString> read() { return runTask(store.readSession()); }
};

TEST_F(SessionStoreTest, ALegacySessionMovesIntoTheSecureStore)
{
    preferences.values.insert(kKey, "session-1");
    EXPECT_EQ(read(), "session-1");
    EXPECT_TRUE(store.isMigrated());
    EXPECT_FALSE(preferences.values.contains(kKey));
    EXPECT_EQ(secure.values.value(kKey), "session-1");
}

TEST_F(SessionStoreTest, AnUnverifiedCopyIsRolledBackAndTheLegacyValueServed)
{
    preferences.values.insert(kKey, "session-1");
    // Makes the read-back check of the copy fail, although the write itself goes through.
    secure.readBackDiffers = true;
    EXPECT_EQ(read(), "session-1");
    // The flag says that the migration ran without an error, not that the text was moved: here it
    // is set while the session still lives in the preferences.
    EXPECT_TRUE(store.isMigrated());
    EXPECT_EQ(preferences.values.value(kKey), "session-1");
    EXPECT_FALSE(secure.values.contains(kKey));

    // A secure store that refuses the write: the same.
    FakePreferenceStore otherPreferences;
    FakeSecureStore failing;
    failing.failWrites = true;
    OwnedSessionStore other(kKey, otherPreferences, failing);
    // Planted after `other` was built, which works because the preferences are consulted at the
    // read and not in the constructor.
    otherPreferences.values.insert(kKey, "session-2");
    EXPECT_EQ(runTask(other.readSession()), "session-2");
}

TEST_F(SessionStoreTest, NothingStoredAndEmptyText)
{
    EXPECT_FALSE(runTask(store.hasSession()));
    EXPECT_EQ(read(), std::nullopt);
    // Planted after a read that found nothing: the earlier miss is not remembered, and the secure
    // store is asked again.
    secure.values.insert(kKey, "");
    EXPECT_TRUE(runTask(store.hasSession()));
    EXPECT_EQ(read(), QString(""));
}

TEST_F(SessionStoreTest, ThePreferenceTextWinsOverTheSecureOne)
{
    // The two texts differ so that the result shows which store was served.
    preferences.values.insert(kKey, "from-preferences");
    secure.values.insert(kKey, "from-secure");
    secure.readBackDiffers = true; // the move fails: both stay
    EXPECT_EQ(read(), "from-preferences");
}

TEST_F(SessionStoreTest, AFailedMigrationFailsTheReadAndIsTriedAgain)
{
    preferences.values.insert(kKey, "session-1");
    // The copy succeeds, but the old text cannot be deleted. This is treated as an error, unlike a
    // failed copy, which is rolled back and still serves the text.
    preferences.refuseDeletes = true;
    try {
        read();
        FAIL() << "a refused delete must fail the read";
    } catch (const StateError& error) {
        EXPECT_EQ(error.message(), "Owned auth-storage deletion failed.");
    }
    // The flag must stay false after the error, otherwise the next read would skip the move and
    // leave the session in the preferences.
    EXPECT_FALSE(store.isMigrated());
    preferences.refuseDeletes = false;
    EXPECT_EQ(read(), "session-1");
    EXPECT_TRUE(store.isMigrated());
    EXPECT_FALSE(preferences.values.contains(kKey));

    // A preference that is not a text fails the read the same way.
    FakePreferenceStore odd;
    odd.values.insert(kKey, 42);
    // `secure` already holds "session-1" from the successful move above, so the throw also shows
    // that a bad preference is not passed over in favour of the secure text.
    OwnedSessionStore oddStore(kKey, odd, secure);
    EXPECT_THROW(runTask(oddStore.readSession()), std::runtime_error);
    EXPECT_FALSE(oddStore.isMigrated());
}

TEST_F(SessionStoreTest, ALegacySecureStoreIsReadLastAndEmptiedByTheMove)
{
    FakeSecureStore legacy;
    legacy.values.insert(kKey, "old-layout");
    // The older secure store is an optional last argument, given by pointer. With the preferences
    // and `secure` both empty for this key, the text can only come from there.
    OwnedSessionStore withLegacy(kKey, preferences, secure, &legacy);
    EXPECT_EQ(runTask(withLegacy.readSession()), "old-layout");
    EXPECT_EQ(secure.values.value(kKey), "old-layout");
    EXPECT_FALSE(legacy.values.contains(kKey));

    // The store built at start-up has none and never asks one.
    const int legacyReads = legacy.reads;
    read();
    EXPECT_EQ(legacy.reads, legacyReads);
}

TEST_F(SessionStoreTest, WriteGoesToTheSecureStoreAndRemoveEmptiesBoth)
{
    runTask(store.writeSession("s"));
    EXPECT_EQ(secure.values.value(kKey), "s");
    EXPECT_FALSE(preferences.values.contains(kKey));

    // `writeSession` leaves the preferences alone, so an old text has to be planted there by hand.
    // Only the secure store refuses its delete, which lets the test see whether the other delete
    // still happens.
    preferences.values.insert(kKey, "old");
    secure.refuseDeletes = true;
    try {
        runTask(store.removeSession());
        FAIL() << "a refused delete must be raised";
    } catch (const StateError& error) {
        EXPECT_EQ(error.message(), "Owned auth-storage deletion failed.");
    }
    // The second delete was attempted all the same.
    EXPECT_FALSE(preferences.values.contains(kKey));
}

class PkceStoreTest : public ::testing::Test {
protected:
    FakePreferenceStore preferences;
    FakeSecureStore secure;
    OwnedAuthStorage storage{QUrl("https://abc.example.co"), preferences, secure};
    // Refers to a store owned by `storage`, so it must be declared after it and is valid only as
    // long as `storage` lives.
    OwnedPkceVerifierStore& pkce = storage.pkceStore();
};

TEST_F(PkceStoreTest, ARecoveryVerifierReadsBackUnchangedWhateverTheKey)
{
    // The key passed by the caller does not choose the slot. Writing under "any-key" lands under
    // `kSecureVerifierKey`, and reading with "another-key" finds it there, so one storage holds
    // one verifier at a time.
    runTask(pkce.write("any-key", "verifier123/passwordRecovery"));
    EXPECT_EQ(secure.values.value(kSecureVerifierKey), "verifier123/passwordRecovery");
    EXPECT_EQ(runTask(pkce.read("another-key")), "verifier123/passwordRecovery");
}

TEST_F(PkceStoreTest, LegacyVerifierMovesOrStaysButIsAlwaysServed)
{
    preferences.values.insert(kPlainVerifierKey, "legacy");
    secure.readBackDiffers = true;
    EXPECT_EQ(runTask(pkce.read(kPlainVerifierKey)), "legacy");
    EXPECT_TRUE(preferences.values.contains(kPlainVerifierKey));
    EXPECT_FALSE(secure.values.contains(kSecureVerifierKey));

    // The same store object is read again: a rolled-back move is no final answer, and this second
    // read completes it.
    secure.readBackDiffers = false;
    EXPECT_EQ(runTask(pkce.read(kPlainVerifierKey)), "legacy");
    EXPECT_FALSE(preferences.values.contains(kPlainVerifierKey));
    EXPECT_EQ(secure.values.value(kSecureVerifierKey), "legacy");

    // A legacy value that turns up after a completed move is still picked up, so the refused
    // delete is reached and fails the read.
    preferences.values.insert(kPlainVerifierKey, "legacy-2");
    preferences.refuseDeletes = true;
    EXPECT_THROW(runTask(pkce.read(kPlainVerifierKey)), StateError);

    // An unverified copy that the secure store will not remove fails the read too.
    preferences.refuseDeletes = false;
    // The failed check forces a rollback and the refused delete blocks it. Preference deletes are
    // allowed again, so the error comes from the secure store.
    secure.readBackDiffers = true;
    secure.refuseDeletes = true;
    EXPECT_THROW(runTask(pkce.read(kPlainVerifierKey)), StateError);
}

TEST_F(PkceStoreTest, ClearEmptiesEverythingAndSucceedsWhenEmpty)
{
    // Clearing storage that holds nothing must not raise an error.
    runTask(storage.clear());
    runTask(storage.sessionStore().writeSession("s"));
    runTask(pkce.write(kPlainVerifierKey, "v"));
    // Leaves a verifier in both stores at once, so the clear has to delete the plain key as well
    // as the prefixed one.
    preferences.values.insert(kPlainVerifierKey, "legacy");
    runTask(storage.clear());
    EXPECT_TRUE(secure.values.isEmpty());
    EXPECT_TRUE(preferences.values.isEmpty());

    // The verifier clear runs even when the session delete fails; the first failure is raised.
    runTask(pkce.write(kPlainVerifierKey, "v"));
    // Set after the write, so the verifier is already in the secure store. Every secure delete now
    // fails, and only the emptied preferences can show that the clear went on past the first
    // failure.
    secure.refuseDeletes = true;
    preferences.values.insert(kPlainVerifierKey, "legacy");
    EXPECT_THROW(runTask(storage.clear()), StateError);
    EXPECT_FALSE(preferences.values.contains(kPlainVerifierKey));
}

} // namespace
} // namespace quorvane
