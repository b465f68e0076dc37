// The truck card's GPS link actions over the GPS area's link actions: which buttons each link
// state offers, and what confirm, assign, clear and their failures write and say.

#include "fleet/tests/FleetScreensFixture.h"
#include "fleet/tests/GpsLinkActionsStandIn.h"
#include "fleet/ui/TruckGpsLinkPanel.h"

namespace quorvane {
namespace fleettest {
namespace {

// Drives the GPS link panel with rows built in memory and a recorder in place of the GPS area's
// actions. A row goes in through setRow, which decides the buttons; a click on one calls the
// recorder, and the test then reads the recorded calls and the message shown. The recorder is
// reached through a point of the account container, so it has to be set there before a panel can
// offer more than opening the vehicle. It is shared by the test and the container, and its picked
// vehicle and failure text steer what the next click meets.
GpsVehicle gpsVehicle(const char* id, const char* plate)
{
    GpsVehicle vehicle;
    vehicle.id = QString::fromLatin1(id);
    vehicle.plate = QString::fromLatin1(plate);
    vehicle.name = vehicle.plate;
    return vehicle;
}

// The link source and the vehicle are independent, so a saved link whose vehicle is not live can
// be built. The row's plate is the vehicle's when there is one, otherwise the truck's own.
FleetVehicleRow rowOf(FleetGpsLinkSource source, std::optional<GpsVehicle> vehicle)
{
    FleetVehicleRow row;
    row.truck.id = u"truck-1"_qs;
    row.truck.plateNumber = u"CB 5500 KX"_qs;
    row.linkSource = source;
    row.gpsVehicle = std::move(vehicle);
    row.plate = row.gpsVehicle ? row.gpsVehicle->plate : u"CB 5500 KX"_qs;
    return row;
}

class TruckGpsLinkPanelTest : public FleetScreensTest {
protected:
    // Gives the button texts in a fixed order, whatever their place in the layout. Visibility is
    // asked relative to the panel, so the answer does not depend on the window around it.
    QStringList offered(QWidget* panel)
    {
        QStringList names;
        for (const char* name : {"truckGpsLinkOpen", "truckGpsLinkConfirm", "truckGpsLinkAssign", "truckGpsLinkClear"})
            if (child<QAbstractButton>(panel, name)->isVisibleTo(panel))
                names.append(child<QAbstractButton>(panel, name)->text());
        return names;
    }
    std::shared_ptr<RecordedLinkActions> actions = std::make_shared<RecordedLinkActions>();
};

TEST_F(TruckGpsLinkPanelTest, EachLinkStateOffersItsActionsAndNoneWithoutTheGpsArea)
{
    const struct {
        const char* name;
        FleetVehicleRow row;
        QStringList buttons;
    } cases[] = {
        {"suggested", rowOf(FleetGpsLinkSource::autoMatched, gpsVehicle("g1", "CB 5500 KX")),
            {u"Open in GPS"_qs, u"Confirm link"_qs, u"Link different truck"_qs}},
        {"saved, vehicle not live", rowOf(FleetGpsLinkSource::persisted, std::nullopt), {u"Link different truck"_qs, u"Clear link"_qs}},
        {"nothing", rowOf(FleetGpsLinkSource::unassigned, std::nullopt), {u"Assign GPS vehicle"_qs}},
    };
    auto* panel = show(new TruckGpsLinkPanel(&account(), &router, false));
    for (const auto& c : cases) {
        panel->setRow(&c.row);
        // The filter drops the empty string, so a row without a vehicle expects an empty list and
        // one with a vehicle expects just the open button.
        EXPECT_EQ(offered(panel), QStringList{c.row.gpsVehicle ? u"Open in GPS"_qs : QString()}.filter(u"Open"_qs)) << c.name;
    }
    // The panel already exists when the actions are set; giving it each row again must bring up
    // the full set of buttons.
    account().set(truckGpsLinkActionsPoint, std::shared_ptr<TruckGpsLinkActions>(actions));
    for (const auto& c : cases) {
        panel->setRow(&c.row);
        EXPECT_EQ(offered(panel), c.buttons) << c.name;
    }
    picture(u"truck-gps-link-suggested"_qs,
        [&] {
            auto* shown = new TruckGpsLinkPanel(&account(), &router, false);
            shown->setRow(&cases[0].row);
            return shown;
        },
        [](QWidget*) { return true; }, QSize(520, 260));
}

TEST_F(TruckGpsLinkPanelTest, ConfirmAssignAndClearWriteThroughTheGpsAreaAndSayWhatHappened)
{
    account().set(truckGpsLinkActionsPoint, std::shared_ptr<TruckGpsLinkActions>(actions));
    auto* panel = show(new TruckGpsLinkPanel(&account(), &router, false));
    const FleetVehicleRow suggested = rowOf(FleetGpsLinkSource::autoMatched, gpsVehicle("g1", "CB 5500 KX"));
    panel->setRow(&suggested);
    QTest::mouseClick(child<QAbstractButton>(panel, "truckGpsLinkConfirm"), Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return actions->calls == QStringList{u"save truck-1 g1"_qs}; }));
    EXPECT_EQ(messages->currentText(), u"GPS assignment saved for CB 5500 KX"_qs);
    EXPECT_EQ(messages->currentTone(), MessageHost::Tone::success);
    messages->dismissCurrent();

    // Assign: the picker over the live vehicles, the card's vehicle first; closing it writes nothing.
    actions->calls.clear();
    actions->live = {gpsVehicle("g1", "CB 5500 KX"), gpsVehicle("g2", "CB 7700 KX")};
    QTest::mouseClick(child<QAbstractButton>(panel, "truckGpsLinkAssign"), Qt::LeftButton);
    // No vehicle is picked yet, so the picker closes empty and its own call is the single one
    // recorded.
    ASSERT_TRUE(eventually([&] { return actions->calls.size() == 1; }));
    EXPECT_EQ(actions->calls, QStringList{u"pick CB 5500 KX of 2"_qs});
    actions->picked = gpsVehicle("g2", "CB 7700 KX");
    QTest::mouseClick(child<QAbstractButton>(panel, "truckGpsLinkAssign"), Qt::LeftButton);
    // Three calls by now: the picker closed empty, the picker that gave g2, and the save that
    // followed it.
    ASSERT_TRUE(eventually([&] { return actions->calls.size() == 3; }));
    EXPECT_EQ(actions->calls.last(), u"save truck-1 g2"_qs);
    // The message names the card's truck, CB 5500 KX, and not the plate of the vehicle that was
    // picked, CB 7700 KX.
    ASSERT_TRUE(eventually([&] { return messages->currentText() == u"GPS assignment saved for CB 5500 KX"_qs; }));
    messages->dismissCurrent();

    // Clear, also when nothing was linked; a failure says so on the error colour.
    const FleetVehicleRow saved = rowOf(FleetGpsLinkSource::persisted, std::nullopt);
    panel->setRow(&saved);
    QTest::mouseClick(child<QAbstractButton>(panel, "truckGpsLinkClear"), Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return actions->calls.last() == u"clear truck-1"_qs; }));
    EXPECT_EQ(messages->currentText(), u"GPS link cleared."_qs);
    messages->dismissCurrent();
    // The recorder now fails, and it keeps failing for the narrow panel further down.
    actions->failure = u"Stored credentials are missing"_qs;
    QTest::mouseClick(child<QAbstractButton>(panel, "truckGpsLinkClear"), Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return messages->currentText() == u"Error: Stored credentials are missing"_qs; }));
    EXPECT_EQ(messages->currentTone(), MessageHost::Tone::error);

    // The narrow card shows the failure's own text.
    auto* mobile = show(new TruckGpsLinkPanel(&account(), &router, true), false, Language::bulgarian);
    mobile->setRow(&suggested);
    QTest::mouseClick(child<QAbstractButton>(mobile, "truckGpsLinkConfirm"), Qt::LeftButton);
    EXPECT_TRUE(eventually([&] { return messages->currentText() == u"Stored credentials are missing"_qs; }));
}

} // namespace
} // namespace fleettest
} // namespace quorvane
