// The vehicle form page opened by another screen for its result: pushed over the current page
// with a plate, it starts as a new truck with that plate, and closes handing over the saved
// vehicle without the success message, or none when the user leaves or the page goes; its
// opener hears once. The add and edit routes keep going back to the fleet list.

#include "fleet/tests/FleetScreensFixture.h"

#include "core/shell/AppModules.h"
#include "core/shell/PageRegistry.h"
#include "fleet/FleetModule.h"
#include "fleet/ui/TruckFormScreen.h"
#include "fleet/ui/VehicleEditorStepper.h"
#include "testing/AppComposition.h"

namespace quorvane {
namespace fleettest {
namespace {

struct Received {
    int count = 0;
    std::optional<Truck> truck;
};

// Builds the page the router's current location shows, as the shell does.
QWidget* pageOf(const PageRegistry& pages, const AppRouter& router)
{
    const PageRegistry::Builder* builder = pages.builderFor(*router.current().route);
    return builder ? (*builder)(router.current().state) : nullptr;
}

TEST_F(FleetScreensTest, APageOpenedForItsResultHandsOverTheSavedVehicle)
{
    PageRegistry pages(quorvane::testing::appRouteTable());
    AppModules fleet;
    registerFleetModule(fleet);
    fleet.installPages(pages, [this] { return context(); });
    router.go(u"/transport/fleet"_qs);
    auto received = std::make_shared<Received>();
    pushVehicleFormForResult(router, VehicleFormPrefill{u"CB 7000 KX"_qs}, [received](const std::optional<Truck>& truck) {
        ++received->count;
        received->truck = truck;
    });
    ASSERT_EQ(router.currentLocation(), u"/transport/fleet/add"_qs);
    ASSERT_TRUE(router.canPop());

    auto* page = show(qobject_cast<VehicleFormPage*>(pageOf(pages, router)));
    ASSERT_NE(page, nullptr);
    auto* form = qobject_cast<TruckFormScreen*>(page->current());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(child<QLineEdit>(form, "vehiclePlateField")->text(), u"CB 7000 KX"_qs);
    EXPECT_EQ(child<QComboBox>(form, "vehicleCategoryField")->currentData().toString(), u"truck"_qs);

    runTask(form->save());
    ASSERT_EQ(received->count, 1);
    ASSERT_TRUE(received->truck);
    EXPECT_EQ(received->truck->plateNumber, u"CB 7000 KX"_qs);
    EXPECT_FALSE(received->truck->id.isEmpty());
    EXPECT_EQ(router.currentLocation(), u"/transport/fleet"_qs) << "the page closed over its opener";
    EXPECT_FALSE(router.canPop());
    EXPECT_TRUE(messages->currentText().isEmpty()) << "no success message for a page that returns its vehicle";
    EXPECT_EQ(seed.value(u"select vehicle_type from public.trucks where id = $1"_qs,
                  nlohmann::json::array({received->truck->id.toStdString()})),
        u"truck"_qs);
    window.reset();
    EXPECT_EQ(received->count, 1) << "told once, the page's end says nothing more";
}

TEST_F(FleetScreensTest, APageOpenedForItsResultReportsNoneWhenLeft)
{
    PageRegistry pages(quorvane::testing::appRouteTable());
    AppModules fleet;
    registerFleetModule(fleet);
    fleet.installPages(pages, [this] { return context(); });
    router.go(u"/transport/fleet"_qs);
    auto received = std::make_shared<Received>();
    const auto receiver = [received](const std::optional<Truck>& truck) {
        ++received->count;
        received->truck = truck;
    };

    // The narrow editor starts prefilled on its first step; closing it reports none.
    pushVehicleFormForResult(router, VehicleFormPrefill{u"PB 1234 KX"_qs}, receiver);
    auto* page = show(qobject_cast<VehicleFormPage*>(pageOf(pages, router)), false, Language::english, QSize(599, 760));
    VehicleEditorStepper* stepper = nullptr;
    ASSERT_TRUE(eventually([&] { return (stepper = qobject_cast<VehicleEditorStepper*>(page->current())) != nullptr; }));
    EXPECT_EQ(stepper->state().plate, u"PB 1234 KX"_qs);
    EXPECT_EQ(stepper->state().category, u"truck"_qs);
    stepper->cancel();
    EXPECT_EQ(received->count, 1);
    EXPECT_FALSE(received->truck);
    EXPECT_EQ(router.currentLocation(), u"/transport/fleet"_qs);
    window.reset();
    EXPECT_EQ(received->count, 1);

    // A page that goes without a word (another navigation took it away) reports none too.
    pushVehicleFormForResult(router, VehicleFormPrefill{u"PB 5678 KX"_qs}, receiver);
    show(pageOf(pages, router));
    window.reset();
    EXPECT_EQ(received->count, 2);
    EXPECT_FALSE(received->truck);

    // The add route itself leaves for the fleet list as before.
    router.go(u"/transport/fleet/add"_qs);
    auto* routed = show(qobject_cast<VehicleFormPage*>(pageOf(pages, router)));
    QTest::mouseClick(child<QAbstractButton>(routed, "vehicleFormBack"), Qt::LeftButton);
    EXPECT_EQ(router.currentLocation(), u"/transport/fleet"_qs);
    EXPECT_EQ(received->count, 2);
    EXPECT_TRUE(child<QLineEdit>(routed, "vehiclePlateField")->text().isEmpty());
}

} // namespace
} // namespace fleettest
} // namespace quorvane
