// The editor's price (every setter, the recalculation of own and forwarded orders, the switch
// between them) and its routing vehicle (the preset table, "custom" from a truck, the picker's
// fallbacks).

#include "core/runtime/ProviderContainer.h"
#include "testing/TestSupport.h"
#include "work_orders/api/WorkOrderEditorProviders.h"
#include "work_orders/records/TripDerivedValues.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

// Shared setup of the pricing tests: a fresh account container with a notifier over it, so no
// price leaks from one test into the next. The tests either put a whole configuration into
// editorPricingProvider or call the notifier's setters, then read the result back through
// pricing.state(). The members are built top down and destroyed bottom up, so account must stay
// below app and pricing below account.
class EditorPricingTest : public ::testing::Test {
protected:
    ProviderContainer app{{}, testing::systemClock()};
    ProviderContainer account{app, ProviderScope::account};
    EditorPricingNotifier pricing{account};

    // Puts a starting price straight into the provider, past the setters under test. The
    // recalculation makes the stored total agree with the amounts from the outset: 850 km at 1.4
    // starts with a total of 1190.
    void start(PricingType type, double rate, double km, double perKm)
    {
        PricingConfiguration p = PricingConfiguration::jsonDefaults();
        p.pricingType = type;
        p.ratePrice = rate;
        p.totalKilometers = km;
        p.pricePerKilometer = perKm;
        account.set(editorPricingProvider, pricingRecalculated(p));
    }
};

// The forwarder flag decides first. A forwarded order's total is the supplier price and its profit
// is supplier minus client price, whatever the pricing type. An own order takes the fixed rate or
// kilometres times price, and its profit is 0.
TEST_F(EditorPricingTest, RecalculationFollowsTheKindOfOrder)
{
    struct Case {
        const char* name;
        bool forwarder;
        PricingType type;
        double rate, km, perKm, supplier, client;
        double total, profit;
    };
    // The "forwarded at a loss" row also carries 850 km at 1.4, which would give 1190, yet expects
    // 1500 and 1500 - 1700 = -200. The last row has supplier and client prices that an own order
    // must ignore.
    const Case cases[] = {
        {"fixed own price", false, PricingType::rateBased, 1200, 850, 1.4, 0, 0, 1200, 0},
        {"kilometre own price", false, PricingType::kilometerBased, 1200, 850, 1.4, 0, 0, 1190, 0},
        {"forwarded with a margin", true, PricingType::rateBased, 0, 0, 0, 1500, 1100, 1500, 400},
        {"forwarded at a loss", true, PricingType::kilometerBased, 0, 850, 1.4, 1500, 1700, 1500, -200},
        {"own order keeps no profit", false, PricingType::rateBased, 300, 0, 0, 900, 100, 300, 0},
    };
    for (const Case& c : cases) {
        PricingConfiguration p = PricingConfiguration::jsonDefaults();
        p.isForwarder = c.forwarder;
        p.pricingType = c.type;
        p.ratePrice = c.rate;
        p.totalKilometers = c.km;
        p.pricePerKilometer = c.perKm;
        p.supplierPrice = c.supplier;
        p.clientPrice = c.client;
        // No row expects -1, so a total or profit that the recalculation left untouched would show
        // up.
        p.calculatedTotal = -1;
        p.profit = -1;
        const PricingConfiguration r = pricingRecalculated(p);
        EXPECT_DOUBLE_EQ(r.calculatedTotal, c.total) << c.name;
        EXPECT_DOUBLE_EQ(r.profit, c.profit) << c.name;
        // Passed the configuration before recalculation, whose stored total is still -1: the
        // effective total has to be worked out from the amounts, not read from the field.
        EXPECT_DOUBLE_EQ(pricingEffectiveTotal(p), c.total) << c.name;
        // With the two derived fields put back, comparing the whole structure catches a change to
        // any other field it compares, without naming them here.
        PricingConfiguration back = r;
        back.calculatedTotal = p.calculatedTotal;
        back.profit = p.profit;
        EXPECT_EQ(back, p) << c.name << ": only the total and the profit change";
    }
}

TEST_F(EditorPricingTest, SettersRecalculateWhereAnAmountChanges)
{
    start(PricingType::rateBased, 1200, 0, 0);
    // Two ways to set kilometres: this one is ignored while the price is fixed, whereas
    // setPricingDistance below stores them under either type. The later switch to a kilometre
    // price relies on that stored 850: 850 * 1.4 = 1190.
    pricing.setPricingTotalKilometers(850);
    EXPECT_DOUBLE_EQ(pricing.state().totalKilometers, 0) << "a fixed price ignores route kilometres";
    EXPECT_DOUBLE_EQ(pricing.state().calculatedTotal, 1200);
    pricing.setPricingDistance(850);
    EXPECT_DOUBLE_EQ(pricing.state().totalKilometers, 850);
    pricing.setPricingType(PricingType::kilometerBased);
    pricing.setPricingPricePerKilometer(1.4);
    EXPECT_DOUBLE_EQ(pricing.state().calculatedTotal, 1190);
    pricing.setPricingTotalKilometers(1000);
    EXPECT_DOUBLE_EQ(pricing.state().calculatedTotal, 1400);

    // The currency and the supplier's number leave a stale total alone.
    PricingConfiguration stale = pricing.state();
    // A total that no amounts explain, written past the setters, tells a setter that recalculates
    // from one that doesn't: 5 survives the currency and the order number, and only the explicit
    // recalculation brings back 1000 * 1.4 = 1400.
    stale.calculatedTotal = 5;
    account.set(editorPricingProvider, stale);
    pricing.setPricingCurrency(u"BGN"_qs);
    pricing.setPricingSupplierOrderNumber(u"S-1"_qs);
    EXPECT_DOUBLE_EQ(pricing.state().calculatedTotal, 5);
    EXPECT_EQ(pricing.state().currency, u"BGN"_qs);
    pricing.recalculatePricing();
    EXPECT_DOUBLE_EQ(pricing.state().calculatedTotal, 1400);

    pricing.setPricingForwarderMode(true);
    pricing.setPricingSupplierPrice(1500);
    pricing.setPricingClientPrice(1100);
    EXPECT_DOUBLE_EQ(pricing.state().profit, 400);
    pricing.resetPricing();
    EXPECT_EQ(pricing.state(), PricingConfiguration::jsonDefaults());
}

// The agreed total must survive the switch in both directions, while what belongs only to a
// forwarded order is dropped on the way back.
TEST_F(EditorPricingTest, SwitchingToForwardedAndBackMovesThePrice)
{
    // The fixed rate starts at 0, so the 1190 found in ratePrice at the end can only have been
    // carried there by the switches.
    start(PricingType::kilometerBased, 0, 850, 1.4);
    pricing.setPricingSupplierOrderNumber(u"S-9"_qs);
    pricing.setPricingForwarderMode(true);
    PricingConfiguration p = pricing.state();
    EXPECT_TRUE(p.isForwarder);
    EXPECT_EQ(p.pricingType, PricingType::rateBased);
    EXPECT_DOUBLE_EQ(p.supplierPrice, 1190);
    EXPECT_DOUBLE_EQ(p.clientPrice, 0);
    EXPECT_DOUBLE_EQ(p.calculatedTotal, 1190);
    // With no client price yet, the whole supplier price counts as profit: 1190 - 0.
    EXPECT_DOUBLE_EQ(p.profit, 1190);
    EXPECT_DOUBLE_EQ(p.totalKilometers, 850);
    EXPECT_DOUBLE_EQ(p.pricePerKilometer, 1.4);
    EXPECT_EQ(p.supplierOrderNumber, u"S-9"_qs);

    // Brings the profit to 1190 - 700 = 490, so the zeros expected after switching back are the
    // work of the switch.
    pricing.setPricingClientPrice(700);
    pricing.setPricingForwarderMode(false);
    p = pricing.state();
    EXPECT_FALSE(p.isForwarder);
    EXPECT_DOUBLE_EQ(p.ratePrice, 1190);
    EXPECT_DOUBLE_EQ(p.supplierPrice, 0);
    EXPECT_DOUBLE_EQ(p.clientPrice, 0);
    EXPECT_EQ(p.supplierOrderNumber, std::nullopt);
    EXPECT_DOUBLE_EQ(p.calculatedTotal, 1190);
    EXPECT_DOUBLE_EQ(p.profit, 0);

    // The same mode again is no change: listeners hear nothing.
    int heard = 0;
    // Declared after the counter, so it is destroyed first and its handler can't outlive what it
    // counts into. The real switch below must be heard exactly once, although it changes several
    // fields.
    auto subscription = account.listen(editorPricingProvider);
    QObject::connect(subscription.get(), &ProviderSubscription::changed, [&] { ++heard; });
    pricing.setPricingForwarderMode(false);
    EXPECT_EQ(heard, 0);
    pricing.setPricingForwarderMode(true);
    EXPECT_EQ(heard, 1);
}

// Presets overwrite the sizes and the emission class, and leave routing choices and trailers as
// they were. The axle count changes only for the three lightest presets.
TEST(EditorVehicleProfileTest, PresetsSetTheirSizesAndKeepTheRest)
{
    struct Case {
        const char* preset;
        const char* profile;
        qint64 weight, axleWeight, height, length, width, frontHeight;
        AxleCount axles;
    };
    // Several names share one stored profile: the 7.49 t and 11.99 t presets both end as
    // EUR_TRUCK_LT_12T, and 18 t as EUR_TRUCK_GT_12T. Where axles says three, that is the starting
    // value kept; where it says two, the preset set it.
    const Case cases[] = {
        {"EUR_TRAILER_TRUCK", "EUR_TRAILER_TRUCK", 40, 11, 400, 1650, 255, 400, AxleCount::three},
        {"EUR_TRUCK_40T", "EUR_TRUCK_40T", 40, 11, 400, 1650, 255, 400, AxleCount::three},
        {"EUR_TRUCK_7_49T", "EUR_TRUCK_LT_12T", 12, 7, 350, 1200, 255, 350, AxleCount::three},
        {"EUR_TRUCK_11_99T", "EUR_TRUCK_LT_12T", 12, 7, 350, 1200, 255, 350, AxleCount::three},
        {"EUR_TRUCK_LT_12T", "EUR_TRUCK_LT_12T", 12, 7, 350, 1200, 255, 350, AxleCount::three},
        {"EUR_TRUCK_18T", "EUR_TRUCK_GT_12T", 40, 11, 400, 1650, 255, 400, AxleCount::three},
        {"EUR_TRUCK_GT_12T", "EUR_TRUCK_GT_12T", 40, 11, 400, 1650, 255, 400, AxleCount::three},
        {"EUR_TRUCK_3_5T", "EUR_TRUCK_3_5T", 4, 2, 300, 700, 230, 230, AxleCount::two},
        {"EUR_VAN", "EUR_VAN", 3, 2, 254, 600, 200, 140, AxleCount::two},
        {"EUR_CAR", "EUR_CAR", 2, 1, 150, 450, 180, 120, AxleCount::two},
    };
    TruckVehicleProfile start = TruckVehicleProfile::standard();
    start.axles = AxleCount::three;
    start.euroNorm = EmissionClass::euro3;
    start.routingMode = RoutingMode::shortest;
    start.considerTraffic = false;
    start.avoidTolls = true;
    start.trailerCount = 1;
    for (const Case& c : cases) {
        const TruckVehicleProfile p = vehicleProfileWithPreset(start, QString::fromLatin1(c.preset));
        EXPECT_EQ(p.profile, QString::fromLatin1(c.profile)) << c.preset;
        EXPECT_EQ(std::tuple(p.weight, p.maxAxleWeight, p.maxHeight, p.length, p.width, p.heightAboveFrontAxle),
            std::tuple(c.weight, c.axleWeight, c.height, c.length, c.width, c.frontHeight))
            << c.preset;
        EXPECT_EQ(p.axles, c.axles) << c.preset;
        EXPECT_EQ(p.euroNorm, EmissionClass::euro6) << c.preset;
        EXPECT_EQ(p.routingMode, RoutingMode::shortest) << c.preset;
        EXPECT_FALSE(p.considerTraffic) << c.preset;
        EXPECT_TRUE(p.avoidTolls) << c.preset;
        EXPECT_EQ(p.trailerCount, 1) << c.preset;
    }
    EXPECT_EQ(vehicleProfileWithPreset(start, u"EUR_TRUCK_3_5T"_qs).totalPermittedWeight, 3500);
    EXPECT_EQ(vehicleProfileWithPreset(start, u"EUR_CAR"_qs).emptyWeight, 1);
    // An unknown name returns the profile untouched, emission class included, so it stays euro3
    // here rather than becoming euro6.
    EXPECT_EQ(vehicleProfileWithPreset(start, u"eur_van"_qs), start) << "names compare case-sensitively";
    EXPECT_EQ(vehicleProfileWithPreset(start, u"EUR_BUS"_qs), start);
}

// "custom" has three outcomes: a truck of known weight gives its own sizes, a truck without a
// usable weight falls back to the 40 t preset with the truck's emission class, and no truck gives
// the same preset but keeps the class already set.
TEST(EditorVehicleProfileTest, CustomComesFromTheTruckWhenItsWeightIsKnown)
{
    TruckVehicleProfile start = TruckVehicleProfile::standard();
    start.euroNorm = EmissionClass::euro4;
    // Neither 18 nor 40, so each weight expected below must have been newly set.
    start.weight = 7;
    Truck heavy;
    heavy.totalPermittedWeightKg = 18000;
    heavy.maxAxleLoadKg = 11500;
    heavy.heightCm = 390;
    heavy.lengthCm = 1000;
    heavy.emptyWeightKg = 7999;
    heavy.emissionClass = EmissionClass::euro5;
    TruckVehicleProfile p = vehicleProfileWithPreset(start, u"custom"_qs, heavy);
    EXPECT_EQ(p.profile, u"custom"_qs);
    EXPECT_EQ(p.weight, 18);
    // Whole tonnes, cut and not rounded: 11500 kg gives 11. The empty and total permitted weights
    // stay in kilograms.
    EXPECT_EQ(p.maxAxleWeight, 11);
    EXPECT_EQ(p.maxHeight, 390);
    EXPECT_EQ(p.width, 0) << "unknown sizes are 0";
    EXPECT_EQ(p.emptyWeight, 7999);
    EXPECT_EQ(p.totalPermittedWeight, 18000);
    EXPECT_EQ(p.euroNorm, EmissionClass::euro5);
    EXPECT_EQ(p.axles, AxleCount::five);

    Truck light;
    // One kilogram short of a whole tonne, which counts as no known weight.
    light.totalPermittedWeightKg = 999;
    light.emissionClass = EmissionClass::euro2;
    p = vehicleProfileWithPreset(start, u"custom"_qs, light);
    EXPECT_EQ(p.profile, u"EUR_TRUCK_40T"_qs);
    EXPECT_EQ(p.weight, 40);
    EXPECT_EQ(p.euroNorm, EmissionClass::euro2);
    // An empty truck is not the same as no truck: its missing emission class becomes euro6, while
    // no truck at all leaves euro4 in place.
    EXPECT_EQ(vehicleProfileWithPreset(start, u"custom"_qs, Truck{}).euroNorm, EmissionClass::euro6);

    p = vehicleProfileWithPreset(start, u"custom"_qs);
    EXPECT_EQ(p.profile, u"EUR_TRUCK_40T"_qs);
    EXPECT_EQ(p.weight, 40);
    EXPECT_EQ(p.euroNorm, EmissionClass::euro4) << "without a truck the emission class stays";
}

// Picking a truck applies its stored profile as a preset, alias names included, and then sets the
// axles, which the preset alone would leave at their old count.
TEST(EditorVehicleProfileTest, ThePickedTruckSetsItsProfileAndAxles)
{
    ProviderContainer app{{}, testing::systemClock()};
    ProviderContainer account{app, ProviderScope::account};
    EditorVehicleProfileNotifier vehicle(account);
    EXPECT_EQ(vehicle.state(), TruckVehicleProfile::standard());

    Truck stored;
    stored.vehicleProfile = u"EUR_TRUCK_7_49T"_qs;
    stored.axleCount = AxleCount::three;
    vehicle.applyPickedTruck(stored);
    EXPECT_EQ(vehicle.state().profile, u"EUR_TRUCK_LT_12T"_qs);
    EXPECT_EQ(vehicle.state().axles, AxleCount::three);

    // A truck with nothing filled in and no truck at all part ways: the first gives the light
    // profile with two axles, the second the 40 t profile with five.
    vehicle.applyPickedTruck(Truck{});
    EXPECT_EQ(vehicle.state().profile, u"EUR_TRUCK_LT_12T"_qs) << "a truck without a profile is a light truck";
    EXPECT_EQ(vehicle.state().axles, AxleCount::two);

    vehicle.applyPickedTruck(std::nullopt);
    EXPECT_EQ(vehicle.state().profile, u"EUR_TRUCK_40T"_qs);
    EXPECT_EQ(vehicle.state().axles, AxleCount::five);

    // Four matches none of the counts the picks above left, so finding it after the preset proves
    // that the preset kept the user's axles.
    vehicle.setVehicleAxles(AxleCount::four);
    vehicle.applyVehicleProfilePreset(u"EUR_TRUCK_18T"_qs);
    EXPECT_EQ(vehicle.state().axles, AxleCount::four);
    vehicle.resetVehicleProfile();
    EXPECT_EQ(vehicle.state(), TruckVehicleProfile::standard());
}

} // namespace
} // namespace quorvane
