// The company key hierarchy against the real local backend: the first member creates the key,
// a second member unwraps it, sensitive fields are stored as envelopes and read back, and a user
// of another company sees none of it.

#include "EncryptionTestKeys.h"

#include "core/backend/AuthClient.h"
#include "core/backend/BackendErrors.h"
#include "core/backend/BackendHttpChain.h"
#include "core/encryption/AccountScope.h"
#include "core/encryption/CompanyKeyLoader.h"
#include "core/encryption/EncryptionGuards.h"
#include "core/encryption/FieldEncryption.h"
#include "core/encryption/WrapKeyDerivation.h"
#include "core/runtime/AppErrors.h"
#include "core/tests/auth/AccountTestBackend.h"
#include "domain/workers/Worker.h"
#include "finance/api/FinanceEncryption.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"
#include "testing/WaitUntil.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using testing::kTestPassword;
using testing::runTask;

using testing::CountingHttpClient;

// One signed-in user. The client carries that user's session, so two members can act side by side
// in a test.
struct Member {
    QString email;
    QString userId;
    std::unique_ptr<BackendClient> client;
};

class CompanyKeyLoaderTest : public ::testing::Test {
protected:
    // Cleared on both sides of a test, so that it starts without faults even if an earlier one
    // left some standing.
    void SetUp() override { seed.clearFaults(); }
    void TearDown() override { seed.clearFaults(); }

    // A user of the company (with a profile naming it), signed in on a client of their own.
    Member member(const QString& companyId, const QString& role, std::shared_ptr<BackendHttpClient> http = nullptr)
    {
        Member m;
        // The profile has to exist before the sign-in, and it is what ties the user to the company
        // when a key is loaded.
        const testing::SeededMember seeded = seed.createMember(companyId, u"key"_qs, u"Member"_qs, role);
        m.email = seeded.email;
        m.userId = seeded.userId;
        m.client = testing::newBackendClient(std::move(http));
        runTask(m.client->auth().signInWithPassword(m.email, kTestPassword));
        return m;
    }

    // The loader lives just for this call, which is enough because runTask finishes the load
    // first. The key itself stays in the fixture's service.
    bool loadKey(Member& m)
    {
        CompanyKeyLoader loader(*m.client, service);
        return runTask(ensureCompanyKeyLoaded(loader));
    }

    // Reads through the seed instead of a member's client, so a test can also check rows that the
    // signed-in user is not shown. The version is cast to text and therefore compares with a
    // string.
    nlohmann::json keyRows(const QString& companyId)
    {
        return seed.rows(u"select key_version::text, recovery_hint, distribution_key, encrypted_key from "
                         "public.company_encryption_keys where company_id = $1"_qs,
            nlohmann::json::array({companyId.toStdString()}));
    }
    // Gives nullopt for a user who has no copy of the key yet.
    std::optional<QString> userCopy(const Member& m)
    {
        return seed.value(u"select encrypted_cek from public.user_encryption_keys where user_id = $1"_qs,
            nlohmann::json::array({m.userId.toStdString()}));
    }

    quorvane::testing::AccountSeed seed;
    // Shared by all members of a test and holding one key at a time. Tests clear it before another
    // member loads, which stands for a change of machine.
    EncryptionService service;
    FieldEncryption fields{service};
};

TEST_F(CompanyKeyLoaderTest, FirstMemberCreatesTheKeyAndASecondMemberUnwrapsIt)
{
    const QString companyId = seed.createCompany(u"Key Transport"_qs);
    Member owner = member(companyId, u"owner"_qs);
    ASSERT_TRUE(loadKey(owner));
    ASSERT_TRUE(service.holdsKeyFor(companyId, owner.userId));
    // Kept aside, because clear() below drops the key from the service and the second member's key
    // is compared with this one.
    const QByteArray key = *service.copyKeyBytes();

    const auto rows = keyRows(companyId);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["key_version"], "2");
    EXPECT_EQ(rows[0]["recovery_hint"], "Created automatically on first use");
    EXPECT_EQ(rows[0]["distribution_key"].get<std::string>().size(), 80u);
    ASSERT_TRUE(userCopy(owner));

    // The owner writes a worker with its sensitive fields encrypted.
    const Json worker{{"name", "Georgi Ivanov"}, {"phone", "+359 888 123 456"}, {"email", "georgi@example.bg"},
        {"job_title", "Driver"}};
    // The schema names the fields to encrypt. The worker's name is not among them and is stored as
    // plain text, as the checks below show.
    const Json encrypted = runTask(fields.encryptRecordFields(worker,
        workerEncryptedFieldSchema().topLevelFields(), {}, owner.client.get()));
    // The record does not name a company, yet the query below finds it by company id: the row is
    // filed under the company of the signed-in member.
    runTask(owner.client->from(u"workers"_qs).insert(encrypted).execute());
    const auto stored = seed.rows(u"select name, phone, email, job_title from public.workers where company_id = $1"_qs,
        nlohmann::json::array({companyId.toStdString()}));
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]["name"], "Georgi Ivanov");
    for (const char* column : {"phone", "email", "job_title"})
        EXPECT_TRUE(isEncryptedEnvelope(QString::fromStdString(stored[0][column].get<std::string>()))) << column;

    // Another member, on another machine, gets the same key from the distribution copy.
    service.clear();
    Member driver = member(companyId, u"member"_qs);
    // Without a copy of their own, the driver can get the key just from the company's row, so the
    // load below exercises that path.
    ASSERT_FALSE(userCopy(driver));
    ASSERT_TRUE(loadKey(driver));
    EXPECT_TRUE(service.holdsKeyFor(companyId, driver.userId));
    EXPECT_EQ(service.copyKeyBytes(), key);
    EXPECT_TRUE(userCopy(driver));
    // Still one row: the second member took over the existing key and did not create another.
    EXPECT_EQ(keyRows(companyId).size(), 1u);

    // No filter is given; the driver sees the worker that the owner wrote.
    const Json rows2 = runTask(driver.client->from(u"workers"_qs).select(u"*"_qs).execute());
    ASSERT_EQ(rows2.size(), 1u);
    const Json readBack = runTask(fields.decryptRecordFields(rows2[0], workerEncryptedFieldSchema()));
    EXPECT_EQ(readBack["phone"], "+359 888 123 456");
    EXPECT_EQ(readBack["email"], "georgi@example.bg");
    EXPECT_EQ(readBack["job_title"], "Driver");

    // A stored copy that others use is never replaced by a member.
    Json replacement{{"distribution_key", CompanyKeyStore::wrapKey(QByteArray(32, 'x'), deriveDistributionWrapKey(companyId))}};
    // The update is refused with an error, although the driver belongs to the company and can read
    // the row.
    EXPECT_THROW(runTask(driver.client->from(u"company_encryption_keys"_qs).update(replacement).eq(u"company_id"_qs, companyId).execute()),
        BackendException);
    // Unwrapping the stored copy again shows that it still holds the original key and not the 32
    // replacement bytes.
    EXPECT_EQ(CompanyKeyStore::unwrapKey(QString::fromStdString(keyRows(companyId)[0]["distribution_key"].get<std::string>()),
                  deriveDistributionWrapKey(companyId)),
        key);
}

// Reads by an outsider succeed and simply leave out the foreign rows, so the checks look at what
// comes back and not for an exception.
TEST_F(CompanyKeyLoaderTest, AUserOfAnotherCompanySeesNoneOfTheRows)
{
    const QString companyId = seed.createCompany(u"Private Transport"_qs);
    Member owner = member(companyId, u"owner"_qs);
    ASSERT_TRUE(loadKey(owner));
    runTask(owner.client->from(u"workers"_qs).insert(Json{{"name", "Hidden"}}).execute());

    service.clear();
    const QString otherCompany = seed.createCompany(u"Other Transport"_qs);
    Member outsider = member(otherCompany, u"owner"_qs);
    for (const char* table : {"workers", "company_encryption_keys", "user_encryption_keys", "company_members", "companies"}) {
        SCOPED_TRACE(table);
        const Json rows = runTask(outsider.client->from(QString::fromLatin1(table)).select(u"*"_qs).execute());
        // Rows without a company_id, such as those of the companies table itself, are compared by
        // their own id.
        for (const Json& row : rows)
            EXPECT_NE(row.value("company_id", row.value("id", std::string())), companyId.toStdString());
    }
    // Even asked for by its exact id, the owner's profile comes back as an empty list and not as
    // an error.
    const Json profiles = runTask(outsider.client->from(u"profiles"_qs).select(u"id"_qs).eq(u"id"_qs, owner.userId).execute());
    EXPECT_TRUE(profiles.empty());

    // Nor can it write into the company or take over its key row.
    EXPECT_THROW(runTask(outsider.client->from(u"workers"_qs).insert(Json{{"name", "Intruder"}, {"company_id", companyId}}).execute()),
        BackendException);
    Json patch{{"distribution_key", "x"}};
    // Unlike the insert above, this update is not refused with an error. It ends quietly without
    // changing the row, which is why the stored value is read afterwards.
    runTask(outsider.client->from(u"company_encryption_keys"_qs).update(patch).eq(u"company_id"_qs, companyId).execute());
    EXPECT_NE(keyRows(companyId)[0]["distribution_key"], "x");

    // Its own key is its company's, not the other one's.
    ASSERT_TRUE(loadKey(outsider));
    EXPECT_TRUE(service.holdsKeyFor(otherCompany, outsider.userId));
}

// The member's copy must not depend on the access token, since a refresh replaces the session that
// the copy was written under.
TEST_F(CompanyKeyLoaderTest, TheMembersCopyStaysReadableAfterATokenRefresh)
{
    const QString companyId = seed.createCompany(u"Refresh Transport"_qs);
    Member owner = member(companyId, u"owner"_qs);
    ASSERT_TRUE(loadKey(owner));
    const QByteArray key = *service.copyKeyBytes();
    // Taken before the refresh, to show at the end that reading the copy did not rewrite it.
    const auto copyBefore = userCopy(owner);

    runTask(owner.client->auth().refreshSession());
    service.clear();
    // The distribution copy is out of reach: only the member's own copy can give the key.
    seed.fault({{"kind", "error"}, {"method", "GET"}, {"path", "/rest/v1/company_encryption_keys"}, {"code", "42501"},
        {"times", -1}});
    // Goes to the store directly, without the loader, so that no other source of the key can
    // answer in place of the member's copy.
    CompanyKeyStore store(*owner.client, service);
    // The token passed is the one from after the refresh.
    const auto loaded = runTask(store.loadUserCopy(owner.client->auth().currentSession()->accessToken, companyId, owner.userId));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(*loaded, key);
    EXPECT_EQ(userCopy(owner), copyBefore);
}

// Covers copies whose wrapping key was derived from the access token: such a copy still opens
// while that token is current, and the load then replaces it with one derived from the user id
// alone.
TEST_F(CompanyKeyLoaderTest, ACopyBoundToTheSessionTokenIsReadOnceAndRewrittenForTheAccount)
{
    const QString companyId = seed.createCompany(u"Legacy Transport"_qs);
    Member owner = member(companyId, u"owner"_qs);
    ASSERT_TRUE(loadKey(owner));
    const QByteArray key = *service.copyKeyBytes();
    const QString token = owner.client->auth().currentSession()->accessToken;
    // The same key under a different wrapping, so a successful load must give back identical
    // bytes.
    const QString legacy = CompanyKeyStore::wrapKey(key, deriveUserWrapKey(owner.userId, token));
    // Overwrites the copy that the first load stored for this member.
    seed.exec(u"update public.user_encryption_keys set encrypted_cek = $1 where user_id = $2"_qs,
        nlohmann::json::array({legacy.toStdString(), owner.userId.toStdString()}));
    // Only the member's copy can give the key.
    seed.exec(u"update public.company_encryption_keys set distribution_key = null where company_id = $1"_qs,
        nlohmann::json::array({companyId.toStdString()}));

    service.clear();
    ASSERT_TRUE(loadKey(owner));
    EXPECT_EQ(service.copyKeyBytes(), key);
    const auto rewritten = userCopy(owner);
    EXPECT_NE(rewritten, legacy);
    // Opens without the token, so the rewritten copy no longer depends on the session.
    EXPECT_EQ(CompanyKeyStore::unwrapKey(*rewritten, deriveAccountWrapKey(owner.userId)), key);
    // The missing distribution copy was written back while the key was at hand.
    EXPECT_EQ(CompanyKeyStore::unwrapKey(QString::fromStdString(keyRows(companyId)[0]["distribution_key"].get<std::string>()),
                  deriveDistributionWrapKey(companyId)),
        key);
}

// Two loaders on the same client and key holder must join one load, or two first reads could each
// create a company key.
TEST_F(CompanyKeyLoaderTest, ConcurrentFirstReadsShareOneLoad)
{
    const QString companyId = seed.createCompany(u"Shared Load Transport"_qs);
    auto counting = std::make_shared<CountingHttpClient>(buildBackendHttpClient(nullptr, testing::systemClock()));
    // The counting client is installed before the sign-in, so it sees all the requests this member
    // makes.
    Member owner = member(companyId, u"owner"_qs, counting);
    CompanyKeyLoader first(*owner.client, service);
    CompanyKeyLoader second(*owner.client, service);
    // Both tasks are started before either is awaited, which puts the second call in the middle of
    // the first load.
    auto a = ensureCompanyKeyLoaded(first);
    auto b = ensureCompanyKeyLoaded(second);
    EXPECT_TRUE(runTask(std::move(a)));
    EXPECT_TRUE(runTask(std::move(b)));
    // One profile read, one new company row and one member copy. Two separate loads would have
    // raised these counts.
    EXPECT_EQ(counting->counts.value("GET /rest/v1/profiles"), 1);
    EXPECT_EQ(counting->counts.value("POST /rest/v1/company_encryption_keys"), 1);
    EXPECT_EQ(counting->counts.value("POST /rest/v1/user_encryption_keys"), 1);
}

TEST_F(CompanyKeyLoaderTest, APreloadAsksNothingWhileAKeyIsHeldAndSwallowsAFailedLoad)
{
    const QString companyId = seed.createCompany(u"Preload Transport"_qs);
    auto counting = std::make_shared<CountingHttpClient>(buildBackendHttpClient(nullptr, testing::systemClock()));
    Member owner = member(companyId, u"owner"_qs, counting);
    CompanyKeyLoader loader(*owner.client, service);
    runTask(preloadCompanyKey(loader));
    EXPECT_TRUE(service.hasKey());
    // Remembered so that the second preload can be shown to add no profile read.
    const int reads = counting->counts.value("GET /rest/v1/profiles");
    EXPECT_EQ(reads, 1);
    runTask(preloadCompanyKey(loader));
    EXPECT_EQ(counting->counts.value("GET /rest/v1/profiles"), reads) << "a held key is not loaded again";

    // Without a session the load fails; the preload ends quietly.
    EncryptionService other;
    // Needs a key holder of its own: the fixture's service already holds a key, and a preload with
    // a held key would end before trying to load.
    CompanyKeyLoader signedOut(*owner.client, other);
    runTask(owner.client->auth().signOut());
    // The failure shows only in the holder, which stays empty.
    EXPECT_NO_THROW(runTask(preloadCompanyKey(signedOut)));
    EXPECT_FALSE(other.hasKey());
}

TEST_F(CompanyKeyLoaderTest, SigningOutWhileTheLoadWaitsInstallsNothing)
{
    const QString companyId = seed.createCompany(u"Sign Out Transport"_qs);
    Member owner = member(companyId, u"owner"_qs);
    // The delay keeps the load waiting for the profile while the sign-out below completes.
    seed.fault({{"kind", "delay"}, {"method", "GET"}, {"path", "/rest/v1/profiles"}, {"delay_ms", 300}});
    CompanyKeyLoader loader(*owner.client, service);
    // Started but not awaited, so the load still belongs to the session that is about to end.
    auto load = ensureCompanyKeyLoaded(loader);
    runTask(owner.client->auth().signOut());
    // A load overtaken by a sign-out reports false and does not throw.
    EXPECT_FALSE(runTask(std::move(load)));
    EXPECT_FALSE(service.hasKey());
}

TEST_F(CompanyKeyLoaderTest, ALoadWhoseKeyHolderWentDropsItsLateAnswer)
{
    // The account's containers end (and with them the key holder) while the load waits for the
    // backend; whatever then happens to the session, the late answer touches nothing.
    enum class Then { staysSignedIn, signsOut, anotherAccountSignsIn };
    for (const Then then : {Then::staysSignedIn, Then::signsOut, Then::anotherAccountSignsIn}) {
        SCOPED_TRACE(static_cast<int>(then));
        const QString companyId = seed.createCompany(u"Ended Account Transport"_qs);
        // New in each round, so the request counts checked below start from zero.
        auto counting = std::make_shared<CountingHttpClient>(buildBackendHttpClient(nullptr, testing::systemClock()));
        Member owner = member(companyId, u"owner"_qs, counting);
        seed.fault({{"kind", "delay"}, {"method", "GET"}, {"path", "/rest/v1/profiles"}, {"delay_ms", 200}});
        // On the heap, apart from the fixture's service, so that it can be destroyed in the middle
        // of the load.
        auto holder = std::make_unique<EncryptionService>();
        auto loader = std::make_unique<CompanyKeyLoader>(*owner.client, *holder);
        auto load = ensureCompanyKeyLoaded(*loader);
        // A read that needs the key joins the same load.
        auto ready = ensureEncryptionReady(*loader, u"Key unavailable"_qs);
        // The loader goes first because it was built on the holder. Both tasks are still pending
        // here, so from now on neither may use the two objects.
        loader.reset();
        holder.reset();
        std::optional<Member> next;
        if (then == Then::signsOut)
            runTask(owner.client->auth().signOut());
        if (then == Then::anotherAccountSignsIn) {
            next = member(companyId, u"driver"_qs);
            // Signs the second account in on the owner's client, so the late answer arrives while
            // another user's session is current there.
            runTask(owner.client->auth().signInWithPassword(next->email, kTestPassword));
        }

        // The two waiting callers learn of it differently: the plain load gives false, while the
        // guard turns the same outcome into a StateError.
        EXPECT_FALSE(runTask(std::move(load)));
        EXPECT_THROW(runTask(std::move(ready)), StateError);
        // The tasks may end before the delayed request does. Waiting until none is in flight makes
        // the zero counts below cover the late answer as well.
        ASSERT_TRUE(testing::waitUntil([&] { return counting->inFlight.value("GET /rest/v1/profiles") == 0; }));
        // A load that carried on after the profile would go to the company's key row next, so zero
        // reads and zero inserts show that it stopped.
        EXPECT_EQ(counting->counts.value("GET /rest/v1/company_encryption_keys"), 0);
        EXPECT_EQ(counting->counts.value("POST /rest/v1/company_encryption_keys"), 0);

        if (next) {
            // The next account's holder loads its key on the same client.
            EncryptionService nextHolder;
            CompanyKeyLoader nextLoader(*owner.client, nextHolder);
            EXPECT_TRUE(runTask(ensureCompanyKeyLoaded(nextLoader)));
            // The key is installed for the account now signed in, not for the owner whose load was
            // dropped.
            EXPECT_TRUE(nextHolder.holdsKeyFor(companyId, next->userId));
        }
        // Removed before the next round, so that a leftover delay does not add to the one set
        // there.
        seed.clearFaults();
    }
}

TEST_F(CompanyKeyLoaderTest, GuardsFailWithTheirMessagesWithoutACompany)
{
    const QString email = testing::uniqueEmail(u"nocompany"_qs);
    // Creates a login without a company, so the sign-in works but there is no company whose key
    // could be loaded.
    seed.createUser(email, kTestPassword);
    auto client = testing::newBackendClient();
    runTask(client->auth().signInWithPassword(email, kTestPassword));
    CompanyKeyLoader loader(*client, service);
    // Caught by hand because the message matters: the caller's own text has to come back
    // unchanged.
    try {
        runTask(ensureEncryptionReady(loader, u"Encryption is not initialized for truck access"_qs));
        FAIL() << "no failure";
    } catch (const StateError& error) {
        EXPECT_EQ(error.message(), u"Encryption is not initialized for truck access"_qs);
    }
    // This variant does not report the missing key; an exception here would fail the test.
    runTask(loadEncryptionKeyIfMissing(loader));
    AccountScope scope(*client);
    EXPECT_THROW(runTask(ensureAccountKeyLoaded(scope, service, u"Encryption is unavailable"_qs)), StateError);
}

TEST_F(CompanyKeyLoaderTest, NamedFieldsAreDecryptedOnlyForTheSameAccount)
{
    const QString companyId = seed.createCompany(u"Named Transport"_qs);
    Member owner = member(companyId, u"owner"_qs);
    ASSERT_TRUE(loadKey(owner));
    const QString envelope = service.encryptNow(u"billing@client.bg"_qs);
    // One field of each kind: an envelope, text that was not encrypted, and null. The first is
    // decrypted, and the other two pass through as they are.
    const Json row{{"recipient_email", envelope.toStdString()}, {"email_subject", "plain"}, {"email_body", nullptr}};
    AccountScope scope(*owner.client);
    const Json decrypted = runTask(fields.decryptNamedFields(scope, row, recurringInvoiceEmailFields()));
    EXPECT_EQ(decrypted["recipient_email"], "billing@client.bg");
    EXPECT_EQ(decrypted["email_subject"], "plain");
    EXPECT_TRUE(decrypted["email_body"].is_null());

    runTask(owner.client->auth().signOut());
    // The same scope and row as before, but the account that the scope was made under has signed
    // out, so the call fails instead of returning fields.
    EXPECT_THROW(runTask(fields.decryptNamedFields(scope, row, recurringInvoiceEmailFields())), StateError);
}

} // namespace
} // namespace quorvane
