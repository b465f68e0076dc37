// What leaves the editor without a save: the driver route snapshot (its keys and their order, the
// comparison without geometry), the memo of the route settings' snapshot, and the unsaved work
// order the invoice editor is given.

#include "core/runtime/ProviderContainer.h"
#include "domain/tests/catalogue/TripStops.h"
#include "testing/ManualClock.h"
#include "testing/TestSupport.h"
#include "work_orders/editor/DriverRouteSnapshot.h"
#include "work_orders/editor/InvoiceFromEditor.h"
#include "work_orders/editor/TripEditorForm.h"
#include "work_orders/records/TripJson.h"
#include "work_orders/tests/EditorHostFake.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

// The ISO text ends in Z, so it parses to UTC microseconds, and those are then read as local
// microseconds. The digits therefore survive in any time zone: "2026-03-05T08:00:00Z" becomes
// 08:00 on the local wall clock, which is what the snapshot's zoneless date_time is compared with.
// The parse result is dereferenced unchecked, so the text must be valid ISO.
Instant wall(const char* iso)
{
    return Instant::fromLocalMicros(Instant::parseIso(QString::fromLatin1(iso))->microsSinceEpoch());
}

// Walks the object in its own iteration order. Comparing the result with a QStringList checks the
// order of the keys as well as their presence, which works because Json keeps insertion order
// instead of sorting by name.
QStringList keysOf(const Json& object)
{
    QStringList keys;
    for (auto it = object.begin(); it != object.end(); ++it)
        keys.append(QString::fromStdString(it.key()));
    return keys;
}

// Both stops of a trip built here share one time and one pair of coordinates, so a test tells them
// apart by type, address and whatever it sets afterwards.
TripActivity snapshotStop(TripActivityType type, const char* address)
{
    TripActivity s = testing::tripStop(type, address, wall("2026-03-05T08:00:00Z"), 42.7, 23.3, QString::fromLatin1(address).toLower());
    s.timeType = TimeType::fixed;
    return s;
}

// The saved side of both snapshot tests. The first stop is a fixed-time loading; the second is
// turned into a slot from 08:00 to 10:30 with one goods id. The trailer plate is left at its
// default, which the first test expects to come out as null.
Trip plannedTrip()
{
    Trip trip = Trip::jsonDefaults();
    trip.id = u"t1"_qs;
    trip.tripNumber = u"WO-7"_qs;
    trip.truckPlateNumber = u"CA1234AB"_qs;
    trip.activities = {snapshotStop(TripActivityType::loading, "Sofia"), snapshotStop(TripActivityType::unloading, "Varna")};
    // Set to none on purpose: the snapshot still has to say "cmr", which shows that the
    // requirement follows from the stop's type and not from this field.
    trip.activities[0].driverDocumentRequirement = DriverDocumentRequirement::none;
    trip.activities[1].timeType = TimeType::slot;
    trip.activities[1].slotEndTime = wall("2026-03-05T10:30:00Z");
    trip.activities[1].assignedGoodsIds = QList<QString>{u"g1"_qs};
    return trip;
}

TEST(DriverRouteSnapshotTest, KeysComeInTheirOrderWithVersionTwo)
{
    Trip trip = plannedTrip();
    Goods pallets;
    pallets.id = u"g1"_qs;
    pallets.quantity = 33;
    pallets.weight = 12.5;
    pallets.weightUnit = WeightUnit::t;
    pallets.additionalInfo = u"Fragile"_qs;
    // The line's id matches the g1 already assigned to the second stop, so the goods list and the
    // stop's assigned ids agree.
    trip.goods = QList<Goods>{pallets};
    const Json s = buildDriverRouteSnapshot(trip);
    EXPECT_EQ(keysOf(s), (QStringList{u"schema_version"_qs, u"trip_number"_qs, u"truck_plate_number"_qs, u"trailer_plate_number"_qs,
                             u"stops"_qs, u"goods"_qs}));
    // Json compares numbers by value, so 2.0 would also equal 2. The integer type needs its own
    // check.
    EXPECT_TRUE(s["schema_version"].is_number_integer());
    EXPECT_EQ(s["schema_version"], 2);
    EXPECT_TRUE(s["trailer_plate_number"].is_null());
    // A key stays in the object when its value is null: this stop has no slot end, yet
    // slot_end_time is listed. No route point, distance or toll key may appear among a stop's
    // keys.
    EXPECT_EQ(keysOf(s["stops"][0]),
        (QStringList{u"stop_id"_qs, u"activity_index"_qs, u"type"_qs, u"date_time"_qs, u"time_type"_qs, u"slot_end_time"_qs,
            u"time_zone"_qs, u"address"_qs, u"company_name"_qs, u"reference"_qs, u"comment"_qs, u"lat"_qs, u"lng"_qs,
            u"assigned_goods_ids"_qs, u"driver_document_requirement"_qs, u"is_completed"_qs}));
    EXPECT_EQ(keysOf(s["goods"][0]), (QStringList{u"id"_qs, u"quantity"_qs, u"type"_qs, u"sub_type"_qs, u"weight"_qs, u"weight_unit"_qs,
                                         u"length"_qs, u"width"_qs, u"height"_qs, u"cbm"_qs, u"loading_meters"_qs, u"reference"_qs}));

    // Each case holds its own copies of the two values, and its text is printed on failure, so a
    // broken field is named without looking up an index.
    struct Case {
        const char* what;
        Json actual;
        Json expected;
    };
    const Case cases[] = {
        {"loading asks a CMR whatever the stop says", s["stops"][0]["driver_document_requirement"], "cmr"},
        {"unloading asks a POD", s["stops"][1]["driver_document_requirement"], "pod"},
        {"position in the list", s["stops"][1]["activity_index"], 1},
        {"wall-clock time without zone", s["stops"][0]["date_time"], "2026-03-05T08:00:00.000"},
        {"no slot end", s["stops"][0]["slot_end_time"], Json()},
        {"slot end", s["stops"][1]["slot_end_time"], "2026-03-05T10:30:00.000"},
        {"time type by member name", s["stops"][1]["time_type"], "slot"},
        {"no goods ids is an empty list", s["stops"][0]["assigned_goods_ids"], Json::array()},
        {"goods ids", s["stops"][1]["assigned_goods_ids"], Json::array({"g1"})},
        {"weight unit by member name", s["goods"][0]["weight_unit"], "t"},
        {"the line's note is the reference", s["goods"][0]["reference"], "Fragile"},
        {"type as the goods JSON writes it", s["goods"][0]["type"], goodsToJson(pallets)["type"]},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.what;

    // Clears the optional itself, which differs from an optional holding an empty list. The
    // driver's side is still to receive an array.
    trip.goods.reset();
    EXPECT_EQ(buildDriverRouteSnapshot(trip)["goods"], Json::array()) << "no goods is an empty list, not null";
}

// Rebuilds the saved trip as form rows, field by field, so that the two sides start out equal.
// Geometry is then added to one row, which must not count as a change, and after that an address
// is altered, which must.
TEST(DriverRouteSnapshotTest, GeometryAloneIsNoChangeForTheDriver)
{
    const Trip saved = plannedTrip();
    QList<ActivityFormRow> rows;
    for (const TripActivity& s : saved.activities) {
        ActivityFormRow row;
        row.stopId = *s.stopId;
        row.activity = s.type == TripActivityType::loading ? ActivityType::loading : ActivityType::unloading;
        row.dateTime = s.dateTime;
        row.timeType = s.timeType == TimeType::slot ? ActivityTimeType::slot : ActivityTimeType::fixed;
        // The form keeps the slot's end as a time of day while the trip keeps a full instant.
        // 10:30 has to match the saved 2026-03-05T10:30, or the comparison would report a
        // difference that has nothing to do with geometry.
        if (s.slotEndTime)
            row.slotEnd = QTime(10, 30);
        row.address = s.address;
        row.location = LatLng{*s.lat, *s.lng};
        row.assignedGoodsIds = s.assignedGoodsIds;
        rows.append(row);
    }
    // Route data belongs to the leg that leaves a stop, so it goes on the first row and the last
    // row has none. The saved stop carries none of these three values.
    rows[0].routePointsToNext = QList<QList<double>>{{42.7, 23.3}, {43.2, 27.9}};
    rows[0].distanceToNext = 443;
    rows[0].tollCostToNext = 12;
    EXPECT_FALSE(driverPlanDiffers(saved, rows, {}));
    // The two kinds of geometry are cleared differently: the route points come out unset, whereas
    // the manipulation points have to equal an empty list.
    EXPECT_FALSE(rowToStopWithoutGeometry(rows[0]).routePointsToNext);
    EXPECT_EQ(rowToStopWithoutGeometry(rows[0]).routeManipulationPointsToNext, QList<RouteManipulationPoint>());
    // The counter-check: with the geometry still in place, one changed address is enough, so the
    // earlier false does not come from a comparison that overlooks the rows.
    rows[1].address = u"Burgas"_qs;
    EXPECT_TRUE(driverPlanDiffers(saved, rows, {}));
}

// The tests set editor providers on the account container, and the functions under test read them
// through the editor built over it. Members are destroyed in reverse order, so the editor goes
// before the account container, and that before the app container it is scoped under.
class InvoiceFromEditorTest : public ::testing::Test {
protected:
    ProviderContainer app{{}, testing::systemClock()};
    ProviderContainer account{app, ProviderScope::account};
    testing::ManualClock clock;
    TripEditorState editor{account, std::nullopt, std::make_shared<testing::EditorHostFake>()};
    QStringList messages;
    // Collects the texts in the order they are shown and drops the flag, so the tests check the
    // wording and the number of messages but not their kind.
    std::function<void(const QString&, bool)> show = [this](const QString& text, bool) { messages.append(text); };

    // A null type or timed = false gives a row that is incomplete in just that one respect.
    static ActivityFormRow row(std::optional<ActivityType> type, const char* address, bool timed = true)
    {
        ActivityFormRow r;
        r.stopId = QString::fromLatin1(address);
        r.activity = type;
        if (timed)
            r.dateTime = wall("2026-03-05T08:00:00Z");
        r.address = QString::fromLatin1(address);
        return r;
    }
};

TEST_F(InvoiceFromEditorTest, TheFormMustNameATruckANumberAndOneCompleteStop)
{
    // Only Sofia is complete. Varna has no time, Ruse has no type, and the last address consists
    // of blanks, so each of the other rows fails for a reason of its own.
    const QList<ActivityFormRow> rows{row(ActivityType::loading, "Sofia"), row(ActivityType::unloading, "Varna", false),
        row(std::nullopt, "Ruse"), row(ActivityType::unloading, "  ")};
    EXPECT_FALSE(invoiceSourceRows(editor, rows, Language::english, show));
    // The plate alone is not enough: the same request comes again, this time in Bulgarian because
    // the language is passed per call.
    account.set(editorTruckPlateProvider, std::optional<QString>(u"CA1234AB"_qs));
    EXPECT_FALSE(invoiceSourceRows(editor, rows, Language::bulgarian, show));
    editor.tripNumberText = u"WO-1"_qs;
    // Plate and number are both present now, so the refusal moves on to the rows, and neither of
    // these two is complete.
    EXPECT_FALSE(invoiceSourceRows(editor, {rows[1], rows[2]}, Language::english, show));
    EXPECT_EQ(messages, (QStringList{u"Please enter a truck plate number and work order number"_qs,
                            u"Въведете регистрационен номер на камион и номер на заявка"_qs, u"Please add at least one complete activity"_qs}));
    const auto complete = invoiceSourceRows(editor, rows, Language::english, show);
    ASSERT_TRUE(complete);
    ASSERT_EQ(complete->size(), 1);
    EXPECT_EQ(complete->first().address, u"Sofia"_qs);
}

// Two passes over one editor: first a new work order that is not forwarding, then a saved one that
// is. Values set for the first pass stay in the account and reach the second, which is how the
// supplier's name appears there without being set again.
TEST_F(InvoiceFromEditorTest, TheUnsavedWorkOrderCarriesTheFormAsTyped)
{
    editor.tripNumberText = u"WO-1"_qs;
    account.set(editorTruckPlateProvider, std::optional<QString>(u" CA1234AB "_qs));
    account.set(editorCustomerNameProvider, std::optional<QString>(u"  Acme  "_qs));
    // With "custom" chosen, the days come from the separate custom field, hence 21.
    account.set(editorPaymentTermsProvider, std::optional<QString>(u"custom"_qs));
    account.set(editorCustomPaymentTermsProvider, std::optional<qint64>(21));
    account.set(editorSupplierNameProvider, std::optional<QString>(u"Carrier"_qs));
    CustomerContractor picked;
    picked.id = u"c-1"_qs;
    picked.contractorName = u"Ivan"_qs;
    picked.phoneNumber = u"+359"_qs;
    account.set(editorContractorProvider, std::optional<CustomerContractor>(picked));
    // The typed name differs from the picked contractor's. The picked id is kept, the typed name
    // wins over "Ivan", and the phone stays unset.
    account.set(editorContractorNameProvider, std::optional<QString>(u"Ivan P."_qs));
    PricingConfiguration pricing = PricingConfiguration::jsonDefaults();
    pricing.ratePrice = 900;
    account.set(editorPricingProvider, pricing);

    Trip trip = buildUnsavedTripForInvoice(editor, {row(ActivityType::loading, "Sofia")}, clock);
    // The id is "temp-" followed by the manual clock's milliseconds. The clock is not advanced in
    // this test, so it still stands at its start, 2025-01-01T00:00:00Z.
    EXPECT_EQ(trip.id, u"temp-1735689600000"_qs);
    EXPECT_EQ(trip.customerName, u"Acme"_qs);
    EXPECT_EQ(trip.customerId, std::nullopt);
    EXPECT_EQ(trip.truckPlateNumber, u"CA1234AB"_qs);
    EXPECT_EQ(trip.paymentTermDays, 21);
    EXPECT_EQ(trip.supplierName, std::nullopt) << "not forwarding";
    EXPECT_EQ(trip.supplierPaymentTermDays, std::nullopt);
    EXPECT_EQ(trip.supplierPrice, std::nullopt);
    EXPECT_EQ(trip.contractorId, u"c-1"_qs);
    EXPECT_EQ(trip.contractorName, u"Ivan P."_qs);
    EXPECT_EQ(trip.contractorPhone, std::nullopt) << "an id results, so the picked phone is not taken";
    EXPECT_DOUBLE_EQ(trip.pricingConfiguration->calculatedTotal, 900);
    EXPECT_EQ(trip.activities.size(), 1);
    EXPECT_EQ(trip.status, u"active"_qs);
    EXPECT_EQ(trip.totalDistance, 0.0);

    editor.tripId = u"saved-1"_qs;
    account.set(editorIsForwarderProvider, true);
    account.set(editorSupplierOrderNumberProvider, std::optional<QString>(u" S-5 "_qs));
    // "soon" is neither a number nor "custom", so no term results, even though the 21 days are
    // still in the custom field.
    account.set(editorPaymentTermsProvider, std::optional<QString>(u"soon"_qs));
    account.set(editorSupplierPaymentTermsProvider, std::optional<QString>(u"45"_qs));
    // The expected profit is the supplierPrice of 1500 less the clientPrice of 1100, that is 400.
    pricing.supplierPrice = 1500;
    pricing.clientPrice = 1100;
    account.set(editorPricingProvider, pricing);
    trip = buildUnsavedTripForInvoice(editor, {row(ActivityType::loading, "Sofia")}, clock);
    EXPECT_EQ(trip.id, u"saved-1"_qs);
    EXPECT_EQ(trip.supplierName, u"Carrier"_qs);
    EXPECT_EQ(trip.supplierOrderNumber, u"S-5"_qs);
    EXPECT_EQ(trip.supplierPaymentTermDays, 45);
    EXPECT_EQ(trip.clientPaymentTermDays, 30);
    EXPECT_EQ(trip.paymentTermDays, std::nullopt) << "a choice that is no number and not custom";
    EXPECT_EQ(trip.forwarderProfit, 400);
    EXPECT_TRUE(trip.pricingConfiguration->isForwarder);
}

} // namespace
} // namespace quorvane
