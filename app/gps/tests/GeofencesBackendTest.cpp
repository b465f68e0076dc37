// Geofences, arrival geofences and the trucks' geofence state on the real local backend, as users
// of two companies: what each role may read and write, the rows' own checks, and the arrival
// geofences the work-order save builds through the GPS module (one set per work order, also when
// two rebuilds run at once, switched off with the work order).

#include "core/auth/AccountSession.h"
#include "core/auth/AuthProviders.h"
#include "core/backend/BackendClient.h"
#include "core/backend/BackendErrors.h"
#include "core/backend/RevisionCheckedWrite.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/AsyncGuard.h"
#include "core/shell/AppModules.h"
#include "core/tests/auth/AccountTestBackend.h"
#include "core/tests/encryption/TestEncryption.h"
#include "domain/tests/catalogue/TripStops.h"
#include "gps/GpsModule.h"
#include "gps/geofences/GeofenceRepository.h"
#include "gps/geofences/TripArrivalGeofences.h"
#include "gps/geofences/TripArrivalSync.h"
#include "domain/gps/GpsAccountRegistry.h"
#include "testing/WaitUntil.h"
#include "work_orders/records/TripJson.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"
#include "core/tests/auth/EndedWhileWaiting.h"
#include "gps/tests/GpsTestCompanies.h"
#include "routing/tests/StepGate.h"
#include "work_orders/api/TripsRepository.h"
#include "work_orders/api/TripsRepositoryProvider.h"
#include "work_orders/api/WorkOrderArrivalGeofences.h"
#include "work_orders/api/WorkOrderProviders.h"
#include "work_orders/repository/TripController.h"
#include "work_orders/editor/ArrivalNotificationCheck.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

using testing::refusal;
using testing::run;

// The row as a client inserts it, without a company or an active flag. The defaults are valid
// values, so a case can spoil just one of them, such as radius 0 or latitude 91.
Json circle(const char* name, double lat = 42.7, double lng = 23.3, double radius = 500)
{
    return Json{{"name", name}, {"type", "circle"}, {"coordinates", Json::array({Json{{"lat", lat}, {"lng", lng}}})},
        {"radius", radius}};
}

// The companies, their users and signed-in clients come from the base. The helpers here write
// straight through `seed`, past the rights that the tests check, and hand ids back as text, ready
// for the next query's parameters.
struct Companies : testing::GpsTestCompanies {
    Companies() : GpsTestCompanies(u"Fences"_s) {}

    // A stored GPS login of company A with an active link of `truckId` (the service role writes it).
    void linkTruck(const QString& truckId)
    {
        // The random part of the username gives each call a login of its own, so one test can link
        // two trucks of the company one after the other.
        const QString login = *seed.value(u"insert into public.gps_geofence_accounts (company_id, provider, label, username) "
                                          u"values ($1, 'range_gps', 'Range', 'fleet-' || gen_random_uuid()) returning id::text"_s,
            Json::array({companyA.toStdString()}));
        // The vehicle id '1001' is what the arrival sync later has to pass on when it asks the
        // registry for the truck's history.
        seed.exec(u"insert into public.gps_truck_provider_links (company_id, truck_id, provider_account_id, provider_vehicle_id) "
                  u"values ($1, $2, $3, '1001')"_s,
            Json::array({companyA.toStdString(), truckId.toStdString(), login.toStdString()}));
    }
    QString trip(const QString& company, const char* number)
    {
        return *seed.value(u"insert into public.trips (company_id, trip_number, status, truck_plate_number, activities) "
                           u"values ($1, $2, 'active', 'CA1234AB', '[]') returning id::text"_s,
            Json::array({company.toStdString(), number}));
    }
    // A work order of company A on truck A with `activities`.
    QString truckTrip(const char* number, const Json& activities)
    {
        // The activities travel as JSON text and are cast in the statement, so a test can store
        // stops with keys that the app's own model doesn't know.
        return *seed.value(u"insert into public.trips (company_id, trip_number, status, truck_id, truck_plate_number, "
                           u"activities) values ($1, $2, 'active', $3, 'CA1234AB', $4::jsonb) returning id::text"_s,
            Json::array({companyA.toStdString(), number, truckA.toStdString(), activities.dump()}));
    }
    // Runs any query with one id as its parameter and gives the first value as text, so counts are
    // compared with "0" or "2". No row gives an empty string, which matches none of the expected
    // counts.
    QString count(const char* sql, const QString& id)
    {
        return seed.value(QString::fromUtf8(sql), Json::array({id.toStdString()})).value_or(QString());
    }
};

// More geofences than one answer of the server holds (10,000 rows): the list and the live map's
// active ones get every one, newest first.
TEST(GeofencesBackend, EveryGeofenceIsReadPastOneAnswersRowLimit)
{
    Companies c;
    // now() is one fixed moment within the statement, so the rows lie exactly one second apart,
    // with Depot 1 the newest. Each third row is inactive: 10050 / 3 = 3350, which leaves the 6700
    // active ones expected below.
    c.seed.exec(u"insert into public.geofences (company_id, name, type, coordinates, radius, is_active, created_at) "
                u"select $1::uuid, 'Depot ' || g, 'circle', jsonb_build_array(jsonb_build_object('lat', 42, 'lng', 23)), 500, "
                u"g % 3 <> 0, now() - g * interval '1 second' from generate_series(1, 10050) g"_s,
        Json::array({c.companyA.toStdString()}));
    GeofenceRepository fences(*c.owner);
    const QList<Geofence> all = testing::runTask(fences.fetchGeofences(), 60s);
    ASSERT_EQ(all.size(), 10050);
    EXPECT_EQ(all.front().name, u"Depot 1"_s);
    EXPECT_EQ(all.back().name, u"Depot 10050"_s);
    // Comparing neighbours finds a break in the order where two partial answers were joined, which
    // the first and last names alone would miss. ASSERT stops at the first break instead of
    // reporting thousands.
    for (qsizetype i = 1; i < all.size(); ++i)
        ASSERT_GE(all[i - 1].createdAt->toUtc().microsSinceEpoch(), all[i].createdAt->toUtc().microsSinceEpoch()) << i;
    EXPECT_EQ(testing::runTask(fences.fetchActiveGeofences(), 60s).size(), 6700);
    EXPECT_TRUE(testing::runTask(GeofenceRepository(*c.ownerB).fetchGeofences(), 20s).isEmpty());
}

// One stored polygon with a link and a state row serves the whole test: first the refusals, then
// the other company's view, then the owner's edits and the delete. Later counts rest on what the
// earlier steps stored, so the order matters.
TEST(GeofencesBackend, RowsStayInTheCompanyAndOnlyOfficeMembersWriteThem)
{
    Companies c;
    GeofenceRepository ownerFences(*c.owner);
    Geofence drawn;
    drawn.name = u"Sofia depot"_s;
    drawn.type = GeofenceType::polygon;
    drawn.coordinates = {{{u"lat"_s, 42.0}, {u"lng"_s, 23.0}}, {{u"lat"_s, 42.1}, {u"lng"_s, 23.0}}, {{u"lat"_s, 42.1}, {u"lng"_s, 23.1}}};
    drawn.isActive = true;
    drawn.assignedTruckIds = {c.truckA};
    // The owner names their own user id as the sender. The same id sent by another member is
    // refused further down.
    drawn.alertSettings = GeofenceAlertSettings{.alertOnEnter = true, .emailNotification = true,
        .emailSenderUserId = c.ownerId, .notifyEmails = {u"ops@example.com"_s}};
    const Geofence stored = testing::runTask(ownerFences.createGeofence(drawn), 20s);
    EXPECT_FALSE(stored.id.isEmpty());
    EXPECT_EQ(stored.companyId, c.companyA);
    EXPECT_EQ(stored.coordinates, drawn.coordinates);
    EXPECT_EQ(stored.alertSettings, drawn.alertSettings);
    EXPECT_TRUE(stored.createdAt.has_value());

    const QString tripA = c.trip(c.companyA, "W-1");
    const QString tripB = c.trip(c.companyB, "W-B");
    // This row is accepted as it stands. The foreignLink and stamped copies each differ from it in
    // one field, so their refusals point to that field.
    const Json linkRow{{"trip_id", tripA.toStdString()}, {"geofence_id", stored.id.toStdString()},
        {"truck_id", c.truckA.toStdString()}, {"activity_type", "loading"}, {"activity_index", 0}};
    // An empty refusal means that the write went through; otherwise it holds the error code of the
    // backend.
    ASSERT_EQ(refusal(c.member->from(u"trip_geofence_links"_s).insert(linkRow)), QString());
    // The state row is seeded directly because members, the owner included, may not write this
    // table, as the last case of the table shows.
    c.seed.exec(u"insert into public.truck_geofence_state (truck_id, company_id, inside_geofence_ids) values ($1, $2, '{}')"_s,
        Json::array({c.truckA.toStdString(), c.companyA.toStdString()}));

    Json foreignTruck = circle("Foreign truck");
    foreignTruck["assigned_truck_ids"] = Json::array({c.truckB.toStdString()});
    Json otherSender = circle("Other sender");
    // The id is the owner's, but a plain member sends this row.
    otherSender["alert_settings"] = Json{{"emailSenderUserId", c.ownerId.toStdString()}};
    Json headerBreak = circle("Header break");
    headerBreak["alert_settings"] = Json{{"notifyEmails", Json::array({"a@example.com\r\nBcc: x@example.com"})}};
    Json tooMany = circle("Too many");
    tooMany["alert_settings"] = Json{{"notifyEmails", Json::array()}};
    for (int i = 0; i < 51; ++i)
        tooMany["alert_settings"]["notifyEmails"].push_back("r" + std::to_string(i) + "@example.com");
    Json twoPoints = circle("Two points");
    twoPoints["type"] = "polygon";
    // The circle's own centre is the first point and this is the second, one too few for a
    // polygon.
    twoPoints["coordinates"].push_back(Json{{"lat", 1}, {"lng", 1}});
    Json foreignLink = linkRow;
    foreignLink["trip_id"] = tripB.toStdString();
    Json stamped = linkRow;
    stamped["triggered_at"] = "2026-12-30T08:00:00Z";

    struct Case {
        const char* name;
        BackendClient* client;
        RestQuery query;
        const char* code; // "" for a success
    };
    // The codes are PostgreSQL's: 42501 for a missing right, 23503 for a broken reference, 23514
    // for a failed check. PGRST116 is PostgREST's answer when single() finds no row: the driver's
    // update is not refused but matches nothing, so it needs select() and single() to show up as
    // an error.
    const Case cases[] = {
        {"a member draws a circle", c.member.get(), c.member->from(u"geofences"_s).insert(circle("Member's")), ""},
        {"a driver may not", c.driver.get(), c.driver->from(u"geofences"_s).insert(circle("Driver's")), "42501"},
        {"another company's truck", c.owner.get(), c.owner->from(u"geofences"_s).insert(foreignTruck), "23503"},
        {"another member as the e-mail sender", c.member.get(), c.member->from(u"geofences"_s).insert(otherSender), "42501"},
        {"a recipient with a line break", c.owner.get(), c.owner->from(u"geofences"_s).insert(headerBreak), "23514"},
        {"51 recipients", c.owner.get(), c.owner->from(u"geofences"_s).insert(tooMany), "23514"},
        {"a circle without a radius", c.owner.get(), c.owner->from(u"geofences"_s).insert(circle("No radius", 42, 23, 0)), "23514"},
        {"a latitude out of range", c.owner.get(), c.owner->from(u"geofences"_s).insert(circle("Far", 91)), "23514"},
        {"a polygon of two points", c.owner.get(), c.owner->from(u"geofences"_s).insert(twoPoints), "23514"},
        {"a link to another company's work order", c.owner.get(), c.owner->from(u"trip_geofence_links"_s).insert(foreignLink), "42501"},
        {"a link written with its entry stamp", c.owner.get(), c.owner->from(u"trip_geofence_links"_s).insert(stamped), "42501"},
        {"the entry stamp changed", c.owner.get(),
            c.owner->from(u"trip_geofence_links"_s).update(Json{{"triggered_at", "2026-12-30T08:00:00Z"}}).eq(u"trip_id"_s, tripA),
            "42501"},
        {"a driver switches a geofence off", c.driver.get(),
            c.driver->from(u"geofences"_s).update(Json{{"is_active", false}}).eq(u"id"_s, stored.id).select(u"id"_s).single(),
            "PGRST116"},
        {"the state written by a member", c.owner.get(),
            c.owner->from(u"truck_geofence_state"_s).update(Json{{"inside_geofence_ids", Json::array()}}).eq(u"truck_id"_s, c.truckA),
            "42501"},
    };
    // Only the first case may store anything, and the list further down relies on it: it expects
    // the polygon and the member's circle and nothing else.
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        EXPECT_EQ(refusal(item.query), QString::fromLatin1(item.code));
    }

    // The other company sees none of it and changes nothing.
    EXPECT_EQ(run(c.ownerB->from(u"geofences"_s).select(u"id"_s)).size(), 0u);
    EXPECT_EQ(run(c.ownerB->from(u"trip_geofence_links"_s).select(u"id"_s)).size(), 0u);
    EXPECT_EQ(run(c.ownerB->from(u"truck_geofence_state"_s).select(u"truck_id"_s)).size(), 0u);
    GeofenceRepository foreignFences(*c.ownerB);
    // A read of a hidden geofence gives an empty result, while a write to it throws, so callers
    // have to handle the two differently.
    EXPECT_FALSE(testing::runTask(foreignFences.fetchGeofenceById(stored.id), 20s).has_value());
    EXPECT_THROW(testing::runTask(foreignFences.setGeofenceActive(stored.id, false), 20s), std::exception);
    // Row security deletes nothing for them, and the deletes say so.
    EXPECT_THROW(testing::runTask(foreignFences.deleteGeofences({stored.id}), 20s), StateError);
    EXPECT_THROW(testing::runTask(foreignFences.deleteGeofence(stored.id), 20s), StateError);
    // The company's own members read all three.
    EXPECT_EQ(run(c.driver->from(u"truck_geofence_state"_s).select(u"truck_id"_s)).size(), 1u);
    // Two rows show that none of the refused inserts left anything behind.
    const QList<Geofence> listed = testing::runTask(ownerFences.fetchGeofences(), 20s);
    ASSERT_EQ(listed.size(), 2);
    EXPECT_EQ(listed[0].name, u"Member's"_s); // newest first
    EXPECT_EQ(listed[1].id, stored.id);

    // Switched, edited and then deleted in one request with the member's circle.
    EXPECT_FALSE(testing::runTask(ownerFences.setGeofenceActive(stored.id, false), 20s).isActive);
    // The member's circle is the one still active: it was inserted without an active flag, so the
    // table's default switched it on.
    EXPECT_EQ(testing::runTask(ownerFences.fetchActiveGeofences(), 20s).size(), 1);
    Geofence renamed = stored;
    renamed.name = u"Sofia depot 2"_s;
    // `stored` was read before the switch-off and its copy still says active, so the flag is set
    // here to keep the edit from carrying the old state.
    renamed.isActive = false;
    EXPECT_EQ(testing::runTask(ownerFences.updateGeofence(renamed), 20s).name, u"Sofia depot 2"_s);
    testing::runTask(ownerFences.deleteGeofences({listed[0].id, stored.id}), 20s);
    EXPECT_EQ(testing::runTask(ownerFences.fetchGeofences(), 20s).size(), 0);
    // Deleting the geofences takes their links along; the work order itself was not deleted.
    EXPECT_EQ(c.count("select count(*) from public.trip_geofence_links where trip_id = $1::uuid", tripA), u"0"_s);
}

// A stop of the seeded work order.
TripActivity stop(TripActivityType type, const char* address, std::optional<double> lat)
{
    // The longitude is set only together with a latitude, so nullopt gives a stop with no position
    // at all.
    return testing::tripStop(type, address, Instant::fromUtcMicros(0), lat, lat ? std::optional<double>(23.3) : std::nullopt);
}

// One work order goes through its whole life here: no GPS link, first build, re-save, two rebuilds
// at once, a failed rebuild, a change of truck and completion. Each step starts from the set that
// the one before it left active.
TEST(GeofencesBackend, EachSaveRebuildsOneSetOfArrivalCirclesAndTheWorkOrderSwitchesThemOff)
{
    Companies c;
    testing::GpsModuleContainers containers(*c.owner, c.ownerId);
    ProviderContainer& account = *containers.account;
    const std::shared_ptr<WorkOrderArrivalGeofences> geofences = account.read(workOrderArrivalGeofencesPoint);
    ASSERT_TRUE(geofences);

    Trip trip;
    trip.id = c.trip(c.companyA, "W-7");
    trip.tripNumber = u"W-7"_s;
    trip.status = u"active"_s;
    // The spaces around the id are deliberate: the link must still be found and the circles must
    // carry the plain id, as the check of `trucks` shows.
    trip.truckId = u" %1 "_s.arg(c.truckA);
    // Of these four stops only the first and the last get a circle: the second has no position,
    // and a custom stop is neither a loading nor an unloading. The links keep the stop's place in
    // this list, so their indexes are 0 and 3, not 0 and 1.
    trip.activities = {stop(TripActivityType::loading, "Sofia, Bulgaria", 42.7),
        stop(TripActivityType::loading, "No position", std::nullopt), stop(TripActivityType::custom, "Customs", 42.8),
        stop(TripActivityType::unloading, "Plovdiv", 42.1)};
    // A sender and a recipient are filled in although e-mail is off, so that the test can see them
    // dropped from the circles.
    trip.arrivalGeofenceSettings = TripArrivalGeofenceSettings{.enabled = true, .loading = true, .unloading = true,
        .pushNotification = true, .emailNotification = false, .notifyEmails = {u"kept@example.com"_s},
        .emailSenderUserId = c.ownerId, .radiusMeters = 1500};
    // A circle counts only while both its link and the geofence itself are on, so switching off
    // either one takes it out of the count.
    const QString activeLinks = u"select count(*) from public.trip_geofence_links l join public.geofences g "
                                u"on g.id = l.geofence_id where l.trip_id = $1::uuid and l.is_active and g.is_active"_s;
    const auto active = [&] { return c.seed.value(activeLinks, Json::array({trip.id.toStdString()})).value_or(QString()); };
    QList<QString> messages;
    // The save reports trouble through the callback and not by throwing: runTask would pass an
    // exception on and end the test, whereas the failed rebuild below arrives as a message.
    const auto save = [&](const Trip& saved) {
        testing::runTask(syncArrivalGeofencesAfterSave(account, saved, Language::english,
                             [&](const QString& text) { messages.append(text); }),
            20s);
    };

    // Without an active GPS link the save says so and builds nothing.
    save(trip);
    EXPECT_EQ(messages, QList<QString>{kArrivalGeofencesRemovedForMissingLink.english()});
    EXPECT_EQ(active(), u"0"_s);

    // The same work order is saved again after this, so the link alone makes the difference
    // between the message above and a silent build.
    c.linkTruck(c.truckA);
    messages.clear();
    save(trip);
    EXPECT_TRUE(messages.isEmpty());
    // The values come back as text, hence "0" and "1500" below, the truck array in braces, and
    // alert settings that have to be parsed. Sorting by the stop's index makes built[0] the
    // loading and built[1] the unloading.
    const Json built = c.seed.rows(
        u"select g.name, g.radius, g.assigned_truck_ids::text[] as trucks, g.alert_settings, l.activity_index, l.activity_type "
        u"from public.trip_geofence_links l join public.geofences g on g.id = l.geofence_id "
        u"where l.trip_id = $1::uuid and l.is_active order by l.activity_index"_s,
        Json::array({trip.id.toStdString()}));
    ASSERT_EQ(built.size(), 2u) << built.dump();
    // The name is made of the work order's number, the kind of stop with its count within that
    // kind, and the address up to the comma: "Sofia, Bulgaria" becomes "Sofia".
    EXPECT_EQ(built[0]["name"], "WO W-7 \u2022 Loading 1 \u2022 Sofia");
    EXPECT_EQ(built[0]["activity_index"], "0");
    EXPECT_EQ(built[1]["name"], "WO W-7 \u2022 Unloading 1 \u2022 Plovdiv");
    EXPECT_EQ(built[1]["activity_index"], "3");
    EXPECT_EQ(built[1]["activity_type"], "unloading");
    EXPECT_EQ(built[0]["radius"], "1500");
    EXPECT_EQ(built[0]["trucks"], "{" + c.truckA.toStdString() + "}");
    // E-mail off: no sender and no recipients go with the circles.
    const Json alerts = Json::parse(built[0]["alert_settings"].get<std::string>());
    EXPECT_EQ(alerts["alertOnExit"], false);
    EXPECT_TRUE(alerts["emailSenderUserId"].is_null());
    EXPECT_EQ(alerts["notifyEmails"], Json::array());

    // A re-save replaces the set; two rebuilds at once leave one set.
    save(trip);
    // If the re-save added a set instead of replacing the old one, this would be 4.
    EXPECT_EQ(active(), u"2"_s);
    // A QCoro task starts running when it is called, so both rebuilds are under way before the
    // first one is awaited.
    auto first = geofences->syncArrivalGeofences(trip);
    auto second = geofences->syncArrivalGeofences(trip);
    testing::runTask(std::move(first), 20s);
    testing::runTask(std::move(second), 20s);
    EXPECT_EQ(active(), u"2"_s);
    // Counting the geofences without their links also finds a circle from an earlier set that
    // stayed on after its link was gone.
    EXPECT_EQ(c.count("select count(*) from public.geofences where company_id = $1::uuid and is_active", c.companyA), u"2"_s);

    // A failure of the backend leaves the set before; the save says why.
    c.seed.fault({{"kind", "error"}, {"method", "POST"}, {"path", "/rest/v1/rpc/rebuild_trip_arrival_geofences"}, {"status", 503},
        {"code", "XX000"}, {"message", "rebuild down"}, {"times", 1}});
    messages.clear();
    save(trip);
    c.seed.clearFaults();
    ASSERT_EQ(messages.size(), 1);
    // Only the start is compared, because the reason for the failure follows the fixed text.
    EXPECT_TRUE(messages[0].startsWith(kArrivalGeofenceSyncFailed.english()));
    // The rebuild failed as a whole, so the two circles of the last good set still watch the
    // stops.
    EXPECT_EQ(active(), u"2"_s);

    // A quick edit of the truck in the detail view rebuilds the set from the stored work order,
    // silently, around the new truck.
    c.linkTruck(c.truckA2);
    // So far the stops and the alert settings existed only in the Trip object; the seeded row has
    // an empty list. The quick edit works from the stored work order, so they have to be written
    // there first or it would have nothing to build from.
    Json storedStops = Json::array();
    for (const TripActivity& a : trip.activities)
        storedStops.push_back(tripActivityToJson(a));
    c.seed.exec(u"update public.trips set activities = $2::jsonb, arrival_geofence_settings = $3::jsonb where id = $1::uuid"_s,
        Json::array({trip.id.toStdString(), storedStops.dump(), arrivalGeofenceSettingsToJson(*trip.arrivalGeofenceSettings).dump()}));
    TripsRepository& trips = account.read(tripsRepositoryProvider);
    const std::optional<Trip> opened = testing::runTask(trips.fetchTrip(trip.id, true), 20s);
    ASSERT_TRUE(opened);
    // The work order as it was opened stays untouched, because the save takes both it and the
    // edited copy.
    Trip edited = *opened;
    edited.truckId = c.truckA2;
    edited.truckPlateNumber = u"CA5555AB"_s;
    const Trip quick = testing::runTask(
        account.read(tripControllerProvider).saveQuickEdit(*opened, edited, std::nullopt, std::nullopt), 20s);
    EXPECT_EQ(quick.truckId, c.truckA2);
    EXPECT_EQ(active(), u"2"_s);
    // Both active circles belong to the new truck, so together with the count above none is left
    // on for the old one.
    EXPECT_EQ(c.count("select count(*) from public.geofences where is_active and assigned_truck_ids = array[$1::uuid]", c.truckA2),
        u"2"_s);
    trip = quick;

    // Completing the work order through the repository switches its circles off.
    testing::runTask(trips.updateTripStatus(trip.id, u"completed"_s), 20s);
    // Nothing here calls the geofence service: the status change through the repository is enough
    // to switch the set off.
    EXPECT_EQ(active(), u"0"_s);
    EXPECT_EQ(c.count("select count(*) from public.geofences where company_id = $1::uuid and is_active", c.companyA), u"0"_s);
}

// The account ends while a work order's arrival geofences are rebuilt or switched off and the
// backend's answer then comes: the caller gets the answer and the backend holds the change.
TEST(GeofencesBackend, AnArrivalGeofenceChangeWhoseAccountEndedWhileItWaitedStillEnds)
{
    Companies c;
    c.linkTruck(c.truckA);
    // The client built on held.http() sends its requests through this object, so a chosen path can
    // be kept waiting. The clients of the base don't go through it, hence the separate member
    // signed in below.
    testing::HeldRequests held;
    const std::unique_ptr<BackendClient> client = testing::newBackendClient(held.http());
    const QString userId = c.seed.signInMember(*client, c.companyA, u"fences-ended"_s);
    Trip trip;
    trip.id = c.trip(c.companyA, "W-8");
    trip.tripNumber = u"W-8"_s;
    trip.status = u"active"_s;
    trip.truckId = c.truckA;
    trip.activities = {stop(TripActivityType::loading, "Sofia, Bulgaria", 42.7), stop(TripActivityType::unloading, "Plovdiv", 42.1)};
    trip.arrivalGeofenceSettings = TripArrivalGeofenceSettings{.enabled = true, .loading = true, .unloading = true,
        .pushNotification = true, .emailNotification = false, .notifyEmails = {}, .emailSenderUserId = std::nullopt,
        .radiusMeters = 1500};
    const auto active = [&] {
        return c.count("select count(*) from public.trip_geofence_links l join public.geofences g on g.id = l.geofence_id "
                       "where l.trip_id = $1::uuid and l.is_active and g.is_active",
            trip.id);
    };
    // Both actions return a short text, so a rebuild and a switch-off fit the same Case. They
    // capture nothing and take the work order by value: a coroutine keeps its parameters, but not
    // the captures of the lambda that started it.
    const auto rebuild = [](WorkOrderArrivalGeofences& geofences, Trip trip) -> QCoro::Task<QString> {
        const ArrivalGeofenceSyncResult result = co_await geofences.syncArrivalGeofences(std::move(trip));
        co_return u"built %1"_s.arg(result.built);
    };
    const auto switchOff = [](WorkOrderArrivalGeofences& geofences, Trip trip) -> QCoro::Task<QString> {
        const int ended = co_await geofences.deactivateTripGeofences(trip.id);
        co_return u"ended %1"_s.arg(ended);
    };
    struct Case {
        const char* what;
        testing::HeldRequest held;
        std::function<QCoro::Task<QString>(WorkOrderArrivalGeofences&, Trip)> act;
        QString ended;
        QString activeAfter;
    };
    // The order matters. Each rebuild leaves two active circles, the second replacing those of the
    // first, and the switch-off then has exactly these two to end: "ended 2", with 0 left.
    const QList<Case> cases{
        {"a rebuild waiting for the truck's link", {{}, u"/rest/v1/gps_truck_provider_links"_s}, rebuild, u"built 2"_s, u"2"_s},
        {"a rebuild waiting for the new set", {{}, u"/rest/v1/rpc/rebuild_trip_arrival_geofences"_s}, rebuild, u"built 2"_s, u"2"_s},
        {"a switch-off", {{}, u"/rest/v1/rpc/deactivate_trip_arrival_geofences"_s}, switchOff, u"ended 2"_s, u"0"_s},
    };
    for (const Case& one : cases) {
        // Each case ends its account, so each needs containers of its own.
        testing::GpsModuleContainers containers(*client, userId);
        // The first function starts the work, which stops at the held path; the second ends the
        // account by destroying its container while the request is open. The returned text is what
        // the caller got once the answer came.
        const QString ended = held.endWhileHeld(one.held,
            [&] { return one.act(*containers.account->read(workOrderArrivalGeofencesPoint), trip); },
            [&] { containers.account.reset(); });
        EXPECT_EQ(ended, one.ended) << one.what;
        // The count is read from the database, so it proves the change itself and not just the
        // answer to the caller.
        EXPECT_EQ(active(), one.activeAfter) << one.what;
    }
}

// Three fixed stops around `now`: a loading 3 h ago, an unloading 1 h ago (where the truck stays)
// and an unloading in 5 h.
Json stopsAroundTheStay(Instant now)
{
    const auto stopAt = [&](TripActivityType type, double lat, std::int64_t hoursFromNow) {
        TripActivity a = stop(type, "Stop", lat);
        // This puts the three stops at longitudes 23.0, 23.5 and 24.0; the second, at 42.5 / 23.5,
        // is where the history points below lie.
        a.lng = lat - 19;
        a.dateTime = Instant::fromLocalMicros(now.addSecs(hoursFromNow * 3600).microsSinceEpoch());
        a.timeType = TimeType::fixed;
        return tripActivityToJson(a);
    };
    // The stops are half a degree of latitude apart, more than 50 km, so a stay at the second one
    // can't be taken for a stay at either of the others.
    return Json::array({stopAt(TripActivityType::loading, 42.0, -3), stopAt(TripActivityType::unloading, 42.5, -1),
        stopAt(TripActivityType::unloading, 43.0, 5)});
}

// Ten minutes at the second stop from `from` on.
QList<GpsHistoryPoint> stayAtTheSecondStop(Instant from)
{
    QList<GpsHistoryPoint> points;
    // Both ends are included: eleven points, one a minute, span the full ten minutes.
    for (int minute = 0; minute <= 10; ++minute) {
        GpsHistoryPoint point;
        point.happens = from.addSecs(60 * minute);
        // 0.0005 degrees of latitude is about 55 m, so the truck stands near the stop but not
        // exactly on it.
        point.position = LatLng{42.5005, 23.5};
        points.append(point);
    }
    return points;
}

// The stay, once the test lets the history go (held at "history").
QCoro::Task<QList<GpsHistoryPoint>> stayAfter(std::shared_ptr<testing::StepGate> gate, Instant from)
{
    // The step passes at once unless a test has set the gate's `holding` to "history". The gate
    // and the start time are parameters by value, so they last as long as this coroutine waits.
    co_await testing::passStep(gate, u"history"_s);
    co_return stayAtTheSecondStop(from);
}

// The truck's GPS history as the registry would give it: a ten-minute stay at the second stop.
class StayingTruck final : public GpsAccountRegistry {
public:
    explicit StayingTruck(Instant from) : m_from(from) {}
    // A client is there from the start, so the sync can go straight to the history and the sign-in
    // has nothing to do.
    bool hasClientForAccount(const QString&) const override { return true; }
    QCoro::Task<void> signInRememberedAccounts() override { co_return; }
    QCoro::Task<QList<GpsHistoryPoint>> history(QString, QString vehicle, Instant, Instant) override
    {
        // The call and its vehicle are noted before the gate can hold the answer, so `calls` is
        // already 1 while a test keeps the history waiting. The account and the time range asked
        // for are ignored.
        ++calls;
        vehicles.append(vehicle);
        return stayAfter(gate, m_from);
    }
    int calls = 0;
    QStringList vehicles;
    std::shared_ptr<testing::StepGate> gate = std::make_shared<testing::StepGate>();

private:
    Instant m_from;
};

// Company A's truck linked to a GPS login, the owner's account, its work orders and the time now.
struct LinkedTruckAccount : Companies {
    // The members below are set up before this body runs, so the truck is linked only after the
    // containers exist.
    LinkedTruckAccount() { linkTruck(truckA); }
    testing::GpsModuleContainers containers{*owner, ownerId};
    // This reads from `containers`, so it has to be declared after it: members are initialised in
    // the order of their declaration.
    TripsRepository& trips = containers.account->read(tripsRepositoryProvider);
    // One moment is kept for the whole test, so that the stops, the stamp and the stay are all
    // measured from the same point and can be compared exactly.
    const Instant now = testing::systemClock().now().toUtc();
};

// The first stop has only a geofence entry stamp, two hours old, and the second only a stay in the
// GPS history, from 70 to 60 minutes ago. One sync has to use both sources, write the work order
// once and tell the coordinator's callback.
TEST(GeofencesBackend, TheArrivalSyncAppliesTheStampCompletesFromAStayAndRunsOncePerRevision)
{
    LinkedTruckAccount c;
    TripsRepository& trips = c.trips;
    const Instant now = c.now;
    Json activities = stopsAroundTheStay(now);
    // The app's model doesn't have this key, so it survives only if the sync writes into the
    // stored stop and doesn't replace it with its own version.
    activities[0]["kept_by_the_driver_app"] = "yes";
    const QString tripId = c.truckTrip("W-9", activities);
    // The circle lies on the first stop (42 / 23). Both links below share it, and their
    // activity_index tells which stop each stands for.
    const QString geofence = *c.seed.value(u"insert into public.geofences (company_id, name, type, coordinates, radius) values "
                                           u"($1, 'Arrival', 'circle', '[{\"lat\": 42, \"lng\": 23}]', 2000) returning id::text"_s,
        Json::array({c.companyA.toStdString()}));
    const Instant stamp = now.addSecs(-2 * 3600);
    // Only the link of stop 0 gets the stamp. Stop 1 has an unstamped link, so its arrival can
    // come only from the history.
    for (int index : {0, 1}) {
        c.seed.exec(u"insert into public.trip_geofence_links (company_id, trip_id, geofence_id, truck_id, activity_type, activity_index, "
                    u"triggered_at) values ($1, $2, $3, $4, 'unloading', $5, $6)"_s,
            Json::array({c.companyA.toStdString(), tripId.toStdString(), geofence.toStdString(), c.truckA.toStdString(), index,
                index == 0 ? Json(stamp.toIsoUtc().toStdString()) : Json()}));
    }

    StayingTruck registry(now.addSecs(-70 * 60));
    auto service = std::make_shared<TripArrivalSyncService>(*c.owner, trips, registry, testing::systemClock());
    int changes = 0;
    // syncTripOnce gives the test nothing to await, so this callback is how it learns that the
    // work order was changed.
    TripArrivalSyncCoordinator coordinator(service, [&changes] { ++changes; });
    const Trip read = *testing::runTask(trips.fetchTrip(tripId, true), 20s);
    coordinator.syncTripOnce(read);
    coordinator.syncTripOnce(read); // joins the run in flight
    ASSERT_TRUE(testing::waitUntil([&] { return changes == 1; }));
    coordinator.syncTripOnce(read); // this revision is done
    // Three calls for the same revision led to one read of the history.
    EXPECT_EQ(registry.calls, 1);
    EXPECT_EQ(registry.vehicles, QStringList{u"1001"_s});

    const Trip stored = *testing::runTask(trips.fetchTrip(tripId, true), 20s);
    // Two of the three stops are done and one is still open, so the work order has left "active"
    // but is not completed.
    EXPECT_EQ(stored.status, u"in_progress"_s);
    ASSERT_EQ(stored.activities.size(), 3);
    const TripActivity& first = stored.activities[0];
    const TripActivity& second = stored.activities[1];
    // The arrival keeps the moment of the stamp, two hours ago, although the stop is marked as
    // completed only later.
    EXPECT_EQ(first.confirmedArrivalAt, stamp);
    EXPECT_EQ(first.arrivalConfirmationSource, TripArrivalConfirmationSource::geofence);
    // Completed with the second stop, at its completion moment: five minutes into the stay.
    const Instant completion = now.addSecs(-70 * 60 + 5 * 60);
    // The first stop has no stay of its own in the history. It is closed because a later stop was
    // completed, and takes that moment: 70 - 5 = 65 minutes ago.
    EXPECT_TRUE(first.isCompleted);
    EXPECT_EQ(first.completedAt, completion);
    EXPECT_TRUE(second.isCompleted);
    EXPECT_EQ(second.completedAt, completion);
    // The entry is the first point of the stay, five minutes before the completion.
    EXPECT_EQ(second.enteredGeofenceAt, now.addSecs(-70 * 60));
    EXPECT_EQ(second.arrivalConfirmationSource, TripArrivalConfirmationSource::history);
    EXPECT_FALSE(second.gpsCompletionPending);
    // The stop planned in five hours comes after the completed one, and completion spreads only to
    // earlier stops.
    EXPECT_FALSE(stored.activities[2].isCompleted);
    // The write moved the revision on, which makes `read` outdated; the conflict at the end of the
    // test depends on that.
    EXPECT_GT(stored.updatedAt, read.updatedAt);
    // The stored stop's own keys stay; only the second stop's link went off.
    EXPECT_EQ(c.seed.value(u"select activities -> 0 ->> 'kept_by_the_driver_app' from public.trips where id = $1"_s,
                  Json::array({tripId.toStdString()})),
        u"yes"_s);
    EXPECT_EQ(c.seed.value(u"select string_agg(activity_index || ':' || is_active, ',' order by activity_index) "
                           u"from public.trip_geofence_links where trip_id = $1"_s,
                  Json::array({tripId.toStdString()})),
        u"0:true,1:false"_s);

    // A write under the old revision is a conflict; nothing changes.
    EXPECT_THROW(testing::runTask(trips.writeTripActivityCompletion(read.activities, u"active"_s, read), 20s), RevisionConflictError);
}

// The registry of a user whose client for the truck's GPS login is not signed in (its account is
// another of this user's, or it signed out): a sign-in of the remembered accounts brings none.
class NoClientForTheLogin final : public GpsAccountRegistry {
public:
    // The answer stays false even after the sign-in below, so the sync has to ask again instead of
    // assuming that the sign-in helped.
    bool hasClientForAccount(const QString&) const override { return false; }
    QCoro::Task<void> signInRememberedAccounts() override
    {
        ++signIns;
        co_return;
    }
    QCoro::Task<QList<GpsHistoryPoint>> history(QString, QString, Instant, Instant) override
    {
        ++calls;
        // A sync that asked for the history anyway would run into this error as well as raise the
        // count.
        throw std::runtime_error("Not authenticated");
    }
    int signIns = 0;
    int calls = 0;
};

// Without a signed-in client of the link's login the history is not used: the geofence's entry
// stamp still confirms the arrival, and the sync does not fail.
TEST(GeofencesBackend, AnArrivalSyncWithoutAClientOfTheLoginTakesTheEntryStampWithoutHistory)
{
    LinkedTruckAccount c;
    // The stops are the same as in the test with a history, so the different outcome comes from
    // the registry alone.
    const QString tripId = c.truckTrip("W-11", stopsAroundTheStay(c.now));
    const QString geofence = *c.seed.value(u"insert into public.geofences (company_id, name, type, coordinates, radius) values "
                                           u"($1, 'Arrival', 'circle', '[{\"lat\": 42, \"lng\": 23}]', 2000) returning id::text"_s,
        Json::array({c.companyA.toStdString()}));
    const Instant stamp = c.now.addSecs(-2 * 3600);
    // The link of the first stop carries the entry stamp, the only evidence of an arrival that
    // this sync can use.
    c.seed.exec(u"insert into public.trip_geofence_links (company_id, trip_id, geofence_id, truck_id, activity_type, activity_index, "
                u"triggered_at) values ($1, $2, $3, $4, 'loading', 0, $5)"_s,
        Json::array({c.companyA.toStdString(), tripId.toStdString(), geofence.toStdString(), c.truckA.toStdString(),
            stamp.toIsoUtc().toStdString()}));
    const Trip read = *testing::runTask(c.trips.fetchTrip(tripId, true), 20s);

    NoClientForTheLogin registry;
    TripArrivalSyncService service(*c.owner, c.trips, registry, testing::systemClock());
    // The service is called directly, without the coordinator, so an exception would reach the
    // test and the stored work order comes back as the result.
    const Trip stored = testing::runTask(service.syncTripArrivalsFromGps(read), 20s);
    EXPECT_EQ(registry.signIns, 1) << "the remembered accounts are signed in once";
    EXPECT_EQ(registry.calls, 0) << "no history without a signed-in client";
    ASSERT_EQ(stored.activities.size(), 3);
    EXPECT_EQ(stored.activities[0].confirmedArrivalAt, stamp);
    EXPECT_EQ(stored.activities[0].arrivalConfirmationSource, TripArrivalConfirmationSource::geofence);
    // A stamp confirms the arrival but doesn't complete the stop. In the test with a history the
    // same stop was completed only through the stay at the one after it.
    EXPECT_FALSE(stored.activities[0].isCompleted);
}

// The stay at the second stop, as the registry gives it once the test lets the history go.
// The account a sync follows ends while the truck's history is read; the history then comes: the
// sync fails with OwnerGoneError and writes nothing into the work order.
TEST(GeofencesBackend, AnArrivalSyncWhoseAccountEndedWhileTheHistoryWasReadWritesNothing)
{
    LinkedTruckAccount c;
    const QString tripId = c.truckTrip("W-10", stopsAroundTheStay(c.now));
    const Trip read = *testing::runTask(c.trips.fetchTrip(tripId, true), 20s);

    StayingTruck registry(c.now.addSecs(-70 * 60));
    // The gate has to be closed before the sync starts, or the history would come at once and the
    // account couldn't end in the middle of the read.
    registry.gate->holding = u"history"_s;
    AsyncGuard account;
    TripArrivalSyncService service(*c.owner, c.trips, registry, testing::systemClock());
    // The service holds a ticket of the guard, and advance() below makes that ticket outdated,
    // which stands for the end of the account.
    service.followOwner(account.ticket());
    bool gone = false;
    // The lambda is a temporary that is gone after this statement, so the task and the flag are
    // passed as parameters, which the coroutine keeps. Only OwnerGoneError is caught; any other
    // error goes on to runTask and fails the test.
    auto syncing = [](QCoro::Task<Trip> task, bool* gone) -> QCoro::Task<void> {
        try {
            co_await std::move(task);
        } catch (const OwnerGoneError&) {
            *gone = true;
        }
    }(service.syncTripArrivalsFromGps(read), &gone);
    // Waiting for the sync to reach the gate makes sure that the account ends during the history
    // read and not before it.
    ASSERT_TRUE(testing::waitUntil([&] { return registry.gate->waiting == 1; }));
    // The account must end before the history is let go. The other way round, the sync could carry
    // on as for a living account and write the stay.
    account.advance();
    registry.gate->letGo();
    testing::runTask(std::move(syncing), 20s);
    EXPECT_TRUE(gone);
    // The history was asked for once, so the sync stopped after the read and not before it.
    EXPECT_EQ(registry.calls, 1);
    // The same stops and the same stay turned the status to "in_progress" in the earlier test;
    // here it is still the seeded value.
    EXPECT_EQ(c.count("select status from public.trips where id = $1::uuid", tripId), u"active"_s);
}

} // namespace
} // namespace quorvane
