// Pairing trucks with the trailers their rows name, for the wide and the compact Assignments.

#include "fleet/logic/TruckTrailerPairs.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

Truck pairVehicle(const char* id, const char* type, std::optional<QString> trailerId = std::nullopt)
{
    Truck truck;
    truck.id = QString::fromLatin1(id);
    truck.plateNumber = QString::fromLatin1(id).toUpper();
    truck.vehicleType = QString::fromLatin1(type);
    truck.trailerId = trailerId;
    return truck;
}

QStringList vehicleIds(const QList<Truck>& vehicles)
{
    QStringList out;
    for (const Truck& truck : vehicles)
        out.append(truck.id);
    return out;
}

QStringList pairIds(const QList<TruckTrailerPair>& pairs)
{
    QStringList out;
    for (const TruckTrailerPair& pair : pairs)
        out.append(pair.truck.id + u'>' + pair.trailer.id);
    return out;
}

TEST(TruckTrailerPairsTest, PairsAndFreeVehiclesInInputOrder)
{
    struct Case {
        const char* name;
        QList<Truck> input;
        QStringList pairs;
        QStringList freeTrucks;
        QStringList freeTrailers;
        QStringList compactFreeTrailers;
    };
    const Case cases[] = {
        {"empty", {}, {}, {}, {}, {}},
        {"one pair, free of both kinds",
            {pairVehicle("t1", "truck", u"r2"_qs), pairVehicle("r1", "trailer"), pairVehicle("t2", "truck"), pairVehicle("r2", "trailer")},
            {u"t1>r2"_qs}, {u"t2"_qs}, {u"r1"_qs}, {u"r1"_qs}},
        // A trailer filtered out or deleted: the truck is free on the wide view; the compact view
        // still counts its trailer as pulled (there is none listed to free).
        {"trailer not listed", {pairVehicle("t1", "truck", u"gone"_qs), pairVehicle("r1", "trailer")}, {}, {u"t1"_qs}, {u"r1"_qs},
            {u"r1"_qs}},
        // Stored data may have two trucks on one trailer: two pairs, the trailer never free.
        {"shared trailer", {pairVehicle("t1", "truck", u"r1"_qs), pairVehicle("t2", "truck", u"r1"_qs), pairVehicle("r1", "trailer")},
            {u"t1>r1"_qs, u"t2>r1"_qs}, {}, {}, {}},
        {"trailers only", {pairVehicle("r1", "trailer"), pairVehicle("r2", "TRAILER")}, {}, {}, {u"r1"_qs, u"r2"_qs},
            {u"r1"_qs, u"r2"_qs}},
        // A car or a missing type counts as a truck.
        {"other kinds pull too", {pairVehicle("c1", "car", u"r1"_qs), pairVehicle("r1", "trailer")}, {u"c1>r1"_qs}, {}, {}, {}},
    };
    for (const Case& c : cases) {
        const TruckTrailerPairing pairing = pairTrucksWithTrailers(c.input);
        EXPECT_EQ(pairIds(pairing.pairs), c.pairs) << c.name;
        EXPECT_EQ(vehicleIds(pairing.unassignedTrucks), c.freeTrucks) << c.name;
        EXPECT_EQ(vehicleIds(pairing.unassignedTrailers), c.freeTrailers) << c.name;
        EXPECT_EQ(pairing.isEmpty(), c.input.isEmpty()) << c.name;
        const TractorTrailerGroups groups = groupTractorTrailers(c.input);
        EXPECT_EQ(vehicleIds(groups.unassignedTrailers), c.compactFreeTrailers) << c.name;
        EXPECT_EQ(groups.trucks.size() + groups.trailers.size(), c.input.size()) << c.name;
    }
}

TEST(TruckTrailerPairsTest, MakeAndModelLine)
{
    Truck truck;
    EXPECT_EQ(vehicleMakeModelLine(truck), QString());
    truck.model = u"FH"_qs;
    EXPECT_EQ(vehicleMakeModelLine(truck), u"FH"_qs);
    truck.make = u"Volvo"_qs;
    EXPECT_EQ(vehicleMakeModelLine(truck), u"Volvo FH"_qs);
    truck.model = u""_qs;
    EXPECT_EQ(vehicleMakeModelLine(truck), u"Volvo"_qs);
}

} // namespace
} // namespace quorvane
