/*
 * Pins down how the catalogue's records behave as values: the order of their declared fields,
 * equality and hashing, text forms, and the generic JSON mapping. The helpers at the top build one
 * filled invoice and one filled trip from fixed literals. Each call builds a fresh value, so a
 * test can alter its copy and compare it with the result of another call. The expected texts and
 * field lists are written out by hand, so a change to a record's declaration has to be repeated
 * here.
 */
#include "core/models/RecordJson.h"
#include "domain/catalogue/Catalogue.h"
#include "domain/tests/catalogue/TripStops.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <concepts>
#include <limits>

using namespace quorvane;
using quorvane::testing::utc;
using quorvane::testing::tripStop;
using namespace Qt::StringLiterals;
using records::textForm;

namespace {

// Walks the descriptors of the type itself, so no instance is needed, and keeps the order in which
// they are visited. The name is passed with its explicit length because a character view need not
// end in a null.
template <Record R>
QStringList fieldNames()
{
    QStringList out;
    records::forEachFieldDescriptor<R>([&](const auto& field) {
        out.append(QString::fromLatin1(field.name.data(), qsizetype(field.name.size())));
    });
    return out;
}

// Lets the expected names be written as one text. Adjacent literals are joined without a
// separator, so each piece except the last must end in a space, or two names would fuse into one.
// Doubled spaces do no harm, since empty parts are skipped.
QStringList words(const char* spaceSeparated)
{
    return QString::fromLatin1(spaceSeparated).split(u' ', Qt::SkipEmptyParts);
}

// The position is stored in the line itself, apart from its place in the list. Swapping two lines
// therefore leaves each one with its old position.
InvoiceLineItem line(qint64 position, const char* description, double unitPrice)
{
    InvoiceLineItem item;
    item.position = position;
    item.description = QString::fromUtf8(description);
    item.quantity = 1.0;
    item.quantityType = InvoiceQuantityType::none;
    item.unitPrice = unitPrice;
    return item;
}

// Exchange rates stay unset on purpose: the collection test compares this invoice with one that
// has a filled map. The items also serve as the lines of the credit and debit notes.
Invoice invoice()
{
    Invoice inv;
    inv.id = QStringLiteral("inv-1");
    inv.invoiceNumber = QStringLiteral("0000000042");
    inv.issueDate = utc("2025-03-01T00:00:00Z");
    inv.dueDate = utc("2025-03-31T00:00:00Z");
    inv.clientName = QStringLiteral("Acme Ltd");
    inv.items = {line(0, "Transport service: Sofia - Varna", 900.0), line(1, "Tolls", 84.5)};
    inv.taxRate = 20.0;
    inv.currency = QStringLiteral("BGN");
    inv.tripIds = {QStringLiteral("t1")};
    return inv;
}

// The last argument is the first three characters of the address, so "Sofia, Bulgaria" gives "Sof"
// and "Varna, Bulgaria" gives "Var". It depends on the input alone, which keeps two separately
// built trips equal.
TripActivity stop(TripActivityType type, const char* address, const char* iso)
{
    TripActivity a = tripStop(type, address, utc(iso), std::nullopt, std::nullopt, QString::fromUtf8(address).left(3));
    a.timeType = TimeType::fixed;
    return a;
}

// A work order with a value in every kind of field the record holds.
Trip trip()
{
    Trip t;
    t.id = QStringLiteral("trip-1");
    t.tripNumber = QStringLiteral("WO-2025-0007");
    t.isForwarder = true;
    t.supplierPaymentTermDays = 30;
    t.supplierPrice = 1200.0;
    t.truckPlateNumber = QStringLiteral("CB1234AB");

    // The first stop alone carries the values whose names end in ToNext, as they describe the way
    // to the following stop. The unloading stop is the last one and leaves them unset.
    TripActivity load = stop(TripActivityType::loading, "Sofia, Bulgaria", "2025-03-01T08:00:00Z");
    load.tollsByCountry = QMap<QString, double>{{QStringLiteral("BG"), 12.5}};
    load.routePointsToNext = QList<QList<double>>{{42.69, 23.32}, {43.21, 27.91}};
    load.routeManipulationPointsToNext = QList<RouteManipulationPoint>{
        {.lat = 42.9, .lng = 25.1, .radiusMeters = 1000, .label = QStringLiteral("via")}};
    load.routeAccessToNext = {Json{{"side", "left"}}};
    load.distanceToNext = 443000.0;
    load.timeToNext = 19800;
    // Refers to the goods entry with the id "g1" that is added to the trip below, so the two ids
    // have to change together.
    load.assignedGoodsIds = QList<QString>{QStringLiteral("g1")};
    load.driverDocumentRequirement = DriverDocumentRequirement::cmr;
    t.activities = {load, stop(TripActivityType::unloading, "Varna, Bulgaria", "2025-03-01T15:00:00Z")};

    t.activityFormRows = QList<Json>{Json{{"type", "loading"}, {"index", 0}}};
    t.pricingConfiguration = PricingConfiguration{.pricingType = PricingType::kilometerBased,
        .totalKilometers = 443.0, .pricePerKilometer = 2.5, .currency = QStringLiteral("EUR")};
    t.status = QStringLiteral("active");
    t.goods = QList<Goods>{{.id = QStringLiteral("g1"), .quantity = 33, .type = GoodsType::palletized,
        .subType = GoodsSubType::euroPallet, .weight = 12.0, .weightUnit = WeightUnit::t}};
    // Six fractional digits here and none in the update time, so the record holds both shapes of
    // instant.
    t.createdAt = utc("2025-02-28T10:00:00.123456Z");
    t.updatedAt = utc("2025-02-28T11:00:00Z");
    t.tags = {QStringLiteral("urgent")};
    t.plannedRoutePolyline = QList<QList<double>>{{42.69, 23.32}, {43.21, 27.91}};
    t.arrivalGeofenceSettings = TripArrivalGeofenceSettings{.enabled = true, .loading = true,
        .notifyEmails = {QStringLiteral("ops@example.com")}, .radiusMeters = 2000.0};
    t.predictiveEtaSettings = TripPredictiveEtaSettings{
        .monitoredActivityTypes = {QStringLiteral("unloading")}};
    return t;
}

} // namespace

// The lists are compared as a whole, so adding, renaming or moving a field fails here until the
// expected text and the count are brought into line.
TEST(Catalogue, DeclaresTheFieldsInTheirOrder)
{
    EXPECT_EQ(fieldNames<Trip>(),
        words("id tripNumber customerId customerName isForwarder supplierId supplierContractorId "
              "supplierName supplierOrderNumber supplierPaymentTermDays supplierContractorName "
              "supplierContractorPhone supplierContractorEmail supplierPrice clientPrice "
              "clientPaymentTermDays forwarderProfit contractorId contractorName contractorPhone "
              "contractorEmail vehicleIdentityId trailerVehicleIdentityId truckId truckPlateNumber "
              "trailerId trailerPlateNumber driverId driverName driverPhone activities "
              "activityFormRows pricingConfiguration status totalDistance totalDuration "
              "additionalComments goods paymentTermDays createdAt updatedAt tags assignedUsers "
              "estimatedCompletion createdBy lastModifiedBy pdfUrl driverBriefBgUrl "
              "driverBriefEnUrl driverBriefGeneratedAt driverBriefSourceUpdatedAt fuelStart fuelEnd "
              "fuelConsumed fuelCost driverEarnings plannedRoutePolyline dispatcherRoutePolyline "
              "dispatcherRouteVersionId actualRoutePolyline routeDeviationKm actualDistance "
              "actualDistanceCapturedAt actualDistanceSource arrivalGeofenceSettings "
              "predictiveEtaSettings"));
    EXPECT_EQ(fieldNames<TripActivity>(),
        words("stopId type dateTime timeType slotEndTime address reference comment companyName "
              "isCityLevelLocation routeAccessToNext routingProviderToNext tollSourceToNext "
              "tollErrorToNext tollCostToNext tollsByCountry routePointsToNext "
              "routeManipulationPointsToNext trafficDelayToNext routeViolationsToNext lat lng "
              "countryCode timeZone timeZoneSource isCompleted completedAt confirmedArrivalAt "
              "enteredGeofenceAt gpsCompletionPending arrivalConfirmationSource "
              "arrivalConfirmationDistanceMeters distanceToNext timeToNext assignedGoodsIds "
              "driverDocumentRequirement"));
    // For the trip and its activity the counts repeat what the lists above already fix. For the
    // invoice, the payroll period and the tracking session the count is the only check, so a
    // renamed or moved field passes while an added or removed one fails.
    EXPECT_EQ(fieldNames<Trip>().size(), 66);
    EXPECT_EQ(fieldNames<TripActivity>().size(), 36);
    EXPECT_EQ(fieldNames<Invoice>().size(), 34);
    EXPECT_EQ(fieldNames<PayrollPeriod>().size(), 31);
    EXPECT_EQ(fieldNames<SharedTrackingSession>().size(), 34);

    // The two notes line up field by field; only the number's name differs.
    QStringList credit = fieldNames<CreditNote>();
    const QStringList debit = fieldNames<DebitNote>();
    // An assertion that ends the test, because the next lines index into the list and must not run
    // on one that is too short.
    ASSERT_EQ(credit.size(), 31);
    EXPECT_EQ(credit.at(1), QStringLiteral("creditNoteNumber"));
    // Patches the one name that may differ, so that the comparison of the whole lists covers the
    // other 30 positions as well as the length.
    credit[1] = QStringLiteral("debitNoteNumber");
    EXPECT_EQ(credit, debit);

    // The preview of a debit note places iban right after clientEik; the invoice's does not.
    EXPECT_EQ(fieldNames<DebitNotePreviewData>().indexOf(QStringLiteral("iban")), 6);
    // indexOf gives -1 for a missing name, so this also fails if the field disappears.
    EXPECT_EQ(fieldNames<InvoicePreviewData>().indexOf(QStringLiteral("iban")), 10);
}

TEST(Catalogue, CollectionsCompareAsListsSetsAndMaps)
{
    // Line items are a list: the same lines in another order make another invoice.
    const Invoice a = invoice();
    Invoice b = a;
    // Swapping detaches the list of b from the one it shares with a, so a keeps its order.
    std::swap(b.items[0], b.items[1]);
    EXPECT_FALSE(a == b);
    // Putting the original lines back restores equality, which shows that their order was the only
    // difference.
    b.items = a.items;
    EXPECT_EQ(a, b);

    // Exchange rates are a map: insertion order does not matter.
    Invoice withRates = a;
    Invoice sameRates = a;
    // The map is optional, so it needs a value, even an empty one, before the arrow operator may
    // be used on it.
    withRates.exchangeRates = QMap<QString, double>{};
    withRates.exchangeRates->insert(QStringLiteral("EUR"), 1.95583);
    withRates.exchangeRates->insert(QStringLiteral("USD"), 1.80);
    sameRates.exchangeRates = QMap<QString, double>{};
    sameRates.exchangeRates->insert(QStringLiteral("USD"), 1.80);
    sameRates.exchangeRates->insert(QStringLiteral("EUR"), 1.95583);
    EXPECT_EQ(withRates, sameRates);
    EXPECT_EQ(qHash(withRates), qHash(sameRates));
    EXPECT_FALSE(withRates == a); // no rates is not an empty or a filled map

    // Truck ids are a set: membership counts, order does not.
    DashboardFilters f1{.truckIds = {QStringLiteral("t1"), QStringLiteral("t2"), QStringLiteral("t3")},
                        .datePreset = DateRangePreset::last30Days};
    DashboardFilters f2{.truckIds = {QStringLiteral("t3"), QStringLiteral("t1"), QStringLiteral("t2")},
                        .datePreset = DateRangePreset::last30Days};
    EXPECT_EQ(f1, f2);
    // Two sets with the same members may iterate in different orders, so the hash must combine the
    // members in a way that does not depend on that order. Otherwise equal filters would land in
    // different places of a hash table.
    EXPECT_EQ(qHash(f1), qHash(f2));
    // A single id in another set is enough to separate the two, so equality does not rest on the
    // truck ids alone.
    f2.customerIds.insert(QStringLiteral("c1"));
    EXPECT_FALSE(f1 == f2);
}

TEST(Catalogue, NotesOfTheTwoKindsAreDifferentValues)
{
    // Both notes receive the same contents below. What remains different is the type and the name
    // of the number field.
    CreditNote credit;
    DebitNote debit;
    credit.id = debit.id = QStringLiteral("n1");
    credit.creditNoteNumber = debit.debitNoteNumber = QStringLiteral("0000000005");
    credit.issueDate = debit.issueDate = utc("2025-03-01T00:00:00Z");
    credit.dueDate = debit.dueDate = utc("2025-03-31T00:00:00Z");
    credit.clientName = debit.clientName = QStringLiteral("Acme Ltd");
    credit.reason = debit.reason = QStringLiteral("Price correction");
    credit.items = debit.items = invoice().items;
    credit.paymentType = debit.paymentType = PaymentType::debit;
    credit.taxRate = debit.taxRate = 20.0;
    credit.status = debit.status = DocumentStatus::draft;
    credit.currency = debit.currency = QStringLiteral("EUR");

    // A credit note is never equal to a debit note: the comparison does not even compile, and the
    // hash and the text form carry the record's name.
    static_assert(!std::equality_comparable_with<CreditNote, DebitNote>);
    // Unequal values may share a hash in general, so this holds for these contents and is not a
    // promise for all notes.
    EXPECT_NE(qHash(credit), qHash(debit));
    EXPECT_TRUE(credit.toString().startsWith(QStringLiteral("CreditNote(id: n1, creditNoteNumber: 0000000005, ")));
    EXPECT_TRUE(debit.toString().startsWith(QStringLiteral("DebitNote(id: n1, debitNoteNumber: 0000000005, ")));
    // "CreditNote" has ten characters and "DebitNote" nine, so both cuts start at the opening
    // bracket. Once the number's name is replaced, the remaining texts must match character by
    // character.
    EXPECT_EQ(credit.toString().mid(10), debit.toString().mid(9).replace(u"debitNoteNumber"_s, u"creditNoteNumber"_s));
}

TEST(Catalogue, AbsentListIsNotAnEmptyList)
{
    // The helper fills the goods, so the reset is what makes them absent; the second trip holds a
    // list with no elements instead.
    Trip withoutGoods = trip();
    withoutGoods.goods.reset();
    Trip withNoGoods = trip();
    withNoGoods.goods = QList<Goods>{};

    // The commas on both sides of the pattern pin the complete value of the field, not just its
    // beginning.
    EXPECT_TRUE(withoutGoods.toString().contains(u", goods: null, "_s));
    EXPECT_TRUE(withNoGoods.toString().contains(u", goods: [], "_s));
    EXPECT_FALSE(withoutGoods == withNoGoods);
}

TEST(Catalogue, CopyWithChangesClearsOnlyWhatIsNamed)
{
    const Trip original = trip();
    // Without goods in the original, clearing them below would prove nothing and reading them
    // through the optional would be undefined.
    ASSERT_TRUE(original.goods.has_value());

    Trip cleared = original;
    cleared.goods = std::nullopt;
    EXPECT_FALSE(cleared.goods.has_value());
    EXPECT_FALSE(cleared == original);

    // Copying a QList shares its storage until one side is written to, and setting a string field
    // does not touch the lists. The pointer check below reads through constData because data() on
    // this non-const copy would detach the list and give a different address.
    Trip renamed = original;
    renamed.driverName = QStringLiteral("Ivan Petrov");
    ASSERT_TRUE(renamed.goods.has_value());
    EXPECT_EQ(*renamed.goods, *original.goods);
    // The copy shares the lists it did not change: nothing was copied element by element.
    EXPECT_EQ(renamed.activities.constData(), original.activities.constData());

    // The original is untouched by either copy.
    EXPECT_EQ(original, trip());
    // The second trip has lists of its own, so equal hashes show that the contents are hashed and
    // not the addresses of the storage.
    EXPECT_EQ(qHash(original), qHash(trip()));

    // Geometry and the place's own types are left at their defaults, which the expected text below
    // shows as null and as an empty list. The "locality" type belongs to the nested address
    // component.
    GooglePlaceDetails place{.placeId = QStringLiteral("p1"),
        .formattedAddress = QStringLiteral("Sofia, Bulgaria"),
        .addressComponents = {{.longName = QStringLiteral("Sofia"), .shortName = QStringLiteral("Sofia"),
                               .types = {QStringLiteral("locality")}}}};
    GooglePlaceDetails withoutAddress = place;
    withoutAddress.formattedAddress.reset();
    EXPECT_EQ(withoutAddress.addressComponents, place.addressComponents);
    EXPECT_EQ(withoutAddress.toString(),
        QStringLiteral("GooglePlaceDetails(placeId: p1, formattedAddress: null, types: [], geometry: null, "
                       "addressComponents: [GoogleAddressComponent(longName: Sofia, shortName: Sofia, "
                       "types: [locality])])"));
}

TEST(Catalogue, TextFormsOfNestedAndRenamedFields)
{
    // The extra brackets are needed because the preprocessor splits macro arguments at commas
    // inside braces.
    EXPECT_EQ((GoogleLatLng{42.5, 23.25}).toString(), QStringLiteral("GoogleLatLng(lat: 42.5, lng: 23.25)"));

    // The member operatorName appears as "operator" in the text. That word is reserved in C++ and
    // cannot name a member, so the printed name has to be kept separately.
    TruckViewModel row{.truck = Truck{.id = QStringLiteral("k1"), .plateNumber = QStringLiteral("CB1234AB"),
                           .createdAt = utc("2025-01-01T00:00:00Z"), .updatedAt = utc("2025-01-02T00:00:00Z")},
                       .operatorName = QStringLiteral("Unassigned"),
                       .warnings = {{.title = QStringLiteral("Oil Change"), .status = MaintenanceStatus::alert,
                                     .description = QStringLiteral("Overdue by 120 km")}}};
    // Checked in three pieces to avoid spelling out every field of the truck. In the middle piece,
    // the bracket after the update time closes the nested truck, and the outer record goes on with
    // its operator.
    const QString text = row.toString();
    EXPECT_TRUE(text.startsWith(u"TruckViewModel(truck: Truck(id: k1, vehicleIdentityId: null, plateNumber: CB1234AB, "_s));
    EXPECT_TRUE(text.contains(u"createdAt: 2025-01-01 00:00:00.000Z, updatedAt: 2025-01-02 00:00:00.000Z), operator: Unassigned, mileage: 0.0, "_s));
    EXPECT_TRUE(text.endsWith(u"warnings: [MaintenanceWarning(title: Oil Change, status: MaintenanceStatus.alert, "
                              "description: Overdue by 120 km)])"_s));

    // The ids go in as b, a and are expected as a, b. A QSet has no fixed iteration order, so an
    // exact text is possible only if the members are put into a settled order first.
    TripTableState state{.selectedTripIds = {QStringLiteral("b"), QStringLiteral("a")},
                         .expandedRows = {{QStringLiteral("a"), true}}, .focusedRowIndex = 3};
    EXPECT_EQ(state.toString(),
        QStringLiteral("TripTableState(selectedTripIds: {a, b}, selectedTripIdForDetail: null, "
                       "isFilterPanelOpen: false, isDetailPanelOpen: false, viewMode: TripViewMode.table, "
                       "expandedRows: {a: true}, focusedRowIndex: 3)"));
}

TEST(Catalogue, RecordsWithTheirOwnEqualityCompareNumbersPlainly)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();

    LineItemDraft draft{.description = QStringLiteral("Tolls"), .quantity = 1.0, .unitPrice = 84.5};
    EXPECT_EQ(draft, LineItemDraft(draft));
    LineItemDraft unfinished = draft;
    // A NaN is unequal to itself under plain number comparison, so a draft holding one does not
    // even equal itself.
    unfinished.quantity = nan;
    EXPECT_FALSE(unfinished == unfinished);
    LineItemDraft otherId = draft;
    // The id takes part in the comparison, so two drafts with the same visible contents remain
    // distinct.
    otherId.id = QStringLiteral("line-2");
    EXPECT_FALSE(draft == otherId);

    const RouteManipulationPoint via{.lat = 42.9, .lng = 25.1, .radiusMeters = 1000};
    RouteManipulationPoint labelled = via;
    labelled.label = QStringLiteral("via");
    EXPECT_FALSE(via == labelled);
    EXPECT_EQ(qHash(via), qHash(RouteManipulationPoint(via)));
    RouteManipulationPoint nowhere = via;
    nowhere.lat = nan;
    EXPECT_FALSE(nowhere == nowhere);

    // Within a stop, the shaping points compare by their own rule; the generic records around
    // them keep the rule that a NaN equals the same NaN.
    const auto stopVia = [&](const RouteManipulationPoint& point) {
        // Builds the stop anew on every call, so the comparisons below are between separate values
        // with equal contents.
        TripActivity a = stop(TripActivityType::loading, "Sofia, Bulgaria", "2025-03-01T08:00:00Z");
        a.routeManipulationPointsToNext = QList<RouteManipulationPoint>{point};
        return a;
    };
    EXPECT_EQ(stopVia(via), stopVia(via));
    // The NaN sits in a shaping point, whose own comparison decides, and that makes the whole stop
    // unequal to an identical one.
    EXPECT_FALSE(stopVia(nowhere) == stopVia(nowhere));
    TripActivity atNowhere = stopVia(via);
    // The same NaN in the stop's own latitude falls under the generic rule instead, so the stop
    // still equals its copy.
    atNowhere.lat = nan;
    EXPECT_EQ(atNowhere, TripActivity(atNowhere));
}

TEST(Catalogue, FieldListDrivesTheGenericJsonMapping)
{
    // (A Trip's own mapping needs the forms of its encrypted columns and stop times; its round
    // trip is tested with the work orders.)
    const PricingConfiguration pricing{.pricingType = PricingType::kilometerBased, .totalKilometers = 420.0,
        .pricePerKilometer = 1.5, .currency = QStringLiteral("EUR"), .isForwarder = true, .clientPrice = 600.0};
    // Equality covers the result, so a field lost on the way shows up if its value here differs
    // from the default. That is why the records in this test are given distinctive values.
    EXPECT_EQ(records::fromJson<PricingConfiguration>(records::toJson(pricing)), pricing);

    // Covers maps, lists of nested records, an instant and negative numbers in one round trip.
    FinanceSummary summary{.totalRevenue = 1200.0,
        .invoiceStatusCounts = {{QStringLiteral("paid"), 3}},
        .monthlyData = {{.month = QStringLiteral("2025-03"), .revenue = 1200.0}},
        .upcomingPayments = {{.invoiceId = QStringLiteral("i1"), .documentKey = QStringLiteral("invoice:i1"),
                              .customerName = QStringLiteral("Acme Ltd"), .amount = -50.0,
                              .dueDate = utc("2025-04-01T00:00:00Z"), .daysUntilDue = -2}},
        .expensesByCategory = {{QStringLiteral("Fuel"), 300.25}}};
    EXPECT_EQ(records::fromJson<FinanceSummary>(records::toJson(summary)), summary);

    // An expanded row stored as false is still an entry in the map. It must survive the trip,
    // because a map without the key would compare unequal.
    const TripTableState state{.selectedTripIds = {QStringLiteral("t1")},
                               .expandedRows = {{QStringLiteral("t1"), false}}};
    EXPECT_EQ(records::fromJson<TripTableState>(records::toJson(state)), state);
}
