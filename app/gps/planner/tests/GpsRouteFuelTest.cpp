// The GPS route planner's truck profile of a fleet truck, its drawable points and the fuel
// estimate from saved diesel prices: tables of cases.

#include "gps/planner/GpsRouteFuel.h"

#include "core/runtime/AppErrors.h"
#include "testing/ManualClock.h"
#include "testing/RunTask.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;

// Checks how a truck's own figures and its profile's defaults combine, then the defaults by
// themselves.
TEST(GpsPlannerProfile, VehicleProfileFromTruck)
{
    EXPECT_EQ(vehicleProfileFromTruck(std::nullopt), TruckVehicleProfile::standard());
    // Starts from an untouched Truck, so each case sets only the fields it is about.
    const auto truck = [](std::function<void(Truck&)> set) {
        Truck t;
        set(t);
        return std::optional<Truck>(t);
    };
    // weight and maxAxle are expected in whole tonnes, the last two columns in kilograms. A total
    // of 400 kg rounds to 0 t, so the profile's 40 t stands in for the weight, while the exact 400
    // is still kept as the permitted total and also fills the technical total, which the truck
    // leaves unset.
    const struct {
        const char* what;
        std::optional<Truck> truck;
        QString profile;
        qint64 weight;
        qint64 maxAxle;
        AxleCount axles;
        qint64 totalPermitted;
        qint64 technically;
    } cases[] = {
        {"bare truck", truck([](Truck&) {}), u"EUR_TRUCK_40T"_s, 40, 11, AxleCount::five, 0, 0},
        {"400 kg rounds to 0 t", truck([](Truck& t) { t.totalPermittedWeightKg = 400; }), u"EUR_TRUCK_40T"_s, 40, 11, AxleCount::five, 400, 400},
        {"18 t profile", truck([](Truck& t) { t.vehicleProfile = u"EUR_TRUCK_18T"_s; }), u"EUR_TRUCK_18T"_s, 18, 11, AxleCount::three, 0, 0},
        {"van", truck([](Truck& t) { t.vehicleProfile = u"EUR_VAN"_s; }), u"EUR_VAN"_s, 3, 11, AxleCount::two, 0, 0},
        {"weights given", truck([](Truck& t) {
             // Both halves round up: 25.5 t becomes 26 and 11.5 t becomes 12, where cutting off
             // the fraction would give 25 and 11.
             t.totalPermittedWeightKg = 25500;
             t.maxAxleLoadKg = 11500;
             t.technicallyPermittedWeightKg = 26000;
             t.axleCount = AxleCount::four;
         }),
            u"EUR_TRUCK_40T"_s, 26, 12, AxleCount::four, 25500, 26000},
        {"empty profile id", truck([](Truck& t) { t.vehicleProfile = u""_s; }), u"EUR_TRUCK_40T"_s, 40, 11, AxleCount::five, 0, 0},
    };
    for (const auto& c : cases) {
        const TruckVehicleProfile p = vehicleProfileFromTruck(c.truck);
        EXPECT_EQ(p.profile, c.profile) << c.what;
        EXPECT_EQ(p.weight, c.weight) << c.what;
        EXPECT_EQ(p.maxAxleWeight, c.maxAxle) << c.what;
        EXPECT_EQ(p.axles, c.axles) << c.what;
        EXPECT_EQ(p.totalPermittedWeight, c.totalPermitted) << c.what;
        EXPECT_EQ(p.totalTechnicallyPermittedWeight, c.technically) << c.what;
        // Height, emission class and consumption come out the same in every case, as none of these
        // trucks sets them.
        EXPECT_EQ(p.maxHeight, 400) << c.what;
        EXPECT_EQ(p.euroNorm, EmissionClass::euro6) << c.what;
        EXPECT_DOUBLE_EQ(p.fuelConsumption, 30.0) << c.what;
    }
    // The ids are matched with their case: "eur_van" is not taken for the van and gets the same 40
    // t and five axles as the 40 t truck.
    const struct {
        const char* profile;
        qint64 weight;
        qint64 axles;
    } defaults[] = {{"EUR_CAR", 2, 2}, {"EUR_VAN", 3, 2}, {"EUR_TRUCK_3_5T", 4, 2}, {"EUR_TRUCK_7_49T", 12, 3}, {"EUR_TRUCK_11_99T", 12, 3},
        {"EUR_TRUCK_LT_12T", 12, 3}, {"EUR_TRUCK_18T", 18, 3}, {"EUR_TRUCK_GT_12T", 18, 3}, {"EUR_TRUCK_40T", 40, 5}, {"eur_van", 40, 5}};
    for (const auto& d : defaults) {
        EXPECT_EQ(defaultWeightForProfile(QString::fromLatin1(d.profile)), d.weight) << d.profile;
        EXPECT_EQ(defaultAxlesForProfile(QString::fromLatin1(d.profile)), d.axles) << d.profile;
    }
}

TEST(GpsPlannerFuel, Estimate)
{
    testing::ManualClock clock;
    // Records the country list of each price lookup, so the cases can check both what was asked
    // and whether anything was asked.
    QList<QStringList> asked;
    // DE's zero and RO's NaN are saved but unusable prices, which is a different case from FR,
    // where no price is saved.
    QMap<QString, double> saved{{u"BG"_s, 1.60}, {u"DE"_s, 0.0}, {u"AT"_s, 1.70}, {u"RO"_s, std::nan("")}};
    RouteFuelEstimator estimator(
        [&](QStringList codes, Instant) -> QCoro::Task<QMap<QString, double>> {
            asked.append(codes);
            QMap<QString, double> found;
            for (const QString& c : codes) {
                if (saved.contains(c))
                    found.insert(c, saved.value(c));
            }
            co_return found;
        },
        clock);
    // Litres are kilometres times consumption per hundred: 250000 m at 30 gives 250 / 100 * 30 =
    // 75. In the second case AT counts once and RO's NaN drops out, so the price is (1.60 + 1.70)
    // / 2 = 1.65. With no usable price the estimate falls back to 1.5 and says so in defaultPrice.
    const struct {
        const char* what;
        QStringList codes;
        qint64 metres;
        double consumption;
        QStringList asked;
        double price;
        double litres;
        bool defaultPrice;
    } cases[] = {
        {"bg, BGR and DE: BG once, DE's zero ignored", {u"bg"_s, u"BGR"_s, u"DE"_s}, 250000, 30, {u"BG"_s, u"DE"_s}, 1.60, 75, false},
        {"mean of the valid prices, once per country", {u"BG"_s, u"AT"_s, u"AT"_s, u"RO"_s}, 100000, 25, {u"BG"_s, u"AT"_s, u"RO"_s}, 1.65, 25, false},
        {"no saved price", {u"FR"_s}, 1000000, 30, {u"FR"_s}, 1.5, 300, true},
        {"unknown codes only: nothing asked", {u"XYZ"_s, u""_s}, 100000, 30, {}, 1.5, 30, true},
    };
    for (const auto& c : cases) {
        asked.clear();
        const RouteFuelEstimate e = testing::runTask(estimator.estimate(c.codes, c.metres, c.consumption));
        // An empty expectation means no lookup took place, not a lookup with an empty list.
        EXPECT_EQ(asked, c.asked.isEmpty() ? QList<QStringList>{} : QList<QStringList>{c.asked}) << c.what;
        EXPECT_NEAR(e.price, c.price, 1e-9) << c.what;
        EXPECT_NEAR(e.litres, c.litres, 1e-9) << c.what;
        EXPECT_EQ(e.defaultPrice, c.defaultPrice) << c.what;
        EXPECT_DOUBLE_EQ(e.consumption, c.consumption) << c.what;
    }

    GpsRoutePlannerResult result;
    // withFuelEstimate() leaves its source alone and returns a changed copy. Passing no estimate
    // also ends the estimating state, so a failed lookup does not leave it pending.
    const GpsRoutePlannerResult priced = result.withFuelEstimate(RouteFuelEstimate{30, 1.6, 75, false});
    EXPECT_TRUE(result.fuelEstimating);
    EXPECT_FALSE(priced.fuelEstimating);
    EXPECT_EQ(priced.fuelEstimate->litres, 75);
    EXPECT_FALSE(result.withFuelEstimate(std::nullopt).fuelEstimating);
}

TEST(GpsPlannerRoute, DrawablePoints)
{
    RouteResult route;
    // GeoJSON puts longitude first, while the drawn points put latitude first. The five
    // coordinates become three points, because a repeat is dropped both inside a segment and where
    // the second segment starts at the first one's end.
    route.details.segments = {RouteSegment{.geometry = u"{\"type\":\"LineString\",\"coordinates\":[[23.3,42.7],[23.3,42.7],[24.7,42.1]]}"_s},
        RouteSegment{.geometry = u"{\"type\":\"LineString\",\"coordinates\":[[24.7,42.1],[27.5,42.5]]}"_s}};
    EXPECT_EQ(gpsPlannerRoutePoints(route), (QList<QList<double>>{{42.7, 23.3}, {42.1, 24.7}, {42.5, 27.5}}));
    RouteResult repeated;
    // Both coordinates are the same, so one point is left after dropping the repeat, and one point
    // makes no line.
    repeated.details.segments = {RouteSegment{.geometry = u"{\"type\":\"LineString\",\"coordinates\":[[23.3,42.7],[23.3,42.7]]}"_s}};
    // Caught by hand because the message is checked as well as the type; ADD_FAILURE covers the
    // call returning normally.
    try {
        gpsPlannerRoutePoints(repeated);
        ADD_FAILURE();
    } catch (const FormatError& e) {
        EXPECT_EQ(e.message(), u"PTV returned no drawable route."_s);
    }
}

} // namespace
} // namespace quorvane
