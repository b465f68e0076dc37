// The geofences' own rules: the row form of a geofence and of a stop's link, the short place in
// an arrival geofence's name, and which stops of a work order get an arrival geofence, numbered
// within their kind.

#include "gps/geofences/GeofenceRepository.h"
#include "gps/geofences/TripArrivalGeofences.h"
#include "gps/geofences/TripArrivalSync.h"
#include "core/models/RecordJson.h"
#include "core/runtime/AppErrors.h"
#include "core/util/SofiaTime.h"
#include "domain/tests/catalogue/TripStops.h"
#include "testing/LocalTimeZone.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;

// The name takes the first part between commas that is not blank, trimmed. With no such part the
// whole address is trimmed instead, so "  ,  , " gives ",  ,", and an empty address stays empty.
TEST(GeofenceRules, ShortAddressTakesTheFirstPartAndCutsAfterFortyCharacters)
{
    // The two sides of the limit: 40 characters stay whole, while 41 are cut to 37 and three dots,
    // which makes 40 again.
    const QString forty(40, u'a');
    const QString fortyOne(41, u'b');
    const struct {
        QString address;
        QString expected;
    } cases[] = {
        {u" , Sofia Ring Mall ,Bulgaria"_s, u"Sofia Ring Mall"_s},
        {forty, forty},
        {fortyOne, QString(37, u'b') + u"..."_s},
        {u"  ,  , "_s, u",  ,"_s},
        {u""_s, u""_s},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.address.toStdString());
        EXPECT_EQ(shortAddressForGeofenceName(item.address), item.expected);
    }
}

// A stop of the given kind, placed at 42.0, 23.0 unless `located` is false. The address is set
// either way, so a test can show that the position, not the address, decides whether a stop gets a
// geofence.
TripActivity stop(TripActivityType type, const char* address, bool located = true)
{
    if (!located)
        return testing::tripStop(type, address);
    return testing::tripStop(type, address, {}, 42.0, 23.0);
}

// A plan keeps the stop's index in the whole list, while the number in its name counts the chosen
// stops of its kind. In the first case the custom stop at index 1 gets no plan, so the loading at
// index 2 is "Loading 2" and the unloading at index 3 is "Unloading 1".
TEST(GeofenceRules, ArrivalStopsAreChosenByKindAndNumberedWithinIt)
{
    using T = TripActivityType;
    const TripArrivalGeofenceSettings all{.enabled = true, .loading = true, .midpoint = true, .unloading = true};
    TripArrivalGeofenceSettings noLoading = all;
    noLoading.loading = false;
    // Loading and midpoint are left at their defaults. The last case has a loading stop that gets
    // no plan, so loading has to be off unless it is asked for.
    TripArrivalGeofenceSettings onlyUnloading{.enabled = true, .unloading = true};
    const struct {
        const char* name;
        QList<TripActivity> stops;
        TripArrivalGeofenceSettings settings;
        QList<std::pair<int, QString>> expected; // index, name
    } cases[] = {
        {"two loadings, an unloading and a custom stop",
            {stop(T::loading, "Sofia"), stop(T::custom, "Customs"), stop(T::loading, "Pernik, BG"), stop(T::unloading, "Varna")},
            all,
            {{0, u"WO 12 \u2022 Loading 1 \u2022 Sofia"_s}, {2, u"WO 12 \u2022 Loading 2 \u2022 Pernik"_s},
                {3, u"WO 12 \u2022 Unloading 1 \u2022 Varna"_s}}},
        {"a stop without a position uses up no number",
            {stop(T::loading, "Nowhere", false), stop(T::loading, "Sofia"), stop(T::midpoint, "Ruse")}, all,
            {{1, u"WO 12 \u2022 Loading 1 \u2022 Sofia"_s}, {2, u"WO 12 \u2022 Midpoint 1 \u2022 Ruse"_s}}},
        {"loading off leaves the unloading numbers", {stop(T::loading, "Sofia"), stop(T::unloading, "Varna")}, noLoading,
            {{1, u"WO 12 \u2022 Unloading 1 \u2022 Varna"_s}}},
        {"only unloading chosen", {stop(T::loading, "Sofia"), stop(T::unloading, "Varna"), stop(T::unloading, "Burgas")},
            onlyUnloading,
            {{1, u"WO 12 \u2022 Unloading 1 \u2022 Varna"_s}, {2, u"WO 12 \u2022 Unloading 2 \u2022 Burgas"_s}}},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        Trip trip;
        trip.tripNumber = u"12"_s;
        trip.activities = item.stops;
        const QList<ArrivalGeofencePlan> plans = selectArrivalGeofenceStops(trip, item.settings);
        // Index and name are gathered into pairs so that one comparison covers the choice, the
        // order and the numbering.
        QList<std::pair<int, QString>> got;
        for (const ArrivalGeofencePlan& plan : plans)
            got.append({plan.activityIndex, plan.name});
        EXPECT_EQ(got, item.expected);
    }
    Trip trip;
    trip.tripNumber = u"12"_s;
    trip.activities = {stop(T::unloading, "Varna")};
    // The description names the kind in small letters and counts like the name does.
    EXPECT_EQ(selectArrivalGeofenceStops(trip, all).at(0).description, u"Order arrival geofence for work order 12 unloading stop 1"_s);
}

// The same stop and settings are turned into JSON twice, with e-mail on and then off. The sender
// and recipients stay in the settings both times; it is the e-mail switch that decides whether
// they reach the plan.
TEST(GeofenceRules, PlansCarryTheSendersAndRecipientsOnlyWithEmailOn)
{
    Trip trip;
    trip.tripNumber = u"5"_s;
    trip.activities = {stop(TripActivityType::loading, "Sofia")};
    TripArrivalGeofenceSettings settings{.enabled = true, .loading = true, .pushNotification = false, .emailNotification = true,
        .notifyEmails = {u"a@example.com"_s}, .emailSenderUserId = u"user-1"_s, .radiusMeters = 900};
    const Json withEmail = arrivalGeofencePlansJson(selectArrivalGeofenceStops(trip, settings), settings, u"truck-1"_s);
    // Stops the test when the list is not of one plan, because the checks below index into it.
    ASSERT_EQ(withEmail.size(), 1u);
    EXPECT_EQ(withEmail[0]["radius"], 900.0);
    EXPECT_EQ(withEmail[0]["truck_id"], "truck-1");
    EXPECT_EQ(withEmail[0]["activity_type"], "loading");
    EXPECT_EQ(withEmail[0]["alert_settings"]["emailSenderUserId"], "user-1");
    EXPECT_EQ(withEmail[0]["alert_settings"]["notifyEmails"], Json::array({"a@example.com"}));
    EXPECT_EQ(withEmail[0]["alert_settings"]["pushNotification"], false);
    settings.emailNotification = false;
    const Json without = arrivalGeofencePlansJson(selectArrivalGeofenceStops(trip, settings), settings, u"truck-1"_s);
    // With e-mail off the sender is null but the recipients are an empty list, so a reader of the
    // plan still finds a list there.
    EXPECT_TRUE(without[0]["alert_settings"]["emailSenderUserId"].is_null());
    EXPECT_EQ(without[0]["alert_settings"]["notifyEmails"], Json::array());
}

// Reads a row through the same record conversion for every test here; a row it refuses comes out
// as an ArgumentError.
Geofence readGeofence(const Json& row)
{
    return records::fromJson<Geofence>(row);
}

// Each column of a geofence row reads on its own: a value of another type than its own is its
// default (active, no radius, no alerts, only the texts of a list), and the alert options'
// missing ones theirs; only the id, name, type and points fail the row, each with its message.
TEST(GeofenceRules, GeofenceRowColumnsReadTheirDefaultsAndTheRequiredOnesFail)
{
    // The least a row can hold. A point may be an empty object and then reads as an empty map, and
    // the whole number 1 reads as 1.0.
    const Json base = Json::parse(R"({"id": "g1", "name": "Depot", "type": "polygon", "coordinates": [{}, {"lat": 1, "lng": 2.5}]})");
    const Geofence plain = readGeofence(base);
    EXPECT_EQ(plain.type, GeofenceType::polygon);
    EXPECT_EQ(plain.coordinates, (QList<QMap<QString, double>>{{}, {{u"lat"_s, 1.0}, {u"lng"_s, 2.5}}}));
    EXPECT_TRUE(plain.isActive);
    EXPECT_EQ(plain.radius, std::nullopt);

    // update() replaces whole top-level keys, so the required columns of the base stay good and
    // the optional ones are spoiled. Two of them, updated_at and parts of alert_settings, hold
    // proper values to show that a bad neighbour does not harm them.
    Json odd = base;
    odd.update(Json::parse(R"({"radius": "300", "description": 5, "is_active": "no", "assigned_truck_ids": ["a", 5, null, "b"],
        "assigned_driver_ids": "d1", "company_id": 7, "created_at": "soon", "updated_at": "2026-12-30T06:00:00Z",
        "alert_settings": {"alertOnEnter": false, "alertOnExit": "no", "emailNotification": true, "emailSenderUserId": 5,
            "webhookUrl": "https://hook.example", "notifyEmails": ["a@example.com", 1], "other": true}})"));
    const Geofence read = readGeofence(odd);
    // The text "300" is not turned into a number, and "no" is not taken for false: a value of the
    // wrong type counts as absent.
    EXPECT_EQ(read.radius, std::nullopt);
    EXPECT_EQ(read.description, std::nullopt);
    EXPECT_TRUE(read.isActive);
    EXPECT_EQ(read.assignedTruckIds, (QList<QString>{u"a"_s, u"b"_s}));
    EXPECT_TRUE(read.assignedDriverIds.isEmpty());
    EXPECT_EQ(read.companyId, std::nullopt);
    EXPECT_EQ(read.createdAt, std::nullopt);
    EXPECT_EQ(read.updatedAt, Instant::parseIso(u"2026-12-30T06:00:00Z"_s));
    ASSERT_TRUE(read.alertSettings.has_value());
    // By position: entry off as given, exit on because "no" is no boolean, push on because it is
    // missing, e-mail on as given, no sender because 5 is no text, the webhook, and the one
    // recipient that is a text.
    EXPECT_EQ(*read.alertSettings, (GeofenceAlertSettings{false, true, true, true, std::nullopt, u"https://hook.example"_s,
                                       {u"a@example.com"_s}}));
    // Writing back gives the values as they were read, with the defaults filled in and the missing
    // sender as null; the unknown key "other" is gone.
    EXPECT_EQ(geofenceToRowJson(read)["alert_settings"],
        Json::parse(R"({"alertOnEnter": false, "alertOnExit": true, "pushNotification": true, "emailNotification": true,
            "emailSenderUserId": null, "webhookUrl": "https://hook.example", "notifyEmails": ["a@example.com"]})"));
    // Settings that are no object at all read as none, unlike an empty object, which reads as a
    // full set of defaults. The flag and radius now have their right types and must be taken, so
    // the defaults above were not simply what is returned for any value.
    odd["alert_settings"] = "on";
    odd["is_active"] = false;
    odd["radius"] = 250;
    EXPECT_EQ(readGeofence(odd).alertSettings, std::nullopt);
    EXPECT_FALSE(readGeofence(odd).isActive);
    EXPECT_EQ(readGeofence(odd).radius, 250.0);

    // Each change is laid over the good row, so one column is at fault at a time. The last entry
    // spoils two and expects the id's message, which pins the order of the checks: the id comes
    // before the type.
    const struct {
        const char* change;
        const char* message;
    } broken[] = {
        {R"({"id": null})", "Geofence id must be text"},
        {R"({"id": 5})", "Geofence id must be text"},
        {R"({"name": ["Depot"]})", "Geofence name must be text"},
        {R"({"type": null})", "Geofence type must be circle or polygon"},
        {R"({"type": "square"})", "Geofence type must be circle or polygon"},
        {R"({"type": 1})", "Geofence type must be circle or polygon"},
        {R"({"coordinates": null})", "Geofence coordinates must be a list"},
        {R"({"coordinates": {"lat": 1}})", "Geofence coordinates must be a list"},
        {R"({"coordinates": [5]})", "A geofence point must be an object"},
        {R"({"coordinates": [{"lat": "42", "lng": 23}]})", "A geofence point must hold numbers"},
        {R"({"id": 5, "type": "square"})", "Geofence id must be text"},
    };
    for (const auto& item : broken) {
        SCOPED_TRACE(item.change);
        Json row = base;
        row.update(Json::parse(item.change));
        // Caught by hand rather than with EXPECT_THROW because the message is compared too.
        // ADD_FAILURE is reached if the row was read after all.
        try {
            readGeofence(row);
            ADD_FAILURE() << "read";
        } catch (const ArgumentError& error) {
            EXPECT_EQ(error.message(), QString::fromLatin1(item.message));
        }
    }
    // A missing id fails just as a null one does.
    Json noId = base;
    noId.erase("id");
    EXPECT_THROW(readGeofence(noId), ArgumentError);
    // A list holding a good row is refused as well; the row in it is not looked for.
    for (const Json& notARow : {Json(nullptr), Json::array({base}), Json("g1")}) {
        try {
            readGeofence(notARow);
            ADD_FAILURE() << notARow.dump();
        } catch (const ArgumentError& error) {
            EXPECT_EQ(error.message(), u"A geofence row must be an object"_s);
        }
    }
}

// The same for a link row, whose rules are stricter: most of its wrong types fail the row instead
// of falling back to a default.
TripGeofenceLink readLink(const Json& row)
{
    return records::fromJson<TripGeofenceLink>(row);
}

TEST(GeofenceRules, RowsReadWithTheirDefaultsAndFailOnAWrongType)
{
    const Json base{{"id", "g1"}, {"name", "Depot"}, {"type", "circle"}, {"coordinates", Json::array({Json{{"lat", 42}, {"lng", 23.5}}})},
        {"radius", 300}};
    const Geofence plain = readGeofence(base);
    EXPECT_TRUE(plain.isActive);
    EXPECT_FALSE(plain.alertSettings.has_value());
    EXPECT_TRUE(plain.assignedTruckIds.isEmpty());
    EXPECT_EQ(plain.coordinates.at(0).value(u"lng"_s), 23.5);
    // An empty settings object is present, so it gives the defaults: entry, exit and push on,
    // e-mail off, no recipients. The null truck list must not fail the row.
    Json empty = base;
    empty["alert_settings"] = Json::object();
    empty["assigned_truck_ids"] = nullptr;
    const GeofenceAlertSettings defaults = *readGeofence(empty).alertSettings;
    EXPECT_TRUE(defaults.alertOnEnter && defaults.alertOnExit && defaults.pushNotification);
    EXPECT_FALSE(defaults.emailNotification);
    EXPECT_TRUE(defaults.notifyEmails.isEmpty());
    // Written back, the column carries all seven keys.
    EXPECT_EQ(geofenceToRowJson(readGeofence(empty))["alert_settings"].size(), 7u);
    // A value that is not set is written as null under its key rather than left out.
    EXPECT_TRUE(geofenceToRowJson(readGeofence(empty))["alert_settings"]["webhookUrl"].is_null());

    const struct {
        const char* name;
        const char* key;
        Json value;
    } broken[] = {
        {"an unknown type", "type", "square"},
        {"a name that is no text", "name", 5},
        {"a point of texts", "coordinates", Json::array({Json{{"lat", "42"}, {"lng", 23}}})},
    };
    for (const auto& item : broken) {
        SCOPED_TRACE(item.name);
        Json row = base;
        row[item.key] = item.value;
        EXPECT_THROW(readGeofence(row), ArgumentError);
    }

    // Null ids read as empty texts, a null index as 0 and an unreadable time as none. The expected
    // values are the trip, the geofence, the index and the entry time; the row's own id must be
    // there but is not among them.
    const TripGeofenceLink link = readLink(
        Json{{"id", "l1"}, {"trip_id", "t1"}, {"geofence_id", nullptr}, {"activity_index", nullptr}, {"triggered_at", "soon"}});
    EXPECT_EQ(link, (TripGeofenceLink{u"t1"_s, u""_s, 0, std::nullopt}));
    // The offset and the half second both count: 08:00:00.5 at +02:00 is 06:00:00.5 UTC.
    EXPECT_EQ(readLink(Json{{"id", "l2"}, {"activity_index", 2}, {"triggered_at", "2026-12-30T08:00:00.5+02:00"}})
                  .triggeredAt,
        Instant::parseIso(u"2026-12-30T06:00:00.5Z"));
    // A link's is_active of another type fails the row, while the same mistake in a geofence row
    // reads as active.
    EXPECT_THROW(readLink(Json{{"id", "l3"}, {"is_active", "yes"}}), ArgumentError);
}

// Seconds in a minute, for the clock below.
constexpr std::int64_t kMin = 60;

// The tests' clock, in minutes from a fixed start at 08:00 UTC: at(60) is 09:00 and negative
// minutes lie before the start. With no use of the real time, the results do not depend on when
// the tests run.
Instant at(std::int64_t minutes)
{
    return Instant::fromUtcMicros(0).addSecs(1798617600 + minutes * kMin);
}

// A placed stop with a planned time, for the tests where time decides; its address plays no part
// in them.
TripActivity routeStop(TripActivityType type, std::int64_t plannedMinute)
{
    TripActivity a = stop(type, "Place");
    a.dateTime = at(plannedMinute);
    return a;
}

// A link row reads its texts as empty when missing or null, its index as 0 and an unreadable
// time as none; every column of another type than its own fails the row, naming the column.
TEST(GeofenceRules, LinkRowsReadTheirColumnsAndNameTheOneOfAnotherType)
{
    // A row with nothing but an id equals a default link. The second row shows that an empty time
    // reads as none and that unknown keys are passed over.
    const struct {
        const char* row;
        TripGeofenceLink expected;
    } reads[] = {
        {R"({"id": "l1"})", {}},
        {R"({"id": "l1", "trip_id": null, "geofence_id": "g1", "activity_index": 3, "triggered_at": "", "is_active": null,
            "company_id": null, "truck_id": "t", "activity_type": "loading", "extra": 5})",
            {u""_s, u"g1"_s, 3, std::nullopt}},
        {R"({"id": "l1", "trip_id": "t1", "activity_index": null, "triggered_at": "2026-12-30T06:00:00Z", "is_active": false})",
            {u"t1"_s, u""_s, 0, Instant::parseIso(u"2026-12-30T06:00:00Z")}},
    };
    for (const auto& item : reads) {
        SCOPED_TRACE(item.row);
        EXPECT_EQ(readLink(Json::parse(item.row)), item.expected);
    }
    // It is the type that fails a row, not the content: triggered_at as the number 7 is refused,
    // while an unreadable text reads as none. An index must be a whole number, so 1.5 is not
    // rounded and the text "2" is not converted.
    const struct {
        const char* row;
        const char* message;
    } broken[] = {
        {R"([])", "A link row must be an object"},
        {R"(null)", "A link row must be an object"},
        {R"({"trip_id": "t1"})", "Link id must be text"},
        {R"({"id": 5})", "Link id must be text"},
        {R"({"id": "l1", "trip_id": 5})", "Link trip_id must be text"},
        {R"({"id": "l1", "geofence_id": []})", "Link geofence_id must be text"},
        {R"({"id": "l1", "company_id": 1})", "Link company_id must be text"},
        {R"({"id": "l1", "truck_id": true})", "Link truck_id must be text"},
        {R"({"id": "l1", "activity_type": {}})", "Link activity_type must be text"},
        {R"({"id": "l1", "triggered_at": 7})", "Link triggered_at must be text"},
        {R"({"id": "l1", "is_active": "yes"})", "Link is_active must be a boolean"},
        {R"({"id": "l1", "activity_index": 1.5})", "Link activity_index must be a whole number"},
        {R"({"id": "l1", "activity_index": "2"})", "Link activity_index must be a whole number"},
    };
    for (const auto& item : broken) {
        SCOPED_TRACE(item.row);
        try {
            readLink(Json::parse(item.row));
            ADD_FAILURE() << "read";
        } catch (const ArgumentError& error) {
            EXPECT_EQ(error.message(), QString::fromLatin1(item.message));
        }
    }
}

// A candidate is a placed stop of a kind other than custom whose planned time has come. A
// completed one still qualifies unless it was completed soon after a geofence arrival: 20 minutes
// after is settled, 40 minutes after is looked at again, and one completed by hand qualifies even
// at 5 minutes.
TEST(GeofenceRules, ArrivalCandidatesAreOpenOrNotYetCompletedByTheirGpsArrival)
{
    using T = TripActivityType;
    // Builds a completed unloading stop from the minutes of its arrival and completion and from
    // what confirmed the arrival.
    const auto completed = [](std::int64_t arrival, std::int64_t done, TripArrivalConfirmationSource source) {
        TripActivity a = routeStop(T::unloading, 0);
        a.isCompleted = true;
        a.confirmedArrivalAt = at(arrival);
        a.completedAt = at(done);
        a.arrivalConfirmationSource = source;
        return a;
    };
    TripActivity unplaced = routeStop(T::loading, 0);
    // Taking away the latitude alone is enough to leave the stop without a position.
    unplaced.lat.reset();
    const struct {
        const char* name;
        TripActivity stop;
        bool candidate;
    } cases[] = {
        {"an open loading stop planned before now", routeStop(T::loading, -10), true},
        {"planned in the future", routeStop(T::loading, 90), false},
        {"a custom stop", routeStop(T::custom, -10), false},
        {"without a position", unplaced, false},
        {"completed 20 min after its geofence arrival", completed(0, 20, TripArrivalConfirmationSource::geofence), false},
        {"completed 40 min after its geofence arrival", completed(0, 40, TripArrivalConfirmationSource::geofence), true},
        {"completed by hand", completed(0, 5, TripArrivalConfirmationSource::manual), true},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        // Now is minute 60, so the stop planned for 90 is still ahead. The list holds one stop,
        // and the answer is its index 0 or nothing.
        EXPECT_EQ(selectArrivalCandidates({item.stop}, at(60)), item.candidate ? QList<int>{0} : QList<int>{});
    }
}

// Stops planned without a zone are Sofia's wall clock: which stops are due and the history
// windows around them are the same UTC instants on a computer in any zone.
TEST(GeofenceRules, AZonelessPlanIsReadOnSofiasClockOnAnyComputer)
{
    QList<TripActivity> stops{routeStop(TripActivityType::loading, 0), routeStop(TripActivityType::unloading, 60)};
    // Strips the zone from the plans: in December Sofia is two hours ahead of UTC, so 08:00 UTC
    // becomes a plain 10:00 and 09:00 a plain 11:00.
    for (TripActivity& stop : stops)
        stop.dateTime = utcToSofiaWallTime(stop.dateTime);
    for (const char* zone : {"Europe/Sofia", "UTC", "America/New_York", "Asia/Tokyo"}) {
        SCOPED_TRACE(zone);
        // Named so that it lasts to the end of the round; an unnamed object would be gone before
        // the checks run.
        const testing::LocalTimeZone machine(zone);
        // Minute 30 lies between the two plans, so a wrong zone shows either way. Read as Tokyo
        // time, 10:00 and 11:00 would be 01:00 and 02:00 UTC and both stops would be due; read as
        // New York time they would be 15:00 and 16:00 UTC and neither would.
        EXPECT_EQ(selectArrivalCandidates(stops, at(30)), QList<int>{0}) << "the first is due, the second not yet";
        // The limit at(100000) is far enough away not to cut the window, so the stops' own times
        // decide its end: six hours after the next stop, or 24 hours after the last one.
        EXPECT_EQ(stopHistoryWindowEnd(stops, 0, at(100000)), at(60 + 6 * 60));
        EXPECT_EQ(stopHistoryWindowEnd(stops, 1, at(100000)), at(60 + 24 * 60));
        EXPECT_EQ(arrivalHistoryWindowStart(stops[1]), at(60 - 12 * 60));
    }
}

TEST(GeofenceRules, EntryStampsMoveIntoTheirStopsOnce)
{
    QList<TripActivity> stops{routeStop(TripActivityType::loading, 0), routeStop(TripActivityType::unloading, 60)};
    stops[1].isCompleted = true;
    stops[1].enteredGeofenceAt = at(55);
    // Besides a stamp for each stop, one link points at index 2, past the end of the list, and one
    // has no stamp. Neither may change a stop, and the last must not clear the arrival that the
    // first link gave stop 0.
    const QList<TripGeofenceLink> links{{u"t"_s, u"g"_s, 0, at(5)}, {u"t"_s, u"g"_s, 1, at(61)}, {u"t"_s, u"g"_s, 2, at(70)},
        {u"t"_s, u"g"_s, 0, std::nullopt}};
    EXPECT_TRUE(applyGeofenceArrivals(stops, links));
    // An open stop takes the stamp as both its entry and its confirmed arrival, with a distance of
    // 0, and is marked as waiting for its completion by GPS.
    EXPECT_EQ(stops[0].confirmedArrivalAt, at(5));
    EXPECT_EQ(stops[0].enteredGeofenceAt, at(5));
    EXPECT_TRUE(stops[0].gpsCompletionPending);
    EXPECT_EQ(stops[0].arrivalConfirmationSource, TripArrivalConfirmationSource::geofence);
    EXPECT_EQ(stops[0].arrivalConfirmationDistanceMeters, 0.0);
    // A completed stop moves its arrival, keeps its entry and needs no proof.
    EXPECT_EQ(stops[1].confirmedArrivalAt, at(61));
    EXPECT_EQ(stops[1].enteredGeofenceAt, at(55));
    EXPECT_FALSE(stops[1].gpsCompletionPending);
    // The answer tells whether anything changed, so the same links a second time give false. Stop
    // 1's kept entry of minute 55 still differs from its link's 61, and that does not count as a
    // change.
    EXPECT_FALSE(applyGeofenceArrivals(stops, links));
}

TEST(GeofenceRules, PassesStaysWindowsAndStatus)
{
    const LatLng centre{42.0, 23.0};
    // One sample a minute: 3 km away, then 2.2 km (a pass within 2500 m) for three minutes, then
    // 100 m for six minutes.
    QList<GpsHistoryPoint> samples;
    for (int minute = 0; minute < 10; ++minute) {
        GpsHistoryPoint p;
        p.happens = at(minute);
        // A thousandth of a degree of latitude is about 111 m, so 0.027, 0.02 and 0.0009 give the
        // three distances; the longitude stays the same to keep them simple.
        p.position = LatLng{42.0 + (minute == 0 ? 0.027 : minute < 4 ? 0.02 : 0.0009), 23.0};
        samples.append(p);
    }
    Trip trip;
    trip.arrivalGeofenceSettings = TripArrivalGeofenceSettings{.radiusMeters = 1000};
    // Arrivals are tested within at least 2,500 m: a geofence radius of 1,000 is raised to that,
    // and one of 3,000 is used as it is.
    EXPECT_EQ(arrivalTestRadius(trip), 2500.0);
    trip.arrivalGeofenceSettings->radiusMeters = 3000;
    EXPECT_EQ(arrivalTestRadius(trip), 3000.0);
    const std::optional<ArrivalPass> pass = detectArrivalPass(samples, centre, 2500);
    ASSERT_TRUE(pass);
    // A pass needs no waiting: the first sample inside the radius, at minute 1, is the arrival.
    EXPECT_EQ(pass->arrivedAt, at(1));
    const std::optional<ArrivalStay> wide = detectArrivalStay(samples, centre, 2500);
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->stayStartedAt, at(1));
    // A stay is confirmed once the samples have remained inside for five minutes. The wide circle
    // is entered at minute 1 and confirmed at 6, the narrow one below at 4 and 9.
    EXPECT_EQ(wide->stayConfirmedAt, at(6));
    const std::optional<ArrivalStay> near = detectArrivalStay(samples, centre, 500);
    ASSERT_TRUE(near);
    EXPECT_EQ(near->stayStartedAt, at(4));
    EXPECT_EQ(near->stayConfirmedAt, at(9));
    // Without the last sample the narrow stay runs from minute 4 to 8, a minute short, so there is
    // none.
    EXPECT_FALSE(detectArrivalStay(samples.mid(0, 9), centre, 500));

    // Window: stop at 08:00, next at 09:00 gives 15:00, or the limit when earlier.
    const QList<TripActivity> twoStops{routeStop(TripActivityType::loading, 0), routeStop(TripActivityType::unloading, 60)};
    EXPECT_EQ(stopHistoryWindowEnd(twoStops, 0, at(100000)), at(60 + 6 * 60));
    // The limit at 12:00 comes before 15:00 and wins.
    EXPECT_EQ(stopHistoryWindowEnd(twoStops, 0, at(240)), at(240));
    EXPECT_EQ(stopHistoryWindowEnd(twoStops, 1, at(100000)), at(60 + 24 * 60));
    // The window opens 12 h before the stop; a point on either end is in it.
    const Instant opens = arrivalHistoryWindowStart(twoStops[1]);
    EXPECT_EQ(opens, at(60 - 12 * 60));
    // A minute outside each end and the ends themselves, around a window from 12 hours before the
    // stop to 24 hours after it.
    const struct {
        std::int64_t minute;
        bool inside;
    } points[] = {{60 - 12 * 60 - 1, false}, {60 - 12 * 60, true}, {60 + 24 * 60, true}, {60 + 24 * 60 + 1, false}};
    for (const auto& point : points) {
        SCOPED_TRACE(point.minute);
        GpsHistoryPoint p;
        p.happens = at(point.minute);
        EXPECT_EQ(isPointInArrivalWindow(p, opens, stopHistoryWindowEnd(twoStops, 1, at(100000))), point.inside);
    }

    // History spans: overlapping and touching windows join, empty ones drop, a long span is cut.
    const std::int64_t day = 24 * 3600LL * 1000000;
    // The windows come unsorted, and the spans come back in order of time. 0 to 100 and 50 to 200
    // overlap and 200 to 300 touches them, so they become one; 500 to 500 is empty and is dropped.
    const auto spans = historySpans({{at(3000), at(4000)}, {at(0), at(100)}, {at(50), at(200)}, {at(200), at(300)},
                                        {at(500), at(500)}},
        day);
    EXPECT_EQ(spans, (QList<std::pair<Instant, Instant>>{{at(0), at(300)}, {at(3000), at(4000)}}));
    // 2,940 minutes are two whole days of 1,440 and a rest of 60. Each piece starts where the one
    // before ends, so no moment is lost between them.
    const auto cut = historySpans({{at(0), at(2 * 1440 + 60)}}, day);
    EXPECT_EQ(cut, (QList<std::pair<Instant, Instant>>{{at(0), at(1440)}, {at(1440), at(2880)}, {at(2880), at(2940)}}));

    // Completing stop 2 of 4 completes the open earlier ones at its moment, not the later one.
    QList<TripActivity> four{routeStop(TripActivityType::loading, 0), routeStop(TripActivityType::loading, 10),
        routeStop(TripActivityType::unloading, 20), routeStop(TripActivityType::unloading, 30)};
    ASSERT_TRUE(shouldCompleteFromStay(four[2], *near));
    // The index counts from zero, so the third stop is completed. The two before it take the
    // stay's confirmation at minute 9 as their completion, even the one planned for minute 10.
    completeStopFromStay(four, 2, *near);
    EXPECT_EQ(four[0].completedAt, at(9));
    EXPECT_EQ(four[1].completedAt, at(9));
    EXPECT_EQ(four[2].arrivalConfirmationSource, TripArrivalConfirmationSource::history);
    EXPECT_FALSE(four[3].isCompleted);
    // The same stay again changes nothing; a later one does.
    EXPECT_FALSE(shouldCompleteFromStay(four[2], *near));
    EXPECT_TRUE(shouldCompleteFromStay(four[2], ArrivalStay{at(20), at(25), 10}));

    // The status follows from how many of the three stops are completed and from the current one.
    // None gives "active" even from "in_progress", and all three give "completed". With one
    // completed, a draft becomes "active" and an active order "in_progress", so a draft does not
    // skip a step.
    const struct {
        int completed;
        const char* current;
        const char* expected;
    } statuses[] = {{0, "in_progress", "active"}, {3, "active", "completed"}, {1, "draft", "active"}, {1, "active", "in_progress"}};
    for (const auto& item : statuses) {
        // Built anew each round, since the completed flags set below would otherwise carry over to
        // the next case.
        QList<TripActivity> three{routeStop(TripActivityType::loading, 0), routeStop(TripActivityType::loading, 0),
            routeStop(TripActivityType::unloading, 0)};
        for (int i = 0; i < item.completed; ++i)
            three[i].isCompleted = true;
        EXPECT_EQ(statusFromStops(three, QString::fromLatin1(item.current)), QString::fromLatin1(item.expected));
    }
}

} // namespace
} // namespace quorvane
