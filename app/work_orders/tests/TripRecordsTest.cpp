// The work order's backend form: the reader's rules per kind of field, the writer's keys and
// round trip, stored goods lines of older shapes, and the values derived from a work order.

#include "core/backend/BackendErrors.h"
#include "core/encryption/EncryptedFieldSchema.h"
#include "core/runtime/AppErrors.h"
#include "core/models/RecordJson.h"
#include "core/tests/encryption/EncryptionTestKeys.h"
#include "core/tests/encryption/TestEncryption.h"
#include "core/util/DateHelpers.h"
#include "work_orders/records/TripDerivedValues.h"
#include "work_orders/records/TripJson.h"
#include "work_orders/records/TripRows.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

// Holds the keys a stop is read with in these tests: type, time, time type and address. Keys in
// extra are added, or replace the default of the same name, so a test names just what it varies. A
// stop that must lack one of these keys is written out by hand instead.
Json stopJson(const char* type, const char* dateTime, Json extra = Json::object())
{
    Json s = {{"type", type}, {"dateTime", dateTime}, {"timeType", "fixed"}, {"address", "Sofia"}};
    s.update(extra);
    return s;
}

// A row brought into the current shape as every read of a Trip brings it.
Json upgradedRow(Json row)
{
    // The upgrade changes the row in place. The row came in by value, so the caller's own JSON
    // stays as it was.
    Trip::jsonUpgrade(row);
    return row;
}

// The smallest work order the tests start from. The two timestamps differ on purpose: one has
// microseconds and a numeric offset, the other has neither, and the round trip checks how each is
// written back.
Json baseRow(Json extra = Json::object())
{
    Json row = {{"id", "t1"}, {"trip_number", "202612-00001"}, {"truck_plate_number", "CB 1234 AB"},
        {"activities", Json::array({stopJson("loading", "2026-12-17T08:00:00.000")})},
        {"created_at", "2026-12-17T06:00:00.123456+00:00"}, {"updated_at", "2026-12-17T07:00:00Z"}};
    // The merge is shallow: a key in extra replaces the whole value. Passing "activities"
    // therefore swaps out the default loading stop and does not add to it.
    row.update(extra);
    return row;
}

TEST(TripJsonTest, ReaderDefaultsAndRoundTrip)
{
    // Null status and tags must fall back to their defaults, and the three empty objects must give
    // settings filled with defaults, not absent ones. The duration 3600.9 loses its fraction and
    // becomes 3600.
    const Trip trip = records::fromJson<Trip>(baseRow({{"status", nullptr}, {"tags", nullptr}, {"total_duration", 3600.9},
        {"pricing_configuration", Json::object()}, {"arrival_geofence_settings", Json::object()},
        {"predictive_eta_settings", Json::object()}, {"planned_route_polyline", Json::array({{42.7, 23.3}, {43.2, 27.9}})}}));
    EXPECT_EQ(trip.status, u"active"_qs);
    EXPECT_TRUE(trip.tags.isEmpty());
    EXPECT_EQ(trip.totalDuration, 3600);
    EXPECT_FALSE(trip.isForwarder);
    EXPECT_EQ(trip.pricingConfiguration->pricingType, PricingType::rateBased);
    EXPECT_EQ(trip.pricingConfiguration->currency, u"EUR"_qs);
    // An empty settings object leaves the geofence switched off, while the loading and push
    // choices inside it default to on and the radius to 2000 metres.
    EXPECT_FALSE(trip.arrivalGeofenceSettings->enabled);
    EXPECT_TRUE(trip.arrivalGeofenceSettings->loading && trip.arrivalGeofenceSettings->pushNotification);
    EXPECT_EQ(trip.arrivalGeofenceSettings->radiusMeters, 2000.0);
    EXPECT_TRUE(trip.predictiveEtaSettings->inAppNotification);
    EXPECT_EQ(trip.predictiveEtaSettings->monitoredActivityTypes, QList<QString>{u"unloading"_qs});
    EXPECT_TRUE(trip.createdAt.isUtc());
    // The remainder of a division by one million is the part below a second, so this shows that
    // .123456 survived the parse in full.
    EXPECT_EQ(trip.createdAt.microsSinceEpoch() % 1000000, 123456);

    const TripActivity& s = trip.activities.at(0);
    EXPECT_FALSE(s.isCompleted);
    EXPECT_FALSE(s.gpsCompletionPending);
    EXPECT_TRUE(s.routeAccessToNext.isEmpty());
    EXPECT_EQ(s.distanceToNext, 0.0);
    EXPECT_EQ(s.timeToNext, 0);

    const Json written = records::toJson(trip);
    // The row that was read has far fewer keys than this. The writer puts out the fields without a
    // value too, so a field added to the writer changes this count.
    ASSERT_EQ(written.size(), 66u);
    // The first and last key pin the order of the written object, which the byte comparison of a
    // stored work order depends on.
    EXPECT_EQ(written.begin().key(), "id");
    EXPECT_EQ((--written.end()).key(), "predictive_eta_settings");
    // A fraction finer than milliseconds is written with six digits, and a whole second with three
    // zeros. The offset +00:00 comes back as Z.
    EXPECT_EQ(written["created_at"], "2026-12-17T06:00:00.123456Z");
    EXPECT_EQ(written["updated_at"], "2026-12-17T07:00:00.000Z");
    // A stop's time is written without a zone mark, unlike the timestamps of the work order
    // itself.
    EXPECT_EQ(written["activities"][0]["dateTime"], "2026-12-17T08:00:00.000");
    // Goes through text and not just the JSON value, so the dump and the parser are part of the
    // round trip.
    EXPECT_EQ(records::fromJson<Trip>(parseJson(dumpJson(written))), trip);
}

// A work order as the backend stores it, every key present.
const char* const kStoredWorkOrder = R"({"id":"t9","trip_number":"202612-00042","customer_id":"c1","customer_name":"Acme",)"
    R"("is_forwarder":true,"supplier_id":"s1","supplier_contractor_id":"sc1","supplier_name":"Supplier Ltd",)"
    R"("supplier_order_number":"PO-7","supplier_payment_term_days":45,"supplier_contractor_name":"Ivan",)"
    R"("supplier_contractor_phone":"+359 88","supplier_contractor_email":"ivan@example.com","supplier_price":1500.0,)"
    R"("client_price":1200.5,"client_payment_term_days":30,"forwarder_profit":299.5,"contractor_id":"k1",)"
    R"("contractor_name":"Maria","contractor_phone":"+359 87","contractor_email":"maria@example.com",)"
    R"("vehicle_identity_id":"v1","trailer_vehicle_identity_id":"v2","truck_id":"tr1","truck_plate_number":"CB 1234 AB",)"
    R"("trailer_id":"tl1","trailer_plate_number":"CB 9999 EE","driver_id":"d1","driver_name":"Georgi",)"
    R"("driver_phone":"+359 89","activities":[{"stop_id":"s-1","type":"loading","dateTime":"2026-12-17T08:00:00.000",)"
    R"("timeType":"slot","slotEndTime":"2026-12-17T12:30:00.000","address":"Sofia","reference":"REF","comment":"Gate 3",)"
    R"("company_name":"Depot","is_city_level_location":true,"route_access_to_next":[{"kind":"toll"}],)"
    R"("routing_provider_to_next":"here","toll_source_to_next":"api","toll_error_to_next":null,"toll_cost_to_next":12.5,)"
    R"("tolls_by_country":{"BG":12.5},"route_points_to_next":[[42.7,23.3],[43.2,27.9]],)"
    R"("route_manipulation_points_to_next":[{"lat":42.9,"lng":25.1,"radius_meters":500,"section_id":"a","label":"Via"}],)"
    R"("traffic_delay_to_next":300,"route_violations_to_next":[{"rule":"height"}],"lat":42.7,"lng":23.3,)"
    R"("country_code":"BG","time_zone":"Europe/Sofia","time_zone_source":"automatic","isCompleted":true,)"
    R"("completed_at":"2026-12-17T09:00:00.000Z","confirmed_arrival_at":"2026-12-17T08:55:00.123456Z",)"
    R"("entered_geofence_at":null,"gps_completion_pending":false,"arrival_confirmation_source":"geofence",)"
    R"("arrival_confirmation_distance_meters":150.0,"distanceToNext":450000.0,"timeToNext":18000,)"
    R"("assigned_goods":["g1"],"driver_document_requirement":null}],"activity_form_rows":[{"activity":"loading"}],)"
    R"("pricing_configuration":{"pricingType":"kilometerBased","ratePrice":0.0,"totalKilometers":450.0,)"
    R"("pricePerKilometer":1.5,"calculatedTotal":675.0,"currency":"BGN","is_forwarder":true,)"
    R"("supplier_order_number":"PO-7","supplier_price":1500.0,"client_price":1200.5,"profit":299.5},)"
    R"("status":"in_progress","total_distance":450000.0,"total_duration":18000,"additional_comments":"Call first",)"
    R"("goods":[{"id":"g1","quantity":33,"type":"palletized","subType":"euro_pallet","weight":12.5,"weightUnit":"t",)"
    R"("length":120.0,"width":80.0,"height":100.0,"cbm":31.7,"loadingMeters":13.6,"isCustomCbm":false,)"
    R"("additionalInfo":null}],"payment_term_days":60,"created_at":"2026-12-17T06:00:00.123456Z",)"
    R"("updated_at":"2026-12-17T07:00:00.000Z","tags":["urgent"],"assigned_users":["u1","u2"],)"
    R"("estimated_completion":"2026-12-18T10:00:00.000Z","created_by":"u1","last_modified_by":"u2",)"
    R"("pdf_url":"company/work_orders/t9.pdf","driver_brief_bg_url":null,"driver_brief_en_url":null,)"
    R"("driver_brief_generated_at":null,"driver_brief_source_updated_at":null,"fuel_start":100.0,"fuel_end":40.0,)"
    R"("fuel_consumed":60.0,"fuel_cost":180.0,"driver_earnings":90.0,"planned_route_polyline":[[42.7,23.3],[43.2,27.9]],)"
    R"("dispatcher_route_polyline":null,"dispatcher_route_version_id":null,"actual_route_polyline":null,)"
    R"("route_deviation_km":1.5,"actual_distance":451000.0,"actual_distance_captured_at":"2026-12-18T11:00:00.000Z",)"
    R"("actual_distance_source":"gps","arrival_geofence_settings":{"enabled":true,"loading":true,"midpoint":false,)"
    R"("unloading":true,"push_notification":true,"email_notification":true,"notify_emails":["ops@example.com"],)"
    R"("email_sender_user_id":"u1","radius_meters":1500.0},"predictive_eta_settings":{"enabled":true,)"
    R"("in_app_notification":false,"email_notification":true,"notify_emails":["ops@example.com"],)"
    R"("email_sender_user_id":"u1","monitored_activity_types":["loading","unloading"]}})";

// Every key of a stored work order with a value of its kind, in the order the writer puts them:
// read and written again, the text comes back byte for byte.
TEST(TripJsonTest, EveryKeyComesBackByteForByte)
{
    const char* stored = kStoredWorkOrder;
    const Trip trip = records::fromJson<Trip>(parseJson(QByteArray(stored)));
    // Comparing text and not values also catches what an equality of values would miss: a changed
    // key order, a number such as 1500.0 written as 1500, or a null key left out.
    EXPECT_EQ(dumpJson(records::toJson(trip)), QByteArray(stored));
}

// Each part of a stored work order reads alone as it does within the whole record, and writes back
// as it was stored.
TEST(TripJsonTest, AStoredWorkOrdersPartsReadAloneAsWithinTheWhole)
{
    const Json stored = parseJson(QByteArray(kStoredWorkOrder));
    const Trip trip = records::fromJson<Trip>(stored);
    // The asserts down to the shaping points guard the indexing and dereferencing that follow; a
    // part missing from the whole record would otherwise be read out of bounds.
    ASSERT_EQ(trip.activities.size(), 1);
    ASSERT_TRUE(trip.goods && trip.goods->size() == 1);
    ASSERT_TRUE(trip.pricingConfiguration && trip.arrivalGeofenceSettings && trip.predictiveEtaSettings);
    ASSERT_TRUE(trip.activities[0].routeManipulationPointsToNext);
    const Json& stop = stored["activities"][0];
    const TripActivity activity = records::fromJson<TripActivity>(stop);
    EXPECT_EQ(activity, trip.activities[0]);
    // Equal structs alone would not show a field that both reads dropped. Comparing the written
    // text with the stored stop does.
    EXPECT_EQ(dumpJson(tripActivityToJson(activity)), dumpJson(stop));
    const Goods goods = records::fromJson<Goods>(stored["goods"][0]);
    EXPECT_EQ(goods, trip.goods->at(0));
    EXPECT_EQ(dumpJson(goodsToJson(goods)), dumpJson(stored["goods"][0]));
    // The pricing is compared as a value only; its written form is covered by the byte comparison
    // of the whole record.
    const PricingConfiguration pricing = records::fromJson<PricingConfiguration>(stored["pricing_configuration"]);
    EXPECT_EQ(pricing, *trip.pricingConfiguration);
    const TripArrivalGeofenceSettings arrival = records::fromJson<TripArrivalGeofenceSettings>(stored["arrival_geofence_settings"]);
    EXPECT_EQ(arrival, *trip.arrivalGeofenceSettings);
    EXPECT_EQ(dumpJson(arrivalGeofenceSettingsToJson(arrival)), dumpJson(stored["arrival_geofence_settings"]));
    const TripPredictiveEtaSettings eta = records::fromJson<TripPredictiveEtaSettings>(stored["predictive_eta_settings"]);
    EXPECT_EQ(eta, *trip.predictiveEtaSettings);
    EXPECT_EQ(dumpJson(predictiveEtaSettingsToJson(eta)), dumpJson(stored["predictive_eta_settings"]));
    // The shaping point lies two levels down, inside the stop, so it is taken from the stored stop
    // and compared with the same point in the whole trip.
    const RouteManipulationPoint point = records::fromJson<RouteManipulationPoint>(stop["route_manipulation_points_to_next"][0]);
    EXPECT_EQ(point, trip.activities[0].routeManipulationPointsToNext->at(0));
    EXPECT_EQ(dumpJson(routeManipulationPointToJson(point)), dumpJson(stop["route_manipulation_points_to_next"][0]));
}

TEST(TripJsonTest, StopTimesAreWallClockWhateverTheZone)
{
    // The three texts must give the same wall clock. In the last one, 12:00 at +02:00 is 10:00 in
    // UTC, so the offset is first applied and then the zone is dropped. A text without a zone
    // keeps its digits.
    for (const char* text : {"2026-12-17T10:00:00Z", "2026-12-17T10:00:00", "2026-12-17T12:00:00+02:00"}) {
        const TripActivity s = records::fromJson<TripActivity>(stopJson("unloading", text));
        EXPECT_FALSE(s.dateTime.isUtc()) << text;
        EXPECT_EQ(tripActivityToJson(s)["dateTime"], "2026-12-17T10:00:00.000") << text;
    }
}

TEST(TripJsonTest, ReaderRefusals)
{
    // The message decides which failure is expected: a text means an ArgumentError with exactly
    // that wording, an empty one a RecordJsonException. A null row marks the goods case, which
    // does not go through a Trip.
    struct Case {
        const char* name;
        Json row;
        const char* message; // an ArgumentError text, or empty for a type failure
    };
    // Stop types are matched with their case, so "Loading" is refused although "loading" is valid.
    // The messages list the supported values in a fixed order, and a missing value has a wording
    // of its own.
    const Case cases[] = {
        {"capitalised stop type", baseRow({{"activities", Json::array({stopJson("Loading", "2026-12-17T08:00:00")})}}),
            "`Loading` is not one of the supported values: loading, unloading, midpoint, custom"},
        {"stop without time type", baseRow({{"activities", Json::array({Json{{"type", "loading"}, {"dateTime", "2026-12-17T08:00:00"}, {"address", "x"}}})}}),
            "A value must be provided. Supported values: fixed, slot, none, deadline"},
        {"unknown pricing type", baseRow({{"pricing_configuration", {{"pricingType", "perTon"}}}}),
            "`perTon` is not one of the supported values: rateBased, kilometerBased"},
        {"numeric text as integer", baseRow({{"payment_term_days", "30"}}), ""},
        {"missing number", baseRow({{"trip_number", nullptr}}), ""},
        {"goods as a map", baseRow({{"goods", {{"id", "g"}}}}), ""},
        {"goods weight as text without normalising", Json(), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.row.is_null()) {
            // Reading a Goods directly skips the upgrade of the row, so the weight "15.5" stays a
            // text and is refused. Inside a Trip the same text would first become the number 15.5.
            EXPECT_THROW(records::fromJson<Goods>({{"id", "g"}, {"type", "other"}, {"subType", "other"}, {"weight", "15.5"},
                             {"weightUnit", "kg"}, {"length", 1}, {"width", 1}, {"height", 1}, {"cbm", 0}}),
                records::RecordJsonException);
        } else if (*c.message) {
            // The message has to be compared as well as the type, so the exception is caught by
            // hand. Reaching the line after the read means nothing was thrown, which is a failure
            // too.
            try {
                records::fromJson<Trip>(c.row);
                ADD_FAILURE() << "read";
            } catch (const ArgumentError& e) {
                EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
            }
        } else {
            EXPECT_THROW(records::fromJson<Trip>(c.row), records::RecordJsonException);
        }
    }
    // An unreadable timestamp is a third kind of failure, apart from a wrong JSON type and an
    // unsupported value.
    EXPECT_THROW(records::fromJson<Trip>(baseRow({{"updated_at", "yesterday"}})), FormatError);
}

TEST(TripJsonTest, ShapingPointsKeepOnlyValidMaps)
{
    // Of the four entries two are left out: the text, which is no map, and the point at latitude
    // 91, which lies beyond the pole. One bad entry does not cost the others.
    const auto points = parseRouteManipulationPoints(Json::array({"text", {{"lat", 42.0}, {"lng", 23.0}, {"radius_meters", 0}},
        {{"lat", 91.0}, {"lng", 23.0}}, {{"lat", 42.5}, {"lng", 23.5}, {"radius_meters", 250.7}, {"label", "Via"}}}));
    ASSERT_TRUE(points);
    ASSERT_EQ(points->size(), 2);
    // A radius of 0 is replaced by 1000, while 250.7 is cut to 250. The point itself is kept in
    // both cases.
    EXPECT_EQ(points->at(0).radiusMeters, 1000);
    EXPECT_EQ(points->at(1).radiusMeters, 250);
    // Keys without a value are left out here: this point has no section id, so none is written.
    // The work order as a whole, by contrast, writes its empty fields as null.
    EXPECT_EQ(routeManipulationPointToJson(points->at(1)).dump(), R"({"lat":42.5,"lng":23.5,"radius_meters":250,"label":"Via"})");
    // Null gives no list at all, which callers can tell apart from an empty one.
    EXPECT_FALSE(parseRouteManipulationPoints(nullptr));
}

TEST(TripRowsTest, LegacyGoodsLinesTakeTheCurrentShape)
{
    // One line of goods in an older form, the key to look at after the upgrade, and the value that
    // key must then have.
    struct Case {
        Json line;
        const char* key;
        Json expected;
    };
    const Json base = {{"id", "g"}, {"type", "palletized"}, {"subType", "euro_pallet"}, {"weightUnit", "kg"}};
    // Adds to a copy of the base line, so the cases do not affect each other.
    const auto with = [&](Json extra) {
        Json line = base;
        line.update(extra);
        return line;
    };
    // A count is taken from the number at the start of its text, so "12 pallets" gives 12, and
    // "some" gives 1. Measures that are no number give 0. Missing sizes come from the kind of
    // goods, here 120 by 80 by 100 for a euro pallet, and kinds no longer known are mapped to one
    // of today's.
    const Case cases[] = {
        {with({{"quantity", "12 pallets"}}), "quantity", 12},
        {with({{"quantity", "some"}}), "quantity", 1},
        {with({{"quantity", 3}}), "quantity", 3},
        {with({{"reference", "REF-1"}}), "additionalInfo", "REF-1"},
        {with({{"meters", 2.4}}), "loadingMeters", 2.4},
        {with({{"meters", "lots"}}), "loadingMeters", 0.0},
        {with({{"weight", "15.5"}}), "weight", 15.5},
        {with({{"weight", "heavy"}}), "weight", 0.0},
        {with(Json::object()), "length", 120.0},
        {with(Json::object()), "width", 80.0},
        {with(Json::object()), "height", 100.0},
        {with({{"subType", "grain"}}), "subType", "boxes_crates"},
        {with({{"subType", "euro_pallet"}}), "subType", "euro_pallet"},
        {with({{"type", "bulk"}}), "type", "loose_cargo"},
        {with({{"subType", "plastic_pallets"}}), "subType", "euro_pallet"},
    };
    for (const Case& c : cases) {
        const Json row = upgradedRow(baseRow({{"goods", Json::array({c.line})}}));
        // Looks at the upgraded JSON itself, before any reading, so a wrong value is traced to the
        // upgrade and not to the field readers.
        EXPECT_EQ(row["goods"][0][c.key], c.expected) << c.line.dump();
        // Reading a Trip upgrades the row once more, so this also shows that a line already in the
        // current shape passes through the upgrade without failing.
        EXPECT_NO_THROW(records::fromJson<Trip>(row)) << c.line.dump();
    }
    const Json moved = upgradedRow(baseRow({{"goods", Json::array({with({{"reference", "R"}, {"meters", 1.0}})})}}));
    // The old keys are moved, not copied: their values now live under additionalInfo and
    // loadingMeters, and the old names must be gone.
    EXPECT_FALSE(moved["goods"][0].contains("reference"));
    EXPECT_FALSE(moved["goods"][0].contains("meters"));
    // A goods type that is a number fails in the upgrade itself, before the record is read,
    // because the mapping of old kinds needs a text.
    EXPECT_THROW(upgradedRow(baseRow({{"goods", Json::array({with({{"type", 5}})})}})), records::RecordJsonException);
    // An object where the list of stops should be is turned into an empty list, so such a row
    // reads as a work order without stops.
    EXPECT_EQ(upgradedRow(baseRow({{"activities", Json::object()}}))["activities"], Json::array());
    EXPECT_EQ(records::fromJson<Trip>(baseRow({{"activities", nullptr}})).activities.size(), 0);
}

// A row of an older shape reads as the current shape, whether it is still needed (read from a copy,
// left as it was) or handed over: stops that are no list read as none, goods lines take the keys,
// counts, numbers and kinds of today; a goods kind that is no text fails the read.
TEST(TripRowsTest, OlderRowShapesReadAsTheCurrentShapeHandedOverOrNot)
{
    // Flattens the outcome to one text so that a single column can hold either result: the number
    // of stops followed by the goods lines, or the message of the failure. A missing quantity
    // shows as -1 and a missing info as a dash.
    const auto read = [](auto readTrip) -> std::string {
        try {
            const Trip trip = readTrip();
            QString out = QString::number(trip.activities.size());
            for (const Goods& g : trip.goods.value_or(QList<Goods>{}))
                out += u'|' + storedValue(g.type) + u',' + storedValue(g.subType) + u',' + QString::number(g.quantity.value_or(-1))
                    + u',' + g.additionalInfo.value_or(u"-"_qs) + u',' + QString::number(g.loadingMeters) + u','
                    + QString::number(g.weight) + u',' + QString::number(g.length);
            return out.toStdString();
        } catch (const records::RecordJsonException& e) {
            return e.what();
        }
    };
    // The base row has its stops built in and extra can only replace a key, so the key has to be
    // erased to get a row without it.
    Json withoutStops = baseRow();
    withoutStops.erase("activities");
    // Uses the old forms together. It must read as loose_cargo and boxes_crates, count 12, info R,
    // 2.5 loading metres, weight 15.5, and the length of 120 that the line itself does not give.
    const Json old = {{"id", "g"}, {"type", "bulk"}, {"subType", "grain"}, {"weightUnit", "kg"}, {"quantity", "12 pallets"},
        {"reference", "R"}, {"meters", "2.5"}, {"weight", "15.5"}};
    // The length of 100 differs from the 120 that a euro pallet gets when none is stored, so a
    // default written over a stored value would show.
    const Json current = {{"id", "g"}, {"quantity", 3}, {"type", "palletized"}, {"subType", "euro_pallet"}, {"weight", 1.0},
        {"weightUnit", "t"}, {"length", 100.0}, {"width", 80.0}, {"height", 100.0}, {"cbm", 0.0}, {"loadingMeters", 0.4},
        {"isCustomCbm", false}, {"additionalInfo", "A"}};
    const struct {
        const char* name;
        Json row;
        const char* read;
    } cases[] = {
        {"current", baseRow({{"goods", Json::array({current})}}), "1|palletized,euro_pallet,3,A,0.4,1,100"},
        {"stops missing", withoutStops, "0"},
        {"stops null", baseRow({{"activities", nullptr}}), "0"},
        {"stops an object", baseRow({{"activities", Json::object()}}), "0"},
        {"a legacy goods line", baseRow({{"goods", Json::array({old, "not a line"})}}), "goods[1]: expected an object, found string"},
        {"legacy goods lines", baseRow({{"goods", Json::array({old, current})}}),
            "1|loose_cargo,boxes_crates,12,R,2.5,15.5,120|palletized,euro_pallet,3,A,0.4,1,100"},
        {"a goods kind that is no text", baseRow({{"goods", Json::array({{{"id", "g"}, {"type", 5}}})}}),
            "goods.type: expected a text, found number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The const copy makes the call take the path that may not change its argument; c.row
        // serves afterwards as the untouched original to compare with.
        const Json row = c.row;
        EXPECT_EQ(read([&] { return records::fromJson<Trip>(row); }), c.read);
        EXPECT_EQ(row, c.row) << "a row still needed is left as it was";
        // A fresh copy for the moved read, because a row handed over may be used up and must not
        // be looked at again.
        Json handed = c.row;
        EXPECT_EQ(read([&] { return records::fromJson<Trip>(std::move(handed)); }), c.read);
    }
}

TEST(TripRowsTest, AnAnswerCutIntoPartsDecodesAsTheWhole)
{
    // Texts that hold what the cut looks for: brackets, commas, quotes, backslashes.
    Json rows = Json::array();
    // Each comment ends in a backslash, which JSON writes as two right before the closing quote. A
    // cut that took the second one for the escape of that quote would run past the end of the
    // text. The ids differ so that a lost or swapped row is noticed.
    for (int i = 0; i < 7; ++i)
        rows.push_back(baseRow({{"id", "t" + std::to_string(i)}, {"additional_comments", "a, [b] {c} \"d\" \\ e\\"},
            {"tags", Json::array({"x,y", "]"})}}));
    // White space around the list must not keep it from being cut.
    const QByteArray body = " " + dumpJson(rows) + "\n";
    // Seven rows do not divide evenly by 2, 3 or 4, and with 7 parts each slice holds a single
    // row.
    for (const int parts : {2, 3, 4, 7}) {
        SCOPED_TRACE(parts);
        const QList<QByteArray> slices = splitTripAnswer(body, parts);
        ASSERT_EQ(slices.size(), parts);
        Json joined = Json::array();
        for (const QByteArray& slice : slices) {
            // A slice is a complete JSON list of its own and can be parsed alone. Putting the rows
            // together in slice order must give the original list, in the same order.
            for (const Json& row : parseJson(slice))
                joined.push_back(row);
        }
        EXPECT_EQ(joined, rows);
    }
    EXPECT_EQ(splitTripAnswer(body, 8), QList<QByteArray>{body}) << "fewer elements than parts";
    // What must fail or pass as a whole stays whole.
    for (const char* whole : {"[1,]", "[,1]", "[1,,2]", "[1,2] x", "{\"a\":[1,2]}", "[1,\"2]", "[1,2", "null", ""}) {
        // A broken list cut in two could yield pieces that parse, or fail with another error than
        // the whole. These texts therefore come back as one slice, and so do the object and the
        // null, which are valid JSON but no list.
        EXPECT_EQ(splitTripAnswer(whole, 2), QList<QByteArray>{whole}) << whole;
    }
}

// What reading an answer gave or failed with: the work orders' JSON, or the failure's kind and text.
template <typename Read>
std::string outcomeOf(Read read)
{
    // Turns success and failure into comparable text, so the test can demand the same result
    // without knowing it. Handlers are tried in order, so the general one stands last and takes
    // what the named kinds do not.
    try {
        Json out = Json::array();
        for (const Trip& t : read())
            out.push_back(records::toJson(t));
        // The dump stays inside the try: it can throw as well, for instance on a text that is not
        // valid UTF-8, and that too is then an outcome to compare.
        return out.dump();
    } catch (const records::RecordJsonException& e) {
        return std::string("RecordJsonException: ") + e.what();
    } catch (const ArgumentError& e) {
        return "ArgumentError: " + e.message().toStdString();
    } catch (const FormatError& e) {
        return "FormatError: " + e.message().toStdString();
    } catch (const BackendException& e) {
        return std::string("BackendException: ") + e.what();
    } catch (const std::exception& e) {
        return std::string("other: ") + e.what();
    }
}

// The answer is read straight from the parsed text, its envelopes decrypted in one batch; the
// document reader is the reference. Good and bad answers alike give the same work orders or the
// same failure, with the key held and without it.
TEST(TripRowsTest, AnAnswerReadStraightGivesWhatItsDocumentGives)
{
    // Holds both the key and the field encryption used for sealing and for reading, so clearing
    // its service later takes the key away from both readers at once.
    testing::TestEncryption held;
    held.service.initialize(testing::testKey(), u"company"_qs, u"user"_qs);
    const EncryptedFieldSchema& schema = tripEncryptedFieldSchema();
    // This line has the old shape and is sealed below as it stands. A reader therefore has to
    // decrypt first and upgrade afterwards, since the old keys cannot be moved while their values
    // are still hidden.
    const Json goodsLine = {{"id", "g1"}, {"type", "palletized"}, {"subType", "euro_pallet"}, {"weightUnit", "kg"},
        {"quantity", "12 pallets"}, {"reference", "REF-9"}, {"meters", "2.5"}, {"weight", "15.5"}};
    // The values are picked for what a fast reader could trip over: brackets and quotes, letters
    // outside ASCII, a line break, a price as a number, a price as a text, and a null. The schema
    // says which columns are encrypted.
    const Json sealed = held.fields.encryptFieldsNow(baseRow({{"id", "sealed"}, {"customer_name", "Acme, [x] \"q\""},
        {"driver_name", "Георги"}, {"additional_comments", "line\nnext"}, {"client_price", 1500.5}, {"supplier_price", "900"},
        {"forwarder_profit", nullptr}, {"driver_phone", "+359 88"}, {"goods", Json::array({goodsLine, {{"id", "g2"},
        {"type", "other"}, {"subType", "other"}, {"weightUnit", "t"}, {"additionalInfo", "fragile"}}})}}),
        schema.topLevelFields(), schema.nestedColumns());
    // An envelope made with a different key from the one held, so it has the right form but does
    // not open.
    const QByteArray foreign = testing::envelopeOfBytes(testing::testKey(0x22), "other key").toUtf8();
    const auto body = [](const Json& rows) { return dumpJson(rows); };
    // Appends raw text inside the object, for input that a JSON value cannot hold: repeated keys,
    // exact number spellings and invalid bytes. The tail must be empty or begin with a comma.
    const auto rowText = [](Json row, const char* tail) {
        QByteArray text = dumpJson(row);
        // Removes the closing brace, which is put back after the tail.
        text.chop(1);
        return text + tail + "}";
    };
    struct Case {
        const char* name;
        QByteArray answer;
    };
    const QByteArray base = dumpJson(baseRow());
    // No expected result is listed, because the document reader supplies it for each answer. A new
    // case needs just a name and its bytes, whether it reads or fails. Cases with a good first row
    // and a bad second one matter as well, since the failure must be the same even after some rows
    // were read.
    const Case cases[] = {
        {"plain rows", body(Json::array({baseRow(), baseRow({{"id", "t2"}, {"status", "completed"}, {"tags", {"a", "b"}}})}))},
        {"sealed columns and goods", body(Json::array({sealed, sealed}))},
        {"an envelope of another key stays, a number column of it too",
            body(Json::array({baseRow({{"customer_name", foreign.toStdString()}, {"client_price", foreign.toStdString()}})}))},
        {"number columns as texts", body(Json::array({baseRow({{"client_price", " 12.5 "}, {"supplier_price", "abc"},
            {"forwarder_profit", "{not an envelope"}, {"customer_name", "{looks like one"}})}))},
        {"legacy goods lines", body(Json::array({baseRow({{"goods", Json::array({goodsLine, "not a line"})}})}))},
        {"activities missing, null, an object",
            "[" + rowText(Json{{"id", "a"}, {"trip_number", "1"}, {"truck_plate_number", "x"}, {"created_at", "2026-12-17T06:00:00Z"},
                {"updated_at", "2026-12-17T06:00:00Z"}}, "") + "," + body(baseRow({{"activities", nullptr}})) + "," +
                body(baseRow({{"activities", Json::object()}})) + "]"},
        {"a repeated key: its last value counts", "[" + rowText(baseRow(), R"(,"id":"second","status":5,"status":"done")") + "]"},
        {"a repeated key of a stop and of a map", body(Json::array({baseRow({{"activities", Json::parse(
            R"([{"type":"unloading","type":"loading","dateTime":"2026-12-17T08:00:00","timeType":"fixed","address":"A",)"
            R"("tolls_by_country":{"BG":"bad","BG":2.5,"RO":1}}])")}})}))},
        {"numbers of every kind", "[" + rowText(baseRow(), R"(,"total_duration":3600.9,"payment_term_days":30.0,)"
            R"("total_distance":12,"activity_form_rows":[{"a":-0,"b":1E2,"c":1.5e-7,"d":18446744073709551615,"e":-0.0}])") + "]"},
        {"texts with escapes", body(Json::array({baseRow({{"additional_comments", "tab\t \u00e9 \xF0\x9F\x9A\x9A \\ \" \x01"}})}))},
        {"empty answer", ""},
        {"blank answer", " \n"},
        {"empty list", "[]"},
        {"null", "null"},
        {"an object", body(baseRow())},
        {"a row that is no object", "[" + base + ",1]"},
        {"a null row", "[null]"},
        {"not JSON", "<html>"},
        {"text after the list", "[" + base + "] x"},
        {"a trailing comma", "[" + base + ",]"},
        {"an unfinished list", "[" + base},
        {"a lone surrogate", "[" + rowText(baseRow(), R"(,"additional_comments":"\ud800")") + "]"},
        {"bytes that are no UTF-8", "[" + rowText(baseRow(), ",\"additional_comments\":\"\xC3\x28\"") + "]"},
        {"a control character", "[" + rowText(baseRow(), ",\"additional_comments\":\"a\x01z\"") + "]"},
        {"an integer beyond 64 bits", body(Json::array({baseRow()})).replace("\"id\":\"t1\"", "\"id\":\"t1\",\"payment_term_days\":99999999999999999999")},
        {"an integer beyond a signed one", body(Json::array({baseRow({{"payment_term_days", 18446744073709551615ull}})}))},
        {"a fraction where an integer is held", body(Json::array({baseRow({{"supplier_payment_term_days", "30"}})}))},
        {"a missing number", body(Json::array({baseRow({{"trip_number", nullptr}})}))},
        {"a missing id in the second row", body(Json::array({baseRow(), Json{{"trip_number", "1"}}}))},
        {"an unknown stop type", body(Json::array({baseRow({{"activities", Json::array({stopJson("Loading", "2026-12-17T08:00:00")})}})}))},
        {"a stop without its time type", body(Json::array({baseRow({{"activities", Json::array({Json{{"type", "loading"},
            {"dateTime", "2026-12-17T08:00:00"}, {"address", "x"}}})}})}))},
        {"a stop that is no object", body(Json::array({baseRow({{"activities", Json::array({"stop"})}})}))},
        {"an unreadable time", body(Json::array({baseRow({{"updated_at", "yesterday"}})}))},
        {"an unreadable stop time", body(Json::array({baseRow({{"activities", Json::array({stopJson("loading", "soon")})}})}))},
        {"a goods kind that is no text", body(Json::array({baseRow({{"goods", Json::array({{{"id", "g"}, {"type", 5}}})}})}))},
        {"goods as a map", body(Json::array({baseRow({{"goods", {{"id", "g"}}}})}))},
        {"a list of values that are no objects", body(Json::array({baseRow({{"activity_form_rows", Json::array({1})}})}))},
        {"a truth value as a text", body(Json::array({baseRow({{"is_forwarder", "yes"}})}))},
        {"an unknown pricing type", body(Json::array({baseRow({{"pricing_configuration", {{"pricingType", "perTon"}}}})}))},
        {"a map with a value of another kind", body(Json::array({baseRow({{"activities", Json::array({stopJson("loading",
            "2026-12-17T08:00:00", {{"tolls_by_country", {{"BG", "x"}}}})})}})}))},
        {"an encrypted text column holding a number", body(Json::array({baseRow({{"driver_phone", 359}, {"customer_name", 7}})}))},
    };
    // The reference itself reads what it should: the envelopes open, the old goods lines change.
    const std::string opened = outcomeOf([&] { return decodeTripAnswerAsDocument(held.fields, body(Json::array({sealed}))); });
    // The loop below compares two readers with each other and would pass if both were wrong in the
    // same way. These checks tie the reference to known values first.
    EXPECT_NE(opened.find("Acme, [x]"), std::string::npos) << opened;
    // The price is found without quotes: it was sealed as a number and must come back as one, not
    // as a text.
    EXPECT_NE(opened.find("\"client_price\":1500.5"), std::string::npos) << opened;
    EXPECT_NE(opened.find("\"additionalInfo\":\"fragile\""), std::string::npos) << opened;
    // REF-9 was stored under the old key "reference". Finding it under additionalInfo proves that
    // the line was decrypted before it was upgraded.
    EXPECT_NE(opened.find("\"additionalInfo\":\"REF-9\""), std::string::npos) << opened;
    // The run with the key has to come first, because the key is cleared for the second run and
    // not set again.
    for (const bool keyHeld : {true, false}) {
        if (!keyHeld)
            held.service.clear();
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (keyHeld ? "" : ", without the key"));
            // Worked out anew in each run, since the loss of the key may change what the reference
            // itself gives for a sealed row.
            const std::string expected = outcomeOf([&] { return decodeTripAnswerAsDocument(held.fields, c.answer); });
            EXPECT_EQ(outcomeOf([&] { return decodeTripAnswer(held.fields, c.answer); }), expected);
        }
    }
}

// Goes through the real reader, so the derived values are computed from a work order with the
// reader's defaults filled in, not from one built by hand.
Trip rowTrip(Json extra = Json::object())
{
    return records::fromJson<Trip>(baseRow(std::move(extra)));
}

TEST(TripDerivedValuesTest, StatusDatesAndDistance)
{
    struct StatusCase {
        const char* text;
        TripStatusEnum expected;
    };
    // Case, and a space or hyphen between the words, make no difference, and "Canceled" is taken
    // with one l. Space at the edge is not trimmed: " completed" is not recognised and, like any
    // unknown text, gives active.
    for (const StatusCase& c : {StatusCase{"In Progress", TripStatusEnum::inProgress}, {"in-progress", TripStatusEnum::inProgress},
             {"INPROGRESS", TripStatusEnum::inProgress}, {"Canceled", TripStatusEnum::cancelled},
             {" completed", TripStatusEnum::active}, {"", TripStatusEnum::active}, {"whatever", TripStatusEnum::active},
             {"draft", TripStatusEnum::draft}})
        EXPECT_EQ(parseTripStatus(QString::fromUtf8(c.text)), c.expected) << c.text;

    // Without stops there are no times to take, so the work order's creation stands in for the
    // start and its last update for the end.
    const Trip empty = rowTrip({{"activities", Json::array()}});
    EXPECT_EQ(tripStartDate(empty), empty.createdAt);
    EXPECT_EQ(tripEndDate(empty), empty.updatedAt);
    // The first stop's slot ends at 12:00, after the second stop's time of 10:00. The end is the
    // latest moment of the stops and not the time of the last one, so it is 12:00.
    const Trip slotted = rowTrip({{"activities", Json::array({stopJson("loading", "2026-12-17T08:00:00", {{"slotEndTime", "2026-12-17T12:00:00"}}),
        stopJson("unloading", "2026-12-17T10:00:00")})}});
    EXPECT_EQ(formatLocalIsoDateTime(tripEndDate(slotted)), u"2026-12-17T12:00:00.000"_qs);
    EXPECT_EQ(formatLocalIsoDateTime(tripStartDate(slotted)), u"2026-12-17T08:00:00.000"_qs);

    // A stored total of 0 is a value and wins over the 5000 metres of the stop. The sum over the
    // stops is used when no total is stored: 120000 plus 80000 metres give 200 km.
    EXPECT_EQ(tripPlannedDistanceKm(rowTrip({{"total_distance", 0}, {"activities", Json::array({stopJson("loading", "2026-12-17T08:00:00", {{"distanceToNext", 5000}})})}})), 0.0);
    EXPECT_EQ(tripPlannedDistanceKm(rowTrip({{"activities", Json::array({stopJson("loading", "2026-12-17T08:00:00", {{"distanceToNext", 120000}}),
        stopJson("unloading", "2026-12-17T10:00:00", {{"distanceToNext", 80000}})})}})), 200.0);
}

TEST(TripDerivedValuesTest, Money)
{
    // Priced by distance this is 420 times 1.5, so 630. The ratePrice of 500 is there to show that
    // it is ignored for this type.
    const Json km = {{"pricingType", "kilometerBased"}, {"totalKilometers", 420}, {"pricePerKilometer", 1.5}, {"ratePrice", 500}};
    EXPECT_EQ(tripRevenue(rowTrip({{"pricing_configuration", km}})), 630.0);
    Json forwarded = km;
    // As a forwarder's pricing the same block gives the supplier price of 700, and the 630 from
    // the kilometres no longer counts.
    forwarded["is_forwarder"] = true;
    forwarded["supplier_price"] = 700;
    EXPECT_EQ(tripRevenue(rowTrip({{"pricing_configuration", forwarded}})), 700.0);
    // The carrier cost: the work order's own, the pricing's, then what the pricing block prices.
    const struct {
        const char* name;
        // The keys added to the base row. Several cases hold more than one price, so that the cost
        // shows which of them took precedence.
        Json fields;
        double cost;
    } carrierCosts[] = {
        {"the work order's own", {{"client_price", 650}, {"pricing_configuration", {{"client_price", 700}}}}, 650.0},
        {"the pricing's", {{"pricing_configuration", {{"client_price", 700}, {"ratePrice", 900}}}}, 700.0},
        {"the pricing's rate", {{"pricing_configuration", {{"client_price", 0}, {"ratePrice", 900}}}}, 900.0},
        {"kilometres times the rate", {{"pricing_configuration", km}}, 630.0},
        {"a forwarded pricing's supplier price", {{"pricing_configuration", forwarded}}, 700.0},
        {"no pricing", Json::object(), 0.0},
    };
    // A client price of 0 in the pricing counts as not given, which is why that case falls through
    // to the rate of 900. A work order without pricing costs 0.
    for (const auto& c : carrierCosts)
        EXPECT_EQ(tripCarrierCost(rowTrip(c.fields)), c.cost) << c.name;
    // Without a pricing block the profit is the difference of the work order's own prices, 900
    // less 650. Once a block is there, even an empty one, the profit comes from it and those two
    // prices are not used, so it is 0.
    EXPECT_EQ(tripProfit(rowTrip({{"supplier_price", 900}, {"client_price", 650}})), 250.0);
    EXPECT_EQ(tripProfit(rowTrip({{"supplier_price", 900}, {"client_price", 650}, {"pricing_configuration", Json::object()}})), 0.0);

    // Converts at 1.95583 leva to the euro, so 300 becomes 586.749. The tolerance is for rounding
    // in the multiplication.
    EXPECT_NEAR(tripRevenueInCurrency(rowTrip({{"pricing_configuration", {{"currency", "EUR"}, {"client_price", 300}}}}), u"BGN"), 300 * 1.95583, 1e-9);
    // A currency of nothing but spaces is treated as euro, so 100 becomes 195.583.
    EXPECT_NEAR(tripRevenueInCurrency(rowTrip({{"pricing_configuration", {{"currency", "   "}, {"ratePrice", 100}}}}), u"BGN"), 195.583, 1e-9);
    EXPECT_EQ(tripRevenueInCurrency(rowTrip(), u"BGN"), 0.0);

    // Switching the mode carries the block's price over to the other side and recalculates.
    const auto pricing = [](const Json& json) { return records::fromJson<PricingConfiguration>(json); };
    // Switched on, the 630 from the kilometres becomes the supplier price and the type becomes
    // rateBased; with no client price the profit is the full 630. Switched off, the supplier price
    // of 700 replaces the rate of 80, and the forwarder's prices and order number are dropped. The
    // last block is already in the requested mode and stays as it is, without even a recalculated
    // total.
    const struct {
        Json before;
        bool forwarder;
        Json after;
    } switches[] = {
        {km, true, {{"pricingType", "rateBased"}, {"totalKilometers", 420}, {"pricePerKilometer", 1.5}, {"ratePrice", 500},
                       {"is_forwarder", true}, {"supplier_price", 630}, {"calculatedTotal", 630}, {"profit", 630}}},
        {{{"is_forwarder", true}, {"supplier_price", 700}, {"client_price", 550}, {"ratePrice", 80}, {"supplier_order_number", "PO-1"}},
            false, {{"ratePrice", 700}, {"calculatedTotal", 700}}},
        {{{"ratePrice", 80}, {"client_price", 5}}, false, {{"ratePrice", 80}, {"client_price", 5}}},
    };
    for (const auto& c : switches) {
        // The switch changes the block in place. The result is compared with the expected block as
        // read, so a key left out there means that the field must be back at its default.
        PricingConfiguration switched = pricing(c.before);
        setPricingForwarderMode(switched, c.forwarder);
        EXPECT_EQ(switched, pricing(c.after)) << c.before.dump();
    }

    // For a forwarded work order the supplier's name would come first, but here it is blank, so
    // the contractor's name is shown. The customer name is blank with nothing to replace it, and a
    // dash is shown.
    const TripCounterpartyLabels labels = tripCounterpartyNames(rowTrip({{"is_forwarder", true}, {"supplier_name", "  "},
        {"contractor_name", "Carrier Ltd"}, {"customer_name", " "}}));
    EXPECT_EQ(labels, (TripCounterpartyLabels{u"Carrier Ltd"_qs, u"-"_qs}));
}

} // namespace
} // namespace quorvane
