// What "Current health" lists: the attention items of each source with their ranks and order,
// the completeness that decides the empty text, and the section each item opens.

#include "core/models/RecordJson.h"
#include "fleet/logic/FleetHealth.h"
#include "fleet/logic/FleetOperations.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

// Checks the attention list from its raw sources to the page each item opens. Small builders make
// trucks, service rows and documents dated from one fixed day, so the results don't depend on the
// clock. The first test feeds them to buildFleetAttentionItems, then groups and counts what comes
// back; the next two take the ordering, the routes and the completeness answer on their own. The
// last reads the JSON answer behind a FleetOperationsSnapshot, the same type that the completeness
// check is given.
const QDate kToday(2025, 3, 10);

// The conversions read each byte as one Latin-1 character, so the texts passed here must be plain
// Latin; a Cyrillic plate would come out garbled. The type matters for GPS items, which are listed
// for trucks but not for trailers.
Truck vehicle(const char* id, const char* plate, const char* type = "truck")
{
    Truck truck;
    truck.id = QString::fromLatin1(id);
    truck.plateNumber = QString::fromLatin1(plate);
    truck.vehicleType = QString::fromLatin1(type);
    return truck;
}

// Nothing here ties remainingKm to level, so a call has to pass the two in agreement, such as
// overdue with -300. kmBased and knownKm serve the completeness test.
ServiceDueItem status(MaintenanceAlertLevel level, std::optional<QDate> due, double remainingKm, bool kmBased = false,
    bool knownKm = true)
{
    ServiceDueItem item;
    item.maintenanceType = MaintenanceType::fullService;
    item.level = level;
    item.dueDate = due;
    item.remainingKm = remainingKm;
    item.isKmBased = kmBased;
    item.hasCurrentKm = knownKm;
    return item;
}

// Leaves summary.level at its default, so the results below rest on the levels of the items and
// not on one for the whole row.
ServiceDueSummary row(const Truck& truck, QList<ServiceDueItem> items)
{
    ServiceDueSummary summary;
    summary.truck = truck;
    summary.items = std::move(items);
    return summary;
}

// Counts the expiry from kToday: -1 gives 9 March 2025, 30 gives 9 April 2025, and no value leaves
// the date unset. The title doubles as the id, so two documents with one title would share it.
TruckDocument healthDocument(const char* truckId, const char* title, std::optional<int> inDays, qint64 reminder = 30, bool active = true)
{
    TruckDocument d;
    d.id = QString::fromLatin1(title);
    d.truckId = QString::fromLatin1(truckId);
    d.title = QString::fromLatin1(title);
    if (inDays)
        d.expirationDate = kToday.addDays(*inDays);
    d.reminderDaysBefore = reminder;
    d.isActive = active;
    return d;
}

// Turns each item into a line such as "CB 1 AA documents 0 Insurance", so that one comparison
// covers plate, kind, rank, title and order.
QStringList describe(const QList<FleetHealthItem>& items)
{
    QStringList out;
    for (const FleetHealthItem& item : items)
        out.append(item.vehicle.plateNumber + u' ' + storedValue(item.kind) + u' '
            + QString::number(item.rank) + (item.document ? u' ' + item.document->title : QString()));
    return out;
}

TEST(FleetHealthItems, EachSourceAddsItsItemsMostUrgentFirst)
{
    const Truck a = vehicle("a", "CB 1 AA");
    const Truck b = vehicle("b", "CB 2 BB");
    const Truck trailer = vehicle("t", "CB 9 TT", "trailer");
    const QList<Truck> vehicles{a, b, trailer};
    // The upcoming status in 40 days must add no item. The last row belongs to a truck that isn't
    // in vehicles, so its overdue status must not surface either.
    const QList<ServiceDueSummary> maintenance{
        row(a, {status(MaintenanceAlertLevel::due, kToday.addDays(5), 800),
                   status(MaintenanceAlertLevel::upcoming, kToday.addDays(40), 5000)}),
        row(b, {status(MaintenanceAlertLevel::overdue, kToday.addDays(-2), -300)}),
        row(vehicle("x", "GONE"), {status(MaintenanceAlertLevel::overdue, kToday, 0)}),
    };
    // Read literally, the trailer's 0 reminder days would hide papers that run out in 20 days;
    // counted as 30, they are listed with rank 1.
    const QList<TruckDocument> documents{
        healthDocument("a", "Insurance", -1),           // expired: rank 0
        healthDocument("b", "Vignette", 30),            // on the last reminder day: rank 1
        healthDocument("b", "Tachograph", 31),          // beyond the reminder window
        healthDocument("a", "No expiry", std::nullopt), // never listed
        healthDocument("t", "Trailer papers", 20, 0),   // 0 reminder days count as 30
        healthDocument("a", "Old", -5, 30, false),      // inactive
        healthDocument("x", "Someone else's", -5),      // no such vehicle
    };
    // An optional without a value means that the source isn't loaded and adds nothing, while an
    // empty set is a real answer. For links, no value lists no truck, but an empty set lists both
    // trucks as lacking GPS.
    struct Case {
        const char* name;
        std::optional<QList<TruckDocument>> documents;
        std::optional<QSet<QString>> links;
        std::optional<QList<ServiceDueSummary>> maintenance;
        QStringList expected;
    };
    // Rank comes first, then the date. In the last case rank 0 runs 8 March (service), 9 March
    // (Insurance); rank 1 runs 15 March, 30 March, 9 April; the GPS items have rank 2 and no date,
    // so the plate puts CB 1 AA before CB 2 BB.
    const Case cases[] = {
        {"nothing loaded", std::nullopt, std::nullopt, std::nullopt, {}},
        {"maintenance only", std::nullopt, std::nullopt, maintenance, {u"CB 2 BB overdue 0"_qs, u"CB 1 AA due 1"_qs}},
        {"documents only", documents, std::nullopt, std::nullopt,
            {u"CB 1 AA documents 0 Insurance"_qs, u"CB 9 TT documents 1 Trailer papers"_qs, u"CB 2 BB documents 1 Vignette"_qs}},
        {"links: trailers never, linked trucks never", std::nullopt, QSet<QString>{u"b"_qs}, std::nullopt, {u"CB 1 AA gps 2"_qs}},
        {"everything", documents, QSet<QString>{}, maintenance,
            {u"CB 2 BB overdue 0"_qs, u"CB 1 AA documents 0 Insurance"_qs, u"CB 1 AA due 1"_qs, u"CB 9 TT documents 1 Trailer papers"_qs,
                u"CB 2 BB documents 1 Vignette"_qs, u"CB 1 AA gps 2"_qs, u"CB 2 BB gps 2"_qs}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(describe(buildFleetAttentionItems(c.documents, c.links, c.maintenance, vehicles, kToday)), c.expected) << c.name;

    // Grouped by vehicle in the order of each vehicle's most urgent item; counts are of vehicles.
    const QList<FleetHealthItem> all = buildFleetAttentionItems(documents, QSet<QString>{}, maintenance, vehicles, kToday);
    // CB 2 BB leads because its overdue service is the first item of the whole list; its Vignette
    // and GPS items join that group and make 3. The trailer has only its papers, hence 1.
    QStringList groups;
    for (const QList<FleetHealthItem>& group : groupFleetAttentionItems(all, std::nullopt))
        groups.append(group.first().vehicle.plateNumber + u':' + QString::number(group.size()));
    EXPECT_EQ(groups, (QStringList{u"CB 2 BB:3"_qs, u"CB 1 AA:3"_qs, u"CB 9 TT:1"_qs}));
    EXPECT_EQ(groupFleetAttentionItems(all, FleetAttentionKind::gps).size(), 2);
    EXPECT_EQ(fleetAttentionVehicleCount(all, FleetAttentionKind::documents), 3);
    EXPECT_EQ(fleetAttentionVehicleCount(all, FleetAttentionKind::overdue), 1);
}

TEST(FleetHealthItems, TiesGoByDateThenPlateAndEachKindOpensItsSection)
{
    FleetHealthItem undated;
    undated.vehicle = vehicle("u", "AA");
    undated.rank = 1;
    FleetHealthItem late = undated;
    late.vehicle = vehicle("l", "ZZ");
    // One day before the date that stands in for a missing one, so this item goes first in spite
    // of its later plate ZZ: the date is compared before the plate.
    late.date = QDate(9998, 12, 31);
    FleetHealthItem samePlateOrder = undated;
    samePlateOrder.vehicle = vehicle("b", "AB");
    EXPECT_TRUE(compareFleetAttentionItems(late, undated)) << "no date counts as 1 January 9999";
    EXPECT_TRUE(compareFleetAttentionItems(undated, samePlateOrder));
    // An item must not come before itself. The standard sorts need a strict ordering, and with a
    // comparison that returned true here their behaviour would be undefined.
    EXPECT_FALSE(compareFleetAttentionItems(undated, undated));

    // The id "t 1" holds a blank to show that the route escapes it as %20. Overdue and due lead to
    // the same section.
    const struct {
        FleetAttentionKind kind;
        const char* route;
    } routes[] = {
        {FleetAttentionKind::overdue, "/transport/fleet/trucks/t%201?section=history"},
        {FleetAttentionKind::due, "/transport/fleet/trucks/t%201?section=history"},
        {FleetAttentionKind::documents, "/transport/fleet/trucks/t%201?section=documents"},
        {FleetAttentionKind::gps, "/transport/fleet/trucks/t%201?section=overview"},
    };
    for (const auto& c : routes) {
        FleetHealthItem item;
        item.vehicle = vehicle("t 1", "X");
        item.kind = c.kind;
        EXPECT_EQ(fleetAttentionRoute(item), QString::fromLatin1(c.route));
    }
    EXPECT_EQ(fleetAttentionKindLabel(FleetAttentionKind::due, Language::bulgarian), u"Предстоящо пълно обслужване"_qs);
}

TEST(FleetHealthItems, TheDataIsCompleteOnlyWhenEverySourceAndTheSnapshotAre)
{
    const Truck a = vehicle("a", "CB 1 AA");
    FleetOperationsSnapshot snapshot;
    FleetVehicleState state;
    state.truckId = u"a"_qs;
    state.state = FleetAvailability::available;
    snapshot.states.append(state);
    // Loaded, but without a state for truck a: its availability is unknown, which is a different
    // case from a missing snapshot.
    const FleetOperationsSnapshot unknown;
    // Builds fresh sources at each call, so a change made by one case can't reach the next. The
    // snapshot is held by address and has to outlive the sources.
    const auto sources = [&] {
        FleetHealthSources s;
        s.vehicles = QList<Truck>{a};
        s.maintenance = QList<ServiceDueSummary>{row(a, {status(MaintenanceAlertLevel::normal, std::nullopt, 9000)})};
        s.documentsLoaded = true;
        s.linksLoaded = true;
        s.snapshot = &snapshot;
        s.snapshotSettled = true;
        return s;
    };
    struct Case {
        const char* name;
        std::function<void(FleetHealthSources&)> change;
        bool complete;
    };
    // An empty fleet is complete, since its lists are loaded and hold nothing that lacks data. A
    // vehicle asks for more: its row needs a status, a kilometre-based status needs the current
    // mileage, and the snapshot needs its state. The loading flag alone turns the answer to false,
    // even with all the data there.
    const Case cases[] = {
        {"all there", [](FleetHealthSources&) {}, true},
        {"no vehicles at all", [](FleetHealthSources& s) { s.vehicles = QList<Truck>{}; s.maintenance = QList<ServiceDueSummary>{}; }, true},
        {"snapshot missing", [](FleetHealthSources& s) { s.snapshot = nullptr; }, false},
        {"snapshot reloading", [](FleetHealthSources& s) { s.snapshotSettled = false; }, false},
        {"availability unknown", [&](FleetHealthSources& s) { s.snapshot = &unknown; }, false},
        {"a row without statuses", [&](FleetHealthSources& s) { s.maintenance = QList<ServiceDueSummary>{row(a, {})}; }, false},
        {"kilometres without mileage", [&](FleetHealthSources& s) {
             s.maintenance = QList<ServiceDueSummary>{row(a, {status(MaintenanceAlertLevel::normal, std::nullopt, 0, true, false)})};
         }, false},
        {"documents never loaded", [](FleetHealthSources& s) { s.documentsLoaded = false; }, false},
        {"links never loaded", [](FleetHealthSources& s) { s.linksLoaded = false; }, false},
        {"a source loading", [](FleetHealthSources& s) { s.anyLoadingOrFailed = true; }, false},
    };
    for (const Case& c : cases) {
        FleetHealthSources s = sources();
        c.change(s);
        EXPECT_EQ(isFleetHealthComplete(s), c.complete) << c.name;
    }
}

// One answer of fleet_operations_snapshot: each list missing, null or of another kind empty, an
// answer that is no object nothing at all; a row that does not fit its record fails the answer
// with the row's own failure, its path within the row.
TEST(FleetOperationsAnswer, ListsReadOrEmptyAndARowFailsWithItsOwnFailure)
{
    const Json state{{"truck_id", "a"}, {"state", "in_workshop"}};
    const Json downtime{{"id", "d1"}, {"truck_id", "a"}, {"started_at", "2025-03-01T08:00:00Z"}};
    const auto read = [](const Json& answer) { return records::fromJson<FleetOperationsSnapshot>(answer); };
    // The last answer gives each list a value of another kind, such as an object for repairs and a
    // number for inspections, and all five must still come out empty.
    for (const Json& empty : {Json(nullptr), Json::array(), Json("x"), Json::object(),
             Json{{"states", nullptr}, {"defects", "none"}, {"repairs", Json::object()}, {"inspections", 3}, {"downtime", false}}}) {
        SCOPED_TRACE(empty.dump());
        const FleetOperationsSnapshot snapshot = read(empty);
        EXPECT_TRUE(snapshot.states.isEmpty() && snapshot.defects.isEmpty() && snapshot.repairs.isEmpty()
            && snapshot.inspections.isEmpty() && snapshot.downtime.isEmpty());
    }
    // The same state row twice gives two entries, as duplicates are kept, and the unknown member
    // "other" is passed over.
    const FleetOperationsSnapshot both =
        read(Json{{"states", Json::array({state, state})}, {"downtime", Json::array({downtime})}, {"other", 1}});
    // ASSERT ends the test on a wrong size, so the index below can't reach past the end of the
    // list.
    ASSERT_EQ(both.states.size(), 2);
    EXPECT_EQ(both.states[1].state, FleetAvailability::inWorkshop);
    ASSERT_EQ(both.downtime.size(), 1);
    EXPECT_EQ(both.downtime[0].startedAt, *Instant::parseIso(u"2025-03-01T08:00:00Z"_qs));
    EXPECT_TRUE(both.defects.isEmpty());

    // One bad row costs the whole answer: in the first case the good state before it is lost too.
    // The message gives the place within the row, such as document_ids[0], but neither the list
    // nor the row's position in it.
    const struct {
        Json answer;
        const char* message;
    } broken[] = {
        {Json{{"states", Json::array({state, Json{{"state", "available"}}})}}, "truck_id: is missing"},
        {Json{{"states", Json::array({Json{{"truck_id", "a"}, {"state", "parked"}}})}}, "state: unknown stored value \"parked\""},
        {Json{{"downtime", Json::array({7})}}, "expected an object, found number"},
        {Json{{"downtime", Json::array({Json{{"id", "d1"}, {"truck_id", "a"}, {"started_at", "soon"}}})}},
            "started_at: not an ISO-8601 date-time: \"soon\""},
        {Json{{"inspections", Json::array({Json{{"id", "i"}, {"truck_id", "a"}, {"passed", true}, {"performed_at", "2025-03-01T08:00:00Z"},
                                  {"document_ids", Json::array({1})}}})}},
            "document_ids[0]: expected a text, found number"},
    };
    for (const auto& item : broken) {
        SCOPED_TRACE(item.answer.dump());
        try {
            read(item.answer);
            ADD_FAILURE() << "read";
        } catch (const records::RecordJsonException& error) {
            EXPECT_STREQ(error.what(), item.message);
        }
    }
}

} // namespace
} // namespace quorvane
