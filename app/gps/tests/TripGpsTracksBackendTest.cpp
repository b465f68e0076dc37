// The work orders' GPS samples and snapshots on the real local backend, as users of two companies:
// who reads and writes them, samples paged past the server's row cap, the route writer against
// other inputs and a concurrent writer, the odometer summaries, and the driven route the
// application records after a completion through the GPS module.

#include "core/auth/AccountProviders.h"
#include "core/auth/AccountSession.h"
#include "core/auth/AuthProviders.h"
#include "core/backend/BackendClient.h"
#include "core/backend/BackendErrors.h"
#include "core/backend/BackendHttpChain.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/LocalPreferences.h"
#include "core/shell/AppModules.h"
#include "core/tests/auth/AccountTestBackend.h"
#include "core/tests/encryption/TestEncryption.h"
#include "domain/gps/TripGpsActualsRules.h"
#include "domain/tests/catalogue/TripStops.h"
#include "gps/GpsModule.h"
#include "core/tests/auth/EndedWhileWaiting.h"
#include "gps/tests/GpsBackendCalls.h"
#include "gps/tests/TripGpsTestBackend.h"
#include "gps/tracks/TripGpsTrackStore.h"
#include "routing/api/TripActualTrack.h"
#include "testing/MemoryPreferenceStore.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"
#include "work_orders/api/TripGpsActualsSeams.h"
#include "work_orders/services/TripActualDistanceService.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;
using testing::AccountSeed;
using testing::refusal;
using testing::runTask;

// The parsed value is dereferenced unchecked, so pass only literals known to be valid.
Instant at(const char* iso)
{
    return *Instant::parseIso(QString::fromLatin1(iso));
}

// Sofia to Plovdiv in `count` samples a minute apart from 08:00 UTC, the odometer rising 1 km each.
QList<GpsHistoryPoint> drive(int count, double speed = 60)
{
    QList<GpsHistoryPoint> points;
    for (int i = 0; i < count; ++i) {
        // The fraction of the way, 0 at Sofia and 1 at Plovdiv. A single sample would divide by
        // zero and is put at the start instead.
        const double f = count > 1 ? double(i) / (count - 1) : 0;
        GpsHistoryPoint p;
        p.happens = at("2026-12-19T08:00:00Z").addSecs(i * 60);
        p.position = LatLng{42.6977 + (42.1354 - 42.6977) * f, 23.3219 + (24.7453 - 23.3219) * f};
        p.speed = speed;
        p.hasSpeed = true;
        // One kilometre a minute agrees with the default 60 km/h; forty samples read 1000 to 1039
        // and end at 08:39.
        p.cbKmmeter = 1000.0 + i;
        // Just the first fuel sensor and the ignition are set, with neither a fuel level nor an
        // engine flag, so that a read shows what the store puts in their place.
        p.fuel = 55;
        p.ignition = true;
        p.plate = u"CB 4410 KT"_s;
        p.address = u"A1, Bulgaria"_s;
        points.append(p);
    }
    return points;
}

// A client whose history reads lose their cursor, as a server that repeats its pages would.
class CursorDropping final : public BackendHttpClient {
public:
    explicit CursorDropping(std::shared_ptr<BackendHttpClient> next) : m_next(std::move(next)) {}
    QCoro::Task<BackendResponse> send(BackendRequest request) override
    {
        // Writes, sign-in and the other tables pass through untouched, so a client with this
        // wrapper can still sign in normally.
        if (request.method == "GET" && request.url.path().endsWith(u"/trip_gps_history"_s)) {
            QUrlQuery query(request.url);
            // The reader's cursor is a filter on id. Without it each request is again one for the
            // first page.
            query.removeAllQueryItems(u"id"_s);
            request.url.setQuery(query);
        }
        co_return co_await m_next->send(std::move(request));
    }

private:
    std::shared_ptr<BackendHttpClient> m_next;
};

// Company A with an owner and a driver, company B with an owner; a truck and a completed work
// order from Sofia to Plovdiv in each.
struct Companies {
    // The members are initialised in the order they are declared, and the later ones use the
    // earlier: the seed makes the companies, the clients must exist before they sign in, and a
    // work order needs its company and truck. Keep that order when adding a member.
    backend::testing::BackendHarness& backend = testing::cappedTrackBackend();
    AccountSeed seed;
    QString companyA = seed.createCompany(u"Tracks A"_s);
    QString companyB = seed.createCompany(u"Tracks B"_s);
    // Only the owner of company A sends through the counter, so requests of the other users do not
    // disturb the counts a test compares.
    std::shared_ptr<testing::CountingHttpClient> counting =
        std::make_shared<testing::CountingHttpClient>(buildBackendHttpClient(nullptr, testing::systemClock()));
    std::unique_ptr<BackendClient> owner = testing::newBackendClient(counting);
    std::unique_ptr<BackendClient> driver = testing::newBackendClient();
    std::unique_ptr<BackendClient> ownerB = testing::newBackendClient();
    QString ownerId = seed.signInMember(*owner, companyA, u"tracks-owner"_s);
    // The driver is a member of the company but drives nothing yet: no worker row or work order
    // names them until a test adds that.
    QString driverId = seed.signInMember(*driver, companyA, u"tracks-driver"_s, u"Driver"_s, u"driver"_s);
    QString ownerBId = seed.signInMember(*ownerB, companyB, u"tracks-owner-b"_s);
    QString truckA = truck(companyA);
    QString tripA = trip(companyA, truckA, "WO-1");
    // Both companies' work orders have the same number and plate on purpose. A query that confused
    // the companies would find a plausible row, so the tests go by id.
    QString tripB = trip(companyB, truck(companyB), "WO-1");

    QString truck(const QString& company)
    {
        return *seed.value(u"insert into public.trucks (company_id, plate_number) values ($1, 'CB 4410 KT') returning id::text"_s,
            Json::array({company.toStdString()}));
    }
    QString trip(const QString& company, const QString& truckId, const char* number)
    {
        // Inserted as completed and without a driver. The stops are passed as JSON text and cast,
        // and the id is returned as text for use in later parameters.
        return *seed.value(u"insert into public.trips (company_id, trip_number, truck_id, truck_plate_number, status, activities) "
                           u"values ($1, $2, $3, 'CB 4410 KT', 'completed', $4::jsonb) returning id::text"_s,
            Json::array({company.toStdString(), number, truckId.toStdString(), stops().dump()}));
    }
    static Json stops()
    {
        return Json::array({Json{{"stop_id", "a"}, {"type", "loading"}, {"dateTime", "2026-12-19T09:00:00.000"},
                                {"timeType", "fixed"}, {"address", "Sofia"}, {"lat", 42.6977}, {"lng", 23.3219}},
            Json{{"stop_id", "b"}, {"type", "unloading"}, {"dateTime", "2026-12-19T14:00:00.000"}, {"timeType", "fixed"},
                {"address", "Plovdiv"}, {"lat", 42.1354}, {"lng", 24.7453}}});
    }
    // Company A's work order as the application reads it.
    Trip workOrderA() const
    {
        // Must agree with the row that trip() inserts, in id, truck, status and stops: the input
        // fingerprint is computed from this object, while the snapshot is stored under the row's
        // id.
        Trip trip;
        trip.id = tripA;
        trip.truckId = truckA;
        trip.truckPlateNumber = u"CB 4410 KT"_s;
        trip.status = u"completed"_s;
        trip.activities = {testing::tripStop(TripActivityType::loading, {}, at("2026-12-19T09:00:00"), 42.6977, 23.3219),
            testing::tripStop(TripActivityType::unloading, {}, at("2026-12-19T14:00:00"), 42.1354, 24.7453)};
        return trip;
    }
    // The count runs from the start of the test, so take it before and after a read and compare
    // the difference.
    int historyGets() const { return counting->counts.value("GET /rest/v1/trip_gps_history"); }
};

TEST(TripGpsTracksBackend, SamplesBelongToTheWorkOrdersCompanyAndTheOfficeWritesThem)
{
    Companies c;
    BackendTripGpsTracks ownerStore(*c.owner);
    // Three samples at 08:00, 08:01 and 08:02 with speed 60. The second call writes the same three
    // times with speed 72, so three samples of speed 72 prove a replacement, and six would mean
    // they were added.
    runTask(ownerStore.storePoints(c.tripA, u"dev-1"_s, drive(3)));
    // The same device and times again: the samples are replaced, not added.
    runTask(ownerStore.storePoints(c.tripA, u"dev-1"_s, drive(3, 72)));
    // Asked with a repeated id and with another company's work order: the repetition must not
    // double the samples, and the foreign id must not make the whole read fail.
    const QList<GpsHistoryPoint> read = runTask(ownerStore.readPoints({c.tripA, c.tripA, c.tripB})).value(c.tripA);
    // Stops the test here if samples are absent, as the lines below index into the list.
    ASSERT_EQ(read.size(), 3);
    EXPECT_EQ(read[0].speed, 72);
    EXPECT_EQ(read[2].cbKmmeter, 1002.0);
    EXPECT_EQ(read[0].fuelLevelPercent, 55.0) << "no fuel level: the first fuel sensor";
    EXPECT_EQ(read[0].engine, true) << "no engine flag: the ignition";
    EXPECT_EQ(read[0].plate, u"CB 4410 KT"_s);
    EXPECT_EQ(read[0].happens, at("2026-12-19T08:00:00Z"));

    // Read with SQL rather than through the store, to see the row as it was written, before the
    // store's fallbacks for missing values apply.
    const Json stored = c.seed.rows(u"select company_id::text as company, raw_data from public.trip_gps_history where trip_id = $1 "
                                    u"order by \"timestamp\" limit 1"_s,
        Json::array({c.tripA.toStdString()}));
    EXPECT_EQ(stored[0]["company"], c.companyA.toStdString());
    // The column arrives as text and is parsed, so the order of the keys and the spacing do not
    // matter. Values the sample lacks are stored as explicit nulls, not left out.
    EXPECT_EQ(Json::parse(stored[0]["raw_data"].get<std::string>()), (Json{{"plate", "CB 4410 KT"}, {"address", "A1, Bulgaria"}, {"total_fuel_liters", nullptr},
                                         {"consumption_l_per_100", nullptr}}));

    BackendTripGpsTracks driverStore(*c.driver);
    BackendTripGpsTracks otherCompany(*c.ownerB);
    EXPECT_TRUE(runTask(driverStore.readPoints({c.tripA})).isEmpty()) << "a driver reads no work order of another driver";
    EXPECT_TRUE(runTask(otherCompany.readPoints({c.tripA})).isEmpty()) << "another company sees nothing";
    // Reading and writing fail differently: a forbidden read gives an empty result, a forbidden
    // write throws.
    EXPECT_THROW(runTask(driverStore.storePoints(c.tripA, u"dev-2"_s, drive(1))), BackendException);
    EXPECT_THROW(runTask(otherCompany.storePoints(c.tripA, u"dev-2"_s, drive(1))), BackendException);

    // The company is the work order's whatever the client sends; an oversized raw_data is refused.
    Json foreign = tripGpsHistoryRow(c.tripB, u"dev-9"_s, drive(1)[0]);
    // A refusal gives the database's error code and an accepted request an empty string. Here any
    // code will do, since it only matters that the row is not taken.
    EXPECT_NE(refusal(c.owner->from(u"trip_gps_history"_s).insert(foreign)), QString()) << "another company's work order";
    Json disguised = tripGpsHistoryRow(c.tripA, u"dev-9"_s, drive(1)[0]);
    // The row names company B but a work order of company A. The insert is accepted, and the
    // stored company is A, taken from the work order.
    disguised["company_id"] = c.companyB.toStdString();
    EXPECT_EQ(refusal(c.owner->from(u"trip_gps_history"_s).insert(disguised)), QString());
    EXPECT_EQ(c.seed.value(u"select company_id::text from public.trip_gps_history where device_id = 'dev-9'"_s), c.companyA);
    Json oversized = tripGpsHistoryRow(c.tripA, u"dev-8"_s, drive(1)[0]);
    // The size limit is a check constraint in the database, whose SQLSTATE is 23514, so it holds
    // for a client that bypasses the store as well.
    oversized["raw_data"]["address"] = std::string(5000, 'x');
    EXPECT_EQ(refusal(c.owner->from(u"trip_gps_history"_s).insert(oversized)), u"23514"_s);
    // 42501 is the SQLSTATE for insufficient privilege: a driver may not write a snapshot even
    // within their own company.
    EXPECT_EQ(refusal(c.driver->from(u"trip_gps_snapshots"_s).insert(Json{{"trip_id", c.tripA.toStdString()}})), u"42501"_s);
    EXPECT_NE(refusal(c.ownerB->from(u"trip_gps_snapshots"_s).insert(Json{{"trip_id", c.tripA.toStdString()}})), QString());
}

// Two drivers of one company, each the driver of one work order, and a driver of another company:
// each driver reads the GPS track, the GPS snapshot and the arrival-geofence links of the work
// order they drive and their own papers, nothing of the other's; the office reads all of them.
TEST(TripGpsTracksBackend, ADriverReadsTheGpsRowsOfTheirOwnWorkOrdersAndTheirOwnPapersOnly)
{
    Companies c;
    const std::unique_ptr<BackendClient> colleague = testing::newBackendClient();
    const QString colleagueId = c.seed.signInMember(*colleague, c.companyA, u"tracks-colleague"_s, u"Driver"_s, u"driver"_s);
    const std::unique_ptr<BackendClient> driverB = testing::newBackendClient();
    const QString driverBId = c.seed.signInMember(*driverB, c.companyB, u"tracks-driver-b"_s, u"Driver"_s, u"driver"_s);
    // A work order names its driver by worker row, not by user. The user_id here is the link from
    // a signed-in user to the work orders they drive; without it they would drive none.
    const auto worker = [&](const QString& company, const QString& user) {
        return *c.seed.value(u"insert into public.workers (company_id, name, user_id) values ($1, 'Driver', $2) returning id::text"_s,
            Json::array({company.toStdString(), user.toStdString()}));
    };
    const QString mine = worker(c.companyA, c.driverId);
    const QString theirs = worker(c.companyA, colleagueId);
    const QString workerB = worker(c.companyB, driverBId);
    const QString myTrip = c.tripA;
    // Same company and same truck as the first, so the driver is all that separates the two work
    // orders.
    const QString theirTrip = c.trip(c.companyA, c.truckA, "WO-2");
    c.seed.exec(u"update public.trips set driver_id = $2 where id = $1"_s, Json::array({myTrip.toStdString(), mine.toStdString()}));
    c.seed.exec(u"update public.trips set driver_id = $2 where id = $1"_s, Json::array({theirTrip.toStdString(), theirs.toStdString()}));
    // The driver of company B gets a work order of their own, so an empty answer below comes from
    // the company and not from having no work order at all.
    c.seed.exec(u"update public.trips set driver_id = $2 where id = $1"_s, Json::array({c.tripB.toStdString(), workerB.toStdString()}));
    // One geofence serves both work orders. What a driver may see of the links must therefore
    // follow the link's work order, not the geofence.
    const QString geofence = *c.seed.value(u"insert into public.geofences (company_id, name, type, coordinates, radius) values ($1, 'Depot', "
                                           u"'circle', '[{\"lat\": 42.7, \"lng\": 23.3}]'::jsonb, 500) returning id::text"_s,
        Json::array({c.companyA.toStdString()}));
    // Both work orders get one row in each of the three tables, written with SQL so that the setup
    // does not depend on the write rules.
    for (const QString& trip : {myTrip, theirTrip}) {
        c.seed.exec(u"insert into public.trip_gps_history (company_id, trip_id, device_id, \"timestamp\", latitude, longitude) "
                    u"values ($1, $2, 'dev', now(), 42.7, 23.3)"_s,
            Json::array({c.companyA.toStdString(), trip.toStdString()}));
        c.seed.exec(u"insert into public.trip_gps_snapshots (company_id, trip_id) values ($1, $2)"_s,
            Json::array({c.companyA.toStdString(), trip.toStdString()}));
        c.seed.exec(u"insert into public.trip_geofence_links (company_id, trip_id, geofence_id, activity_type, activity_index) "
                    u"values ($1, $2, $3, 'loading', 0)"_s,
            Json::array({c.companyA.toStdString(), trip.toStdString(), geofence.toStdString()}));
    }
    for (const QString& who : {mine, theirs})
        c.seed.exec(u"insert into public.worker_documents (company_id, worker_id, type, file_url, file_name) "
                    u"values ($1, $2, 'license', 'x', 'licence.pdf')"_s,
            Json::array({c.companyA.toStdString(), who.toStdString()}));

    // The select carries no filter, so what comes back is exactly what the database lets this user
    // see. A filter by work order would hide a leak.
    const auto tripsSeen = [](BackendClient& client, const char* table) {
        QStringList seen;
        for (const Json& row : runTask(client.from(QString::fromLatin1(table)).select(u"trip_id"_s).execute()))
            seen.append(QString::fromStdString(row["trip_id"].get<std::string>()));
        seen.removeDuplicates();
        seen.sort();
        return seen;
    };
    QStringList both{myTrip, theirTrip};
    // The ids are generated, so which sorts first differs from run to run. Both sides of the
    // comparison are sorted.
    both.sort();
    for (const char* table : {"trip_gps_history", "trip_gps_snapshots", "trip_geofence_links"}) {
        SCOPED_TRACE(table);
        EXPECT_EQ(tripsSeen(*c.driver, table), QStringList{myTrip});
        EXPECT_EQ(tripsSeen(*colleague, table), QStringList{theirTrip});
        EXPECT_EQ(tripsSeen(*c.owner, table), both);
        // An empty list also shows that a forbidden table read is answered without rows rather
        // than with an error.
        EXPECT_TRUE(tripsSeen(*driverB, table).isEmpty());
    }
    // Repeats are kept here, unlike above, so the owner's count of 2 is a count of rows, one paper
    // per worker.
    const auto papers = [](BackendClient& client) {
        QStringList seen;
        for (const Json& row : runTask(client.from(u"worker_documents"_s).select(u"worker_id"_s).execute()))
            seen.append(QString::fromStdString(row["worker_id"].get<std::string>()));
        seen.sort();
        return seen;
    };
    EXPECT_EQ(papers(*c.driver), QStringList{mine});
    EXPECT_EQ(papers(*colleague), QStringList{theirs});
    EXPECT_EQ(papers(*c.owner).size(), 2);
    EXPECT_TRUE(papers(*driverB).isEmpty());
    // A driver writes no papers, not even their own.
    EXPECT_NE(refusal(c.driver->from(u"worker_documents"_s)
                          .insert(Json{{"company_id", c.companyA.toStdString()}, {"worker_id", mine.toStdString()},
                              {"type", "license"}, {"file_url", "y"}, {"file_name", "y.pdf"}})),
        QString());
}

// The work orders themselves as for their GPS rows: each driver reads the rows of the work order
// they drive in every reader of them (the table, the dashboard's view, the list's filter options,
// the sources of a sort by a token cell and "select all"), a driver of no work order none; the
// office all of them; the driver's own work order still answers its GPS samples.
TEST(TripGpsTracksBackend, ADriverReadsOnlyTheWorkOrdersTheyDriveInEveryReaderOfThem)
{
    Companies c;
    const std::unique_ptr<BackendClient> colleague = testing::newBackendClient();
    const QString colleagueId = c.seed.signInMember(*colleague, c.companyA, u"orders-colleague"_s, u"Driver"_s, u"driver"_s);
    // This user has the driver role but no worker row, so no work order can name them. The case
    // guards against a missing link being treated as access to everything.
    const std::unique_ptr<BackendClient> idle = testing::newBackendClient();
    c.seed.signInMember(*idle, c.companyA, u"orders-idle"_s, u"Driver"_s, u"driver"_s);
    const auto worker = [&](const QString& user) {
        return *c.seed.value(u"insert into public.workers (company_id, name, user_id) values ($1, 'Driver', $2) returning id::text"_s,
            Json::array({c.companyA.toStdString(), user.toStdString()}));
    };
    const QString myTrip = c.tripA;
    const QString theirTrip = c.trip(c.companyA, c.truckA, "WO-2");
    // The two work orders differ in driver and number, so each reader below has an answer that
    // belongs to one driver alone.
    c.seed.exec(u"update public.trips set driver_id = $2 where id = $1"_s, Json::array({myTrip.toStdString(), worker(c.driverId).toStdString()}));
    c.seed.exec(u"update public.trips set driver_id = $2 where id = $1"_s,
        Json::array({theirTrip.toStdString(), worker(colleagueId).toStdString()}));
    // The cell tokens the application fills in, one customer token a work order.
    for (const auto& [trip, token] : {std::pair{myTrip, 11}, std::pair{theirTrip, 22}})
        c.seed.exec(u"insert into app.trip_cell_tokens (trip_id, company_id, customer, supplier, truck, trailer, price, carrier_price) "
                    u"values ($1, $2, $3, 0, 0, 0, 0, 0)"_s,
            Json::array({trip.toStdString(), c.companyA.toStdString(), token}));

    // Takes its list by value and returns it sorted without repeats, so that the readers compare
    // by content and not by the order in which rows arrive.
    const auto sorted = [](QStringList list) {
        list.removeDuplicates();
        list.sort();
        return list;
    };
    // Serves both the table and the dashboard's view, which must apply the same restriction: a
    // view can otherwise expose rows its table hides.
    const auto ids = [&](BackendClient& client, const char* relation) {
        QStringList seen;
        for (const Json& row : runTask(client.from(QString::fromLatin1(relation)).select(u"id"_s).execute()))
            seen.append(QString::fromStdString(row["id"].get<std::string>()));
        return sorted(seen);
    };
    // The narrowing is taken by value because the company is added to it; the caller's object
    // stays as it was. The function answers options for many columns, of which the work order
    // numbers are enough to tell whose rows were read.
    const auto tripNumberOptions = [&](BackendClient& client, Json narrowing) {
        narrowing["p_company_id"] = c.companyA.toStdString();
        QStringList seen;
        for (const Json& row : runTask(client.rpc(u"get_work_order_list_filter_options"_s, narrowing).execute()))
            if (row["column_id"] == "tripNumber")
                seen.append(QString::fromStdString(row["value"].get<std::string>()));
        return sorted(seen);
    };
    const auto optionsOfIds = [&](BackendClient& client) {
        QStringList seen;
        // Every user passes both ids, including the one they may not see. The function must
        // restrict the list it is given and not trust the caller's choice.
        const Json args{{"p_company_id", c.companyA.toStdString()}, {"p_ids", Json::array({myTrip.toStdString(), theirTrip.toStdString()})}};
        for (const Json& row : runTask(client.rpc(u"get_work_order_filter_options_of_ids"_s, args).execute()))
            if (row["column_id"] == "tripNumber")
                seen.append(QString::fromStdString(row["value"].get<std::string>()));
        return sorted(seen);
    };
    // "Select all": the ids of the list's work orders, through the list and, sorted by a stop time,
    // through the kept stop times.
    const auto listIds = [&](BackendClient& client, const char* sort) {
        QStringList seen;
        const Json args{{"p_company_id", c.companyA.toStdString()}, {"p_sort_column", sort}};
        for (const Json& row : runTask(client.rpc(u"get_work_order_list_ids"_s, args).execute()))
            seen.append(QString::fromStdString(row["id"].get<std::string>()));
        return sorted(seen);
    };
    const auto sortSources = [&](BackendClient& client) {
        QStringList seen;
        const Json args{{"p_company_id", c.companyA.toStdString()}, {"p_column", "customer"}};
        for (const Json& row : runTask(client.rpc(u"get_work_order_sort_token_sources"_s, args).execute())) {
            // The source may arrive as a JSON object or as text holding one; both forms are read
            // alike.
            const Json source = row["source"].is_string() ? Json::parse(row["source"].get<std::string>()) : row["source"];
            // Token and id are joined, as in "11:" followed by the id, so that a token paired with
            // the wrong work order fails too.
            seen.append(QString::number(row["token"].get<qint64>()) + u':' + QString::fromStdString(source["id"].get<std::string>()));
        }
        return sorted(seen);
    };
    // The expected answers of one user: the ids for the table, the view and "select all", the
    // numbers for the filter options, and the token pairs for the sort.
    struct Reader {
        const char* name;
        BackendClient* client;
        QStringList trips;
        QStringList numbers;
        QStringList tokens;
    };
    // Each driver expects the one row the other must not get, the idle driver nothing and the
    // owner the union. Together they catch a rule that is too wide as well as one that is too
    // narrow.
    for (const Reader& reader : {Reader{"the driver", c.driver.get(), {myTrip}, {u"WO-1"_s}, {u"11:"_s + myTrip}},
             Reader{"the colleague", colleague.get(), {theirTrip}, {u"WO-2"_s}, {u"22:"_s + theirTrip}},
             Reader{"a driver of no work order", idle.get(), {}, {}, {}},
             Reader{"the owner", c.owner.get(), sorted({myTrip, theirTrip}), {u"WO-1"_s, u"WO-2"_s},
                 sorted({u"11:"_s + myTrip, u"22:"_s + theirTrip})}}) {
        SCOPED_TRACE(reader.name);
        EXPECT_EQ(ids(*reader.client, "trips"), reader.trips);
        EXPECT_EQ(ids(*reader.client, "trips_dashboard"), reader.trips);
        EXPECT_EQ(tripNumberOptions(*reader.client, Json::object()), reader.numbers);
        // Both work orders are completed, so this narrowing leaves the answer as it was; it is
        // asked to take the function through its other condition.
        EXPECT_EQ(tripNumberOptions(*reader.client, Json{{"p_show_only_completed", true}}), reader.numbers);
        EXPECT_EQ(optionsOfIds(*reader.client), reader.numbers);
        EXPECT_EQ(sortSources(*reader.client), reader.tokens);
        EXPECT_EQ(listIds(*reader.client, "created_at"), reader.trips);
        // Sorting by a stop time reads other stored data than sorting by creation, so the
        // restriction has to hold there separately.
        EXPECT_EQ(listIds(*reader.client, "loading_date"), reader.trips);
    }
    // The driver's work order still answers its GPS samples to the driver.
    runTask(BackendTripGpsTracks(*c.owner).storePoints(myTrip, u"dev-1"_s, drive(3)));
    EXPECT_EQ(runTask(BackendTripGpsTracks(*c.driver).readPoints({myTrip})).value(myTrip).size(), 3);
    EXPECT_TRUE(ids(*c.ownerB, "trips").contains(c.tripB)) << "another company reads its own";
}

TEST(TripGpsTracksBackend, ReadsPageByIdPastTheServersRowCapUntilAnEmptyPage)
{
    Companies c;
    BackendTripGpsTracks store(*c.owner);
    // 501 is one more than a full chunk, so the write needs a second request for the last sample,
    // and it is also more than two of the server's pages of 200.
    runTask(store.storePoints(c.tripA, u"dev-1"_s, drive(501)));
    EXPECT_EQ(c.counting->counts.value("POST /rest/v1/trip_gps_history"), 2) << "chunks of 500";
    // Taken after the write, so that the difference counts the requests of this one read.
    const int before = c.historyGets();
    const QList<GpsHistoryPoint> read = runTask(store.readPoints({c.tripA})).value(c.tripA);
    ASSERT_EQ(read.size(), 501);
    // The pages follow the row ids, while callers need the samples in time order; this checks the
    // order of the joined result.
    EXPECT_TRUE(std::is_sorted(read.begin(), read.end(),
        [](const GpsHistoryPoint& a, const GpsHistoryPoint& b) { return a.happens < b.happens; }));
    // 200 + 200 + 101 rows, then the empty page.
    EXPECT_EQ(c.historyGets() - before, 4);

    // The user signs in through the same wrapper and belongs to company A, so the read is
    // permitted and fails for the repeated page alone.
    std::unique_ptr<BackendClient> repeating = testing::newBackendClient(
        std::make_shared<CursorDropping>(buildBackendHttpClient(nullptr, testing::systemClock())));
    c.seed.signInMember(*repeating, c.companyA, u"tracks-repeating"_s);
    BackendTripGpsTracks stalled(*repeating);
    // Without the check for progress the reader would take the same 200 rows forever. The message
    // is compared as well, so that another StateError does not pass for this one.
    try {
        runTask(stalled.readPoints({c.tripA}));
        ADD_FAILURE() << "a repeated page was read again";
    } catch (const StateError& error) {
        EXPECT_EQ(error.message(), u"GPS history pagination did not advance"_s);
    }
}

// The account ends, and with it the store, while the first of two chunks of samples is written or
// the first page of them is read; the answer then comes: every sample is still written, then read.
TEST(TripGpsTracksBackend, SamplesWhoseStoreEndedWhileTheyWereWrittenOrReadAreAllWrittenAndRead)
{
    Companies c;
    testing::HeldRequests held;
    // The client sends through the object that holds requests back. It outlives both stores: what
    // ends during the request is the store, not the connection.
    const std::unique_ptr<BackendClient> client = testing::newBackendClient(held.http());
    c.seed.signInMember(*client, c.companyA, u"tracks-ended"_s);
    const QString trip = c.tripA;
    // Held by pointer so that it can be destroyed at a chosen moment, while its own coroutine is
    // still waiting for an answer.
    auto writing = std::make_unique<BackendTripGpsTracks>(*client);
    // The lambda captures nothing and takes the id by value, so the coroutine keeps what it needs
    // in its own frame. The store is a reference that is dead once the request resumes, and is not
    // touched after the call.
    const auto write = [](BackendTripGpsTracks& store, QString trip) -> QCoro::Task<QString> {
        co_await store.storePoints(std::move(trip), u"dev-1"_s, drive(501));
        co_return u"stored"_s;
    };
    // The first chunk of 500 is held, the store is destroyed, then the answer is let through. The
    // second chunk, with the last sample, is sent after that, so the coroutine must not reach for
    // members of the store.
    EXPECT_EQ(held.endWhileHeld({"POST", u"/rest/v1/trip_gps_history"_s}, [&] { return write(*writing, trip); },
                  [&] { writing.reset(); }),
        u"stored"_s);
    // A new store on the same client, as the first is gone. Its read starts from the rows the
    // interrupted write left, so the count of 501 proves both halves.
    auto reading = std::make_unique<BackendTripGpsTracks>(*client);
    const auto read = [](BackendTripGpsTracks& store, QString trip) -> QCoro::Task<QString> {
        const QList<QString> trips{trip};
        const QHash<QString, QList<GpsHistoryPoint>> points = co_await store.readPoints(trips);
        co_return QString::number(points.value(trip).size());
    };
    EXPECT_EQ(held.endWhileHeld({"GET", u"/rest/v1/trip_gps_history"_s}, [&] { return read(*reading, trip); },
                  [&] { reading.reset(); }),
        u"501"_s);
}

TEST(TripGpsTracksBackend, RouteWriterKeepsItsInputsAndYieldsToAConcurrentWriter)
{
    Companies c;
    BackendTripGpsTracks store(*c.owner);
    // Four parts separated by colons. The steps below change them one group at a time to show
    // which decide whether a stored result still holds.
    const QString first = u"completed:aaaa1111:bbbb2222:150.0"_s;
    // The seed's reads give every value as text.
    const auto snapshot = [&](const QString& trip) {
        // The window is compared within SQL, so the result does not depend on the time zone in
        // which the database prints a timestamp. The row must exist, as the first one is taken.
        return c.seed.rows(u"select input_fingerprint, actual_status, distance_payload, jsonb_array_length(route_polyline) as points, "
                           u"route_window_start_at = '2026-12-19T08:00:00Z' as windowed, company_id::text as company "
                           u"from public.trip_gps_snapshots where trip_id = $1"_s,
            Json::array({trip.toStdString()}))[0];
    };
    const Instant start = at("2026-12-19T08:00:00Z");
    const Instant end = at("2026-12-19T14:00:00Z");
    // In this call the end of the window comes before its start; both have the same type, so the
    // compiler would not notice them swapped.
    runTask(store.storeRoute(at("2026-12-20T09:00:00Z"), first, {{42.69, 23.32}, {42.13, 24.74}}, end, start, c.tripA));
    Json row = snapshot(c.tripA);
    EXPECT_EQ(row["input_fingerprint"], first.toStdString());
    // A route alone is no measurement, so a new row says the GPS figures are missing.
    EXPECT_EQ(row["actual_status"], "missingGpsData");
    EXPECT_EQ(row["points"], "2");
    EXPECT_EQ(row["windowed"], "t");
    EXPECT_EQ(row["company"], c.companyA.toStdString());

    // A result of the same inputs stays when the route is stored again under other planned km.
    c.seed.exec(u"update public.trip_gps_snapshots set actual_status = 'available', distance_payload = '{\"status\":\"available\"}' "
                u"where trip_id = $1"_s,
        Json::array({c.tripA.toStdString()}));
    // The second part, aaaa1111, is as before; the third and the distance differ. That still
    // counts as the same inputs.
    const QString sameInputs = u"completed:aaaa1111:eeee5555:160.0"_s;
    runTask(store.storeRoute(at("2026-12-20T10:00:00Z"), sameInputs, {{42.69, 23.32}, {42.4, 24.0}, {42.13, 24.74}}, end, start,
        c.tripA));
    row = snapshot(c.tripA);
    EXPECT_EQ(row["actual_status"], "available");
    // The route itself is replaced, from two points to three, although the result beside it is
    // kept.
    EXPECT_EQ(row["points"], "3");
    EXPECT_EQ(row["input_fingerprint"], first.toStdString()) << "a matching row that names its planned km keeps its fingerprint";

    // Other inputs: the stored result goes.
    const QString changed = u"completed:ffff6666:bbbb2222:150.0"_s;
    runTask(store.storeRoute(at("2026-12-20T11:00:00Z"), changed, {{42.69, 23.32}, {42.13, 24.74}}, end, start, c.tripA));
    row = snapshot(c.tripA);
    EXPECT_EQ(row["input_fingerprint"], changed.toStdString());
    EXPECT_EQ(row["actual_status"], "missingGpsData");
    // Status and payload are reset together. A payload left behind would show the distance of the
    // old inputs beside the new route.
    EXPECT_EQ(row["distance_payload"], "{}");

    // Two writers of other inputs race for a work order without a row: the row is one writer's
    // whole, never the fingerprint of one with the route of the other.
    const QString fresh = c.trip(c.companyA, c.truckA, "WO-2");
    // The lambda captures by reference and is itself a coroutine, so it must stay alive until
    // runTask returns; that is why it has a name and is not called as a temporary.
    const auto race = [&]() -> QCoro::Task<void> {
        // A QCoro task starts running when it is created, so both writers are under way before the
        // first is awaited. Awaiting each as it is made would run them one after the other and
        // test nothing.
        QCoro::Task<void> a = store.storeRoute(end, u"aaaa0001"_s, {{42.0, 23.0}, {42.1, 23.1}}, end, start, fresh);
        QCoro::Task<void> b = store.storeRoute(end, u"bbbb0002"_s, {{42.0, 23.0}, {42.1, 23.1}, {42.2, 23.2}}, end, start, fresh);
        co_await std::move(a);
        co_await std::move(b);
    };
    runTask(race());
    row = snapshot(fresh);
    // Either writer may win. The routes have two and three points so that the count reveals whose
    // route was stored, and it must belong to the fingerprint in the same row.
    EXPECT_EQ(row["points"], row["input_fingerprint"] == "aaaa0001" ? "2" : "3") << row.dump();
    EXPECT_EQ(c.seed.value(u"select count(*)::text from public.trip_gps_snapshots where trip_id = $1"_s,
                  Json::array({fresh.toStdString()})),
        u"1"_s);
}

TEST(TripGpsTracksBackend, OdometerSummariesTakeTheDeltaOfSamplesThatNeverGoBackOrSpeed)
{
    Companies c;
    struct Sample {
        // Minutes after 08:00 UTC, added to the timestamp within the insert.
        int minutes;
        std::optional<double> km;
    };
    // Each step is judged, not just the ends. The drop to 990 spoils a drive that would otherwise
    // give 100 km, and 101 km in 30 minutes are 202 km/h although the whole drive averages 75. A
    // sample without a reading is harmless in the middle but not at the end, where the final
    // distance would be unknown.
    const struct {
        const char* name;
        std::vector<Sample> samples;
        std::optional<double> distance;
    } cases[] = {
        {"steady", {{0, 1000}, {60, 1080}, {180, 1150}}, 150},
        {"a sample without odometer is passed over", {{0, 1000}, {30, std::nullopt}, {60, 1090}}, 90},
        {"the reading goes back", {{0, 1000}, {60, 990}, {120, 1100}}, std::nullopt},
        {"faster than 200 km/h", {{0, 1000}, {30, 1101}, {120, 1150}}, std::nullopt},
        {"the last sample has no odometer", {{0, 1000}, {60, 1050}, {90, std::nullopt}}, std::nullopt},
        {"one sample", {{0, 1000}}, std::nullopt},
        {"no samples", {}, std::nullopt},
    };
    QList<QString> ids;
    for (const auto& item : cases) {
        const QString trip = c.trip(c.companyA, c.truckA, item.name);
        ids.append(trip);
        for (const Sample& s : item.samples) {
            // Written by SQL because the cases need gaps and backward readings that drive() does
            // not produce. A missing reading goes in as null, not as zero, which would look like
            // the odometer going back.
            c.seed.exec(u"insert into public.trip_gps_history (trip_id, company_id, device_id, \"timestamp\", latitude, longitude, odometer) "
                        u"values ($1, $2, 'dev', '2026-12-19T08:00:00Z'::timestamptz + make_interval(mins => $3::int), 42.7, 23.3, $4)"_s,
                Json::array({trip.toStdString(), c.companyA.toStdString(), s.minutes, s.km ? Json(*s.km) : Json(nullptr)}));
        }
    }
    Json idsJson = Json::array();
    for (const QString& id : ids)
        idsJson.push_back(id.toStdString());
    // Added last, so a row for it would change the number of rows without shifting those of the
    // cases.
    idsJson.push_back(c.tripB.toStdString());
    const Json rows = runTask(c.owner->rpc(u"get_trip_odometer_summaries"_s, Json{{"p_trip_ids", idsJson}}).execute());
    // A work order without samples still has its row, with no distance. The assertion also guards
    // the indexing below.
    ASSERT_EQ(rows.size(), std::size(cases)) << "another company's work order gives no row";
    for (size_t i = 0; i < std::size(cases); ++i) {
        // The rows come in the order in which the ids were asked, which lets the loop match them
        // to the cases by position.
        EXPECT_EQ(rows[i]["trip_id"], ids[qsizetype(i)].toStdString());
        const std::optional<double> got = rows[i]["distance_km"].is_number() ? std::optional(rows[i]["distance_km"].get<double>())
                                                                              : std::nullopt;
        // Comparing exactly is fine here, as the expected distances are differences of small whole
        // numbers and doubles hold those without rounding.
        EXPECT_EQ(got, cases[i].distance) << cases[i].name;
    }
    Json tooMany = Json::array();
    // The same id 101 times: the number of entries is what is limited, before repeats are dropped.
    // 22023 is the SQLSTATE for an invalid parameter value.
    for (int i = 0; i < 101; ++i)
        tooMany.push_back(c.tripA.toStdString());
    EXPECT_EQ(refusal(c.owner->rpc(u"get_trip_odometer_summaries"_s, Json{{"p_trip_ids", tooMany}})), u"22023"_s);
}

// The owner of company A in the containers the application builds with the GPS module.
struct GpsModuleAccount {
    // The encryption and the preferences are declared before the containers, whose overrides come
    // from them, and so are destroyed after them. The account container is declared last and goes
    // first, before the application container it is built on.
    testing::TestEncryption encryption;
    testing::MemoryPreferenceStore preferences;
    std::unique_ptr<ProviderContainer> app;
    std::unique_ptr<ProviderContainer> account;

    // The owner's client is handed over by reference, so the Companies object must outlive this
    // one; the tests declare it first.
    explicit GpsModuleAccount(Companies& c)
    {
        AppModules modules;
        // The module registers its providers before the overrides are collected; in the other
        // order the containers would know nothing of the GPS store and the recorder.
        registerGpsModule(modules);
        std::vector<ProviderOverride> overrides = modules.appOverrides();
        overrides.push_back(overrideBackendClient(*c.owner));
        overrides.push_back(encryption.override());
        overrides.push_back(localPreferenceStoreProvider.overrideWithValue(preferences.factory()));
        app = std::make_unique<ProviderContainer>(std::move(overrides), testing::systemClock());
        // Made as a child of the application container with the signed-in user and their company,
        // the values the account's services would otherwise get from a session.
        account = std::make_unique<ProviderContainer>(*app, ProviderScope::account,
            std::vector<ProviderOverride>{accountUserIdProvider.overrideWithValue(c.ownerId),
                profileCompanyIdProvider.overrideWithValue(std::optional<QString>(c.companyA))});
    }
};

TEST(TripGpsTracksBackend, CompletedWorkOrderKeepsItsDrivenRouteInTheSnapshotAndTheWorkOrder)
{
    Companies c;
    GpsModuleAccount owner(c);
    ProviderContainer& account = *owner.account;
    // Confirms that the module put the backend's store in place. With another store the samples
    // below would never reach the tables this test reads.
    ASSERT_NE(dynamic_cast<BackendTripGpsTracks*>(&account.read(tripGpsHistoryStoreProvider)), nullptr);
    // The forty samples run from 08:00 to 08:39, well inside the window from 07:00 to 14:00 that
    // is recorded, so none is cut off.
    runTask(account.read(tripGpsHistoryStoreProvider).storePoints(c.tripA, u"dev-1"_s, drive(40)));

    const Trip trip = c.workOrderA();
    const Instant updatedBefore = *Instant::parseIso(*c.seed.value(u"select updated_at::text from public.trips where id = $1"_s,
        Json::array({c.tripA.toStdString()})));

    // As with the store, the end of the window is passed before its start.
    runTask(account.read(tripGpsRouteRecorderProvider).recordRoute(trip, at("2026-12-19T14:00:00Z"), at("2026-12-19T07:00:00Z")));

    const Json snapshot = c.seed.rows(u"select input_fingerprint, actual_status, jsonb_array_length(route_polyline) as points "
                                      u"from public.trip_gps_snapshots where trip_id = $1"_s,
        Json::array({c.tripA.toStdString()}));
    ASSERT_EQ(snapshot.size(), 1u);
    // The recorder must use the same fingerprint that a later reader computes from the work order;
    // otherwise the stored route would be passed over as one of other inputs.
    EXPECT_EQ(snapshot[0]["input_fingerprint"], tripGpsInputFingerprint(trip, {}).toStdString());
    EXPECT_EQ(snapshot[0]["actual_status"], "missingGpsData");
    EXPECT_EQ(snapshot[0]["points"], "40");
    const Json stored = c.seed.rows(u"select jsonb_array_length(actual_route_polyline) as points, updated_at::text as updated "
                                    u"from public.trips where id = $1"_s,
        Json::array({c.tripA.toStdString()}));
    // The route is kept in two places, and the equal counts show that neither was written with a
    // shortened list.
    EXPECT_EQ(stored[0]["points"], "40");
    // Written in UTC: the revision moves forward, never hours back.
    const Instant updatedAfter = *Instant::parseIso(QString::fromStdString(stored[0]["updated"].get<std::string>()));
    EXPECT_GT(updatedAfter, updatedBefore);
    // The check above cannot catch local time written as UTC east of Greenwich, as that also moves
    // forward. It would lie hours ahead of now, so at most a minute is allowed here.
    EXPECT_LT(updatedAfter.microsSinceEpoch() - Instant::nowUtc().microsSinceEpoch(), 60LL * 1000000);
}

// The save of a completed work order whose distance changed: a snapshot still under the older
// plain fingerprint of the loaded inputs takes their completed form, which the saved distance
// then keeps matching; a snapshot of other inputs, a newer form and an open work order are left.
TEST(TripGpsTracksBackend, TheSaveOfACompletedWorkOrderUpgradesItsSnapshotsOlderFingerprint)
{
    Companies c;
    GpsModuleAccount owner(c);
    ProviderContainer& account = *owner.account;
    // The provider yields a function, not an object: it takes the container and the work order and
    // is the hook the save calls.
    const TripGpsSnapshotRefresh refresh = account.read(tripGpsSnapshotRefreshProvider);
    ASSERT_TRUE(refresh);

    Trip loaded = c.workOrderA();
    // A distance has to be set before the fingerprint is taken, because the completed form
    // includes it and the later steps change it.
    loaded.totalDistance = 152000;
    const QString completed = tripGpsInputFingerprint(loaded, {});
    // The older form is the third part of the completed one, so it is cut from there and belongs
    // to exactly these inputs. The length check below stops the test if the format changes and
    // another part is picked.
    const QString legacy = completed.section(u':', 2, 2);
    ASSERT_EQ(legacy.size(), 8);
    // Inserts the row or, if there is one, changes its fingerprint alone, so the test can put any
    // earlier state in place between the steps.
    const auto storeFingerprint = [&](const QString& fingerprint) {
        c.seed.exec(u"insert into public.trip_gps_snapshots (trip_id, company_id, input_fingerprint, snapshot_version, actual_status) "
                    u"values ($1, $2, $3, 1, 'missingGpsData') on conflict (trip_id) do update set input_fingerprint = excluded.input_fingerprint"_s,
            Json::array({c.tripA.toStdString(), c.companyA.toStdString(), fingerprint.toStdString()}));
    };
    const auto stored = [&] {
        return c.seed.value(u"select input_fingerprint from public.trip_gps_snapshots where trip_id = $1"_s,
            Json::array({c.tripA.toStdString()})).value_or(QString());
    };

    storeFingerprint(legacy);
    // The same inputs except for the status, so a change to the row could only come from the
    // status being ignored.
    Trip open = loaded;
    open.status = u"in_progress"_s;
    runTask(refresh(account, open));
    EXPECT_EQ(stored(), legacy) << "only a completed work order";

    runTask(refresh(account, loaded));
    EXPECT_EQ(stored(), completed);
    TripGpsSnapshot snapshot;
    // The version is set to the current one so that the comparison is decided by the fingerprint.
    snapshot.snapshotVersion = kTripGpsSnapshotVersion;
    snapshot.inputFingerprint = stored();
    Trip saved = loaded;
    // The distance goes from 152000 to 171500, as a save would change it. The completed form still
    // matches because it can be compared without the distance; the older form is one value over
    // its inputs and cannot.
    saved.totalDistance = 171500;
    EXPECT_TRUE(snapshot.matchesFingerprint(tripGpsInputFingerprint(saved, {})));
    snapshot.inputFingerprint = legacy;
    EXPECT_FALSE(snapshot.matchesFingerprint(tripGpsInputFingerprint(saved, {})))
        << "the older form would have lost the snapshot at this save";

    // Already the completed form, or the fingerprint of other inputs: nothing changes.
    runTask(refresh(account, loaded));
    EXPECT_EQ(stored(), completed);
    // Eight characters like the older form, but not the value of these inputs. It must stay, since
    // upgrading it would make a stale snapshot look current.
    storeFingerprint(u"0badf00d"_s);
    runTask(refresh(account, loaded));
    EXPECT_EQ(stored(), u"0badf00d"_s);
    // Without a row nothing is made.
    Trip other = loaded;
    // The id of a work order that has no snapshot. The refresh may update a row but must not
    // insert one, which would claim a measurement nobody made.
    other.id = c.tripB;
    runTask(refresh(account, other));
    EXPECT_EQ(c.seed.value(u"select count(*)::text from public.trip_gps_snapshots where trip_id = $1"_s,
                  Json::array({c.tripB.toStdString()})),
        std::optional<QString>(u"0"_s));
}

// The driven track the route comparison reads: the snapshot's route of the work order's current
// inputs first, then the stored samples; a snapshot of other inputs is passed over.
TEST(TripGpsTracksBackend, DrivenTrackTakesTheSnapshotRouteOfTheCurrentInputsFirst)
{
    Companies c;
    GpsModuleAccount owner(c);
    ProviderContainer& account = *owner.account;
    const Trip trip = c.workOrderA();
    const Instant start = at("2026-12-19T07:00:00Z");
    const Instant end = at("2026-12-19T14:00:00Z");
    // Forty samples against a snapshot route of three points: the size of the answer tells which
    // source was used.
    runTask(account.read(tripGpsHistoryStoreProvider).storePoints(c.tripA, u"dev-1"_s, drive(40)));
    const QList<QList<double>> snapshotRoute{{42.6977, 23.3219}, {42.5, 23.9}, {42.1354, 24.7453}};
    BackendTripGpsTracks store(*c.owner);
    // Stored under the fingerprint of the unchanged work order, so it is current for the first
    // read and outdated for the second.
    runTask(store.storeRoute(end, tripGpsInputFingerprint(trip, {}), snapshotRoute, end, start, c.tripA));

    // The whole route is compared, not just its size, so the points must come back unrounded and
    // in order.
    EXPECT_EQ(runTask(loadTripActualTrackPairs(account, trip, end, start)), snapshotRoute);

    Trip moved = trip;
    // Unloading one hour later changes the inputs and so the fingerprint. The window passed to the
    // read stays the same, which leaves the fingerprint as the reason why the snapshot is passed
    // over.
    moved.activities[1].dateTime = at("2026-12-19T15:00:00");
    EXPECT_EQ(runTask(loadTripActualTrackPairs(account, moved, end, start)).size(), 40) << "the stored samples";
}

} // namespace
} // namespace quorvane
