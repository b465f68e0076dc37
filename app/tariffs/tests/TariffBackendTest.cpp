// The tariff tables against the real local backend: who the procedures and the row-level security
// let in (owner, admin and member of a configured company; not drivers, not other companies),
// revisions, duplicate keys and existing versions of single saves, imports applied all or none,
// the destination key of the database beside the application's, the repository's gates over
// the configuration, the loading sites and a change of account while it waits, and the editor's
// Baumit price through each status of the tables' answer; the Austroterm tariff's gates, catalogue
// and saves.

#include "core/auth/CompanyRepository.h"
#include "core/backend/AuthClient.h"
#include "core/backend/BackendClient.h"
#include "core/backend/BackendErrors.h"
#include "core/backend/BackendHttpChain.h"
#include "core/backend/RestQuery.h"
#include "core/tests/auth/AccountTestBackend.h"
#include "tariffs/tests/TariffBackendMember.h"
#include "core/tests/auth/EndedWhileWaiting.h"
#include "core/tests/encryption/TestEncryption.h"
#include "domain/customers/CustomersRepository.h"
#include "core/auth/AuthProviders.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/WorkerThread.h"
#include "domain/customers/CustomerDataProviders.h"
#include "tariffs/api/TariffSettings.h"
#include "tariffs/data/AustrotermReportService.h"
#include "tariffs/data/AustrotermTariffRepository.h"
#include "tariffs/data/BaumitReportRepository.h"
#include "tariffs/data/BaumitTariffRepository.h"
#include "tariffs/data/TariffProviders.h"
#include "work_orders/editor/TariffPricingController.h"
#include "work_orders/api/TripRowReading.h"
#include "work_orders/editor/TripEditorForm.h"
#include "tariffs/logic/PlaceNames.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace quorvane {
namespace {

using testing::runTask;

using Member = testing::TariffMember;

// Each test gets a new company with an enabled Baumit configuration and a signed-in owner, so the
// tests do not see each other's rows. The seed runs plain SQL, which lets a test set up states
// such as a site at latitude 91; the clients go through the backend's API and its access rules.
class TariffBackendTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fault left by an earlier test, such as the delayed reads of the work orders, must not
        // slow or break this one.
        seed.clearFaults();
        tenant = seed.createCompany(u"Tariff Transport"_qs);
        // The configuration row below refers to the two sites and the customer, so these come
        // first. The address texts matter too: a site whose text names the other plant is refused
        // as invalid.
        elinPelinSite = address(tenant, u"Завод Баумит, гр. Елин Пелин"_qs, 42.66, 23.6);
        yambolSite = address(tenant, u"Промишлена зона, Ямбол"_qs, 42.48, 26.5);
        baumit = *seed.value(u"insert into public.customers (company_id, name, email) values ($1, 'Baumit', '') returning id::text"_qs,
            Json::array({tenant.toStdString()}));
        seed.exec(u"insert into public.baumit_import_config (company_id, enabled, elin_pelin_address_id, yambol_address_id, "
                  "baumit_customer_id) values ($1, true, $2, $3, $4)"_qs,
            Json::array({tenant.toStdString(), elinPelinSite.toStdString(), yambolSite.toStdString(), baumit.toStdString()}));
        owner = member(tenant, u"owner"_qs);
    }

    QString address(const QString& company, const QString& text, std::optional<double> lat, std::optional<double> lng)
    {
        // An insert with "returning id" gives one row, so the result is dereferenced directly.
        // Missing coordinates are stored as SQL null, which the tests of an incomplete site need.
        return *seed.value(u"insert into public.addresses (company_id, address, lat, lng) values ($1, $2, $3, $4) returning id::text"_qs,
            Json::array({company.toStdString(), text.toStdString(), lat ? Json(*lat) : Json(nullptr), lng ? Json(*lng) : Json(nullptr)}));
    }

    Member member(const QString& company, const QString& role)
    {
        return testing::signInTariffMember(seed, company, u"tariff"_qs, role);
    }

    // "" when the procedure answered, else its code (or its message for a code-less refusal).
    static QString refusal(BackendClient& client, const QString& procedure, Json arguments = Json::object(), Json* answer = nullptr)
    {
        // Runs the procedure to its end and turns the outcome into text, so that a table can list
        // refusals beside successes. The answer is written on success alone; after a refusal the
        // caller's value is unchanged. Other exception types pass through and fail the test.
        try {
            Json result = runTask(client.rpc(procedure, std::move(arguments)).execute());
            if (answer)
                *answer = std::move(result);
            return {};
        } catch (const BackendException& error) {
            // An existing version is told by its message, as its code would not name the case.
            if (error.message() == u"baumit-version-exists")
                return error.message();
            return error.code();
        }
    }

    // A null destination with a null revision asks for a new place; an id goes with the revision
    // the caller last saw. The amounts are Json so that a case can pass null for a missing price
    // or a number past 32 bits.
    static Json saveArguments(Json destinationId, const char* name, const char* day, Json base, Json toll, Json revision,
        bool replace = false, const char* plant = "yambol")
    {
        return Json{{"p_destination_id", std::move(destinationId)}, {"p_plant", plant}, {"p_name", name},
            {"p_valid_from", day}, {"p_base_cents", std::move(base)}, {"p_toll_cents", std::move(toll)},
            {"p_expected_revision", std::move(revision)}, {"p_replace_existing", replace}};
    }

    // The collaborators live in the fixture because the returned repository works through them.
    // They are built in order of need: the configuration repository takes the customers. A second
    // call replaces all three, so a repository from an earlier call is not to be used after it.
    std::unique_ptr<BaumitTariffRepository> repositoryOf(BackendClient& client)
    {
        customers = std::make_unique<CustomersRepository>(client, encryption.fields, testing::systemClock());
        members = std::make_unique<CompanyMembershipRepository>(client);
        config = std::make_unique<BaumitConfigRepository>(client, *customers, tenant);
        return std::make_unique<BaumitTariffRepository>(client, *members, *config, tenant);
    }

    static QString tariffFailure(const std::function<void()>& run) { return failureOf(run); }
    static QString failureOf(const std::function<void()>& run)
    {
        // Gives the message of an application error but the code of a backend error, so a table
        // can tell which side refused: "baumit-tariffs-unavailable" comes from the application,
        // "PGRST116" from the backend. Success is "(none)", which cannot be mistaken for an error
        // with an empty code.
        try {
            run();
        } catch (const AppError& error) {
            return error.message();
        } catch (const BackendException& error) {
            return error.code();
        }
        return u"(none)"_qs;
    }

    // Members are destroyed from the last to the first, so the repositories at the end go before
    // the owner's client and the encryption they were built on. Keep them below both.
    testing::TestEncryption encryption;
    testing::AccountSeed seed;
    QString tenant;
    QString elinPelinSite;
    QString yambolSite;
    QString baumit;
    Member owner;
    std::unique_ptr<CustomersRepository> customers;
    std::unique_ptr<CompanyMembershipRepository> members;
    std::unique_ptr<BaumitConfigRepository> config;
};

TEST_F(TariffBackendTest, OnlyOfficeMembersOfAConfiguredCompanyReachTheTariffs)
{
    // With one destination present from the start, an empty select by a refused user means that
    // the row is hidden from them, not that there is none.
    ASSERT_EQ(refusal(*owner.client, u"save_baumit_tariff"_qs, saveArguments(nullptr, "Sofia", "2026-01-01", 100, 10, nullptr)), u""_qs);
    const QString other = seed.createCompany(u"Other Transport"_qs);
    const struct {
        QString company;
        const char* role;
        bool admitted;
    } cases[] = {
        {tenant, "owner", true},
        {tenant, "admin", true},
        {tenant, "member", true},
        {tenant, "driver", false},
        {other, "owner", false},
    };
    // The owner of the other company is refused for lack of a configuration there, and the driver
    // for the role. Both get 42501, PostgreSQL's code for insufficient privilege.
    for (const auto& c : cases) {
        Member m = member(c.company, QString::fromUtf8(c.role));
        Json catalogue;
        const QString refused = refusal(*m.client, u"get_baumit_tariff_catalogue"_qs, Json::object(), &catalogue);
        EXPECT_EQ(refused, c.admitted ? u""_qs : u"42501"_qs) << c.role;
        // Each role saves a place of its own name.
        EXPECT_EQ(refusal(*m.client, u"save_baumit_tariff"_qs, saveArguments(nullptr, c.role, "2026-01-01", 1, 1, nullptr)),
            c.admitted ? u""_qs : u"42501"_qs)
            << c.role;
        // Reading the table directly raises no error for a refused user: row-level security
        // filters the rows, and the select comes back empty.
        const Json rows = runTask(m.client->from(u"baumit_tariff_destinations"_qs).select().execute());
        EXPECT_EQ(rows.empty(), !c.admitted) << c.role;
        if (c.admitted) {
            // Checked for admitted users alone, because a refusal leaves the catalogue null.
            EXPECT_EQ(catalogue["company_id"], tenant.toStdString());
        }
        // No client writes the tables directly.
        EXPECT_ANY_THROW(runTask(m.client->from(u"baumit_tariff_destinations"_qs)
                                     .insert(Json{{"company_id", tenant.toStdString()}, {"plant", "yambol"}, {"name", "Varna"}})
                                     .execute()))
            << c.role;
    }
    // An enabled configuration is the gate: disabled, even the owner is refused.
    seed.exec(u"update public.baumit_import_config set enabled = false where company_id = $1"_qs, Json::array({tenant.toStdString()}));
    EXPECT_EQ(refusal(*owner.client, u"get_baumit_tariff_catalogue"_qs), u"42501"_qs);
    // An import without rows is 22023 for an admitted caller, as the import test shows. Here it is
    // 42501, so the gate is applied before the arguments are looked at.
    EXPECT_EQ(refusal(*owner.client, u"import_baumit_tariffs"_qs,
                  Json{{"p_valid_from", "2026-01-01"}, {"p_rows", Json::array()}, {"p_allow_replacements", false}, {"p_allow_clearing", false}}),
        u"42501"_qs);
}

TEST_F(TariffBackendTest, SavesHonourRevisionsKeysAndExistingVersions)
{
    Json created;
    // The blanks around the name are cut on saving; the catalogue read at the end gives "Sofia".
    ASSERT_EQ(refusal(*owner.client, u"save_baumit_tariff"_qs, saveArguments(nullptr, " Sofia ", "2026-01-01", 100, 10, nullptr),
                  &created),
        u""_qs);
    const Json id = created["destination_id"];
    EXPECT_EQ(created["revision"], 1);
    // The cases run in order on one destination and build on each other. The refused ones leave
    // its revision at 1, so the replacement may still expect 1 and raises it to 2; the February
    // version expects 2 and raises it to 3. 2147483648 is one more than a signed 32-bit integer
    // holds. The place key counts per plant, so the last case creates a second "sofiya" under Elin
    // Pelin.
    const struct {
        const char* what;
        Json arguments;
        const char* refused;
    } cases[] = {
        {"the other script of one place", saveArguments(nullptr, "гр. София", "2026-01-01", 1, 1, nullptr), "23505"},
        {"a stale revision", saveArguments(id, "Sofia", "2026-02-01", 1, 1, 7), "40001"},
        {"an existing day without replace", saveArguments(id, "Sofia", "2026-01-01", 200, 20, 1), "baumit-version-exists"},
        {"an amount past the range", saveArguments(id, "Sofia", "2026-03-01", 2147483648LL, 1, 1), "22023"},
        {"replacing that day", saveArguments(id, "Sofia", "2026-01-01", 200, 20, 1, true), ""},
        {"a new day at the new revision", saveArguments(id, "Sofia", "2026-02-01", 300, nullptr, 2), ""},
        {"the same name under the other plant", saveArguments(nullptr, "София", "2026-01-01", 1, 1, nullptr, false, "elinPelin"), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(refusal(*owner.client, u"save_baumit_tariff"_qs, c.arguments), QString::fromUtf8(c.refused)) << c.what;

    Json catalogue;
    ASSERT_EQ(refusal(*owner.client, u"get_baumit_tariff_catalogue"_qs, Json::object(), &catalogue), u""_qs);
    // Read with the application's own parser, so the test also covers that it understands what the
    // procedure really answers.
    const BaumitTariffCatalogue parsed = parseBaumitTariffCatalogue(catalogue, tenant);
    ASSERT_EQ(parsed.destinations.size(), 2);
    // The order of the two plants is not relied on: if the first destination is not the one of
    // Yambol, the second is, as the size was checked to be 2.
    const BaumitDestination& sofia = parsed.destinations[parsed.destinations[0].plant == BaumitPlant::yambol ? 0 : 1];
    EXPECT_EQ(sofia.name, u"Sofia"_qs);
    EXPECT_EQ(sofia.revision, 3);
    ASSERT_EQ(sofia.versions.size(), 2);
    // Versions come newest first: February stands before January, although the replacement of
    // January was saved earlier.
    EXPECT_EQ(sofia.versions[0].validFrom, QDate(2026, 2, 1));
    // A toll saved as null stays absent. It does not become 0, which would be a price.
    EXPECT_EQ(sofia.versions[0].tollCents, std::nullopt);
    // The January version holds the replacing amount of 200, not the first 100, and no second
    // version was added for that day.
    EXPECT_EQ(sofia.versions[1].baseCents, 200);
    EXPECT_EQ(sofia.versions[1].revision, 2);
}

TEST_F(TariffBackendTest, ImportsApplyAllRowsOrNone)
{
    Json created;
    // Ruse already has a version on the import's day, at revision 1, so the Ruse rows below meet
    // an existing price instead of adding one.
    ASSERT_EQ(refusal(*owner.client, u"save_baumit_tariff"_qs, saveArguments(nullptr, "Ruse", "2026-05-01", 100, 10, nullptr), &created),
        u""_qs);
    const std::string ruse = created["destination_id"];
    // Builds one import row. As with single saves, a null id and a null revision mean a new
    // destination; otherwise both are needed.
    const auto row = [](Json id, const char* name, Json base, Json toll, Json revision, bool replace) {
        return Json{{"destination_id", std::move(id)}, {"plant", "yambol"}, {"name", name}, {"base_cents", std::move(base)},
            {"toll_cents", std::move(toll)}, {"expected_revision", std::move(revision)}, {"replace_existing", replace}};
    };
    // The day is fixed to the one Ruse already has. Replacing and clearing are confirmed for the
    // whole import, beside the replace flag that a row carries for itself.
    const auto import = [&](Json rows, bool replacements, bool clearing, Json* answer = nullptr) {
        return refusal(*owner.client, u"import_baumit_tariffs"_qs,
            Json{{"p_valid_from", "2026-05-01"}, {"p_rows", std::move(rows)}, {"p_allow_replacements", replacements},
                {"p_allow_clearing", clearing}},
            answer);
    };
    // Counted with SQL through the seed, so what is counted does not depend on what a client may
    // see.
    const auto destinations = [&] {
        return seed.rows(u"select name from public.baumit_tariff_destinations where company_id = $1 order by name"_qs,
            Json::array({tenant.toStdString()})).size();
    };
    // The second row names the first one's place in the other script: nothing is applied.
    EXPECT_EQ(import(Json::array({row(nullptr, "Varna", 1, 1, nullptr, false), row(nullptr, "Варна", 1, 1, nullptr, false)}), false, false),
        u"23505"_qs);
    // Ruse alone is left: the first row was valid by itself and was still undone with the second.
    EXPECT_EQ(destinations(), 1u);
    // Five refusals, none of which may change Ruse, since the accepted import after them still
    // expects revision 1. The row's own replace flag is not enough without the import's
    // confirmation; taking the toll from 10 to nothing needs the confirmation of clearing as well;
    // revision 9 is stale; a row without its replace flag meets the existing version even though
    // the import confirms everything; and an import must have at least one row.
    EXPECT_EQ(import(Json::array({row(ruse, "Ruse", 150, 10, 1, true)}), false, false), u"22023"_qs) << "unconfirmed correction";
    EXPECT_EQ(import(Json::array({row(ruse, "Ruse", 150, nullptr, 1, true)}), true, false), u"22023"_qs) << "unconfirmed clearing";
    EXPECT_EQ(import(Json::array({row(ruse, "Ruse", 150, 10, 9, true)}), true, true), u"40001"_qs);
    EXPECT_EQ(import(Json::array({row(ruse, "Ruse", 150, 10, 1, false)}), true, true), u"baumit-version-exists"_qs);
    EXPECT_EQ(import(Json::array(), true, true), u"22023"_qs);

    Json counts;
    // Ruse goes from 100 to 150 and counts as one updated version. Varna counts as one new
    // destination and one new version although both its amounts are null: clearing is about prices
    // that existed, so this passes with clearing not confirmed.
    ASSERT_EQ(import(Json::array({row(ruse, "Ruse", 150, 10, 1, true), row(nullptr, "Varna", nullptr, nullptr, nullptr, false)}), true,
                  false, &counts),
        u""_qs);
    for (const auto& [key, expected] : {std::pair{"created_destinations", 1}, std::pair{"created_versions", 1},
             std::pair{"updated_versions", 1}, std::pair{"unchanged", 0}})
        EXPECT_EQ(counts[key], expected) << key;
    // The same amounts once more, now at revision 2. Nothing would change, so neither the row's
    // replace flag nor a confirmation is asked for, and the row counts as unchanged.
    ASSERT_EQ(import(Json::array({row(ruse, "Ruse", 150, 10, 2, false)}), false, false, &counts), u""_qs);
    EXPECT_EQ(counts["unchanged"], 1);
    EXPECT_EQ(destinations(), 2u);
}

TEST_F(TariffBackendTest, TheDatabaseKeyIsTheApplicationsKey)
{
    // The database refuses duplicates by its own key, while the application finds them with
    // baumitDestinationKey. If the two differed for one spelling, the application would foresee no
    // conflict and the save would still fail with 23505. The names cover both scripts,
    // abbreviations, qualifiers, place-type words in front and behind, accents and empty brackets.
    // A new rule in either place belongs in both, with a name here.
    const char* names[] = {"Sofia", "София", "гр. Стара Загора", "St Zagora", "Mirovo (Sofia)", "с. Мирово (София)",
        "СЕЛО Бело поле", "София - град", "Sofiagrad", "Велико Търново", "V Tarnovo", "Kazanluk", "Щръклево (Русе)",
        "Élin Pélin", "Şumen", "Mirovo ()", "town  Gabrovo-grad", "Sv. Konstantin i Elena"};
    for (const char* name : names) {
        const std::optional<QString> key =
            seed.value(u"select app.place_key($1)"_qs, Json::array({name}));
        EXPECT_EQ(key.value_or(QString()), baumitDestinationKey(QString::fromUtf8(name))) << name;
    }
}

TEST_F(TariffBackendTest, TheGateAndTheConfigurationOfTheRepository)
{
    ASSERT_EQ(refusal(*owner.client, u"save_baumit_tariff"_qs, saveArguments(nullptr, "Sofia", "2026-01-01", 15000, 1200, nullptr)), u""_qs);
    const struct {
        const char* role;
        const char* failure;
    } roles[] = {{"owner", "(none)"}, {"admin", "(none)"}, {"member", "(none)"}, {"driver", "baumit-tariffs-unavailable"}};
    // The driver is stopped by the repository's own gate, which is why the failure is the
    // application's code and not the 42501 of the procedure.
    for (const auto& c : roles) {
        Member m = member(tenant, QString::fromUtf8(c.role));
        auto repository = repositoryOf(*m.client);
        QString loaded;
        // failureOf hands back only the failure, so the loaded name leaves the lambda through a
        // captured variable, which stays empty for the driver.
        EXPECT_EQ(failureOf([&] {
            const BaumitTariffCatalogue catalogue = runTask(repository->loadCatalogue());
            loaded = catalogue.destinations.value(0).name;
        }),
            QString::fromUtf8(c.failure))
            << c.role;
        if (QString::fromUtf8(c.failure) == u"(none)"_qs) {
            EXPECT_EQ(loaded, u"Sofia"_qs) << c.role;
        }
    }

    auto repository = repositoryOf(*owner.client);
    const BaumitImportConfig loaded = runTask(repository->ensureConfig(owner.id));
    EXPECT_EQ(loaded.customerId, baumit);
    EXPECT_EQ(loaded.customerName, u"Baumit"_qs);
    EXPECT_EQ(loaded.yambolAddress.id, yambolSite);
    // The second argument names the customer the caller expects. A configuration of another
    // customer counts as unavailable, so a caller cannot go on with the wrong one. A user id that
    // is not the signed-in user's is a changed account instead.
    EXPECT_EQ(failureOf([&] { runTask(repository->ensureConfig(owner.id, u"another-customer"_qs)); }), u"baumit-tariffs-unavailable"_qs);
    EXPECT_EQ(failureOf([&] { runTask(repository->ensureConfig(u"someone-else"_qs)); }), u"account-changed"_qs);

    // A column name cannot be a bound parameter, so it is put into the statement's text; the names
    // come from the tables in this test. The value stays bound.
    const auto configure = [&](const char* column, const QString& value) {
        seed.exec(QString(u"update public.baumit_import_config set %1 = $2 where company_id = $1"_qs).arg(QString::fromLatin1(column)),
            Json::array({tenant.toStdString(), value.toStdString()}));
    };
    const QString other = seed.createCompany(u"Elsewhere"_qs);
    // A customer that exists, but under another company: the owner's client cannot find it.
    const QString foreignCustomer = *seed.value(
        u"insert into public.customers (company_id, name, email) values ($1, 'Baumit elsewhere', '') returning id::text"_qs,
        Json::array({other.toStdString()}));
    // Each entry breaks a single column. PGRST116 is PostgREST's code for a request for one row
    // that did not find exactly one, here because the customer belongs elsewhere. The first site
    // has good coordinates and fails for its text alone, which names the other plant.
    const struct {
        const char* what;
        const char* column;
        QString value;
        const char* failure;
    } configurations[] = {
        {"Elin Pelin's site as Yambol's", "yambol_address_id", elinPelinSite, "invalid-baumit-loading-site"},
        {"a site at latitude 91", "yambol_address_id", address(tenant, u"Ямбол"_qs, 91, 26), "invalid-baumit-loading-site"},
        {"a site without coordinates", "yambol_address_id", address(tenant, u"Ямбол"_qs, std::nullopt, std::nullopt),
            "invalid-baumit-loading-site"},
        {"another company's customer", "baumit_customer_id", foreignCustomer, "PGRST116"},
        {"the configuration disabled", "enabled", u"false"_qs, "baumit-tariffs-unavailable"},
    };
    for (const auto& c : configurations) {
        // Breaks the configuration, tries it, then puts back all three columns, whichever was
        // changed, so that each case starts from a valid row and its failure has one cause.
        configure(c.column, c.value);
        EXPECT_EQ(failureOf([&] { runTask(repository->ensureConfig(owner.id)); }), QString::fromUtf8(c.failure)) << c.what;
        configure("yambol_address_id", yambolSite);
        configure("baumit_customer_id", baumit);
        configure("enabled", u"true"_qs);
    }
    // A site at latitude 90 and longitude -180 is valid.
    configure("yambol_address_id", address(tenant, u"Ямбол"_qs, 90, -180));
    EXPECT_EQ(failureOf([&] { runTask(repository->ensureConfig(owner.id)); }), u"(none)"_qs);
}

TEST_F(TariffBackendTest, AnotherAccountSignedInWhileTheCatalogueLoadsFailsTheLoad)
{
    // The catalogue's answer is held until the other user has signed in on the same client.
    testing::HeldRequests held;
    // A client of its own instead of the owner's: its requests pass through the object that can
    // hold an answer back.
    const std::unique_ptr<BackendClient> client = testing::newBackendClient(held.http());
    seed.signInMember(*client, tenant, u"tariff"_qs, u"Dispatcher"_qs, u"owner"_qs);
    auto repository = repositoryOf(*client);
    // The first lambda starts the load and the second signs in the next user while the answer
    // waits. The answer that then arrives was asked for by the first user, so the load must fail
    // and not hand it to the second.
    EXPECT_EQ(held.endWhileHeld({{}, u"/rest/v1/rpc/get_baumit_tariff_catalogue"_qs},
                  [&] { return testing::awaited(repository->loadCatalogue()); },
                  [&] { seed.signInMember(*client, tenant, u"tariff-next"_qs, u"Next"_qs, u"owner"_qs); }),
        u"failed: account-changed"_qs);
}

// Makes a row of the work order form. The stops all lie on 5 March 2026, after the 1 January from
// which the tariffs below are valid, so a missing price is never a matter of dates.
ActivityFormRow stop(ActivityType type, const char* address)
{
    ActivityFormRow row;
    row.activity = type;
    row.address = QString::fromUtf8(address);
    row.dateTime = Instant::fromLocalMicros(Instant::parseIso(u"2026-03-05T08:00:00Z"_qs)->microsSinceEpoch());
    return row;
}

TEST_F(TariffBackendTest, TheEditorPricesABaumitWorkOrderFromTheTables)
{
    const auto save = [&](const char* plant, const char* name, Json base, Json toll) {
        ASSERT_EQ(refusal(*owner.client, u"save_baumit_tariff"_qs,
                      saveArguments(nullptr, name, "2026-01-01", std::move(base), std::move(toll), nullptr, false, plant)),
            u""_qs);
    };
    // Four places under Elin Pelin, each for a case below: a full price, one without toll, and two
    // namesakes that differ only in their qualifier.
    save("elinPelin", "София", 15000, 1200);
    save("elinPelin", "Gabrovo", 15000, nullptr);
    save("elinPelin", "Mogila (Stara Zagora)", 1, 1);
    save("elinPelin", "Mogila (Shumen)", 1, 1);

    // Two levels as in the application: the outer container has the client, encryption and
    // settings, the inner one the data of the signed-in account. The settings name the test's
    // company, whose tariffs the lookup is to use.
    ProviderContainer app({overrideBackendClient(*owner.client), encryption.override(),
                              tariffSettingsProvider.overrideWithValue(TariffSettings{tenant, QString()})},
        testing::systemClock());
    ProviderContainer account(app, ProviderScope::account,
        {customersRepositoryProvider.overrideWith([&](Ref& ref) {
             return std::make_unique<CustomersRepository>(*owner.client, encryption.fields, ref.clock());
         }),
            tariffLookupOverride()});
    Customer customer;
    // Must be the customer of the Baumit configuration, or the tables are not asked for a price;
    // the last step of this test changes it to show that.
    customer.id = baumit;
    customer.companyId = tenant;
    account.set(editorCustomerProvider, std::optional<Customer>(customer));
    PricingConfiguration pricing = PricingConfiguration::jsonDefaults();
    pricing.currency = u"EUR"_qs;
    // A price as if entered by hand. It differs from what the tables give, so the first case
    // proves that it was overwritten.
    pricing.ratePrice = 99;
    account.set(editorPricingProvider, pricing);
    // The controller's inputs capture this list and the user id by reference and read them when
    // asked. Assigning new stops and calling refresh() is enough; the controller need not be built
    // again for a case.
    QList<ActivityFormRow> rows;
    const std::optional<QString> userId = owner.id;
    TariffLookup& lookup = account.read(tariffLookupProvider);
    TariffPricingController controller(account, lookup, testing::systemClock(),
        TariffPricingController::Inputs{[&] { return rows; }, [&] { return userId; }});
    const TariffPricingGate gate = bindTariffPricingHooks(controller);
    // Does what a save does: waits for the pricing under way and learns whether it may go on. The
    // optional tells "no answer yet" from the answer false. If the wait times out, the expectation
    // fails and the result counts as a refused save.
    const auto settleSave = [&] {
        std::optional<bool> answer;
        startOwnedTask(&controller, u"save"_qs, [&]() -> QCoro::Task<void> { answer = co_await gate.awaitPrice(); });
        EXPECT_TRUE(testing::waitUntil([&] { return answer.has_value(); }));
        return answer.value_or(false);
    };

    // The order matters. The first case sets the rate to 179.90, and the failing ones after it
    // expect to find that same price untouched. "с. Могила" gives no qualifier and so fits both
    // namesakes; "Depot Ruse" names neither plant, so the quote fails on its origin although Sofia
    // has a price; a missing toll is not taken as 0, and the quote still shows the base it found.
    const struct {
        const char* what;
        QList<ActivityFormRow> stops;
        BaumitWorkOrderPricingStatus status;
        const char* quoteStatus;
        double ratePrice;
        // The dated price the quote names: destination, base and toll.
        const char* destination = nullptr;
        std::optional<qint64> base = std::nullopt;
        std::optional<qint64> toll = std::nullopt;
    } cases[] = {
        {"two unloadings in Sofia",
            {stop(ActivityType::loading, "Завод Баумит, гр. Елин Пелин"), stop(ActivityType::unloading, "ул. Роза 5, гр. Sofia"),
                stop(ActivityType::unloading, "гр. София, ж.к. Младост")},
            BaumitWorkOrderPricingStatus::updated, "matched", 179.90, "София", 15000, 1200},
        {"a version without toll",
            {stop(ActivityType::loading, "Elin Pelin"), stop(ActivityType::unloading, "Gabrovo")},
            BaumitWorkOrderPricingStatus::failed, "missingRate", 179.90, "Gabrovo", 15000, std::nullopt},
        {"no destination", {stop(ActivityType::loading, "Elin Pelin"), stop(ActivityType::unloading, "Varna")},
            BaumitWorkOrderPricingStatus::failed, "unmatched", 179.90},
        {"two namesakes", {stop(ActivityType::loading, "Elin Pelin"), stop(ActivityType::unloading, "с. Могила")},
            BaumitWorkOrderPricingStatus::failed, "ambiguous", 179.90},
        {"an unknown plant", {stop(ActivityType::loading, "Depot Ruse"), stop(ActivityType::unloading, "Sofia")},
            BaumitWorkOrderPricingStatus::failed, "unknownOrigin", 179.90},
        {"no unloading", {stop(ActivityType::loading, "Elin Pelin")}, BaumitWorkOrderPricingStatus::failed, "missingStops", 179.90},
    };
    for (const auto& c : cases) {
        // refresh() starts the pricing and settleSave() waits for it, so the state may be read
        // only after both.
        rows = c.stops;
        controller.refresh();
        const bool saved = settleSave();
        EXPECT_EQ(controller.state().status, c.status) << c.what;
        // A failed pricing has a quote as well, with the reason in its status. Asserted because
        // the lines below dereference it.
        ASSERT_TRUE(controller.state().quote) << c.what;
        EXPECT_EQ(controller.state().quote->status, QString::fromUtf8(c.quoteStatus)) << c.what;
        const BaumitQuote& quote = *controller.state().quote;
        // The cases that name no destination expect none in the quote, and likewise no base or
        // toll.
        EXPECT_EQ(quote.destinationName, c.destination ? std::optional<QString>(QString::fromUtf8(c.destination)) : std::nullopt) << c.what;
        EXPECT_EQ(quote.baseCents, c.base) << c.what;
        EXPECT_EQ(quote.tollCents, c.toll) << c.what;
        // The entered price stays when the tables give none; a failed price refuses the save.
        EXPECT_DOUBLE_EQ(account.read(editorPricingProvider).ratePrice, c.ratePrice) << c.what;
        EXPECT_EQ(saved, c.status == BaumitWorkOrderPricingStatus::updated) << c.what;
        // Once the pricing is over, the direct question gives the same answer as the awaited one.
        EXPECT_EQ(gate.settled(), saved) << c.what;
    }

    // Another currency fails at once with the flag, without the tables.
    rows = cases[0].stops;
    // The stops are those of the first case, which the tables can price, so the currency is the
    // one thing that stands in the way.
    EditorPricingNotifier(account).setPricingCurrency(u"BGN"_qs);
    controller.refresh();
    EXPECT_FALSE(settleSave());
    EXPECT_EQ(controller.state().status, BaumitWorkOrderPricingStatus::failed);
    EXPECT_TRUE(controller.state().currencyMismatch);

    // Another customer of the company is never priced from the tables.
    EditorPricingNotifier(account).setPricingCurrency(u"EUR"_qs);
    // Euro is set again first, so that the idle state comes from the unknown customer and not from
    // the currency. With nothing to price, the save goes through.
    customer.id = u"00000000-0000-0000-0000-000000000001"_qs;
    account.set(editorCustomerProvider, std::optional<Customer>(customer));
    controller.refresh();
    EXPECT_TRUE(settleSave());
    EXPECT_EQ(controller.state().status, BaumitWorkOrderPricingStatus::idle);
}

// The report's reads: the Baumit customer's work orders (as customer or as supplier) page after
// page of 25, the company's debit invoices that are neither proformas nor cancelled, the report
// gate, the key's presence and epoch, and the discovery provider over the same reads.
TEST_F(TariffBackendTest, TheReportDataPagesTheBaumitWorkOrdersAndTheDebitInvoices)
{
    const QString other = *seed.value(u"insert into public.customers (company_id, name, email) values ($1, 'Other', '') returning id::text"_qs,
        Json::array({tenant.toStdString()}));
    // Inserts a work order that names the customer in the given column, customer or supplier. Its
    // loading on 2 March 2026 lies within the reported month.
    const auto trip = [&](const QString& number, const char* customerColumn, const QString& customer) {
        return *seed.value(QString(u"insert into public.trips (company_id, trip_number, %1, activities) values ($1, $2, $3, $4::jsonb) "
                                    "returning id::text"_qs).arg(QString::fromLatin1(customerColumn)),
            Json::array({tenant.toStdString(), number.toStdString(), customer.toStdString(),
                Json::array({Json{{"stop_id", "s1"}, {"type", "loading"}, {"address", "Elin Pelin"}, {"dateTime", "2026-03-02T08:00:00.000"}, {"timeType", "fixed"}}}).dump()}));
    };
    QStringList baumitTrips;
    // Thirty work orders, and one more with Baumit as supplier, make 31. At 25 to a page this
    // takes a full page and a second one with 6, so a read that stopped after the first page would
    // be noticed.
    for (int n = 1; n <= 30; ++n)
        baumitTrips.append(trip(u"202603-%1"_qs.arg(n, 4, 10, QLatin1Char('0')), "customer_id", baumit));
    baumitTrips.append(trip(u"202603-0031"_qs, "supplier_id", baumit));
    // Same day and company, but another customer: it must not show up in the report, nor may the
    // invoices that name it.
    const QString otherTrip = trip(u"202603-0099"_qs, "customer_id", other);
    // An invoice names a work order in its list or on a line (`onLine`).
    const auto invoice = [&](const char* number, const char* status, bool proforma, const char* type = "debit",
                             const QString& workOrder = {}, bool onLine = false) {
        // Without a work order given, the invoice names the first of the Baumit ones, so such an
        // invoice can be left out only for its type, status or proforma flag.
        const QString named = workOrder.isEmpty() ? baumitTrips.first() : workOrder;
        // The list is passed as the text of a PostgreSQL array, "{id}" or "{}". With onLine the
        // list stays empty, and the line item inserted below is the one link to the work order.
        const QString id = *seed.value(u"insert into public.invoices (company_id, invoice_number, issue_date, due_date, client_name, "
                  "payment_type, status, is_proforma, trip_ids) values ($1, $2, date '2026-03-31', date '2026-04-30', 'Baumit', $3, "
                  "$4, $5, $6::text[]) returning id::text"_qs,
            Json::array({tenant.toStdString(), number, type, status, proforma,
                onLine ? "{}" : (u"{"_qs + named + u"}"_qs).toStdString()}));
        if (onLine)
            seed.exec(u"insert into public.invoice_line_items (invoice_id, company_id, trip_id) values ($1::uuid, $2, $3)"_qs,
                Json::array({id.toStdString(), tenant.toStdString(), named.toStdString()}));
    };
    // Two of the seven count: F-1 through its list and F-4 through a line. F-2 is a proforma, F-3
    // is cancelled, F-5 and F-6 name the other customer's work order in either way, and S-1 is a
    // credit invoice on a work order that would otherwise bring it in.
    invoice("F-1", "draft", false);
    invoice("F-2", "draft", true);
    invoice("F-3", "cancelled", false);
    invoice("F-4", "sent", false, "debit", baumitTrips.last(), true);
    invoice("F-5", "sent", false, "debit", otherTrip);
    invoice("F-6", "sent", false, "debit", otherTrip, true);
    invoice("S-1", "received", false, "credit", baumitTrips.last(), true);

    // Called for what it leaves in the fixture: the members and config that the report
    // repositories below are built from.
    const auto tariffs = repositoryOf(*owner.client);
    // The report needs the key of this company and user before it reads; the service without one
    // further down is refused.
    encryption.service.initialize(QByteArray(32, 'k'), tenant, owner.id);
    BaumitReportRepository reports(*owner.client, *members, *config, encryption.service,
        [this](Json row) { return readTripRow(encryption.fields, std::move(row)); }, tenant);
    const QDate march(2026, 3, 1);
    const QDate marchEnd(2026, 3, 31);
    // Both ends of the month are given; the invoices are included unless the third argument says
    // otherwise.
    const BaumitWorkOrderSet data = runTask(reports.loadReportData(march, marchEnd));
    EXPECT_EQ(data.userId, owner.id);
    EXPECT_EQ(data.customerId, baumit);
    QStringList read;
    for (const Trip& each : data.workOrders)
        read.append(each.id);
    // The expected ids are sorted and the read ones are not, so this also checks that the pages
    // come in ascending order of id, without a gap or a repeat where they meet.
    QStringList expected = baumitTrips;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(read, expected);
    // The income invoices that count and name a reported work order, no others.
    QStringList invoiceNumbers;
    for (const Json& row : data.invoiceRows) {
        invoiceNumbers.append(QString::fromStdString(row.at("invoice_number").get<std::string>()));
        EXPECT_TRUE(row.at("invoice_line_items").is_array());
    }
    // The order of the invoices is left open, so the numbers are sorted before comparing.
    invoiceNumbers.sort();
    EXPECT_EQ(invoiceNumbers, (QStringList{u"F-1"_qs, u"F-4"_qs}));
    // With the third argument false the invoices are not loaded, although two would match.
    EXPECT_TRUE(runTask(reports.loadReportData(march, marchEnd, false)).invoiceRows.isEmpty());

    // Without the key, with another key and for a driver there is no report, nor any destination.
    const auto failure = [&](BaumitReportRepository& repository) {
        // The report first: a key that changes while its pages are read is held again afterwards.
        const QString report = failureOf([&] { runTask(repository.loadReportData(march, marchEnd)); });
        const QString destinations = failureOf([&] { runTask(repository.loadDestinationUses()); });
        EXPECT_TRUE(destinations == report || report == u"encryption-changed"_qs) << destinations.toStdString();
        return report;
    };
    // Every read of the work orders waits, whoever else reads them meanwhile.
    seed.fault({{"kind", "delay"}, {"method", "GET"}, {"path", "/rest/v1/trips"}, {"delay_ms", 600}, {"times", 10}});
    // The key changes 300 ms after the start, while an answer of the work orders is held for 600
    // ms, so the change falls inside the read. The report must then be refused, since its rows
    // were asked for under the key of before.
    QTimer::singleShot(300, [&] { encryption.service.initialize(QByteArray(32, 'j'), tenant, owner.id); });
    EXPECT_EQ(failure(reports), u"encryption-changed"_qs);
    // The delay was set for ten requests; what is left of it would slow the reads below.
    seed.clearFaults();
    // A service that was never given a key, over the same client, members and configuration, so
    // the key is the only difference.
    EncryptionService keyless;
    BaumitReportRepository withoutKey(*owner.client, *members, *config, keyless,
        [this](Json row) { return readTripRow(encryption.fields, std::move(row)); }, tenant);
    EXPECT_EQ(failure(withoutKey), u"encryption-unavailable"_qs);
    Member driver = member(tenant, u"driver"_qs);
    // The membership is read with the driver's own client, as the gate has to judge the driver and
    // not the owner.
    CompanyMembershipRepository driverMembers(*driver.client);
    BaumitReportRepository driverReports(*driver.client, driverMembers, *config, encryption.service,
        [this](Json row) { return readTripRow(encryption.fields, std::move(row)); }, tenant);
    EXPECT_EQ(failure(driverReports), u"baumit-report-unavailable"_qs);
    // A member of an unknown role may read the report, unlike the tariffs themselves.
    Member clerk = member(tenant, u"member"_qs);
    CompanyMembershipRepository clerkMembers(*clerk.client);
    BaumitReportRepository clerkReports(*clerk.client, clerkMembers, *config, encryption.service,
        [this](Json row) { return readTripRow(encryption.fields, std::move(row)); }, tenant);
    // The 30 work orders as customer and the one as supplier.
    EXPECT_EQ(runTask(clerkReports.loadReportData(march, marchEnd, false)).workOrders.size(), 31);
}

// The destinations to add come from the backend's distinct pairs of first loading and last
// unloading address of the Baumit customer's work orders (as customer or as supplier), the stops
// in the order the editor's rows give them, each pair with its work orders' numbers and first
// loading day, in the order of the first work order having it; no work order is read.
TEST_F(TariffBackendTest, TheDiscoveryGivesEachAddressPairOfTheCustomersWorkOrdersOnce)
{
    const QString other = *seed.value(u"insert into public.customers (company_id, name, email) values ($1, 'Other', '') returning id::text"_qs,
        Json::array({tenant.toStdString()}));
    // A stop as stored with a work order. Without an id it can be matched to a form row only by
    // its kind and address.
    const auto stop = [](const char* id, const char* type, const char* address, const char* at) {
        Json s{{"type", type}, {"address", address}, {"dateTime", at}, {"timeType", "fixed"}};
        if (id)
            s["stop_id"] = id;
        return s;
    };
    // A row of the editor's form. It writes its time as date_time, where a stop has dateTime.
    // Without a time the key is left out, and the matched stop supplies it.
    const auto formRow = [](const char* id, const char* type, const char* address, const char* at) {
        Json r{{"type", type}, {"address", address}};
        if (id)
            r["stop_id"] = id;
        if (at)
            r["date_time"] = at;
        return r;
    };
    const char* elinPelin = "Завод Баумит, гр. Елин Пелин";
    const char* yambol = "Промишлена зона, Ямбол";
    const char* mirovo = "с. Мирово, Стара Загора";
    // One work order and what it should add. The pair is just a label that links the case to the
    // expected use; none means that the work order must not count. Rows that are null are stored
    // as SQL null, which is different from an empty array: A-1 and A-2 show that both leave the
    // stored stops in force.
    struct Case {
        const char* number;
        const char* column;
        bool baumitsOwn;
        Json stops;
        Json rows;
        const char* pair; // "loading|unloading" of the use it counts in, or none
    };
    // The A cases fall into one pair, whether Baumit is customer or supplier. The B cases are
    // decided by the editor's rows. The C cases must add nothing: another customer, no unloading,
    // a blank unloading address, and no loading.
    const QList<Case> cases{
        {"A-1", "customer_id", true, Json::array({stop("a", "loading", elinPelin, "2026-03-05T08:00:00.000"),
                                              stop("b", "unloading", mirovo, "2026-03-05T16:00:00.000")}), nullptr, "ep|mirovo"},
        {"A-2", "customer_id", true, Json::array({stop("a", "loading", elinPelin, "2026-03-02T23:30:00Z"),
                                              stop("b", "unloading", mirovo, "2026-03-03T10:00:00Z")}), Json::array(), "ep|mirovo"},
        {"A-3", "supplier_id", true, Json::array({stop("a", "loading", elinPelin, "2026-03-04T08:00:00.000"),
                                              stop("b", "unloading", mirovo, "2026-03-04T16:00:00.000")}), nullptr, "ep|mirovo"},
        // The editor's rows put Varna last: the stored order alone would end at Ruse.
        {"B-1", "customer_id", true,
            Json::array({stop("s2", "unloading", "Varna", "2026-04-01T16:00:00.000"), stop("s3", "unloading", "Ruse", "2026-04-01T12:00:00.000"),
                stop("s1", "loading", yambol, "2026-04-01T08:00:00.000")}),
            Json::array({formRow("s1", "loading", yambol, nullptr), formRow("s3", "unloading", "Ruse", nullptr),
                formRow("s2", "unloading", "Varna", nullptr)}),
            "yambol|Varna"},
        // A row matched by kind and address; a row no stop matches keeps its own place and time;
        // a row of no known kind is passed over.
        {"B-2", "customer_id", true, Json::array({stop(nullptr, "loading", yambol, "not a time")}),
            Json::array({formRow(nullptr, "custom-kind", "Burgas", nullptr), formRow(nullptr, "loading", yambol, nullptr),
                formRow(nullptr, "unloading", "Габрово", "2026-02-01T08:00:00.000")}),
            "yambol|Габрово"},
        {"C-1", "customer_id", false, Json::array({stop("a", "loading", elinPelin, "2026-01-01T08:00:00.000"),
                                               stop("b", "unloading", mirovo, "2026-01-01T16:00:00.000")}), nullptr, nullptr},
        {"C-2", "customer_id", true, Json::array({stop("a", "loading", elinPelin, "2026-01-01T08:00:00.000")}), nullptr, nullptr},
        {"C-3", "customer_id", true, Json::array({stop("a", "loading", elinPelin, "2026-01-01T08:00:00.000"),
                                              stop("b", "unloading", "  ", "2026-01-01T16:00:00.000")}), nullptr, nullptr},
        {"C-4", "customer_id", true, Json::array({stop("b", "unloading", mirovo, "2026-01-01T16:00:00.000")}), nullptr, nullptr},
    };
    // The uses are expected in the order of the lowest work order id of each pair. The database
    // makes the ids, so the order differs between runs and is worked out here.
    QMap<QString, QString> firstIdOf;
    for (const Case& c : cases) {
        const QString id = *seed.value(QString(u"insert into public.trips (company_id, trip_number, %1, activities, activity_form_rows) "
                                                "values ($1, $2, $3, $4::jsonb, $5::jsonb) returning id::text"_qs)
                                           .arg(QString::fromLatin1(c.column)),
            Json::array({tenant.toStdString(), c.number, (c.baumitsOwn ? baumit : other).toStdString(), c.stops.dump(),
                c.rows.is_null() ? Json(nullptr) : Json(c.rows.dump())}));
        // Keeps the lowest id of a pair: a later work order replaces the earlier one if its id
        // sorts before it.
        if (c.pair && (!firstIdOf.contains(QString::fromUtf8(c.pair)) || id < firstIdOf.value(QString::fromUtf8(c.pair))))
            firstIdOf.insert(QString::fromUtf8(c.pair), id);
    }

    encryption.service.initialize(QByteArray(32, 'k'), tenant, owner.id);
    ProviderContainer app({overrideBackendClient(*owner.client), encryption.override(),
                              tariffSettingsProvider.overrideWithValue(TariffSettings{tenant, QString()})},
        testing::systemClock());
    ProviderContainer account(app, ProviderScope::account,
        {customersRepositoryProvider.overrideWith([&](Ref& ref) {
            return std::make_unique<CustomersRepository>(*owner.client, encryption.fields, ref.clock());
        })});
    // Read through the provider, so that the wiring of the report repository is covered; the
    // repository itself is called directly further down.
    const BaumitWorkOrderSet found = runTask(readFuture(account, baumitDiscoveryProvider));
    EXPECT_EQ(found.userId, owner.id);
    EXPECT_EQ(found.customerId, baumit);
    EXPECT_TRUE(found.workOrders.isEmpty());

    const QDate zonedDay(2026, 3, 3); // 23:30 UTC on 2 March is already 3 March in Sofia
    // For the first pair the days are 5 March from A-1, 3 March from A-2 and 4 March from A-3, so
    // the earliest is 3 March. Read in UTC, A-2 would give 2 March. The loading time of B-2 cannot
    // be parsed, so that use has no first day but still counts.
    const struct {
        const char* pair;
        const char* loading;
        const char* unloading;
        QStringList numbers;
        std::optional<QDate> firstLoading;
    } expected[] = {
        {"ep|mirovo", elinPelin, mirovo, {u"A-1"_qs, u"A-2"_qs, u"A-3"_qs}, std::min(zonedDay, QDate(2026, 3, 4))},
        {"yambol|Varna", yambol, "Varna", {u"B-1"_qs}, QDate(2026, 4, 1)},
        {"yambol|Габрово", yambol, "Габрово", {u"B-2"_qs}, std::nullopt},
    };
    // The map's keys are sorted by their labels; this sorts them by the lowest id instead, to
    // match the order of the answer.
    QStringList order = firstIdOf.keys();
    std::sort(order.begin(), order.end(), [&](const QString& a, const QString& b) { return firstIdOf.value(a) < firstIdOf.value(b); });
    ASSERT_EQ(found.destinationUses.size(), qsizetype(std::size(expected)));
    for (qsizetype i = 0; i < found.destinationUses.size(); ++i) {
        const BaumitDestinationUse& use = found.destinationUses[i];
        // Each label used by a case has an entry in the expected list, so the search finds one.
        // The size asserted above keeps the index within both lists.
        const auto& e = *std::find_if(std::begin(expected), std::end(expected),
            [&](const auto& each) { return QString::fromUtf8(each.pair) == order[i]; });
        EXPECT_EQ(use.loadingAddress, QString::fromUtf8(e.loading)) << e.pair;
        EXPECT_EQ(use.unloadingAddress, QString::fromUtf8(e.unloading)) << e.pair;
        // The numbers come sorted by number, so they can be compared directly, whatever ids the
        // work orders got.
        EXPECT_EQ(use.workOrderNumbers, e.numbers) << e.pair;
        EXPECT_EQ(use.firstLoadingDate, e.firstLoading) << e.pair;
    }

    // They are kept as the work orders are written: one given to another customer leaves, one
    // given an unloading place comes in.
    seed.exec(u"update public.trips set customer_id = $2 where company_id = $1 and trip_number = 'B-1'"_qs,
        Json::array({tenant.toStdString(), other.toStdString()}));
    // Appends a stop to the stored ones. C-2 had a loading alone and now forms the pair of Elin
    // Pelin and Varna, while B-1, given away above, takes the pair of Yambol and Varna with it.
    seed.exec(u"update public.trips set activities = activities || $2::jsonb where company_id = $1 and trip_number = 'C-2'"_qs,
        Json::array({tenant.toStdString(), Json::array({stop("b", "unloading", "Varna", "2026-01-01T16:00:00.000")}).dump()}));
    const auto tariffs = repositoryOf(*owner.client);
    BaumitReportRepository reports(*owner.client, *members, *config, encryption.service,
        [this](Json row) { return readTripRow(encryption.fields, std::move(row)); }, tenant);
    QStringList pairs;
    // Each use becomes one line of text and the lines are sorted, since the order by id is not the
    // point here. Three remain: the new one, the one of B-2 and the one of the A cases.
    for (const BaumitDestinationUse& use : runTask(reports.loadDestinationUses()).destinationUses)
        pairs.append(use.unloadingAddress + u": "_qs + use.workOrderNumbers.join(u',') + u" from "_qs + use.loadingAddress);
    pairs.sort();
    EXPECT_EQ(pairs, (QStringList{u"Varna: C-2 from Завод Баумит, гр. Елин Пелин"_qs, u"Габрово: B-2 from Промишлена зона, Ямбол"_qs,
                         u"с. Мирово, Стара Загора: A-1,A-2,A-3 from Завод Баумит, гр. Елин Пелин"_qs}));

    // Another company's work orders are not the caller's to count.
    const QString elsewhere = seed.createCompany(u"Elsewhere"_qs);
    // The customer is the caller's own and only the company is not, so the refusal is for the
    // company. Which code it carries is left open.
    EXPECT_FALSE(refusal(*owner.client, u"get_customer_destination_uses"_qs,
        Json{{"p_company_id", elsewhere.toStdString()}, {"p_customer_id", baumit.toStdString()}})
                     .isEmpty());
}

// Adds an Austroterm customer, its two factories and an enabled configuration to the Baumit setup
// of the base class. Both shippers stand side by side in one company, which the tests that read
// reports of both rely on.
class AustrotermBackendTest : public TariffBackendTest {
protected:
    void SetUp() override
    {
        // First, because it creates the company that the rows below belong to.
        TariffBackendTest::SetUp();
        sofiaSite = address(tenant, u"Завод Аустротерм, София"_qs, 42.7, 23.3);
        aytosSite = address(tenant, u"Завод Аустротерм, Айтос"_qs, 42.7, 27.25);
        austroterm = *seed.value(
            u"insert into public.customers (company_id, name, email) values ($1, 'Austroterm', '') returning id::text"_qs,
            Json::array({tenant.toStdString()}));
        seed.exec(u"insert into public.austroterm_import_config (company_id, enabled, customer_id, sofia_address_id, aytos_address_id) "
                  "values ($1, true, $2, $3, $4)"_qs,
            Json::array({tenant.toStdString(), austroterm.toStdString(), sofiaSite.toStdString(), aytosSite.toStdString()}));
    }

    // Replaces the same customers and members fields that repositoryOf fills, so a repository made
    // by either call is not to be used after a call to the other.
    std::unique_ptr<AustrotermTariffRepository> austrotermOf(BackendClient& client)
    {
        customers = std::make_unique<CustomersRepository>(client, encryption.fields, testing::systemClock());
        members = std::make_unique<CompanyMembershipRepository>(client);
        return std::make_unique<AustrotermTariffRepository>(client, *members, *customers, tenant);
    }

    QString sofiaSite;
    QString aytosSite;
    QString austroterm;
};

TEST_F(AustrotermBackendTest, GatesCatalogueAndSaves)
{
    auto repository = austrotermOf(*owner.client);
    // A price, none, and a price of 0. The middle one has to come back as absent, not as 0.
    const std::array<std::optional<qint64>, 3> prices{1250, std::nullopt, 0};
    runTask(repository->saveTariff(std::nullopt, u" Burgas "_qs, AustrotermOrigin::aytos, owner.id, prices, QDate(2026, 1, 1)));
    QList<AustrotermDestination> catalogue = runTask(repository->loadCatalogue());
    ASSERT_EQ(catalogue.size(), 1);
    // A copy, kept on purpose: it still has the revision of this moment when it is used for a
    // stale save further down.
    AustrotermDestination burgas = catalogue.first();
    EXPECT_EQ(burgas.name, u"Burgas"_qs);
    EXPECT_EQ(burgas.versions.first().prices[0], 1250);
    EXPECT_EQ(burgas.versions.first().prices[1], std::nullopt);

    // The same day replaces, a new day adds, an older revision is refused.
    runTask(repository->saveTariff(burgas, u"Burgas"_qs, AustrotermOrigin::aytos, owner.id, {1300, 2000, 3000}, QDate(2026, 1, 1)));
    catalogue = runTask(repository->loadCatalogue());
    ASSERT_EQ(catalogue.first().versions.size(), 1);
    EXPECT_EQ(catalogue.first().versions.first().prices[2], 3000);
    // The replacement above raised the revision, and burgas still carries the old one, so this
    // save is refused with 40001 although its day is free.
    EXPECT_EQ(tariffFailure([&] {
        runTask(repository->saveTariff(burgas, u"Burgas"_qs, AustrotermOrigin::aytos, owner.id, prices, QDate(2026, 2, 1)));
    }),
        u"40001"_qs);
    // The same save, now with the destination from the freshly read catalogue, is accepted and
    // adds a second version.
    runTask(repository->saveTariff(catalogue.first(), u"Burgas"_qs, AustrotermOrigin::aytos, owner.id, prices, QDate(2026, 2, 1)));
    EXPECT_EQ(runTask(repository->loadCatalogue()).first().versions.size(), 2);
    EXPECT_EQ(tariffFailure([&] {
        // One past the largest signed 32-bit integer. The failure is the application's own code,
        // where the Baumit procedure, called directly, answers 22023.
        runTask(repository->saveTariff(std::nullopt, u"Varna"_qs, AustrotermOrigin::sofia, owner.id, {2147483648LL, 1, 1},
            QDate(2026, 1, 1)));
    }),
        u"invalid-austroterm-tariff"_qs);

    const QString other = seed.createCompany(u"Other Transport"_qs);
    const struct {
        QString company;
        const char* role;
        const char* failure;
    } roles[] = {{tenant, "admin", "(none)"}, {tenant, "member", "(none)"}, {tenant, "driver", "austroterm-unavailable"},
        {other, "owner", "austroterm-unavailable"}};
    // Tries both barriers for each user: the repository's gate, and the procedures called directly
    // as a client that went round the repository would. Every user saves a place named after the
    // role, so that no save fails for a duplicate name.
    for (const auto& c : roles) {
        Member m = member(c.company, QString::fromUtf8(c.role));
        auto theirs = austrotermOf(*m.client);
        EXPECT_EQ(tariffFailure([&] { runTask(theirs->loadCatalogue()); }), QString::fromUtf8(c.failure)) << c.role;
        const bool admitted = QString::fromUtf8(c.failure) == u"(none)"_qs;
        EXPECT_EQ(refusal(*m.client, u"get_austroterm_tariff_catalogue"_qs), admitted ? u""_qs : u"42501"_qs) << c.role;
        EXPECT_EQ(refusal(*m.client, u"save_austroterm_tariff"_qs,
                      Json{{"p_origin", "sofia"}, {"p_name", c.role}, {"p_valid_from", "2026-01-01"}, {"p_price_40_cents", 1},
                          {"p_price_80_cents", nullptr}, {"p_price_two_cents", nullptr}}),
            admitted ? u""_qs : u"42501"_qs)
            << c.role;
    }
}

TEST_F(AustrotermBackendTest, TheConfigurationIsChecked)
{
    auto repository = austrotermOf(*owner.client);
    const AustrotermImportConfig loaded = runTask(repository->ensureConfig());
    EXPECT_EQ(loaded.customerName, u"Austroterm"_qs);
    EXPECT_EQ(loaded.aytosAddress.id, aytosSite);
    const auto configure = [&](const char* column, const QString& value) {
        seed.exec(QString(u"update public.austroterm_import_config set %1 = $2 where company_id = $1"_qs).arg(QString::fromLatin1(column)),
            Json::array({tenant.toStdString(), value.toStdString()}));
    };
    // The row still exists but is marked deleted. The configuration treats it as not found, with
    // the same code as a customer of another company.
    const QString deleted = *seed.value(
        u"insert into public.customers (company_id, name, email, is_deleted) values ($1, 'Gone', '', true) returning id::text"_qs,
        Json::array({tenant.toStdString()}));
    const struct {
        const char* what;
        const char* column;
        QString value;
        const char* failure;
    } cases[] = {
        {"a factory at latitude 91", "aytos_address_id", address(tenant, u"Айтос"_qs, 91, 27), "invalid-austroterm-config"},
        {"a factory without coordinates", "sofia_address_id", address(tenant, u"София"_qs, std::nullopt, std::nullopt),
            "invalid-austroterm-config"},
        {"a deleted customer", "customer_id", deleted, "PGRST116"},
        {"the configuration disabled", "enabled", u"false"_qs, "austroterm-unavailable"},
    };
    for (const auto& c : cases) {
        // One column is broken at a time, and all four are put back afterwards, so no case
        // inherits the fault of the one before.
        configure(c.column, c.value);
        EXPECT_EQ(tariffFailure([&] { runTask(repository->ensureConfig()); }), QString::fromUtf8(c.failure)) << c.what;
        configure("sofia_address_id", sofiaSite);
        configure("aytos_address_id", aytosSite);
        configure("customer_id", austroterm);
        configure("enabled", u"true"_qs);
    }
    // The limits themselves, latitude 90 and longitude -180, are accepted.
    configure("aytos_address_id", address(tenant, u"Айтос"_qs, 90, -180));
    EXPECT_EQ(tariffFailure([&] { runTask(repository->ensureConfig()); }), u"(none)"_qs);
}

// The reports read the work orders that may load within their days, by the first stop's day on
// the server: from a month before the first day to the day after the last. The destination
// discovery counts the customer's whole history, each address pair once, on the server.
TEST_F(AustrotermBackendTest, TheReportsReadOnlyTheWorkOrdersThatMayLoadWithinTheirDays)
{
    // Both stops get the same time, so the first stop's day and the loading day agree. Without a
    // time the work order has no stops at all.
    const auto trip = [&](const QString& customer, const QString& number, const char* firstStop) {
        Json stops = Json::array();
        if (firstStop)
            stops.push_back(Json{{"stop_id", "s1"}, {"type", "loading"}, {"address", "Elin Pelin"}, {"dateTime", firstStop},
                {"timeType", "fixed"}});
        if (firstStop)
            stops.push_back(Json{{"stop_id", "s2"}, {"type", "unloading"}, {"address", "Varna"}, {"dateTime", firstStop},
                {"timeType", "fixed"}});
        return *seed.value(u"insert into public.trips (company_id, trip_number, customer_id, activities) values ($1, $2, $3, "
                           "$4::jsonb) returning id::text"_qs,
            Json::array({tenant.toStdString(), number.toStdString(), customer.toStdString(), stops.dump()}));
    };
    struct Case {
        const char* number;
        const char* firstStop;
        // Whether the report's query fetches the work order. This is wider than what the finished
        // report shows: the loadings of 5 February and 1 April are fetched and then left out.
        bool read;
    };
    const Case cases[] = {
        {"long before", "2025-12-01T08:00:00.000", false},
        {"a day before the month's margin", "2026-01-28T08:00:00.000", false},
        {"within the month before", "2026-02-05T08:00:00.000", true},
        {"first day", "2026-03-01T00:30:00.000", true},
        {"last day, late", "2026-03-31T23:30:00.000", true},
        {"the day after", "2026-04-01T08:00:00.000", true},
        {"two days after", "2026-04-02T08:00:00.000", false},
        // Without stops the day of its creation stands: today, far past the report.
        {"no stops", nullptr, false},
    };
    // Built here and not by repositoryOf and austrotermOf, because those replace each other's
    // customers and members, and this test needs the services of both shippers at once.
    CustomersRepository customersHere(*owner.client, encryption.fields, testing::systemClock());
    CompanyMembershipRepository membersHere(*owner.client);
    BaumitConfigRepository baumitConfig(*owner.client, customersHere, tenant);
    AustrotermTariffRepository austrotermTariffs(*owner.client, membersHere, customersHere, tenant);
    encryption.service.initialize(QByteArray(32, 'k'), tenant, owner.id);
    const auto readRow = [this](Json row) { return readTripRow(encryption.fields, std::move(row)); };
    BaumitReportRepository baumitReports(*owner.client, membersHere, baumitConfig, encryption.service, readRow, tenant);
    AustrotermReportService austrotermReports(austrotermTariffs, *owner.client, encryption.service, readRow, tenant);

    // Holds numbers while the two lists below hold ids: the discovery answers with work order
    // numbers, the reports with the work orders themselves.
    QStringList everyBaumitWithStops;
    QStringList inDaysBaumit;
    QStringList inDaysAustroterm;
    for (const Case& c : cases) {
        // Each case is stored once for each shipper, with the letter in the number to tell them
        // apart. A read that mixed up the customers would return twice as many.
        const QString b = trip(baumit, u"B "_qs + QString::fromUtf8(c.number), c.firstStop);
        const QString a = trip(austroterm, u"A "_qs + QString::fromUtf8(c.number), c.firstStop);
        // The work order without stops has no address pair and cannot count in the discovery.
        if (c.firstStop)
            everyBaumitWithStops.append(u"B "_qs + QString::fromUtf8(c.number));
        if (c.read) {
            inDaysBaumit.append(b);
            inDaysAustroterm.append(a);
        }
    }
    const auto idsOf = [](const QList<Trip>& trips) {
        QStringList ids;
        for (const Trip& each : trips)
            ids.append(each.id);
        ids.sort();
        return ids;
    };
    const QDate first(2026, 3, 1);
    const QDate last(2026, 3, 31);
    struct Read {
        const char* name;
        std::function<QList<Trip>()> call;
        QStringList expected;
    };
    const QList<Read> reads{
        {"Baumit report, its days", [&] { return runTask(baumitReports.loadReportData(first, last, false)).workOrders; }, inDaysBaumit},
        {"Austroterm report, its days", [&] { return runTask(austrotermReports.loadReportTrips(owner.id, first, last)); },
            inDaysAustroterm},
    };
    // Copied from the table, because the expected ids are sorted here. They were collected in the
    // order of the cases, and idsOf sorts what was read.
    for (Read read : reads) {
        read.expected.sort();
        EXPECT_EQ(idsOf(read.call()), read.expected) << read.name;
    }
    // Sorted as text, since the discovery gives the numbers of a use in that order and not in the
    // order in which they were created.
    everyBaumitWithStops.sort();
    // The destination discovery counts the customer's whole history, each address pair once on
    // the server, and reads no work order.
    const BaumitWorkOrderSet discovery = runTask(baumitReports.loadDestinationUses());
    EXPECT_TRUE(discovery.workOrders.isEmpty());
    // All of them go from Elin Pelin to Varna, so the whole history gives one use, including the
    // work orders far outside the report's days.
    ASSERT_EQ(discovery.destinationUses.size(), 1);
    EXPECT_EQ(discovery.destinationUses.first().workOrderNumbers, everyBaumitWithStops);
    // The report keeps the loadings within its days from what was read.
    const AustrotermReport report = runTask(austrotermReports.buildReport(first, last));
    QStringList rows;
    for (const AustrotermReportRow& row : report.rows)
        rows.append(row.tripNumber);
    // Only the loadings on the first and the last day remain, even at 00:30 and 23:30, so both
    // ends of the period belong to it.
    EXPECT_EQ(rows, (QStringList{u"A first day"_qs, u"A last day, late"_qs}));

    // Days backwards, or only one of them, read nothing.
    EXPECT_EQ(failureOf([&] { runTask(baumitReports.loadReportData(last, first, false)); }), u"invalid-baumit-report-period"_qs);
    // A missing last day is an invalid QDate and is refused like days in the wrong order, not
    // taken as an open end.
    EXPECT_EQ(failureOf([&] { runTask(baumitReports.loadReportData(first, QDate(), false)); }), u"invalid-baumit-report-period"_qs);
    EXPECT_EQ(failureOf([&] { runTask(austrotermReports.loadReportTrips(owner.id, last, first)); }), u"invalid-report-period"_qs);
}


// The account ends while one answer of a tariff read is held; then the answer comes. The read's
// caller hears of it, and the read goes on only through what outlives the account: a report's
// reads finish their own pages, and nothing else is asked of the backend (the gate, the customer,
// the configuration and the tariff are not read again through the ended repositories). A
// provider's load is awaited through its container, which tells its reader that it went; the
// load itself still runs to its end.
TEST_F(AustrotermBackendTest, AReadThatOutlivesItsAccountGoesOnWithoutItsRepositories)
{
    // One work order for each shipper within March, so that the reads of the reports have
    // something to find.
    for (const QString& customer : {baumit, austroterm}) {
        const Json stops = Json::array({Json{{"stop_id", "s1"}, {"type", "loading"}, {"address", "Elin Pelin"},
                                            {"dateTime", "2026-03-05T08:00:00.000"}, {"timeType", "fixed"}},
            Json{{"stop_id", "s2"}, {"type", "unloading"}, {"address", "Varna"}, {"dateTime", "2026-03-05T12:00:00.000"},
                {"timeType", "fixed"}}});
        seed.exec(u"insert into public.trips (company_id, trip_number, customer_id, activities) values ($1, $2, $3, $4::jsonb)"_qs,
            Json::array({tenant.toStdString(), (u"E-"_qs + customer.left(8)).toStdString(), customer.toStdString(), stops.dump()}));
    }
    const QDate first(2026, 3, 1);
    const QDate last(2026, 3, 31);
    // What a reader hears when it waits on a provider: the container ends the wait itself. Reads
    // called directly on a repository or service end in "gone" or "answered" instead.
    const QString containerGone = u"failed: the provider container was destroyed while a value was awaited"_qs;
    const QString pages = u"/rest/v1/trips_dispatch"_qs;
    using Start = std::function<QCoro::Task<QString>(ProviderContainer& account, const QString& userId)>;
    // Each entry holds one answer, starts one read and states how its caller ends and which paths
    // are asked for after the account is gone. An empty list means no further request. The
    // destination uses end as "answered" because the held request was the last thing they needed;
    // the reports go on to a further page, and the Baumit one to its invoices as well.
    const struct {
        const char* what;
        testing::HeldRequest held; // the request whose first answer is held
        Start start;
        QString end;
        QStringList askedAfter; // the paths asked once the answer came
    } reads[] = {
        {"the Baumit catalogue", {{}, u"/rest/v1/rpc/get_baumit_tariff_catalogue"_qs},
            [](ProviderContainer& account, const QString&) { return testing::awaited(account.read(baumitTariffRepositoryProvider).loadCatalogue()); },
            u"gone"_qs, {}},
        {"the Baumit gate's member", {{}, u"/rest/v1/company_members"_qs},
            [](ProviderContainer& account, const QString& userId) {
                return testing::awaited(account.read(baumitTariffRepositoryProvider).ensureConfig(userId));
            },
            u"gone"_qs, {}},
        {"the Baumit configuration's sites", {{}, u"/rest/v1/addresses"_qs},
            [](ProviderContainer& account, const QString&) { return testing::awaited(account.read(baumitConfigRepositoryProvider).loadConfig()); },
            u"gone"_qs, {}},
        {"the Baumit destination uses", {{}, u"/rest/v1/rpc/get_customer_destination_uses"_qs},
            [](ProviderContainer& account, const QString&) {
                return testing::awaited(account.read(baumitReportRepositoryProvider).loadDestinationUses());
            },
            u"answered"_qs, {}},
        {"a Baumit report's work orders", {{}, pages},
            [first, last](ProviderContainer& account, const QString&) {
                return testing::awaited(account.read(baumitReportServiceProvider).buildReport(last, first));
            },
            u"gone"_qs, {pages, u"/rest/v1/rpc/get_income_invoices_of_work_orders"_qs}},
        {"the Austroterm catalogue", {{}, u"/rest/v1/rpc/get_austroterm_tariff_catalogue"_qs},
            [](ProviderContainer& account, const QString&) {
                return testing::awaited(account.read(austrotermTariffRepositoryProvider).loadCatalogue());
            },
            u"gone"_qs, {}},
        {"the Austroterm configuration's sites", {{}, u"/rest/v1/addresses"_qs},
            [](ProviderContainer& account, const QString&) {
                return testing::awaited(account.read(austrotermTariffRepositoryProvider).ensureConfig());
            },
            u"gone"_qs, {}},
        {"an Austroterm report's work orders", {{}, pages},
            [first, last](ProviderContainer& account, const QString&) {
                return testing::awaited(account.read(austrotermReportServiceProvider).buildReport(first, last));
            },
            u"gone"_qs, {pages}},
        {"the Baumit import configuration's member", {{}, u"/rest/v1/company_members"_qs},
            [](ProviderContainer& account, const QString&) { return testing::awaited(readFuture(account, baumitImportConfigProvider)); },
            containerGone, {}},
        {"the Baumit discovery's uses", {{}, u"/rest/v1/rpc/get_customer_destination_uses"_qs},
            [](ProviderContainer& account, const QString&) { return testing::awaited(readFuture(account, baumitDiscoveryProvider)); },
            containerGone, {}},
        {"the Austroterm configuration's member", {{}, u"/rest/v1/company_members"_qs},
            [](ProviderContainer& account, const QString&) { return testing::awaited(readFuture(account, austrotermConfigProvider)); },
            containerGone, {}},
    };
    for (const auto& read : reads) {
        SCOPED_TRACE(read.what);
        // Wraps the real HTTP chain and records the requests that go through it; the holding
        // client is put around it. The pointer is shared so that the records can still be read
        // after the account has ended.
        auto counted = std::make_shared<testing::CountingHttpClient>(buildBackendHttpClient(nullptr, testing::systemClock()));
        // The step holds its answer only once the application's sign-in state has linked the
        // profile to its company.
        testing::HeldRequests held(counted);
        const std::unique_ptr<BackendClient> client = testing::newBackendClient(held.http());
        const QString userId = seed.signInMember(*client, tenant, u"tariff-ended"_qs, u"Dispatcher"_qs, u"owner"_qs);
        // The key belongs to a company and a user, and each round signs in a user of its own, so
        // it is set again.
        encryption.service.initialize(QByteArray(32, 'k'), tenant, userId);
        ProviderContainer app({overrideBackendClient(*client), encryption.override(),
                                  tariffSettingsProvider.overrideWithValue(TariffSettings{tenant, QString()})},
            testing::systemClock());
        // Reading the provider starts the sign-in state, which then sends the profile update that
        // the next lines wait for.
        app.read(authStateProvider);
        // Two waits are needed: "none in flight" is also true before the request was sent, so the
        // first makes sure that it went out and the second that it was answered. Otherwise it
        // could fall among the requests counted later.
        ASSERT_TRUE(testing::waitUntil([&] { return counted->counts.value("PATCH /rest/v1/profiles") > 0; }));
        ASSERT_TRUE(testing::waitUntil([&] { return counted->inFlight.value("PATCH /rest/v1/profiles") == 0; }));
        // On the heap, so that it can be destroyed in the middle of a read while the outer
        // container and the client live on.
        auto account = std::make_unique<ProviderContainer>(app, ProviderScope::account,
            std::vector<ProviderOverride>{customersRepositoryProvider.overrideWith([&](Ref& ref) {
                return std::make_unique<CustomersRepository>(*client, encryption.fields, ref.clock());
            })});
        qsizetype asked = 0;
        const QString end = held.endWhileHeld(read.held, [&] { return read.start(*account, userId); }, [&] {
            // Ends the account while the answer is held. The count is taken after that, so what
            // the read asked for before the end is not counted against it.
            account.reset();
            asked = counted->urls.size();
        });
        // A continuation may be queued in the event loop. A few turns let it run, so that a
        // request it would send is on record before the comparison.
        for (int turn = 0; turn < 5; ++turn)
            QCoreApplication::processEvents();
        EXPECT_EQ(end, read.end);
        QStringList askedAfter;
        for (qsizetype i = asked; i < counted->urls.size(); ++i)
            askedAfter.append(counted->urls.at(i).path());
        // The paths are compared in order and in number, so one extra read through an ended
        // repository is enough to fail.
        EXPECT_EQ(askedAfter, read.askedAfter);
    }
}
} // namespace
} // namespace quorvane
