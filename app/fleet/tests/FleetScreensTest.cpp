// The wide fleet screen on the offscreen platform against the real local backend, driven by object
// name: the list with search, selection and bulk delete, unavailable and overdue vehicles first
// and the maintenance filter; the operations snapshot read in chunks; the saved views; the stored
// section and layout. Each screen is pictured in both themes and both languages.

#include "core/runtime/BackgroundTask.h"
#include "domain/fleet/FleetLiveLists.h"
#include "fleet/logic/FleetFilters.h"
#include "fleet/logic/FleetFiltersController.h"
#include "fleet/logic/FleetOperations.h"
#include "fleet/logic/FleetSavedViews.h"
#include "fleet/logic/FleetViewPreferences.h"
#include "fleet/tests/FleetScreensFixture.h"

#include <QAction>
#include <QToolButton>

namespace quorvane {
namespace fleettest {
namespace {

// Drives the fleet screens by object name against a real local backend, where rows come either
// through the app's own calls or straight through SQL with seed. State such as search, selection,
// filters, section and layout lives in account providers, so the tests set or read those and
// compare them with what the widgets show. Data arrives asynchronously: a step that depends on it
// waits with eventually before the next one acts. Actions that stop to ask a question are started
// as owned tasks, the test answers the sheet or dialog, and a shared flag tells when the task has
// run to its end. The deletion tests run the same way for the wide and the narrow screen and end
// the account halfway.
TEST_F(FleetScreensTest, TheListSearchesSelectsAndDeletesInBulk)
{
    runTask(trucks().createTruck(vehicle(u"CB 1000 KX"_qs)));
    runTask(trucks().createTruck(vehicle(u"CB 2000 KX"_qs)));
    runTask(trucks().createTruck(vehicle(u"PB 3000 AA"_qs, u"trailer"_qs)));
    fixTheDay(testing::utc("2025-03-05T10:00:00Z"));

    picture(u"fleet-management"_qs, [&] { return new FleetManagementScreen(context()); },
        [](QWidget* page) { return shownRows(page, "truck_table") == 3; });

    auto* screen = show(new FleetManagementScreen(context()));
    ASSERT_TRUE(eventually([&] { return shownRows(screen, "truck_table") == 3; }));
    // The maintenance alerts button's icon follows a switch of theme (it kept the light primary).
    testing::inEveryThemeAndLanguage(screen->window(), [&](const QString& suffix) {
        // Handles the events pending after the switch of theme, so that the icon is sampled once
        // the button has reacted to it.
        QCoreApplication::processEvents();
        EXPECT_EQ(testing::iconInk(child<QPushButton>(screen, "fleetMaintenanceAlerts")->icon(), 18),
            themeOf(screen).scheme.primary.rgb())
            << qPrintable(suffix);
    });
    // The search also matches the vehicle id, so the text holds letters no UUID can contain: "cb"
    // found the trailer too whenever its random id happened to contain those two hex digits.
    QTest::keyClicks(child<QLineEdit>(screen, "fleetSearchField"), u"kx"_qs);
    // Typed in lower case, "kx" still matches "CB 1000 KX" and "CB 2000 KX"; "PB 3000 AA" drops
    // out, which takes the table from 3 rows to 2.
    ASSERT_TRUE(eventually([&] { return shownRows(screen, "truck_table") == 2; }));
    EXPECT_EQ(child<QLabel>(screen, "fleetVehicleCount")->text(), u"2 vehicles"_qs);

    auto* table = screen->findChild<GenericTable*>(u"truck_table"_qs);
    const QStringList shown = table->shownIds();
    table->setSelectedIds(QSet<QString>(shown.begin(), shown.end()));
    // Emitted by hand, so the test does not depend on setSelectedIds announcing the change itself.
    emit table->selectionChanged(table->selectedIds());
    ASSERT_TRUE(child(screen, "fleetSelectionBar")->isVisible());
    EXPECT_EQ(child<QLabel>(screen, "fleetSelectionCount")->text(), u"2 selected"_qs);
    // One of the two is gone already: only the other counts as deleted.
    const QString goneId = table->shownIds().first();
    // Removed behind the screen's back: the selection still holds both ids when the deletion
    // starts.
    seed.exec(u"delete from public.trucks where id = $1"_qs, nlohmann::json::array({goneId.toStdString()}));
    // Shared, not a plain local: a failed ASSERT returns from the test while the coroutine may
    // still be waiting, and its write must not land in a dead stack frame.
    auto done = std::make_shared<bool>(false);
    // deleteSelected waits for the confirmation sheet, so it is only started here; the test has to
    // stay free to press the button that lets it go on.
    startOwnedTask(screen, u"bulk"_qs, [screen, done]() -> QCoro::Task<void> {
        co_await screen->deleteSelected();
        *done = true;
    });
    ASSERT_TRUE(eventually([&] { return window->findChild<QWidget*>(u"confirmSheet"_qs) != nullptr; }));
    QTest::mouseClick(child<QAbstractButton>(window.get(), "confirmSheetConfirm"), Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return *done; }));
    EXPECT_EQ(messages->currentText(), u"Deleted 1 truck(s)"_qs) << "deleting a missing row changes nothing, so it is not counted";
    EXPECT_EQ(messages->currentTone(), MessageHost::Tone::success);
    // Three vehicles were created, one was removed by SQL and one by the screen: 3 - 1 - 1 leaves
    // the trailer, which the search had kept out of the selection.
    EXPECT_EQ(seed.value(u"select count(*) from public.trucks where company_id = $1"_qs,
                  nlohmann::json::array({companyId.toStdString()})),
        u"1"_qs);
    EXPECT_FALSE(child(screen, "fleetSelectionBar")->isVisible());
    EXPECT_TRUE(account().read(fleetSelectionProvider).isEmpty());

    // The selection lives in the account: a screen built anew shows it, a search change empties it.
    const QString kept = *seed.value(u"select id from public.trucks where company_id = $1"_qs,
        nlohmann::json::array({companyId.toStdString()}));
    // Set before the new screen exists, so the bar has to come from the value found when the
    // screen is built, not from a change it hears of later.
    account().set(fleetSelectionProvider, QSet<QString>{kept});
    auto* again = show(new FleetManagementScreen(context()));
    // The trailer left is hidden by the search "kx", yet the bar counts it.
    EXPECT_TRUE(child(again, "fleetSelectionBar")->isVisible());
    EXPECT_EQ(child<QLabel>(again, "fleetSelectionCount")->text(), u"1 selected"_qs);
    // Backspace leaves "k" in the field: a changed search is enough to empty the selection, it
    // need not be cleared.
    QTest::keyClick(child<QLineEdit>(again, "fleetSearchField"), Qt::Key_Backspace);
    EXPECT_TRUE(account().read(fleetSelectionProvider).isEmpty());
    EXPECT_FALSE(child(again, "fleetSelectionBar")->isVisible());
}

TEST_F(FleetScreensTest, TheListPutsUnavailableAndOverdueVehiclesFirstAndFiltersByMaintenance)
{
    // The default full-service plan falls due every 25,000 km: 30,000 km is overdue, 24,800 km due.
    storedTruck(u"AA 1"_qs, 1000);
    // Against the 25,000 km interval this one is 5,000 km past, the next has 200 km left, and the
    // vehicles at 1,000 km have 24,000 km to go and need nothing yet.
    storedTruck(u"BB 2"_qs, 30000);
    storedTruck(u"CC 3"_qs, 24800);
    const Truck broken = storedTruck(u"DD 4"_qs, 1000);
    runTask(trucks().createTruck(vehicle(u"EE 5"_qs, u"trailer"_qs)));
    // DD 4 has the same low reading as AA 1, so only this state can move it to the top of the
    // list.
    seed.exec(u"insert into public.fleet_vehicle_states (company_id, truck_id, state) values ($1, $2, 'out_of_service')"_qs,
        nlohmann::json::array({companyId.toStdString(), broken.id.toStdString()}));

    auto* screen = show(new FleetManagementScreen(context()));
    auto* table = screen->findChild<GenericTable*>(u"truck_table"_qs);
    // Turns the table's ids into plates. The outer loop runs over the shown ids, so the result
    // keeps the order on screen, and it stays empty until the stream has delivered its first list.
    const auto plates = [&] {
        QStringList shown;
        const QList<Truck>* all = account().read(fleetTrucksStreamProvider).valueOrNull();
        for (const QString& id : table->shownIds()) {
            for (const Truck& truck : all ? *all : QList<Truck>()) {
                if (truck.id == id)
                    shown.append(truck.plateNumber);
            }
        }
        return shown;
    };
    // Out of service comes first, then overdue, then due, then the vehicles that need nothing.
    const QStringList urgency{u"DD 4"_qs, u"BB 2"_qs, u"CC 3"_qs, u"AA 1"_qs, u"EE 5"_qs};
    EXPECT_TRUE(eventually([&] { return plates() == urgency; })) << plates().join(u", ").toStdString();

    FleetFiltersController& filters = account().read(fleetFiltersProvider);
    // Each filter below starts from a fresh object, and saving it replaces the one before; the
    // maintenance flag does not linger when the next is tried.
    FleetFilters maintenance;
    maintenance.maintenanceOnly = true;
    runTask(filters.save(maintenance));
    // DD 4 is missing although it heads the unfiltered list: being out of service does not count
    // as maintenance.
    EXPECT_TRUE(eventually([&] { return plates() == QStringList{u"BB 2"_qs, u"CC 3"_qs}; })) << plates().join(u", ").toStdString();
    FleetFilters due;
    due.fullServiceStatus = FleetFullServiceFilter::due;
    runTask(filters.save(due));
    // Due leaves out overdue: 24,800 km passes, 30,000 km does not.
    EXPECT_TRUE(eventually([&] { return plates() == QStringList{u"CC 3"_qs}; })) << plates().join(u", ").toStdString();
    FleetFilters unavailable;
    unavailable.availability = FleetAvailabilityFilter::unavailable;
    runTask(filters.save(unavailable));
    EXPECT_TRUE(eventually([&] { return plates() == QStringList{u"DD 4"_qs}; })) << plates().join(u", ").toStdString();
}

TEST_F(FleetScreensTest, TheOperationsSnapshotIsReadInChunksOfAHundredAndMerged)
{
    const nlohmann::json company = nlohmann::json::array({companyId.toStdString()});
    // generate_series includes both ends, so this makes 150 vehicles, more than one chunk of a
    // hundred can hold. The state given to each of them lets the merged size be checked exactly.
    seed.exec(u"insert into public.trucks (company_id, plate_number, vehicle_type) "
              "select $1, 'X ' || n, 'truck' from generate_series(1, 150) n"_qs, company);
    seed.exec(u"insert into public.fleet_vehicle_states (company_id, truck_id, state) "
              "select company_id, id, 'in_workshop' from public.trucks where company_id = $1"_qs, company);
    seed.exec(u"insert into public.fleet_defects (company_id, truck_id, summary, severity) "
              "select company_id, id, 'Leak', 'minor' from public.trucks where company_id = $1 and plate_number in ('X 1', 'X 150')"_qs,
        company);
    QStringList ids;
    // The query has no order, so nothing here may rely on which chunk a given vehicle falls into.
    for (const auto& row : seed.rows(u"select id from public.trucks where company_id = $1"_qs, company))
        ids.append(QString::fromStdString(row["id"].get<std::string>()));
    ids.append(ids.first()); // a repeated id is asked for once
    const FleetOperationsSnapshot snapshot = runTask(loadFleetOperationsSnapshot(*client, ids));
    // The list holds 151 ids, the repeated one at both its first and its last place. Cut as it
    // stands into 100 and 51, it would ask for that vehicle in both chunks, so 150 states also
    // show that the repeat was dropped before the cut.
    EXPECT_EQ(snapshot.states.size(), 150);
    EXPECT_EQ(snapshot.defects.size(), 2);
    EXPECT_EQ(fleetAvailabilityOf(snapshot, ids.first()), FleetAvailability::inWorkshop);
    // A vehicle without a state in the snapshot is reported as unknown, not as available.
    EXPECT_EQ(fleetAvailabilityOf(snapshot, u"00000000-0000-0000-0000-000000000000"_qs), FleetAvailability::unknown);
}

TEST_F(FleetScreensTest, SavedViewsAreNamedAppliedReplacedByNameAndDeleted)
{
    const auto views = [&] {
        const QList<FleetSavedView>* list = account().read(fleetSavedViewsProvider).valueOrNull();
        return list ? *list : QList<FleetSavedView>();
    };
    // Several dialogs of this name can exist in the window at once, so the visible one is looked
    // for instead of the first one found.
    const auto openDialog = [&]() -> QDialog* {
        for (QDialog* dialog : window->findChildren<QDialog*>(u"saveFleetViewDialog"_qs)) {
            if (dialog->isVisible())
                return dialog;
        }
        return nullptr;
    };
    // Saves a view as a user would: starts the menu's save, names the view in the dialog and
    // returns once the whole task has ended, not merely once the dialog has closed.
    const auto saveAs = [&](FleetSavedViewsMenu* menu, const QString& name) {
        auto done = std::make_shared<bool>(false);
        startOwnedTask(menu, u"save"_qs, [menu, done]() -> QCoro::Task<void> {
            co_await menu->choose(u"save"_qs);
            *done = true;
        });
        EXPECT_TRUE(eventually([&] { return openDialog() != nullptr; }));
        QDialog* dialog = openDialog(); // a closed one may linger until its deferred deletion
        child<QLineEdit>(dialog, "saveFleetViewName")->setText(name);
        QTest::mouseClick(child<QAbstractButton>(dialog, "saveFleetViewSave"), Qt::LeftButton);
        EXPECT_TRUE(eventually([&] { return *done; }));
    };

    // Pictures of the naming dialog.
    for (bool dark : {false, true}) {
        for (Language language : {Language::english, Language::bulgarian}) {
            auto* screen = show(new FleetManagementScreen(context()), dark, language);
            auto* menu = child<FleetSavedViewsMenu>(screen, "fleetSavedViewsButton");
            startOwnedTask(menu, u"save"_qs, [menu]() -> QCoro::Task<void> { co_await menu->choose(u"save"_qs); });
            ASSERT_TRUE(eventually([&] { return window->findChild<QDialog*>(u"saveFleetViewDialog"_qs) != nullptr; }));
            auto* dialog = window->findChild<QDialog*>(u"saveFleetViewDialog"_qs);
            child<QLineEdit>(dialog, "saveFleetViewName")->setText(u"Sofia trucks"_qs);
            EXPECT_TRUE(untilStill(dialog));
            EXPECT_TRUE(dialog->grab().save(QDir(screenshotDir()).filePath(
                QStringLiteral("fleet-save-view-%1-%2.png").arg(dark ? u"dark"_qs : u"light"_qs, language == Language::english ? u"en"_qs : u"bg"_qs))));
            // Rejecting ends the question without storing anything; the first real save below
            // counts on finding exactly one view.
            dialog->reject();
        }
    }

    auto* screen = show(new FleetManagementScreen(context()));
    auto* menu = child<FleetSavedViewsMenu>(screen, "fleetSavedViewsButton");
    // Search and filters are set in the account before the save, since the view is made from what
    // is current there and not from anything typed in the dialog.
    account().set(fleetSearchQueryProvider, u"kx"_qs);
    FleetFilters trucksOnly;
    trucksOnly.vehicleType = FleetVehicleFilter::trucks;
    runTask(account().read(fleetFiltersProvider).save(trucksOnly));
    // The spaces around the name are there to be trimmed, as the comparison with the stored name
    // shows.
    saveAs(menu, u"  Sofia trucks  "_qs);
    ASSERT_TRUE(eventually([&] { return views().size() == 1; }));
    // A copy, because its id is still needed after the view has been replaced: to compare with the
    // new one and to delete it.
    const FleetSavedView saved = views().first();
    EXPECT_EQ(saved.name, u"Sofia trucks"_qs);
    EXPECT_EQ(saved.search, u"kx"_qs);
    EXPECT_EQ(saved.filters, trucksOnly);

    menu->rebuild();
    QStringList values;
    for (QAction* action : menu->entries()->actions()) {
        if (!action->isSeparator())
            values.append(action->data().toString());
    }
    // Each entry's data is the very text that choose takes: a built-in view's name, a saved view's
    // id to apply it, "delete:" and the id to remove it, or "save".
    EXPECT_EQ(values, (QStringList{u"all"_qs, u"unavailable"_qs, u"maintenance"_qs, u"gps"_qs, u"unassigned"_qs, saved.id,
                          u"delete:"_qs + saved.id, u"save"_qs}));

    // Starts from another section, so that the move to the vehicles made by choosing a view can be
    // seen.
    account().set(fleetSectionProvider, FleetSection::overview);
    runTask(menu->choose(u"maintenance"_qs));
    EXPECT_EQ(account().read(fleetSearchQueryProvider), QString());
    FleetFilters maintenance;
    maintenance.maintenanceOnly = true;
    // A built-in view replaces the filters as a whole: the earlier restriction to trucks is gone,
    // not combined with the maintenance flag.
    EXPECT_EQ(account().read(fleetFiltersProvider).filters(), maintenance);
    EXPECT_EQ(account().read(fleetSectionProvider), FleetSection::vehicles);
    runTask(menu->choose(saved.id));
    EXPECT_EQ(account().read(fleetSearchQueryProvider), u"kx"_qs);
    EXPECT_EQ(account().read(fleetFiltersProvider).filters(), trucksOnly);

    // The same name in other letters replaces the view and keeps its id.
    runTask(account().read(fleetFiltersProvider).save(FleetFilters{}));
    saveAs(menu, u"SOFIA TRUCKS"_qs);
    // There was one view before this save too, so the size alone would pass at once; the new name
    // is what shows that the replacement has arrived.
    ASSERT_TRUE(eventually([&] { return views().size() == 1 && views().first().name == u"SOFIA TRUCKS"_qs; }));
    EXPECT_EQ(views().first().id, saved.id);
    runTask(menu->choose(u"delete:"_qs + saved.id));
    // views() is also empty while the list has no value, so the value itself must be present
    // before emptiness proves the deletion.
    EXPECT_TRUE(eventually([&] { return account().read(fleetSavedViewsProvider).valueOrNull() && views().isEmpty(); }));
}

// A sign-out while the naming dialog is open: the menu (still shown) saves nothing and reads
// nothing of the ended account once the name is given.
TEST_F(FleetScreensTest, AViewNamedAfterTheAccountEndedIsNotSaved)
{
    auto* screen = show(new QWidget());
    // The menu gets the account directly and sits on a plain widget, which keeps it alive and
    // visible when the account ends.
    auto* menu = new FleetSavedViewsMenu(&account(), screen);
    auto done = std::make_shared<bool>(false);
    startOwnedTask(menu, u"save"_qs, [menu, done]() -> QCoro::Task<void> {
        co_await menu->choose(u"save"_qs);
        *done = true;
    });
    ASSERT_TRUE(eventually([&] { return window->findChild<QDialog*>(u"saveFleetViewDialog"_qs) != nullptr; }));
    auto* dialog = window->findChild<QDialog*>(u"saveFleetViewDialog"_qs);
    // Ends the account while the save is suspended in the dialog; the task resumes only with the
    // click below, when the container is already gone.
    session->follow(std::nullopt);
    ASSERT_EQ(session->container(), nullptr);
    child<QLineEdit>(dialog, "saveFleetViewName")->setText(u"Sofia trucks"_qs);
    QTest::mouseClick(child<QAbstractButton>(dialog, "saveFleetViewSave"), Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return *done; }));
    // Goes through each stored key, so the check needs no knowledge of where views are kept; a
    // value that cannot be read as text counts as empty.
    for (const QString& key : preferences.keys())
        EXPECT_FALSE(preferences.readString(key).value_or(QString()).contains(u"Sofia trucks"_qs)) << key.toStdString();
}

// The vehicles' deletions of the wide and narrow screens, each started on two listed vehicles
// (the single one on the first), and the account ended while they wait.
enum class FleetDeletion { wideSelection, narrowSelection, narrowOne };

// Runs each test once per way of deleting; the parameter decides which screen is shown and which
// of its methods is called. ASSERT macros need a function that returns void, so startDeletion
// reports its end through the shared flag and not through a return value.
class FleetDeletionEndedTest : public FleetScreensTest, public ::testing::WithParamInterface<FleetDeletion> {
protected:
    // Shows the screen with both vehicles listed and starts the deletion; `done` once it ended.
    void startDeletion(const QList<Truck>& listed, const std::shared_ptr<bool>& done)
    {
        QSet<QString> ids;
        for (const Truck& truck : listed)
            ids.insert(truck.id);
        if (GetParam() == FleetDeletion::wideSelection) {
            // The selection is in the account before the screen is built, and the rows are awaited
            // before the deletion starts, so both vehicles are known by then.
            account().set(fleetSelectionProvider, ids);
            auto* screen = show(new FleetManagementScreen(context()));
            ASSERT_TRUE(eventually([&] { return shownRows(screen, "truck_table") == listed.size(); }));
            startOwnedTask(screen, u"delete"_qs, [screen, done]() -> QCoro::Task<void> {
                co_await screen->deleteSelected();
                *done = true;
            });
            return;
        }
        // The narrow screen keeps its selection in a provider of its own. For a single deletion it
        // stays unset, since deleteOne is given the id.
        if (GetParam() == FleetDeletion::narrowSelection)
            account().set(compactFleetSelectionProvider, ids);
        auto* screen = show(new CompactFleetScreen(context()), false, Language::english, QSize(420, 760));
        ASSERT_TRUE(eventually([&] {
            // Rows of the narrow list are found by plate number, so the deletion starts only when
            // each listed vehicle has its row.
            return std::all_of(listed.begin(), listed.end(), [&](const Truck& truck) {
                return screen->findChild<QWidget*>(u"fleetCompactRow_"_qs + truck.plateNumber) != nullptr;
            });
        }));
        // Copied out, as startDeletion returns while the coroutine still waits for its answer; it
        // must not refer to this function's locals.
        const QString first = listed.first().id;
        const bool one = GetParam() == FleetDeletion::narrowOne;
        startOwnedTask(screen, u"delete"_qs, [screen, done, one, first]() -> QCoro::Task<void> {
            if (one)
                co_await screen->deleteOne(first);
            else
                co_await screen->deleteSelected();
            *done = true;
        });
    }

    QList<Truck> twoVehicles()
    {
        // A braced list is evaluated from left to right, so CB 1000 KX is created first and is the
        // one that a single deletion takes.
        return {runTask(trucks().createTruck(vehicle(u"CB 1000 KX"_qs))), runTask(trucks().createTruck(vehicle(u"CB 2000 KX"_qs)))};
    }

    // A query without a value gives an empty text, which equals neither of the counts the tests
    // expect.
    QString vehiclesLeft()
    {
        return seed.value(u"select count(*) from public.trucks where company_id = $1"_qs,
            nlohmann::json::array({companyId.toStdString()})).value_or(QString());
    }

    void endTheAccount()
    {
        session->follow(std::nullopt);
        ASSERT_EQ(session->container(), nullptr);
    }
};

// A sign-out while the question is open: the screen (still shown) deletes nothing once it is
// answered.
TEST_P(FleetDeletionEndedTest, AQuestionAnsweredAfterTheAccountEndedDeletesNothing)
{
    const QList<Truck> listed = twoVehicles();
    auto done = std::make_shared<bool>(false);
    startDeletion(listed, done);
    ASSERT_TRUE(eventually([&] { return window->findChild<QWidget*>(u"confirmSheet"_qs) != nullptr; }));
    endTheAccount();
    QTest::mouseClick(child<QAbstractButton>(window.get(), "confirmSheetConfirm"), Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return *done; }));
    EXPECT_EQ(vehiclesLeft(), u"2"_qs);
    // The row count alone would also hold if a deletion had been sent and turned down; this shows
    // that none was sent.
    EXPECT_EQ(requests->counts.value("DELETE /rest/v1/trucks"), 0);
}

// A sign-out while the first deletion waits for its answer: that one was made, yet the screen
// asks for no other and touches nothing of the ended account once the answer comes.
TEST_P(FleetDeletionEndedTest, ADeletionAnsweredAfterTheAccountEndedGoesNoFurther)
{
    const QList<Truck> listed = twoVehicles();
    auto done = std::make_shared<bool>(false);
    startDeletion(listed, done);
    ASSERT_TRUE(eventually([&] { return window->findChild<QWidget*>(u"confirmSheet"_qs) != nullptr; }));
    const std::shared_ptr<testing::HeldHttpClient>& http = heldAnswers.http();
    // Read before the click, this is the number the next request will get: with 7 sent so far,
    // numbered 0 to 6, the deletion is number 7.
    const int turn = http->sent;
    // Must be in place before the click, or the answer could reach the screen before the account
    // ends.
    heldAnswers.hold({"DELETE", u"/rest/v1/trucks"_qs});
    QTest::mouseClick(child<QAbstractButton>(window.get(), "confirmSheetConfirm"), Qt::LeftButton);
    // From here the backend has carried out the deletion, but the screen has not yet heard of it.
    ASSERT_TRUE(eventually([&] { return http->answered.contains(turn); }));
    endTheAccount();
    // Holding stops before the release, so a wrongly sent second deletion would run through and
    // show up in the counts below instead of hanging. As sent is now one above the deletion's
    // number, releaseBelow covers the held answer too.
    heldAnswers.holdNothing();
    http->releaseBelow(http->sent);
    ASSERT_TRUE(eventually([&] { return *done; }));
    EXPECT_EQ(http->sent, turn + 1) << "no deletion after the account ended";
    // Of the two vehicles only the one whose deletion was already under way is gone.
    EXPECT_EQ(vehiclesLeft(), u"1"_qs);
}

// Indexed by the enumerator's value, so the names must stay in the order of FleetDeletion and a
// new enumerator needs an entry here. GoogleTest accepts only letters, digits and underscores in
// such names, and each must be unique.
std::string fleetDeletionName(const ::testing::TestParamInfo<FleetDeletion>& info)
{
    const char* names[] = {"WideSelection", "NarrowSelection", "NarrowOne"};
    return names[int(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Screens, FleetDeletionEndedTest,
    ::testing::Values(FleetDeletion::wideSelection, FleetDeletion::narrowSelection, FleetDeletion::narrowOne), fleetDeletionName);

TEST_F(FleetScreensTest, TheSectionAndLayoutAreStoredAndTheOlderViewModeIsTakenOnce)
{
    // Stored before the host is built, because the older mode is looked at while the preferences
    // load; here 2 becomes the topology section with the table layout.
    preferences.values.insert(u"fleet_view_mode"_qs, 2);
    auto* host = show(new FleetScreenHost(context()));
    ASSERT_TRUE(eventually([&] { return account().read(fleetViewPreferencesProvider).isLoaded(); }));
    EXPECT_EQ(account().read(fleetSectionProvider), FleetSection::topology);
    // The section taken over is written under its own key as part of loading, without the user
    // choosing anything.
    EXPECT_EQ(preferences.values.value(u"fleet_selected_section"_qs).toString(), u"topology"_qs);
    EXPECT_EQ(account().read(fleetVehicleLayoutProvider), FleetVehicleLayout::table);
    // The table layout is in effect but not stored; a layout is written once it is set, as the
    // grid is below.
    EXPECT_FALSE(preferences.values.contains(u"fleet_vehicle_layout"_qs));
    EXPECT_TRUE(child<QAbstractButton>(host->current(), "fleetSection2")->isChecked());

    account().set(fleetVehicleLayoutProvider, FleetVehicleLayout::grid);
    account().set(fleetSectionProvider, FleetSection::vehicles);
    // Setting a provider returns before the preference is written, so both keys are awaited
    // together.
    EXPECT_TRUE(eventually([&] {
        return preferences.values.value(u"fleet_vehicle_layout"_qs).toString() == u"grid"
            && preferences.values.value(u"fleet_selected_section"_qs).toString() == u"vehicles";
    }));
}

} // namespace
} // namespace fleettest
} // namespace quorvane
