// Tables of the driver-app rules: attention descriptions, problem labels and ages, the scan rows'
// reading and subtitles, location freshness bounds, arrival-area bounds and the driver panel's
// reading of an assignment.

#include "core/models/RecordJson.h"
#include "people/data/DriverAttention.h"
#include "people/data/DriverDocumentUploads.h"
#include "people/data/DriverLiveLocations.h"
#include "people/data/WorkOrderDriverStatus.h"

#include "core/runtime/AppErrors.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

// Hand-written JSON rows and plain values go through the driver-app reading and wording functions,
// and the results are compared with literal expectations. A row is read by records::fromJson or a
// list reader, which throws FormatError when it can't accept the row. The resulting struct is then
// passed to the functions that derive labels, actions, subtitles, freshness or the route line.
// Strictness differs by row type: scans and locations reject a bad required column, while an
// assignment falls back to defaults and rejects only a row that is no object. The tests share no
// mutable state, so they can run in any order.
TEST(DriverAttentionRules, DescriptionsAndProblemLabels)
{
    struct Case {
        const char* kind;
        const char* state;
        const char* english;
    };
    // The pairs show where the state matters. For an acknowledgement only "fetched" has its own
    // text here, and an empty state reads like "pending". An unlock gives its text even for the
    // state "whatever". The unknown kind "teleport" gets the fallback text instead of an
    // exception, so a new kind from the server still shows something.
    for (const Case& c : std::initializer_list<Case>{
             {"acknowledgement", "fetched", "Route fetched · acknowledgement pending"},
             {"acknowledgement", "pending", "Waiting for route acknowledgement"},
             {"acknowledgement", "", "Waiting for route acknowledgement"},
             {"unlock", "whatever", "Stop unlock requested"},
             {"document", "retake", "Waiting for a new scan"},
             {"document", "pending", "Document submitted · awaiting approval"},
             {"problem", "breakdown", "Driver reported a problem"},
             {"sync", "", "Driver sync is stale"},
             {"finance", "failed", "Finance update needs a retry. The approved document is retained."},
             {"finance", "pending", "Approved document · finance update pending"},
             {"teleport", "", "Driver status is unavailable. Retry."}}) {
        // The expected texts contain a middle dot outside ASCII, so they must be decoded as UTF-8;
        // a Latin-1 conversion would turn it into two characters.
        EXPECT_EQ(attentionRowDescription(QString::fromUtf8(c.kind), QString::fromUtf8(c.state)).english(),
            QString::fromUtf8(c.english)) << c.kind << "/" << c.state;
    }
    EXPECT_EQ(attentionRowDescription(u"problem"_qs, {}).bulgarian(), u"Шофьорът съобщи за проблем"_qs);
    // The lookup is case-sensitive: "breakdown" has its own label, while "Breakdown" falls to
    // "Other problem", as does a null string.
    for (const auto& [state, label] : std::vector<std::pair<QString, QString>>{{u"waiting"_qs, u"Waiting / delay"_qs},
             {u"closed_site"_qs, u"Site closed"_qs}, {u"refused_cargo"_qs, u"Cargo refused"_qs},
             {u"breakdown"_qs, u"Vehicle breakdown"_qs}, {u"paperwork"_qs, u"Paperwork unavailable"_qs},
             {u"Breakdown"_qs, u"Other problem"_qs}, {QString(), u"Other problem"_qs}}) {
        EXPECT_EQ(problemKindLabel(state).english(), label) << state.toStdString();
    }
}

TEST(DriverAttentionRules, RowsActionsAgeAndReason)
{
    // The list reader takes only an array of objects. One element of another kind fails the whole
    // list; it isn't skipped.
    EXPECT_THROW(driverAttentionRowsFrom(Json::object()), FormatError);
    EXPECT_THROW(driverAttentionRowsFrom(Json::array({1})), FormatError);
    // Each row leaves out or spoils different columns: a numeric and a textual trip number, a null
    // worker, an unreadable time, and no trip number or time at all. All four must still be read,
    // so none of these gaps may throw.
    const QList<DriverAttentionRow> rows = driverAttentionRowsFrom(Json::parse(R"([
        {"id":"a","kind":"problem","state":"x","trip_number":42,"note":"Flat","occurred_at":"2026-12-17T10:00:00Z"},
        {"id":"b","kind":"finance","state":"failed","trip_number":"202612-00001","worker_name":null,"occurred_at":"soon"},
        {"id":"c","kind":"finance","state":"pending"},
        {"id":"d","kind":"sync","note":"never shown"}])"));
    // Fatal on purpose, since the lines below index up to rows[3].
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0].tripNumber(), u"42"_qs);
    EXPECT_EQ(rows[1].tripNumber(), u"202612-00001"_qs);
    EXPECT_EQ(rows[1].workerName(), QString());
    EXPECT_FALSE(rows[1].occurredAt()) << "an unreadable time gives no age line";
    // The kind decides first, then the state. A problem can be resolved and shows its note, and
    // finance offers a retry when "failed" but not when "pending". The sync row carries a note
    // too, yet shows none, so a note being present isn't enough.
    EXPECT_TRUE(attentionRowActions(rows[0]).recordResolution);
    EXPECT_TRUE(attentionRowActions(rows[0]).showsNote);
    EXPECT_TRUE(attentionRowActions(rows[1]).retryFinance);
    EXPECT_FALSE(attentionRowActions(rows[2]).retryFinance);
    const AttentionRowActions sync = attentionRowActions(rows[3]);
    EXPECT_FALSE(sync.recordResolution || sync.retryFinance || sync.showsNote);

    const Instant now = *Instant::parseIso(u"2026-12-17T12:00:00Z");
    // Both ends of the age are bounded. 11:58:59.999 lies 60.001 seconds back and counts as 1
    // minute, not rounded up to 2. A time an hour ahead gives 0 instead of -60. The start of 2020
    // is about 3.66 million minutes back and stops at the cap of 999999.
    EXPECT_EQ(attentionAgeMinutes(*Instant::parseIso(u"2026-12-17T10:00:00Z"), now), 120);
    EXPECT_EQ(attentionAgeMinutes(*Instant::parseIso(u"2026-12-17T11:58:59.999Z"), now), 1) << "truncated";
    EXPECT_EQ(attentionAgeMinutes(*Instant::parseIso(u"2026-12-17T13:00:00Z"), now), 0) << "future";
    EXPECT_EQ(attentionAgeMinutes(*Instant::parseIso(u"2020-01-01T00:00:00Z"), now), 999999);

    // Spaces are trimmed before the length is counted. "  abcd  " has eight characters but only
    // four after trimming and is refused; five are enough, and the trimmed text is what comes
    // back.
    EXPECT_FALSE(acceptedReason(u"  abcd  "_qs));
    EXPECT_EQ(acceptedReason(u"  abcde  "_qs), u"abcde"_qs);
}

// The driver app's times read on the Sofia clock, whatever the computer's zone.
TEST(DriverAttentionRules, TimesAreOnTheSofiaClock)
{
    // One case in winter and one in summer, both crossing midnight. 23:30 UTC on 4 January plus
    // two hours is 01:30 on the 5th; 21:30 UTC on 10 July plus three hours of summer time is 00:30
    // on the 11th. A fixed offset would fail one of them, and so would taking the date from UTC.
    const struct {
        const char* at;
        const char* english;
        const char* bulgarian;
    } cases[] = {{"2027-01-04T23:30:00Z", "1/5/2027 01:30", "5.01.2027 г. 01:30:00"},
        {"2026-07-10T21:30:00Z", "7/11/2026 00:30", "11.07.2026 г. 00:30:00"}};
    for (const auto& c : cases) {
        const Instant at = *Instant::parseIso(QString::fromLatin1(c.at));
        EXPECT_EQ(driverAppDateTime(at, Language::english), QString::fromUtf8(c.english)) << c.at;
        EXPECT_EQ(driverAppDateTime(at, Language::bulgarian, true), QString::fromUtf8(c.bulgarian)) << c.at;
    }
}

TEST(DriverDocumentRules, RowsAndSubtitles)
{
    // Holds exactly the seven required texts, so spoiling one of them is the only possible reason
    // for a failure in the loop below.
    const Json base = Json::parse(R"({"id":"u1","file_name":"CMR.pdf","document_kind":"cmr","review_status":"pending",
        "bucket":"driver_documents","object_path":"c/t/cmr.pdf","worker_name":"Ivan"})");
    for (const char* key : {"id", "file_name", "document_kind", "review_status", "bucket", "object_path", "worker_name"}) {
        Json broken = base;
        broken[key] = 1;
        // The good row comes first, so this also shows that a later bad row fails the whole list
        // and no partial result is returned.
        EXPECT_THROW(driverDocumentUploadsFrom(Json::array({base, broken})), FormatError) << key;
        // Turns the same copy from wrong kind to missing, so both ways of lacking a column are
        // tried for each key.
        broken.erase(key);
        EXPECT_THROW(records::fromJson<DriverDocumentUpload>(broken), FormatError) << key;
    }
    EXPECT_THROW(driverDocumentUploadsFrom(Json::object()), FormatError);

    Json row = base;
    // These values separate presence from truth. The text "true" is no boolean, so recovery stays
    // off. Stop number 0 is a real value and gives "Stop 0". The empty review note adds neither
    // text nor a trailing separator.
    row["is_recovery"] = "true";
    row["is_problem_evidence"] = true;
    row["stop_number"] = 0;
    row["review_note"] = "";
    DriverDocumentUpload upload = records::fromJson<DriverDocumentUpload>(row);
    EXPECT_FALSE(upload.isRecovery) << "only a boolean true counts";
    EXPECT_FALSE(recoveryNotice(upload)) << "problem evidence without recovery has no notice";
    EXPECT_EQ(driverDocumentSubtitle(upload, Language::english), u"Stop 0"_qs);

    // From here the struct is changed directly and not read again. Without a stop number the
    // subtitle starts with the status text, then comes the recovery notice in its problem-evidence
    // wording, then the note, joined by " · ".
    upload.isRecovery = true;
    upload.reviewStatus = u"retake"_qs;
    upload.reviewNote = u"Blurred"_qs;
    upload.stopNumber.reset();
    EXPECT_EQ(driverDocumentSubtitle(upload, Language::english),
        u"Waiting for a new scan · Problem evidence. Approval attaches it to the order and does not change payment terms. · Blurred"_qs);
    // The bucket and object path are still filled in from the base row, so having a stored file
    // isn't enough for a scan to be opened.
    EXPECT_FALSE(upload.canOpen());
    // Recovery without problem evidence switches to the other notice. The approved status adds no
    // text of its own and the note is gone, so the notice stands alone without separators.
    upload.isProblemEvidence = false;
    upload.reviewStatus = u"approved"_qs;
    upload.reviewNote.reset();
    EXPECT_EQ(driverDocumentSubtitle(upload, Language::bulgarian),
        u"Запазен документ от предишен маршрут. Одобрението го добавя към първоначалната поръчка и не завършва спирка."_qs);
}

// A scan's row: each required text missing, null or of another kind fails it naming the column;
// the stop number only as a JSON integer, the note only as a text, the flags only as truth values,
// each else none or false.
TEST(DriverDocumentRules, EachColumnReadsWithItsDefaultOrFailsNamingIt)
{
    // The worker name is empty here, unlike in the test above: a required text must be present and
    // a text, but it may be empty.
    const Json base = Json::parse(R"({"id":"u1","file_name":"CMR.pdf","document_kind":"cmr","review_status":"pending",
        "bucket":"driver_documents","object_path":"c/t/cmr.pdf","worker_name":""})");
    // Lays the given members over a fresh copy of the base row. A null member replaces the value
    // with JSON null and doesn't remove the key, so null and missing stay different inputs.
    const auto with = [&base](const char* more) {
        Json row = base;
        const Json members = Json::parse(more);
        for (auto it = members.begin(); it != members.end(); ++it)
            row[it.key()] = it.value();
        return row;
    };
    const auto read = [](const Json& row) { return records::fromJson<DriverDocumentUpload>(row); };
    // The second entry reads all four optional columns. 3.0 is a JSON float and gives no stop
    // number, although its value is whole, while -1 is kept because the reader applies no range.
    // The last entry keeps an empty note as a present, empty text, which differs from none.
    const struct {
        const char* more;
        std::optional<qint64> stop;
        std::optional<QString> note;
        bool recovery;
        bool evidence;
    } reads[] = {
        {"{}", std::nullopt, std::nullopt, false, false},
        {R"({"stop_number": 3, "review_note": "ok", "is_recovery": true, "is_problem_evidence": true})", 3, u"ok"_qs, true, true},
        {R"({"stop_number": 3.0, "review_note": 5, "is_recovery": "true", "is_problem_evidence": 1})", std::nullopt,
            std::nullopt, false, false},
        {R"({"stop_number": "3", "review_note": null, "is_recovery": null, "is_problem_evidence": null})", std::nullopt,
            std::nullopt, false, false},
        {R"({"stop_number": -1, "review_note": ""})", -1, u""_qs, false, false},
    };
    for (const auto& item : reads) {
        SCOPED_TRACE(item.more);
        const DriverDocumentUpload upload = read(with(item.more));
        EXPECT_EQ(upload.stopNumber, item.stop);
        EXPECT_EQ(upload.reviewNote, item.note);
        EXPECT_EQ(upload.isRecovery, item.recovery);
        EXPECT_EQ(upload.isProblemEvidence, item.evidence);
        // Qt treats a null and an empty string as equal, so this checks only that there is no
        // text.
        EXPECT_EQ(upload.workerName, QString());
    }
    // Rows with two faults pin down the order of the checks. With object_path and worker_name both
    // null, object_path is named. A bad worker_name is named despite the unreadable stop number
    // beside it, which on its own is no failure. An empty object counts as a row without an id,
    // whereas an array or null isn't a row at all and gets the other message.
    const struct {
        Json row;
        const char* message;
    } failures[] = {
        {with(R"({"id": null})"), "Driver document without id"},
        {with(R"({"file_name": 5})"), "Driver document without file_name"},
        {with(R"({"document_kind": []})"), "Driver document without document_kind"},
        {with(R"({"review_status": false})"), "Driver document without review_status"},
        {with(R"({"bucket": {}})"), "Driver document without bucket"},
        {with(R"({"object_path": null, "worker_name": null})"), "Driver document without object_path"},
        {with(R"({"worker_name": 1, "stop_number": "x"})"), "Driver document without worker_name"},
        {Json::object(), "Driver document without id"},
        {Json::array(), "Unexpected driver document row"},
        {nullptr, "Unexpected driver document row"},
    };
    for (const auto& item : failures) {
        SCOPED_TRACE(item.row.dump());
        // The exception is caught by hand because its message matters, not just its type.
        // ADD_FAILURE records a read that wrongly succeeds, and an exception of another type
        // escapes and fails the test.
        try {
            read(item.row);
            ADD_FAILURE() << "read";
        } catch (const FormatError& error) {
            EXPECT_EQ(error.message().toStdString(), item.message);
        }
    }
}

TEST(DriverLocationRules, PositionAndFreshnessBounds)
{
    const Instant now = *Instant::parseIso(u"2026-12-17T12:00:00Z");
    DriverLiveLocation row;
    row.workerId = u"w"_qs;
    row.workerName = u"Ivan"_qs;
    row.enabled = true;
    // Latitude 90 and longitude -180 lie exactly on the edge of the valid range and must still
    // count as a position.
    row.latitude = 90;
    row.longitude = -180;
    row.capturedAt = now.addSecs(-300);
    EXPECT_TRUE(row.hasPosition());
    struct Case {
        std::int64_t offset;
        bool fresh;
    };
    // Freshness is a window with both ends included: up to 300 seconds old, and up to 120 seconds
    // ahead of now, which leaves room for a phone clock running fast. One second beyond either end
    // is no longer fresh.
    for (const Case c : {Case{-300, true}, Case{-301, false}, Case{120, true}, Case{121, false}, Case{0, true}}) {
        row.capturedAt = now.addSecs(c.offset);
        EXPECT_EQ(row.isFresh(now), c.fresh) << c.offset;
    }
    // Just past the pole. From here one field at a time is made invalid and then repaired, so each
    // check has a single cause.
    row.latitude = 90.0001;
    EXPECT_FALSE(row.hasPosition());
    // Comparisons with NaN are false, so a test written as "below -90 or above 90" would let it
    // through; the position must be refused all the same.
    row.latitude = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(row.hasPosition());
    row.latitude = 42;
    row.longitude = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(row.hasPosition());
    row.longitude = 23;
    // Both coordinates are valid again here. A position without a capture time doesn't count,
    // since its age can't be told.
    row.capturedAt.reset();
    EXPECT_FALSE(row.hasPosition());
    row.capturedAt = now;
    // With the coordinates valid and the time equal to now, the switch alone takes away both the
    // position and the freshness.
    row.enabled = false;
    EXPECT_FALSE(row.hasPosition());
    EXPECT_FALSE(row.isFresh(now));

    EXPECT_THROW(driverLiveLocationsFrom(Json::parse(R"([{"worker_id":"w","worker_name":"I","latitude":"42"}])")), FormatError);
    EXPECT_THROW(driverLiveLocationsFrom(Json::parse(R"([{"worker_id":1,"worker_name":"I"}])")), FormatError);
    // The flag and the time are lenient where the coordinates above are strict: the text "true"
    // reads as off and an unreadable time as none, and the row is still accepted.
    const auto parsed = driverLiveLocationsFrom(Json::parse(
        R"([{"worker_id":"w","worker_name":"I","enabled":"true","latitude":42,"longitude":23.5,"captured_at":"nonsense"}])"));
    EXPECT_FALSE(parsed[0].enabled);
    EXPECT_EQ(parsed[0].latitude, 42.0);
    EXPECT_FALSE(parsed[0].capturedAt);
}

// A driver's location row: the worker's id and name required texts, a coordinate or accuracy
// that is present but no number failing the row naming it; the flag only as a truth value, the
// times only as readable texts, else off and none.
TEST(DriverLocationRules, EachColumnReadsWithItsDefaultOrFailsNamingIt)
{
    const auto read = [](const char* row) { return records::fromJson<DriverLiveLocation>(Json::parse(row)); };
    // The capture time has an offset: 12:00 at +02:00 is the same instant as 10:00 UTC. An
    // accuracy of 0 must stay 0 and not turn into none, and the empty worker name is accepted.
    const DriverLiveLocation full = read(R"({"worker_id":"w","worker_name":"","enabled":true,"latitude":42,
        "longitude":-23.5,"accuracy_meters":0,"captured_at":"2026-12-17T12:00:00+02:00","received_at":"2026-12-17T10:00:01Z"})");
    EXPECT_TRUE(full.enabled);
    EXPECT_EQ(full.latitude, 42.0);
    EXPECT_EQ(full.longitude, -23.5);
    EXPECT_EQ(full.accuracyMeters, 0.0);
    EXPECT_EQ(full.capturedAt, Instant::parseIso(u"2026-12-17T10:00:00Z"));
    EXPECT_EQ(full.receivedAt, Instant::parseIso(u"2026-12-17T10:00:01Z"));
    // A null latitude counts as absent, just like the missing longitude, whereas a coordinate of
    // another kind fails the row in the table below. The unknown "extra" column is ignored.
    const DriverLiveLocation bare = read(R"({"worker_id":"w","worker_name":"I","enabled":1,"latitude":null,
        "captured_at":5,"received_at":"later","extra":"x"})");
    EXPECT_FALSE(bare.enabled);
    EXPECT_EQ(bare.latitude, std::nullopt);
    EXPECT_EQ(bare.longitude, std::nullopt);
    EXPECT_EQ(bare.capturedAt, std::nullopt);
    EXPECT_EQ(bare.receivedAt, std::nullopt);

    // Here too the order of the checks shows: worker_id is named before a bad latitude, and
    // latitude before longitude when both are texts. An array or a bare text is refused as a row
    // before any column is looked at.
    const struct {
        const char* row;
        const char* message;
    } failures[] = {
        {R"({"worker_name":"I"})", "Driver location without worker_id"},
        {R"({"worker_id":null,"worker_name":"I"})", "Driver location without worker_id"},
        {R"({"worker_id":"w","worker_name":7})", "Driver location without worker_name"},
        {R"({"worker_id":"w","worker_name":"I","latitude":"42"})", "Driver location with a non-numeric latitude"},
        {R"({"worker_id":"w","worker_name":"I","longitude":true})", "Driver location with a non-numeric longitude"},
        {R"({"worker_id":"w","worker_name":"I","accuracy_meters":[]})", "Driver location with a non-numeric accuracy_meters"},
        {R"({"worker_id":"w","worker_name":"I","latitude":"1","longitude":"2"})", "Driver location with a non-numeric latitude"},
        {R"({"worker_id":5,"latitude":"1"})", "Driver location without worker_id"},
        {R"([])", "Unexpected driver location row"},
        {R"("w")", "Unexpected driver location row"},
    };
    for (const auto& item : failures) {
        SCOPED_TRACE(item.row);
        try {
            read(item.row);
            ADD_FAILURE() << "read";
        } catch (const FormatError& error) {
            EXPECT_EQ(error.message().toStdString(), item.message);
        }
    }
}

TEST(DriverPanelRules, ArrivalRadiusAndAssignmentReading)
{
    // The radius runs from 50 to 5000 with both ends included. Surrounding spaces are dropped, so
    // " 300 " is accepted, but only digits may remain: "+100" is refused although 100 lies in the
    // range, and "75.5" isn't rounded.
    for (const auto& [text, expected] : std::vector<std::pair<QString, std::optional<int>>>{{u"50"_qs, 50}, {u"5000"_qs, 5000},
             {u"49"_qs, std::nullopt}, {u"5001"_qs, std::nullopt}, {u""_qs, std::nullopt}, {u"12a"_qs, std::nullopt},
             {u"-60"_qs, std::nullopt}, {u"75.5"_qs, std::nullopt}, {u"+100"_qs, std::nullopt}, {u" 300 "_qs, 300}}) {
        EXPECT_EQ(parseArrivalRadius(text), expected) << text.toStdString();
    }
    EXPECT_EQ(unlockRequestCountText(1, Language::english), u"1 stop unlock request"_qs);
    EXPECT_EQ(unlockRequestCountText(2, Language::english), u"2 stop unlock requests"_qs);
    EXPECT_EQ(unlockRequestCountText(2, Language::bulgarian), u"2 заявки за отключване"_qs);

    // The related records and lists are null here, which must read as no driver and no stops, not
    // as a failure.
    DriverAssignmentStatus bare = records::fromJson<DriverAssignmentStatus>(Json::parse(
        R"({"id":"a","workers":null,"driver_route_versions":null,"driver_stop_confirmations":null,"driver_stop_unlock_requests":null})"));
    EXPECT_EQ(bare.routeLine(), DriverAssignmentStatus::RouteLine::acknowledged) << "two missing ids are equal";
    EXPECT_FALSE(bare.driverName);
    EXPECT_TRUE(bare.stops.isEmpty());

    // The current version is v2, but v1 is both the fetched and the acknowledged one, so the panel
    // is still waiting. Of the three stops the v1 one is dropped, and the other two are put in
    // order of activity_index, s1 before s2. Only r1 counts as pending: r0 belongs to v1 and r2 is
    // already approved.
    const DriverAssignmentStatus status = records::fromJson<DriverAssignmentStatus>(Json::parse(R"({
        "id":"a","current_route_version_id":"v2","acknowledged_route_version_id":"v1","fetched_route_version_id":"v1",
        "driver_stop_confirmations":[
            {"route_version_id":"v2","stop_id":"s2","activity_index":1,"state":"ready","arrival_radius_m":300},
            {"route_version_id":"v1","stop_id":"s1","activity_index":0,"state":"locked"},
            {"route_version_id":"v2","stop_id":"s1","activity_index":0,"state":"locked","arrival_radius_m":null}],
        "driver_stop_unlock_requests":[
            {"route_version_id":"v2","id":"r1","stop_id":"s1","status":"pending"},
            {"route_version_id":"v1","id":"r0","stop_id":"s1","status":"pending"},
            {"route_version_id":"v2","id":"r2","stop_id":"s2","status":"approved"}]})"));
    EXPECT_EQ(status.routeLine(), DriverAssignmentStatus::RouteLine::waiting);
    ASSERT_EQ(status.stops.size(), 2);
    EXPECT_EQ(status.stops[0].stopId, u"s1"_qs);
    // The row gives this radius as null, so the default takes its place.
    EXPECT_EQ(status.stops[0].arrivalRadiusM, 2000);
    // The number shown to people starts at 1, while activity_index starts at 0: index 1 is stop 2.
    EXPECT_EQ(status.stops[1].number(), 2);
    EXPECT_EQ(status.stopsInState(u"locked"_qs).size(), 1);
    EXPECT_EQ(status.pendingUnlockRequests, 1);
}

DriverAssignmentStatus readAssignment(const char* row)
{
    return records::fromJson<DriverAssignmentStatus>(Json::parse(row));
}

// "read", or the message of the FormatError the read fails with.
std::string assignmentFailureOf(const char* row)
{
    try {
        // The value read is dropped, since only the exception matters. Just FormatError is caught,
        // so an exception of another type still fails the calling test.
        readAssignment(row);
    } catch (const FormatError& error) {
        return error.message().toStdString();
    }
    return "read";
}

// An assignment's row: a column missing, null or of another kind is empty or none (a time that
// is no time none, the driver's name any value's text, the version number a JSON integer only);
// only the stops and unlock requests of the current route version count, the stops in their
// position, each column of a stop missing or unreadable its default (the arrival radius 2,000 m),
// its numbers cut to their whole part; a row that is no object fails.
TEST(DriverPanelRules, AssignmentRowsReadEachColumnOrItsDefault)
{
    // Fills the struct by position, so the arguments must keep the order in which its fields are
    // declared.
    const auto stop = [](const char* version, const char* id, int index, const char* state, int radius) {
        return DriverStopConfirmation{QString::fromLatin1(version), QString::fromLatin1(id), index,
            QString::fromLatin1(state), radius};
    };
    const struct {
        const char* row;
        // Not optional, unlike the version ids: a missing or unreadable id reads as empty text,
        // and the row is still accepted.
        QString id;
        std::optional<QString> current, acknowledged, fetched;
        std::optional<Instant> lastSyncedAt;
        // Takes any value but null. The number 12 becomes "12" and an object becomes its compact
        // JSON, while a null name, or a "workers" that is an array, gives none.
        std::optional<QString> driverName;
        std::optional<qint64> versionNumber;
        // In the longest row, the plain text, the v1 stop and the stop with version 2 as a number
        // drop out, leaving four of seven. Index 2.9 is cut to 2 before sorting, so s3 ties with
        // s2 and stays ahead of it as in the input; sorted by 2.9 it would come last. The textual
        // index "1" falls to 0 and ties with s0 in the same way. Radius 300.7 becomes 300, the
        // text "300" gives the default, and 0 is kept.
        QList<DriverStopConfirmation> stops;
        // The longest row has six requests and counts two: the approved one, the v1 one, the
        // number 7 and the one without a status are left out. In the last row nothing has a
        // version, and a missing version doesn't match a missing current one here, unlike in
        // routeLine(), so its stops and its request don't count.
        int pendingUnlockRequests;
    } reads[] = {
        {"{}", QString(), std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, {}, 0},
        {R"({"id": null, "current_route_version_id": null, "acknowledged_route_version_id": null,
            "fetched_route_version_id": null, "last_synced_at": null, "workers": null, "driver_route_versions": null,
            "driver_stop_confirmations": null, "driver_stop_unlock_requests": null})",
            QString(), std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, {}, 0},
        {R"({"id": 5, "current_route_version_id": 2, "acknowledged_route_version_id": true, "fetched_route_version_id": [],
            "last_synced_at": "yesterday", "workers": [], "driver_route_versions": {"version_number": 3.0},
            "driver_stop_confirmations": {}, "driver_stop_unlock_requests": "x"})",
            QString(), std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, {}, 0},
        {R"({"id": "a1", "current_route_version_id": "v2", "acknowledged_route_version_id": "v1",
            "fetched_route_version_id": "v2", "last_synced_at": "2026-12-17T10:00:00.5+02:00",
            "workers": {"name": "Ivan"}, "driver_route_versions": {"version_number": 7}, "extra": 1})",
            u"a1"_qs, u"v2"_qs, u"v1"_qs, u"v2"_qs, *Instant::parseIso(u"2026-12-17T08:00:00.5Z"), u"Ivan"_qs, 7, {}, 0},
        {R"({"workers": {"name": 12}, "driver_route_versions": {"version_number": "7"}})",
            QString(), std::nullopt, std::nullopt, std::nullopt, std::nullopt, u"12"_qs, std::nullopt, {}, 0},
        {R"({"workers": {"name": {"a": [1, true]}}, "driver_route_versions": []})",
            QString(), std::nullopt, std::nullopt, std::nullopt, std::nullopt, uR"({"a":[1,true]})"_qs, std::nullopt, {}, 0},
        {R"({"workers": {"name": null}})",
            QString(), std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, {}, 0},
        {R"({"current_route_version_id": "v2",
            "driver_stop_confirmations": [
                {"route_version_id": "v2", "stop_id": "s3", "activity_index": 2.9, "state": "ready", "arrival_radius_m": 300.7},
                "not a row",
                {"route_version_id": "v1", "stop_id": "old", "activity_index": 0, "state": "locked"},
                {"route_version_id": 2, "stop_id": "wrong kind"},
                {"route_version_id": "v2", "stop_id": 5, "activity_index": "1", "state": true, "arrival_radius_m": "300"},
                {"route_version_id": "v2", "stop_id": "s0", "activity_index": 0, "state": "locked", "arrival_radius_m": null},
                {"route_version_id": "v2", "stop_id": "s2", "activity_index": 2, "state": "ready", "arrival_radius_m": 0}],
            "driver_stop_unlock_requests": [
                {"route_version_id": "v2", "status": "pending"}, {"route_version_id": "v2", "status": "approved"},
                {"route_version_id": "v1", "status": "pending"}, 7, {"route_version_id": "v2", "status": "pending", "x": 1},
                {"route_version_id": "v2"}]})",
            QString(), u"v2"_qs, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
            {stop("v2", "", 0, "", 2000), stop("v2", "s0", 0, "locked", 2000), stop("v2", "s3", 2, "ready", 300),
                stop("v2", "s2", 2, "ready", 0)},
            2},
        {R"({"driver_stop_confirmations": [{"stop_id": "s1"}, {"route_version_id": null, "stop_id": "s2"}],
            "driver_stop_unlock_requests": [{"status": "pending"}]})",
            QString(), std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, {}, 0},
    };
    for (const auto& item : reads) {
        SCOPED_TRACE(item.row);
        const DriverAssignmentStatus status = readAssignment(item.row);
        EXPECT_EQ(status.id, item.id);
        EXPECT_EQ(status.currentRouteVersionId, item.current);
        EXPECT_EQ(status.acknowledgedRouteVersionId, item.acknowledged);
        EXPECT_EQ(status.fetchedRouteVersionId, item.fetched);
        EXPECT_EQ(status.lastSyncedAt, item.lastSyncedAt);
        EXPECT_EQ(status.driverName, item.driverName);
        EXPECT_EQ(status.versionNumber, item.versionNumber);
        // Must be fatal, because the loop indexes both lists by the expected size.
        ASSERT_EQ(status.stops.size(), item.stops.size());
        for (qsizetype i = 0; i < item.stops.size(); ++i) {
            EXPECT_EQ(status.stops[i].routeVersionId, item.stops[i].routeVersionId) << i;
            EXPECT_EQ(status.stops[i].stopId, item.stops[i].stopId) << i;
            EXPECT_EQ(status.stops[i].activityIndex, item.stops[i].activityIndex) << i;
            EXPECT_EQ(status.stops[i].state, item.stops[i].state) << i;
            EXPECT_EQ(status.stops[i].arrivalRadiusM, item.stops[i].arrivalRadiusM) << i;
        }
        EXPECT_EQ(status.pendingUnlockRequests, item.pendingUnlockRequests);
    }
    // Null is refused as well, whereas the empty object in the table above reads as an assignment
    // with nothing set.
    for (const char* row : {"[]", "\"a1\"", "5", "null"})
        EXPECT_EQ(assignmentFailureOf(row), "Unexpected driver assignment") << row;
    // A stop built in code without a row starts with the same radius that the reader falls back
    // to.
    EXPECT_EQ(DriverStopConfirmation{}.arrivalRadiusM, 2000);
}

} // namespace
} // namespace quorvane
