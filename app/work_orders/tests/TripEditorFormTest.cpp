// The editor's stop rows (stored form, merge with the saved stops, conversion to stops, address
// readiness), the route-map gate, and the form model: unsaved changes, reset, the chosen saved
// driver, load generations and the hand-over of a saved work order.

#include "core/runtime/ProviderContainer.h"
#include "domain/tests/catalogue/TripStops.h"
#include "testing/ManualClock.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"
#include "work_orders/editor/ForwarderDefaultForm.h"
#include "work_orders/editor/LoadedWorkOrder.h"
#include "work_orders/editor/TripEditorForm.h"
#include "work_orders/api/RouteMapGate.h"
#include "work_orders/api/ActivityFormRow.h"
#include "work_orders/records/TripJson.h"
#include "work_orders/tests/RecordLookupsFake.h"
#include "work_orders/tests/EditorHostFake.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

// Passed to the row parser and the route restore as their id maker. The constant result makes a
// newly made id recognisable in an assertion: a stored row without a stop id comes back as
// "fresh". Two such rows in one parse would share the id, so the tests give a parse at most one.
QString fixedId()
{
    return u"fresh"_qs;
}

// Builds a row that passes the address checks: a non-blank address, a position on the map and the
// resolved state. A test then spoils one property at a time. The time type, the slot end, the leg
// figures and the document requirement keep the row's own defaults.
ActivityFormRow formRow(const char* stopId, ActivityType type, const char* address = "Sofia")
{
    ActivityFormRow r;
    r.stopId = QString::fromLatin1(stopId);
    r.activity = type;
    // The text is parsed as UTC only to get the microseconds of 08:00, which are then taken as
    // local wall-clock microseconds. The row thus holds 08:00 whatever the machine's time zone,
    // and the stored text below can be expected as 2026-03-05T08:00:00.000 without a zone.
    r.dateTime = Instant::fromLocalMicros(Instant::parseIso(u"2026-03-05T08:00:00Z"_qs)->microsSinceEpoch());
    r.address = QString::fromLatin1(address);
    r.location = LatLng{42.7, 23.3};
    r.addressResolutionState = ActivityAddressResolutionState::resolved;
    return r;
}

// A stored row as the editor reads it back when no saved stop takes its place, and the text it
// stores for a row.
ActivityFormRow readStoredRow(const Json& entry)
{
    // The empty list of saved stops forces the entry to be parsed, since a saved stop with the
    // same id would take its place. One entry gives one row, so front() has something to return;
    // an entry of a wrong kind throws before front() is reached.
    return parseActivityFormRows({entry}, {}, fixedId).front();
}

std::string storedText(const ActivityFormRow& row)
{
    // dump() without an indent gives compact text in the order the keys were written. Comparing
    // this text therefore checks the key order and the number format as well as the values.
    return serializeStopRows({row}).front().dump();
}

// Goes from partial rows to a full round trip and then to the conversion into a trip stop. The
// partial rows show which keys may be missing or unreadable, and what the reader puts in their
// place.
TEST(ActivityFormRowTest, StoredRowsReadWithTheirDefaults)
{
    const ActivityFormRow noId = readStoredRow(Json{{"address", "Varna"}});
    EXPECT_EQ(noId.stopId, u"fresh"_qs);
    // With no requirement stored, the default comes from the kind of stop: none for a midpoint, a
    // CMR for a loading. A stored requirement would win over this default.
    EXPECT_EQ(readStoredRow(Json{{"type", "midpoint"}}).driverDocumentRequirement, DriverDocumentRequirement::none);
    EXPECT_EQ(readStoredRow(Json{{"type", "loading"}}).driverDocumentRequirement, DriverDocumentRequirement::cmr);
    // An unknown kind and an unreadable date do not fail the row: the kind reads as unset and the
    // rest of the row stays usable. Compare the address given as a number a few lines below, which
    // throws.
    EXPECT_EQ(readStoredRow(Json{{"type", "whatever"}, {"date_time", "soon"}}).activity, std::nullopt);
    const ActivityFormRow resolved = readStoredRow(Json{{"address", "Ruse"}, {"address_resolution_state", "resolved"}});
    // The stored state says resolved but there are no coordinates to back it, so the reader lowers
    // the state to review required and supplies the issue text itself. The address text alone is
    // not enough to keep a row resolved.
    EXPECT_EQ(resolved.addressResolutionState, ActivityAddressResolutionState::reviewRequired);
    EXPECT_EQ(resolved.addressResolutionIssue, u"invalid-coordinates"_qs);
    EXPECT_THROW(readStoredRow(Json{{"address", 5}}), records::RecordJsonException);

    ActivityFormRow slot = formRow("s1", ActivityType::loading);
    slot.timeType = ActivityTimeType::slot;
    slot.slotEnd = QTime(10, 30);
    const Json stored = records::toJson(storedActivityFormRow(slot));
    // The size counts unset fields too: they are written as null rather than left out. A new
    // stored field changes this number and also the exact texts in the tests further down.
    EXPECT_EQ(stored.size(), 23u);
    EXPECT_EQ(stored["date_time"], "2026-03-05T08:00:00.000");
    // The row is a loading whose document requirement is none. It comes back equal because the
    // requirement is written out as "none"; were the key left out, the reader would fill in the
    // CMR default and the two rows would differ.
    EXPECT_EQ(readStoredRow(stored), slot);

    const TripActivity stop = activityFormRowToTripActivity(slot);
    EXPECT_EQ(stop.timeType, TimeType::slot);
    // The row keeps the slot's end as a bare time of day, 10:30, while the stop needs a full date
    // and time. The conversion takes the day from the row's own date, which gives
    // 2026-03-05T10:30.
    EXPECT_EQ(writeWallClockDateTime(stop.slotEndTime), Json("2026-03-05T10:30:00.000"));
    // The row has no figures for the leg to the next stop. The converted stop carries zeros for
    // them, so a zero on a stop can also mean that nothing was calculated.
    EXPECT_EQ(stop.distanceToNext, 0.0);
    EXPECT_EQ(stop.timeToNext, 0);
    EXPECT_EQ(stop.lat, 42.7);
    // Each time type of a row is stored as the stop's own.
    const std::pair<ActivityTimeType, TimeType> timeTypes[] = {{ActivityTimeType::fixed, TimeType::fixed},
        {ActivityTimeType::slot, TimeType::slot}, {ActivityTimeType::deadline, TimeType::deadline}, {ActivityTimeType::none, TimeType::none}};
    // The streamed integer names the enumerator in a failure message, as the loop itself gives no
    // hint which pair failed.
    for (const auto& [form, stored] : timeTypes) {
        ActivityFormRow timed = slot;
        timed.timeType = form;
        EXPECT_EQ(activityFormRowToTripActivity(timed).timeType, stored) << int(form);
    }
    // And each kind as the stop's kind.
    const std::pair<ActivityType, TripActivityType> kinds[] = {{ActivityType::loading, TripActivityType::loading},
        {ActivityType::unloading, TripActivityType::unloading}, {ActivityType::midpoint, TripActivityType::midpoint},
        {ActivityType::custom, TripActivityType::custom}};
    for (const auto& [form, stored] : kinds) {
        ActivityFormRow kind = slot;
        kind.activity = form;
        EXPECT_EQ(activityFormRowToTripActivity(kind).type, stored) << int(form);
    }
    // A row without a date can be stored and read back, but it cannot become a stop: the
    // conversion throws instead of inventing a time. Callers have to make sure that the date is
    // set before they convert.
    ActivityFormRow untimed = slot;
    untimed.dateTime.reset();
    EXPECT_THROW(activityFormRowToTripActivity(untimed), StateError);
}

// The stored list decides the order and the saved stops decide the content. Stored A, D, C against
// saved A, B, C gives A and C from the saved stops, D from the stored draft, and then B, which the
// stored list does not mention, at the end.
TEST(ActivityFormRowTest, StoredRowsMergeWithTheSavedStops)
{
    const QList<ActivityFormRow> saved{formRow("A", ActivityType::loading, "Rebuilt A"), formRow("B", ActivityType::midpoint, "Rebuilt B"),
        formRow("C", ActivityType::unloading, "Rebuilt C")};
    const QList<Json> stored{Json{{"stop_id", "A"}, {"address", "Stored A"}}, Json{{"stop_id", "D"}, {"address", "Draft D"}},
        Json{{"stop_id", "C"}, {"address", "Stored C"}}};
    // Addresses are compared instead of ids because they tell the source of a row: "Rebuilt" comes
    // from a saved stop, "Draft" and "Stored" from the stored text. Ids would look the same in
    // both.
    QStringList order;
    for (const ActivityFormRow& r : parseActivityFormRows(stored, saved, fixedId))
        order.append(r.address);
    EXPECT_EQ(order, (QStringList{u"Rebuilt A"_qs, u"Draft D"_qs, u"Rebuilt C"_qs, u"Rebuilt B"_qs}));
}

// Rows in users' databases are read by every later version: the text of a row stays the same to
// the byte, and reads back to the row.
TEST(ActivityFormRowTest, StoredRowsKeepTheirTextToTheByte)
{
    // Just the id is set, so the expected text of this row shows the written default of each other
    // field. It also serves as the reference for the fields that are not stored, at the end of the
    // test.
    ActivityFormRow bare;
    bare.stopId = u"s0"_qs;

    // The values are picked to strain the writer: quotes, a line break and a backslash that need
    // escaping, Cyrillic that stays as plain UTF-8, a negative latitude, and milliseconds that are
    // not zero.
    ActivityFormRow full;
    full.stopId = u"s1"_qs;
    full.activity = ActivityType::unloading;
    full.dateTime = Instant::fromLocalMicros(Instant::parseIso(u"2026-03-05T08:15:30.250Z"_qs)->microsSinceEpoch());
    full.timeType = ActivityTimeType::slot;
    full.slotEnd = QTime(17, 45);
    full.address = u"ул. \"Цар Симеон\" 5\nSofia"_qs;
    full.placeId = u"place-1"_qs;
    full.isCityLevelLocation = true;
    full.reference = u"REF 7"_qs;
    full.comment = u"ramp \\ 3"_qs;
    full.companyName = u"Кораб ООД"_qs;
    full.location = LatLng{-33.925, 18.4241};
    full.countryCode = u"ZA"_qs;
    full.timeZone = u"Africa/Johannesburg"_qs;
    full.assignedGoodsIds = QList<QString>{u"g1"_qs, u"g2"_qs};
    full.driverDocumentRequirement = DriverDocumentRequirement::cmr;
    full.isCompleted = true;
    full.completedAt = Instant::fromLocalMicros(Instant::parseIso(u"2026-03-06T23:59:59.999Z"_qs)->microsSinceEpoch());
    full.timeZoneSource = TripActivityTimeZoneSource::manual;
    full.addressResolutionState = ActivityAddressResolutionState::resolved;
    // An issue text next to the resolved state is kept as it is. The position is valid, so the
    // reader has no cause to change either of the two.
    full.addressResolutionIssue = u"ambiguous"_qs;

    // Whole coordinates stay reals, empty texts and lists stay empty rather than none.
    ActivityFormRow empties;
    // An empty id is a value and is written as "". On reading it stays empty and is not replaced
    // by a new id, unlike a missing or null one.
    empties.stopId = {};
    empties.activity = ActivityType::custom;
    empties.timeType = ActivityTimeType::none;
    // The optional is set and holds an empty string, which is written as "" and not as null. The
    // round trip would lose this difference if the writer tested the string for emptiness instead
    // of testing the optional.
    empties.placeId = QString();
    empties.reference = QString();
    empties.location = LatLng{42, 23};
    empties.assignedGoodsIds = QList<QString>{};
    empties.addressResolutionState = ActivityAddressResolutionState::reviewRequired;

    struct Case {
        const char* name;
        ActivityFormRow row;
        const char* text;
    };
    // Neighbouring raw strings join into one text without any space or line break between them, as
    // dump() writes it. Each piece has to end with its comma, and the keys have to stay in the
    // stored order, or the comparison fails although the values agree.
    const Case cases[] = {
        {"every optional unset", bare,
            R"({"stop_id":"s0","type":null,"date_time":null,"time_type":null,"slot_end_hour":null,)"
            R"("slot_end_minute":null,"address":"","place_id":null,"is_city_level_location":false,)"
            R"("reference":null,"comment":null,"company_name":null,"lat":null,"lng":null,"country_code":null,)"
            R"("time_zone":null,"assigned_goods_ids":null,"driver_document_requirement":"none",)"
            R"("is_completed":false,"completed_at":null,"time_zone_source":null,)"
            R"("address_resolution_state":"legacy","address_resolution_issue":null})"},
        {"every optional set", full,
            R"({"stop_id":"s1","type":"unloading","date_time":"2026-03-05T08:15:30.250","time_type":"slot",)"
            R"("slot_end_hour":17,"slot_end_minute":45,"address":"ул. \"Цар Симеон\" 5\nSofia",)"
            R"("place_id":"place-1","is_city_level_location":true,"reference":"REF 7","comment":"ramp \\ 3",)"
            R"("company_name":"Кораб ООД","lat":-33.925,"lng":18.4241,"country_code":"ZA",)"
            R"("time_zone":"Africa/Johannesburg","assigned_goods_ids":["g1","g2"],)"
            R"("driver_document_requirement":"cmr","is_completed":true,)"
            R"("completed_at":"2026-03-06T23:59:59.999","time_zone_source":"manual",)"
            R"("address_resolution_state":"resolved","address_resolution_issue":"ambiguous"})"},
        {"empty and whole values", empties,
            R"({"stop_id":"","type":"custom","date_time":null,"time_type":"none","slot_end_hour":null,)"
            R"("slot_end_minute":null,"address":"","place_id":"","is_city_level_location":false,"reference":"",)"
            R"("comment":null,"company_name":null,"lat":42.0,"lng":23.0,"country_code":null,"time_zone":null,)"
            R"("assigned_goods_ids":[],"driver_document_requirement":"none","is_completed":false,)"
            R"("completed_at":null,"time_zone_source":null,"address_resolution_state":"reviewRequired",)"
            R"("address_resolution_issue":null})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both directions are checked. Writing alone would not show a reader that drops or alters
        // a key, and a round trip alone would not notice a key renamed in the writer and the
        // reader together, which would make rows already in a database unreadable.
        EXPECT_EQ(storedText(c.row), c.text);
        EXPECT_EQ(readStoredRow(Json::parse(c.text)), c.row);
    }

    // The leg to the next stop and the screen's own state are never stored.
    ActivityFormRow withLeg = bare;
    withLeg.routePointsToNext = QList<QList<double>>{{42.7, 23.3}, {43.2, 27.9}};
    withLeg.distanceToNext = 12.5;
    withLeg.timeToNext = 600;
    withLeg.tollCostToNext = 3.2;
    withLeg.identity = u"view-1"_qs;
    withLeg.locationPicked = true;
    withLeg.addressRevision = 4;
    withLeg.timeZonePending = true;
    // Each field set above would show as an extra or changed key if the writer took it up, so
    // equality with the text of the bare row covers them in one go.
    EXPECT_EQ(storedText(withLeg), storedText(bare));
}

// Older and damaged rows: what each reads as, shown by the keys its text, written back, holds
// other than those of an unset row.
TEST(ActivityFormRowTest, StoredRowsReadLenientlyAsBefore)
{
    // The full text of a row with nothing but the id "a". The cases list just the keys that differ
    // from it, so those that store the id "a" need not repeat it and those without an id have to
    // name "fresh".
    const Json unset = Json::parse(R"({"stop_id":"a","type":null,"date_time":null,"time_type":null,"slot_end_hour":null,)"
                                   R"("slot_end_minute":null,"address":"","place_id":null,"is_city_level_location":false,)"
                                   R"("reference":null,"comment":null,"company_name":null,"lat":null,"lng":null,)"
                                   R"("country_code":null,"time_zone":null,"assigned_goods_ids":null,)"
                                   R"("driver_document_requirement":"none","is_completed":false,"completed_at":null,)"
                                   R"("time_zone_source":null,"address_resolution_state":"legacy",)"
                                   R"("address_resolution_issue":null})");
    // The first text is what lies in the database. The second holds the keys that differ from the
    // unset row once the first has been read and written back; an empty object means that nothing
    // readable was left beyond the id.
    struct Case {
        const char* stored;
        const char* changed;
    };
    // The two long hours show the narrowing. 4294967306 is 2^32 + 10, so its low 32 bits leave
    // hour 10. 18446744073709551615 has all 64 bits set, which read as a signed number is -1, and
    // no time of day comes of it. With latitude 91 the coordinates themselves are kept; just the
    // state changes, and an issue text already stored is not overwritten.
    const Case cases[] = {
        // Without a stop id a row takes a new one; an empty one is kept.
        {R"({})", R"({"stop_id": "fresh"})"},
        {R"({"stop_id": ""})", R"({"stop_id": ""})"},
        // Null reads as missing, for the texts and flags that are always written too.
        {R"({"stop_id": null, "type": null, "address": null, "is_city_level_location": null, "is_completed": null,
            "driver_document_requirement": null, "address_resolution_state": null, "assigned_goods_ids": null})",
            R"({"stop_id": "fresh"})"},
        // Unknown enumeration texts give the defaults; the document follows the stop's kind.
        {R"({"stop_id": "a", "type": "whatever", "time_type": "sometimes", "driver_document_requirement": "fax",
            "time_zone_source": "moon", "address_resolution_state": "pending"})",
            R"({})"},
        {R"({"stop_id": "a", "type": "loading", "driver_document_requirement": "fax"})",
            R"({"type": "loading", "driver_document_requirement": "cmr"})"},
        {R"({"stop_id": "a", "type": "unloading"})", R"({"type": "unloading", "driver_document_requirement": "pod"})"},
        {R"({"stop_id": "a", "type": "unloading", "driver_document_requirement": "none"})", R"({"type": "unloading"})"},
        // Unreadable times are none; a time with a zone reads as its clock in UTC.
        {R"({"stop_id": "a", "date_time": "soon", "completed_at": "2026-13-45T00:00:00"})", R"({})"},
        {R"({"stop_id": "a", "date_time": "2026-03-05T08:00:00+02:00", "completed_at": "2026-03-05T08:00:00Z"})",
            R"({"date_time": "2026-03-05T06:00:00.000", "completed_at": "2026-03-05T08:00:00.000"})"},
        {R"({"stop_id": "a", "date_time": "2026-03-05T08:00:00.123456"})", R"({"date_time": "2026-03-05T08:00:00.123"})"},
        // The end of a slot needs both parts, as a time of the day (each part read as a whole
        // 64-bit integer and cut to the clock's).
        {R"({"stop_id": "a", "slot_end_hour": 10, "slot_end_minute": 30})", R"({"slot_end_hour": 10, "slot_end_minute": 30})"},
        {R"({"stop_id": "a", "slot_end_hour": 10})", R"({})"},
        {R"({"stop_id": "a", "slot_end_hour": 24, "slot_end_minute": 0})", R"({})"},
        {R"({"stop_id": "a", "slot_end_hour": 4294967306, "slot_end_minute": 5})", R"({"slot_end_hour": 10, "slot_end_minute": 5})"},
        {R"({"stop_id": "a", "slot_end_hour": 18446744073709551615, "slot_end_minute": 5})", R"({})"},
        // A position needs both coordinates; integers read as reals.
        {R"({"stop_id": "a", "lat": 42.5})", R"({})"},
        {R"({"stop_id": "a", "lat": 42, "lng": 23})", R"({"lat": 42.0, "lng": 23.0})"},
        // A resolved address without a usable position needs review.
        {R"({"stop_id": "a", "address": "Ruse", "address_resolution_state": "resolved"})",
            R"({"address": "Ruse", "address_resolution_state": "reviewRequired", "address_resolution_issue": "invalid-coordinates"})"},
        {R"({"stop_id": "a", "address": "Ruse", "address_resolution_state": "resolved", "lat": 91, "lng": 23,
            "address_resolution_issue": "far"})",
            R"({"address": "Ruse", "lat": 91.0, "lng": 23.0, "address_resolution_state": "reviewRequired",
            "address_resolution_issue": "far"})"},
        // Keys no version wrote are left out.
        {R"({"stop_id": "a", "distance_to_next": 12.5, "note": "x"})", R"({})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // A fresh copy for each case. The loop overwrites values under keys that already exist,
        // which leaves their places in the object unchanged, so the result can be compared as
        // text.
        Json expected = unset;
        const Json changed = Json::parse(c.changed);
        for (const auto& [key, value] : changed.items())
            expected[key] = value;
        // Texts are compared rather than Json values, because numeric comparison takes 42 and 42.0
        // as equal and would miss a coordinate written back as an integer. The reading has to
        // succeed here: an exception fails the test.
        EXPECT_EQ(storedText(readStoredRow(Json::parse(c.stored))), expected.dump());
    }
}

// A value of another kind fails the whole row, naming its key; the first such key in the order of
// the stored form is named.
TEST(ActivityFormRowTest, StoredRowsOfAnotherKindFailAsBefore)
{
    // Turns the outcome into text so that the table can state it. A row that is read without
    // complaint gives "read", which then shows up against the expected message. Exceptions of
    // another type are not caught and fail the test.
    const auto failure = [](const char* stored) -> std::string {
        try {
            readStoredRow(Json::parse(stored));
        } catch (const records::RecordJsonException& e) {
            return e.what();
        }
        return "read";
    };
    struct Case {
        const char* stored;
        const char* failure;
    };
    // A message starts with the key, and has no key when the entry itself is no object. With both
    // the address and the stop id wrong, the stop id is named although it comes second in the
    // text, as the reader follows its own key order. A null coordinate is accepted as no position,
    // so that case gets as far as the time zone. Inside a list null is refused, and 10.0 does not
    // pass for an integer.
    const Case cases[] = {
        {R"([])", "expected an object, found array"},
        {R"("row")", "expected an object, found string"},
        {R"(null)", "expected an object, found null"},
        {R"({"stop_id": 7})", "stop_id: expected a text, found number"},
        {R"({"address": 5, "stop_id": 7})", "stop_id: expected a text, found number"},
        {R"({"type": 1})", "type: expected a text, found number"},
        {R"({"date_time": 1700000000})", "date_time: expected a text, found number"},
        {R"({"time_type": ["slot"]})", "time_type: expected a text, found array"},
        {R"({"slot_end_hour": 10.0, "slot_end_minute": 30})", "slot_end_hour: expected an integer, found number"},
        {R"({"slot_end_hour": 10, "slot_end_minute": "30"})", "slot_end_minute: expected an integer, found string"},
        {R"({"address": {}})", "address: expected a text, found object"},
        {R"({"place_id": false})", "place_id: expected a text, found boolean"},
        {R"({"is_city_level_location": "yes"})", "is_city_level_location: expected a truth value, found string"},
        {R"({"comment": 3})", "comment: expected a text, found number"},
        {R"({"lat": "42.5", "lng": 23})", "lat: expected a number, found string"},
        {R"({"lat": 42.5, "lng": null, "time_zone": 2})", "time_zone: expected a text, found number"},
        {R"({"assigned_goods_ids": "g1"})", "assigned_goods_ids: expected a list, found string"},
        {R"({"assigned_goods_ids": ["g1", 2]})", "assigned_goods_ids: expected a text, found number"},
        {R"({"assigned_goods_ids": [null]})", "assigned_goods_ids: expected a text, found null"},
        {R"({"driver_document_requirement": true})", "driver_document_requirement: expected a text, found boolean"},
        {R"({"is_completed": 1})", "is_completed: expected a truth value, found number"},
        {R"({"completed_at": {}})", "completed_at: expected a text, found object"},
        {R"({"time_zone_source": 0})", "time_zone_source: expected a text, found number"},
        {R"({"address_resolution_state": 3})", "address_resolution_state: expected a text, found number"},
        {R"({"address_resolution_issue": []})", "address_resolution_issue: expected a text, found array"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(failure(c.stored), c.failure) << c.stored;

    // A stored row that a saved stop takes the place of is not read at all.
    const QList<ActivityFormRow> saved{formRow("A", ActivityType::loading)};
    // The entry has an address that would throw if it were parsed. The saved stop A is matched by
    // the id first, so the result is exactly the saved list.
    EXPECT_EQ(parseActivityFormRows({Json::parse(R"({"stop_id": "A", "address": 5})")}, saved, fixedId), saved);
}

// Two related checks: which rows still need their address resolved, and when the route map may
// appear. The row with latitude 91 is used in both.
TEST(ActivityFormRowTest, AddressReadinessAndTheRouteMapGate)
{
    struct Case {
        const char* name;
        ActivityFormRow row;
        bool needs;
    };
    // An address of spaces with no position counts as not filled in yet, so there is nothing to
    // resolve and the answer is false.
    ActivityFormRow blank = formRow("x", ActivityType::loading, "  ");
    blank.location.reset();
    // The row still claims to be resolved, but 91 lies beyond the highest latitude of 90. The
    // position is checked as well as the state, so the row needs resolution.
    ActivityFormRow offMap = formRow("x", ActivityType::loading);
    offMap.location = LatLng{91, 23};
    ActivityFormRow review = formRow("x", ActivityType::loading);
    review.addressResolutionState = ActivityAddressResolutionState::reviewRequired;
    // A legacy row with a valid position passes without resolution. Demanding it would send older
    // rows back to the user although their place is known.
    ActivityFormRow legacy = formRow("x", ActivityType::loading);
    legacy.addressResolutionState = ActivityAddressResolutionState::legacy;
    for (const Case& c : {Case{"blank", blank, false}, Case{"latitude 91", offMap, true}, Case{"review", review, true},
             Case{"legacy placed", legacy, false}})
        EXPECT_EQ(activityNeedsAddressResolution(c.row), c.needs) << c.name;

    // Takes the place of the event loop: the gate hands its work over to be run later, and the
    // test decides when each piece runs. Nothing is shown by update() itself.
    QList<std::function<void()>> frame;
    bool alive = true;
    RouteMapGate gate([&](std::function<void()> f) { frame.append(std::move(f)); }, [&] { return alive; });
    RouteMapData data;
    data.rows = {formRow("a", ActivityType::loading)};
    gate.update(data);
    // There is one row and no route line, so the gate has nothing to show and schedules nothing.
    EXPECT_TRUE(frame.isEmpty());
    data.rows[0].routePointsToNext = QList<QList<double>>{{42.7, 23.3}, {43.2, 27.9}};
    gate.update(data);
    gate.update(data);
    // Both updates with a route line queued a callback, because the map was not shown when they
    // arrived. The size is asserted and not merely expected, since takeFirst() on an empty list
    // below would be undefined.
    ASSERT_EQ(frame.size(), 2);
    frame.takeFirst()();
    EXPECT_TRUE(gate.mapShown());
    // The data now contains a row whose address needs resolution. The map has already been shown
    // and stays, also when the second callback runs late against the changed data; the gate opens
    // once and does not close again for such a row.
    data.rows.append(offMap);
    gate.update(data);
    frame.takeFirst()();
    EXPECT_TRUE(gate.mapShown());

    // A new gate starts closed, so it can show what happens when the page goes away while its
    // callback waits. The page is alive at update() and gone when the callback runs, so the
    // callback itself has to ask again before it opens the map.
    RouteMapGate gone([&](std::function<void()> f) { frame.append(std::move(f)); }, [&] { return alive; });
    data.rows.removeLast();
    gone.update(data);
    alive = false;
    frame.takeFirst()();
    EXPECT_FALSE(gone.mapShown());
}

// Shares one account container among the tests' editors. The form's values live in the providers
// of that container and not just in the editor object, so a test reads them from the account, and
// a second editor in the same test finds what the first one left unless it resets the form.
class TripEditorFormTest : public ::testing::Test {
protected:
    // The account container is built on the app container, so it is declared after it: members are
    // destroyed in reverse order, and the account has to go first.
    ProviderContainer app{{}, testing::systemClock()};
    ProviderContainer account{app, ProviderScope::account};
    // Editors see this very list through their host and not a copy. A test can change a row here
    // after the editor was made, and the editor's next snapshot contains the change.
    QList<ActivityFormRow> rows{formRow("s1", ActivityType::loading), formRow("s2", ActivityType::unloading, "Varna")};
    QList<Trip> replaced;
    // The fixture's rows, the replaced work orders noted, the profile's currency in leva.
    class Host : public testing::EditorHostFake {
    public:
        // Holds references to the fixture's members, so a host may not outlive the fixture. The
        // editors are locals of the test bodies and are gone before the fixture is destroyed.
        Host(const QList<ActivityFormRow>& rows, QList<Trip>& replaced) : EditorHostFake(rows), m_replaced(replaced) {}
        // A currency that the reset has to fetch from the profile: the reset test expects BGN in
        // the pricing afterwards.
        std::optional<QString> profileDefaultCurrency() override { return u"BGN"_qs; }
        void replaceCachedTrip(const Trip& t) override { m_replaced.append(t); }

    private:
        QList<Trip>& m_replaced;
    };
    // Gives each editor a host of its own, while the rows and the list of replaced work orders
    // behind the hosts are shared.
    std::shared_ptr<TripEditorHost> hooks() { return std::make_shared<Host>(rows, replaced); }
    // Work order "t1" of customer "k1".
    static Trip storedTrip()
    {
        Trip trip;
        trip.id = u"t1"_qs;
        trip.customerId = u"k1"_qs;
        return trip;
    }
};

// The state of the form is compared with a snapshot taken as the baseline; there is no flag raised
// on edit. Typing a value and clearing it again therefore ends without unsaved changes.
TEST_F(TripEditorFormTest, UnsavedChangesFollowTheBaseline)
{
    TripEditorState editor(account, std::nullopt, hooks());
    // Before the first reset there is no baseline to compare with, and the editor reports unsaved
    // changes.
    EXPECT_TRUE(editor.hasUnsavedChanges()); // still initializing
    editor.resetForm();
    editor.markPristine();
    EXPECT_FALSE(editor.hasUnsavedChanges());
    editor.tripNumberText = u"1"_qs;
    EXPECT_TRUE(editor.hasUnsavedChanges());
    editor.tripNumberText.clear();
    EXPECT_FALSE(editor.hasUnsavedChanges());
    // The customer's name is held by a provider and not by the editor, so this shows that the
    // snapshot covers the providers too.
    account.set(editorCustomerNameProvider, std::optional<QString>(u"Acme"_qs));
    EXPECT_TRUE(editor.hasUnsavedChanges());
    editor.captureBaseline();
    EXPECT_FALSE(editor.hasUnsavedChanges());
    rows[0].timeType = ActivityTimeType::slot;
    rows[0].slotEnd = QTime(9, 5);
    // The snapshot writes the slot's end without leading zeros, 9:5 for 09:05, and under another
    // key than the stored row does. The two formats are separate; the snapshot text matters for
    // comparison with another snapshot.
    EXPECT_NE(editor.buildDraftSnapshot().indexOf(u"\"slotEndTime\":\"9:5\""_qs), -1);
    editor.importApplied = true;
    // Taking a new baseline also clears the mark of an applied import, since the imported values
    // are now part of what the form is compared with.
    editor.captureBaseline();
    EXPECT_FALSE(editor.importApplied);
    // While a load failure is shown, the form counts as unchanged although the number differs from
    // the baseline. The half-filled form of a failed load holds nothing worth asking the user
    // about.
    editor.loadFailureText = u"Work order could not be loaded"_qs;
    editor.tripNumberText = u"changed"_qs;
    EXPECT_FALSE(editor.hasUnsavedChanges());
}

TEST_F(TripEditorFormTest, ResetGivesTheDefaultsAndKeepsTheTypedDriver)
{
    TripEditorState editor(account, std::nullopt, hooks());
    // Making the editor sets no defaults. The terms stay unset until resetForm(), so code that
    // opens a new form has to call it before it reads the values.
    EXPECT_EQ(account.read(editorPaymentTermsProvider), std::nullopt);
    account.set(editorDriverNameProvider, std::optional<QString>(u"Petar"_qs));
    account.set(editorIsForwarderProvider, true);
    // One blank goods entry is enough to show that the reset empties the list. The forwarder
    // switch and the driver's name are set for the same purpose, with the difference that the name
    // has to survive.
    account.set(editorGoodsProvider, QList<Goods>{Goods{}});
    editor.resetForm();
    EXPECT_EQ(account.read(editorPaymentTermsProvider), u"30"_qs);
    EXPECT_EQ(account.read(editorSupplierPaymentTermsProvider), u"30"_qs);
    EXPECT_FALSE(account.read(editorIsForwarderProvider));
    EXPECT_TRUE(account.read(editorGoodsProvider).isEmpty());
    EXPECT_EQ(account.read(editorPricingProvider).currency, u"BGN"_qs);
    EXPECT_EQ(account.read(editorDriverNameProvider), u"Petar"_qs);
    EXPECT_TRUE(account.read(editorArrivalNotificationsProvider).pushNotification);
    // formValues() gathers the providers into one record, so it has to agree with the single reads
    // above, including the driver's name that the reset kept.
    const WorkOrderEditorForm form = editor.formValues();
    EXPECT_EQ(form.paymentTerms, u"30"_qs);
    EXPECT_EQ(form.driverName, u"Petar"_qs);
}

// The saved driver belongs to a customer and describes one person. The steps alternate between
// changes that leave the choice in place and changes that contradict it; after each loss the
// driver is chosen again, so that the next step starts from a filled picker.
TEST_F(TripEditorFormTest, TheChosenSavedDriverGoesWithTheCustomerOrAnotherDriver)
{
    TripEditorState editor(account, std::nullopt, hooks());
    Customer acme;
    acme.id = u"c1"_qs;
    CustomerDriver saved;
    saved.name = u"Ivan Ivanov"_qs;
    const auto choose = [&] { account.set(editorCustomerDriverProvider, std::optional<CustomerDriver>(saved)); };
    account.set(editorCustomerProvider, std::optional<Customer>(acme));
    choose();
    // Setting the same customer again, with the same id, is no change of customer and keeps the
    // driver.
    account.set(editorCustomerProvider, std::optional<Customer>(acme));
    EXPECT_TRUE(account.read(editorCustomerDriverProvider));
    // The name is compared without the blanks around it, so " Ivan Ivanov " is still the chosen
    // person. "Georgi" further down is another one and clears the choice.
    account.set(editorDriverNameProvider, std::optional<QString>(u" Ivan Ivanov "_qs));
    EXPECT_TRUE(account.read(editorCustomerDriverProvider));
    // An empty optional means that no worker of one's own is picked, which does not compete with
    // the saved driver. At the end a set optional does, even though its worker is blank: what
    // counts is that one is picked.
    account.set(editorDriverProvider, std::optional<Worker>());
    EXPECT_TRUE(account.read(editorCustomerDriverProvider));
    account.set(editorDriverNameProvider, std::optional<QString>(u"Georgi"_qs));
    EXPECT_FALSE(account.read(editorCustomerDriverProvider));
    choose();
    Customer other = acme;
    other.id = u"c2"_qs;
    account.set(editorCustomerProvider, std::optional<Customer>(other));
    EXPECT_FALSE(account.read(editorCustomerDriverProvider));
    choose();
    account.set(editorDriverProvider, std::optional<Worker>(Worker{}));
    EXPECT_FALSE(account.read(editorCustomerDriverProvider));
}

TEST_F(TripEditorFormTest, LoadsAndSavedWorkOrders)
{
    TripEditorState editor(account, u"t1"_qs, hooks());
    // Each beginLoad() returns a new load number and makes the earlier ones stale. A load keeps
    // its number and asks isCurrentLoad() before it writes, so a slow answer cannot overwrite a
    // newer one.
    const int first = editor.beginLoad();
    const int second = editor.beginLoad();
    EXPECT_FALSE(editor.isCurrentLoad(first));
    EXPECT_TRUE(editor.isCurrentLoad(second));

    editor.tripNumberText = u"202612-00001"_qs;
    Trip unnumbered;
    unnumbered.id = u"t1"_qs;
    // The saved work order carries no number, so the one shown in the editor stays. A blank answer
    // must not wipe it.
    editor.applySavedTrip(unnumbered);
    EXPECT_EQ(editor.tripNumberText, u"202612-00001"_qs);
    Trip draft;
    // An id with the "temp-" prefix is not taken over as the editor's id, which stays "t1", while
    // the record itself is kept. Of the two calls so far, one passed its work order on to the host
    // to replace the cached copy.
    draft.id = u"temp-1"_qs;
    draft.tripNumber = u"X"_qs;
    editor.applySavedTrip(draft);
    EXPECT_EQ(editor.tripId, u"t1"_qs);
    EXPECT_EQ(editor.keptTrip->id, u"temp-1"_qs);
    EXPECT_EQ(replaced.size(), 1);
    Trip saved = unnumbered;
    saved.id = u"t2"_qs;
    saved.tripNumber = u"202612-00002"_qs;
    // A real id and a number are both taken over, so the editor goes on with "t2" from here.
    editor.applySavedTrip(saved);
    EXPECT_EQ(editor.tripId, u"t2"_qs);
    EXPECT_EQ(editor.tripNumberText, u"202612-00002"_qs);

    editor.rebuildStopFieldControllers();
    // The address texts are rebuilt from the host's rows, one for each row and in the same order.
    EXPECT_EQ(editor.stopAddressTexts, (QStringList{u"Sofia"_qs, u"Varna"_qs}));
    // Unmounting makes even the newest load stale, so an answer that arrives after the page is
    // gone writes nothing. A baseline is no longer taken either: none was set in this test, and
    // markPristine() leaves it unset.
    editor.unmount();
    EXPECT_FALSE(editor.isCurrentLoad(second));
    editor.markPristine();
    EXPECT_FALSE(editor.baselineSnapshot);
}

} // namespace
} // namespace quorvane

namespace quorvane {
namespace {

// A store that answers one boolean and refuses to write. The test changes the public field
// directly, and an unset optional stands for a device on which nothing was ever chosen.
class FixedPreferences final : public PreferenceStore {
public:
    std::optional<bool> forwarder;
    std::optional<QString> readString(const QString&) const override { return std::nullopt; }
    std::optional<bool> readBool(const QString& key) const override
    {
        // Any other key reads as not set, so a reader asking for the wrong key would get the
        // own-mode default and fail the second half of the test.
        return key == QString::fromLatin1(kForwarderDefaultPreference) ? forwarder : std::nullopt;
    }
    bool writeString(const QString&, const QString&) override { return false; }
    bool remove(const QString&) override { return false; }
    QStringList keys() const override { return {}; }
};

TEST_F(TripEditorFormTest, ANewFormStartsInTheForwarderModeOfTheDevice)
{
    auto preferences = std::make_shared<FixedPreferences>();
    // The lambda is itself a coroutine. Its captured pointer lives in the closure and not in the
    // coroutine's frame, so the closure has to exist as long as a task made from it is running.
    ForwarderDefaultNotifier forwarderDefault([preferences]() -> QCoro::Task<std::shared_ptr<PreferenceStore>> { co_return preferences; });
    TripEditorState editor(account, std::nullopt, hooks());
    editor.tripNumberText = u"typed"_qs;
    // The preparation also resets the form, which is why the typed number is gone afterwards. With
    // nothing stored on the device the form starts in own mode.
    EXPECT_TRUE(testing::runTask(prepareNewWorkOrderForm(editor, forwarderDefault)));
    EXPECT_FALSE(account.read(editorIsForwarderProvider));
    EXPECT_TRUE(editor.tripNumberText.isEmpty());
    // Changed after the store was already read once. The next preparation has to see the new value
    // and may not rely on the earlier answer that nothing was set.
    preferences->forwarder = true;
    EXPECT_TRUE(testing::runTask(prepareNewWorkOrderForm(editor, forwarderDefault)));
    EXPECT_TRUE(account.read(editorIsForwarderProvider));
    // The mode is kept in two places, the switch and the pricing, and both have to be set
    // together.
    EXPECT_TRUE(account.read(editorPricingProvider).isForwarder);
    EXPECT_TRUE(forwarderDefault.state());
    editor.unmount();
    // Once the editor is unmounted the preparation returns false, which tells the caller that
    // there is no form to go on with.
    EXPECT_FALSE(testing::runTask(prepareNewWorkOrderForm(editor, forwarderDefault)));
}

} // namespace
} // namespace quorvane

namespace quorvane {
namespace {

using testing::ManualClock;

// The terms come apart into a choice and a number of days. 45 is one of the offered choices and
// needs no number; 60 is not, so the choice is "custom" and the 60 goes into the separate field.
TEST(LoadedWorkOrderTest, PaymentTermsAndRestoredStops)
{
    EXPECT_EQ(paymentTermsOfDays(45), (std::pair<QString, std::optional<qint64>>{u"45"_qs, std::nullopt}));
    EXPECT_EQ(paymentTermsOfDays(60), (std::pair<QString, std::optional<qint64>>{u"custom"_qs, 60}));

    QList<TripActivity> stops;
    for (const auto& [id, lat] : {std::pair{"A", 42.7}, std::pair{"B", 43.2}}) {
        TripActivity s = testing::tripStop(TripActivityType::loading, u"x"_qs, {}, lat, 23.3, QString::fromLatin1(id));
        // Both stops get leg figures, also the last one, which has no leg. The first restore keeps
        // the 1000 of the first row, and the second has to drop the figures of both.
        s.distanceToNext = 1000;
        s.timeToNext = 60;
        stops.append(s);
    }
    stops[0].routePointsToNext = QList<QList<double>>{{42.7, 23.3}, {43.2, 23.3}};
    // Two stops at different places need one line between them, and the first stop has it. The
    // route is usable as saved: two markers, one leg, and the stored distance is kept.
    const RestoredRoute usable = restoreFromSavedStops(stops, std::nullopt, fixedId);
    EXPECT_TRUE(usable.routeUsable);
    EXPECT_EQ(usable.markers.size(), 2);
    EXPECT_EQ(usable.legs.size(), 1);
    EXPECT_EQ(usable.rows[0].distanceToNext, 1000.0);

    // The second point has latitude 95, which is no place on earth. This route is restored
    // together with draft rows that put B first and add D.
    stops[0].routePointsToNext = QList<QList<double>>{{42.7, 23.3}, {95.0, 23.3}};
    const RestoredRoute broken = restoreFromSavedStops(stops, QList<Json>{Json{{"stop_id", "B"}}, Json{{"stop_id", "D"}, {"address", "Draft"}}}, fixedId);
    EXPECT_FALSE(broken.routeUsable);
    EXPECT_TRUE(broken.legs.isEmpty());
    QStringList ids;
    for (const ActivityFormRow& r : broken.rows) {
        ids.append(r.stopId);
        // An unusable route takes the figures of its rows along. Distances left behind would look
        // calculated although no line supports them.
        EXPECT_FALSE(r.distanceToNext);
    }
    // The draft's order comes first, B then D, and the saved stop A, which the draft does not
    // mention, follows at the end.
    EXPECT_EQ(ids, (QStringList{u"B"_qs, u"D"_qs, u"A"_qs}));
}

TEST(LoadedWorkOrderTest, ASavedRouteComesBackAsItWasSaved)
{
    // Uses the id as the address, so that no address reads as coordinates unless a test sets one.
    // The coordinates are optional because the second half needs stops that were saved without
    // them.
    const auto savedStop = [](const char* id, std::optional<double> lat, std::optional<double> lng) {
        return testing::tripStop(TripActivityType::unloading, QString::fromLatin1(id), {}, lat, lng, QString::fromLatin1(id));
    };
    // Loaded, unloaded at the same depot, then driven on: the middle leg needs no driving.
    QList<TripActivity> stops{savedStop("A", 42.0, 23.0), savedStop("B", 43.0, 23.0), savedStop("C", 43.0, 23.0)};
    // Three points from latitude 42 to 43 along one meridian, so the length of the line can be
    // worked out by hand.
    stops[0].routePointsToNext = QList<QList<double>>{{42.0, 23.0}, {42.5, 23.0}, {43.0, 23.0}};
    stops[0].distanceToNext = 0; // saved without its figures
    stops[0].timeToNext = 0;
    stops[0].routeManipulationPointsToNext = QList<RouteManipulationPoint>{
        RouteManipulationPoint{.lat = 42.5, .lng = 23.0, .radiusMeters = 500},
        RouteManipulationPoint{.lat = 95.0, .lng = 23.0, .radiusMeters = 500},
        RouteManipulationPoint{.lat = 42.6, .lng = 23.0, .radiusMeters = 0},
    };
    // The line is set but empty, and the figures are zero. B and C have the same position, so this
    // is a finished leg without driving and not a missing one.
    stops[1].routePointsToNext = QList<QList<double>>{};
    stops[1].distanceToNext = 0;
    stops[1].timeToNext = 0;
    stops[1].tollCostToNext = 0.0;
    const RestoredRoute restored = restoreFromSavedStops(stops, std::nullopt, fixedId);
    EXPECT_TRUE(restored.routeUsable) << "a leg between two stops at one place is a leg";
    EXPECT_EQ(restored.markers.size(), 3);
    // Three stops make two legs, but just the first has a line to draw. The leg between B and C
    // adds none.
    EXPECT_EQ(restored.legs.size(), 1);
    // One degree of latitude along the line, at 80 km/h.
    const double oneDegree = 6371000.0 * M_PI / 180.0;
    // Zero figures on a leg that has a real line are calculated from the line. One degree is
    // 6371000 × π / 180, about 111195 m, and at 80 km/h that takes about 5004 s. The time is
    // expected from the restored distance and not from the constant, so the tolerance of one metre
    // cannot upset the rounding.
    EXPECT_NEAR(restored.rows[0].distanceToNext.value_or(0), oneDegree, 1.0);
    EXPECT_EQ(restored.rows[0].timeToNext, std::llround(restored.rows[0].distanceToNext.value_or(0) / 1000 / 80 * 3600));
    ASSERT_TRUE(restored.rows[0].routeManipulationPointsToNext);
    EXPECT_EQ(restored.rows[0].routeManipulationPointsToNext->size(), 1) << "an invalid position and a zero radius are dropped";
    EXPECT_EQ(restored.rows[1].distanceToNext, 0.0);
    EXPECT_EQ(restored.rows[1].timeToNext, 0);
    EXPECT_FALSE(restored.rows[2].distanceToNext) << "the last stop has no leg";

    // Coordinates typed as the address place a stop saved without lat and lng; one of the two alone does not.
    QList<TripActivity> typed{savedStop("A", 42.0, 23.0), savedStop("B", std::nullopt, std::nullopt), savedStop("C", 43.0, std::nullopt)};
    typed[1].address = u"42.6977, 23.3219"_qs;
    typed[2].address = u"43.0, 23.0"_qs;
    const RestoredRoute placed = restoreFromSavedStops(typed, std::nullopt, fixedId);
    EXPECT_EQ(placed.rows[1].location, (LatLng{42.6977, 23.3219}));
    EXPECT_FALSE(placed.rows[2].location);
    EXPECT_FALSE(placed.routeUsable) << "no line between the first two";
    EXPECT_FALSE(placed.rows[0].distanceToNext) << "the next stop has no stored position";

    // A line stored on the last stop is no part of a route: the route is calculated again.
    QList<TripActivity> stray = stops;
    // The copy differs from the usable route above in this one line, so the line alone must make
    // the route unusable.
    stray[2].routePointsToNext = QList<QList<double>>{{43.0, 23.0}, {43.1, 23.0}};
    EXPECT_FALSE(restoreFromSavedStops(stray, std::nullopt, fixedId).routeUsable);
}

// Two loads of the same work order overlap. The older one is held up at its truck look-up, the
// newer one runs to its end, and the older one is then released and may not write its values over
// the newer ones.
TEST_F(TripEditorFormTest, ASavedWorkOrderFillsTheFormAndALaterLoadWins)
{
    // Time moves only by advance(), so the order of the two loads is fixed and does not depend on
    // the speed of the machine.
    ManualClock clock;
    TripEditorState editor(account, u"t1"_qs, hooks());
    Trip trip;
    trip.id = u"t1"_qs;
    trip.truckId = u"gone"_qs;
    trip.truckPlateNumber = u"CB 1234 AB"_qs;
    trip.driverName = u"Petar"_qs;
    trip.customerName = u"Acme"_qs;
    trip.paymentTermDays = 60;
    trip.pricingConfiguration = PricingConfiguration{.isForwarder = true};
    trip.contractorName = u"Maria"_qs;
    // The truck's record comes a second late and is gone.
    class SlowVehicles : public LoadedVehicleLookups {
    public:
        explicit SlowVehicles(ManualClock& clock) : m_clock(clock) {}
        QCoro::Task<std::optional<Truck>> resolveLoadedTruck(QString) override
        {
            // The older load is suspended here, in the middle of filling the form. Everything it
            // does after this point happens once the newer load is done, so it has to check its
            // load number again after waiting.
            co_await m_clock.sleep(std::chrono::seconds(1));
            co_return std::nullopt;
        }
        QCoro::Task<std::optional<Truck>> resolveLoadedTrailer(QString) override { co_return std::nullopt; }
        QCoro::Task<std::optional<Worker>> resolveLoadedDriver(QString) override { co_return std::nullopt; }

    private:
        ManualClock& m_clock;
    };
    class SlowLookups : public testing::RecordLookupsFake {
    public:
        explicit SlowLookups(ManualClock& clock) : m_vehicles(std::make_shared<SlowVehicles>(clock)) {}
        std::shared_ptr<LoadedVehicleLookups> vehicles() override { return m_vehicles; }

    private:
        std::shared_ptr<LoadedVehicleLookups> m_vehicles;
    };
    const auto lookups = std::make_shared<SlowLookups>(clock);
    const int first = editor.beginLoad();
    // A QCoro task starts at once and runs up to its first real wait, so the older load is already
    // waiting for the truck when the next lines run. The task is kept, to be finished below.
    QCoro::Task<void> slow = applyLoadedPartiesAndTerms(editor, trip, first, lookups);
    Trip second = trip;
    second.truckId.reset();
    second.truckPlateNumber = u"PB 0000 TT"_qs;
    second.paymentTermDays = 45;
    // beginLoad() in the argument makes the first number stale. The different plate and terms show
    // afterwards whose values are in the form.
    testing::runTask(applyLoadedPartiesAndTerms(editor, second, editor.beginLoad(), std::make_shared<testing::RecordLookupsFake>()));
    // The clock has to move before the older task is awaited; with the order reversed the task
    // would wait for a second that does not pass.
    clock.advance(std::chrono::seconds(1));
    testing::runTask(std::move(slow));
    EXPECT_EQ(account.read(editorTruckPlateProvider), u"PB 0000 TT"_qs);
    EXPECT_FALSE(account.read(editorTruckProvider));
    EXPECT_EQ(account.read(editorPaymentTermsProvider), u"45"_qs);
    // These values are the same in both work orders, as the second was copied from the first. They
    // show that a load fills them in, not which load won.
    EXPECT_TRUE(account.read(editorIsForwarderProvider));
    EXPECT_EQ(account.read(editorDriverNameProvider), u"Petar"_qs);
    EXPECT_EQ(account.read(editorContractorNameProvider), u"Maria"_qs);

    // The first work order again, now as the current load. Its plate and its 60 days do arrive
    // this time, so it was the stale load number that kept them out before. The truck's plate
    // stays as text though no truck is found.
    testing::runTask(applyLoadedPartiesAndTerms(editor, trip, editor.beginLoad(), std::make_shared<testing::RecordLookupsFake>()));
    EXPECT_EQ(account.read(editorTruckPlateProvider), u"CB 1234 AB"_qs);
    EXPECT_EQ(account.read(editorPaymentTermsProvider), u"custom"_qs);
    EXPECT_EQ(account.read(editorCustomPaymentTermsProvider), 60);
}

// A loaded work order's fleet truck and trailer are picked only while the stored plate still
// names them (written otherwise); without a stored plate the record's plate shows. A customer read
// by its id replaces the stored name as typed text.
TEST_F(TripEditorFormTest, ALoadedVehicleIsPickedOnlyWhileItsStoredPlateNamesIt)
{
    // The last field is the text expected in the plate field, the same for the truck and the
    // trailer. It can be filled although no vehicle is picked.
    struct Case {
        const char* name;
        std::optional<QString> storedPlate;
        bool picked;
        QString plateField;
    };
    // "cb-1234 ab" and "CB 1234 AB" agree once case and separators are ignored, so the vehicle is
    // picked, but the field keeps the stored spelling. "PB 9999 XX" differs in its letters and
    // digits: the id still leads to a vehicle, yet the plate wins and nothing is picked.
    const std::vector<Case> cases{
        {"the same plate written otherwise", u"cb-1234 ab"_qs, true, u"cb-1234 ab"_qs},
        {"a plate of another vehicle", u"PB 9999 XX"_qs, false, u"PB 9999 XX"_qs},
        {"no stored plate", std::nullopt, true, u"CB 1234 AB"_qs},
    };
    Truck fleet;
    fleet.id = u"v1"_qs;
    fleet.plateNumber = u"CB 1234 AB"_qs;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TripEditorState editor(account, u"t1"_qs, hooks());
        // The providers belong to the shared account and still hold the previous case's vehicle
        // and customer. Without the reset a case could pass on leftovers.
        editor.resetForm();
        Trip trip = storedTrip();
        trip.truckId = u"v1"_qs;
        trip.trailerId = u"v1"_qs;
        // The truck's plate is a plain string and the trailer's an optional, so a missing plate is
        // an empty text for the one and no value for the other. Both have to count as not stored.
        trip.truckPlateNumber = c.storedPlate.value_or(QString());
        trip.trailerPlateNumber = c.storedPlate;
        trip.customerName = u"Acme (stored)"_qs;
        // The truck and the trailer are the fleet's one vehicle; the customer is read by its id.
        class FleetVehicle : public LoadedVehicleLookups {
        public:
            // Keeps a reference to the test's truck, which is declared before the loop and so
            // outlives the look-ups of each case.
            explicit FleetVehicle(const Truck& fleet) : m_fleet(fleet) {}
            // A copy each time: g++ 12 moves a captured record named in co_return.
            QCoro::Task<std::optional<Truck>> resolveLoadedTruck(QString) override
            {
                std::optional<Truck> copy = m_fleet;
                co_return copy;
            }
            QCoro::Task<std::optional<Truck>> resolveLoadedTrailer(QString id) override { return resolveLoadedTruck(std::move(id)); }
            QCoro::Task<std::optional<Worker>> resolveLoadedDriver(QString) override { co_return std::nullopt; }

        private:
            const Truck& m_fleet;
        };
        class Lookups : public testing::RecordLookupsFake {
        public:
            explicit Lookups(const Truck& fleet) : m_vehicles(std::make_shared<FleetVehicle>(fleet)) {}
            QCoro::Task<std::optional<Customer>> resolveLoadedCustomer(QString id) override
            {
                Customer found;
                found.id = id;
                // Differs from the stored "Acme (stored)", so the assertions can tell the record's
                // name from the typed one.
                found.name = u"Acme"_qs;
                co_return found;
            }
            std::shared_ptr<LoadedVehicleLookups> vehicles() override { return m_vehicles; }

        private:
            std::shared_ptr<LoadedVehicleLookups> m_vehicles;
        };
        const auto lookups = std::make_shared<Lookups>(fleet);
        testing::runTask(applyLoadedPartiesAndTerms(editor, trip, editor.beginLoad(), lookups));
        EXPECT_EQ(account.read(editorTruckProvider).has_value(), c.picked);
        EXPECT_EQ(account.read(editorTruckPlateProvider), c.plateField);
        EXPECT_EQ(account.read(editorTrailerProvider).has_value(), c.picked);
        EXPECT_EQ(account.read(editorTrailerPlateProvider), c.plateField);
        // The dereference relies on the customer being picked, which holds in each case as the
        // look-up always finds one. The typed name is then cleared, so the name is not held twice.
        EXPECT_EQ(account.read(editorCustomerProvider)->name, u"Acme"_qs);
        EXPECT_FALSE(account.read(editorCustomerNameProvider));
    }
}

// The customer's contact person of a loaded work order: picked by its stored id; its values fill
// the contact fields only when the work order stored none; a failed look-up does not fail the
// load.
TEST_F(TripEditorFormTest, ALoadedCustomerContactFillsOnlyAFormThatStoredNoContactValues)
{
    struct Case {
        const char* name;
        std::optional<QString> storedName;
        bool lookupFails;
        bool picked;
        std::optional<QString> nameField;
        std::optional<QString> phoneField;
    };
    // In the second case the phone stays unset although the contact has one. A single stored value
    // is enough to keep the contact's values out, so the form does not mix a stored name with a
    // phone from the record.
    const std::vector<Case> cases{
        {"nothing stored: filled from the contact", std::nullopt, false, true, u"Maria Ivanova"_qs, u"0888 1"_qs},
        {"a stored name wins", u"Maria I."_qs, false, true, u"Maria I."_qs, std::nullopt},
        {"the look-up fails", std::nullopt, true, false, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TripEditorState editor(account, u"t1"_qs, hooks());
        editor.resetForm();
        Trip trip = storedTrip();
        trip.contractorId = u"m1"_qs;
        trip.contractorName = c.storedName;
        // Maria, or a failed look-up.
        class Lookups : public testing::RecordLookupsFake {
        public:
            explicit Lookups(bool fails) : m_fails(fails) {}
            QCoro::Task<std::optional<CustomerContractor>> resolveLoadedContact(QString customerId, QString id) override
            {
                // Thrown inside a coroutine, the exception reaches the load where it awaits the
                // look-up. The load has to catch it there, or runTask() would pass it on and fail
                // the test.
                if (m_fails)
                    throw std::runtime_error("contacts unavailable");
                CustomerContractor contact;
                contact.id = id;
                contact.customerId = customerId;
                contact.contractorName = u"Maria Ivanova"_qs;
                contact.phoneNumber = u"0888 1"_qs;
                co_return contact;
            }

        private:
            bool m_fails;
        };
        const auto lookups = std::make_shared<Lookups>(c.lookupFails);
        testing::runTask(applyLoadedPartiesAndTerms(editor, trip, editor.beginLoad(), lookups));
        EXPECT_EQ(account.read(editorContractorProvider).has_value(), c.picked);
        // The stored id stays in all three cases. After a failed look-up it is all that still
        // points to the contact.
        EXPECT_EQ(account.read(editorContractorIdProvider), std::optional<QString>(u"m1"_qs));
        EXPECT_EQ(account.read(editorContractorNameProvider), c.nameField);
        EXPECT_EQ(account.read(editorContractorPhoneProvider), c.phoneField);
    }
}

// The switch made the default in one editor: the next new form opens forwarded, also after a
// restart (a new store over the same file); made the default off again, it opens in own mode.
TEST_F(TripEditorFormTest, TheForwarderSwitchMadeTheDefaultOutlivesARestart)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u"preferences.ini"_qs);
    // Each call makes a new store over the same file, so nothing but the file carries the setting
    // from one store to the next. The path is captured by value, and each notifier gets its own
    // copy of the function.
    const auto storeAt = [file]() -> QCoro::Task<std::shared_ptr<PreferenceStore>> {
        co_return std::make_shared<SettingsPreferenceStore>(file);
    };
    TripEditorState editor(account, std::nullopt, hooks());
    editor.resetForm();
    {
        // The block ends the first notifier and its state, as closing the program would.
        ForwarderDefaultNotifier forwarderDefault(storeAt);
        // One call does two things: it switches the form that is open now and it writes the
        // default for later ones.
        EXPECT_TRUE(testing::runTask(setForwarderModeDefault(editor, forwarderDefault, true)));
        EXPECT_TRUE(account.read(editorIsForwarderProvider));
        EXPECT_TRUE(forwarderDefault.state());
    }
    // The account outlives the first notifier, so its switch is turned off by hand. If it is on
    // again after the next preparation, the value came from the file.
    account.set(editorIsForwarderProvider, false);
    ForwarderDefaultNotifier restarted(storeAt);
    EXPECT_TRUE(testing::runTask(prepareNewWorkOrderForm(editor, restarted)));
    EXPECT_TRUE(account.read(editorIsForwarderProvider));
    // Off is a stored choice as well and has to replace the earlier one. The form made after it
    // opens in own mode, with the pricing in step.
    EXPECT_TRUE(testing::runTask(setForwarderModeDefault(editor, restarted, false)));
    EXPECT_FALSE(account.read(editorIsForwarderProvider));
    EXPECT_TRUE(testing::runTask(prepareNewWorkOrderForm(editor, restarted)));
    EXPECT_FALSE(account.read(editorIsForwarderProvider));
    EXPECT_FALSE(account.read(editorPricingProvider).isForwarder);
}

// The supplier of a loaded work order: its contact is resolved only while the picker holds that
// very supplier; a contact gone since is let go, one that cannot be read marks the editor, and
// another supplier in the picker drops the stored contact.
TEST_F(TripEditorFormTest, ALoadedSuppliersContactFollowsThePickedSupplier)
{
    // The three answers the contact look-up can give: a record, a clear "no such contact", and a
    // failure. The last two must not be mixed up, since one lets the stored id go and the other
    // keeps it.
    enum class Contact { known, gone, unreadable };
    struct Case {
        const char* name;
        // The fields after the contact are what the form should hold afterwards, with an empty
        // string for not set. The count tells whether the contact was asked for at all.
        std::optional<QString> foundId; // the supplier the lookup finds, none for not found
        Contact contact;
        QString supplierName;
        QString contactId;
        QString selectionId;
        bool unresolved;
        int contactLookups;
    };
    // When the contacts cannot be read, the selection keeps "c1" and the mark is set, as the
    // contact may well exist. When the look-up answers with "merged" instead of "sup", the stored
    // contact belongs to another supplier and is not even looked up. With no record found, the
    // supplier is built from the stored id and name, and its contact is still resolved.
    const std::vector<Case> cases{
        {"found with its contact", u"sup"_qs, Contact::known, QString(), u"c1"_qs, u"c1"_qs, false, 1},
        {"contact gone from the supplier", u"sup"_qs, Contact::gone, QString(), QString(), QString(), false, 1},
        {"contacts cannot be read", u"sup"_qs, Contact::unreadable, QString(), QString(), u"c1"_qs, true, 1},
        {"another supplier picked", u"merged"_qs, Contact::known, QString(), QString(), QString(), false, 0},
        {"supplier not read: a stand-in keeps its id", std::nullopt, Contact::known, u"Carrier OOD"_qs, u"c1"_qs, u"c1"_qs, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TripEditorState editor(account, u"t1"_qs, hooks());
        editor.resetForm();
        // The load starts with the stored contact already selected, so an empty selection at the
        // end means that it was actively cleared.
        account.set(editorSupplierContractorSelectionIdProvider, std::optional<QString>(u"c1"_qs));
        // The case's supplier and contact, the contact look-ups counted.
        class Lookups : public testing::RecordLookupsFake {
        public:
            Lookups(std::optional<QString> foundId, Contact contact) : m_foundId(std::move(foundId)), m_contact(contact) {}
            QCoro::Task<std::optional<Customer>> resolveLoadedCustomer(QString) override
            {
                std::optional<Customer> found;
                if (m_foundId) {
                    found.emplace();
                    found->id = *m_foundId;
                }
                co_return found;
            }
            QCoro::Task<std::optional<CustomerContractor>> resolveLoadedContact(QString, QString contactId) override
            {
                // Counted before the failure is thrown, so an unreadable contact counts as one
                // look-up too.
                ++contactLookups;
                if (m_contact == Contact::unreadable)
                    throw std::runtime_error("contacts unavailable");
                std::optional<CustomerContractor> contact;
                if (m_contact == Contact::known) {
                    contact.emplace();
                    contact->id = contactId;
                }
                co_return contact;
            }
            int contactLookups = 0;

        private:
            std::optional<QString> m_foundId;
            Contact m_contact;
        } lookups(c.foundId, c.contact);
        // A reference and not a copy: the counter is still zero here and is read after the load
        // has run.
        const int& contactLookups = lookups.contactLookups;
        testing::runTask(resolveLoadedSupplier(editor, editor.beginLoad(), u"c1"_qs, u"sup"_qs, u"Carrier OOD"_qs, {}, lookups));
        EXPECT_EQ(account.read(editorSupplierNameProvider).value_or(QString()), c.supplierName);
        const std::optional<CustomerContractor> contact = account.read(editorSupplierContractorProvider);
        EXPECT_EQ(contact ? contact->id : QString(), c.contactId);
        EXPECT_EQ(account.read(editorSupplierContractorSelectionIdProvider).value_or(QString()), c.selectionId);
        EXPECT_EQ(account.read(editorSupplierContactUnresolvedProvider), c.unresolved);
        EXPECT_EQ(contactLookups, c.contactLookups);
        // A supplier is set in each of the five cases, under the id of the record that was found
        // or, when none was found, under the stored one.
        EXPECT_EQ(account.read(editorSupplierProvider)->id, c.foundId.value_or(u"sup"_qs));
    }
}

// A loaded supplier contact without a stored id is the best match of its stored name, phone and
// e-mail among the supplier's contacts (name trimmed and case-blind, phone on its digits, e-mail
// case-blind, e-mail over phone over name). Values that match none were typed into the order and
// stay so; only contacts that cannot be read mark the editor.
TEST_F(TripEditorFormTest, ALoadedSupplierContactWithoutAnIdIsMatchedByItsStoredValues)
{
    // The last parameter marks a contact as deleted. Such a contact stays in the list that is
    // read, so the matching has to skip it by itself.
    const auto contact = [](const char* id, const char* name, const char* phone, const char* email, bool deleted = false) {
        CustomerContractor c;
        c.id = QString::fromLatin1(id);
        c.customerId = u"sup"_qs;
        c.contractorName = QString::fromLatin1(name);
        c.phoneNumber = QString::fromLatin1(phone);
        c.email = QString::fromLatin1(email);
        c.isDeleted = deleted;
        return c;
    };
    const QList<CustomerContractor> contacts{contact("maria", "Maria Ivanova", "+359 888 123 456", "maria@rila.bg"),
        contact("georgi", "Georgi Dimitrov", "0888 999 000", "georgi@rila.bg"),
        contact("petar", "Petar Stoyanov", "0888 111 222", "petar@rila.bg", true)};
    // Keeps a null pointer and an empty text apart: null becomes no value, "" becomes a set but
    // empty one. The last case depends on this difference.
    const auto text = [](const char* t) { return t ? std::optional<QString>(QString::fromUtf8(t)) : std::nullopt; };
    struct Case {
        const char* name;
        const char* storedId;
        const char* storedName;
        const char* storedPhone;
        const char* storedEmail;
        bool readFails;
        const char* pickedId; // none: no contact picked
        bool unresolved;
        const char* nameField; // the supplier contact's name field afterwards
    };
    // The stored phone 00359-888-123456 has to meet +359 888 123 456, so the leading 00 must count
    // like the plus sign. In the name the inner blanks are folded too. With Maria's name and
    // Georgi's e-mail, Georgi is picked. The name field stays unset for contacts matched by value:
    // just a contact found by id, with nothing else stored, fills it, and a set but empty name
    // already prevents that.
    const std::vector<Case> cases{
        {"name in other case and spacing", nullptr, "  maria   IVANOVA ", nullptr, nullptr, false, "maria", false, nullptr},
        {"phone on its digits", nullptr, nullptr, "00359-888-123456", nullptr, false, "maria", false, nullptr},
        {"e-mail in capitals", nullptr, nullptr, nullptr, " GEORGI@Rila.BG ", false, "georgi", false, nullptr},
        {"e-mail outweighs name", nullptr, "Maria Ivanova", nullptr, "georgi@rila.bg", false, "georgi", false, nullptr},
        {"no contact of that name", nullptr, "Stoyan Kolev", "0700 1", nullptr, false, nullptr, false, nullptr},
        {"a deleted contact is not matched", nullptr, "Petar Stoyanov", nullptr, nullptr, false, nullptr, false, nullptr},
        {"the supplier's own e-mail, kept on no contact", nullptr, nullptr, nullptr, "office@rila.bg", false, nullptr, false, nullptr},
        {"contacts cannot be read", nullptr, "Maria Ivanova", nullptr, nullptr, true, nullptr, true, nullptr},
        {"nothing stored", nullptr, " ", nullptr, nullptr, false, nullptr, false, nullptr},
        {"by id, nothing else stored: blank fields filled", "georgi", nullptr, nullptr, nullptr, false, "georgi", false,
            "Georgi Dimitrov"},
        {"by id, a stored value wins", "georgi", "", nullptr, nullptr, false, "georgi", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TripEditorState editor(account, u"t1"_qs, hooks());
        editor.resetForm();
        // With an id the selection is set beforehand, as in the test above. Without one it stays
        // as the reset left it, so an id found there later comes from the matching.
        if (c.storedId)
            account.set(editorSupplierContractorSelectionIdProvider, text(c.storedId));
        // The supplier by its id, its contacts from the test's list (the list read counted, or failing).
        class Lookups : public testing::RecordLookupsFake {
        public:
            Lookups(const QList<CustomerContractor>& contacts, bool readFails) : m_contacts(contacts), m_readFails(readFails) {}
            QCoro::Task<std::optional<Customer>> resolveLoadedCustomer(QString id) override
            {
                Customer found;
                found.id = id;
                co_return found;
            }
            QCoro::Task<std::optional<CustomerContractor>> resolveLoadedContact(QString, QString id) override
            {
                for (const CustomerContractor& known : m_contacts) {
                    if (known.id == id)
                        co_return known;
                }
                co_return std::nullopt;
            }
            bool listsContacts() override { return true; }
            QCoro::Task<QList<CustomerContractor>> loadContacts(QString) override
            {
                // Counted ahead of the failure, so that the unreadable case counts as one read as
                // well.
                ++reads;
                if (m_readFails)
                    throw std::runtime_error("contacts unavailable");
                co_return m_contacts;
            }
            int reads = 0;

        private:
            const QList<CustomerContractor>& m_contacts;
            bool m_readFails;
        } lookups(contacts, c.readFails);
        const int& reads = lookups.reads;
        // Filled by position in the order e-mail, name, phone, which is not the order of the
        // table's fields. All three have the same type, so the compiler would not notice two of
        // them swapped.
        const StoredSupplierContact stored{text(c.storedEmail), text(c.storedName), text(c.storedPhone)};
        testing::runTask(
            resolveLoadedSupplier(editor, editor.beginLoad(), text(c.storedId), u"sup"_qs, u"Rila Cargo"_qs, stored, lookups));
        const std::optional<CustomerContractor> picked = account.read(editorSupplierContractorProvider);
        // A null pointer gives a null QString, which equals the empty one used when no contact is
        // picked.
        EXPECT_EQ(picked ? picked->id : QString(), QString::fromLatin1(c.pickedId));
        EXPECT_EQ(account.read(editorSupplierContractorSelectionIdProvider), text(c.pickedId));
        EXPECT_EQ(account.read(editorSupplierContactUnresolvedProvider), c.unresolved);
        EXPECT_EQ(account.read(editorSupplierContractorNameProvider), text(c.nameField));
        // The conditional applies to the whole "or": no list is read when an id is stored or when
        // there is nothing to match, and one read is expected otherwise. A stored name of a single
        // blank counts as nothing. The check goes by the case's name, so renaming that case
        // changes what is expected here.
        EXPECT_EQ(reads, c.storedId || std::string_view(c.name) == "nothing stored" ? 0 : 1);
    }
}

} // namespace
} // namespace quorvane
