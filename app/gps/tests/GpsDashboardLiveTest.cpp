// What the GPS dashboard makes of the live picture, without a window: which vehicles it shows and
// which of them is selected.

#include "gps/accounts/GpsVehicleMerge.h"
#include "gps/live/GpsLiveController.h"
#include "gps/live/GpsShownVehicles.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;

GpsVehicle vehicle(const QString& id, const QString& plate)
{
    GpsVehicle v;
    v.id = id;
    v.name = u"Truck "_s + id;
    v.plate = plate;
    v.provider = GpsProvider::rangeGps;
    v.accountId = u"a1"_s;
    return v;
}

Truck truck(const QString& id, const QString& plate)
{
    Truck t;
    t.id = id;
    t.plateNumber = plate;
    return t;
}

QStringList ids(const QList<GpsVehicle>& vehicles)
{
    QStringList out;
    for (const GpsVehicle& v : vehicles)
        out.append(v.id);
    return out;
}

// The two records of one plate, the filters and a notified truck: what the dashboard shows and
// selects.
TEST(GpsShownVehicles, OnePerPlateTheFilteredTrucksAndTheNotifiedTrucksVehicleWithTheSelectionAmongThem)
{
    GpsVehicle sofia = vehicle(u"1"_s, u"CA 1234 AB"_s);
    GpsVehicle sofiaAgain = vehicle(u"2"_s, u"CA1234AB"_s);
    sofia.lastReportAt = *Instant::parseIso(u"2026-12-30T12:00:00Z");
    sofiaAgain.lastReportAt = sofia.lastReportAt->addSecs(60);
    const GpsVehicle plovdiv = vehicle(u"3"_s, u"PB 7777 KK"_s);
    GpsLiveState live;
    live.vehicles = {sofia, sofiaAgain, plovdiv};
    const QList<Truck> fleet{truck(u"t-sofia"_s, u"CA1234AB"_s), truck(u"t-plovdiv"_s, u"PB7777KK"_s)};
    struct Case {
        const char* name;
        QHash<QString, QString> links;
        QSet<QString> filter;
        std::optional<QString> notified;
        std::optional<QString> selected;
        QStringList shown;
        std::optional<QString> selectedShown;
    };
    const Case cases[] = {
        {"nothing filtered: one per plate, the one seen last when neither is linked", {}, {}, std::nullopt, std::nullopt,
            {u"2"_s, u"3"_s}, std::nullopt},
        {"the linked record of a plate", {{gpsVehicleKey(sofia), u"t-sofia"_s}}, {}, std::nullopt, std::nullopt, {u"1"_s, u"3"_s},
            std::nullopt},
        {"the selected record of a plate, selected", {}, {}, std::nullopt, gpsVehicleKey(sofia), {u"1"_s, u"3"_s}, u"1"_s},
        {"the filters keep Plovdiv", {}, {u"t-plovdiv"_s}, std::nullopt, std::nullopt, {u"3"_s}, std::nullopt},
        {"a selected vehicle the filters hide is not selected", {}, {u"t-plovdiv"_s}, std::nullopt, gpsVehicleKey(sofia), {u"3"_s},
            std::nullopt},
        {"the notified truck's linked vehicle shows though the filters hide it", {{gpsVehicleKey(sofia), u"t-sofia"_s}},
            {u"t-plovdiv"_s}, u"t-sofia"_s, gpsVehicleKey(sofia), {u"3"_s, u"1"_s}, u"1"_s},
        {"a notified truck without a stored link adds nothing", {}, {u"t-plovdiv"_s}, u"t-sofia"_s, std::nullopt, {u"3"_s},
            std::nullopt},
        {"a notified truck's vehicle already shown is not added again", {{gpsVehicleKey(plovdiv), u"t-plovdiv"_s}},
            {u"t-plovdiv"_s}, u"t-plovdiv"_s, std::nullopt, {u"3"_s}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        live.selectedVehicleKey = c.selected;
        const GpsShownVehicles shown = gpsShownVehicles(live, c.links, fleet, c.filter, c.notified);
        EXPECT_EQ(ids(shown.vehicles), c.shown);
        EXPECT_EQ(shown.selected ? std::optional(shown.selected->id) : std::nullopt, c.selectedShown);
    }
    EXPECT_EQ(gpsLinkedVehicleKeyOfTruck({{gpsVehicleKey(plovdiv), u"t-plovdiv"_s}}, u"t-plovdiv"_s), gpsVehicleKey(plovdiv));
    EXPECT_EQ(gpsLinkedVehicleKeyOfTruck({{gpsVehicleKey(plovdiv), u"t-plovdiv"_s}}, u"t-sofia"_s), std::nullopt);
}

} // namespace
} // namespace quorvane
