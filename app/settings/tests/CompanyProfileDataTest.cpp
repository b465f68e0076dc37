// The company profile and bank accounts against the real local backend: rows read decrypted and
// in order, own rows only, owner-only changes refused on the server for a member and for another
// company's user, "not found" for rows that are not the user's, the details copied to the company
// record (and a failed copy reported), and the controllers' states.

#include "core/auth/AccountError.h"
#include "core/backend/AuthClient.h"
#include "core/backend/BackendErrors.h"
#include "core/encryption/CompanyKeyLoader.h"
#include "core/encryption/EncryptionService.h"
#include "core/encryption/FieldEncryption.h"
#include "core/models/RecordJson.h"
#include "core/runtime/AppErrors.h"
#include "core/tests/auth/AccountTestBackend.h"
#include "core/tests/encryption/TestEncryption.h"
#include "settings/data/BankAccountRepository.h"
#include "settings/api/CompanyProfileControllers.h"
#include "settings/api/CompanyProfileRepository.h"
#include "testing/JsonChanges.h"
#include "testing/RunTask.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using testing::kTestPassword;
using testing::runTask;
using testing::waitUntil;

// Gives each test a new company, an owner signed in on client and the company's key loaded into
// encryption. Tests that need a member or a stranger sign them in on a second client but go on
// using encryption.fields. Those users can therefore encrypt and decrypt like the owner, and a
// refusal they meet does not come from a lacking key.
class CompanyProfileDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Comes first, so that a fault set through the seed by another test cannot hit the
        // requests of this set-up.
        seed.clearFaults();
        companyId = seed.createCompany(u"Profile Transport"_qs);
        userId = signIn(*client, companyId, u"owner"_qs);
        CompanyKeyLoader loader(*client, encryption.service);
        // Repositories encrypt and decrypt through encryption.fields, so the key has to be there
        // before a test body starts. A failed ASSERT in SetUp makes googletest skip the body.
        ASSERT_TRUE(runTask(ensureCompanyKeyLoaded(loader)));
    }

    // Signs a new user in on the given client and returns the user id. The role counts only with a
    // company: an empty company takes the signInUser path, which gets no role.
    QString signIn(BackendClient& c, const QString& company, const QString& role)
    {
        return company.isEmpty() ? seed.signInUser(c, company, u"profile"_qs)
                                 : seed.signInMember(c, company, u"profile"_qs, u"Pavel"_qs, role);
    }

    // A profile row of `user` written past row-level security, identifiers encrypted.
    void seedProfile(const QString& user, Json extra = Json::object())
    {
        // The three identifiers go through the schema's encryption first, so the repository meets
        // the row in the form it would have written itself.
        Json row = {{"vat_number", "BG175074752"}, {"iban", "BG80BNBG96611020345678"}, {"eik", "175074752"}};
        row = encryption.fields.encryptFieldsNow(std::move(row), companyProfileEncryptedFieldSchema().topLevelFields());
        // The row's id is the user's id, so a profile is found by its user and a second
        // seedProfile for the same user would collide if id is the key. Name and country are
        // stored as plain text.
        seed.exec(u"insert into public.company_profiles (id, vat_number, company_name, country_code, iban, eik) "
                  "values ($1, $2, 'Profile Transport', 'BG', $3, $4)"_qs,
            nlohmann::json::array({user.toStdString(), row["vat_number"], row["iban"], row["eik"]}));
        // One update for each extra column. The column name is pasted into the SQL because a
        // parameter cannot stand for an identifier, so pass only literal column names. The value
        // travels as JSON text and #>> '{}' unwraps it: "Before" in quotes arrives as Before, true
        // is cast to boolean, and a JSON null becomes an SQL null.
        for (auto& [key, value] : extra.items())
            seed.exec(u"update public.company_profiles set "_qs + QString::fromStdString(key) +
                    u" = ($2::jsonb #>> '{}')::"_qs + (value.is_boolean() ? u"boolean"_qs : u"text"_qs) + u" where id = $1"_qs,
                nlohmann::json::array({user.toStdString(), value.dump()}));
    }

    static BankAccount account(const char* bank, const char* iban)
    {
        // The id is a dummy that creation must not store. The bank accounts test checks that the
        // row read back carries another one.
        BankAccount a;
        a.id = u"ignored"_qs;
        a.bankName = QString::fromUtf8(bank);
        a.iban = QString::fromUtf8(iban);
        a.swiftCode = u"UNCRBGSF"_qs;
        a.currency = u"EUR"_qs;
        return a;
    }

    testing::AccountSeed seed;
    // Repositories and controllers are locals of the tests and refer to this and to client. Both
    // outlive them, because the fixture is destroyed after the test body has ended.
    testing::TestEncryption encryption;
    std::unique_ptr<BackendClient> client = testing::newBackendClient();
    QString companyId;
    // Id of the signed-in owner and also the id of the profile row that seedProfile writes for
    // them.
    QString userId;
};

TEST_F(CompanyProfileDataTest, ProfileReadsDecryptedAndNullsGetTheirDefaults)
{
    CompanyProfileRepository repository(*client, encryption.fields);
    // A user without a row gets nullopt, not an error. The controllers turn this into their empty
    // state.
    EXPECT_EQ(runTask(repository.fetchProfile()), std::nullopt);

    seedProfile(userId, {{"is_valid", true}});
    const std::optional<CompanyProfile> profile = runTask(repository.fetchProfile());
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->vatNumber, u"BG175074752"_qs);
    EXPECT_EQ(profile->iban, u"BG80BNBG96611020345678"_qs);
    EXPECT_EQ(profile->eik, u"175074752"_qs);
    EXPECT_TRUE(profile->isValid);
    // Stored encrypted.
    EXPECT_NE(seed.value(u"select iban from public.company_profiles where id = $1"_qs, Json::array({userId.toStdString()})),
        u"BG80BNBG96611020345678"_qs);

    // A fixed moment of reading, handed to the parser, lets the default stamp be compared exactly
    // instead of against the running clock.
    const Instant now = Instant::fromUtcMicros(1'700'000'000'000'000);
    Json row = {{"id", "u"}, {"vat_number", "BG1"}, {"company_name", "C"}, {"country_code", "BG"},
        {"is_valid", nullptr}, {"updated_at", nullptr}};
    const CompanyProfile defaults = records::fromJsonAs<CompanyProfile, CompanyProfileRow>(row, {now});
    EXPECT_FALSE(defaults.isValid);
    EXPECT_EQ(defaults.updatedAt, now);
    // The name has no default, unlike validity and stamp, so a null here has to fail the whole
    // row.
    row["company_name"] = nullptr;
    try {
        records::fromJsonAs<CompanyProfile, CompanyProfileRow>(row, {now});
        // FAIL records the failure and returns from the test, so the handler below sees only what
        // the parser threw.
        FAIL() << "a null company name must not parse";
    } catch (const AccountError& error) {
        EXPECT_TRUE(error.message().startsWith(u"Failed to parse company profile: "_qs)) << error.message().toStdString();
    }
}

// A decrypted company_profiles row: every column into its field, a null or missing validity false
// and a null or missing stamp the moment of the read; any other fault an AccountError that names it.
TEST(CompanyProfileRowTest, ColumnsDefaultsAndFailures)
{
    // This is 2023-11-14T22:13:20Z, the stamp the table expects wherever updated_at is null or
    // missing.
    const Instant now = Instant::fromUtcMicros(1'700'000'000'000'000);
    const Json full = {{"id", "u1"}, {"vat_number", "BG175074752"}, {"company_name", "Profile Transport"},
        {"country_code", "BG"}, {"address", "1 Vitosha Blvd"}, {"city", "Sofia"}, {"postal_code", "1000"},
        {"phone_number", "+359 2"}, {"email", "office@example.com"}, {"website", "https://example.com"},
        {"logo_url", "u1/logo_1.png"}, {"bank_name", "UniCredit"}, {"bank_account_number", "123"},
        {"bank_swift_code", "UNCRBGSF"}, {"mol_name", "Maria Ivanova"}, {"iban", "BG80BNBG96611020345678"},
        {"currency", "EUR"}, {"eik", "175074752"}, {"is_valid", true}, {"updated_at", "2024-05-06T07:08:09Z"}};
    const CompanyProfile expected{.id = u"u1"_qs, .vatNumber = u"BG175074752"_qs, .companyName = u"Profile Transport"_qs,
        .countryCode = u"BG"_qs, .address = u"1 Vitosha Blvd"_qs, .city = u"Sofia"_qs, .postalCode = u"1000"_qs,
        .phoneNumber = u"+359 2"_qs, .email = u"office@example.com"_qs, .website = u"https://example.com"_qs,
        .logoUrl = u"u1/logo_1.png"_qs, .bankName = u"UniCredit"_qs, .bankAccountNumber = u"123"_qs,
        .bankSwiftCode = u"UNCRBGSF"_qs, .molName = u"Maria Ivanova"_qs, .iban = u"BG80BNBG96611020345678"_qs,
        .currency = u"EUR"_qs, .eik = u"175074752"_qs, .isValid = true,
        .updatedAt = *Instant::parseIso(u"2024-05-06T07:08:09Z"_qs)};
    // Builds each row from the full one, so a case differs from it only in the columns it names.
    // kGone removes a key, which is not the same as setting it to null: the messages tell "is
    // missing" from "is null".
    const auto with = [&](const Json& changes) { return testing::withChanges(full, changes); };
    const Json& gone = testing::kGone;
    // Turns every outcome into one text so that a single table can hold successes and failures. A
    // profile equal to the expected one reads "as stored"; another one reads as validity, stamp
    // and address joined by bars; a failure reads as its message.
    const auto read = [&](const Json& row) -> std::string {
        try {
            const CompanyProfile p = records::fromJsonAs<CompanyProfile, CompanyProfileRow>(row, {now});
            // The shortcut compares the whole profile, so the "every column" case fails if even
            // one column lands in the wrong field.
            if (p == expected)
                return "as stored";
            // Of the optional columns only the address is shown here. In the case that also
            // removes the city, a wrong city value would not appear in the text.
            return (QString(p.isValid ? u"valid"_qs : u"not valid"_qs) + u'|' + p.updatedAt.toIsoUtc() + u'|'
                + p.address.value_or(u"none"_qs)).toStdString();
        } catch (const AccountError& error) {
            return error.message().toStdString();
        }
    };
    const struct {
        const char* name;
        Json row;
        const char* read;
    } cases[] = {
        {"every column", full, "as stored"},
        {"validity and stamp null", with({{"is_valid", nullptr}, {"updated_at", nullptr}}), "not valid|2023-11-14T22:13:20.000000Z|1 Vitosha Blvd"},
        {"validity and stamp missing", with({{"is_valid", gone}, {"updated_at", gone}}), "not valid|2023-11-14T22:13:20.000000Z|1 Vitosha Blvd"},
        {"optional columns null or missing", with({{"address", nullptr}, {"city", gone}}), "valid|2024-05-06T07:08:09.000000Z|none"},
        {"a required column null", with({{"company_name", nullptr}}), "Failed to parse company profile: company_name: is null"},
        {"a required column missing", with({{"vat_number", gone}}), "Failed to parse company profile: vat_number: is missing"},
        {"validity of another kind", with({{"is_valid", "yes"}}),
            "Failed to parse company profile: is_valid: expected a truth value, found string"},
        {"an unreadable stamp", with({{"updated_at", "soon"}}),
            "Failed to parse company profile: updated_at: not an ISO-8601 date-time: \"soon\""},
        {"a text column of another kind", with({{"city", 5}}), "Failed to parse company profile: city: expected a text, found number"},
        {"no object", Json::array({full}), "Failed to parse company profile: row is not an object"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(read(c.row), c.read) << c.name;
}

TEST_F(CompanyProfileDataTest, DetailsSaveUpdatesProfileAndCompanyAndMembersAreRefused)
{
    seedProfile(userId);
    CompanyProfileRepository repository(*client, encryption.fields);
    // One call changes two records: the profile row and, as the query further down shows, the
    // company's name. The phone number, postal code and website are passed but not checked here.
    const CompanyProfile saved = runTask(repository.updateDetails(u"1 Vitosha Blvd"_qs, u"Sofia"_qs, u"Renamed Transport"_qs,
        u"BG"_qs, u"+359 2 000 000"_qs, u"1000"_qs, u"https://renamed.example"_qs));
    EXPECT_EQ(saved.companyName, u"Renamed Transport"_qs);
    // The IBAN was not among the arguments. It comes from the seeded row and has to be decrypted
    // on the way back, like in a plain read.
    EXPECT_EQ(saved.iban, u"BG80BNBG96611020345678"_qs); // read back decrypted
    EXPECT_EQ(seed.value(u"select name from public.companies where id = $1"_qs, Json::array({companyId.toStdString()})),
        u"Renamed Transport"_qs);
    EXPECT_EQ(runTask(repository.updateMol(u"Maria Ivanova"_qs)).molName, u"Maria Ivanova"_qs);

    // A member has a profile row of their own but may not change it, nor the company.
    auto memberClient = testing::newBackendClient();
    // The member gets a row under their own id, so the refusal below cannot be blamed on a row
    // that does not exist.
    const QString member = signIn(*memberClient, companyId, u"member"_qs);
    seedProfile(member);
    CompanyProfileRepository memberRepository(*memberClient, encryption.fields);
    // Proves that the member can read the row before the test shows that they cannot change it.
    ASSERT_TRUE(runTask(memberRepository.fetchProfile()));
    try {
        runTask(memberRepository.updateMol(u"Not Allowed"_qs));
        FAIL() << "a member changed the profile";
    } catch (const AccountError& error) {
        // The refusal looks the same as a missing row: the caller is told "not found" although
        // fetchProfile has just returned the profile.
        EXPECT_EQ(error.message(), u"Company profile not found"_qs);
    }
    // The exception alone would not prove that nothing was written, so the company's name is read
    // again from the database afterwards.
    EXPECT_THROW(runTask(memberRepository.syncCompanyRecord(companyId, u"Hijacked"_qs, QString(), QString())), AccountError);
    EXPECT_EQ(seed.value(u"select name from public.companies where id = $1"_qs, Json::array({companyId.toStdString()})),
        u"Renamed Transport"_qs);

    // Nobody reads another user's profile.
    EXPECT_EQ(runTask(memberClient->from(u"company_profiles"_qs).select(u"id"_qs).eq(u"id"_qs, userId).execute()).size(), 0u);
}

TEST_F(CompanyProfileDataTest, CompanyCopyFailureIsReportedAndTheSavedProfileKept)
{
    seedProfile(userId);
    // The fault is limited to PATCH requests on the companies table. The write to company_profiles
    // goes through, which gives the half-done save this test is about.
    seed.fault({{"kind", "error"}, {"method", "PATCH"}, {"path", "/rest/v1/companies"}, {"status", 500},
        {"code", "XX000"}, {"message", "company record down"}});
    CompanyProfileRepository repository(*client, encryption.fields);
    CompanyProfileController controller(repository);
    // The controller starts loading in its constructor. The update has to wait for that, because
    // updates do nothing until a profile is there.
    ASSERT_TRUE(waitUntil([&] { return controller.profile().has_value(); }));
    try {
        runTask(controller.updateDetails(u"Addr"_qs, u"City"_qs, u"Split Name"_qs, u"BG"_qs, QString(), QString(), QString()));
        // Reached only if the task ends without throwing, which would leave the user believing
        // that both records were changed.
        FAIL() << "the failed company copy was hidden";
    } catch (const CompanySyncError& error) {
        EXPECT_NE(std::string(error.what()).find("company record"), std::string::npos) << error.what();
    }
    ASSERT_TRUE(controller.profile());
    // The controller shows the new name despite the exception. Going back to the old one would
    // contradict the row that was stored.
    EXPECT_EQ(controller.profile()->companyName, u"Split Name"_qs);
}

TEST_F(CompanyProfileDataTest, ControllerStatesEmptyThenSuccessAndFailedUpdateRestores)
{
    CompanyProfileRepository repository(*client, encryption.fields);
    CompanyProfileController controller(repository);
    // Nothing is seeded yet, so the load begun by the constructor ends in the empty state.
    ASSERT_TRUE(waitUntil([&] { return std::holds_alternative<CompanyProfileStateEmpty>(controller.state()); }));
    // Not in success: updates do nothing.
    runTask(controller.updateMol(u"x"_qs));
    // The ignored update neither threw nor moved the controller out of the empty state.
    EXPECT_TRUE(std::holds_alternative<CompanyProfileStateEmpty>(controller.state()));

    seedProfile(userId, {{"mol_name", "Before"}});
    // The row was written without the controller's knowledge, so it has to load again before it
    // can reach success.
    runTask(controller.load());
    ASSERT_EQ(controller.profile()->molName, u"Before"_qs);
    // Deleting the row behind the controller's back makes the next update fail on the server while
    // the controller still holds the profile.
    seed.exec(u"delete from public.company_profiles where id = $1"_qs, Json::array({userId.toStdString()}));
    EXPECT_THROW(runTask(controller.updateMol(u"After"_qs)), AccountError);
    // After the failure the controller shows "Before" again, so a value that was not stored does
    // not stay on screen.
    EXPECT_EQ(controller.profile()->molName, u"Before"_qs);
}

TEST_F(CompanyProfileDataTest, OverlappingLoadsKeepTheLatestAnswer)
{
    // The seeded name differs from the later one, so the name alone tells which of the two loads
    // landed last.
    seedProfile(userId, {{"mol_name", "First"}});
    CompanyProfileRepository repository(*client, encryption.fields);
    CompanyProfileController controller(repository);
    // The first load (from the constructor) is still running when a second one starts after the
    // change: only the second may land.
    seed.exec(u"update public.company_profiles set mol_name = 'Second' where id = $1"_qs, Json::array({userId.toStdString()}));
    runTask(controller.load());
    ASSERT_TRUE(controller.profile());
    EXPECT_EQ(controller.profile()->molName, u"Second"_qs);
    // Gives a late answer of the first load the chance to arrive. Without this turn of the event
    // loop the test could end before a stale answer had overwritten the newer one.
    QCoreApplication::processEvents();
    EXPECT_EQ(controller.profile()->molName, u"Second"_qs);
}

TEST_F(CompanyProfileDataTest, SetUpFromVatAsksForMissingDetailsThenStoresEncrypted)
{
    // This answer has a name but no street, which is what makes the first attempt ask for details.
    VatCheckResult vies;
    vies.valid = true;
    vies.companyName = u"Balkan Freight"_qs;
    vies.countryCode = u"BG"_qs;
    vies.vatNumber = u"175074752"_qs;
    // Records what the check was called with, to show how the typed number is split.
    QStringList checked;
    // The lambda is a coroutine that reaches vies and checked by reference through its closure.
    // check must therefore outlive every task made from it, and a later change to vies shows in
    // the next answer.
    VatCheck check = [&](QString country, QString number) -> QCoro::Task<VatCheckResult> {
        checked << country + u'|' + number;
        // A copy: g++ 12 moves from a named capture in co_return.
        co_return VatCheckResult(vies);
    };
    CompanyProfileRepository repository(*client, encryption.fields);
    CompanyProfileController controller(repository);
    runTask(controller.load());
    ASSERT_TRUE(std::holds_alternative<CompanyProfileStateEmpty>(controller.state()));

    // No street from VIES and none typed: the caller learns what VIES gave; the state stays empty.
    try {
        // The two empty arguments are the street and the name a user could have typed.
        runTask(controller.createFromVat(u"bg175074752"_qs, std::nullopt, std::nullopt, check));
        ADD_FAILURE() << "created without an address";
    } catch (const VatDetailsMissingException& missing) {
        EXPECT_EQ(missing.result().companyName, u"Balkan Freight"_qs);
    }
    // The typed "bg175074752" is split into the country, in capitals, and the bare number before
    // the check is asked, and the check is asked once.
    EXPECT_EQ(checked, QStringList{u"BG|175074752"_qs});
    EXPECT_TRUE(std::holds_alternative<CompanyProfileStateEmpty>(controller.state()));

    // A typed street fills the gap VIES left and is trimmed. A typed name gives way to the one
    // VIES returned.
    runTask(controller.createFromVat(u"bg175074752"_qs, u"  1 Vitosha Blvd "_qs, u"Ignored Name"_qs, check));
    const auto* success = std::get_if<CompanyProfileStateSuccess>(&controller.state());
    // get_if yields null for any other state, so this must stop the test before success is used.
    ASSERT_NE(success, nullptr);
    EXPECT_EQ(success->profile.vatNumber, u"BG175074752"_qs);
    EXPECT_EQ(success->profile.companyName, u"Balkan Freight"_qs);
    EXPECT_EQ(success->profile.address, u"1 Vitosha Blvd"_qs);
    // The EIK is the VAT number without its country prefix: BG175074752 gives 175074752.
    EXPECT_EQ(success->profile.eik, u"175074752"_qs);
    EXPECT_TRUE(success->profile.isValid);
    // The identifiers are envelopes at rest.
    EXPECT_TRUE(seed.value(u"select vat_number from public.company_profiles where id = $1"_qs, Json::array({userId.toStdString()}))
                    ->contains(u"\"ct\""_qs));

    // Changes the answer of the existing check, which reads vies by reference. From here on each
    // number is reported as not valid.
    vies.valid = false;
    EXPECT_THROW(runTask(repository.createFromVat(u"BG999"_qs, std::nullopt, std::nullopt, check)), AccountError);
    // A country prefix with no number behind it is refused as well.
    EXPECT_THROW(runTask(repository.createFromVat(u"BG"_qs, std::nullopt, std::nullopt, check)), AccountError);

    // Poland and Great Britain get their own currency and Bulgaria the euro. The unknown "XX"
    // falls back to the euro, and so does "ro" in small letters.
    const std::pair<QString, QString> currencies[] = {{u"PL"_qs, u"PLN"_qs}, {u"BG"_qs, u"EUR"_qs}, {u"GB"_qs, u"GBP"_qs},
        {u"XX"_qs, u"EUR"_qs}, {u"ro"_qs, u"EUR"_qs}};
    for (const auto& [country, currency] : currencies)
        EXPECT_EQ(countryDefaultCurrency(country), currency) << country.toStdString();
}

// The account's repository is replaced (a sign-out, another company) while the VAT check waits: a
// write that needs no more of the repository is stored through the client and the encryption,
// which outlive it; one that would read the earlier row through it stops with StateError.
TEST_F(CompanyProfileDataTest, SetUpFromVatWhoseRepositoryWasReplacedDuringTheCheck)
{
    struct Case {
        const char* name;
        // The street VIES returns. Since no street is typed either, nullopt leaves the earlier
        // profile row as the only source.
        std::optional<QString> street;
        bool stored;
    };
    const Case cases[] = {
        {"VIES gives the street", u"2 Shipka Str"_qs, true},
        {"the street would come from the earlier row", std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VatCheckResult vies;
        vies.valid = true;
        vies.companyName = u"Balkan Freight"_qs;
        vies.street = c.street;
        vies.countryCode = u"BG"_qs;
        // Held by a pointer, so the check can destroy the repository while its own createFromVat
        // is waiting.
        auto repository = std::make_unique<CompanyProfileRepository>(*client, encryption.fields);
        // Resets the repository before it answers. Whatever createFromVat does after the check
        // must not touch the repository's members, or it would read freed memory.
        VatCheck check = [&](QString, QString) -> QCoro::Task<VatCheckResult> {
            repository.reset();
            co_return VatCheckResult(vies);
        };
        // The task is kept in a variable because the repository may be gone when it is awaited.
        // Nothing after this line may call through the pointer.
        QCoro::Task<CompanyProfile> saving = repository->createFromVat(u"BG175074752"_qs, std::nullopt, std::nullopt, check);
        if (c.stored) {
            const CompanyProfile saved = runTask(std::move(saving));
            EXPECT_EQ(saved.companyName, u"Balkan Freight"_qs);
            EXPECT_EQ(saved.address, u"2 Shipka Str"_qs);
        } else {
            // StateError is expected here, not the AccountError of the other failures: the account
            // changed under the save, the input was not wrong.
            EXPECT_THROW(runTask(std::move(saving)), StateError);
        }
        // Shows that the check really ran and removed the repository. Otherwise the case would
        // pass without testing the replacement.
        EXPECT_EQ(repository, nullptr);
    }
}

TEST_F(CompanyProfileDataTest, BankAccountsNewestFirstEncryptedAndOwnRowsOnly)
{
    BankAccountRepository repository(*client, encryption.fields);
    runTask(repository.createBankAccount(account("First Bank", "BG11FIRS00000000000001")));
    runTask(repository.createBankAccount(account("Second Bank", "BG22SECO00000000000002")));
    runTask(repository.createBankAccount(account("Third Bank", "BG33THIR00000000000003")));
    // Third Bank was created last and would otherwise come first. Dating it a day back moves it to
    // the end, which shows that the order follows updated_at and not the order of creation:
    // Second, First, Third.
    seed.exec(u"update public.bank_accounts set updated_at = now() - interval '1 day' where bank_name = 'Third Bank' and user_id = $1"_qs,
        Json::array({userId.toStdString()}));
    QList<BankAccount> accounts = runTask(repository.getBankAccounts());
    ASSERT_EQ(accounts.size(), 3);
    EXPECT_EQ(accounts[0].bankName, u"Second Bank"_qs);
    EXPECT_EQ(accounts[2].bankName, u"Third Bank"_qs);
    EXPECT_EQ(accounts[0].iban, u"BG22SECO00000000000002"_qs);
    // The id set by account() was not stored; the row has one of its own, which the update and
    // delete below use.
    EXPECT_NE(accounts[0].id, u"ignored"_qs);
    // Looks at the raw column: a plain IBAN would start with BG, so a count of zero means that
    // none of the three was stored readable.
    EXPECT_EQ(seed.value(u"select count(*)::text from public.bank_accounts where user_id = $1 and iban like 'BG%'"_qs,
                  Json::array({userId.toStdString()})),
        u"0"_qs);

    // A copy with the real id, later also used by the strangers, so that their attempts aim at a
    // row that exists.
    BankAccount changed = accounts[0];
    changed.bankName = u"Second Bank AD"_qs;
    runTask(repository.updateBankAccount(changed));
    EXPECT_EQ(runTask(repository.getBankAccounts())[0].bankName, u"Second Bank AD"_qs);

    // Another company's owner and a member of this one: refused, and told so.
    auto strangerClient = testing::newBackendClient();
    // An owner too, but of another company, so the role alone must not open the row.
    signIn(*strangerClient, seed.createCompany(u"Stranger"_qs), u"owner"_qs);
    auto memberClient = testing::newBackendClient();
    signIn(*memberClient, companyId, u"member"_qs);
    // Reading gives both an empty list without an error, while changing and deleting throw. Rows
    // of others are hidden on reads and reported as not found on writes.
    for (BackendClient* other : {strangerClient.get(), memberClient.get()}) {
        BankAccountRepository theirs(*other, encryption.fields);
        EXPECT_TRUE(runTask(theirs.getBankAccounts()).isEmpty());
        try {
            runTask(theirs.updateBankAccount(changed));
            // FAIL leaves the whole test, not just this round of the loop.
            FAIL() << "updated someone else's account";
        } catch (const AccountError& error) {
            EXPECT_EQ(error.message(), u"Failed to update bank account: Exception: Bank account not found"_qs);
        }
        try {
            runTask(theirs.deleteBankAccount(changed.id));
            FAIL() << "deleted someone else's account";
        } catch (const AccountError& error) {
            EXPECT_EQ(error.message(), u"Failed to delete bank account: Exception: Bank account not found"_qs);
        }
    }
    // A member may not add accounts inside a company either.
    EXPECT_THROW(runTask(BankAccountRepository(*memberClient, encryption.fields).createBankAccount(account("Member Bank", "BG44"))), AccountError);
    // All three accounts are still there, so neither the refused deletions nor the member's
    // attempt to add one left a trace.
    EXPECT_EQ(runTask(repository.getBankAccounts()).size(), 3);

    runTask(repository.deleteBankAccount(changed.id));
    EXPECT_EQ(runTask(repository.getBankAccounts()).size(), 2);
}

TEST_F(CompanyProfileDataTest, BankAccountsControllerStatesAndChangeHook)
{
    BankAccountRepository repository(*client, encryption.fields);
    // Counts calls of the hook, which the controller is expected to run after a successful change
    // only.
    int changes = 0;
    BankAccountsController controller(repository, [&] { ++changes; });
    // The constructor starts a load, so the state is first looked at once that has ended.
    ASSERT_TRUE(waitUntil([&] { return !controller.state().isLoading; }));
    EXPECT_TRUE(controller.state().isEmpty);
    // With no accounts the list is an absent optional, not an empty list. Code that shows the
    // state must check isEmpty or the optional before it reads the list.
    EXPECT_FALSE(controller.state().accounts);

    runTask(controller.addBankAccount(account("Hook Bank", "BG55HOOK00000000000005")));
    EXPECT_EQ(changes, 1);
    // The list is filled after adding without a separate load by the caller.
    ASSERT_TRUE(controller.state().accounts);
    EXPECT_EQ(controller.state().accounts->size(), 1);

    // A well-formed id that belongs to no row, so the request fails for the missing account and
    // not for the form of the id.
    EXPECT_THROW(runTask(controller.deleteBankAccount(u"00000000-0000-4000-8000-000000000000"_qs)), AccountError);
    // Still one: a failed deletion must not announce a change.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(controller.state().errorMessage, u"Exception: Failed to delete bank account: Exception: Bank account not found"_qs);

    // This client has no signed-in user, which makes the very first load fail.
    auto signedOut = testing::newBackendClient();
    BankAccountRepository nobody(*signedOut, encryption.fields);
    // Built without a hook, which is optional.
    BankAccountsController failing(nobody);
    ASSERT_TRUE(waitUntil([&] { return !failing.state().isLoading; }));
    // Controller and repository each put their own text in front of the cause, so the message
    // reads from the outside in and ends with the real reason.
    EXPECT_EQ(failing.state().errorMessage,
        u"Failed to load bank accounts: Exception: Failed to get bank accounts: Exception: User not authenticated"_qs);
}

} // namespace
} // namespace quorvane
