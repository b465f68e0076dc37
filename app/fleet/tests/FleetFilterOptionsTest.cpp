// The exact values the fleet filter panel offers, built from the company's vehicles.

#include "fleet/logic/FleetFilterOptions.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

// The id is a copy of the plate, so two vehicles have the same id only when their plates match
// character for character, spaces included. Fields not set here keep their defaults, which lets a
// test leave out a year or a make.
Truck filterVehicle(const QString& plate, const char* type = "truck")
{
    Truck truck;
    truck.id = plate;
    truck.plateNumber = plate;
    truck.vehicleType = QString::fromLatin1(type);
    return truck;
}

TEST(FleetFilterOptionsTest, ValuesAreTrimmedDeduplicatedAndSorted)
{
    // The leading space is the only difference from the next vehicle's plate, so trimming has to
    // come before duplicates are removed for "CB 2 KX" to be listed once.
    Truck spaced = filterVehicle(u" CB 2 KX"_qs);
    spaced.make = u"Volvo "_qs;
    // Blanks trim to nothing and must not become an empty choice: XF is the only model expected.
    spaced.model = u"   "_qs;
    spaced.year = 2019;
    spaced.workerName = u"Ivan"_qs;
    spaced.trailerPlateNumber = u"TR 9"_qs;
    Truck plain = filterVehicle(u"CB 2 KX"_qs);
    plain.make = u"DAF"_qs;
    plain.model = u"XF"_qs;
    plain.year = 2021;
    plain.workerName = u"Anna"_qs;
    Truck again = filterVehicle(u"AA 1"_qs);
    again.make = u"Volvo"_qs;
    again.year = 2019;
    Truck bare = filterVehicle(u"BB 1"_qs); // no year, no trailer, no make: adds only its plate
    // The capital T checks that the type is matched whatever its case; otherwise "ignored" would
    // be offered instead of TR 7.
    Truck trailer = filterVehicle(u"TR 7"_qs, "Trailer");
    trailer.trailerPlateNumber = u"ignored"_qs; // a trailer offers its own plate

    const FleetFilterOptions options = fleetFilterOptions({spaced, plain, again, bare, trailer});
    EXPECT_EQ(options.plates, (QStringList{u"AA 1"_qs, u"BB 1"_qs, u"CB 2 KX"_qs, u"TR 7"_qs}));
    EXPECT_EQ(options.makes, (QStringList{u"DAF"_qs, u"Volvo"_qs}));
    EXPECT_EQ(options.models, QStringList{u"XF"_qs});
    EXPECT_EQ(options.years, (QStringList{u"2021"_qs, u"2019"_qs})) << "newest first, each once";
    EXPECT_EQ(options.operators, (QStringList{u"Anna"_qs, u"Ivan"_qs}));
    EXPECT_EQ(options.trailers, (QStringList{u"TR 7"_qs, u"TR 9"_qs}));
    EXPECT_EQ(fleetFilterOptions({}).plates, QStringList());
}

TEST(FleetFilterOptionsTest, AvailabilityChoicesShareTheAvailabilityLabels)
{
    // The English labels of the last two cases are easily swapped: "Unavailable" alone belongs to
    // unknown, while the unavailable filter says "Unavailable vehicles".
    const std::tuple<FleetAvailabilityFilter, const char*, const char*> cases[] = {
        {FleetAvailabilityFilter::all, "Any status", "Всички състояния"},
        {FleetAvailabilityFilter::inWorkshop, "In workshop", "В сервиз"},
        {FleetAvailabilityFilter::unavailable, "Unavailable vehicles", "Спрени превозни средства"},
        {FleetAvailabilityFilter::unknown, "Unavailable", "Няма данни"},
    };
    for (const auto& [value, english, bulgarian] : cases) {
        EXPECT_EQ(fleetAvailabilityFilterLabel(value, Language::english), QString::fromUtf8(english));
        EXPECT_EQ(fleetAvailabilityFilterLabel(value, Language::bulgarian), QString::fromUtf8(bulgarian));
    }
}

} // namespace
} // namespace quorvane
