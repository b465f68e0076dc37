// The geofences' own rules: the row form of a geofence and of a stop's link, the short place in
// an arrival geofence's name, and which stops of a work order get an arrival geofence, numbered
// within their kind.

#include "gps/geofences/GeofenceRepository.h"
#include "gps/geofences/TripArrivalGeofences.h"
#include "core/runtime/AppErrors.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;

TEST(GeofenceRules, ShortAddressTakesTheFirstPartAndCutsAfterFortyCharacters)
{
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

TripActivity stop(TripActivityType type, const char* address, bool located = true)
{
    TripActivity a;
    a.type = type;
    a.address = QString::fromUtf8(address);
    if (located) {
        a.lat = 42.0;
        a.lng = 23.0;
    }
    return a;
}

TEST(GeofenceRules, ArrivalStopsAreChosenByKindAndNumberedWithinIt)
{
    using T = TripActivityType;
    const TripArrivalGeofenceSettings all{.enabled = true, .loading = true, .midpoint = true, .unloading = true};
    TripArrivalGeofenceSettings noLoading = all;
    noLoading.loading = false;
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
        QList<std::pair<int, QString>> got;
        for (const ArrivalGeofencePlan& plan : plans)
            got.append({plan.activityIndex, plan.name});
        EXPECT_EQ(got, item.expected);
    }
    Trip trip;
    trip.tripNumber = u"12"_s;
    trip.activities = {stop(T::unloading, "Varna")};
    EXPECT_EQ(selectArrivalGeofenceStops(trip, all).at(0).description, u"Order arrival geofence for work order 12 unloading stop 1"_s);
}

TEST(GeofenceRules, PlansCarryTheSendersAndRecipientsOnlyWithEmailOn)
{
    Trip trip;
    trip.tripNumber = u"5"_s;
    trip.activities = {stop(TripActivityType::loading, "Sofia")};
    TripArrivalGeofenceSettings settings{.enabled = true, .loading = true, .pushNotification = false, .emailNotification = true,
        .notifyEmails = {u"a@example.com"_s}, .emailSenderUserId = u"user-1"_s, .radiusMeters = 900};
    const Json withEmail = arrivalGeofencePlansJson(selectArrivalGeofenceStops(trip, settings), settings, u"truck-1"_s);
    ASSERT_EQ(withEmail.size(), 1u);
    EXPECT_EQ(withEmail[0]["radius"], 900.0);
    EXPECT_EQ(withEmail[0]["truck_id"], "truck-1");
    EXPECT_EQ(withEmail[0]["activity_type"], "loading");
    EXPECT_EQ(withEmail[0]["alert_settings"]["emailSenderUserId"], "user-1");
    EXPECT_EQ(withEmail[0]["alert_settings"]["notifyEmails"], Json::array({"a@example.com"}));
    EXPECT_EQ(withEmail[0]["alert_settings"]["pushNotification"], false);
    settings.emailNotification = false;
    const Json without = arrivalGeofencePlansJson(selectArrivalGeofenceStops(trip, settings), settings, u"truck-1"_s);
    EXPECT_TRUE(without[0]["alert_settings"]["emailSenderUserId"].is_null());
    EXPECT_EQ(without[0]["alert_settings"]["notifyEmails"], Json::array());
}

TEST(GeofenceRules, RowsReadWithTheirDefaultsAndFailOnAWrongType)
{
    const Json base{{"id", "g1"}, {"name", "Depot"}, {"type", "circle"}, {"coordinates", Json::array({Json{{"lat", 42}, {"lng", 23.5}}})},
        {"radius", 300}};
    const Geofence plain = geofenceFromRow(base);
    EXPECT_TRUE(plain.isActive);
    EXPECT_FALSE(plain.alertSettings.has_value());
    EXPECT_TRUE(plain.assignedTruckIds.isEmpty());
    EXPECT_EQ(plain.coordinates.at(0).value(u"lng"_s), 23.5);
    Json empty = base;
    empty["alert_settings"] = Json::object();
    empty["assigned_truck_ids"] = nullptr;
    const GeofenceAlertSettings defaults = *geofenceFromRow(empty).alertSettings;
    EXPECT_TRUE(defaults.alertOnEnter && defaults.alertOnExit && defaults.pushNotification);
    EXPECT_FALSE(defaults.emailNotification);
    EXPECT_TRUE(defaults.notifyEmails.isEmpty());
    // Written back, the column carries all seven keys.
    EXPECT_EQ(geofenceToRow(geofenceFromRow(empty))["alert_settings"].size(), 7u);
    EXPECT_TRUE(geofenceToRow(geofenceFromRow(empty))["alert_settings"]["webhookUrl"].is_null());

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
        EXPECT_THROW(geofenceFromRow(row), ArgumentError);
    }

    const TripGeofenceLink link = tripGeofenceLinkFromRow(
        Json{{"id", "l1"}, {"trip_id", "t1"}, {"geofence_id", nullptr}, {"activity_index", nullptr}, {"triggered_at", "soon"}});
    EXPECT_EQ(link, (TripGeofenceLink{u"t1"_s, u""_s, 0, std::nullopt}));
    EXPECT_EQ(tripGeofenceLinkFromRow(Json{{"id", "l2"}, {"activity_index", 2}, {"triggered_at", "2026-12-30T08:00:00.5+02:00"}})
                  .triggeredAt,
        Instant::parseIso(u"2026-12-30T06:00:00.5Z"));
    EXPECT_THROW(tripGeofenceLinkFromRow(Json{{"id", "l3"}, {"is_active", "yes"}}), ArgumentError);
}

} // namespace
} // namespace quorvane
