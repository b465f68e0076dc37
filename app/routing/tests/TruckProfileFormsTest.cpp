/*
 * Checks the truck profile on its way from stored JSON to a routing request, and the arithmetic
 * that joins a truck with its trailer and goods. Reading is lenient: a member that is missing or
 * unusable takes its value from TruckVehicleProfile::standard(), so the cases compare whole
 * profiles against that one. Writing is strict, and the exact JSON text is compared. The
 * combination cases follow weights through changes of unit, where the direction of rounding
 * matters: vehicle weights go down to whole tonnes, axle loads and goods go up.
 */
#include "core/models/RecordJson.h"
#include "routing/api/TruckProfileForms.h"

#include <gtest/gtest.h>

using namespace quorvane;
using namespace Qt::Literals::StringLiterals;

TEST(TruckProfileForms, JsonRoundTripAndDefaults)
{
    const TruckVehicleProfile standard = TruckVehicleProfile::standard();
    EXPECT_EQ(records::fromJson<TruckVehicleProfile>(Json::object()), standard);
    // Comparing the text pins the names of the members, their order and the form of numbers:
    // fuelConsumption is written as 30.0 and weight as 40. An absent tunnel category is written as
    // null, not left out.
    EXPECT_EQ(truckVehicleProfileToJson(standard).dump(),
        R"({"axles":"five","weight":40,"maxAxleWeight":11,"maxHeight":400,"euroNorm":"euro6","co2Class":"1","routingMode":"fastest","considerTraffic":true,"avoidTolls":false,"shippedHazardousGoods":[],"tunnelCategory":null,"excludeCountries":[],"fuelType":"diesel","fuelConsumption":30.0,"length":1650,"width":255,"heightAboveFrontAxle":400,"emptyWeight":0,"totalPermittedWeight":0,"totalTechnicallyPermittedWeight":0,"profile":"EUR_TRUCK_40T","trailerCount":0,"lowEmissionZoneApprovals":[],"tunnelRestrictionCode":"none"})");

    TruckVehicleProfile custom = standard;
    custom.axles = AxleCount::three;
    custom.tunnelCategory = u"C"_s;
    custom.excludeCountries = {u"AT"_s};
    // Given in declaration order, because reading puts approvals in that order and a round trip of
    // another order would not compare equal.
    custom.lowEmissionZoneApprovals = {LowEmissionZoneApproval::deGreen, LowEmissionZoneApproval::frCritAir2};
    custom.tunnelRestrictionCode = TunnelRestrictionCode::d;
    custom.fuelConsumption = 27.5;
    EXPECT_EQ(records::fromJson<TruckVehicleProfile>(truckVehicleProfileToJson(custom)), custom);

    // One document mixes usable and unusable members, to show that a bad one does not spoil its
    // neighbours: weight 18.9 is cut to 18, while the unknown axle name falls back to five.
    const TruckVehicleProfile read = records::fromJson<TruckVehicleProfile>(Json::parse(
        R"({"routingMode": "Shortest", "weight": 18.9, "lowEmissionZoneApprovals": ["frCritAir2", "deGreen", "xx"], "axles": "seven", "avoidTolls": "yes"})"));
    EXPECT_EQ(read.routingMode, RoutingMode::fastest); // another case is no member name
    EXPECT_EQ(read.weight, 18);
    // The stored order was frCritAir2, deGreen. The unknown "xx" is dropped without losing the
    // rest of the list.
    EXPECT_EQ(read.lowEmissionZoneApprovals, (QList<LowEmissionZoneApproval>{LowEmissionZoneApproval::deGreen, LowEmissionZoneApproval::frCritAir2}));
    EXPECT_EQ(read.axles, AxleCount::five);
    EXPECT_FALSE(read.avoidTolls);
}

// Each stored member missing, null or of another kind is the standard profile's (a tunnel category
// none); numbers keep their whole part, integers as they are.
TEST(TruckProfileForms, MembersOfAnotherKindReadAsTheStandard)
{
    const TruckVehicleProfile standard = TruckVehicleProfile::standard();
    // The first three documents are not objects at all and still read as a full profile. The
    // fourth has null members and the last has members of a wrong JSON kind, such as a number
    // where a text belongs.
    for (const char* stored : {R"([])", R"(null)", R"("profile")",
             R"({"axles":null,"weight":null,"co2Class":null,"considerTraffic":null,"tunnelCategory":null,"fuelConsumption":null,"excludeCountries":null})",
             R"({"axles":5,"weight":"40","maxHeight":true,"euroNorm":[],"co2Class":1,"routingMode":{},"considerTraffic":"no",)"
             R"("avoidTolls":0,"shippedHazardousGoods":"explosives","tunnelCategory":3,"excludeCountries":{},"fuelType":"DIESEL",)"
             R"("fuelConsumption":"30","length":[1650],"profile":false,"trailerCount":"1","lowEmissionZoneApprovals":"deGreen",)"
             R"("tunnelRestrictionCode":4})"}) {
        SCOPED_TRACE(stored);
        EXPECT_EQ(records::fromJson<TruckVehicleProfile>(Json::parse(stored)), standard);
    }
    const TruckVehicleProfile read = records::fromJson<TruckVehicleProfile>(Json::parse(
        R"({"maxHeight":-399.9,"length":9007199254740993,"fuelConsumption":31,"considerTraffic":false,"tunnelCategory":"E",)"
        R"("excludeCountries":["AT",1,null,"DE"],"trailerCount":2.999,"co2Class":"5"})"));
    // The fraction is cut towards zero: -399.9 gives -399, where rounding down would give -400.
    EXPECT_EQ(read.maxHeight, -399);
    // This is 2^53 + 1, which a double cannot hold. It would come back as 9007199254740992 if
    // integers were read by way of a double.
    EXPECT_EQ(read.length, 9007199254740993);
    // A whole number is accepted for a member that holds a fraction; the reverse case is
    // trailerCount, where 2.999 is cut to 2.
    EXPECT_EQ(read.fuelConsumption, 31.0);
    EXPECT_FALSE(read.considerTraffic);
    EXPECT_EQ(read.tunnelCategory, u"E"_s);
    // The 1 and the null are skipped and the texts keep their stored order, unlike approvals,
    // which are sorted.
    EXPECT_EQ(read.excludeCountries, (QList<QString>{u"AT"_s, u"DE"_s}));
    EXPECT_EQ(read.trailerCount, 2);
    EXPECT_EQ(read.co2Class, u"5"_s);
}

// Each stored member by itself: its value read, and the standard's when it is null or of another
// kind; lists keep their texts only, approvals in declaration order.
TEST(TruckProfileForms, EachMemberReadsItsValueElseTheStandards)
{
    using Change = void (*)(TruckVehicleProfile&);
    // Enum names must match exactly, so "three" is read and "Three" is not. 1e300 is a number but
    // does not fit a 64-bit integer, so the weight stays the standard's. Zero and negative numbers
    // are kept as they are: reading checks the kind of a value, not whether it makes sense for a
    // truck.
    const struct {
        const char* stored;
        Change expected; // applied to the standard profile; none: the standard itself
    } cases[] = {
        {R"({"axles":"three"})", [](TruckVehicleProfile& p) { p.axles = AxleCount::three; }},
        {R"({"axles":"Three"})", nullptr},
        {R"({"weight":12})", [](TruckVehicleProfile& p) { p.weight = 12; }},
        {R"({"weight":-12.7})", [](TruckVehicleProfile& p) { p.weight = -12; }},
        {R"({"weight":1e300})", nullptr},
        {R"({"maxAxleWeight":9.99})", [](TruckVehicleProfile& p) { p.maxAxleWeight = 9; }},
        {R"({"euroNorm":"euro5"})", [](TruckVehicleProfile& p) { p.euroNorm = EmissionClass::euro5; }},
        {R"({"euroNorm":"EURO_5"})", nullptr},
        {R"({"co2Class":""})", [](TruckVehicleProfile& p) { p.co2Class.clear(); }},
        {R"({"routingMode":"shortest"})", [](TruckVehicleProfile& p) { p.routingMode = RoutingMode::shortest; }},
        {R"({"considerTraffic":1})", nullptr},
        {R"({"avoidTolls":true})", [](TruckVehicleProfile& p) { p.avoidTolls = true; }},
        {R"({"shippedHazardousGoods":["explosive",{"a":1},"toxic"]})",
            [](TruckVehicleProfile& p) { p.shippedHazardousGoods = {u"explosive"_s, u"toxic"_s}; }},
        {R"({"shippedHazardousGoods":null})", nullptr},
        {R"({"tunnelCategory":""})", [](TruckVehicleProfile& p) { p.tunnelCategory = QString(); }},
        {R"({"tunnelCategory":["C"]})", nullptr},
        {R"({"fuelType":"electric"})", [](TruckVehicleProfile& p) { p.fuelType = FuelType::electric; }},
        {R"({"fuelConsumption":0})", [](TruckVehicleProfile& p) { p.fuelConsumption = 0; }},
        {R"({"fuelConsumption":false})", nullptr},
        {R"({"width":250.5,"length":-1,"heightAboveFrontAxle":0})",
            [](TruckVehicleProfile& p) { p.width = 250; p.length = -1; p.heightAboveFrontAxle = 0; }},
        {R"({"emptyWeight":7000,"totalPermittedWeight":"40000","totalTechnicallyPermittedWeight":null})",
            [](TruckVehicleProfile& p) { p.emptyWeight = 7000; }},
        {R"({"profile":"EUR_VAN"})", [](TruckVehicleProfile& p) { p.profile = u"EUR_VAN"_s; }},
        {R"({"profile":null,"trailerCount":-2})", [](TruckVehicleProfile& p) { p.trailerCount = -2; }},
        {R"({"lowEmissionZoneApprovals":["frCritAir2",7,"deGreen","frCritAir2",null]})",
            [](TruckVehicleProfile& p) {
                // Stored as frCritAir2, 7, deGreen, frCritAir2, null: the repeat collapses to one
                // entry and the entries that are not texts disappear.
                p.lowEmissionZoneApprovals = {LowEmissionZoneApproval::deGreen, LowEmissionZoneApproval::frCritAir2};
            }},
        {R"({"lowEmissionZoneApprovals":{"deGreen":true}})", nullptr},
        {R"({"tunnelRestrictionCode":"d"})", [](TruckVehicleProfile& p) { p.tunnelRestrictionCode = TunnelRestrictionCode::d; }},
        {R"({"tunnelRestrictionCode":"D"})", nullptr},
        {R"({"unknownMember":"x"})", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        // Built anew for each row, so the change of one row cannot leak into the next. Comparing
        // whole profiles also shows that reading one member left the others alone.
        TruckVehicleProfile expected = TruckVehicleProfile::standard();
        // A row without a change has a null function pointer, which must not be called.
        if (c.expected)
            c.expected(expected);
        EXPECT_EQ(records::fromJson<TruckVehicleProfile>(Json::parse(c.stored)), expected);
    }
}

TEST(TruckProfileForms, RoutingRequestCodes)
{
    TruckVehicleProfile p = TruckVehicleProfile::standard();
    p.lowEmissionZoneApprovals = {LowEmissionZoneApproval::atEuroClean};
    p.tunnelRestrictionCode = TunnelRestrictionCode::e;
    // The request uses other names and codes than the stored form: five axles become the number 5,
    // maxHeight is sent as height, maxAxleWeight as maxAxle, and approvals and tunnel codes go out
    // in capitals. A change to an enum's stored name must therefore not be carried over here.
    EXPECT_EQ(truckVehicleRoutingRequest(p).dump(),
        R"({"mapEngine":"HERE_MAP","settings":{"axles":5,"weight":40,"time":"day","euronorm":"EURO_6","co2EmissionClass":"1","fuelType":"diesel","fuelConsumption":30.0,"length":1650,"width":255,"height":400,"heightAboveFrontAxle":400,"emptyWeight":0,"totalPermittedWeight":0,"totalTechnicallyPermittedWeight":0},"costsPerDistance":0.63,"costsPerTime":30.63,"shippedHazardousGoods":[],"maxAxle":11,"routingMode":"FAST","considerTraffic":true,"tunnelCategory":null,"excludeCountries":[],"lowEmissionZoneApprovals":["AT_EURO_CLEAN"],"tunnelRestrictionCode":"E"})");
    // Four modes map to three codes: cheapest goes out as FAST, the same as fastest, so the mode
    // cannot be told back from the request.
    const struct {
        RoutingMode mode;
        const char* code;
    } modes[] = {{RoutingMode::fastest, "FAST"}, {RoutingMode::costEfficient, "MONETARY"}, {RoutingMode::cheapest, "FAST"}, {RoutingMode::shortest, "SHORTEST"}};
    for (const auto& m : modes) {
        p.routingMode = m.mode;
        EXPECT_EQ(truckVehicleRoutingRequest(p)["routingMode"], m.code);
    }
}

TEST(TruckProfileForms, VehiclesTrailersAndGoods)
{
    // Vehicle data comes in kilograms and the profile holds tonnes. The total of 24500 kg is
    // rounded down to 24 t, while the axle load of 9001 kg is rounded up to 10 t. The exact
    // kilograms stay in totalPermittedWeight.
    const TruckVehicleProfile trailer
        = truckVehicleProfileFromVehicleData(AxleCount::three, 6500, 400, 1360, 9001, u"custom"_s, 24500, 255);
    EXPECT_EQ(trailer.weight, 24);
    EXPECT_EQ(trailer.maxAxleWeight, 10);
    EXPECT_EQ(trailer.totalPermittedWeight, 24500);
    EXPECT_FALSE(trailer.considerTraffic);
    EXPECT_EQ(trailer.fuelConsumption, 0);

    // Counts are clamped to the range two to five, so 0 gives two and 8 gives five.
    const struct {
        qint64 in;
        AxleCount out;
    } axles[] = {{0, AxleCount::two}, {1, AxleCount::two}, {2, AxleCount::two}, {3, AxleCount::three}, {4, AxleCount::four}, {5, AxleCount::five}, {8, AxleCount::five}};
    for (const auto& a : axles)
        EXPECT_EQ(axleCountFromNumber(a.in), a.out) << a.in;

    TruckVehicleProfile light = TruckVehicleProfile::standard();
    light.profile = u"EUR_TRUCK_7_49T"_s;
    light.weight = 7;
    light.totalPermittedWeight = 7490;
    light.axles = AxleCount::two;
    // Tonnes and kilograms are separate members that nothing keeps in step, so both are set here.
    const auto trailerOf = [](qint64 tonnes, qint64 kg) {
        TruckVehicleProfile r = TruckVehicleProfile::standard();
        r.weight = tonnes;
        r.totalPermittedWeight = kg;
        r.axles = AxleCount::two;
        return r;
    };
    // The light truck allows 7490 kg. With a 3000 kg trailer that makes 10490 kg and the light
    // profile id stays; with 6000 kg it makes 13490 kg and the id changes to the 40 t truck.
    const struct {
        const char* name;
        TruckVehicleProfile truck;
        TruckVehicleProfile trailer;
        QString profile;
    } combinations[] = {
        {"10490 kg stays light", light, trailerOf(3, 3000), u"EUR_TRUCK_7_49T"_s},
        {"13490 kg is a 40 t truck", light, trailerOf(6, 6000), u"EUR_TRUCK_40T"_s},
        {"a heavy id is kept, light combination", TruckVehicleProfile::standard(), trailerOf(3, 3000), u"EUR_TRUCK_40T"_s},
    };
    // The trailer comes first here, but effectiveVehicleProfile below takes the truck first. Both
    // are the same type, so swapped arguments still compile.
    for (const auto& c : combinations)
        EXPECT_EQ(combineTruckAndTrailerProfiles(c.trailer, c.truck).profile, c.profile) << c.name;
    TruckVehicleProfile own = light;
    own.profile = u"MY_TRUCK"_s;
    // The same 13490 kg that changed the light id leaves an id of the user's own alone.
    EXPECT_EQ(combineTruckAndTrailerProfiles(trailerOf(6, 6000), own).profile, u"MY_TRUCK"_s);

    TruckVehicleProfile truck = TruckVehicleProfile::standard();
    // Set to values other than the standard's, so that it shows which of them the combination
    // drops and which the effective profile keeps.
    truck.lowEmissionZoneApprovals = {LowEmissionZoneApproval::deRed};
    truck.tunnelRestrictionCode = TunnelRestrictionCode::c;
    truck.trailerCount = 3;
    const TruckVehicleProfile combined = combineTruckAndTrailerProfiles(trailer, truck);
    EXPECT_EQ(combined.axles, AxleCount::five); // five and three, capped
    // 40 t of the truck and 24 t of the trailer.
    EXPECT_EQ(combined.weight, 64);
    EXPECT_EQ(combined.length, 1650 + 1360);
    // The standard truck has 0 as its permitted weight, meaning not stated, so its 40 t stand in
    // as 40000 kg.
    EXPECT_EQ(combined.totalPermittedWeight, 40000 + 24500);
    EXPECT_EQ(combined.totalTechnicallyPermittedWeight, 40000 + 24500);
    // The truck's own count of 3 is not added to: the result is 1 with a trailer and 0 without
    // one.
    EXPECT_EQ(combined.trailerCount, 1);
    EXPECT_TRUE(combined.lowEmissionZoneApprovals.isEmpty());
    EXPECT_EQ(combineTruckAndTrailerProfiles(std::nullopt, truck).trailerCount, 0);

    // The editor's approvals and tunnel code survive the combination; goods add whole tonnes.
    const QList<Goods> goods{Goods{.weight = 2, .weightUnit = WeightUnit::t}, Goods{.weight = 500, .weightUnit = WeightUnit::kg}};
    EXPECT_EQ(totalGoodsWeightKg(goods), 2500);
    const TruckVehicleProfile effective = effectiveVehicleProfile(truck, trailer, goods);
    // The goods weigh 2500 kg, which is rounded up to 3 t, so a part of a tonne is not lost from
    // the load.
    EXPECT_EQ(effective.weight, 64 + 3);
    EXPECT_EQ(effective.lowEmissionZoneApprovals, truck.lowEmissionZoneApprovals);
    EXPECT_EQ(effective.tunnelRestrictionCode, TunnelRestrictionCode::c);
    // With neither trailer nor goods the truck's own 40 t remain.
    EXPECT_EQ(effectiveVehicleProfile(truck, std::nullopt, {}).weight, 40);
}

TEST(TruckProfileForms, AFleetTrailerWithGapsIsAThreeAxleCustomTrailer)
{
    // Only the id is set, so what the profile shows beyond that comes from the defaults for a
    // trailer.
    Truck bare;
    bare.id = u"t-1"_s;
    const TruckVehicleProfile missing = trailerVehicleProfile(bare);
    EXPECT_EQ(missing.axles, AxleCount::three);
    EXPECT_EQ(missing.profile, u"custom"_s);
    EXPECT_EQ(missing.weight, 0);
    // A two-axle van with it: five axles, as the trailer's three count.
    TruckVehicleProfile van = TruckVehicleProfile::standard();
    van.axles = AxleCount::two;
    EXPECT_EQ(combineTruckAndTrailerProfiles(missing, van).axles, AxleCount::five);

    // With the same fields stated, the defaults give way, even for the axles, where two replaces
    // the assumed three. The weights round as for vehicle data: 24500 kg to 24 t, and a 9001 kg
    // axle load to 10 t.
    Truck stated = bare;
    stated.axleCount = AxleCount::two;
    stated.vehicleProfile = u"EUR_TRAILER_TRUCK"_s;
    stated.totalPermittedWeightKg = 24500;
    stated.maxAxleLoadKg = 9001;
    const TruckVehicleProfile given = trailerVehicleProfile(stated);
    EXPECT_EQ(given.axles, AxleCount::two);
    EXPECT_EQ(given.profile, u"EUR_TRAILER_TRUCK"_s);
    EXPECT_EQ(given.weight, 24);
    EXPECT_EQ(given.maxAxleWeight, 10);
}
