// The three-step vehicle editor of narrow windows on the offscreen platform against the real local
// backend, driven by object name: a vehicle added step by step, a stored trailer edited, and the
// save's failures shown on the step they concern. The steps are pictured in both themes and both
// languages.

#include "fleet/tests/FleetScreensFixture.h"
#include "core/ui/StepPage.h"
#include "fleet/ui/TruckFormScreen.h"
#include "fleet/ui/VehicleEditorStepper.h"

#include <QProgressBar>

namespace quorvane {
namespace fleettest {
namespace {

// The stepper the page shows below 600 px, its current step's page and section.
VehicleEditorStepper* stepperOf(VehicleFormPage* page)
{
    // The cast gives null when the page shows the single-page form, so callers can use the result
    // to tell which of the two editors is current.
    return qobject_cast<VehicleEditorStepper*>(page->current());
}

TEST_F(FleetScreensTest, TheNarrowFormWalksThreeStepsAndSavesTheVehicle)
{
    // Steps are counted from 0 in the state, while the page's texts count from 1: step 1 here
    // reads "Step 2 of 3". The page must also be visible, so a step whose page is not yet shown
    // does not count.
    const auto onStep = [](QWidget* page, int step) {
        auto* form = qobject_cast<VehicleFormPage*>(page);
        VehicleEditorStepper* stepper = form ? stepperOf(form) : nullptr;
        return stepper && stepper->state().step == step && stepper->page() && stepper->page()->isVisible();
    };
    picture(u"vehicle-stepper-basic"_qs, [&] { return new VehicleFormPage(context(), VehicleFormOptions{}); },
        [&](QWidget* page) { return onStep(page, 0); }, QSize(420, 760));

    // 599 px is the widest window that still gets the stepper; the end of this test checks the
    // other side of the limit at 600.
    auto* page = show(new VehicleFormPage(context(), VehicleFormOptions{}), false, Language::english, QSize(599, 760));
    ASSERT_TRUE(eventually([&] { return stepperOf(page) != nullptr; })) << "599 px shows the stepper";
    VehicleEditorStepper* stepper = stepperOf(page);
    // Looked up on each use, so after a step change it is the button of the step then shown and
    // not the one of the step before.
    const auto forward = [&] { return stepper->page()->forwardButton(); };
    EXPECT_FALSE(forward()->isEnabled());
    // The blanks are typed first and stay in the field, so the plate typed later follows them. The
    // state keeps the text as typed, blanks included, whereas the stored plate checked at the end
    // is "CB 4242 KX" without them.
    QTest::keyClicks(child<QLineEdit>(stepper, "vehiclePlateField"), u"  "_qs);
    // With the category chosen, the blank plate is the only thing left that can hold the step
    // back.
    QTest::mouseClick(child<QAbstractButton>(stepper, "vehicleTypeChip_truck"), Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return child<QAbstractButton>(stepper, "vehicleTypeChip_truck")->isChecked(); }));
    EXPECT_FALSE(forward()->isEnabled()) << "a blank plate does not complete the step";
    QTest::keyClicks(child<QLineEdit>(stepper, "vehiclePlateField"), u"cb 4242 kx "_qs);
    EXPECT_EQ(stepper->state().plate, u"  CB 4242 KX "_qs) << "letters become capitals as they are typed";
    EXPECT_TRUE(forward()->isEnabled());
    // The chosen chip again clears the category.
    QTest::mouseClick(child<QAbstractButton>(stepper, "vehicleTypeChip_truck"), Qt::LeftButton);
    // The plate is still filled in here, so the disabled button shows that the category is
    // required on its own account.
    ASSERT_TRUE(eventually([&] { return !stepper->state().category && !forward()->isEnabled(); }));
    QTest::mouseClick(child<QAbstractButton>(stepper, "vehicleTypeChip_truck"), Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return forward()->isEnabled(); }));
    QTest::mouseClick(forward(), Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return onStep(page, 1); }));
    EXPECT_TRUE(stepper->page()->findChildren<QLabel*>().size() > 0);
    // The step's text is searched among all labels of the page, and one match is enough.
    bool stepTwoText = false;
    for (QLabel* label : stepper->page()->findChildren<QLabel*>())
        stepTwoText = stepTwoText || label->text() == u"Step 2 of 3"_qs;
    EXPECT_TRUE(stepTwoText);
    EXPECT_FALSE(forward()->isEnabled()) << "no make yet";

    ASSERT_TRUE(eventually([&] { return stepper->findChild<QLineEdit*>(u"vehicleMakeField"_qs) != nullptr; }));
    // Emitting the completer's signal stands for picking the make from its list. The model choice
    // appears only after such a pick, so the test waits for it before using it.
    emit child<QLineEdit>(stepper, "vehicleMakeField")->completer()->activated(u"DAF"_qs);
    ASSERT_TRUE(eventually([&] { return stepper->findChild<QComboBox*>(u"vehicleModelChoice"_qs) != nullptr
                                        && stepper->findChild<QComboBox*>(u"vehicleModelChoice"_qs)->isVisible(); }));
    auto* models = child<QComboBox>(stepper, "vehicleModelChoice");
    // Setting the index from code does not make a combo box emit activated, which Qt keeps for a
    // choice by the user. The signal is therefore emitted by hand, here and for the year.
    models->setCurrentIndex(models->findText(u"XF"_qs));
    emit models->activated(models->currentIndex());
    EXPECT_EQ(stepper->state().modelName, u"XF"_qs);
    EXPECT_EQ(stepper->state().makeKey, u"DAF"_qs);
    auto* year = child<QComboBox>(stepper, "vehicleYearField");
    year->setCurrentIndex(year->findText(u"2019"_qs));
    emit year->activated(year->currentIndex());
    EXPECT_TRUE(child(stepper, "vehicleOperatorField")->isVisible());
    EXPECT_TRUE(child(stepper, "trailerPickerField")->isVisible());
    QTest::mouseClick(forward(), Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return onStep(page, 2); }));
    // The bar counts from 1, so the third step, index 2 in the state, shows 3.
    EXPECT_EQ(child<QProgressBar>(stepper->page(), "stepPageProgress")->value(), 3);
    EXPECT_EQ(forward()->text(), u"Add Vehicle"_qs);
    EXPECT_EQ(stepper->findChild<QWidget*>(u"vehicleDimensionsCard"_qs), nullptr) << "only the custom profile shows the numbers";
    QTest::mouseClick(child<QAbstractButton>(stepper, "vehiclePresetChip_EUR_TRUCK_40T"), Qt::LeftButton);
    // The chosen preset must reach the state before the test moves on. The weight and axle count
    // found in the database at the end are never typed in this test, so they have to come from
    // this choice.
    ASSERT_TRUE(eventually([&] { return stepper->state().profileKey == u"EUR_TRUCK_40T"; }));
    // Back keeps the values.
    QTest::mouseClick(stepper->page()->backButton(), Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return onStep(page, 1); }));
    // Going back and forward again before saving also shows that the preset chosen on the last
    // step survives, since the stored profile is checked below.
    EXPECT_EQ(child<QLineEdit>(stepper, "vehicleMakeField")->text(), u"DAF"_qs);
    QTest::mouseClick(forward(), Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return onStep(page, 2); }));

    // On the last step the forward button saves instead of advancing, and a successful save leaves
    // for the fleet list.
    QTest::mouseClick(forward(), Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return router.currentLocation() == u"/transport/fleet"_qs; }));
    EXPECT_EQ(messages->currentText(), u"Vehicle added successfully"_qs);
    // A fatal failure inside a helper returns only from that helper. The wrapper ends this test as
    // well, so the reads below do not run on a truck that was not stored as expected.
    ASSERT_NO_FATAL_FAILURE(expectStoredTruck("company_id = $1", companyId,
        {{"plate_number", "CB 4242 KX"}, {"vehicle_type", "truck"}, {"year", "2019"}, {"total_permitted_weight_kg", "40000"},
            {"axle_count", "five"}, {"vehicle_profile", "EUR_TRUCK_40T"}}));
    // Selecting by company alone finds the right id because this test has created just one truck.
    // With no row the id becomes an empty string and the assertion below is left to report it.
    const std::optional<Truck> saved = runTask(trucks().fetchTruck(
        seed.value(u"select id from public.trucks where company_id = $1"_qs, nlohmann::json::array({companyId.toStdString()}))
            .value_or(QString())));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->make, u"DAF"_qs) << "make and model are stored encrypted and read back";
    EXPECT_EQ(saved->model, u"XF"_qs);

    // From 600 px on the page shows the single-page form.
    window->resize(600, 760);
    EXPECT_TRUE(eventually([&] { return qobject_cast<TruckFormScreen*>(page->current()) != nullptr; }));
}

TEST_F(FleetScreensTest, TheNarrowFormEditsAStoredTrailerAndShowsSaveFailures)
{
    VehicleValues stored = vehicle(u"PB 5000 AA"_qs, u"trailer"_qs);
    // The custom profile is what makes the last step show the dimensions card that this test
    // edits.
    stored.vehicleProfile = u"custom"_qs;
    stored.heightCm = 390;
    const QString id = runTask(trucks().createTruck(stored)).id;
    // Owns the plate that the edited trailer is given further down, which is what makes the first
    // save fail.
    runTask(trucks().createTruck(vehicle(u"CB 1000 KX"_qs)));
    const auto loadedOnStep = [](QWidget* page, int step) {
        VehicleEditorStepper* stepper = stepperOf(qobject_cast<VehicleFormPage*>(page));
        // The stepper can exist before the stored vehicle has arrived, so the plate in the state
        // is taken as the sign that loading is done.
        return stepper && stepper->state().plate == u"PB 5000 AA" && stepper->state().step == step && stepper->page()->isVisible();
    };
    const auto toStep = [&](VehicleEditorStepper* stepper, int step) {
        // Presses forward once per step and waits for each step to arrive, so from 0 to 2 it
        // clicks twice. It never goes back: at or past the wanted step it returns true without a
        // click. A step that cannot be completed ends in false instead of an endless loop.
        while (stepper->state().step < step) {
            const int before = stepper->state().step;
            QTest::mouseClick(stepper->page()->forwardButton(), Qt::LeftButton);
            if (!eventually([&] { return stepper->state().step == before + 1 && stepper->page()->isVisible(); }))
                return false;
        }
        return true;
    };
    // A picture's condition that also drives the page to the wanted step. It can be asked
    // repeatedly, because toStep does nothing once the step is reached. The plate is checked
    // first, so no button is pressed on a form that is still empty.
    const auto loadedAndOn = [&](QWidget* page, int step) {
        VehicleEditorStepper* stepper = stepperOf(qobject_cast<VehicleFormPage*>(page));
        return stepper && stepper->state().plate == u"PB 5000 AA" && stepper->page()->isVisible() && toStep(stepper, step)
            && loadedOnStep(page, step);
    };
    picture(u"vehicle-stepper-details"_qs, [&] { return new VehicleFormPage(context(), editing(id)); },
        [&](QWidget* page) { return loadedAndOn(page, 1) && page->findChild<QLineEdit*>(u"vehicleMakeField"_qs); },
        QSize(420, 760));
    picture(u"vehicle-stepper-technical"_qs, [&] { return new VehicleFormPage(context(), editing(id)); },
        [&](QWidget* page) { return loadedAndOn(page, 2); }, QSize(420, 760));

    auto* page = show(new VehicleFormPage(context(), editing(id)), false, Language::english, QSize(420, 760));
    ASSERT_TRUE(eventually([&] { return loadedOnStep(page, 0); }));
    VehicleEditorStepper* stepper = stepperOf(page);
    EXPECT_TRUE(child<QAbstractButton>(stepper, "vehicleTypeChip_trailer")->isChecked());
    ASSERT_TRUE(toStep(stepper, 1));
    // The stored make is shown as text and completes the step; no model, year or operator until
    // a make is chosen from the list.
    ASSERT_TRUE(eventually([&] { return stepper->findChild<QLineEdit*>(u"vehicleMakeField"_qs) != nullptr; }));
    // The make was not set in this test, so it is the one the fixture's vehicle brings along.
    EXPECT_EQ(child<QLineEdit>(stepper, "vehicleMakeField")->text(), u"Volvo"_qs);
    EXPECT_EQ(stepper->findChild<QWidget*>(u"vehicleYearField"_qs), nullptr);
    EXPECT_TRUE(stepper->page()->forwardButton()->isEnabled());
    ASSERT_TRUE(toStep(stepper, 2));
    // A custom trailer: dimensions without the height above the front axle, all four weights.
    ASSERT_TRUE(eventually([&] { return stepper->findChild<QWidget*>(u"vehicleDimensionsCard"_qs) != nullptr; }));
    EXPECT_EQ(stepper->findChild<QWidget*>(u"vehicleHeightAboveFrontAxleField"_qs), nullptr);
    // 390 is the height set at the top of the test; the other two numbers were left as the fixture
    // gives them.
    EXPECT_EQ(child<QLabel>(stepper, "vehicleDimensionsCardSubtitle")->text(), u"390 x 850 x 250"_qs);
    EXPECT_NE(stepper->findChild<QWidget*>(u"vehicleTechnicalWeightField"_qs), nullptr);
    EXPECT_EQ(stepper->findChild<QWidget*>(u"vehicleEmissionField"_qs), nullptr) << "no emission class for a trailer";
    auto* height = child<QLineEdit>(stepper, "vehicleHeightField");
    height->clear();
    // The blank and the letter are refused one by one while the digits stay. The 12 is left in the
    // field on purpose: it is the height expected in the database at the end.
    QTest::keyClicks(height, u"12 a"_qs);
    EXPECT_EQ(height->text(), u"12"_qs) << "only digits";

    // A plate another vehicle has: the failure is shown and the editor stays on the last step.
    stepper->page()->backButton()->click();
    ASSERT_TRUE(eventually([&] { return stepper->state().step == 1; }));
    stepper->page()->backButton()->click();
    ASSERT_TRUE(eventually([&] { return stepper->state().step == 0 && stepper->findChild<QLineEdit*>(u"vehiclePlateField"_qs); }));
    auto* plate = child<QLineEdit>(stepper, "vehiclePlateField");
    plate->selectAll();
    QTest::keyClicks(plate, u"CB 1000 KX"_qs);
    ASSERT_TRUE(toStep(stepper, 2));
    QTest::mouseClick(stepper->page()->forwardButton(), Qt::LeftButton);
    // Reaching the last step does not reveal the clash; only the save does, so the test waits for
    // its message.
    ASSERT_TRUE(eventually([&] { return messages->currentText().startsWith(u"Error: "_qs); }));
    EXPECT_TRUE(messages->currentText().contains(u"already exists in your fleet"_qs)) << messages->currentText().toStdString();
    EXPECT_EQ(stepper->state().step, 2);
    // The editor must be free again after the failure, otherwise the second save below could not
    // be started.
    EXPECT_FALSE(stepper->isBusy());
    // Removes the error so that the text read after the second save is that save's own message.
    messages->dismissCurrent();

    // The old pointer is dropped before the steps change and fetched again on the first step, so
    // the test does not depend on the earlier field outliving the walk.
    plate = nullptr;
    stepper->page()->backButton()->click();
    ASSERT_TRUE(eventually([&] { return stepper->state().step == 1; }));
    stepper->page()->backButton()->click();
    ASSERT_TRUE(eventually([&] { return stepper->state().step == 0 && stepper->findChild<QLineEdit*>(u"vehiclePlateField"_qs); }));
    plate = child<QLineEdit>(stepper, "vehiclePlateField");
    plate->selectAll();
    // A plate no other vehicle has, so the same editor can now save without being opened again.
    QTest::keyClicks(plate, u"PB 5001 AA"_qs);
    ASSERT_TRUE(toStep(stepper, 2));
    QTest::mouseClick(stepper->page()->forwardButton(), Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return router.currentLocation() == u"/transport/fleet"_qs; }));
    EXPECT_EQ(messages->currentText(), u"Vehicle updated successfully"_qs);
    // Height 12 was typed before the failed save, so finding it stored shows that the failure and
    // the walk back lost nothing. The year field was never shown, as no make was picked from the
    // list, and the year must still come through the update. This is the last statement, so the
    // helper needs no wrapper to stop the test.
    expectStoredTruck("id = $1", id,
        {{"plate_number", "PB 5001 AA"}, {"vehicle_type", "trailer"}, {"year", "2020", "the stored year is kept"},
            {"height_cm", "12"}, {"vehicle_profile", "custom"}});
}

} // namespace
} // namespace fleettest
} // namespace quorvane
