// The editor screen's rules without widgets: the arrangement by width, the sections and steps, the
// driver-app hint, the route's tolls and traffic, the axle count that follows truck and trailer,
// and the links the screen opens.

#include "core/runtime/ProviderContainer.h"
#include "testing/TestSupport.h"
#include "work_orders/api/WorkOrderEditorProviders.h"
#include "work_orders/api/EditorScreenRules.h"
#include "work_orders/editor/ForwarderSwitch.h"
#include "work_orders/editor/TripEditorForm.h"

#include <gtest/gtest.h>
#include <functional>
#include <limits>

namespace quorvane {
namespace {

// Calls the screen's rule functions with literal inputs and compares their answers, many of them
// from small case tables whose failing row is named in the message. No widgets are built. The
// traffic and toll tests make their rows with leg, whose loading kind and address put a row in
// use. The axle and forwarder tests go further: they let a rule write into the providers of an
// account container, a child of an app container, and read the result back from there.
ActivityFormRow leg(const char* address, std::optional<double> toll, QMap<QString, double> countries,
    std::optional<QString> error = std::nullopt)
{
    ActivityFormRow row;
    row.activity = ActivityType::loading;
    row.address = QString::fromUtf8(address);
    // An empty map leaves tollsByCountry as a fresh row has it, so a leg without a breakdown
    // differs from one that carries an empty breakdown.
    row.tollCostToNext = toll;
    if (!countries.isEmpty())
        row.tollsByCountry = countries;
    row.tollErrorToNext = error;
    return row;
}

TEST(EditorScreenRulesTest, ArrangementSectionsAndSteps)
{
    // The limit itself counts as wide: 600 is wide, 599 is not. NaN has to come out wide too,
    // which a plain "width >= 600" would not give, since ordered comparisons with NaN are false.
    EXPECT_TRUE(isWideEditorWidth(600));
    EXPECT_FALSE(isWideEditorWidth(599));
    EXPECT_TRUE(isWideEditorWidth(std::numeric_limits<double>::quiet_NaN()));

    const QStringList own = editorSectionKeys(false, false, false);
    EXPECT_EQ(own, (QStringList{u"customer"_qs, u"vehicle"_qs, u"goods"_qs, u"route"_qs, u"pricing"_qs,
                       u"arrival-notifications"_qs}));
    // The first flag alone puts "basics" in front. The second does so while the third is false;
    // with both set the list is the same as with none. value(0) gives an empty string for an empty
    // list, so a missing section fails the comparison instead of indexing out of range.
    EXPECT_EQ(editorSectionKeys(true, false, false).value(0), u"basics"_qs);
    EXPECT_EQ(editorSectionKeys(false, true, false).value(0), u"basics"_qs) << "an import page without a document";
    EXPECT_EQ(editorSectionKeys(false, true, true), own) << "an import with its document";
    EXPECT_EQ(editorStepKeys().size(), 5);
    EXPECT_EQ(editorStepObjectName(u"basics"_qs), u"mobile-work-order-step-basics"_qs);
}

TEST(EditorScreenRulesTest, DriverAppHintNamesWhatIsMissing)
{
    // Each further worker is a copy of the active one with a single field changed, so a hint can
    // come from that field alone. This relies on jsonDefaults leaving isActive true, because the
    // unchanged worker must get no hint.
    Worker active = Worker::jsonDefaults();
    active.userId = u"user-1"_qs;
    Worker inactive = active;
    inactive.isActive = false;
    Worker unlinked = active;
    unlinked.userId = std::nullopt;
    // Compared with the named constants and not with literal sentences, so a text can be reworded
    // without touching this test while a mix-up between the hints still fails.
    EXPECT_EQ(driverAppHint(std::nullopt)->en, kSelectDriverForApp.en);
    EXPECT_EQ(driverAppHint(inactive)->en, kChooseActiveDriverForApp.en);
    EXPECT_EQ(driverAppHint(unlinked)->en, kInviteDriverForApp.en);
    EXPECT_FALSE(driverAppHint(active).has_value());
}

TEST(EditorScreenRulesTest, TrafficLevelsAndDelayTexts)
{
    struct Case {
        qint64 delay, travel;
        int level;
    };
    // The level follows the delay's share of the travel time: 120 of 7200 seconds is under 2 % and
    // gives 1, 5 % and 14 % give 2, 15 % already gives 3. With a travel time of 0 there is no
    // share to take, and the answer is 0 in spite of the delay.
    for (const Case& c : {Case{0, 7200, 0}, Case{120, 0, 0}, Case{120, 7200, 1}, Case{5, 100, 2}, Case{14, 100, 2},
             Case{15, 100, 3}, Case{80, 100, 3}})
        EXPECT_EQ(trafficLevelFor(c.delay, c.travel), c.level) << c.delay << "/" << c.travel;
    // Level 7 is above the highest level the cases give, and the label falls back to a text for it
    // instead of failing.
    EXPECT_EQ(trafficLevelLabel(1, Language::english), u"Light traffic"_qs);
    EXPECT_EQ(trafficLevelLabel(3, Language::bulgarian), u"Натоварен трафик"_qs);
    EXPECT_EQ(trafficLevelLabel(7, Language::english), u"Unknown"_qs);

    struct Text {
        qint64 seconds;
        const char* text;
    };
    // Units are cut off, not rounded: 3599 seconds are 59 full minutes and 59 seconds, shown as
    // "59 min". From 3600 on hours lead, and zero minutes are left out, so 3600 is "1h" while
    // 3720, an hour and 120 seconds, is "1h 2m".
    for (const Text& t : {Text{59, "59 sec"}, Text{120, "2 min"}, Text{3599, "59 min"}, Text{3600, "1h"}, Text{3720, "1h 2m"},
             Text{7199, "1h 59m"}})
        EXPECT_EQ(formatDurationShort(t.seconds, Language::english), QString::fromUtf8(t.text)) << t.seconds;
    // The Bulgarian texts follow the same steps with other units: 67500 seconds are 18 hours
    // (64800) and 2700 seconds, which make 45 minutes.
    for (const Text& t : {Text{59, "59 сек"}, Text{120, "2 мин"}, Text{3600, "1 ч"}, Text{67500, "18 ч 45 мин"}})
        EXPECT_EQ(formatDurationShort(t.seconds, Language::bulgarian), QString::fromUtf8(t.text)) << t.seconds;

    QList<ActivityFormRow> rows{leg("Sofia", std::nullopt, {}), leg("Varna", std::nullopt, {})};
    rows[0].timeToNext = 3600;
    rows[0].trafficDelayToNext = 60;
    rows[1].timeToNext = 3600; // the last row's values count for the totals, as stored
    // Both rows count, 3600 + 3600. The delay is 60 because the second row has none set and adds
    // nothing. The toll totals by country differ here: they leave the last row out.
    EXPECT_EQ(totalTravelSeconds(rows), 7200);
    EXPECT_EQ(totalTrafficDelaySeconds(rows), 60);
}

TEST(EditorScreenRulesTest, TollsAddUpByCountryInRouteOrder)
{
    const QList<ActivityFormRow> rows{
        leg("Vienna", 30, {{u"AT"_qs, 20}, {u"DE"_qs, 10}}),
        ActivityFormRow{}, // not in use: no kind, address, place or position
        leg("Munich", 15, {{u"DE"_qs, 15}}),
        leg("Vilnius", 9, {{u"LT"_qs, 9}}, u"toll service failed"_qs),
        leg("Riga", 5, {{u"LV"_qs, 5}}),
        leg("Tallinn", 99, {{u"EE"_qs, 99}}), // the last row has no leg
    };
    // Vienna gives AT 20 and DE 10, Munich adds 15 to DE, Riga gives LV 5. Vilnius is left out
    // because its toll carries an error, although it also has an amount, and Tallinn because no
    // leg starts there. The blank row between Vienna and Munich does not break the sum.
    const auto totals = tollsByCountryTotals(rows);
    // A fatal check, since the lines below index the list and would run past its end if it were
    // shorter.
    ASSERT_EQ(totals.size(), 3);
    EXPECT_EQ(totals[0], qMakePair(u"AT"_qs, 20.0));
    EXPECT_EQ(totals[1], qMakePair(u"DE"_qs, 25.0));
    EXPECT_EQ(totals[2], qMakePair(u"LV"_qs, 5.0));
    // One leg with an error is enough, even when the other legs have their amounts.
    EXPECT_TRUE(anyTollEstimateFailed(rows));
    EXPECT_TRUE(tollsByCountryTotals({}).isEmpty());

    // The name is looked up by the exact code. A code that finds no name, such as "de" or "LT", is
    // shown as it is, so a toll is never left without a label.
    EXPECT_EQ(tollCountryLabel(u"DE"_qs, Language::english), u"Germany"_qs);
    EXPECT_EQ(tollCountryLabel(u"GB"_qs, Language::bulgarian), u"Обединеното кралство"_qs);
    EXPECT_EQ(tollCountryLabel(u"de"_qs, Language::english), u"de"_qs) << "letter case must match";
    EXPECT_EQ(tollCountryLabel(u"LT"_qs, Language::bulgarian), u"LT"_qs);
}

TEST(EditorScreenRulesTest, EuroInBothLocales)
{
    // A missing amount is a dash and not zero euro, so an unknown price can't be read as a free
    // one.
    EXPECT_EQ(formatEuro(std::nullopt, Language::english), u"—"_qs);
    EXPECT_EQ(formatEuro(1234.5, Language::english), u"€1,234.50"_qs);
    // Checked in parts and not as a whole text: the sign stands at the end, the decimals follow a
    // comma, and the English grouping is absent. Which character groups the thousands, if any, is
    // left open.
    const QString bg = formatEuro(1234.5, Language::bulgarian);
    EXPECT_TRUE(bg.endsWith(u"€"_qs)) << bg.toStdString();
    EXPECT_TRUE(bg.contains(u",50"_qs)) << bg.toStdString();
    EXPECT_FALSE(bg.contains(u"1,234"_qs)) << bg.toStdString();
}

TEST(EditorScreenRulesTest, AxleCountFollowsTruckAndTrailer)
{
    EXPECT_EQ(axleCountForProfile(u"EUR_TRUCK_40T"_qs), 5);
    EXPECT_EQ(axleCountForProfile(u"EUR_TRAILER_TRUCK"_qs), 5);
    // A profile that is custom or absent still gives a usable count, 2, so callers need no case of
    // their own for it.
    EXPECT_EQ(axleCountForProfile(u"EUR_VAN"_qs), 2);
    EXPECT_EQ(axleCountForProfile(u"custom"_qs), 2);
    EXPECT_EQ(axleCountForProfile(std::nullopt), 2);

    Truck tractor = Truck{};
    tractor.axleCount = AxleCount::two;
    Truck trailer = Truck{};
    trailer.axleCount = AxleCount::three;
    Truck bigTrailer = trailer;
    bigTrailer.axleCount = AxleCount::five;
    Truck byProfile = Truck{};
    byProfile.axleCount = std::nullopt;
    byProfile.vehicleProfile = u"EUR_TRUCK_40T"_qs;
    Truck countless = trailer;
    countless.axleCount = std::nullopt;

    struct Case {
        const char* name;
        Truck truck;
        std::optional<Truck> trailer;
        int axles;
    };
    // Truck and trailer axles are added and held at five: 2 + 3 is 5, and 2 + 5 would be 7 but
    // stays 5. A truck without a count takes it from its profile, here 5. A trailer without a
    // count leaves the truck's 2 as it is.
    for (const Case& c : {Case{"truck alone", tractor, std::nullopt, 2}, Case{"with a trailer", tractor, trailer, 5},
             Case{"clamped to five", tractor, bigTrailer, 5}, Case{"profile when no count", byProfile, std::nullopt, 5},
             Case{"trailer without count adds none", tractor, countless, 2}})
        EXPECT_EQ(combinedAxleCount(c.truck, c.trailer), c.axles) << c.name;

    ProviderContainer app{{}, testing::systemClock()};
    ProviderContainer account{app, ProviderScope::account};
    // The second call runs on the same container, so it shows that taking the trailer off brings
    // the stored count back from five to two instead of keeping the larger one.
    applyVehicleAxleCount(account, tractor, trailer);
    EXPECT_EQ(account.read(editorVehicleProfileProvider).axles, AxleCount::five);
    applyVehicleAxleCount(account, tractor, std::nullopt);
    EXPECT_EQ(account.read(editorVehicleProfileProvider).axles, AxleCount::two);
}

TEST(EditorScreenRulesTest, ForwarderSwitchMovesTheOrderingPartyAndBack)
{
    ProviderContainer app{{}, testing::systemClock()};
    ProviderContainer account{app, ProviderScope::account};
    // Held to the end of the test, so the fields have a listener while the switch writes them and
    // the checks read them. The flag and the custom day counts hold other value types than the
    // text fields and can't share the pointer list.
    std::vector<std::unique_ptr<ProviderSubscription>> keep;
    for (const auto* p : {&editorCustomerNameProvider, &editorContractorNameProvider, &editorContractorEmailProvider,
             &editorSupplierNameProvider, &editorSupplierContractorNameProvider, &editorSupplierContractorEmailProvider,
             &editorPaymentTermsProvider, &editorSupplierPaymentTermsProvider, &editorClientPaymentTermsProvider})
        keep.push_back(account.listen(*p));
    keep.push_back(account.listen(editorIsForwarderProvider));
    keep.push_back(account.listen(editorCustomPaymentTermsProvider));
    keep.push_back(account.listen(editorCustomSupplierPaymentTermsProvider));
    keep.push_back(account.listen(editorCustomClientPaymentTermsProvider));
    keep.push_back(account.listen(editorSupplierOrderNumberProvider));

    account.set(editorCustomerNameProvider, std::optional<QString>(u"Acme Logistics"_qs));
    account.set(editorContractorNameProvider, std::optional<QString>(u"Maria"_qs));
    account.set(editorContractorEmailProvider, std::optional<QString>(u"maria@acme.bg"_qs));
    account.set(editorPaymentTermsProvider, std::optional<QString>(u"custom"_qs));
    account.set(editorCustomPaymentTermsProvider, std::optional<qint64>(21));
    account.set(editorClientPaymentTermsProvider, std::optional<QString>(u"90"_qs));
    account.set(editorSupplierOrderNumberProvider, std::optional<QString>(u"PO-9"_qs));
    bool flagSeen = false;
    // The flag goes up and down again within one switch, so a read afterwards can't show that it
    // was ever set. The listener gathers it with |=, which keeps a true once seen when the flag
    // drops back to false.
    keep.push_back(account.listen(partyModeSwitchInProgressProvider, [&] { flagSeen |= account.read(partyModeSwitchInProgressProvider); }));

    switchPartyFieldsForForwarderMode(account, true);
    EXPECT_TRUE(flagSeen);
    EXPECT_FALSE(account.read(partyModeSwitchInProgressProvider));
    EXPECT_TRUE(account.read(editorIsForwarderProvider));
    // The customer's name, contact and terms now stand on the supplier's side, the custom choice
    // together with its 21 days. The client's terms, set to 90 above, come out as 30.
    EXPECT_EQ(account.read(editorSupplierNameProvider), u"Acme Logistics"_qs);
    EXPECT_EQ(account.read(editorSupplierContractorNameProvider), u"Maria"_qs);
    EXPECT_EQ(account.read(editorSupplierContractorEmailProvider), u"maria@acme.bg"_qs);
    EXPECT_EQ(account.read(editorSupplierPaymentTermsProvider), u"custom"_qs);
    EXPECT_EQ(account.read(editorCustomSupplierPaymentTermsProvider), 21);
    EXPECT_FALSE(account.read(editorCustomerNameProvider)) << "the carrier is chosen afresh";
    EXPECT_EQ(account.read(editorClientPaymentTermsProvider), u"30"_qs);
    EXPECT_TRUE(account.read(editorPricingProvider).isForwarder);
    EXPECT_EQ(account.read(editorPricingProvider).supplierOrderNumber, u"PO-9"_qs);

    // The carrier typed in forwarder mode goes with the way back.
    account.set(editorCustomerNameProvider, std::optional<QString>(u"Carrier OOD"_qs));
    // The customer side is filled from the supplier side again, so "Carrier OOD" is replaced by
    // "Acme Logistics" and the supplier's name is emptied.
    switchPartyFieldsForForwarderMode(account, false);
    EXPECT_FALSE(account.read(editorIsForwarderProvider));
    EXPECT_EQ(account.read(editorCustomerNameProvider), u"Acme Logistics"_qs);
    EXPECT_EQ(account.read(editorContractorEmailProvider), u"maria@acme.bg"_qs);
    EXPECT_EQ(account.read(editorPaymentTermsProvider), u"custom"_qs);
    EXPECT_EQ(account.read(editorCustomPaymentTermsProvider), 21);
    EXPECT_FALSE(account.read(editorSupplierNameProvider));
    EXPECT_FALSE(account.read(editorPricingProvider).isForwarder);

    // No payment terms: the supplier's default "30" in forwarder mode, none again on the way back.
    account.set(editorPaymentTermsProvider, std::nullopt);
    switchPartyFieldsForForwarderMode(account, true);
    EXPECT_EQ(account.read(editorSupplierPaymentTermsProvider), u"30"_qs);
    // Cleared by hand because the listener can only turn it on; a true left from the earlier
    // switches would make the last check fail.
    flagSeen = false;
    switchPartyFieldsForForwarderMode(account, true);
    EXPECT_FALSE(flagSeen) << "the same mode again touches nothing";
}

TEST(EditorScreenRulesTest, OnlyRouteRelevantProfileChangesRecalculate)
{
    const TruckVehicleProfile base = TruckVehicleProfile::standard();
    struct Case {
        const char* name;
        std::function<void(TruckVehicleProfile&)> change;
        bool recalculates;
    };
    // Each change works on its own copy of the standard profile, so one field differs per case.
    // The axles case picks a count other than the present one, so it is a real change whatever the
    // standard profile holds.
    const Case cases[] = {
        {"weight", [](TruckVehicleProfile& p) { p.weight += 1000; }, false},
        {"height", [](TruckVehicleProfile& p) { p.maxHeight += 10; }, false},
        {"traffic", [](TruckVehicleProfile& p) { p.considerTraffic = !p.considerTraffic; }, false},
        {"fuel use", [](TruckVehicleProfile& p) { p.fuelConsumption += 1; }, false},
        {"tolls avoidance", [](TruckVehicleProfile& p) { p.avoidTolls = !p.avoidTolls; }, true},
        {"axles", [](TruckVehicleProfile& p) { p.axles = p.axles == AxleCount::two ? AxleCount::three : AxleCount::two; }, true},
        {"avoided country", [](TruckVehicleProfile& p) { p.excludeCountries.append(u"RS"_qs); }, true},
    };
    for (const Case& c : cases) {
        TruckVehicleProfile after = base;
        c.change(after);
        EXPECT_EQ(vehicleProfileChangesRoute(base, after), c.recalculates) << c.name;
    }
    EXPECT_FALSE(vehicleProfileChangesRoute(base, base));
}

TEST(EditorScreenRulesTest, OnlyWebLinksOpen)
{
    for (const char* link : {"https://example.com/a.pdf", "http://127.0.0.1:8080/x"})
        EXPECT_TRUE(isOpenableLink(QString::fromUtf8(link))) << link;
    for (const char* link : {"file:///etc/passwd", "javascript:alert(1)", "ftp://example.com/a", "", "https://"})
        EXPECT_FALSE(isOpenableLink(QString::fromUtf8(link))) << link;
}

// The documents panel's work order: the loaded list page's copy first, then the company list's,
// then the editor's own; an id alone counts only when a list holds it.
TEST(EditorScreenRulesTest, DocumentsPanelPrefersTheListsCopy)
{
    // The trip number carries the name of the list the copy came from, so the number shown tells
    // which copy was chosen even where the ids are the same.
    const auto trip = [](const char* id, const char* number) {
        Trip t{};
        t.id = QString::fromLatin1(id);
        t.tripNumber = QString::fromLatin1(number);
        return t;
    };
    const QList<Trip> page{trip("t1", "page"), trip("t2", "page")};
    const QList<Trip> company{trip("t1", "company"), trip("t3", "company")};
    struct Case {
        const char* what;
        std::optional<Trip> given;
        std::optional<QString> id;
        std::optional<QString> shownNumber;
    };
    const Case cases[] = {
        {"new order", std::nullopt, std::nullopt, std::nullopt},
        {"in both lists: the page wins", trip("t1", "editor"), std::nullopt, u"page"_qs},
        {"only in the company list", trip("t3", "editor"), std::nullopt, u"company"_qs},
        {"in neither list: the editor's record", trip("t9", "editor"), std::nullopt, u"editor"_qs},
        {"an id found in a list", std::nullopt, u"t3"_qs, u"company"_qs},
        {"an id in neither list is not saved", std::nullopt, u"t9"_qs, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<Trip> shown = documentsPanelTrip(c.given, c.id, page, company);
        // A missing trip is compared as an empty optional, so one check covers both a wrong copy
        // and a trip shown where none should be.
        EXPECT_EQ(shown ? std::optional<QString>(shown->tripNumber) : std::nullopt, c.shownNumber) << c.what;
    }
}

} // namespace
} // namespace quorvane
