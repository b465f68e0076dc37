// The stored route plan and its publishing to the driver against the real local backend: the two
// procedures as a dispatcher (revision, fingerprint, worker and request-id checks), as a driver
// and as another company; the traffic-ban calendar row and the fuel prices as members read them.

#include "core/backend/BackendErrors.h"
#include "core/models/RecordJson.h"
#include "core/runtime/AppErrors.h"
#include "core/tests/auth/AccountTestBackend.h"
#include "core/encryption/EncryptionGuards.h"
#include "core/tests/encryption/TestEncryption.h"
#include "domain/fleet/FleetRepositories.h"
#include "gps/planner/GpsRouteFuel.h"
#include "gps/planner/GpsTruckImport.h"
#include "core/tests/auth/EndedWhileWaiting.h"
#include "routing/clients/CanonicalJson.h"
#include "routing/clients/PtvRouteParser.h"
#include "routing/planning/DriverRoutePublishing.h"
#include "routing/planning/RouteLegs.h"
#include "routing/tests/ScriptedLegServices.h"
#include "routing/traffic_bans/TrafficBanProviders.h"
#include "settings/api/TrafficBanAlertCodes.h"
#include "core/auth/AccountProviders.h"
#include "core/auth/AccountSession.h"
#include "core/auth/AuthProviders.h"
#include "core/runtime/FutureProvider.h"
#include "core/runtime/LocalPreferences.h"
#include "testing/MemoryPreferenceStore.h"
#include "routing/planning/RoutePlanRepository.h"
#include "routing/tests/RouteTestRows.h"
#include "routing/traffic_bans/TrafficBanCalendar.h"
#include "testing/ManualClock.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"

#include "core/shell/AppModules.h"
#include "core/tests/auth/CompanyKeySignIn.h"
#include "messaging/api/TrafficBanWarnings.h"
#include "routing/RoutingModule.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;
using testing::runTask;

// Shorthand for the shared row builder, used for the two-stop snapshot here and as the base of the
// resolved rows in stopRow further down.
ActivityFormRow row(const char* id, double lat, double lng, int hour)
{
    return testing::routeRow(id, lat, lng, hour);
}

// Builds a plan of two stops whose times hang on one number: hour 8 puts s1 at 8 and s2 at 11,
// hour 10 gives 10 and 13. Coordinates and truck profile stay the same, so two calls with
// different hours yield plans that differ in their times alone, and therefore in their
// fingerprints.
RouteSnapshot snapshot(int hour = 8)
{
    return buildRouteSnapshot({row("s1", 42.69, 23.32, hour), row("s2", 42.14, 24.75, hour + 3)}, TruckVehicleProfile{}, {});
}

// Gives each test a new company with one signed-in member, one worker as driver and one trip
// assigned to that driver. Two paths lead to the database: seed runs SQL directly, to arrange rows
// and to look at what was really stored, while client goes through the backend as the signed-in
// member. Keep them apart, since a check made through seed says nothing about what a member may
// see.
class RoutePlanRepositoryTest : public ::testing::Test {
protected:
    // The order matters: the member, the worker and the trip all need the company's id, and the
    // trip also needs the driver's. Publishing is later accepted for exactly this driver, so the
    // trip must be created with driver_id set.
    void SetUp() override
    {
        companyId = seed.createCompany(u"Route Plan Transport"_s);
        seed.signInMember(*client, companyId, u"plans"_s);
        driverId = *seed.value(u"insert into public.workers (company_id, name) values ($1, 'Petar Driverov') returning id::text"_s,
            Json::array({companyId.toStdString()}));
        tripId = *seed.value(u"insert into public.trips (company_id, trip_number, driver_id) values ($1, '202612-0007', $2) "
                              "returning id::text"_s,
            Json::array({companyId.toStdString(), driverId.toStdString()}));
    }

    // Reads the trip's updated_at anew on each call, so a value taken before touchTrip is the old
    // revision and one taken after it is the current one. to_json writes the timestamp as ISO text
    // with its microseconds, and #>> '{}' strips the JSON quotes, so nothing is rounded before the
    // server compares it.
    Instant revision()
    {
        return *Instant::parseIso(*seed.value(u"select to_json(updated_at) #>> '{}' from public.trips where id = $1"_s,
            Json::array({tripId.toStdString()})));
    }

    // A colleague's save of the work order: a newer revision.
    void touchTrip()
    {
        // The added second makes the new stamp clearly different from the one the trip was created
        // with, however quickly the two statements follow each other. Instants and trips read
        // earlier in the test become stale here.
        seed.exec(u"update public.trips set additional_comments = 'changed', updated_at = now() + interval '1 second' where id = $1"_s,
            Json::array({tripId.toStdString()}));
    }

    // Turns the outcome of a call into text that can be compared in a table: the backend's error
    // code, or "ok" when nothing was thrown. Only BackendException is caught, so an exception of
    // another type still fails the test instead of passing for a refusal.
    QString code(const std::function<void()>& call)
    {
        try {
            call();
        } catch (const BackendException& error) {
            return error.code();
        }
        return u"ok"_s;
    }

    // Runs a query whose one parameter is the trip's id and returns its value as text, which need
    // not be a number. The result is dereferenced unchecked, so the query has to yield a row with
    // a non-null value and has to mention $1.
    QString count(const QString& sql) { return *seed.value(sql, Json::array({tripId.toStdString()})); }

    testing::AccountSeed seed;
    std::unique_ptr<BackendClient> client = testing::newBackendClient();
    // Holds a reference to the client declared just above it. Members are built in the order of
    // declaration, so this one has to stay below client.
    RoutePlanRepository plans{*client};
    QString companyId;
    QString driverId;
    QString tripId;
};

TEST(RoutePlanRevision, TextToTheMicrosecond)
{
    // Three digits are written when the microseconds below the millisecond are zero, six
    // otherwise: 12.5 becomes 12.500, while 12.120001 keeps all its digits. Offsets are turned
    // into UTC, so 10:11 at +02:00 is 08:11Z. The 1969 case lies one microsecond before the epoch,
    // where a negative count must round down to second 59 and not towards zero.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {{"2026-12-19T10:11:12Z", "2026-12-19T10:11:12.000Z"}, {"2026-12-19T10:11:12.5+02:00", "2026-12-19T08:11:12.500Z"},
        {"2026-12-19 10:11:12.123456+00:00", "2026-12-19T10:11:12.123456Z"}, {"2026-12-19T10:11:12.120001Z", "2026-12-19T10:11:12.120001Z"},
        {"1969-12-31T23:59:59.999999Z", "1969-12-31T23:59:59.999999Z"}};
    for (const auto& c : cases)
        EXPECT_EQ(routePlanRevisionText(*Instant::parseIso(QString::fromLatin1(c.in))), QString::fromLatin1(c.out)) << c.in;
    // Missing text, characters outside the base64 alphabet and bytes that are no UTF-8 all give
    // nullopt and no exception, so a caller has one case to handle instead of several. The
    // Cyrillic pair shows that the decoded bytes are read as UTF-8 and not as Latin-1.
    const struct {
        std::optional<QString> in;
        std::optional<QString> out;
    } base64[] = {{u"SGVsbG8gUFRW"_s, u"Hello PTV"_s}, {u"0J/RgNC40LLQtdGC"_s, u"Привет"_s}, {std::nullopt, std::nullopt},
        {u""_s, std::nullopt}, {u"not base64!"_s, std::nullopt}, {u"/w=="_s, std::nullopt} /* 0xFF: not UTF-8 */};
    for (const auto& c : base64)
        EXPECT_EQ(decodeBase64Text(c.in), c.out) << c.in.value_or(u"(none)"_s).toStdString();
}

// Walks one trip through its plan's life: none, stored, replaced, refused for an old revision,
// refused for its content, and finally unreadable. After a refused save the plan is loaded again,
// because an error code alone would not show that the stored row stayed as it was.
TEST_F(RoutePlanRepositoryTest, SavesOnePlanPerWorkOrderAtItsRevision)
{
    EXPECT_FALSE(runTask(plans.loadRoutePlan(tripId)));
    const RouteSnapshot first = snapshot();
    runTask(plans.saveRoutePlan(tripId, revision(), first));
    std::optional<SavedRoutePlan> loaded = runTask(plans.loadRoutePlan(tripId));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->plan.fingerprint, first.fingerprint);
    // The database keeps its own key order; the canonical form is what counts.
    EXPECT_EQ(canonicalJsonFingerprint(records::toJson(loaded->plan)), canonicalJsonFingerprint(records::toJson(first)));
    EXPECT_FALSE(loaded->publishedFingerprint);
    EXPECT_FALSE(loaded->publishedSnapshot);

    const RouteSnapshot second = snapshot(9);
    // Guards the checks below: if both snapshots had the same fingerprint, finding the second one
    // after the save would not prove that the first was replaced.
    ASSERT_NE(second.fingerprint, first.fingerprint);
    runTask(plans.saveRoutePlan(tripId, revision(), second));
    // The second save replaces the row instead of adding one, so a trip has one plan and loading
    // never has to choose between several.
    EXPECT_EQ(count(u"select count(*) from public.work_order_route_plans where trip_id = $1"_s), u"1"_s);
    EXPECT_EQ(runTask(plans.loadRoutePlan(tripId))->plan.fingerprint, second.fingerprint);

    // A colleague saved the work order since: the old revision no longer stores anything.
    const Instant old = revision();
    touchTrip();
    EXPECT_EQ(code([&] { runTask(plans.saveRoutePlan(tripId, old, first)); }), u"40001"_s);
    EXPECT_EQ(runTask(plans.loadRoutePlan(tripId))->plan.fingerprint, second.fingerprint);
    EXPECT_EQ(code([&] { runTask(plans.saveRoutePlan(tripId, old.addMicros(1), first)); }), u"40001"_s) << "to the microsecond";

    // What the server refuses to store, whatever the client sends.
    Json wrongVersion = records::toJson(first);
    wrongVersion["schema_version"] = 2;
    Json shortFingerprint = records::toJson(first);
    shortFingerprint["fingerprint"] = "abc";
    Json upperFingerprint = records::toJson(first);
    upperFingerprint["fingerprint"] = first.fingerprint.toUpper().toStdString();
    for (const Json& plan : {wrongVersion, shortFingerprint, upperFingerprint, Json(Json::array())}) {
        // The procedure is called directly because saveRoutePlan takes a typed snapshot and could
        // not carry the array. The revision is read afresh, so it is correct and the 22023 can
        // only concern the plan; a stale revision would answer 40001 instead.
        Json arguments{{"p_trip_id", tripId.toStdString()}, {"p_expected_updated_at", routePlanRevisionText(revision()).toStdString()},
            {"p_plan", plan}};
        EXPECT_EQ(code([&] { runTask(client->rpc(u"save_work_order_route_plan"_s, arguments).execute()); }), u"22023"_s)
            << plan.dump().substr(0, 80);
    }

    // A row that this client cannot read fails the load instead of restoring a wrong plan.
    seed.exec(u"update public.work_order_route_plans set plan = jsonb_set(plan, '{schema_version}', '2') where trip_id = $1"_s,
        Json::array({tripId.toStdString()}));
    EXPECT_THROW(runTask(plans.loadRoutePlan(tripId)), FormatError);
    // Puts a readable plan back and sets the published worker by hand. The load then succeeds
    // again and hands over the worker stored beside the plan, which is a column of its own and not
    // part of the plan's JSON.
    seed.exec(u"update public.work_order_route_plans set plan = $2::jsonb, published_worker_id = $3 where trip_id = $1"_s,
        Json::array({tripId.toStdString(), records::toJson(first).dump(), driverId.toStdString()}));
    EXPECT_EQ(runTask(plans.loadRoutePlan(tripId))->publishedWorkerId, driverId);
}

// Publishing names the trip, the driver, the revision, the fingerprint of the stored plan and a
// request id. The test first publishes and repeats the request, then spoils one input at a time,
// and at last publishes a changed plan. The versions are counted in the database between the
// steps, so that a refusal which still wrote something would show.
TEST_F(RoutePlanRepositoryTest, PublishesTheStoredPlanOncePerRequest)
{
    const RouteSnapshot plan = snapshot();
    runTask(plans.saveRoutePlan(tripId, revision(), plan));
    const Json driverRoute{{"schema_version", 1}, {"stops", Json::array({Json{{"stop_id", "s1"}}, Json{{"stop_id", "s2"}}})}};
    const QString request = u"publish-1"_s;
    const QString version =
        runTask(plans.publishSavedDriverRoute(tripId, driverId, revision(), plan.fingerprint, request, driverRoute, u"First route"_s));
    EXPECT_FALSE(version.isEmpty());
    // The same request again (a lost answer retried): the first answer, nothing written.
    EXPECT_EQ(runTask(plans.publishSavedDriverRoute(tripId, driverId, revision(), plan.fingerprint, request, driverRoute, std::nullopt)),
        version);
    EXPECT_EQ(count(u"select count(*) from public.driver_route_versions v join public.driver_assignments a on a.id = v.assignment_id "
                    "where a.trip_id = $1"_s),
        u"1"_s);
    // Joins over current_route_version_id, so a row comes back only when the assignment points at
    // a version. The text joins the version's id, its number 1, the first summary and the 2 stops
    // of driverRoute. With || a single null makes the whole text null, so a missing part cannot go
    // unnoticed.
    EXPECT_EQ(count(u"select a.current_route_version_id::text || '|' || v.version_number || '|' || v.change_summary || '|' || "
                    "(v.snapshot = v.snapshot) || '|' || jsonb_array_length(v.stops) from public.driver_assignments a "
                    "join public.driver_route_versions v on v.id = a.current_route_version_id where a.trip_id = $1"_s),
        version + u"|1|First route|true|2"_s);
    const SavedRoutePlan published = *runTask(plans.loadRoutePlan(tripId));
    EXPECT_EQ(published.publishedFingerprint, plan.fingerprint);
    EXPECT_EQ(published.publishedWorkerId, driverId);
    ASSERT_TRUE(published.publishedSnapshot);
    EXPECT_EQ(canonicalJsonFingerprint(*published.publishedSnapshot), canonicalJsonFingerprint(driverRoute));

    // What the server checks itself.
    const QString otherCompany = seed.createCompany(u"Elsewhere Haulage"_s);
    const QString foreignWorker = *seed.value(u"insert into public.workers (company_id, name) values ($1, 'Foreign') returning id::text"_s,
        Json::array({otherCompany.toStdString()}));
    const QString otherWorker = *seed.value(u"insert into public.workers (company_id, name) values ($1, 'Not the driver') returning id::text"_s,
        Json::array({companyId.toStdString()}));
    // Has the form of a fingerprint but is not the stored plan's, so it gets as far as the
    // comparison and is answered with 40001. The text "xyz" in the next case already fails on its
    // form, with 22023.
    const QString wrongFingerprint = QString(64, u'0');
    // Every case spoils a single input and keeps the others valid, so the code belongs to that
    // input. The codes fall into two groups: 40001 when the caller's picture of the plan or the
    // trip is not the current one, 22023 when an argument is unacceptable in itself.
    const struct {
        const char* what;
        QString worker;
        QString fingerprint;
        bool stale;
        const char* code;
    } refused[] = {{"wrong fingerprint", driverId, wrongFingerprint, false, "40001"},
        {"malformed fingerprint", driverId, u"xyz"_s, false, "22023"},
        {"foreign worker", foreignWorker, plan.fingerprint, false, "22023"},
        {"not the trip's driver", otherWorker, plan.fingerprint, false, "22023"},
        {"stale revision", driverId, plan.fingerprint, true, "40001"}};
    int n = 0;
    for (const auto& c : refused) {
        // One microsecond off is enough to be refused. A revision cut to milliseconds on its way
        // to the server would therefore be taken for a stale one.
        const Instant at = c.stale ? revision().addMicros(-1) : revision();
        EXPECT_EQ(code([&] {
            // Each case gets an id of its own, refused-1 to refused-5. With a shared id, or with
            // the one already published, the server could answer as for a repeated request instead
            // of checking the input.
            runTask(plans.publishSavedDriverRoute(tripId, c.worker, at, c.fingerprint, u"refused-%1"_s.arg(++n), driverRoute, std::nullopt));
        }),
            QString::fromLatin1(c.code))
            << c.what;
    }
    EXPECT_EQ(count(u"select count(*) from public.driver_route_versions v join public.driver_assignments a on a.id = v.assignment_id "
                    "where a.trip_id = $1"_s),
        u"1"_s);

    // A new request after a new save: the next version of the same assignment.
    touchTrip();
    const RouteSnapshot changed = snapshot(10);
    // The changed plan has to be stored first, at the revision touchTrip made, because publishing
    // compares the fingerprint it is given with the stored plan.
    runTask(plans.saveRoutePlan(tripId, revision(), changed));
    const QString next =
        runTask(plans.publishSavedDriverRoute(tripId, driverId, revision(), changed.fingerprint, u"publish-2"_s, driverRoute, std::nullopt));
    EXPECT_NE(next, version);
    // "1,2|1" reads as versions 1 and 2 within one distinct assignment. Publishing again to the
    // same driver adds a version and does not open a second assignment.
    EXPECT_EQ(count(u"select string_agg(v.version_number::text, ',' order by v.version_number) || '|' || count(distinct a.id) "
                    "from public.driver_route_versions v join public.driver_assignments a on a.id = v.assignment_id "
                    "where a.trip_id = $1"_s),
        u"1,2|1"_s);
    EXPECT_EQ(runTask(plans.loadRoutePlan(tripId))->publishedFingerprint, changed.fingerprint);
}

// Runs both procedures, the table and the repository's load as two callers who may not use them: a
// driver of the same company and a dispatcher of another one. The arguments are valid, so the
// caller is the only reason left for a refusal.
TEST_F(RoutePlanRepositoryTest, DriversAndOtherCompaniesAreRefused)
{
    const RouteSnapshot plan = snapshot();
    runTask(plans.saveRoutePlan(tripId, revision(), plan));
    auto driver = testing::newBackendClient();
    seed.signInMember(*driver, companyId, u"plandriver"_s, u"Driver"_s, u"driver"_s);
    auto outsider = testing::newBackendClient();
    seed.signInMember(*outsider, seed.createCompany(u"Other Freight"_s), u"planoutsider"_s);
    const Json save{{"p_trip_id", tripId.toStdString()}, {"p_expected_updated_at", routePlanRevisionText(revision()).toStdString()},
        {"p_plan", records::toJson(plan)}};
    const Json publish{{"p_trip_id", tripId.toStdString()}, {"p_worker_id", driverId.toStdString()},
        {"p_expected_updated_at", routePlanRevisionText(revision()).toStdString()}, {"p_plan_fingerprint", plan.fingerprint.toStdString()},
        {"p_request_id", "intruder"}, {"p_driver_snapshot", Json{{"stops", Json::array()}}}};
    // The two callers get different answers. The driver belongs to the company and is told that
    // the action is not permitted, while for the other company the trip does not exist, so the
    // answer does not reveal that there is such an id.
    const struct {
        BackendClient* caller;
        const char* who;
        const char* code;
    } callers[] = {{driver.get(), "driver", "42501"}, {outsider.get(), "other company", "P0002"}};
    for (const auto& c : callers) {
        EXPECT_EQ(code([&] { runTask(c.caller->rpc(u"save_work_order_route_plan"_s, save).execute()); }), QString::fromLatin1(c.code)) << c.who;
        EXPECT_EQ(code([&] { runTask(c.caller->rpc(u"publish_saved_driver_route"_s, publish).execute()); }), QString::fromLatin1(c.code))
            << c.who;
        // Reading is not refused with an error: the rows are simply left out. That is why
        // loadRoutePlan gives these callers nullopt, the same as for a trip without a plan.
        EXPECT_TRUE(runTask(c.caller->from(u"work_order_route_plans"_s).select(u"*"_s).execute()).empty()) << c.who;
        RoutePlanRepository theirs(*c.caller);
        EXPECT_FALSE(runTask(theirs.loadRoutePlan(tripId))) << c.who;
    }
    // Nobody writes the table directly, the dispatcher included.
    EXPECT_ANY_THROW(runTask(client->from(u"work_order_route_plans"_s)
                                 .update(Json{{"published_fingerprint", QString(64, u'1').toStdString()}})
                                 .eq(u"trip_id"_s, tripId)
                                 .execute()));
    EXPECT_EQ(count(u"select coalesce(published_fingerprint, 'none') from public.work_order_route_plans where trip_id = $1"_s), u"none"_s);
    EXPECT_EQ(count(u"select count(*) from public.driver_assignments where trip_id = $1"_s), u"0"_s);
}

TEST_F(RoutePlanRepositoryTest, CalendarRowAndFuelPricesAsMembersReadThem)
{
    // The cache rows carry no company, so rows left by something else would be visible here too.
    // Emptying the table first makes both the missing row and the later contents certain.
    seed.exec(u"delete from public.traffic_ban_cache"_s);
    try {
        // Written with try and ADD_FAILURE because the message is checked as well as the type: an
        // empty cache has to be told apart from other failures to load the calendar.
        runTask(loadTrafficBanCalendar(*client, QDateTime(QDate(2026, 12, 19), QTime(12, 0))));
        ADD_FAILURE() << "no row";
    } catch (const TrafficBanCacheException& e) {
        EXPECT_EQ(e.message(), u"Traffic Ban cache is empty"_s);
    }
    // Two languages are stored and the 'de' row has no days. Finding one day with the country DE
    // therefore shows that the 'en' row was read; here 'de' is a language and DE a country.
    seed.exec(u"insert into public.traffic_ban_cache (language, payload, fetched_at, valid_from, valid_to, item_count) values "
              "('en', '{\"days\": [{\"date\": \"2026-12-20\", \"restrictions\": [{\"country\": \"Germany\", \"countryCode\": \"DE\"}]}]}', "
              "'2026-12-19T06:00:00Z', '2026-12-20', '2026-12-20', 1), ('de', '{\"days\": []}', now(), null, null, 0)"_s);
    const TrafficBanCalendar calendar = runTask(loadTrafficBanCalendar(*client, QDateTime(QDate(2026, 12, 19), QTime(12, 0))));
    ASSERT_EQ(calendar.days.size(), 1);
    EXPECT_EQ(calendar.days[0].countries[0].countryCode, u"DE"_s);
    EXPECT_EQ(calendar.validTo, QDate(2026, 12, 20));

    const QString other = seed.createCompany(u"Fuel Elsewhere"_s);
    // One price of the member's own company, one without a company and one of another company. The
    // first two are visible to the member and the third is not, so a null company_id means a price
    // shared by all companies.
    seed.exec(u"insert into public.fuel_prices (company_id, country_code, price_per_liter, currency, fuel_type, effective_date) values "
              "($1, 'BG', 1.35, 'EUR', 'diesel', '2026-12-01'), (null, 'DE', 1.72, 'EUR', 'diesel', '2026-12-01'), "
              "($2, 'AT', 1.60, 'EUR', 'diesel', '2026-12-01')"_s,
        Json::array({companyId.toStdString(), other.toStdString()}));
    const Json visible = runTask(client->from(u"fuel_prices"_s).select(u"country_code"_s).order(u"country_code"_s).execute());
    QStringList codes;
    for (const Json& r : visible)
        codes.append(QString::fromStdString(r["country_code"].get<std::string>()));
    EXPECT_TRUE(codes.contains(u"BG"_s));
    EXPECT_TRUE(codes.contains(u"DE"_s));
    EXPECT_FALSE(codes.contains(u"AT"_s)) << "another company's price";
    EXPECT_ANY_THROW(runTask(client->from(u"fuel_prices"_s).insert(Json{{"country_code", "RO"}, {"price_per_liter", 1.5}}).execute()));

    // The latest diesel price in effect, converted to euro; a later price is not yet in effect.
    seed.exec(u"insert into public.fuel_prices (company_id, country_code, price_per_liter, currency, fuel_type, effective_date) values "
              "($1, 'BG', 1.45, 'EUR', 'diesel', '2026-12-10'), ($1, 'BG', 1.99, 'EUR', 'diesel', '2027-01-10'), "
              "($1, 'BG', 0.90, 'EUR', 'petrol', '2026-12-15'), ($1, 'RO', 3.00, 'BGN', 'diesel', '2026-12-01')"_s,
        Json::array({companyId.toStdString()}));
    FuelPriceRepository prices(*client);
    const Instant asOf = *Instant::parseIso(u"2026-12-19T12:00:00Z"_s);
    const std::optional<FuelPrice> bg = runTask(prices.latestDieselPrice(u"BG"_s, asOf));
    ASSERT_TRUE(bg);
    EXPECT_DOUBLE_EQ(bg->pricePerLiter, 1.45);
    EXPECT_FALSE(runTask(prices.latestDieselPrice(u"AT"_s, asOf))) << "another company's price";
    const QMap<QString, double> eur = runTask(prices.dieselPricesInEur({u"BG"_s, u"DE"_s, u"RO"_s, u"FR"_s}, asOf));
    // FR has no price and is absent from the map instead of standing there with zero, so a caller
    // has to look for the key. AT was not asked for here; the check above covers it.
    EXPECT_EQ(eur.keys(), (QList<QString>{u"BG"_s, u"DE"_s, u"RO"_s}));
    // The stored 3.00 BGN divided by 1.95583 is about 1.534 euro. The map holds euro throughout,
    // so prices in different currencies can be averaged.
    EXPECT_NEAR(eur.value(u"RO"_s), 3.00 / 1.95583, 0.01) << "BGN at the fixed rate";
    // The planner's estimate from those prices.
    testing::ManualClock clock(asOf);
    RouteFuelEstimator estimator(prices, clock);
    // BGR stands for the same country as BG, so the estimator accepts both spellings. The distance
    // is in metres and the consumption in litres per 100 km: 400000 m are 400 km, and 400 / 100 *
    // 30 gives 120 litres. The price is the plain mean of the two countries, 1.585, not weighted
    // by the distance driven in each.
    const RouteFuelEstimate estimate = runTask(estimator.estimate({u"BGR"_s, u"DE"_s}, 400000, 30));
    EXPECT_NEAR(estimate.price, (1.45 + 1.72) / 2, 1e-9);
    EXPECT_NEAR(estimate.litres, 120, 1e-9);
    EXPECT_FALSE(estimate.defaultPrice);
}

// The account ends, and with it the price repository, while the first of two countries' prices
// is read; the answer then comes: both countries' prices are still read and answered.
TEST_F(RoutePlanRepositoryTest, DieselPricesWhoseRepositoryEndedWhileTheyWereReadAnswerEveryCountry)
{
    testing::HeldRequests held;
    // A client of its own whose HTTP goes through held, so that a single answer can be kept back.
    // The fixture's client is not affected.
    const std::unique_ptr<BackendClient> reader = testing::newBackendClient(held.http());
    seed.signInMember(*reader, companyId, u"plans-prices"_s);
    seed.exec(u"insert into public.fuel_prices (company_id, country_code, price_per_liter, currency, fuel_type, effective_date) values "
              "($1, 'BG', 1.45, 'EUR', 'diesel', '2026-12-10'), ($1, 'RO', 1.55, 'EUR', 'diesel', '2026-12-10')"_s,
        Json::array({companyId.toStdString()}));
    // Kept in a unique_ptr so that the test can destroy the repository while its read is still
    // waiting.
    auto prices = std::make_unique<FuelPriceRepository>(*reader);
    // The lambda captures nothing and takes the repository as a parameter, since a coroutine's
    // captures live in the lambda object and not in its frame. After the co_await the reference
    // may dangle, so only the returned map is used from there on. QMap iterates in key order,
    // which puts BG before RO.
    const auto read = [](FuelPriceRepository& prices) -> QCoro::Task<QString> {
        const QList<QString> codes{u"BG"_s, u"RO"_s};
        const QMap<QString, double> found = co_await prices.dieselPricesInEur(codes, *Instant::parseIso(u"2026-12-19T12:00:00Z"_s));
        QStringList out;
        for (auto it = found.cbegin(); it != found.cend(); ++it)
            out.append(it.key() + u' ' + QString::number(it.value()));
        co_return out.join(u", "_s);
    };
    // Starts the read, destroys the repository while the price request is held, then lets the
    // answer through. The second country is read after that, so dieselPricesInEur must not reach
    // for its own members once it has been suspended.
    EXPECT_EQ(held.endWhileHeld({"GET", u"/rest/v1/fuel_prices"_s}, [&] { return read(*prices); }, [&] { prices.reset(); }),
        u"BG 1.45, RO 1.55"_s);
}

TEST_F(RoutePlanRepositoryTest, GpsVehiclesBecomeTrucksAndFailuresAreNamed)
{
    testing::TestEncryption encryption;
    // The key has to be loaded before the trucks repository is used, because that repository works
    // through the encrypted fields. ASSERT stops here, as the steps below would otherwise fail for
    // an unrelated reason.
    ASSERT_TRUE(testing::loadCompanyKey(*client, encryption.service));
    TrucksRepository trucks(*client, encryption.fields);
    VehicleValues existing;
    // Stored without spaces, while the GPS vehicle v2 carries the same plate as "CB 1234 AB". The
    // import has to bring both to one form to notice the duplicate.
    existing.plateNumber = u"CB1234AB"_s;
    runTask(trucks.createTruck(existing));

    const auto vehicle = [](const char* id, const char* plate, const char* name, std::optional<double> km) {
        GpsVehicle v;
        v.id = QString::fromLatin1(id);
        v.plate = QString::fromLatin1(plate);
        v.name = QString::fromLatin1(name);
        v.model = QString::fromLatin1(name);
        v.odometerKm = km;
        return v;
    };
    // v1 is new, v2 collides with the existing truck, v3 is new and v4 is not among the selected
    // ids. v3 stands after the colliding one on purpose: it shows that a failure is noted and the
    // import goes on.
    const QList<GpsVehicle> vehicles{vehicle("v1", "PB-7777-KK", "Scania R450", 412000.5), vehicle("v2", "CB 1234 AB", "Volvo FH", std::nullopt),
        vehicle("v3", "E 1111 AA", "DAF XF", 1000), vehicle("v4", "X 2222 XX", "Not selected", 1)};
    const GpsVehicleImportResult result = runTask(importGpsVehiclesToFleet(vehicles, {u"v1"_s, u"v2"_s, u"v3"_s},
        [&](VehicleValues values) { return trucks.createTruck(std::move(values)); }));
    EXPECT_EQ(result.created, 2);
    ASSERT_EQ(result.failures.size(), 1);
    // The failure starts with the plate in its normalised form, so the user can tell which of
    // several vehicles was refused.
    EXPECT_TRUE(result.failures[0].startsWith(u"CB1234AB: A truck with plate number"_s)) << result.failures[0].toStdString();

    const QList<Truck> fleet = runTask(trucks.fetchTrucks());
    const auto find = [&](const QString& plate) {
        for (const Truck& t : fleet)
            if (t.plateNumber == plate)
                return std::optional<Truck>(t);
        return std::optional<Truck>();
    };
    const std::optional<Truck> scania = find(u"PB7777KK"_s);
    ASSERT_TRUE(scania);
    // The make is the first word of "Scania R450". Axles, emission class, profile and weights are
    // not in the GPS data above; the import fills them with the values of a 40-tonne truck, since
    // a fleet truck needs them for routing.
    EXPECT_EQ(scania->make, u"Scania"_s);
    EXPECT_EQ(scania->axleCount, AxleCount::five);
    EXPECT_EQ(scania->emissionClass, EmissionClass::euro6);
    EXPECT_EQ(scania->vehicleProfile, u"EUR_TRUCK_40T"_s);
    EXPECT_EQ(scania->totalPermittedWeightKg, 40000);
    EXPECT_EQ(scania->maxAxleLoadKg, 11500);
    EXPECT_TRUE(find(u"E1111AA"_s));
    EXPECT_FALSE(find(u"X2222XX"_s));

    // The form's path trims the ends but keeps inner spaces, so the plate stays "CA 5555 BB",
    // unlike in the import. A blank model becomes no value at all. The mileage has to be a number
    // after trimming: " 1234.5 " is taken, "12 345" is dropped rather than read as 12.
    const VehicleValues form = gpsVehicleFormTruckValues(u" CA 5555 BB "_s, u"  "_s, u" Man "_s, u"12 345"_s);
    EXPECT_EQ(form.plateNumber, u"CA 5555 BB"_s);
    EXPECT_FALSE(form.model);
    EXPECT_EQ(form.make, u"Man"_s);
    EXPECT_FALSE(form.mileage) << "12 345 is no number";
    EXPECT_EQ(gpsVehicleFormTruckValues(u"A"_s, u"FH"_s, u""_s, u" 1234.5 "_s).mileage, 1234.5);
}

TEST_F(RoutePlanRepositoryTest, AlertsOfSeededActiveWorkOrders)
{
    testing::TestEncryption encryption;
    ASSERT_TRUE(testing::loadCompanyKey(*client, encryption.service));
    const QString truckId = *seed.value(u"insert into public.trucks (company_id, plate_number) values ($1, 'CB 7000 KT') returning id::text"_s,
        Json::array({companyId.toStdString()}));
    // Builds the activities of an order as JSON: a loading and an unloading, each with a fixed
    // time and a country. The span between the two times decides which ban days can concern the
    // order.
    const auto stops = [](const char* first, const char* firstCountry, const char* last, const char* lastCountry) {
        return Json::array({Json{{"stop_id", "a"}, {"type", "loading"}, {"dateTime", first}, {"timeType", "fixed"}, {"address", "x"}, {"country_code", firstCountry}},
            Json{{"stop_id", "b"}, {"type", "unloading"}, {"dateTime", last}, {"timeType", "fixed"}, {"address", "y"}, {"country_code", lastCountry}}})
            .dump();
    };
    const char* insert = "insert into public.trips (company_id, trip_number, truck_id, status, activities) values ($1, $2, $3, $4, $5::jsonb)";
    // WO-2 runs from 19 to 21 December and ends in Germany, so the ban on the 20th falls within it
    // although no stop has that date. It is inserted before WO-1, so the order expected below
    // cannot come from the order of insertion.
    seed.exec(QString::fromLatin1(insert), Json::array({companyId.toStdString(), "WO-2", truckId.toStdString(), "active",
        stops("2026-12-19T08:00:00.000", "BG", "2026-12-21T18:00:00.000", "DE")}));
    seed.exec(QString::fromLatin1(insert), Json::array({companyId.toStdString(), "WO-1", truckId.toStdString(), "in_progress",
        stops("2026-12-20T08:00:00.000", "AT", "2026-12-20T18:00:00.000", "AT")}));
    seed.exec(QString::fromLatin1(insert), Json::array({companyId.toStdString(), "WO-3", truckId.toStdString(), "completed",
        stops("2026-12-20T08:00:00.000", "DE", "2026-12-20T18:00:00.000", "DE")}));
    seed.exec(u"delete from public.traffic_ban_cache"_s);
    seed.exec(u"insert into public.traffic_ban_cache (language, payload) values ('en', $1::jsonb)"_s,
        Json::array({Json{{"days", Json::array({Json{{"date", "2026-12-20"}, {"restrictions", Json::array({
                                                       Json{{"country", "Germany"}, {"countryCode", "DE"}, {"periods", {"00:00 - 22:00"}}},
                                                       Json{{"country", "Austria"}, {"countryCode", "AT"}, {"periods", {"00:00 - 22:00"}}}})}}})}}
                         .dump()}));

    testing::MemoryPreferenceStore preferences;
    testing::ManualClock clock(*Instant::parseIso(u"2026-12-19T09:00:00Z"_s));
    // The first half of the union yields no rows because of "where false", so the id comes from
    // company_members. The company has a single member here, the one signed in by SetUp, which
    // makes "limit 1" unambiguous.
    const QString userId = *seed.value(u"select auth.uid()::text from (select 1) x where false union all "
                                        "select user_id::text from public.company_members where company_id = $1 limit 1"_s,
        Json::array({companyId.toStdString()}));
    AppModules modules;
    registerRoutingModule(modules);
    // The routing module's own overrides come first, then the test's backend, encryption and
    // preference store. The app container has to exist before the account container, which is
    // created on top of it and adds what belongs to one user: the id, the company and the alert
    // countries.
    std::vector<ProviderOverride> overrides = modules.appOverrides();
    overrides.push_back(overrideBackendClient(*client));
    overrides.push_back(encryption.override());
    overrides.push_back(localPreferenceStoreProvider.overrideWithValue(preferences.factory()));
    ProviderContainer app(std::move(overrides), clock);
    ProviderContainer account(app, ProviderScope::account,
        {accountUserIdProvider.overrideWithValue(userId), profileCompanyIdProvider.overrideWithValue(std::optional<QString>(companyId)),
            trafficBanAlertCodesProvider.overrideWithValue(QSet<QString>{u"AT"_s})});
    EXPECT_EQ(runTask(readFuture(account, trafficBanActiveWorkOrdersProvider)).size(), 2) << "the completed one is not read";
    const QList<TripTrafficBanAlert> alerts = runTask(readFuture(account, trafficBanTripAlertsProvider));
    QStringList seen;
    for (const TripTrafficBanAlert& a : alerts)
        seen.append(a.trip->tripNumber + u'|' + a.countryCode + u'|' + (a.isAlertCountry ? u"alert"_s : u"-"_s));
    // By date, then number as text; the completed order is not matched.
    EXPECT_EQ(seen, (QStringList{u"WO-1|AT|alert"_s, u"WO-2|DE|-"_s}));

    // The bell's warnings, as the routing module offers them: the alert countries' only.
    const std::shared_ptr<TrafficBanWarnings> bell = account.read(trafficBanWarningsPoint);
    ASSERT_NE(bell, nullptr);
    const QList<TrafficBanWarning> warnings = runTask(bell->warnings());
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(warnings[0].tripNumber, u"WO-1"_s);
    EXPECT_EQ(warnings[0].countryCode, u"AT"_s);
    EXPECT_EQ(warnings[0].countryName, u"Austria"_s);
    EXPECT_EQ(warnings[0].date, QDate(2026, 12, 20));
    // The warning carries the key of the alert it was made from, so both lists name the same ban
    // on the same order by the same id.
    EXPECT_EQ(warnings[0].id, alerts[0].key);
}

// The editor's legs controller over the real repository: rows with stored legs between three
// stops, the work order as the editor saved it.
class SavedPlanFlow : public RoutePlanRepositoryTest {
protected:
    // Adds to a plain row what a finished stop has: an activity, an address and the resolved
    // state. The address is just the id, as nothing here looks it up.
    static ActivityFormRow stopRow(const char* id, double lat, double lng, int hour)
    {
        ActivityFormRow r = row(id, lat, lng, hour);
        r.activity = ActivityType::loading;
        r.address = QString::fromLatin1(id);
        r.addressResolutionState = ActivityAddressResolutionState::resolved;
        return r;
    }
    // Each row stores the leg to the next stop, so three rows hold two legs and the last row has
    // none. Each path begins and ends at the coordinates of its two stops; if a stop is moved, its
    // stored leg no longer fits.
    static QList<ActivityFormRow> threeStops()
    {
        QList<ActivityFormRow> rows{stopRow("s1", 42.69, 23.32, 8), stopRow("s2", 42.14, 24.75, 11), stopRow("s3", 42.50, 27.46, 15)};
        rows[0].routePointsToNext = QList<QList<double>>{{42.69, 23.32}, {42.4, 24.0}, {42.14, 24.75}};
        rows[0].distanceToNext = 145200;
        rows[0].timeToNext = 6600;
        rows[0].routingProviderToNext = u"ptv"_s;
        rows[1].routePointsToNext = QList<QList<double>>{{42.14, 24.75}, {42.3, 26.0}, {42.50, 27.46}};
        rows[1].distanceToNext = 251000;
        rows[1].timeToNext = 9900;
        rows[1].routingProviderToNext = u"ptv"_s;
        return rows;
    }
    // Takes the revision at the moment of the call. Calling it again after touchTrip gives a trip
    // that can be saved, while a copy kept from before is stale. Other stop ids make it disagree
    // with the editor's rows.
    Trip savedTrip(QStringList stopIds = {u"s1"_s, u"s2"_s, u"s3"_s})
    {
        Trip trip;
        trip.id = tripId;
        trip.driverId = driverId;
        trip.updatedAt = revision();
        for (const QString& id : stopIds) {
            TripActivity a;
            a.stopId = id;
            trip.activities.append(a);
        }
        return trip;
    }
    void SetUp() override
    {
        // The base must run first: savedTrip and the repository calls need the trip and the driver
        // it creates.
        RoutePlanRepositoryTest::SetUp();
        draft.replaceRows(threeStops(), {});
    }

    testing::ManualClock clock;
    RouteDraftController draft{clock};
    TruckVehicleProfile profile = TruckVehicleProfile::standard();
    QList<TruckVehicleProfile> restoredProfiles;
    QList<bool> restoringSeen;
    int saves = 0;
    // Replaces the editor around the controller but not the storage: loading, saving and
    // publishing go to the real repository, while the profile, the engine and the editor's state
    // are plain members a test can set. The lambdas read those members when called, so a change
    // made in the middle of a test takes effect at once. The object is handed to legs, which owns
    // and deletes it.
    testing::ScriptedLegServices* services = new testing::ScriptedLegServices(
        testing::LegScript{
            .vehicleProfile = [this] { return profile; },
            .engine = [] { return WorkOrderRoutingEngine::ptv; },
            .loadRoutePlan = [this](QString id) { return plans.loadRoutePlan(std::move(id)); },
            .saveRoutePlan = [this](QString id, Instant at, RouteSnapshot s) {
                // Counted before the call, so the number means attempts and includes the ones the
                // server refuses.
                ++saves;
                return plans.saveRoutePlan(std::move(id), at, std::move(s));
            },
            .setVehicleProfile = [this](const TruckVehicleProfile& p) {
                // The restored profile also becomes the current one, as in the editor. Without
                // this the next save would compare the stored plan with the old truck and take the
                // route for a changed one.
                restoredProfiles.append(p);
                profile = p;
            },
            .setRestoring = [this](bool on) { restoringSeen.append(on); },
            .driverSnapshot = [](const Trip& t) {
                Json stops = Json::array();
                for (const TripActivity& a : t.activities)
                    stops.push_back(Json{{"stop_id", a.stopId.value_or(QString()).toStdString()}});
                return Json{{"schema_version", 2}, {"trip_number", t.tripNumber.toStdString()}, {"stops", stops}};
            },
            .editorPlanDiffers = [this](const Trip&) { return editorDiffers; },
            .publishSavedDriverRoute = [this](QString summary, QString fingerprint, QString requestId, Trip t, QString worker, Json snap) {
                // Noted before the call is made, so an empty list proves that a refusal happened
                // before the server was asked.
                requestIds.append(requestId);
                return publishSavedDriverRoute(plans, std::move(summary), std::move(fingerprint), std::move(requestId), std::move(t),
                    std::move(worker), std::move(snap));
            },
            .driverRoutePublished = [this](const QString& id) { publishedTrips.append(id); },
        });
    RouteLegsController legs{draft, clock, std::unique_ptr<RouteLegsServices>(services)};
    bool editorDiffers = false;
    QStringList requestIds;
    QStringList publishedTrips;

    // Gives the message with which the controller itself refuses to save, or "stored". Refusals by
    // the server are BackendException and pass through, so the two kinds cannot be mistaken for
    // each other.
    QString refusal(const Trip& trip)
    {
        try {
            runTask(legs.persistRoutePlan(trip));
        } catch (const StateError& e) {
            return e.message();
        }
        return u"stored"_s;
    }
};

TEST_F(SavedPlanFlow, StoresOnChangeReopensAndFailsOnANewerRevision)
{
    // No plan yet: default legs from the rows, and a save without a choice stores nothing.
    legs.reset();
    EXPECT_TRUE(legs.isRestoring());
    runTask(legs.restoreSavedPlan(savedTrip()));
    EXPECT_FALSE(legs.isRestoring());
    // The flag goes on with reset and off when the restore ends, once each. Nothing may be saved
    // in between, because the stored plan is not known yet.
    EXPECT_EQ(restoringSeen, (QList<bool>{true, false}));
    ASSERT_EQ(legs.state().legs.size(), 2);
    EXPECT_TRUE(legs.state().legs[0].complete);
    EXPECT_FALSE(legs.savedPlanFingerprint());
    // The default legs come from the rows and nobody has chosen anything, so saving the work order
    // must not create a plan by itself.
    runTask(legs.persistRoutePlan(savedTrip()));
    EXPECT_EQ(saves, 0);
    EXPECT_FALSE(runTask(plans.loadRoutePlan(tripId)));

    // A stored plan (a colleague's, with a heavier truck): reopening restores its profile and
    // legs; saving the unchanged route calls nothing, twice over.
    TruckVehicleProfile heavy = TruckVehicleProfile::standard();
    heavy.profile = u"EUR_TRUCK_40T"_s;
    const RouteSnapshot stored = buildRouteSnapshot(threeStops(), heavy, {});
    runTask(plans.saveRoutePlan(tripId, revision(), stored));
    legs.reset();
    runTask(legs.restoreSavedPlan(savedTrip()));
    ASSERT_EQ(restoredProfiles.size(), 1);
    EXPECT_EQ(restoredProfiles[0].profile, u"EUR_TRUCK_40T"_s);
    EXPECT_EQ(legs.savedPlanFingerprint(), stored.fingerprint);
    EXPECT_EQ(legs.loadedPlanWorkOrderId(), tripId);
    EXPECT_EQ(legs.state().legs.size(), 2);
    EXPECT_FALSE(legs.driverRouteOutdated());
    // The route is compared by its fingerprint with the stored plan, and equal means no call. This
    // works only because the restore has also put back the heavier profile, which is part of the
    // fingerprint.
    runTask(legs.persistRoutePlan(savedTrip()));
    runTask(legs.persistRoutePlan(savedTrip()));
    EXPECT_EQ(saves, 0);

    // Another truck is a new plan: stored once.
    profile.profile = u"EUR_VAN"_s;
    runTask(legs.persistRoutePlan(savedTrip()));
    runTask(legs.persistRoutePlan(savedTrip()));
    EXPECT_EQ(saves, 1);
    const SavedRoutePlan reread = *runTask(plans.loadRoutePlan(tripId));
    EXPECT_EQ(reread.plan.profile.profile, u"EUR_VAN"_s);
    EXPECT_EQ(legs.savedPlanFingerprint(), reread.plan.fingerprint);
    EXPECT_TRUE(legs.driverRouteOutdated()) << "nothing was published";

    // A colleague saved the work order meanwhile: the plan save fails, the work order is untouched.
    const Trip old = savedTrip();
    touchTrip();
    profile.profile = u"EUR_TRUCK_11_99T"_s;
    EXPECT_THROW(runTask(legs.persistRoutePlan(old)), BackendException);
    EXPECT_TRUE(legs.saveFailed());
    EXPECT_EQ(legs.state().errorCode, u"saved_route_save_failed"_s);
    EXPECT_EQ(count(u"select additional_comments from public.trips where id = $1"_s), u"changed"_s);
    EXPECT_EQ(runTask(plans.loadRoutePlan(tripId))->plan.profile.profile, u"EUR_VAN"_s);
    // A new trip object brings the current revision, so the same change is now stored. The success
    // also clears the failure flag and the error code left by the refused attempt.
    runTask(legs.persistRoutePlan(savedTrip()));
    EXPECT_FALSE(legs.saveFailed());
    EXPECT_FALSE(legs.state().errorCode);

    // Stops that moved: fresh legs with the stored profile, the driver route outdated.
    QList<ActivityFormRow> moved = threeStops();
    // Moves s3 while the stored plan still has the old position. The plan's legs no longer fit,
    // but its fingerprint is kept, because it still names what the server holds and what the next
    // save is compared with.
    moved[2].location = LatLng{43.21, 27.91};
    draft.replaceRows(moved, {});
    legs.reset();
    runTask(legs.restoreSavedPlan(savedTrip()));
    EXPECT_TRUE(legs.driverRouteOutdated());
    EXPECT_EQ(legs.savedPlanFingerprint(), runTask(plans.loadRoutePlan(tripId))->plan.fingerprint);
}

TEST_F(SavedPlanFlow, AnUnchangedRouteIsOnePlanAndANewNavigationCodeIsStored)
{
    runTask(plans.saveRoutePlan(tripId, revision(), buildRouteSnapshot(threeStops(), profile, {})));
    legs.reset();
    runTask(legs.restoreSavedPlan(savedTrip()));
    runTask(legs.persistRoutePlan(savedTrip()));
    ASSERT_EQ(saves, 0);

    // The chosen route of the first leg gets its guided-navigation code while the rows stay as they
    // were: the plan with the code is stored, not the one built for the save before.
    QList<RouteLegOptions> coded = legs.state().legs;
    ASSERT_EQ(coded.size(), 2);
    ASSERT_FALSE(coded[0].alternatives.isEmpty());
    // Changes the chosen alternative alone; no row is touched. A cached plan that depended only on
    // the rows would miss this, so the legs have to count as well when the controller decides
    // whether a plan can be reused.
    coded[0].alternatives[coded[0].selectedIndex].guidedNavigation = u"bmV3LWJjcg=="_s;
    legs.applyLoadedLegs(coded);
    runTask(legs.persistRoutePlan(savedTrip()));
    EXPECT_EQ(saves, 1);
    const SavedRoutePlan stored = *runTask(plans.loadRoutePlan(tripId));
    ASSERT_EQ(stored.plan.legs.size(), 2);
    EXPECT_EQ(stored.plan.legs[0].value("guided_navigation_bcr", std::string()), "bmV3LWJjcg==");
    runTask(legs.persistRoutePlan(savedTrip()));
    EXPECT_EQ(saves, 1) << "the same route again is the plan just stored";

    // A stop's new time is a new plan.
    QList<ActivityFormRow> later = draft.rows();
    later[2].dateTime = later[2].dateTime->addSecs(3600);
    // Moves the last stop by one hour, from 15 to 16, and keeps the legs. The times belong to the
    // plan, so the same roads at another time are stored as a new one.
    draft.setRowsKeepingRoute(later);
    runTask(legs.persistRoutePlan(savedTrip()));
    EXPECT_EQ(saves, 2);
}

TEST_F(SavedPlanFlow, RefusalsAndAFailedRestore)
{
    const RouteSnapshot stored = buildRouteSnapshot(threeStops(), profile, {});
    runTask(plans.saveRoutePlan(tripId, revision(), stored));
    legs.reset();
    // Between reset and the end of the restore the stored plan is unknown. Saving now could
    // overwrite a colleague's plan with default legs, so it is refused.
    EXPECT_EQ(refusal(savedTrip()), u"Route settings are still loading."_s);
    runTask(legs.restoreSavedPlan(savedTrip()));
    // s9 stands in place of s3. The plan is built from the editor's rows but stored for the saved
    // trip, so both have to name the same stops.
    EXPECT_EQ(refusal(savedTrip({u"s1"_s, u"s2"_s, u"s9"_s})), u"Saved work order stops differ from the route editor."_s);

    // A plan this client cannot read: the restore fails quietly, saving refuses until a retry.
    seed.exec(u"update public.work_order_route_plans set plan = jsonb_set(plan, '{schema_version}', '2') where trip_id = $1"_s,
        Json::array({tripId.toStdString()}));
    legs.reset();
    runTask(legs.restoreSavedPlan(savedTrip()));
    EXPECT_TRUE(legs.restoreFailed());
    EXPECT_FALSE(legs.isRestoring());
    EXPECT_EQ(legs.state().errorCode, u"saved_route_restore_failed"_s);
    // After a failed restore no default legs are shown, since they could be taken for the stored
    // route. The restoring flag is cleared all the same, so the editor does not wait for ever.
    EXPECT_TRUE(legs.state().legs.isEmpty());
    EXPECT_EQ(refusal(savedTrip()), u"Retry loading the saved route settings before saving."_s);
}

TEST_F(SavedPlanFlow, ASecondResetSupersedesARunningRestore)
{
    runTask(plans.saveRoutePlan(tripId, revision(), buildRouteSnapshot(threeStops(), profile, {})));
    legs.reset();
    // The task runs up to its first wait as soon as it is called, so the request is already on its
    // way when the second reset follows. Awaiting it here would finish the restore and leave
    // nothing to supersede.
    auto first = legs.restoreSavedPlan(savedTrip());
    legs.reset(); // while the first restore waits for the backend
    const int generation = legs.restoreGeneration();
    // The old restore ends normally but finds a newer generation and drops its result: no legs, no
    // fingerprint, and the flag stays on for the restore still to come.
    runTask(std::move(first));
    EXPECT_TRUE(legs.isRestoring()) << "the superseded restore leaves the flag to the newer one";
    EXPECT_TRUE(legs.state().legs.isEmpty());
    EXPECT_FALSE(legs.savedPlanFingerprint());
    EXPECT_EQ(legs.restoreGeneration(), generation);
    runTask(legs.restoreSavedPlan(savedTrip()));
    EXPECT_FALSE(legs.isRestoring());
    EXPECT_EQ(legs.state().legs.size(), 2);

    // Retry restores the remembered work order's plan again, from a new generation.
    runTask(retrySavedPlanRestore(legs));
    // Exactly one more: the retry does one reset of its own, which also makes any restore still
    // running from before count as superseded.
    EXPECT_EQ(legs.restoreGeneration(), generation + 1);
    EXPECT_FALSE(legs.isRestoring());
    EXPECT_EQ(legs.state().legs.size(), 2);
    EXPECT_EQ(legs.loadedPlanWorkOrderId(), tripId);
}

TEST_F(SavedPlanFlow, PublishesTheStoredPlanOnlyWhenTheEditorShowsIt)
{
    legs.reset();
    runTask(legs.restoreSavedPlan(savedTrip()));
    // Nothing stored yet: publishing refuses.
    EXPECT_FALSE(runTask(legs.publishDriverRoute(u"Updated by dispatch"_s, tripId, driverId)));
    EXPECT_EQ(legs.state().errorCode, u"saved_route_save_first"_s);
    runTask(plans.saveRoutePlan(tripId, revision(), buildRouteSnapshot(threeStops(), profile, {})));
    legs.reset();
    runTask(legs.restoreSavedPlan(savedTrip()));
    runTask(legs.persistRoutePlan(savedTrip()));
    // Makes sure that the refusals below have their own causes and not an unsaved or differing
    // plan.
    ASSERT_EQ(saves, 0) << "the stored plan is the editor's";

    const struct {
        const char* what;
        std::function<void()> arrange;
        QString worker;
        const char* code;
    } refused[] = {
        {"another driver", [] {}, u"00000000-0000-4000-8000-000000000001"_s, "saved_route_save_first"},
        {"editor shows other stops", [this] { editorDiffers = true; }, driverId, "saved_route_save_first"},
    };
    for (const auto& c : refused) {
        c.arrange();
        EXPECT_FALSE(runTask(legs.publishDriverRoute(u"Updated by dispatch"_s, tripId, c.worker))) << c.what;
        EXPECT_EQ(legs.state().errorCode, QString::fromLatin1(c.code)) << c.what;
        EXPECT_FALSE(legs.state().publishing);
        // Set back after each case, so the arrangement of one does not leak into the next or into
        // the successful publish.
        editorDiffers = false;
    }
    EXPECT_TRUE(requestIds.isEmpty()) << "refusals never call the server";

    EXPECT_TRUE(isDriverRouteUnpublished(legs, draft.rows(), {}, driverId)) << "never published";
    ASSERT_TRUE(runTask(legs.publishDriverRoute(u"Updated by dispatch"_s, tripId, driverId))) << legs.state().errorCode.value_or(u""_s).toStdString();
    // Published: the driver has it, until the driver, a stop's time or the goods change.
    {
        // The variants are copies of the editor's rows, so the draft itself stays as published and
        // the second press below really has the same inputs.
        const QList<ActivityFormRow> rows = draft.rows();
        EXPECT_FALSE(isDriverRouteUnpublished(legs, rows, {}, driverId));
        EXPECT_TRUE(isDriverRouteUnpublished(legs, rows, {}, std::nullopt)) << "no driver";
        EXPECT_TRUE(isDriverRouteUnpublished(legs, rows, {}, u"00000000-0000-4000-8000-000000000001"_s)) << "another driver";
        QList<ActivityFormRow> untimed = rows;
        untimed[1].dateTime.reset();
        EXPECT_TRUE(isDriverRouteUnpublished(legs, untimed, {}, driverId)) << "a stop without a time";
        QList<ActivityFormRow> moved = rows;
        moved[1].stopId = u"s2-moved"_s;
        EXPECT_TRUE(isDriverRouteUnpublished(legs, moved, {}, driverId)) << "other stops than were published";
    }
    // On success the state's message carries the version's id, which allows comparing the two
    // answers further down.
    const QString version = legs.state().message.value_or(QString());
    EXPECT_FALSE(version.isEmpty());
    EXPECT_EQ(legs.publishedPlanFingerprint(), legs.savedPlanFingerprint());
    EXPECT_EQ(legs.publishedWorkerId(), driverId);
    EXPECT_FALSE(legs.driverRouteOutdated());
    EXPECT_TRUE(legs.state().hasUserChoice);
    EXPECT_EQ(publishedTrips, QStringList{tripId});
    // A second press with the same inputs is the same request: the server answers as before.
    ASSERT_TRUE(runTask(legs.publishDriverRoute(u"Updated by dispatch"_s, tripId, driverId)));
    ASSERT_EQ(requestIds.size(), 2);
    // Equal ids for equal inputs are what makes a second press harmless: the server recognises the
    // request and returns the first version, so the count stays at one.
    EXPECT_EQ(requestIds[0], requestIds[1]);
    EXPECT_EQ(legs.state().message, version);
    EXPECT_EQ(count(u"select count(*) from public.driver_route_versions v join public.driver_assignments a on a.id = v.assignment_id "
                    "where a.trip_id = $1"_s),
        u"1"_s);
    EXPECT_EQ(runTask(plans.loadRoutePlan(tripId))->publishedFingerprint, legs.savedPlanFingerprint());
    // Another summary is another request.
    ASSERT_TRUE(runTask(legs.publishDriverRoute(u"New unloading time"_s, tripId, driverId)));
    EXPECT_NE(requestIds[2], requestIds[0]);

    // Another truck drops the legs until they are loaded again: nothing to publish, no error.
    const QString before = legs.routeSignature();
    profile.weight = 40000;
    ASSERT_NE(before, legs.routeSignature());
    legs.vehicleProfileChanged();
    EXPECT_FALSE(runTask(legs.publishDriverRoute(u"New unloading time"_s, tripId, driverId)));
    // Still the three requests from before: the controller stops at the missing legs and does not
    // call the server.
    EXPECT_EQ(requestIds.size(), 3);
    EXPECT_TRUE(legs.driverRouteOutdated());
    EXPECT_TRUE(isDriverRouteUnpublished(legs, draft.rows(), {}, driverId)) << "the plan changed since it was published";

    // A city-level stop has no resolved truck access: refused before any call.
    Trip cityLevel = savedTrip();
    cityLevel.activities[1].isCityLevelLocation = true;
    EXPECT_THROW(runTask(publishSavedDriverRoute(plans, u"x"_s, *legs.savedPlanFingerprint(), u"r-city"_s, cityLevel, driverId,
                     Json::object())),
        StateError);
    // The request id appears in no row, so nothing was written. The condition on $1 is always true
    // and is there because count binds the trip's id to every query, which therefore has to use
    // it.
    EXPECT_EQ(count(u"select count(*) from public.driver_route_versions where request_id = 'r-city' and $1::text is not null"_s), u"0"_s);
}

} // namespace
} // namespace quorvane
