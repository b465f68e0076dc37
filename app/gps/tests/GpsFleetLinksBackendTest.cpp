// The company's GPS logins, truck links, vehicle identities and folder moves on the real local
// backend, as users of two companies: what each may read and write, the account function's answers
// for every caller and form, and the identity and folder procedures' rows before and after.

#include "core/backend/BackendClient.h"
#include "core/backend/BackendErrors.h"
#include "core/backend/FunctionsClient.h"
#include "core/auth/AccountSession.h"
#include "core/auth/AccountProviders.h"
#include "core/auth/AuthProviders.h"
#include "core/shell/AppModules.h"
#include "core/tests/auth/AccountTestBackend.h"
#include "core/tests/encryption/TestEncryption.h"
#include "domain/fleet/FleetDataProviders.h"
#include "domain/fleet/FleetLiveLists.h"
#include "domain/fleet/FleetRepositories.h"
#include "fleet/logic/FleetProviders.h"
#include "fleet/logic/FleetVehicleRows.h"
#include "gps/GpsModule.h"
#include "gps/api/GpsFleetLinks.h"
#include "gps/folders/GpsFolderGroups.h"
#include "gps/links/GpsDashboardTruckLinks.h"
#include "gps/links/GpsLinkProviders.h"
#include "gps/links/GpsTruckLinkService.h"
#include "gps/links/GpsVehicleSync.h"
#include "domain/gps/GpsAccountRegistry.h"
#include "gps/live/GpsLiveController.h"
#include "gps/live/GpsLiveProviders.h"
#include "gps/planner/GpsTruckImport.h"
#include "testing/TestSupport.h"
#include "work_orders/api/WorkOrderProviders.h"
#include "testing/WaitUntil.h"
#include "gps/tests/GpsProviderWorld.h"
#include "testing/FakeHttpServer.h"
#include "testing/ManualClock.h"
#include "testing/RunTask.h"
#include "testing/fakes/AdvanceGpsFake.h"
#include "testing/fakes/EurowagFake.h"
#include "testing/fakes/RangeGpsFake.h"
#include "core/tests/auth/EndedWhileWaiting.h"
#include "gps/tests/GpsTestAccounts.h"
#include "gps/tests/GpsTestCompanies.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;
using testing::AccountSeed;
using testing::HttpAnswer;

using ProviderWorld = testing::GpsProviderWorld;

// Hands out the shared instance by reference. Within a test the fakes are reached through
// Companies::providers, which has already called this, so the order in which things start stays
// the one ProviderWorldFirst sets.
ProviderWorld& world()
{
    return ProviderWorld::shared();
}

// Holds the status and body of one function call, accepted or refused alike. Status 0 is expected
// by no case here, so an answer that was never filled in cannot pass for a real one.
struct Answer {
    int status = 0;
    Json body;
};

// Calls a backend function as the given user and waits at most 20 seconds. The default is the
// account function; the vehicle listing test passes its own function name. The body is taken by
// value and moved on, so a case table can send its const forms without their being changed.
Answer invoke(BackendClient& client, Json body, const QString& function = u"manage-geofence-account"_s)
{
    // A refusal arrives as a thrown FunctionException and is turned into an ordinary Answer, so
    // one table can compare a 200 and a 403 in the same way. Other exceptions are not caught here
    // and end the calling test as failed.
    try {
        const FunctionResponse response = testing::runTask(client.functions().invoke(function, std::move(body)), 20s);
        return {response.status, response.data};
    } catch (const FunctionException& refused) {
        return {refused.httpStatus(), refused.body()};
    }
}

// Reads a string field without throwing: an absent key and a value of another type both give an
// empty string. A check that the text is not empty therefore covers presence and type together.
std::string text(const Json& body, const char* key)
{
    const auto found = body.find(key);
    return found != body.end() && found->is_string() ? found->get<std::string>() : std::string();
}

using testing::refusal;
using testing::run;

// Works on a copy and returns it, so calls can be nested: the AdvanceGPS case first sets the
// provider on a RangeGPS form and then the password on the result, leaving the source form as it
// was.
Json withField(Json body, const char* key, const std::string& value)
{
    body[key] = value;
    return body;
}

// Builds the form that both creates and updates a login. It carries no account_id; a test that
// updates a known row adds one. An empty password is refused with 400 for a new username but keeps
// the stored password once an account_id names the row.
Json rangeLogin(const char* username = "fleet-range", const char* password = "secret-1")
{
    return Json{{"action", "upsert"}, {"provider", "range_gps"}, {"label", "Range"}, {"username", username},
        {"is_active", true}, {"password", password}};
}

// The provider fakes start the shared backend before the companies are made.
struct ProviderWorldFirst {
    // Initialised as a member of a base class, so the call runs while that base is built. It is a
    // reference; the struct does not own the fakes.
    ProviderWorld& providers = world();
};

// Base classes are constructed in the order they are listed, so ProviderWorldFirst must stay in
// front of GpsTestCompanies. Swapped, the companies would be made before the provider fakes had
// started the shared backend.
struct Companies : ProviderWorldFirst, testing::GpsTestCompanies {
    Companies() : GpsTestCompanies(u"Links"_s) {}

    // Saves a RangeGPS login as the given user and returns its id. The password is the default of
    // rangeLogin, so a test that needs the provider to accept the login has to update it
    // afterwards.
    QString login(BackendClient& client, const char* username = "fleet-range")
    {
        // The status is checked with EXPECT because ASSERT can only be used in functions returning
        // void. A refused save therefore marks the test as failed but does not stop it here.
        const Answer answer = invoke(client, rangeLogin(username));
        EXPECT_EQ(answer.status, 200) << answer.body.dump();
        return QString::fromStdString(text(answer.body["account"], "id"));
    }
};

// Builds an active link row with neither company_id nor geofence_account_id: the backend fills
// both in, as the link test reads back. The vehicle name is the same plate for any vehicle, so do
// not tell rows apart by it.
Json link(const QString& truck, const QString& login, const char* vehicle)
{
    return Json{{"truck_id", truck.toStdString()}, {"provider_account_id", login.toStdString()},
        {"provider_vehicle_id", vehicle}, {"provider_vehicle_name", "CA1234AB"}, {"is_active", true}};
}

TEST(GpsFleetLinksBackend, AccountFunctionAnswersEveryCallerAndFormAndKeepsSecretsSealed)
{
    Companies c;
    const QString rangeId = c.login(*c.owner);
    // The sealed text is read before the table runs. The case with an empty password must leave
    // exactly this text behind, which is compared after the loop.
    const std::string sealedBefore = c.seed.value(u"select password_sealed from public.gps_geofence_accounts where id = $1"_s,
        Json::array({rangeId.toStdString()})).value_or(QString()).toStdString();
    ASSERT_FALSE(sealedBefore.empty());
    EXPECT_EQ(sealedBefore.find("secret-1"), std::string::npos);
    // Opening the seal shows two things that the column alone cannot: the password can be got back
    // from it, and the sealed content names the company it was stored for.
    const std::optional<Json> opened = testing::openBackendSeal(QString::fromStdString(sealedBefore));
    ASSERT_TRUE(opened);
    EXPECT_EQ((*opened)["value"], "secret-1");
    EXPECT_EQ((*opened)["company_id"], c.companyA.toStdString());

    const Json eurowagNew{{"action", "upsert"}, {"provider", "eurowag"}, {"label", "EW"}, {"username", "Fleet.EW"},
        {"password", "ew-pass"}, {"api_key", "ew-key"}, {"is_active", true}};
    // Has the same username as the first Eurowag form apart from letter case and blanks, and the
    // keep marker in place of both credentials. It is expected to find the existing row, so its
    // case has to come after the one that creates it.
    Json eurowagAgain = eurowagNew;
    eurowagAgain["username"] = "  fleet.ew ";
    eurowagAgain["password"] = kKeepStoredGpsCredentials;
    eurowagAgain["api_key"] = kKeepStoredGpsCredentials;
    // Keeps the markers but changes the username. No stored row belongs to that name, so there is
    // nothing for the marker to keep and the save is refused with 400.
    Json eurowagWithoutSecrets = eurowagAgain;
    eurowagWithoutSecrets["username"] = "someone-else";
    Json keepPassword = rangeLogin();
    keepPassword["account_id"] = rangeId.toStdString();
    keepPassword["password"] = "";
    keepPassword["label"] = "Renamed";
    // Holds the same account id as keepPassword, which belongs to company A. What makes the case
    // foreign is the caller, ownerB, and not the form.
    Json foreign = keepPassword;
    Json malformed = keepPassword;
    // Text that is no UUID must end in the same 404 and code as another company's id, and not in a
    // database error. The quote also shows that the id is not pasted into a statement.
    malformed["account_id"] = "' or 1=1 --";

    // One row of the table: who sends which form and what comes back. An empty wasCreated means
    // the flag is not looked at, which is how the refusals are written; an empty code marks a
    // success.
    struct Case {
        const char* name;
        BackendClient* client;
        Json body;
        int status;
        const char* code; // "" for a success
        std::optional<bool> wasCreated = std::nullopt;
    };
    // The cases run from top to bottom on the same companies and build on each other: the Eurowag
    // login is created by the third case and updated by the fourth. Moving a case can turn
    // was_created from false to true.
    const Case cases[] = {
        {"member creates", c.member.get(), rangeLogin("member-login"), 200, "", true},
        {"driver", c.driver.get(), rangeLogin("driver-login"), 403, "GA_FORBIDDEN"},
        {"new Eurowag login", c.owner.get(), eurowagNew, 200, "", true},
        {"same Eurowag username, other case and blanks, keep marker", c.owner.get(), eurowagAgain, 200, "", false},
        {"new Eurowag login without credentials", c.owner.get(), eurowagWithoutSecrets, 400, "GA_CREDENTIALS_REQUIRED"},
        {"new RangeGPS login without password", c.owner.get(), rangeLogin("x", ""), 400, "GA_CREDENTIALS_REQUIRED"},
        {"empty password keeps the stored one", c.owner.get(), keepPassword, 200, "", false},
        {"another company's login", c.ownerB.get(), foreign, 404, "GA_ACCOUNT_NOT_FOUND"},
        {"malformed account id", c.owner.get(), malformed, 404, "GA_ACCOUNT_NOT_FOUND"},
        {"unknown provider", c.owner.get(), Json{{"action", "upsert"}, {"provider", "gpsx"}, {"label", "L"}, {"username", "u"}},
            400, "GA_PROVIDER"},
        {"unknown action", c.owner.get(), Json{{"action", "drop"}}, 400, "GA_ACTION"},
        {"Eurowag key with a line break", c.owner.get(), withField(eurowagNew, "api_key", "ew-key\r\nX-Injected: 1"), 400,
            "GA_ARGUMENT"},
        {"password with a line feed", c.owner.get(), rangeLogin("lf-login", "secret\n"), 400, "GA_ARGUMENT"},
        {"username with a tab inside", c.owner.get(), rangeLogin("fleet\trange"), 400, "GA_ARGUMENT"},
        {"AdvanceGPS password with a NUL", c.owner.get(),
            withField(withField(rangeLogin("adv-login"), "provider", "advance_gps"), "password", std::string("a\0b", 3)), 400,
            "GA_ARGUMENT"},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        const Answer answer = invoke(*item.client, item.body);
        EXPECT_EQ(answer.status, item.status) << answer.body.dump();
        // These two checks run for refusals as well as successes, so an error text may not repeat
        // the password, and no answer may carry a field or message with the word sealed in it.
        EXPECT_EQ(answer.body.dump().find("secret-1"), std::string::npos);
        EXPECT_EQ(answer.body.dump().find("sealed"), std::string::npos);
        if (*item.code) {
            EXPECT_EQ(answer.body["success"], false);
            EXPECT_EQ(text(answer.body, "code"), item.code);
            EXPECT_FALSE(text(answer.body, "error").empty());
        } else {
            EXPECT_EQ(answer.body["success"], true);
            // Comparing with company A holds for any success because the cases expected to succeed
            // are sent by company A's member or owner.
            EXPECT_EQ(answer.body["account"]["company_id"], c.companyA.toStdString());
        }
        if (item.wasCreated) {
            EXPECT_EQ(answer.body["was_created"], *item.wasCreated);
        }
    }
    // One row is left after four Eurowag forms: the first made it, the second updated it, and the
    // forms without credentials or with a line break in the key were refused.
    EXPECT_EQ(c.seed.value(u"select count(*) from public.gps_geofence_accounts where company_id = $1 and provider = 'eurowag'"_s,
                  Json::array({c.companyA.toStdString()})),
        u"1"_s);
    // The sealed text must be identical, not merely open to the same password, so the update may
    // not seal it again. The label read next shows that the row itself was written.
    EXPECT_EQ(c.seed.value(u"select password_sealed from public.gps_geofence_accounts where id = $1"_s,
                  Json::array({rangeId.toStdString()})).value_or(QString()).toStdString(),
        sealedBefore);
    EXPECT_EQ(c.seed.value(u"select label from public.gps_geofence_accounts where id = $1"_s, Json::array({rangeId.toStdString()})),
        u"Renamed"_s);

    // Members read the plain columns only, and only of their company.
    EXPECT_EQ(refusal(c.member->from(u"gps_geofence_accounts"_s).select(u"password_sealed"_s)), u"42501"_s);
    EXPECT_EQ(run(c.ownerB->from(u"gps_geofence_accounts"_s).select(u"id"_s)).size(), 0u);
    EXPECT_EQ(run(c.driver->from(u"gps_geofence_accounts"_s).select(u"id"_s)).size(), 0u);

    // Deleting a login switches its links off; the links stay.
    ASSERT_EQ(refusal(c.owner->from(u"gps_truck_provider_links"_s).insert(link(c.truckA, rangeId, "1001"))), QString());
    // The other company's owner tries first and gets 404. That the row survived this is shown by
    // the owner's own deletion succeeding right after.
    EXPECT_EQ(invoke(*c.ownerB, Json{{"action", "delete"}, {"account_id", rangeId.toStdString()}}).status, 404);
    const Answer removed = invoke(*c.owner, Json{{"action", "delete"}, {"account_id", rangeId.toStdString()}});
    EXPECT_EQ(removed.status, 200) << removed.body.dump();
    // The link row is still there but inactive, and its login column is null. Code that reads
    // links must therefore expect rows without a login.
    const Json links = run(c.owner->from(u"gps_truck_provider_links"_s).select(u"is_active,geofence_account_id"_s));
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0]["is_active"], false);
    EXPECT_TRUE(links[0]["geofence_account_id"].is_null());
}

// Removing a GPS account: only a Eurowag account's record is deleted on the backend; an id that is
// no persisted UUID fails before any request, and a refusal keeps the server's code and status.
TEST(GpsFleetLinksBackend, RemovingAGpsAccountDeletesOnlyAEurowagRecordAndKeepsTheServersRefusal)
{
    Companies c;
    const QString loginId = c.login(*c.owner);
    const QString foreignId = c.login(*c.ownerB, "fleet-b");
    BackendGpsFleetLinkRepository repository(*c.owner);
    // Counts come back from the seed helper as text, hence the comparisons with "1" and "0" below.
    const auto stored = [&](const QString& id) {
        return c.seed.value(u"select count(*) from public.gps_geofence_accounts where id = $1"_s, Json::array({id.toStdString()}));
    };
    // Fills in only the id and the provider, which is enough for the function under test. The
    // provider given here decides whether a record is deleted at all.
    const auto account = [](const QString& id, GpsProvider provider) {
        GpsAccount made;
        made.id = id;
        made.provider = provider;
        return made;
    };

    // Both runs get the id of a record that really exists, so the row still being there means that
    // the provider stopped the deletion and not an id that matched nothing.
    for (GpsProvider other : {GpsProvider::rangeGps, GpsProvider::advanceGps})
        testing::runTask(deleteProviderGeofenceAccount(repository, account(loginId, other)));
    EXPECT_EQ(stored(loginId), u"1"_s) << "other providers' accounts have no record to delete";

    try {
        testing::runTask(deleteProviderGeofenceAccount(repository, account(u"local-1"_s, GpsProvider::eurowag)));
        ADD_FAILURE() << "no UUID";
    } catch (const ArgumentError& refused) {
        // Only the end of the message is compared, so text that the exception type puts in front
        // of it does not matter.
        EXPECT_TRUE(QString::fromUtf8(refused.what()).endsWith(u"Eurowag account ID must be a persisted UUID"_s)) << refused.what();
    }
    try {
        testing::runTask(deleteProviderGeofenceAccount(repository, account(foreignId, GpsProvider::eurowag)));
        ADD_FAILURE() << "another company's record";
    } catch (const EurowagRequestException& refused) {
        // The caller gets the server's own code and status, wrapped in the Eurowag exception type,
        // and can tell an unknown account from a failed connection.
        EXPECT_EQ(refused.errorCode(), u"GA_ACCOUNT_NOT_FOUND"_s);
        EXPECT_EQ(refused.status(), 404);
    }
    EXPECT_EQ(stored(foreignId), u"1"_s);

    // The id is given with a blank on each side and still passes the UUID check, so it is trimmed
    // first. The record was saved as a RangeGPS login: it is the provider of the GpsAccount that
    // counts, not the one stored in the row.
    testing::runTask(deleteProviderGeofenceAccount(repository, account(u" "_s + loginId + u" "_s, GpsProvider::eurowag)));
    EXPECT_EQ(stored(loginId), u"0"_s);
}

TEST(GpsFleetLinksBackend, ProviderVehiclesAreAskedWithTheStoredLoginAndFailuresKeepItHidden)
{
    Companies c;
    ProviderWorld& p = c.providers;
    // The row is created with the fake's username but with the default password, which the fake
    // would not accept. The update further down puts the right one in before any vehicles are
    // asked for.
    const QString range = c.login(*c.owner, testing::RangeGpsFake::kUser);
    Json advanceLogin = rangeLogin(testing::AdvanceGpsFake::kUser, testing::AdvanceGpsFake::kPassword);
    advanceLogin["provider"] = "advance_gps";
    const QString advance = QString::fromStdString(text(invoke(*c.owner, advanceLogin).body["account"], "id"));
    const Json eurowagLogin{{"action", "upsert"}, {"provider", "eurowag"}, {"label", "EW"},
        {"username", testing::EurowagFake::kUser}, {"password", testing::EurowagFake::kPassword},
        {"api_key", testing::EurowagFake::kApiKey}, {"is_active", true}};
    const QString eurowag = QString::fromStdString(text(invoke(*c.owner, eurowagLogin).body["account"], "id"));
    // Stored without trouble although no provider knows this username: the login is only tried
    // when vehicles are listed, where it gives 502.
    const QString wrong = c.login(*c.owner, "nobody");
    const QString foreign = c.login(*c.ownerB);
    // PostgreSQL writes a plain boolean as t, but writes true when it is cast to text. That is why
    // this check expects "t" and later ones with a ::text cast expect "true".
    ASSERT_EQ(c.seed.value(u"select password_sealed is not null from public.gps_geofence_accounts where id = $1"_s,
                  Json::array({range.toStdString()})),
        u"t"_s);
    // The stored password is the fake's own: update it so that the server asks with it.
    Json rangePassword = rangeLogin(testing::RangeGpsFake::kUser, testing::RangeGpsFake::kPassword);
    // Names the row to update, so the id held in range stays valid for the cases below.
    rangePassword["account_id"] = range.toStdString();
    ASSERT_EQ(invoke(*c.owner, rangePassword).status, 200);

    // Flattens an answer to "id=name" texts. An answer without a vehicles field gives an empty
    // list, which is what the refused cases expect by default, so one comparison serves them all.
    const auto list = [](const Answer& answer) {
        QStringList vehicles;
        for (const Json& vehicle : answer.body.value("vehicles", Json::array()))
            vehicles.append(QString::fromStdString(vehicle["providerVehicleId"].get<std::string>() + "=" +
                vehicle["providerVehicleName"].get<std::string>()));
        return vehicles;
    };
    // The before hook prepares the fake for a single case. It may be empty, and retryAfter is
    // compared only where a case sets it.
    struct Case {
        const char* name;
        BackendClient* client;
        QString account;
        std::function<void()> before;
        int status;
        const char* code;
        QStringList vehicles = {};
        std::optional<int> retryAfter = std::nullopt;
    };
    // A provider's refusal is not passed on as it came: its 401 becomes 502 with GPS_AUTH_FAILED.
    // A 429 stays 429 and its Retry-After of 7 returns as retry_after_seconds 7. An answer held
    // for 5 seconds becomes 504, so the function has to give up sooner than that.
    const Case cases[] = {
        {"RangeGPS", c.member.get(), range, {}, 200, "", {u"1001=CA1234AB"_s, u"1002=CB5678CD"_s}},
        {"AdvanceGPS", c.owner.get(), advance, {}, 200, "", {u"V-1=CA1111AA"_s, u"V-2=CB 2222, BB"_s}},
        {"Eurowag", c.owner.get(), eurowag, {}, 200, "", {u"MO-100=CA1111AA"_s, u"MO-200=Reserve truck"_s}},
        {"a refused RangeGPS login", c.owner.get(), wrong, {}, 502, "GPS_AUTH_FAILED"},
        {"RangeGPS answers 401", c.owner.get(), range, [&] { p.range.queueDevices({HttpAnswer::empty(401)}); }, 502,
            "GPS_AUTH_FAILED"},
        {"RangeGPS answers 429", c.owner.get(), range,
            [&] { p.range.queueDevices({HttpAnswer::empty(429).withHeader("Retry-After", "7")}); }, 429, "RATE_LIMITED", {}, 7},
        {"RangeGPS stalls", c.owner.get(), range, [&] { p.range.queueDevices({HttpAnswer::empty(200).after(5s)}); }, 504,
            "GPS_TIMEOUT"},
        {"a driver", c.driver.get(), range, {}, 403, "GA_FORBIDDEN"},
        {"another company's login", c.owner.get(), foreign, {}, 404, "GA_ACCOUNT_NOT_FOUND"},
        {"a user of the other company", c.ownerB.get(), range, {}, 404, "GA_ACCOUNT_NOT_FOUND"},
        {"not an id", c.owner.get(), u"1 or 1=1"_s, {}, 404, "GA_ACCOUNT_NOT_FOUND"},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        // Runs right before the request, so the queued answer is met by this case's request and
        // not by an earlier one. Cases that leave the hook empty must not call it, as an empty
        // std::function throws.
        if (item.before)
            item.before();
        const Answer answer = invoke(*item.client, Json{{"account_id", item.account.toStdString()}}, u"geofence-provider-vehicles"_s);
        EXPECT_EQ(answer.status, item.status) << answer.body.dump();
        EXPECT_EQ(list(answer), item.vehicles);
        // The stored username is checked as well as the password, and on failures too, since a
        // provider's error text could carry either of them into the answer.
        EXPECT_EQ(answer.body.dump().find(testing::RangeGpsFake::kPassword), std::string::npos);
        EXPECT_EQ(answer.body.dump().find(testing::RangeGpsFake::kUser), std::string::npos);
        if (*item.code) {
            EXPECT_EQ(text(answer.body, "code"), item.code);
        }
        if (item.retryAfter) {
            EXPECT_EQ(answer.body["retry_after_seconds"], *item.retryAfter);
        }
    }
}

TEST(GpsFleetLinksBackend, TruckLinksStayInTheCompanyWithOneActiveRowPerTruckAndVehicle)
{
    Companies c;
    const QString loginA = c.login(*c.owner);
    const QString loginB = c.login(*c.ownerB);
    // Returns the refusal's code, or an empty string when the row was taken, so a table can write
    // success as "".
    const auto insert = [](BackendClient& client, Json row) {
        return refusal(client.from(u"gps_truck_provider_links"_s).insert(std::move(row)));
    };
    // A compound text names its login by the UUID among its parts.
    Json compound = link(c.truckA, u"range_gps|"_s + loginA, "1001");
    // The sender claims that another user, even one of the other company, created the row. The
    // backend must overwrite this with the caller, which the checks on created_by and updated_by
    // confirm.
    compound["created_by"] = c.ownerBId.toStdString();
    EXPECT_EQ(insert(*c.member, compound), QString());
    // The truck and the login come embedded through their foreign keys. The plate and the provider
    // being there shows that the login id was taken out of the compound text and stored as a real
    // reference.
    const Json stored = run(c.owner->from(u"gps_truck_provider_links"_s)
                                .select(u"id,company_id,geofence_account_id,created_by,updated_by,trucks(plate_number),"
                                        u"gps_geofence_accounts(label,provider)"_s));
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]["company_id"], c.companyA.toStdString());
    EXPECT_EQ(stored[0]["geofence_account_id"], loginA.toStdString());
    EXPECT_EQ(stored[0]["created_by"], c.memberId.toStdString());
    EXPECT_EQ(stored[0]["updated_by"], c.memberId.toStdString());
    EXPECT_EQ(stored[0]["trucks"]["plate_number"], "CA1234AB");
    EXPECT_EQ(stored[0]["gps_geofence_accounts"]["provider"], "range_gps");

    struct Case {
        const char* name;
        BackendClient* client;
        Json row;
        const char* code;
    };
    // 23505 is PostgreSQL's unique violation and 42501 its insufficient privilege. The table
    // starts from one active link, truck A to vehicle 1001: another active row for either side
    // collides, while the inactive row for vehicle 1004 is accepted. Uniqueness thus counts active
    // rows only.
    const Case cases[] = {
        {"a second active link of the truck", c.owner.get(), link(c.truckA, loginA, "1002"), "23505"},
        {"a second active link of the vehicle", c.owner.get(), link(c.truckA2, loginA, "1001"), "23505"},
        {"another company's truck", c.owner.get(), link(c.truckB, loginA, "1003"), "42501"},
        {"another company's login", c.owner.get(), link(c.truckA2, loginB, "1003"), "42501"},
        {"a driver", c.driver.get(), link(c.truckA2, loginA, "1003"), "42501"},
        {"an inactive second link of the truck", c.owner.get(), [&] {
             // Built by a lambda that is called on the spot, so the changed row can stand inside
             // the table next to its expected code.
             Json row = link(c.truckA, loginA, "1004");
             row["is_active"] = false;
             return row;
         }(), ""},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        EXPECT_EQ(insert(*item.client, item.row), QString::fromLatin1(item.code));
    }
    EXPECT_EQ(run(c.ownerB->from(u"gps_truck_provider_links"_s).select(u"id"_s)).size(), 0u);
    EXPECT_EQ(run(c.driver->from(u"gps_truck_provider_links"_s).select(u"id"_s)).size(), 0u);
    // Even the owner may not delete a link. Links are ended by setting is_active to false, so code
    // that wants one gone has to update it.
    EXPECT_EQ(refusal(c.owner->from(u"gps_truck_provider_links"_s).remove().eq(u"truck_id"_s, c.truckA)), u"42501"_s);
    // Switching the link off frees the truck for another vehicle.
    const QString id = QString::fromStdString(stored[0]["id"].get<std::string>());
    // This pair belongs together: truck A with vehicle 1002 was refused with 23505 in the table
    // above, and the same row is accepted once the first link is off.
    EXPECT_EQ(refusal(c.owner->from(u"gps_truck_provider_links"_s).update(Json{{"is_active", false}}).eq(u"id"_s, id)), QString());
    EXPECT_EQ(insert(*c.owner, link(c.truckA, loginA, "1002")), QString());
    // The three rows of truck A are vehicle 1001, now off, 1004, inserted inactive, and 1002, the
    // one active link.
    EXPECT_EQ(c.seed.value(u"select count(*) from public.gps_truck_provider_links where truck_id = $1"_s,
                  Json::array({c.truckA.toStdString()})),
        u"3"_s);
}

// Makes a vehicle of the local account "local-range", the one that GpsModuleAccount puts into the
// live picture. Tests that bring their own accounts must change accountId. Plate and name are read
// as UTF-8 because some cases use Cyrillic letters.
GpsVehicle live(const char* id, const char* plate, const char* name = "")
{
    GpsVehicle vehicle;
    vehicle.id = QString::fromLatin1(id);
    vehicle.plate = QString::fromUtf8(plate);
    vehicle.name = QString::fromUtf8(name);
    vehicle.accountId = u"local-range"_s;
    vehicle.accountLabel = u"Range"_s;
    vehicle.provider = GpsProvider::rangeGps;
    return vehicle;
}

// The owner of company A in containers the application would build with the GPS module: the live
// picture (the RangeGPS account "local-range" of the login fleet-range, in other letters, and
// `vehicles`) and company A's two trucks as the live lists would give them; or the same for
// another user of company A signed in on `client`.
struct GpsModuleAccount : testing::GpsModuleContainers {
    // The short form signs in as company A's owner on the client the companies already hold. It
    // delegates, so the live picture and the trucks are set up in one place.
    GpsModuleAccount(Companies& c, QList<GpsVehicle> vehicles) : GpsModuleAccount(c, std::move(vehicles), *c.owner, c.ownerId) {}
    GpsModuleAccount(Companies& c, QList<GpsVehicle> vehicles, BackendClient& client, const QString& userId)
        : GpsModuleContainers(client, userId, c.companyA)
    {
        GpsAccount local;
        local.id = u"local-range"_s;
        local.provider = GpsProvider::rangeGps;
        // Capitals and a trailing blank are deliberate: the stored login is "fleet-range", so
        // links resolve only if usernames are compared without case and outer blanks.
        local.username = u"FLEET-RANGE "_s;
        local.label = u"Range"_s;
        local.isEnabled = true;
        GpsLiveState state;
        state.enabledAccounts = {local};
        state.vehicles = std::move(vehicles);
        // The live state is set as a fixed value, so the vehicles do not change during a test
        // unless the test itself sets them again.
        account->set(gpsLiveStateProvider, state);
        // Only the fields used for matching are filled in: id, plate and type. The ids are those
        // of the rows on the backend, so links stored there meet these trucks.
        Truck first;
        first.id = c.truckA;
        first.plateNumber = u"CA1234AB"_s;
        first.vehicleType = u"truck"_s;
        Truck second;
        second.id = c.truckA2;
        second.plateNumber = u"CA5555AB"_s;
        second.vehicleType = u"truck"_s;
        account->set(fleetTrucksStreamProvider, AsyncValue<QList<Truck>>::data({first, second}));
    }
};

// The fleet's rows, as the application builds them with the GPS module, show the live vehicle of a
// truck's stored link and the plate match of a truck without one.
TEST(GpsFleetLinksBackend, FleetRowsShowTheGpsVehiclesOfTheCompanysLinks)
{
    Companies c;
    const QString login = c.login(*c.owner);
    ASSERT_EQ(refusal(c.owner->from(u"gps_truck_provider_links"_s).insert(link(c.truckA, login, "1001"))), QString());

    // Vehicle 1001 carries a plate that neither truck has, so truck A can get it only through the
    // stored link. Vehicle 1002 has no link and can reach the second truck only by its plate,
    // written with blanks.
    GpsModuleAccount owner(c, {live("1001", "CB0000XX"), live("1002", "CA 5555 AB")});
    ProviderContainer& account = *owner.account;

    auto shown = account.listen(fleetVehicleRowsProvider, [] {});
    // Reads the rows anew on each call, which makes it usable inside a wait: a copy taken once
    // would never show the links that load later.
    const auto rowOf = [&](const QString& truck) -> std::optional<FleetVehicleRow> {
        for (const FleetVehicleRow& row : account.read(fleetVehicleRowsProvider))
            if (row.truck.id == truck)
                return row;
        return std::nullopt;
    };
    // The links and the logins load on their own; the rows follow each.
    ASSERT_TRUE(testing::waitUntil([&] { return rowOf(c.truckA)->gpsVehicle.has_value(); }));
    const FleetVehicleRow linked = *rowOf(c.truckA);
    // The source tells the two ways apart, so a plate match that happened to give the right
    // vehicle could not pass as a stored link.
    EXPECT_EQ(linked.linkSource, FleetGpsLinkSource::persisted);
    EXPECT_EQ(linked.gpsVehicle->id, u"1001"_s);
    EXPECT_EQ(linked.providerLabel, u"RangeGPS"_s);
    EXPECT_EQ(linked.accountLabel, u"Range"_s);
    const FleetVehicleRow matched = *rowOf(c.truckA2);
    EXPECT_EQ(matched.linkSource, FleetGpsLinkSource::autoMatched);
    EXPECT_EQ(matched.gpsVehicle->id, u"1002"_s);
}

// Declared ahead of its definition because the work order test, which stands before it, already
// calls it.
Json syncArguments(const QString& login, const char* vehicle, const char* plate, Json vin);

// The registry's stored sign-ins as the link flow reads them.
class StoredSignIns final : public GpsAccountRegistry {
public:
    QHash<QString, GpsCredentials> stored;
    bool hasClientForAccount(const QString&) const override { return false; }
    QCoro::Task<void> signInRememberedAccounts() override { co_return; }
    QCoro::Task<std::optional<GpsCredentials>> readCredentials(QString accountId) override
    {
        // An account without an entry gives an empty optional rather than empty credentials, which
        // is what makes the link service report that stored credentials were not found.
        if (!stored.contains(accountId))
            co_return std::nullopt;
        co_return stored.value(accountId);
    }
    QCoro::Task<QList<GpsHistoryPoint>> history(QString, QString, Instant, Instant) override { co_return {}; }
};

// The same sign-ins as the vehicle sync looks its registry up.
std::function<GpsAccountRegistry&()> signIns(StoredSignIns& registry)
{
    return [&registry]() -> GpsAccountRegistry& { return registry; };
}

// Makes an enabled account whose label follows from its id: "adv" becomes "Label of adv", the text
// that the expected error messages below contain.
GpsAccount localAccount(const char* id, const char* username, GpsProvider provider = GpsProvider::rangeGps)
{
    return testing::enabledGpsAccount(QString::fromLatin1(id), provider, QString::fromLatin1(username),
        u"Label of "_s + QString::fromLatin1(id));
}

// Linking a live vehicle to a truck, as rows before and after on the real backend: the vehicle's
// or the truck's row re-pointed, the truck's own switched off when both exist, the login reused
// (case and blanks aside), reactivated without a password, or created from the stored sign-in.
TEST(GpsFleetLinksBackend, LinkingAVehicleRePointsRowsAndSwitchesOneOff)
{
    Companies c;
    BackendGpsFleetLinkRepository repository(*c.owner);
    StoredSignIns registry;
    int refreshed = 0;
    // The callback counts how often the service reports a saved change. The total is compared
    // later, so an additional successful run before that check needs the number changed too.
    GpsTruckLinkService service(repository, registry, [&refreshed] { ++refreshed; });
    const QString login = c.login(*c.owner);
    const QString truckC = c.truck(c.companyA, u"CC3333CC"_s);
    // Returns the new row's id. With it a test can show that the service changed this very row and
    // did not write another one with the same content.
    const auto linkRow = [&](const QString& truck, const char* vehicle) {
        return QString::fromStdString(run(c.owner->from(u"gps_truck_provider_links"_s)
                                              .insert(link(truck, login, vehicle))
                                              .select(u"id"_s)
                                              .single())["id"]
                                          .get<std::string>());
    };
    // Every row of the company: "truck/vehicle/active" by id.
    const auto rows = [&] {
        QHash<QString, QString> out;
        for (const auto& row : c.seed.rows(u"select l.id::text as id, case l.truck_id when $2::uuid then 'A' when $3::uuid then 'B' "
                                           u"else 'C' end || '/' || l.provider_vehicle_id || '/' || l.is_active::text as v "
                                           u"from public.gps_truck_provider_links l where l.company_id = $1"_s,
                 Json::array({c.companyA.toStdString(), c.truckA.toStdString(), c.truckA2.toStdString()})))
            out.insert(QString::fromStdString(row["id"].get<std::string>()), QString::fromStdString(row["v"].get<std::string>()));
        return out;
    };
    const QList<GpsAccount> accounts{localAccount("range", " Fleet-Range ")};
    const GpsVehicle vehicle = live("1001", "CA1234AB");
    // Links a vehicle in the name of the account "range". Without a vehicle the usual 1001 is
    // taken, recognised by the empty id of the default argument.
    const auto linkTo = [&](const QString& truck, GpsVehicle which = {}) {
        if (which.id.isEmpty())
            which = vehicle;
        // live() names the account "local-range", which is not in this test's list. Without this
        // line the run would end with an account not found error.
        which.accountId = u"range"_s;
        testing::runTask(service.linkGpsVehicleToTruck(accounts, truck, which, Language::english), 20s);
    };

    // The vehicle's row to B moves to A; nothing is switched off.
    const QString vehicleRow = linkRow(c.truckA2, "1001");
    // The row that tied vehicle 1001 to B now reads A under the same id, and it is still the only
    // row.
    linkTo(c.truckA);
    EXPECT_EQ(rows(), (QHash<QString, QString>{{vehicleRow, u"A/1001/true"_s}}));
    // Truck B's row to vehicle 2002 is re-pointed to vehicle 3003, which has none.
    const QString truckRow = linkRow(c.truckA2, "2002");
    // Truck B is free again, as its former row went to A. Vehicle 3003 has no row of its own, so
    // B's row is kept and its vehicle changes from 2002 to 3003.
    linkTo(c.truckA2, live("3003", "X"));
    EXPECT_EQ(rows(), (QHash<QString, QString>{{vehicleRow, u"A/1001/true"_s}, {truckRow, u"B/3003/true"_s}}));
    // Both have rows: truck B's own is switched off, the vehicle's row points to B.
    linkTo(c.truckA2);
    // Two active rows for B would break the unique rule, so its own row for 3003 goes off and the
    // row of vehicle 1001 comes over. Truck A is left without a link.
    EXPECT_EQ(rows(), (QHash<QString, QString>{{vehicleRow, u"B/1001/true"_s}, {truckRow, u"B/3003/false"_s}}));
    EXPECT_EQ(c.seed.value(u"select count(*) from public.gps_geofence_accounts where company_id = $1"_s,
                  Json::array({c.companyA.toStdString()})),
        u"1"_s) << "the login differing in case and blanks is reused";
    // One call for each of the three finished runs, even though the last of them changed two rows.
    EXPECT_EQ(refreshed, 3);

    // An inactive login is switched on again without a password being sent.
    const std::optional<QString> sealed = c.seed.value(u"select password_sealed from public.gps_geofence_accounts where id = $1"_s,
        Json::array({login.toStdString()}));
    // The registry holds no sign-in for "range" at this point. A run that wanted a password for
    // the inactive login would fail, so the link going through shows that none was needed.
    c.seed.exec(u"update public.gps_geofence_accounts set is_active = false where id = $1"_s, Json::array({login.toStdString()}));
    linkTo(truckC, live("4004", "Y"));
    // Two booleans are joined as text: the first true says the login is active again, the second
    // that the sealed password is the same as before.
    EXPECT_EQ(c.seed.value(u"select is_active::text || (password_sealed = $2)::text from public.gps_geofence_accounts where id = $1"_s,
                  Json::array({login.toStdString(), sealed->toStdString()})),
        u"truetrue"_s);

    // A login the server does not hold yet is created from the stored sign-in.
    const QList<GpsAccount> advance{localAccount("adv", "fleet-advance", GpsProvider::advanceGps)};
    GpsVehicle advanceVehicle = live("V-1", "CA1111AA");
    advanceVehicle.accountId = u"adv"_s;
    // Runs a link to truck C and returns the error's text, or an empty string if the run
    // succeeded. Comparing with an empty string is thus how a success is written below.
    const auto failure = [&](const QList<GpsAccount>& from, const GpsVehicle& which, Language language = Language::english) {
        try {
            testing::runTask(service.linkGpsVehicleToTruck(from, truckC, which, language), 20s);
            return QString();
        } catch (const std::exception& error) {
            return QString::fromUtf8(error.what());
        }
    };
    EXPECT_EQ(failure(advance, advanceVehicle), u"Stored credentials not found for Label of adv. Reconnect the GPS account and try again."_s);
    EXPECT_EQ(failure(advance, advanceVehicle, Language::bulgarian),
        u"Запазените идентификационни данни за Label of adv не са намерени. Свържете GPS акаунта отново и опитайте пак."_s);
    // Only this entry changes between the failing call above and the same call below, so it was
    // the sign-in that was wanting.
    registry.stored.insert(u"adv"_s, GpsCredentials{u"adv"_s, u"fleet-advance"_s, u"adv-secret"_s});
    EXPECT_EQ(failure(advance, advanceVehicle), QString());
    const std::optional<QString> created = c.seed.value(
        u"select password_sealed from public.gps_geofence_accounts where company_id = $1 and provider = 'advance_gps'"_s,
        Json::array({c.companyA.toStdString()}));
    ASSERT_TRUE(created);
    // The password now held by the backend is the one from the registry, which shows where the new
    // login's credentials came from.
    EXPECT_EQ((*testing::openBackendSeal(*created))["value"], "adv-secret");

    // Two different failures share a vehicle: first no account id at all, then an id that is not
    // among the accounts. The message names the vehicle by its plate.
    GpsVehicle orphan = live("5005", "CB5005CB");
    orphan.accountId.reset();
    EXPECT_EQ(failure(advance, orphan), u"Vehicle \"CB5005CB\" has no GPS account context."_s);
    orphan.accountId = u"gone"_s;
    EXPECT_EQ(failure(advance, orphan), u"Active GPS account not found for \"CB5005CB\"."_s);

    // One run at a time: a second run while the first is saved is refused, the first completes.
    auto first = service.linkGpsVehicleToTruck(advance, c.truckA, advanceVehicle, Language::english);
    EXPECT_EQ(failure(advance, advanceVehicle), u"Another GPS link change is still being saved."_s);
    EXPECT_EQ(failure(advance, advanceVehicle, Language::bulgarian), u"Друга промяна на GPS връзка все още се запазва."_s);
    testing::runTask(std::move(first), 20s);
    // Vehicle V-1 was linked to truck C before. The first run moves it to truck A, so there is one
    // active row and not two.
    EXPECT_EQ(c.seed.value(u"select count(*) from public.gps_truck_provider_links where company_id = $1 and is_active and "
                           u"provider_vehicle_id = 'V-1'"_s,
                  Json::array({c.companyA.toStdString()})),
        u"1"_s);
}

// The account ends, and with it the link service and its repository, while a link run waits for
// the company's logins or for the link's write; the answer then comes: before the write the run
// fails with OwnerGoneError, after it the run ends with the link saved, and the ended service
// neither tells its listener nor touches itself.
TEST(GpsFleetLinksBackend, ALinkRunWhoseAccountEndedWhileItWaitedTouchesNothingOfTheEndedService)
{
    Companies c;
    c.login(*c.owner);
    // Lets the test keep back a chosen request's answer until the service is gone. The client is
    // built over it, so requests made through c.owner are not affected.
    testing::HeldRequests held;
    const std::unique_ptr<BackendClient> client = testing::newBackendClient(held.http());
    c.seed.signInMember(*client, c.companyA, u"links-ended"_s);
    StoredSignIns registry;
    const QList<GpsAccount> accounts{localAccount("range", "fleet-range")};
    // Puts the repository and the service into one object so that a single reset ends both, as a
    // sign-out does. The service refers to the repository, so the repository is declared first and
    // destroyed last.
    struct Linking {
        explicit Linking(BackendClient& client, GpsAccountRegistry& registry, int& refreshed)
            : repository(client), service(repository, registry, [&refreshed] { ++refreshed; })
        {
        }
        BackendGpsFleetLinkRepository repository;
        GpsTruckLinkService service;
    };
    // The moment decides the outcome. If the logins are still awaited, nothing was written and the
    // run ends as "gone". If the link's write is already on its way, the row is stored and the run
    // ends as "linked".
    const struct {
        const char* what;
        testing::HeldRequest held;
        const char* vehicle;
        QString ended;
        QString linked;
    } cases[] = {
        {"waiting for the logins", {"GET", u"/rest/v1/gps_geofence_accounts"_s}, "7001", u"gone"_s, u"0"_s},
        {"waiting for the link's write", {"POST", u"/rest/v1/gps_truck_provider_links"_s}, "7002", u"linked"_s, u"1"_s},
    };
    for (const auto& one : cases) {
        // Counted anew for each case and declared before the service, whose callback refers to it
        // and which must not outlive it.
        int refreshed = 0;
        auto linking = std::make_unique<Linking>(*client, registry, refreshed);
        GpsVehicle vehicle = live(one.vehicle, "CA7000AA");
        vehicle.accountId = u"range"_s;
        // Captures nothing on purpose: a coroutine reaches its captures through the lambda object,
        // which may be gone when it resumes, whereas by-value parameters live in the coroutine
        // itself. After the wait it must not touch the service reference.
        const auto run = [](GpsTruckLinkService& service, QList<GpsAccount> accounts, QString truck, GpsVehicle vehicle)
            -> QCoro::Task<QString> {
            co_await service.linkGpsVehicleToTruck(std::move(accounts), std::move(truck), std::move(vehicle), Language::english);
            co_return u"linked"_s;
        };
        // The first function starts the run, the second destroys the service and its repository
        // while the answer is held. The result is the run's own text, or "gone" when it failed
        // because its owner had ended.
        const QString ended = held.endWhileHeld(one.held, [&] { return run(linking->service, accounts, c.truckA2, vehicle); },
            [&] { linking.reset(); });
        EXPECT_EQ(ended, one.ended) << one.what;
        // Even the case whose link was saved must not call the callback, since the listener ended
        // with the account.
        EXPECT_EQ(refreshed, 0) << one.what;
        // Each case has its own vehicle id, so the count cannot include the row of another case.
        EXPECT_EQ(c.seed.value(u"select count(*) from public.gps_truck_provider_links where company_id = $1 and is_active "
                               u"and provider_vehicle_id = $2"_s,
                      Json::array({c.companyA.toStdString(), one.vehicle})),
            one.linked) << one.what;
    }
}

// The company's shared truck list, read at sign-in, follows the vehicles written after it on the
// real backend: a GPS vehicle imported as a truck (as the import dialogs save it) is named in it,
// a trailer hung on a truck shows there with the truck, and a linked truck carries the vehicle
// identity that the dashboard's sync of its GPS vehicle gave it.
TEST(GpsFleetLinksBackend, TheSharedTruckListFollowsTrucksImportedAndConnectedAfterItWasRead)
{
    Companies c;
    // The trailer is on the backend before the shared list is read. Only its connection to the
    // truck is made later, and that is what the list must pick up.
    const std::optional<QString> trailer = c.seed.value(u"insert into public.trucks (company_id, plate_number, vehicle_type) "
                                                        u"values ($1, 'CB 8080 TT', 'trailer') returning id::text"_s,
        Json::array({c.companyA.toStdString()}));
    ASSERT_TRUE(trailer.has_value());
    GpsModuleAccount owner(c, {});
    ProviderContainer& account = *owner.account;
    TrucksNotifier& shared = account.read(trucksNotifierProvider);
    // Waiting for the first load matters: without it the new truck could simply have come with
    // that load, and the test would not show that the list follows later writes.
    ASSERT_TRUE(testing::waitUntil([&] { return shared.hasLoadedList(); }));
    // Searches the shared list as it is at the moment of the call and compares plates exactly, so
    // a plate has to be given in the form in which it was stored.
    const auto truckOfPlate = [&](const QString& plate) -> std::optional<Truck> {
        for (const Truck& truck : shared.trucks())
            if (truck.plateNumber == plate)
                return truck;
        return std::nullopt;
    };
    ASSERT_FALSE(truckOfPlate(u"CB4242GP"_s));

    TrucksRepository* trucks = &account.read(trucksRepositoryProvider);
    // The second argument picks the vehicles to import by id. The truck is created through the
    // account's own repository, because it is a write made there that the shared list has to
    // follow.
    const GpsVehicleImportResult imported = testing::runTask(importGpsVehiclesToFleet({live("4242", "CB4242GP")}, {u"4242"_s},
        [trucks](VehicleValues values) { return trucks->createTruck(std::move(values)); }), 20s);
    ASSERT_EQ(imported.created, 1) << imported.failures.join(u' ').toStdString();
    EXPECT_TRUE(testing::waitUntil([&] { return truckOfPlate(u"CB4242GP"_s).has_value(); })) << "the imported truck is named";

    // The trailer is given as an id, yet the list must show its plate. The check below therefore
    // needs the list to resolve the connection and not merely to copy the changed column.
    testing::runTask(trucks->updateTruckConnections(c.truckA, trailer, std::nullopt), 20s);
    EXPECT_TRUE(testing::waitUntil([&] {
        const std::optional<Truck> first = truckOfPlate(u"CA1234AB"_s);
        return first && first->trailerPlateNumber == u"CB 8080 TT"_s;
    })) << "the trailer hung on the truck is shown with it";

    const QString login = c.login(*c.owner);
    ASSERT_EQ(refusal(c.owner->from(u"gps_truck_provider_links"_s).insert(link(c.truckA, login, "1001"))), QString());
    // The truck must have no identity before the sync, otherwise the last check could pass on an
    // old value.
    ASSERT_FALSE(truckOfPlate(u"CA1234AB"_s)->vehicleIdentityId);
    // The session is read first: the GPS registry and the sync service stand from then on.
    ASSERT_TRUE(testing::waitUntil([&] { return account.read(signedInUserIdProvider).has_value(); }));
    // Accounts are taken from the live state, where the username is written in other letters. The
    // sync still has to find the stored login for it, as no password is given to create another.
    const GpsVehicleSyncResult synced = testing::runTask(account.read(gpsVehicleSyncServiceProvider)
            .syncProviderVehicles(account.read(gpsLiveStateProvider).enabledAccounts, {live("1001", "CA1234AB")}), 20s);
    // The result reads as failures, then whether the backend has the records at all: no vehicle
    // failed and the records are available.
    ASSERT_EQ(synced, (GpsVehicleSyncResult{0, true}));
    // The identity is read from the database and then compared with the list's, so a list that
    // showed some other identity would not pass.
    const std::optional<QString> identity = c.seed.value(u"select vehicle_identity_id::text from public.trucks where id = $1"_s,
        Json::array({c.truckA.toStdString()}));
    ASSERT_TRUE(identity.has_value());
    EXPECT_TRUE(testing::waitUntil([&] {
        const std::optional<Truck> first = truckOfPlate(u"CA1234AB"_s);
        return first && first->vehicleIdentityId == identity;
    })) << "the linked truck carries its vehicle's identity";
}

// The dashboard may hand its vehicles over before the session's user is read; the account's GPS
// registry is then made anew for the user while the run waits. The run still records the vehicle
// (and its linked truck gets the identity) and answers what it did.
TEST(GpsFleetLinksBackend, AVehicleSyncStartedBeforeTheSessionIsReadRecordsTheVehicle)
{
    Companies c;
    const QString login = c.login(*c.owner);
    ASSERT_EQ(refusal(c.owner->from(u"gps_truck_provider_links"_s).insert(link(c.truckA, login, "1001"))), QString());
    testing::HeldRequests held;
    const std::unique_ptr<BackendClient> client = testing::newBackendClient(held.http());
    // The containers are built for the id of the user signed in on this client, so that the
    // session read later names the same user.
    const QString userId = c.seed.signInMember(*client, c.companyA, u"sync-early"_s);
    GpsModuleAccount owner(c, {}, *client, userId);
    ProviderContainer& account = *owner.account;
    // States the starting point of the test. If the session had been read by now, the registry
    // would not be remade during the run and the case would prove nothing.
    ASSERT_FALSE(account.read(signedInUserIdProvider).has_value());
    // Told when the registry is made anew: the new one may take the old one's address.
    bool remade = false;
    // The subscription is kept in a variable so that it lasts until the end of the test.
    const std::unique_ptr<ProviderSubscription> registry =
        account.listen(gpsAccountRegistryProvider, [&remade] { remade = true; });

    // The run's first read waits until the session is read and the registry made anew.
    held.hold({"GET", u"/rest/v1/vehicle_identities"_s});
    auto syncing = account.read(gpsVehicleSyncServiceProvider)
                       .syncProviderVehicles(account.read(gpsLiveStateProvider).enabledAccounts, {live("1001", "CA1234AB")});
    // Three waits in a fixed order: the run has made its request, the session's user is known, the
    // registry was replaced. Only then may the run go on, so it surely resumes after the change.
    ASSERT_TRUE(testing::waitUntil([&] { return !held.http()->answered.isEmpty(); }));
    ASSERT_TRUE(testing::waitUntil([&] { return account.read(signedInUserIdProvider) == userId; }));
    ASSERT_TRUE(testing::waitUntil([&] { return remade; }));
    // Holding is switched off before the release, so the requests that the run makes next are not
    // caught in turn. The release covers those sent up to now.
    held.holdNothing();
    held.http()->releaseBelow(held.http()->sent);

    // A run that had kept hold of the replaced registry could not be relied on here; no failures
    // and both rows below show that it carried on with the right one.
    EXPECT_EQ(testing::runTask(std::move(syncing), 20s), (GpsVehicleSyncResult{0, true}));
    EXPECT_EQ(c.seed.value(u"select count(*) from public.gps_provider_vehicles where company_id = $1 and provider_vehicle_id = '1001'"_s,
                  Json::array({c.companyA.toStdString()})),
        u"1"_s) << "the vehicle is recorded";
    EXPECT_EQ(c.seed.value(u"select (vehicle_identity_id is not null)::text from public.trucks where id = $1"_s,
                  Json::array({c.truckA.toStdString()})),
        u"true"_s) << "the linked truck carries the vehicle's identity";
}

// The dashboard's preparation before a geofence, as rows before and after on the real backend: each
// chosen live vehicle gets the truck of its plate (a trailer of that plate is no truck: a 40 t
// truck is made), one truck takes the first vehicle given for it, a vehicle placed on a truck
// that has its own link moves there and the truck's old link goes off; the map returned follows
// the saved rows; what cannot run says so in the user's language.
TEST(GpsFleetLinksBackend, TheDashboardsPreparationFindsOrMakesEachVehiclesTruckAndLinksItOnce)
{
    Companies c;
    c.login(*c.owner);
    // This plate equals the live vehicle's once blanks are ignored, but belongs to a trailer. A
    // search by plate alone would link the vehicle to it.
    c.seed.value(u"insert into public.trucks (company_id, plate_number, vehicle_type) values ($1, 'CB 7777 CB', 'trailer') returning id::text"_s,
        Json::array({c.companyA.toStdString()}));
    const GpsVehicle onA = live("1001", "CA1234AB");
    const GpsVehicle onTrailerPlate = live("2002", "CB7777CB");
    // Live but not chosen in the first run. It serves to show what the returned map says about a
    // vehicle that nobody linked.
    const GpsVehicle onA2 = live("3003", "CA 5555 AB");
    GpsModuleAccount owner(c, {onA, onTrailerPlate, onA2});
    ProviderContainer& account = *owner.account;
    // The session is read first: the GPS registry and the link service stand from then on.
    ASSERT_TRUE(testing::waitUntil([&] { return account.read(signedInUserIdProvider).has_value(); }));
    const GpsLiveState& state = account.read(gpsLiveStateProvider);
    const GpsLinkLivePicture picture{state.enabledAccounts, state.vehicles};
    GpsDashboardTruckLinks links(account);
    // Every link row of the company: "plate of its truck/vehicle/active" by vehicle.
    const auto rows = [&] {
        QStringList out;
        for (const auto& row : c.seed.rows(u"select t.plate_number || '/' || l.provider_vehicle_id || '/' || l.is_active::text as v "
                                           u"from public.gps_truck_provider_links l join public.trucks t on t.id = l.truck_id "
                                           u"where l.company_id = $1 order by l.provider_vehicle_id, l.is_active"_s,
                 Json::array({c.companyA.toStdString()})))
            out.append(QString::fromStdString(row["v"].get<std::string>()));
        return out;
    };

    // A's plate finds A; the trailer's plate makes a truck; a key no longer live is skipped.
    const std::optional<QHash<QString, QString>> prepared = testing::runTask(links.prepareTruckLinksForSelection(picture,
        {gpsVehicleKey(onA), gpsVehicleKey(onTrailerPlate), u"rangeGps|local-range|gone"_s}, {}, Language::english), 20s);
    // Two links for two live choices. The second names the plate without blanks, which is the new
    // truck, and not the trailer's plate with blanks.
    EXPECT_EQ(rows(), (QStringList{u"CA1234AB/1001/true"_s, u"CB7777CB/2002/true"_s}));
    const std::optional<QString> made = c.seed.value(u"select id::text || '/' || vehicle_type || '/' || vehicle_profile from public.trucks "
                                                     u"where company_id = $1 and plate_number = 'CB7777CB'"_s,
        Json::array({c.companyA.toStdString()}));
    ASSERT_TRUE(made.has_value());
    // The text reads id/type/profile, so its end shows what kind of truck was made, and its first
    // part is the id that the map must return.
    EXPECT_TRUE(made->endsWith(u"/truck/EUR_TRUCK_40T"_s)) << made->toStdString();
    ASSERT_TRUE(prepared.has_value());
    EXPECT_EQ(prepared->value(gpsVehicleKey(onA)), c.truckA);
    EXPECT_EQ(prepared->value(gpsVehicleKey(onTrailerPlate)), made->section(u'/', 0, 0));
    EXPECT_EQ(prepared->value(gpsVehicleKey(onA2)), c.truckA2) << "a plate match without a link stays in the map";
    EXPECT_TRUE(std::any_of(account.read(trucksNotifierProvider).trucks().cbegin(), account.read(trucksNotifierProvider).trucks().cend(),
        [&](const Truck& truck) { return truck.plateNumber == u"CB7777CB"_s; }))
        << "the shared list holds the new truck";

    // Two vehicles for one truck: the first is linked; then vehicle 1001 placed on truck A2, whose
    // own link to 3003 goes off while 1001's row moves there.
    testing::runTask(links.ensureTruckProviderLinks(picture, {{gpsVehicleKey(onA2), c.truckA2}, {gpsVehicleKey(onA), c.truckA2}},
        Language::english), 20s);
    EXPECT_EQ(rows(), (QStringList{u"CA1234AB/1001/true"_s, u"CB7777CB/2002/true"_s, u"CA5555AB/3003/true"_s}));
    // The same request for 1001, now alone, does go through: its row moves from A to A2 and the
    // truck's link to 3003 is switched off to make room.
    const std::optional<QHash<QString, QString>> moved =
        testing::runTask(links.ensureTruckProviderLinks(picture, {{gpsVehicleKey(onA), c.truckA2}}, Language::english), 20s);
    EXPECT_EQ(rows(), (QStringList{u"CA5555AB/1001/true"_s, u"CB7777CB/2002/true"_s, u"CA5555AB/3003/false"_s}));
    ASSERT_TRUE(moved.has_value());
    EXPECT_EQ(moved->value(gpsVehicleKey(onA)), c.truckA2);
    // A plate match is offered only for a truck without a link. The plate of 3003 still fits truck
    // A2, but that truck now belongs to 1001, so the map has no entry for 3003.
    EXPECT_FALSE(moved->contains(gpsVehicleKey(onA2))) << "its link is off and its plate's truck is linked";

    // What stops a run, nothing written.
    const auto failure = [&](auto run) {
        try {
            testing::runTask(std::move(run), 20s);
            return QString();
        } catch (const std::exception& error) {
            return QString::fromUtf8(error.what());
        }
    };
    GpsVehicle orphan = live("5005", "CB5005CB");
    orphan.accountId.reset();
    // Has an account id that no enabled account carries, unlike the orphan, which has none at all.
    // The two lead to different messages.
    GpsVehicle foreign = live("6006", "CB6006CB");
    foreign.accountId = u"gone"_s;
    const GpsLinkLivePicture withOrphans{state.enabledAccounts, {orphan, foreign}};
    // The texts in got are made while the list is built, so all four runs have ended before the
    // first comparison.
    struct Case {
        QString got;
        QString expected;
    };
    for (const Case& row : {
             Case{failure(links.prepareTruckLinksForSelection(picture, {u"rangeGps|local-range|gone"_s}, {}, Language::english)),
                 u"Select at least one live GPS vehicle first."_s},
             Case{failure(links.prepareTruckLinksForSelection(std::nullopt, {gpsVehicleKey(onA)}, {}, Language::bulgarian)),
                 u"GPS таблото все още не е готово."_s},
             Case{failure(links.ensureTruckProviderLinks(withOrphans, {{gpsVehicleKey(orphan), c.truckA}}, Language::bulgarian)),
                 u"Превозното средство „CB5005CB“ няма контекст за GPS акаунт."_s},
             Case{failure(links.ensureTruckProviderLinks(withOrphans, {{gpsVehicleKey(foreign), c.truckA}}, Language::english)),
                 u"Active GPS account not found for \"CB6006CB\"."_s},
         })
        EXPECT_EQ(row.got, row.expected);
    // Compares with the state after the last successful run, which shows that a refused run leaves
    // no partial link behind.
    EXPECT_EQ(rows(), (QStringList{u"CA5555AB/1001/true"_s, u"CB7777CB/2002/true"_s, u"CA5555AB/3003/false"_s}));
}

// A live vehicle's active work order, as the work orders read it with the GPS module: its identity's
// work order first, else its fleet truck's, else one of its plates.
TEST(GpsFleetLinksBackend, ActiveWorkOrderOfAVehicleComesFromItsIdentityTruckOrPlates)
{
    Companies c;
    const QString login = c.login(*c.owner);
    ASSERT_EQ(refusal(c.owner->from(u"gps_truck_provider_links"_s).insert(link(c.truckA, login, "1001"))), QString());
    // Recording the vehicle first gives it an identity that a work order can refer to. Since it is
    // linked to truck A, both the identity's and the truck's work orders compete for it below.
    const Json synced = run(c.member->rpc(u"sync_gps_provider_vehicle"_s, syncArguments(login, "1001", "CB0000XX", nullptr)));
    // The procedure's answer may come as a one-element array or as the object itself; both are
    // accepted.
    const std::string identity = (synced.is_array() ? synced.at(0) : synced)["vehicle_identity_id"].get<std::string>();
    // Inserts a work order with one unloading that is not completed. The last two arguments may be
    // null, which leaves the work order without an identity or a truck.
    const auto seedTrip = [&](const char* number, const char* status, const char* plate, Json identityId, Json truckId) {
        c.seed.exec(u"insert into public.trips (company_id, trip_number, status, truck_plate_number, vehicle_identity_id, truck_id, "
                    u"activities) values ($1, $2, $3, $4, $5, $6, '[{\"type\":\"unloading\",\"dateTime\":\"2026-12-31T08:00:00Z\","
                    u"\"timeType\":\"fixed\",\"address\":\"Varna\",\"isCompleted\":false}]')"_s,
            Json::array({c.companyA.toStdString(), number, status, plate, identityId, truckId}));
    };
    // Each row can be found in one way only. W-IDENTITY and W-TRUCK-A2 carry plates that no
    // vehicle here has, W-NAME has a plate and no ids, and W-TRUCK-A would be chosen for vehicle
    // 1001 if the truck were asked before the identity.
    seedTrip("W-IDENTITY", "active", "ZZ0000ZZ", identity, nullptr);
    seedTrip("W-TRUCK-A", "in_progress", "CA1234AB", nullptr, c.truckA.toStdString());
    seedTrip("W-TRUCK-A2", "active", "YY0000YY", nullptr, c.truckA2.toStdString());
    seedTrip("W-NAME", "active", "CB 7777 CB", nullptr, nullptr);
    seedTrip("W-DONE", "completed", "CB9999CB", nullptr, nullptr);

    const GpsVehicle linked = live("1001", "CB0000XX");
    const GpsVehicle plateMatched = live("1002", "CA 5555 AB");
    // The plate is a dash and the name holds a plate in Cyrillic letters. It must still meet the
    // work order's "CB 7777 CB", so names are tried as plates, look-alike letters count as equal
    // and blanks are dropped.
    const GpsVehicle named = live("1003", "-", "СВ7777СВ");
    // Its plate equals that of W-DONE exactly, so the empty result can only come from the work
    // order's status.
    const GpsVehicle finished = live("1004", "CB9999CB");
    GpsModuleAccount owner(c, {linked, plateMatched, named, finished});
    ProviderContainer& account = *owner.account;
    // Wait for the links and logins, which the choice reads as they are.
    auto links = account.listen(truckProviderLinksProvider, [] {});
    auto logins = account.listen(geofenceAccountsProvider, [] {});
    // The choice takes links and logins as they stand and does not wait for them. Asked too early,
    // vehicle 1001 could be treated as having no link.
    ASSERT_TRUE(testing::waitUntil([&] {
        return account.read(truckProviderLinksProvider).hasValue() && account.read(geofenceAccountsProvider).hasValue();
    }));
    struct Case {
        const char* name;
        GpsVehicle vehicle;
        const char* trip; // "" for none
    };
    const Case cases[] = {
        {"the identity's, before its linked truck's", linked, "W-IDENTITY"},
        {"the plate-matched truck's", plateMatched, "W-TRUCK-A2"},
        {"its name as a plate, in Cyrillic letters", named, "W-NAME"},
        {"a completed work order is not active", finished, ""},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        const std::optional<Trip> active = testing::runTask(readFuture(account, activeTripForGpsVehicleProvider(item.vehicle)), 20s);
        // No active work order is compared as an empty number, which lets the last case share the
        // comparison with the others.
        EXPECT_EQ(active ? active->tripNumber : QString(), QString::fromLatin1(item.trip));
    }
}

// Arguments for recording a vehicle, with the plate used both as its name and as its registration
// number. A null vin means that the provider gave none, so matching has to rely on the link or the
// plate.
Json syncArguments(const QString& login, const char* vehicle, const char* plate, Json vin)
{
    return Json{{"p_provider_account_id", login.toStdString()}, {"p_provider_vehicle_id", vehicle},
        {"p_provider_vehicle_name", plate}, {"p_registration_number", plate}, {"p_vin", vin}, {"p_device_type", nullptr},
        {"p_last_seen_at", "2026-12-30T04:00:00Z"}, {"p_raw_metadata", Json{{"provider", "rangeGps"}}}};
}

TEST(GpsFleetLinksBackend, IdentitySyncMatchesLinkedTruckVinThenUniquePlateAndStaysInTheCompany)
{
    Companies c;
    // Three logins are used so that the cases report their vehicles under different ones. Nothing
    // can then be matched merely because login and vehicle were seen before.
    const QString first = c.login(*c.owner, "first");
    const QString second = c.login(*c.owner, "second");
    const QString third = c.login(*c.owner, "third");
    // Records a vehicle as company A's member and unwraps the answer, which may be an array of
    // one.
    const auto sync = [&](const QString& login, const char* vehicle, const char* plate, Json vin = nullptr) {
        Json answer = run(c.member->rpc(u"sync_gps_provider_vehicle"_s, syncArguments(login, vehicle, plate, std::move(vin))));
        return answer.is_array() ? answer.at(0) : answer;
    };
    // The linked truck's empty identity is filled by the first sync of its vehicle.
    ASSERT_EQ(refusal(c.owner->from(u"gps_truck_provider_links"_s).insert(link(c.truckA, first, "1"))), QString());
    // Nothing is known yet, so the method is "new". The identity made here carries VIN-1 and the
    // plate CA1234AB, against which the cases below are matched.
    const Json linked = sync(first, "1", "CA1234AB", "VIN-1");
    EXPECT_EQ(linked["match_method"], "new");
    EXPECT_EQ(c.seed.value(u"select vehicle_identity_id::text from public.trucks where id = $1"_s, Json::array({c.truckA.toStdString()})),
        QString::fromStdString(linked["vehicle_identity_id"].get<std::string>()));

    struct Case {
        const char* name;
        QString login;
        const char* vehicle;
        const char* plate;
        Json vin;
        const char* method;
        bool sameIdentityAsLinked;
        bool review;
    };
    // The VIN case has a plate that fits nothing and a VIN in small letters, so only a comparison
    // ignoring case can find it. The plate case has no VIN and is written in Cyrillic with blanks.
    // The last case leaves behind the identity with plate CB9999CB that is needed further down.
    const Case cases[] = {
        {"the same VIN at another login", second, "7", "XX", "vin-1", "vin", true, false},
        {"the same plate written with Cyrillic letters and blanks", third, "9", "СА 1234 АВ", nullptr, "plate", true, false},
        {"a new plate", second, "8", "CB9999CB", nullptr, "new", false, false},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        const Json answer = sync(item.login, item.vehicle, item.plate, item.vin);
        EXPECT_EQ(answer["match_method"], item.method);
        // Both sides are compared as a yes or no, so the same line checks that a match reuses the
        // identity and that a new plate does not.
        EXPECT_EQ(answer["vehicle_identity_id"] == linked["vehicle_identity_id"], item.sameIdentityAsLinked);
        EXPECT_EQ(answer["requires_review"], item.review);
        EXPECT_EQ(answer["identity_scope"], "company");
    }
    // A plate that two identities carry gives a new identity to review.
    c.seed.exec(u"insert into public.vehicle_identities (company_id, plate_key) values ($1, 'CB9999CB')"_s,
        Json::array({c.companyA.toStdString()}));
    const Json ambiguous = sync(third, "10", "CB 9999 CB");
    EXPECT_EQ(ambiguous["match_method"], "new");
    EXPECT_EQ(ambiguous["requires_review"], true);

    EXPECT_EQ(run(c.member->rpc(u"resolve_gps_vehicle_identity"_s,
                  Json{{"p_provider_account_id", first.toStdString()}, {"p_provider_vehicle_id", "1"}})),
        linked["vehicle_identity_id"]);
    // An unknown vehicle resolves to null and not to an error, so callers have to handle a result
    // without an identity.
    EXPECT_TRUE(run(c.member->rpc(u"resolve_gps_vehicle_identity"_s,
                    Json{{"p_provider_account_id", first.toStdString()}, {"p_provider_vehicle_id", "404"}}))
                    .is_null());

    // Another company's user can neither sync under the login nor see what it holds.
    EXPECT_EQ(refusal(c.ownerB->rpc(u"sync_gps_provider_vehicle"_s, syncArguments(first, "1", "CA1234AB", nullptr))), u"42501"_s);
    EXPECT_EQ(refusal(c.driver->rpc(u"sync_gps_provider_vehicle"_s, syncArguments(first, "1", "CA1234AB", nullptr))), u"42501"_s);
    // For each of the three tables the other company sees nothing, the company's own member sees
    // rows, and even the owner cannot insert directly. The rows come into being through the sync
    // procedure.
    for (const char* table : {"vehicle_identities", "gps_provider_vehicles", "vehicle_identity_assignments"}) {
        SCOPED_TRACE(table);
        EXPECT_EQ(run(c.ownerB->from(QString::fromLatin1(table)).select(u"id"_s)).size(), 0u);
        EXPECT_GT(run(c.member->from(QString::fromLatin1(table)).select(u"id"_s)).size(), 0u);
        EXPECT_EQ(refusal(c.owner->from(QString::fromLatin1(table)).insert(Json{{"company_id", c.companyA.toStdString()}})),
            u"42501"_s);
    }
    // The other company gets the same null as for a vehicle that does not exist, so the answer
    // does not tell whether the login holds it.
    EXPECT_TRUE(run(c.ownerB->rpc(u"resolve_gps_vehicle_identity"_s,
                    Json{{"p_provider_account_id", first.toStdString()}, {"p_provider_vehicle_id", "1"}}))
                    .is_null());
    // The metadata is over 5,000 characters long and is refused with 22023, PostgreSQL's invalid
    // parameter value. Whoever adds fields to the metadata has to keep it small.
    Json oversized = syncArguments(first, "11", "CA1", nullptr);
    oversized["p_raw_metadata"] = Json{{"blob", std::string(5000, 'x')}};
    EXPECT_EQ(refusal(c.member->rpc(u"sync_gps_provider_vehicle"_s, oversized)), u"22023"_s);
}

TEST(GpsFleetLinksBackend, FolderMovesReplaceKeyedAndLegacyRowsAndRefuseForeignFolders)
{
    Companies c;
    const auto folder = [&](const QString& company, const char* name) {
        return *c.seed.value(u"insert into public.gps_folders (company_id, name) values ($1, $2) returning id::text"_s,
            Json::array({company.toStdString(), name}));
    };
    const QString north = folder(c.companyA, "North");
    const QString south = folder(c.companyA, "South");
    const QString foreign = folder(c.companyB, "B");
    // Places a vehicle straight into a folder with a given order. A null key makes a row of the
    // older kind, which knows only the truck id.
    const auto member = [&](const char* truck, const char* key, const QString& target, int order) {
        c.seed.exec(u"insert into public.truck_folder_assignments (company_id, truck_id, vehicle_key, folder_id, sort_order) "
                    u"values ($1, $2, $3, $4, $5)"_s,
            Json::array({c.companyA.toStdString(), truck, key ? Json(key) : Json(), target.toStdString(), order}));
    };
    member("1001", nullptr, north, 0);                // legacy row: the bare id only
    member("1002", "rangeGps|acc|1002", north, 1);
    member("1003", "rangeGps|acc|1003", south, 4);
    // Shows the key where there is one and the bare id otherwise. A legacy row therefore reads
    // "1001" and, once replaced, "rangeGps|acc|1001".
    const auto members = [&](const QString& target) {
        QStringList keys;
        for (const auto& row : c.seed.rows(u"select coalesce(vehicle_key, truck_id) as k from public.truck_folder_assignments "
                                           u"where folder_id = $1 order by sort_order"_s,
                 Json::array({target.toStdString()})))
            keys.append(QString::fromStdString(row["k"].get<std::string>()));
        return keys;
    };
    // Each reference has both the key and the bare id. The id is what allows the legacy row of
    // vehicle 1001 to be found.
    const Json refs = Json::array({Json{{"vehicle_key", "rangeGps|acc|1001"}, {"truck_id", "1001"}},
        Json{{"vehicle_key", "rangeGps|acc|1002"}, {"truck_id", "1002"}}});
    run(c.member->rpc(u"move_gps_vehicles_to_folder"_s, Json{{"p_vehicles", refs}, {"p_folder_id", south.toStdString()}}));
    // North being empty shows that the legacy row was removed as well. Had it stayed, the vehicle
    // would be in two folders.
    EXPECT_EQ(members(north), QStringList());
    // Vehicle 1003 has order 4, and the moved vehicles come after it in the order in which they
    // were sent. A move appends; it does not sort by key or start again from 0.
    EXPECT_EQ(members(south), (QStringList{u"rangeGps|acc|1003"_s, u"rangeGps|acc|1001"_s, u"rangeGps|acc|1002"_s}));

    run(c.member->rpc(u"move_gps_vehicle_to_folder"_s,
        Json{{"p_vehicle_key", "rangeGps|acc|1003"}, {"p_truck_id", "1003"}, {"p_folder_id", north.toStdString()}}));
    EXPECT_EQ(members(north), QStringList{u"rangeGps|acc|1003"_s});
    run(c.member->rpc(u"unassign_gps_vehicle"_s, Json{{"p_vehicle_key", "rangeGps|acc|1003"}, {"p_truck_id", "1003"}}));
    // Unassigning works for several vehicles in one call too and, unlike a move, takes no target
    // folder.
    run(c.member->rpc(u"unassign_gps_vehicles"_s, Json{{"p_vehicles", refs}}));
    EXPECT_EQ(members(north), QStringList());
    EXPECT_EQ(members(south), QStringList());

    Json tooMany = Json::array();
    // Makes 1001 references, one more than a call may carry, so the case sits right at the limit.
    for (int i = 0; i < 1001; ++i)
        tooMany.push_back(Json{{"vehicle_key", "k" + std::to_string(i)}, {"truck_id", std::to_string(i)}});
    struct Case {
        const char* name;
        BackendClient* client;
        const char* procedure;
        Json arguments;
        const char* code;
    };
    // The two 42501 cases cross the company border from both sides: an own user with a foreign
    // folder, and a foreign user with an own folder. The two 22023 cases are about the form of the
    // list: too long, or an entry without its key.
    const Case cases[] = {
        {"into another company's folder", c.owner.get(), "move_gps_vehicles_to_folder",
            Json{{"p_vehicles", refs}, {"p_folder_id", foreign.toStdString()}}, "42501"},
        {"a user of the other company into this company's folder", c.ownerB.get(), "move_gps_vehicle_to_folder",
            Json{{"p_vehicle_key", "k"}, {"p_truck_id", "1"}, {"p_folder_id", north.toStdString()}}, "42501"},
        {"more than 1,000 vehicles", c.owner.get(), "move_gps_vehicles_to_folder",
            Json{{"p_vehicles", tooMany}, {"p_folder_id", north.toStdString()}}, "22023"},
        {"a vehicle without its key", c.owner.get(), "unassign_gps_vehicles",
            Json{{"p_vehicles", Json::array({Json{{"truck_id", "1"}}})}}, "22023"},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        EXPECT_EQ(refusal(item.client->rpc(QString::fromLatin1(item.procedure), item.arguments)), QString::fromLatin1(item.code));
    }
    EXPECT_EQ(c.seed.value(u"select count(*) from public.truck_folder_assignments where folder_id = $1"_s,
                  Json::array({foreign.toStdString()})),
        u"0"_s);
}

// The folder state over the real backend: folders created, vehicles moved (a legacy bare id
// included), reordered, collapsed and deleted, each shown at once; a refused move is taken back and
// the move queued after it still runs.
TEST(GpsFleetLinksBackend, FolderStateShowsChangesAtOnceAndTakesBackARefusedMove)
{
    Companies c;
    // The clock stands still until the test advances it, which makes the stored update time below
    // predictable.
    testing::ManualClock clock{*Instant::parseIso(u"2026-12-30T04:00:00Z"_s)};
    GpsFolderWrites writes(*c.owner, clock);
    GpsFoldersRepository reads(*c.owner);
    int changes = 0;
    // The state is given its writes, a function that loads the folders and a listener. The loader
    // refers to reads, which must therefore live as long as the state.
    GpsFolderGroupsNotifier state(writes, [&reads] { return reads.loadFoldersWithVehicles(); }, [&changes] { ++changes; });
    testing::runTask(state.reload(), 20s);
    EXPECT_TRUE(state.state().valueOrNull()->isEmpty());
    const GpsFolder north = testing::runTask(state.createFolder(u"North"_s, u"#112233"_s), 20s);
    const GpsFolder south = testing::runTask(state.createFolder(u"South"_s, std::nullopt), 20s);
    // A new folder goes to the end: the first gets order 0, the second 1, without either being
    // reloaded in between.
    EXPECT_EQ(north.sortOrder, 0);
    EXPECT_EQ(south.sortOrder, 1);
    EXPECT_EQ(south.color, std::nullopt);
    // Written past the state, as a row of the older kind without a vehicle key. The state cannot
    // know of it until it is reloaded.
    c.seed.exec(u"insert into public.truck_folder_assignments (company_id, truck_id, folder_id) values ($1, '1001', $2)"_s,
        Json::array({c.companyA.toStdString(), north.id.toStdString()}));
    const QString foreign = *c.seed.value(u"insert into public.gps_folders (company_id, name) values ($1, 'B') returning id::text"_s,
        Json::array({c.companyB.toStdString()}));
    testing::runTask(state.reload(), 20s);
    // Shows the state as "name:keys", with a trailing dash for a collapsed folder. North collapsed
    // and empty reads "North:-".
    const auto members = [&state] {
        QStringList out;
        for (const GpsFolderWithVehicles& group : *state.state().valueOrNull())
            out.append(group.folder.name + u":"_s + group.vehicleKeys.join(u","_s) + (group.folder.isCollapsed ? u"-"_s : u""_s));
        return out;
    };
    EXPECT_EQ(members(), (QStringList{u"North:1001"_s, u"South:"_s}));

    const FolderVehicleRef first{u"1001"_s, u"rangeGps|acc|1001"_s};
    const FolderVehicleRef second{u"1002"_s, u"rangeGps|acc|1002"_s};
    // Queued: a move into another company's folder, then a move to South. The first shows at once
    // and is refused and taken back; the second runs after it.
    auto refused = state.moveVehicles(foreign, {first});
    auto moved = state.moveVehicles(south.id, {first, second});
    EXPECT_EQ(members(), (QStringList{u"North:"_s, u"South:"_s})) << "the refused move is shown until refused";
    // The refusal reaches the caller of the first move only. The second move, awaited next, must
    // not fail because of it.
    EXPECT_THROW(testing::runTask(std::move(refused), 20s), BackendException);
    testing::runTask(std::move(moved), 20s);
    // The refused move was first undone, then the second put both vehicles into South in the order
    // given. The bare id has become the full key.
    EXPECT_EQ(members(), (QStringList{u"North:"_s, u"South:rangeGps|acc|1001,rangeGps|acc|1002"_s}));
    testing::runTask(state.reload(), 20s);
    EXPECT_EQ(members(), (QStringList{u"North:"_s, u"South:rangeGps|acc|1001,rangeGps|acc|1002"_s})) << "as the backend holds it";

    // A move without a folder takes the vehicle out of its folder. It stands in none afterwards,
    // ready for the single-vehicle moves.
    testing::runTask(state.moveVehicles(std::nullopt, {first}), 20s);
    // One vehicle through the single-vehicle writes: into North and out again, as stored.
    testing::runTask(state.moveVehicle(north.id, first), 20s);
    EXPECT_EQ(members(), (QStringList{u"North:rangeGps|acc|1001"_s, u"South:rangeGps|acc|1002"_s}));
    // The lookup is by the bare truck id and asks the backend, so it confirms that the move was
    // stored and not just shown.
    EXPECT_EQ(testing::runTask(reads.fetchFolderIdOfVehicle(u"1001"_s), 20s), north.id);
    EXPECT_THROW(testing::runTask(state.moveVehicle(foreign, first), 20s), BackendException);
    EXPECT_EQ(members(), (QStringList{u"North:rangeGps|acc|1001"_s, u"South:rangeGps|acc|1002"_s})) << "taken back";
    testing::runTask(state.moveVehicle(std::nullopt, first), 20s);
    EXPECT_EQ(testing::runTask(reads.fetchFolderIdOfVehicle(u"1001"_s), 20s), std::nullopt);
    testing::runTask(state.reload(), 20s);
    EXPECT_EQ(members(), (QStringList{u"North:"_s, u"South:rangeGps|acc|1002"_s}));
    // An order naming another company's folder is refused whole: no folder moved.
    EXPECT_THROW(testing::runTask(writes.reorderFolders({south.id, foreign, north.id}), 20s), BackendException);
    EXPECT_EQ(c.seed.value(u"select string_agg(name || '=' || sort_order, ',' order by name) from public.gps_folders where company_id = $1"_s,
                  Json::array({c.companyA.toStdString()})),
        u"North=0,South=1"_s);
    // A folder named twice fails with ArgumentError, a different type from the backend's refusals,
    // so callers can tell a wrong argument from a failed write.
    EXPECT_THROW(testing::runTask(state.reorderFolders({south.id, south.id}), 20s), ArgumentError);
    testing::runTask(state.reorderFolders({south.id, north.id}), 20s);
    // Moves the time from 04:00 to 04:05 so that the collapse, the next write, carries a time
    // different from the start.
    clock.advance(std::chrono::minutes(5));
    testing::runTask(state.setFolderCollapsed(north.id, true), 20s);
    EXPECT_EQ(members(), (QStringList{u"South:rangeGps|acc|1002"_s, u"North:-"_s}));
    testing::runTask(state.reload(), 20s);
    EXPECT_EQ(members(), (QStringList{u"South:rangeGps|acc|1002"_s, u"North:-"_s}));
    // Comparing with 04:05 UTC shows that the time comes from the clock passed in. Sent without a
    // zone, it could be read as some other local time.
    EXPECT_EQ(c.seed.value(u"select (updated_at = '2026-12-30T04:05:00Z')::text from public.gps_folders where id = $1"_s,
                  Json::array({north.id.toStdString()})),
        u"true"_s) << "the time is sent in UTC with its zone";

    // Deleting a folder takes its memberships with it in the one statement.
    testing::runTask(state.deleteFolder(south.id), 20s);
    EXPECT_EQ(members(), QStringList{u"North:-"_s});
    // Vehicle 1002 was still in South. No assignment is left in the company, so the deletion left
    // no row pointing at a folder that is gone.
    EXPECT_EQ(c.seed.value(u"select count(*) from public.truck_folder_assignments where company_id = $1"_s,
                  Json::array({c.companyA.toStdString()})),
        u"0"_s);
    EXPECT_GT(changes, 10);
}

// The folder state as the account holds it: the writes and the state over them end together.
struct AccountFolders {
    AccountFolders(BackendClient& client, Clock& clock, GpsFoldersRepository& reads, int& changes)
        : writes(client, clock), state(writes, [&reads] { return reads.loadFoldersWithVehicles(); }, [&changes] { ++changes; })
    {
    }
    GpsFolderWrites writes;
    GpsFolderGroupsNotifier state;
};

// The account ends while a folder change or reload waits for the backend's answer, which then
// comes: a write already made is answered (a created folder) or fails with OwnerGoneError, the
// backend holds it, and the ended state tells no one of anything.
TEST(GpsFleetLinksBackend, AFolderChangeWhoseAccountEndedWhileItWaitedTouchesNothingOfTheEndedState)
{
    Companies c;
    testing::HeldRequests held;
    const std::unique_ptr<BackendClient> client = testing::newBackendClient(held.http());
    c.seed.signInMember(*client, c.companyA, u"links-folders"_s);
    testing::ManualClock clock{*Instant::parseIso(u"2026-12-30T04:00:00Z"_s)};
    // The folders are prepared through the owner's own client, so these writes are not made on the
    // client whose requests are held back.
    GpsFolderWrites setup(*c.owner, clock);
    const GpsFolder north = testing::runTask(setup.createFolder(u"North"_s, std::nullopt), 20s);
    const GpsFolder south = testing::runTask(setup.createFolder(u"South"_s, std::nullopt), 20s);
    GpsFoldersRepository reads(*client);
    const Json company = Json::array({c.companyA.toStdString()});

    // One change to the folder state with the request to hold, the text with which the run must
    // end and a query for what the backend has afterwards. An empty query skips that last check.
    struct Case {
        const char* what;
        testing::HeldRequest held;
        std::function<QCoro::Task<QString>(GpsFolderGroupsNotifier&)> act;
        QString ended;
        // What the backend holds afterwards, and its answer.
        QString stored;
        QString expected;
    };
    const QList<Case> cases{
        {"a folder created", {"POST", u"/rest/v1/gps_folders"_s},
            [](GpsFolderGroupsNotifier& state) -> QCoro::Task<QString> {
                // The created folder comes back as the answer, and the name is read from that and
                // not from the state. The run can therefore end normally although the state no
                // longer exists.
                const GpsFolder created = co_await state.createFolder(u"East"_s, std::nullopt);
                co_return created.name;
            },
            u"East"_s, u"select count(*)::text from public.gps_folders where company_id = $1 and name = 'East'"_s, u"1"_s},
        {"a vehicle moved", {"POST", u"/rest/v1/rpc/move_gps_vehicles_to_folder"_s},
            [north](GpsFolderGroupsNotifier& state) -> QCoro::Task<QString> {
                // The list is a local of the coroutine, so it stays alive for as long as the call
                // waits.
                const QList<FolderVehicleRef> vehicles{FolderVehicleRef{u"1001"_s, u"rangeGps|acc|1001"_s}};
                co_await state.moveVehicles(north.id, vehicles);
                co_return u"moved"_s;
            },
            u"gone"_s, u"select string_agg(truck_id, ',') from public.truck_folder_assignments where company_id = $1"_s, u"1001"_s},
        {"the folders reordered", {"POST", u"/rest/v1/rpc/reorder_gps_folders"_s},
            [north, south](GpsFolderGroupsNotifier& state) -> QCoro::Task<QString> {
                // Only two folders are put in order. East, left behind by the first case, is
                // expected after them, so this case depends on the first one having run.
                const QList<QString> order{south.id, north.id};
                co_await state.reorderFolders(order);
                co_return u"reordered"_s;
            },
            u"gone"_s,
            u"select string_agg(name, ',' order by sort_order, name) from public.gps_folders where company_id = $1"_s,
            u"South,North,East"_s},
        {"the state reloaded", {"GET", u"/rest/v1/truck_folder_assignments"_s},
            [](GpsFolderGroupsNotifier& state) -> QCoro::Task<QString> {
                // A reload has nothing to report but its end, so it finishes quietly after the
                // account is gone, where the move and the reorder fail with "gone".
                co_await state.reload();
                co_return u"reloaded"_s;
            },
            u"reloaded"_s, {}, {}},
    };
    for (const Case& one : cases) {
        int changes = 0;
        auto folders = std::make_unique<AccountFolders>(*client, clock, reads, changes);
        // The state is loaded before anything is held, so the change under test starts from real
        // folders. The reload case would otherwise also be held at its first load.
        testing::runTask(folders->state.reload(), 20s);
        int told = -1;
        // The sign-out ends the folder state; then the answer comes.
        const QString ended = held.endWhileHeld(one.held, [&] { return one.act(folders->state); }, [&] {
            // Notifications up to this moment are allowed, as a change is shown at once. The count
            // is taken just before the state ends, so that any later one stands out. The initial
            // -1 could never equal a real count.
            told = changes;
            folders.reset();
        });
        EXPECT_EQ(ended, one.ended) << one.what;
        EXPECT_EQ(changes, told) << one.what << ": the ended state told its listener";
        if (!one.stored.isEmpty()) {
            EXPECT_EQ(c.seed.value(one.stored, company), one.expected) << one.what;
        }
    }
}

// The live vehicles handed to the backend's canonical records: the account's login mirrored from
// its stored sign-in once, every vehicle recorded; and on a backend without the records (no table,
// no procedure) the run stops quietly.
TEST(GpsFleetLinksBackend, VehicleSyncMirrorsTheLoginOnceRecordsVehiclesAndStopsWithoutTheRecords)
{
    Companies c;
    BackendGpsFleetLinkRepository repository(*c.owner);
    StoredSignIns registry;
    registry.stored.insert(u"range"_s, GpsCredentials{u"range"_s, u"fleet-range"_s, u"range-secret"_s});
    int refreshed = 0;
    // The service gets a function for finding the registry and not the registry itself, which lets
    // it look the registry up anew when it needs it.
    GpsVehicleSyncService service(*c.owner, repository, signIns(registry), [&refreshed] { ++refreshed; });
    // The Eurowag account has no stored sign-in in the registry. The run must still report no
    // failure, so such an account is passed over and not counted as failed.
    const QList<GpsAccount> accounts{localAccount("range", "fleet-range"), localAccount("ew", "ew-user", GpsProvider::eurowag)};
    GpsVehicle first = live("1001", "CA1234AB");
    first.accountId = u"range"_s;
    GpsVehicle second = live("1002", "CB5678CD");
    second.accountId = u"range"_s;
    GpsVehicle eurowag = live("MO-1", "E1111EE");
    eurowag.accountId = u"ew"_s;
    const auto sync = [&](QList<GpsVehicle> vehicles) { return testing::runTask(service.syncProviderVehicles(accounts, vehicles), 20s); };

    EXPECT_EQ(sync({}), (GpsVehicleSyncResult{0, true})) << "nothing to do";
    // Three vehicles go in and two are recorded. The third belongs to the Eurowag account, for
    // which no login is mirrored, and it does not count as a failure.
    EXPECT_EQ(sync({first, second, eurowag}), (GpsVehicleSyncResult{0, true}));
    EXPECT_EQ(c.seed.value(u"select count(*) from public.gps_geofence_accounts where company_id = $1"_s,
                  Json::array({c.companyA.toStdString()})),
        u"1"_s) << "one mirrored RangeGPS login; the Eurowag account is not mirrored";
    EXPECT_EQ(c.seed.value(u"select string_agg(provider_vehicle_id, ',' order by provider_vehicle_id) from public.gps_provider_vehicles "
                           u"where company_id = $1"_s,
                  Json::array({c.companyA.toStdString()})),
        u"1001,1002"_s);
    // The empty run before did not call the listener. The run that stored the login called it
    // once, not once per vehicle.
    EXPECT_EQ(refreshed, 1);

    struct Case {
        const char* name;
        const char* method;
        const char* path;
        const char* code;
    };
    // The same lack is reported in two ways: 42P01 and 42883 are PostgreSQL's codes for an
    // undefined table and function, PGRST205 and PGRST202 are PostgREST's for one it does not find
    // in its schema. Either kind must end the run.
    const Case missing[] = {
        {"no table", "GET", "/rest/v1/vehicle_identities", "42P01"},
        {"no table (REST)", "GET", "/rest/v1/vehicle_identities", "PGRST205"},
        {"no procedure", "POST", "/rest/v1/rpc/sync_gps_provider_vehicle", "PGRST202"},
        {"no procedure (SQL)", "POST", "/rest/v1/rpc/sync_gps_provider_vehicle", "42883"},
    };
    for (const Case& item : missing) {
        SCOPED_TRACE(item.name);
        c.seed.fault({{"kind", "error"}, {"method", item.method}, {"path", item.path}, {"code", item.code}, {"times", -1}});
        // The result says unavailable with no failures. Callers can thus tell a backend without
        // the records from one that refused a vehicle.
        EXPECT_EQ(sync({first, second}), (GpsVehicleSyncResult{0, false}));
        c.seed.clearFaults();
    }
    EXPECT_EQ(refreshed, 1) << "a stopped run reloads nothing";
    c.seed.fault({{"kind", "error"}, {"method", "POST"}, {"path", "/rest/v1/rpc/sync_gps_provider_vehicle"}, {"code", "42501"},
        {"times", 1}});
    // The refusal applies to a single request, so the first vehicle is refused and the second
    // recorded: one failure, records still available.
    EXPECT_EQ(sync({first, second}), (GpsVehicleSyncResult{1, true})) << "a refused vehicle is counted, the next one goes on";
    c.seed.clearFaults();
}

// The account ends, and with it the vehicle sync service, while a run waits for the backend; the
// answer then comes, or a refusal. The run fails with OwnerGoneError and records nothing more (a
// record it waited for stays), and the ended service neither tells its listener nor touches itself.
TEST(GpsFleetLinksBackend, AVehicleSyncWhoseAccountEndedWhileItWaitedTouchesNothingOfTheEndedService)
{
    Companies c;
    testing::HeldRequests held;
    const std::unique_ptr<BackendClient> client = testing::newBackendClient(held.http());
    c.seed.signInMember(*client, c.companyA, u"sync-ended"_s);
    StoredSignIns registry;
    registry.stored.insert(u"range"_s, GpsCredentials{u"range"_s, u"fleet-range"_s, u"range-secret"_s});
    const QList<GpsAccount> accounts{localAccount("range", "fleet-range")};
    // Groups repository and service so that one reset ends both. The order of the members matters,
    // since the service is built over the repository. The registry stays outside and outlives
    // them.
    struct Syncing {
        Syncing(BackendClient& client, StoredSignIns& registry, int& refreshed)
            : repository(client), service(client, repository, signIns(registry), [&refreshed] { ++refreshed; })
        {
        }
        BackendGpsFleetLinkRepository repository;
        GpsVehicleSyncService service;
    };
    // The request that records one vehicle, shared by the three cases that wait at that point.
    const testing::HeldRequest record{"POST", u"/rest/v1/rpc/sync_gps_provider_vehicle"_s};
    // The cases follow a run step by step: probe, logins, mirror, records. Before the first record
    // nothing is stored. With two vehicles waiting at the first, that one is kept and the second
    // never sent; a refused first record leaves nothing.
    const struct {
        const char* what;
        testing::HeldRequest held;
        QList<const char*> vehicles;
        bool refused;
        QString ended;
        QString recorded;
    } cases[] = {
        {"waiting for the probe", {"GET", u"/rest/v1/vehicle_identities"_s}, {"8101", "8102"}, false, u"gone"_s, QString()},
        {"waiting for the logins", {"GET", u"/rest/v1/gps_geofence_accounts"_s}, {"8201", "8202"}, false, u"gone"_s, QString()},
        {"waiting for the login's mirror", {"POST", u"/functions/v1/manage-geofence-account"_s}, {"8301", "8302"}, false,
            u"gone"_s, QString()},
        {"waiting for the first vehicle's record", record, {"8401", "8402"}, false, u"gone"_s, u"8401"_s},
        {"refused the first vehicle's record", record, {"8501", "8502"}, true, u"gone"_s, QString()},
        {"waiting for the only vehicle's record", record, {"8601"}, false, u"gone"_s, u"8601"_s},
    };
    for (const auto& one : cases) {
        SCOPED_TRACE(one.what);
        int refreshed = 0;
        auto syncing = std::make_unique<Syncing>(*client, registry, refreshed);
        QList<GpsVehicle> vehicles;
        for (const char* id : one.vehicles) {
            GpsVehicle vehicle = live(id, "CA8000AA");
            vehicle.accountId = u"range"_s;
            vehicles.append(vehicle);
        }
        // The refusal is set up before the run starts and applies once, so it meets the first
        // vehicle's record, which is the request being held.
        if (one.refused)
            c.seed.fault({{"kind", "error"}, {"method", "POST"}, {"path", "/rest/v1/rpc/sync_gps_provider_vehicle"}, {"code", "42501"},
                {"times", 1}});
        // Takes its arguments by value and captures nothing, so they remain valid while the run
        // waits. After the wait it uses only the result and never the service.
        const auto run = [](GpsVehicleSyncService& service, QList<GpsAccount> accounts, QList<GpsVehicle> vehicles)
            -> QCoro::Task<QString> {
            const GpsVehicleSyncResult result = co_await service.syncProviderVehicles(std::move(accounts), std::move(vehicles));
            // A run that went to its end would give a text such as "0 failed". The expected "gone"
            // therefore proves that the run broke off and did not report a count.
            co_return QString::number(result.failures) + u" failed"_s + (result.available ? u""_s : u", unavailable"_s);
        };
        const QString ended = held.endWhileHeld(one.held, [&] { return run(syncing->service, accounts, vehicles); },
            [&] { syncing.reset(); });
        // Clears the fault whether or not it was used up, so it cannot reach a request of the next
        // case.
        c.seed.clearFaults();
        EXPECT_EQ(ended, one.ended);
        EXPECT_EQ(refreshed, 0);
        // The case's vehicles share their first two digits.
        EXPECT_EQ(c.seed.value(u"select coalesce(string_agg(provider_vehicle_id, ',' order by provider_vehicle_id), '') "
                               u"from public.gps_provider_vehicles where company_id = $1 and provider_vehicle_id like $2"_s,
                      Json::array({c.companyA.toStdString(), std::string(one.vehicles.first()).substr(0, 2) + "%"})),
            one.recorded);
    }
}

// The dashboard's vehicle sync and a link run that overlap store one login between them; so do two
// saves of one new login at once. Copies an earlier run stored side by side still map: the oldest
// stands for them, and a link naming another copy is the account's link.
TEST(GpsFleetLinksBackend, OverlappingRunsStoreOneLoginAndCopiesStoredBeforeStillMap)
{
    Companies c;
    BackendGpsFleetLinkRepository repository(*c.owner);
    StoredSignIns registry;
    registry.stored.insert(u"range"_s, GpsCredentials{u"range"_s, u"fleet-range"_s, u"range-secret"_s});
    registry.stored.insert(u"adv"_s, GpsCredentials{u"adv"_s, u"Fleet-Adv"_s, u"adv-secret"_s});
    // Both services work over the same repository. It is there that their attempts to save the
    // login meet.
    GpsVehicleSyncService sync(*c.owner, repository, signIns(registry), [] {});
    GpsTruckLinkService linking(repository, registry, [] {});
    const QList<GpsAccount> accounts{localAccount("range", "fleet-range")};
    GpsVehicle vehicle = live("1001", "CA1234AB");
    vehicle.accountId = u"range"_s;
    const auto logins = [&](const char* provider) {
        return c.seed.value(u"select count(*) from public.gps_geofence_accounts where company_id = $1 and provider = $2"_s,
            Json::array({c.companyA.toStdString(), provider}));
    };

    // Both runs are started before either is awaited, so each may look for the login while the
    // other has not stored it yet. One row afterwards means that they did not both create it.
    auto linkRun = linking.linkGpsVehicleToTruck(accounts, c.truckA, vehicle, Language::english);
    auto syncRun = sync.syncProviderVehicles(accounts, {vehicle});
    EXPECT_EQ(testing::runTask(std::move(syncRun), 20s).failures, 0);
    testing::runTask(std::move(linkRun), 20s);
    EXPECT_EQ(logins("range_gps"), u"1"_s);

    // Two saves under way together whose usernames differ in capitals and blanks. They must count
    // as one login: both answers carry the same id.
    auto first = repository.saveGeofenceAccount(true, u"Adv"_s, GpsProvider::advanceGps, u"Fleet-Adv"_s, std::nullopt, u"adv-secret"_s);
    auto second = repository.saveGeofenceAccount(true, u"Adv"_s, GpsProvider::advanceGps, u" fleet-adv "_s, std::nullopt, u"adv-secret"_s);
    const GeofenceAccount made = testing::runTask(std::move(first), 20s);
    EXPECT_EQ(testing::runTask(std::move(second), 20s).id, made.id);
    EXPECT_EQ(logins("advance_gps"), u"1"_s);

    // A copy of the RangeGPS login as the fault left it, newer than the first, and a link to it.
    const QString copy = *c.seed.value(u"insert into public.gps_geofence_accounts (company_id, provider, label, username, created_at) "
                                       u"values ($1, 'range_gps', 'Range', 'Fleet-Range', now() + interval '1 minute') returning id::text"_s,
        Json::array({c.companyA.toStdString()}));
    // The second truck's link names the copy and not the login that the account is mapped to. This
    // is the link that has to be recognised below.
    ASSERT_EQ(refusal(c.owner->from(u"gps_truck_provider_links"_s).insert(link(c.truckA2, copy, "2002"))), QString());
    GpsVehicle copied = live("2002", "CB5678CD");
    copied.accountId = u"range"_s;
    const QList<GeofenceAccount> stored = testing::runTask(repository.fetchGeofenceAccounts(), 20s);
    const QHash<QString, QString> mapped = mapGpsAccountsToBackendAccounts(stored, accounts);
    ASSERT_TRUE(mapped.contains(u"range"_s));
    EXPECT_NE(mapped.value(u"range"_s), copy) << "the oldest copy stands for the login";
    // The mapping names only the oldest copy. The aliases made from the same stored logins are
    // what lets the resolver connect a link naming the newer copy to the account.
    const FleetGpsLinkResolver resolver(mapped, gpsLoginAliases(stored));
    const QList<GpsTruckProviderLink> links = testing::runTask(repository.fetchTruckProviderLinks(), 20s);
    // The trucks have an id and no plate, so nothing can be matched by plate and the results below
    // rest on the stored links alone.
    Truck truckA;
    truckA.id = c.truckA;
    Truck truckA2;
    truckA2.id = c.truckA2;
    // Vehicle 1001 reaches truck A through the link that the overlapping run saved, vehicle 2002
    // reaches truck A2 through the copy. Without the aliases the second entry would be absent.
    EXPECT_EQ(resolver.linkedTruckIdsByVehicleKey(links, {vehicle, copied}),
        (QHash<QString, QString>{{vehicle.key(), c.truckA}, {copied.key(), c.truckA2}}));
    EXPECT_EQ(resolver.resolveFleetTruck({vehicle, copied}, links, {truckA, truckA2}, copied).source, FleetGpsLinkSource::persisted);
}

} // namespace
} // namespace quorvane
