// The wide vehicle form on the offscreen platform against the real local backend, driven by object
// name: a trimmed plate saved, a blank one and a duplicate refused, the catalogue's makes and models
// with their fallbacks, a stored trailer edited with trailer presets; the assignment panel saving a
// truck's trailer and driver together. The form and the panel are pictured in both themes and both
// languages.

#include "core/runtime/AppErrors.h"
#include "fleet/tests/FleetScreensFixture.h"
#include "fleet/ui/TechnicalSpecificationsSection.h"
#include "fleet/ui/TruckFormScreen.h"
#include "fleet/ui/VehicleFormSupport.h"
#include "people/api/PeopleProviders.h"

#include <QCompleter>
#include <QStyleOptionComboBox>

namespace quorvane {
namespace fleettest {
namespace {

// All saves here go through one form, so each refusal must leave it ready for the next try. The
// plate field goes from three blanks to a plate already taken to a good plate with blanks around
// it, and only the last one reaches the table.
TEST_F(FleetScreensTest, TheFormSavesATrimmedPlateAndRefusesBlankAndDuplicatePlates)
{
    // Stored before the form opens, so that typing the same plate later meets a vehicle that
    // already has it.
    runTask(trucks().createTruck(vehicle(u"CB 1000 KX"_qs)));
    // The second lambda tells when the page is ready to be pictured: the trailer picker's input
    // comes later than the rest of the form, and a picture taken before it would lack that field.
    picture(u"vehicle-form"_qs, [&] { return new TruckFormScreen(context(), VehicleFormOptions{}); },
        [](QWidget* page) { return page->findChild<QLineEdit*>(u"trailerPickerInput"_qs) != nullptr; });

    auto* form = show(new TruckFormScreen(context(), VehicleFormOptions{}));
    EXPECT_EQ(child<QPushButton>(form, "vehicleSaveButton")->text(), u"Add truck"_qs);
    // The operator list follows the live workers: one added while the form is open is offered.
    runTask(client->from(u"workers"_qs).insert(Json{{"name", "Maria Ilieva"}}).execute());
    // The new worker reaches the list through a stream, not through the insert call, so the check
    // waits for the name instead of reading the list once.
    auto* operators = child<QComboBox>(form, "vehicleOperatorField");
    EXPECT_TRUE(eventually([&] { return operators->findText(u"Maria Ilieva"_qs) >= 0; }));
    // The filled field's hint follows the form into another language.
    AppStrings::setScope(form->window(), Language::bulgarian);
    EXPECT_EQ(operators->lineEdit()->placeholderText(), u"Въведете за търсене на оператори..."_qs);
    // Its longer texts fit once the trailer field is there: the long trailer label wraps and leaves
    // the category its choice whole.
    auto* category = child<QComboBox>(form, "vehicleCategoryField");
    // The measuring below only means something with the trailer field in the layout, so a missing
    // field ends the test here.
    ASSERT_TRUE(eventually([&] { return form->findChild<QLineEdit*>(u"trailerPickerInput"_qs) != nullptr; }));
    EXPECT_TRUE(untilStill(window.get()));
    // Asks the style for the part of the combo box that holds text, without frame and arrow. The
    // width of the whole widget would be larger and could hide a cut-off choice.
    const auto choiceRoom = [category] {
        QStyleOptionComboBox option;
        // initFrom() copies only what every widget has, such as size, font and palette; the text
        // belongs to the combo box option and is set by hand.
        option.initFrom(category);
        option.currentText = category->currentText();
        return category->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, category).width();
    };
    // Equal widths still show the whole text, hence "at most" and not "less than".
    EXPECT_LE(category->fontMetrics().horizontalAdvance(category->currentText()), choiceRoom());
    // Back to English before the saves, because the refusal of the duplicate is compared with its
    // English words.
    AppStrings::setScope(form->window(), Language::english);
    EXPECT_EQ(operators->lineEdit()->placeholderText(), u"Type to search operators..."_qs);
    // Blanks alone count as no plate. They are typed as key presses, so a field that swallowed
    // them would end up just as empty and be refused the same way.
    QTest::keyClicks(child<QLineEdit>(form, "vehiclePlateField"), u"   "_qs);
    runTask(form->save());
    EXPECT_TRUE(child(form, "vehiclePlateError")->isVisible());

    // setText() replaces the three blanks instead of adding to them. This refusal is looked for in
    // the message area, while the blank plate was told at its field.
    child<QLineEdit>(form, "vehiclePlateField")->setText(u"CB 1000 KX"_qs);
    runTask(form->save());
    EXPECT_TRUE(messages->currentText().contains(u"already exists in your fleet"_qs)) << messages->currentText().toStdString();
    // Takes the refusal away so that it does not stay up during the save that is meant to succeed.
    messages->dismissCurrent();

    // Two blanks on either side; the row read at the end must hold the plate without them.
    child<QLineEdit>(form, "vehiclePlateField")->setText(u"  CB 7777 AA  "_qs);
    child<QLineEdit>(form, "vehicleMakeField")->setText(u"DAF"_qs);
    auto* technical = form->findChild<TechnicalSpecificationsSection*>();
    // The section is opened first so that the type card is on screen for the mouse click that
    // follows.
    technical->setExpanded(true);
    QTest::mouseClick(child<QWidget>(technical, "vehicleTypeCard_EUR_TRUCK_40T"), Qt::LeftButton);
    // The preset fills the field at the click, before any save.
    EXPECT_EQ(child<QLineEdit>(form, "vehicleTotalWeightField")->text(), u"40000"_qs);
    runTask(form->save());
    // The pattern has no wildcard in front, so a plate stored with its leading blanks would not be
    // found at all, and the exact comparison catches trailing ones. The axle count is stored as a
    // word, "five", not as a number.
    expectStoredTruck("company_id = $1 and plate_number like 'CB 7777%'", companyId,
        {{"plate_number", "CB 7777 AA"}, {"total_permitted_weight_kg", "40000"}, {"axle_count", "five"},
            {"vehicle_profile", "EUR_TRUCK_40T"}});
}

// Takes the three sources of models in turn: DAF has models in the catalogue, Mercedes-Benz falls
// back to the built-in list, and Tatra has neither and keeps the free text field.
TEST_F(FleetScreensTest, TheFormOffersTheCatalogueMakesAndModelsWithTheirFallbacks)
{
    auto* form = show(new TruckFormScreen(context(), VehicleFormOptions{}));
    auto* category = child<QComboBox>(form, "vehicleCategoryField");
    // Picked by the key stored with the entry, not by its visible text, so the choice does not
    // depend on the language.
    category->setCurrentIndex(category->findData(u"truck"_qs));
    auto* make = child<QLineEdit>(form, "vehicleMakeField");
    // The makes are offered through the completer of the text field, so its string list is what
    // the user would see. It is filled once the catalogue has answered, which the next line waits
    // for.
    auto* completions = qobject_cast<QStringListModel*>(make->completer()->model());
    ASSERT_TRUE(eventually([&] { return completions->rowCount() > 0; }));
    EXPECT_EQ(completions->stringList(),
        (QStringList{u"DAF"_qs, u"Iveco"_qs, u"MAN"_qs, u"Mercedes-Benz"_qs, u"Scania"_qs, u"Volvo"_qs}))
        << "both truck classes, one entry per name, by name";

    auto* models = child<QComboBox>(form, "vehicleModelChoice");
    auto* model = child<QLineEdit>(form, "vehicleModelField");
    // setText() does not emit editingFinished, which Qt sends on Return or when the field loses
    // focus. The form looks for models on that signal, so it is emitted by hand.
    const auto chooseMake = [&](const QString& text) {
        make->setText(text);
        emit make->editingFinished();
    };
    // Starts at 1 because entry 0 is the prompt to select a model, not a model.
    const auto offered = [&] {
        QStringList names;
        for (int i = 1; i < models->count(); ++i)
            names.append(models->itemText(i));
        return names;
    };
    // Written in small letters on purpose: the make must be found in the catalogue as "DAF"
    // whatever the case typed.
    chooseMake(u"daf"_qs);
    ASSERT_TRUE(eventually([&] { return models->isVisible(); }));
    EXPECT_EQ(offered(), (QStringList{u"CF"_qs, u"XF"_qs, u"XG"_qs, u"Other"_qs}));
    // The list is as tall as a list of its style, not squashed to the height of a text field.
    QCoreApplication::processEvents();
    EXPECT_GE(models->height(), models->sizeHint().height());
    // Changing the index from code does not emit activated, which Qt keeps for a choice made by
    // the user. The signal is emitted by hand wherever these tests pick a model.
    models->setCurrentIndex(models->findText(u"XF"_qs));
    emit models->activated(models->currentIndex());
    // The text field takes over the name chosen in the list, so both hold the same model.
    EXPECT_EQ(model->text(), u"XF"_qs);
    EXPECT_EQ(form->state().modelKey, u"XF"_qs) << "a model of the list is its own key";
    EXPECT_EQ(form->state().modelName, u"XF"_qs);

    // No models in the catalogue: the make's built-in list.
    chooseMake(u"MERCEDES-BENZ"_qs);
    // Visibility alone would not do here: the DAF list is still on screen from before and would
    // end the wait at once. Only "Actros" shows that the new make's models have arrived.
    ASSERT_TRUE(eventually([&] { return models->isVisible() && offered().contains(u"Actros"_qs); }));
    EXPECT_EQ(offered(), (QStringList{u"Actros"_qs, u"Atego"_qs, u"Axor"_qs, u"Arocs"_qs, u"Econic"_qs, u"Other"_qs}));
    // "Other" leaves the list for the user's own model.
    models->setCurrentIndex(models->count() - 1);
    emit models->activated(models->currentIndex());
    EXPECT_TRUE(model->isVisible());
    QCoreApplication::processEvents();
    EXPECT_GE(model->height(), model->sizeHint().height());
    // The earlier "XF" must not come back when the text field opens for the user's own model.
    EXPECT_TRUE(model->text().isEmpty());
    // Both must be unset for this to hold. "Other" is no model by itself, so key and name stay
    // without a value until something is typed.
    EXPECT_FALSE(form->state().modelKey || form->state().modelName);

    // Neither catalogue nor built-in models: free text.
    auto* other = show(new TruckFormScreen(context(), VehicleFormOptions{}));
    auto* otherCategory = child<QComboBox>(other, "vehicleCategoryField");
    otherCategory->setCurrentIndex(otherCategory->findData(u"truck"_qs));
    auto* otherMake = child<QLineEdit>(other, "vehicleMakeField");
    // A make that is in neither list, on a fresh form so that nothing chosen above has an effect.
    otherMake->setText(u"Tatra"_qs);
    emit otherMake->editingFinished();
    // Time for a list of models to replace the typed field: none may.
    QTest::qWait(100);
    // Checked only after the wait: a list that came late would slip past a check made straight
    // away.
    EXPECT_TRUE(child<QLineEdit>(other, "vehicleModelField")->isVisible());
    EXPECT_FALSE(child<QComboBox>(other, "vehicleModelChoice")->isVisible());
}

// Walks one form from category to year and tries to save after each step. Every early save must
// name the next thing to choose and write nothing, and the last one must write exactly one row.
TEST_F(FleetScreensTest, MakeModelAndYearShowOneAfterAnotherAndEachIsCheckedOnSave)
{
    auto* form = show(new TruckFormScreen(context(), VehicleFormOptions{}));
    auto* category = child<QComboBox>(form, "vehicleCategoryField");
    auto* make = child<QLineEdit>(form, "vehicleMakeField");
    auto* models = child<QComboBox>(form, "vehicleModelChoice");
    auto* year = child<QComboBox>(form, "vehicleYearField");
    const auto shown = [&](const char* name) { return child(form, name)->isVisible(); };
    // Reads the fleet back from the backend and collects every truck with this plate. A list is
    // returned, not the first hit, so that a row left behind by a refused save would show up as a
    // second entry.
    const auto stored = [&] {
        QList<Truck> found;
        for (const Truck& truck : runTask(trucks().fetchTrucks()))
            if (truck.plateNumber == u"CB 4242 AB")
                found.append(truck);
        return found;
    };
    EXPECT_FALSE(make->isVisible() || models->isVisible() || year->isVisible()) << "nothing to choose before a category";

    // The plate is filled first so that it cannot be the reason for a refusal; the make, the model
    // and the year are then the only things left to complain about.
    child<QLineEdit>(form, "vehiclePlateField")->setText(u"CB 4242 AB"_qs);
    category->setCurrentIndex(category->findData(u"truck"_qs));
    ASSERT_TRUE(eventually([&] { return make->isVisible(); }));
    EXPECT_FALSE(models->isVisible() || child(form, "vehicleModelField")->isVisible() || year->isVisible());
    runTask(form->save());
    EXPECT_TRUE(shown("vehicleMakeError"));
    EXPECT_EQ(child<QLabel>(form, "vehicleMakeError")->text(), u"Please select a brand"_qs);
    EXPECT_TRUE(stored().isEmpty());

    make->setText(u"DAF"_qs);
    emit make->editingFinished();
    // Looked at without waiting, so the message has to go while the signal is handled, not after
    // the models have loaded.
    EXPECT_FALSE(shown("vehicleMakeError")) << "the message goes with a new make";
    ASSERT_TRUE(eventually([&] { return models->isVisible(); }));
    // The list opens on its prompt, which is not a choice. That is why the save below is still
    // refused although the list is visible.
    EXPECT_EQ(models->itemText(0), u"Select the vehicle's model"_qs);
    EXPECT_FALSE(year->isVisible()) << "the year follows the model";
    runTask(form->save());
    EXPECT_EQ(child<QLabel>(form, "vehicleModelError")->text(), u"Please select a model"_qs);
    EXPECT_TRUE(shown("vehicleModelError"));
    EXPECT_TRUE(stored().isEmpty());

    models->setCurrentIndex(models->findText(u"XF"_qs));
    emit models->activated(models->currentIndex());
    EXPECT_FALSE(shown("vehicleModelError"));
    // Nothing is waited for here: the year must appear while the choice of the model is handled.
    ASSERT_TRUE(year->isVisible());
    runTask(form->save());
    EXPECT_TRUE(shown("vehicleYearError"));
    EXPECT_EQ(child<QLabel>(form, "vehicleYearError")->text(), u"Please select a year"_qs);
    EXPECT_TRUE(stored().isEmpty());

    // No activated signal follows, unlike with the model list: the change of index alone has to
    // clear the message and set the year.
    year->setCurrentIndex(year->findData(2020));
    EXPECT_FALSE(shown("vehicleYearError"));
    runTask(form->save());
    const auto row = stored();
    // Ends the test if there is no row, since the lines below read row[0]. One row also proves
    // that the three refused saves left none.
    ASSERT_EQ(row.size(), 1);
    EXPECT_EQ(row[0].make, u"DAF"_qs);
    EXPECT_EQ(row[0].model, u"XF"_qs);
    EXPECT_EQ(row[0].year, 2020);
}

// A trailer skips the model step, and the titles follow the category. The second half opens a car
// form whose list of makes cannot be loaded.
TEST_F(FleetScreensTest, ATrailerGoesFromMakeToYearAndAFailedMakeListIsTold)
{
    auto* form = show(new TruckFormScreen(context(), VehicleFormOptions{}));
    auto* category = child<QComboBox>(form, "vehicleCategoryField");
    auto* make = child<QLineEdit>(form, "vehicleMakeField");
    EXPECT_EQ(child<QLabel>(form, "vehicleFormTitle")->text(), u"Add new truck"_qs);
    category->setCurrentIndex(category->findData(u"trailer"_qs));
    ASSERT_TRUE(eventually([&] { return make->isVisible(); }));
    // The form is the trailer's own from the moment the category says so, in both languages.
    EXPECT_EQ(child<QLabel>(form, "vehicleFormTitle")->text(), u"Add new trailer"_qs);
    AppStrings::setScope(form->window(), Language::bulgarian);
    EXPECT_EQ(child<QLabel>(form, "vehicleFormTitle")->text(), u"Добавяне на ново ремарке"_qs);
    AppStrings::setScope(form->window(), Language::english);
    make->setText(u"Schmitz"_qs);
    emit make->editingFinished();
    // Expected right after the signal: with no models to look up there is nothing to wait for.
    EXPECT_TRUE(child(form, "vehicleYearField")->isVisible()) << "a trailer has no model";
    EXPECT_FALSE(child(form, "vehicleModelField")->isVisible() || child(form, "vehicleModelChoice")->isVisible());

    // Set before the car form is built and its category picked, so that its request for makes
    // already meets the failure.
    referenceData.failClass(u"Car"_qs);
    auto* car = show(new TruckFormScreen(context(), VehicleFormOptions{}));
    auto* carCategory = child<QComboBox>(car, "vehicleCategoryField");
    carCategory->setCurrentIndex(carCategory->findData(u"car"_qs));
    auto* failure = child<QLabel>(car, "vehicleMakesError");
    ASSERT_TRUE(eventually([&] { return failure->isVisible(); }));
    // Only the start is compared, since the rest is the reason given by the failing source.
    EXPECT_TRUE(failure->text().startsWith(u"Error loading makes: "_qs)) << failure->text().toStdString();
    EXPECT_FALSE(child(car, "vehicleMakeField")->isVisible()) << "the failure takes the field's place";
    EXPECT_FALSE(child(car, "vehicleYearField")->isVisible());
}

// Opens a stored trailer, changes only its technical preset and saves. A value the form cannot
// offer, here the year, has to survive that round trip.
TEST_F(FleetScreensTest, TheWideFormEditsAStoredTrailerWithTrailerPresetsAndKeepsWhatItDoesNotOffer)
{
    VehicleValues stored = vehicle(u"PB 6000 AA"_qs, u"trailer"_qs);
    stored.year = 1985; // older than any year the list offers
    const QString id = runTask(trucks().createTruck(stored)).id;
    auto* form = show(new TruckFormScreen(context(), editing(id)));
    // The stored values come after the form is shown; the fields are compared only once the
    // vehicle has been loaded.
    ASSERT_TRUE(eventually([&] { return form->state().loadedVehicle.has_value(); }));
    EXPECT_EQ(child<QLabel>(form, "vehicleFormTitle")->text(), u"Edit trailer"_qs);
    EXPECT_EQ(child<QLineEdit>(form, "vehiclePlateField")->text(), u"PB 6000 AA"_qs);
    EXPECT_EQ(child<QComboBox>(form, "vehicleCategoryField")->currentData().toString(), u"trailer"_qs);
    EXPECT_EQ(child<QLineEdit>(form, "vehicleMakeField")->text(), u"Volvo"_qs);
    EXPECT_FALSE(child<QComboBox>(form, "vehicleOperatorField")->isEnabled()) << "a trailer has no operator";
    EXPECT_EQ(child<QPushButton>(form, "vehicleSaveButton")->text(), u"Save Changes"_qs);

    auto* technical = form->findChild<TechnicalSpecificationsSection*>();
    technical->setExpanded(true);
    QTest::mouseClick(child<QWidget>(technical, "vehicleTypeCard_EUR_FLATBED"), Qt::LeftButton);
    runTask(form->save());
    // The year 1985 must come back unchanged although the list has no such entry. The other values
    // are those expected once the flatbed preset has been applied to a trailer.
    expectStoredTruck("id = $1", id,
        {{"vehicle_type", "trailer"}, {"year", "1985"}, {"height_cm", "150"}, {"height_above_front_axle_cm", "0"},
            {"axle_count", "three"}, {"technically_permitted_weight_kg", "27000"}, {"vehicle_profile", "EUR_FLATBED"}});
}

// Picks both connections before one single save, then looks at the result from three sides: the
// panel, the truck as fetched anew, and the assignment table.
TEST_F(FleetScreensTest, TheAssignmentPanelSavesTrailerAndDriverTogether)
{
    const Truck trailer = runTask(trucks().createTruck(vehicle(u"TR 1"_qs, u"trailer"_qs)));
    const Truck truck = runTask(trucks().createTruck(vehicle(u"T 1"_qs)));
    // select() with single() makes the insert answer with the new row as one object, so the
    // worker's id can be read from it.
    const Json worker = runTask(client->from(u"workers"_qs).insert(Json{{"name", "Ivan Petrov"}}).select(u"id"_qs).single().execute());
    const QString workerId = worker["id"].get<QString>();

    // Serves the pictures and the live panel alike. The button may not exist yet or may still be
    // disabled while the panel loads, so both are checked.
    auto ready = [](QWidget* page) {
        auto* save = page->findChild<QAbstractButton*>(u"assignmentSave"_qs);
        return save && save->isEnabled();
    };
    picture(u"truck-assignment-panel"_qs, [&] {
        auto* panel = new TruckAssignmentPanel(account(), truck.id, truck.plateNumber);
        // The panel is a dialog and would open as a window of its own; as a plain widget it is
        // laid into the page that holds it.
        panel->setWindowFlags(Qt::Widget);
        return panel;
    }, ready, QSize(480, 420));

    auto* panel = new TruckAssignmentPanel(account(), truck.id, truck.plateNumber);
    panel->setWindowFlags(Qt::Widget);
    show(panel);
    ASSERT_TRUE(eventually([&] { return ready(panel); }));
    // The texts it sets once follow the window into another language.
    AppStrings::setScope(window.get(), Language::bulgarian);
    EXPECT_TRUE(child<QLabel>(panel, "assignmentTitle")->text().contains(u"Управление на връзки"_qs));
    EXPECT_EQ(child<QPushButton>(panel, "assignmentCancel")->text(), u"Отказ"_qs);
    AppStrings::setScope(window.get(), Language::english);
    auto* trailers = child<QComboBox>(panel, "assignmentTrailer");
    // Trailer and driver are found by their ids, which the entries carry as data, so the visible
    // text does not matter.
    trailers->setCurrentIndex(trailers->findData(trailer.id));
    emit trailers->activated(trailers->currentIndex());
    auto* drivers = child<QComboBox>(panel, "assignmentDriver");
    drivers->setCurrentIndex(drivers->findData(workerId));
    emit drivers->activated(drivers->currentIndex());
    runTask(panel->saveChanges());
    EXPECT_EQ(panel->result(), QDialog::Accepted);
    const std::optional<Truck> saved = runTask(trucks().fetchTruck(truck.id));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->trailerPlateNumber, u"TR 1"_qs);
    EXPECT_EQ(saved->workerName, u"Ivan Petrov"_qs);
    // Counts only assignments that have not ended. The driver must be tied to the truck by exactly
    // one, so a doubled write would show as "2".
    EXPECT_EQ(seed.value(u"select count(*) from public.worker_truck_assignments where truck_id = $1 and effective_until is null"_qs,
                  nlohmann::json::array({truck.id.toStdString()})),
        u"1"_qs);
}

// A sign-out while the connections are saved: the write went through, yet the panel (still open)
// neither closes as saved nor says so, and touches nothing of the ended account once the answer
// comes.
TEST_F(FleetScreensTest, ConnectionsSavedAsTheAccountEndsLeaveThePanelOpen)
{
    const Truck trailer = runTask(trucks().createTruck(vehicle(u"TR 2"_qs, u"trailer"_qs)));
    const Truck truck = runTask(trucks().createTruck(vehicle(u"T 2"_qs)));
    auto* panel = new TruckAssignmentPanel(account(), truck.id, truck.plateNumber);
    panel->setWindowFlags(Qt::Widget);
    show(panel);
    ASSERT_TRUE(eventually([&] {
        auto* save = panel->findChild<QAbstractButton*>(u"assignmentSave"_qs);
        return save && save->isEnabled();
    }));
    // Only the trailer is changed, so one column of the truck is enough to tell afterwards whether
    // the write went through.
    auto* trailers = child<QComboBox>(panel, "assignmentTrailer");
    trailers->setCurrentIndex(trailers->findData(trailer.id));
    emit trailers->activated(trailers->currentIndex());
    // Starts the save, keeps back the answer to its update call and drops the session in between.
    // The panel thus gets its answer when the account it belongs to is already gone.
    const QString ended = heldAnswers.endWhileHeld({"POST", u"/rest/v1/rpc/update_truck_connections"_qs},
        [panel] { return testing::awaited(panel->saveChanges()); }, [this] { session->follow(std::nullopt); });
    EXPECT_EQ(ended, u"answered"_qs);
    EXPECT_EQ(session->container(), nullptr);
    EXPECT_NE(panel->result(), QDialog::Accepted);
    EXPECT_NE(messages->currentText(), u"Connections updated successfully"_qs);
    // Read through the seed connection, because the account's own access has ended. The new
    // trailer is in the row even though the panel reported nothing.
    EXPECT_EQ(seed.value(u"select trailer_id::text from public.trucks where id = $1"_qs,
                  nlohmann::json::array({truck.id.toStdString()})),
        trailer.id);
}

TEST_F(FleetScreensTest, TheOperatorFieldTypesAheadClearsAndTellsAFailedWorkerList)
{
    for (const char* name : {"Ivan Unev", "Maria Ilieva"})
        runTask(client->from(u"workers"_qs).insert(Json{{"name", name}}).execute());
    // Makes the stream of workers read again, so that the two names inserted above are in the list
    // the form gets.
    account().invalidate(workersStreamProvider);
    auto* form = show(new TruckFormScreen(context(), VehicleFormOptions{}));
    auto* operators = child<QComboBox>(form, "vehicleOperatorField");
    ASSERT_TRUE(eventually([&] { return operators->findText(u"Maria Ilieva"_qs) >= 0; }));
    // A combo box has a line edit only while it is editable; without one there is nothing to type
    // into and the rest of the test makes no sense.
    QLineEdit* input = operators->lineEdit();
    ASSERT_NE(input, nullptr);
    // The list does have an entry for "no operator", but the field shows no text for it. Otherwise
    // the hint could not be seen.
    EXPECT_EQ(input->text(), QString()) << "no operator yet: an empty field";
    EXPECT_EQ(input->placeholderText(), u"Type to search operators..."_qs);
    EXPECT_TRUE(input->isClearButtonEnabled());
    EXPECT_EQ(operators->itemText(0), u"Unassigned"_qs) << "first";

    // Typing offers the matching names; choosing one reports it; the clear button reports none.
    QTest::keyClicks(input, u"ili"_qs);
    QCompleter* completer = operators->completer();
    // "ili" stands inside "Maria Ilieva" and in another case, so the completer must match in the
    // middle of a name and ignore case. "Ivan Unev" does not contain it, which leaves one match.
    ASSERT_TRUE(eventually([&] { return completer->completionCount() == 1; }));
    EXPECT_EQ(completer->currentCompletion(), u"Maria Ilieva"_qs);
    const int maria = operators->findText(u"Maria Ilieva"_qs);
    operators->setCurrentIndex(maria);
    emit operators->activated(maria);
    EXPECT_TRUE(form->state().operatorId.has_value());
    EXPECT_EQ(form->state().operatorName, u"Maria Ilieva"_qs);
    // Emptying the text is enough to drop the operator; no entry of the list is activated for it.
    input->clear();
    EXPECT_FALSE(form->state().operatorId.has_value());

    // A failing list of workers: its error line in place of the field.
    account().set(workersStreamProvider,
        AsyncValue<QList<Worker>>::failure(std::make_exception_ptr(StateError(u"workers are down"_qs))));
    // The label is a child of the combo box itself, which is how it can take the place of the
    // field.
    auto* error = operators->findChild<QLabel*>(u"vehicleOperatorError"_qs);
    ASSERT_TRUE(eventually([&] { return error->isVisible(); }));
    EXPECT_EQ(error->text(), u"Error loading workers: workers are down"_qs);
    // From the failure straight back to loading: the error line must give way to the loading sign
    // and not stay beside it.
    account().set(workersStreamProvider, AsyncValue<QList<Worker>>::loading());
    ASSERT_TRUE(eventually([&] { return operators->findChild<QWidget*>(u"vehicleOperatorLoading"_qs)->isVisible(); }));
    EXPECT_FALSE(error->isVisible());
}

} // namespace
} // namespace fleettest
} // namespace quorvane
