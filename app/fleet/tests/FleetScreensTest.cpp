// The fleet screens on the offscreen platform against the real local backend, driven by object
// name: the list with search, selection and bulk delete; the vehicle form with a trimmed plate, a
// refused blank one and a refused duplicate; the three-step editor of narrow windows; the card grid
// and the maintenance alerts; the assignment panel writing the driver history; the truck page
// adding, listing and deleting documents with their files. Each screen is pictured in both themes
// and both languages.

#include "core/data/FleetLiveLists.h"
#include "core/data/ServiceDue.h"
#include "core/runtime/BackgroundTask.h"
#include "fleet/logic/FleetFilters.h"
#include "fleet/logic/FleetFiltersController.h"
#include "fleet/logic/FleetOperations.h"
#include "fleet/logic/FleetSavedViews.h"
#include "fleet/logic/FleetViewPreferences.h"
#include "fleet/tests/FleetScreensFixture.h"
#include "fleet/ui/FleetSharedViews.h"
#include "fleet/ui/TechnicalSpecificationsSection.h"

#include "core/ui/CompactPageScaffold.h"
#include "fleet/logic/FleetVisibleList.h"
#include "fleet/ui/FleetMaintenanceAlertsDialog.h"
#include "fleet/ui/FleetVehicleGrid.h"
#include "fleet/ui/TruckFormScreen.h"
#include "fleet/ui/VehicleEditorStepper.h"

#include <QAction>
#include <QProgressBar>
#include <QScrollBar>
#include <QSignalSpy>
#include <QToolButton>

namespace quorvane {
namespace fleettest {
namespace {

TEST_F(FleetScreensTest, TheListSearchesSelectsAndDeletesInBulk)
{
    runTask(trucks().createTruck(vehicle(u"CB 1000 KX"_qs)));
    runTask(trucks().createTruck(vehicle(u"CB 2000 KX"_qs)));
    runTask(trucks().createTruck(vehicle(u"PB 3000 AA"_qs, u"trailer"_qs)));

    picture(u"fleet-management"_qs, [&] { return new FleetManagementScreen(context()); },
        [](QWidget* page) { return shownRows(page, "truck_table") == 3; });

    auto* screen = show(new FleetManagementScreen(context()));
    ASSERT_TRUE(eventually([&] { return shownRows(screen, "truck_table") == 3; }));
    // The search also matches the vehicle id, so the text holds letters no UUID can contain: "cb"
    // found the trailer too whenever its random id happened to contain those two hex digits.
    QTest::keyClicks(child<QLineEdit>(screen, "fleetSearchField"), u"kx"_qs);
    ASSERT_TRUE(eventually([&] { return shownRows(screen, "truck_table") == 2; }));
    EXPECT_EQ(child<QLabel>(screen, "fleetVehicleCount")->text(), u"2 vehicles"_qs);

    auto* table = screen->findChild<GenericTable*>(u"truck_table"_qs);
    const QStringList shown = table->shownIds();
    table->setSelectedIds(QSet<QString>(shown.begin(), shown.end()));
    emit table->selectionChanged(table->selectedIds());
    ASSERT_TRUE(child(screen, "fleetSelectionBar")->isVisible());
    EXPECT_EQ(child<QLabel>(screen, "fleetSelectionCount")->text(), u"2 selected"_qs);
    // One of the two is gone already: only the other counts as deleted.
    const QString goneId = table->shownIds().first();
    seed.exec(u"delete from public.trucks where id = $1"_qs, nlohmann::json::array({goneId.toStdString()}));
    auto done = std::make_shared<bool>(false);
    startOwnedTask(screen, u"bulk"_qs, [screen, done]() -> QCoro::Task<void> {
        co_await screen->deleteSelected();
        *done = true;
    });
    ASSERT_TRUE(eventually([&] { return window->findChild<QWidget*>(u"confirmSheet"_qs) != nullptr; }));
    QTest::mouseClick(child<QAbstractButton>(window.get(), "confirmSheetConfirm"), Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return *done; }));
    EXPECT_EQ(messages->currentText(), u"Deleted 1 truck(s)"_qs) << "deleting a missing row changes nothing, so it is not counted";
    EXPECT_EQ(messages->currentTone(), MessageHost::Tone::success);
    EXPECT_EQ(seed.value(u"select count(*) from public.trucks where company_id = $1"_qs,
                  nlohmann::json::array({companyId.toStdString()})),
        u"1"_qs);
    EXPECT_FALSE(child(screen, "fleetSelectionBar")->isVisible());
    EXPECT_TRUE(account().read(fleetSelectionProvider).isEmpty());

    // The selection lives in the account: a screen built anew shows it, a search change empties it.
    const QString kept = *seed.value(u"select id from public.trucks where company_id = $1"_qs,
        nlohmann::json::array({companyId.toStdString()}));
    account().set(fleetSelectionProvider, QSet<QString>{kept});
    auto* again = show(new FleetManagementScreen(context()));
    // The trailer left is hidden by the search "kx", yet the bar counts it.
    EXPECT_TRUE(child(again, "fleetSelectionBar")->isVisible());
    EXPECT_EQ(child<QLabel>(again, "fleetSelectionCount")->text(), u"1 selected"_qs);
    QTest::keyClick(child<QLineEdit>(again, "fleetSearchField"), Qt::Key_Backspace);
    EXPECT_TRUE(account().read(fleetSelectionProvider).isEmpty());
    EXPECT_FALSE(child(again, "fleetSelectionBar")->isVisible());
}

TEST_F(FleetScreensTest, TheListPutsUnavailableAndOverdueVehiclesFirstAndFiltersByMaintenance)
{
    // The default full-service plan falls due every 25,000 km: 30,000 km is overdue, 24,800 km due.
    const auto truckAt = [&](const QString& plate, double km) {
        VehicleValues values = vehicle(plate);
        values.mileage = km;
        return runTask(trucks().createTruck(values));
    };
    truckAt(u"AA 1"_qs, 1000);
    truckAt(u"BB 2"_qs, 30000);
    truckAt(u"CC 3"_qs, 24800);
    const Truck broken = truckAt(u"DD 4"_qs, 1000);
    runTask(trucks().createTruck(vehicle(u"EE 5"_qs, u"trailer"_qs)));
    seed.exec(u"insert into public.fleet_vehicle_states (company_id, truck_id, state) values ($1, $2, 'out_of_service')"_qs,
        nlohmann::json::array({companyId.toStdString(), broken.id.toStdString()}));

    auto* screen = show(new FleetManagementScreen(context()));
    auto* table = screen->findChild<GenericTable*>(u"truck_table"_qs);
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
    const QStringList urgency{u"DD 4"_qs, u"BB 2"_qs, u"CC 3"_qs, u"AA 1"_qs, u"EE 5"_qs};
    EXPECT_TRUE(eventually([&] { return plates() == urgency; })) << plates().join(u", ").toStdString();

    FleetFiltersController& filters = account().read(fleetFiltersProvider);
    FleetFilters maintenance;
    maintenance.maintenanceOnly = true;
    runTask(filters.save(maintenance));
    EXPECT_TRUE(eventually([&] { return plates() == QStringList{u"BB 2"_qs, u"CC 3"_qs}; })) << plates().join(u", ").toStdString();
    FleetFilters due;
    due.fullServiceStatus = FleetFullServiceFilter::due;
    runTask(filters.save(due));
    EXPECT_TRUE(eventually([&] { return plates() == QStringList{u"CC 3"_qs}; })) << plates().join(u", ").toStdString();
    FleetFilters unavailable;
    unavailable.availability = FleetAvailabilityFilter::unavailable;
    runTask(filters.save(unavailable));
    EXPECT_TRUE(eventually([&] { return plates() == QStringList{u"DD 4"_qs}; })) << plates().join(u", ").toStdString();
}

TEST_F(FleetScreensTest, TheOperationsSnapshotIsReadInChunksOfAHundredAndMerged)
{
    const nlohmann::json company = nlohmann::json::array({companyId.toStdString()});
    seed.exec(u"insert into public.trucks (company_id, plate_number, vehicle_type) "
              "select $1, 'X ' || n, 'truck' from generate_series(1, 150) n"_qs, company);
    seed.exec(u"insert into public.fleet_vehicle_states (company_id, truck_id, state) "
              "select company_id, id, 'in_workshop' from public.trucks where company_id = $1"_qs, company);
    seed.exec(u"insert into public.fleet_defects (company_id, truck_id, summary, severity) "
              "select company_id, id, 'Leak', 'minor' from public.trucks where company_id = $1 and plate_number in ('X 1', 'X 150')"_qs,
        company);
    QStringList ids;
    for (const auto& row : seed.rows(u"select id from public.trucks where company_id = $1"_qs, company))
        ids.append(QString::fromStdString(row["id"].get<std::string>()));
    ids.append(ids.first()); // a repeated id is asked for once
    const FleetOperationsSnapshot snapshot = runTask(loadFleetOperationsSnapshot(*client, ids));
    EXPECT_EQ(snapshot.states.size(), 150);
    EXPECT_EQ(snapshot.defects.size(), 2);
    EXPECT_EQ(fleetAvailabilityOf(snapshot, ids.first()), FleetAvailability::inWorkshop);
    EXPECT_EQ(fleetAvailabilityOf(snapshot, u"00000000-0000-0000-0000-000000000000"_qs), FleetAvailability::unknown);
}

TEST_F(FleetScreensTest, TheNarrowScreenSelectsByLongPressFiltersByChipsAndDeletes)
{
    runTask(trucks().createTruck(vehicle(u"CB 1000 KX"_qs)));
    VehicleValues overdue = vehicle(u"CB 2000 KX"_qs);
    overdue.mileage = 30000;
    runTask(trucks().createTruck(overdue));
    VehicleValues bareTrailer = vehicle(u"PB 3000 AA"_qs, u"trailer"_qs);
    bareTrailer.make.reset();
    bareTrailer.model.reset();
    runTask(trucks().createTruck(bareTrailer));
    const auto row = [](QWidget* page, const QString& plate) {
        return page->findChild<ListCard*>(u"fleetCompactRow_"_qs + plate);
    };
    const auto badgeShown = [&](QWidget* page) {
        ListCard* card = row(page, u"CB 2000 KX"_qs);
        return card && card->findChild<QLabel*>(u"fleetWarningBadge"_qs);
    };
    picture(u"fleet-compact"_qs, [&] { return new FleetScreenHost(context()); }, badgeShown, QSize(420, 760));

    auto* host = show(new FleetScreenHost(context()), false, Language::english, QSize(420, 760));
    ASSERT_TRUE(eventually([&] { return qobject_cast<CompactFleetScreen*>(host->current()) && badgeShown(host); }));
    auto* screen = qobject_cast<CompactFleetScreen*>(host->current());
    ListCard* trailerRow = row(screen, u"PB 3000 AA"_qs);
    EXPECT_EQ(trailerRow->findChild<QLabel*>(u"listCardSubtitle"_qs)->text(), u"Trailer"_qs);
    EXPECT_TRUE(child(screen, "fleetCompactAdd")->isVisible());

    emit row(screen, u"CB 1000 KX"_qs)->longPressed();
    EXPECT_TRUE(child(screen, "fleetCompactSelectionBar")->isVisible());
    EXPECT_FALSE(child(screen, "fleetCompactAdd")->isVisible()) << "no add button while selecting";
    emit row(screen, u"PB 3000 AA"_qs)->tapped(); // a tap now toggles instead of opening
    EXPECT_EQ(child<QLabel>(screen, "fleetCompactSelectionCount")->text(), u"2 selected"_qs);
    QTest::mouseClick(child<QAbstractButton>(screen, "fleetCompactSelectAll"), Qt::LeftButton);
    EXPECT_EQ(child<QLabel>(screen, "fleetCompactSelectionCount")->text(), u"3 selected"_qs);
    EXPECT_FALSE(child(screen, "fleetCompactSelectAll")->isEnabled());
    QTest::mouseClick(child<QAbstractButton>(screen, "fleetCompactSelectionClose"), Qt::LeftButton);
    EXPECT_FALSE(child(screen, "fleetCompactSelectionBar")->isVisible());

    // A chip removes only its own group.
    FleetFilters trucksOnly;
    trucksOnly.vehicleType = FleetVehicleFilter::trucks;
    runTask(account().read(fleetFiltersProvider).save(trucksOnly));
    ASSERT_TRUE(eventually([&] { return screen->findChild<QAbstractButton*>(u"fleetFilterChip_vehicleType"_qs) != nullptr; }));
    EXPECT_TRUE(eventually([&] { return row(screen, u"PB 3000 AA"_qs) == nullptr; }));
    EXPECT_EQ(child<QLabel>(screen, "fleetCompactCount")->text(), u"2"_qs);
    QTest::mouseClick(child<QAbstractButton>(screen, "fleetFilterChip_vehicleType"), Qt::LeftButton);
    EXPECT_TRUE(eventually([&] { return account().read(fleetFiltersProvider).filters() == FleetFilters{}; }));
    EXPECT_TRUE(eventually([&] { return row(screen, u"PB 3000 AA"_qs) != nullptr; }));

    // One selected vehicle is deleted with the single-vehicle question.
    emit row(screen, u"CB 1000 KX"_qs)->longPressed();
    auto done = std::make_shared<bool>(false);
    startOwnedTask(screen, u"bulk"_qs, [screen, done]() -> QCoro::Task<void> {
        co_await screen->deleteSelected();
        *done = true;
    });
    ASSERT_TRUE(eventually([&] { return window->findChild<QWidget*>(u"confirmSheet"_qs) != nullptr; }));
    EXPECT_TRUE(window->findChild<QWidget*>(u"confirmSheet"_qs)->findChild<QLabel*>() != nullptr);
    QTest::mouseClick(child<QAbstractButton>(window.get(), "confirmSheetConfirm"), Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return *done; }));
    EXPECT_EQ(seed.value(u"select count(*) from public.trucks where company_id = $1 and plate_number = 'CB 1000 KX'"_qs,
                  nlohmann::json::array({companyId.toStdString()})),
        u"0"_qs);
    EXPECT_FALSE(child(screen, "fleetCompactSelectionBar")->isVisible());

    // Widening the window brings the wide screen back on the same section. Each screen has its
    // own selection, kept in the account, so the narrow one finds its choice again.
    emit row(screen, u"CB 2000 KX"_qs)->longPressed();
    window->resize(1000, 760);
    EXPECT_TRUE(eventually([&] { return qobject_cast<FleetManagementScreen*>(host->current()) != nullptr; }));
    EXPECT_TRUE(child<QAbstractButton>(host->current(), "fleetSection1")->isChecked());
    EXPECT_TRUE(account().read(fleetSelectionProvider).isEmpty());
    EXPECT_FALSE(child(host->current(), "fleetSelectionBar")->isVisibleTo(host->current()));
    window->resize(420, 760);
    ASSERT_TRUE(eventually([&] {
        return qobject_cast<CompactFleetScreen*>(host->current()) && host->current()->isVisible() && badgeShown(host);
    }));
    screen = qobject_cast<CompactFleetScreen*>(host->current());
    EXPECT_EQ(child<QLabel>(screen, "fleetCompactSelectionCount")->text(), u"1 selected"_qs);
    EXPECT_TRUE(row(screen, u"CB 2000 KX"_qs)->isSelected());
    // Choosing another section empties it.
    QTest::mouseClick(child<QAbstractButton>(screen, "fleetCompactSection2"), Qt::LeftButton);
    EXPECT_TRUE(account().read(compactFleetSelectionProvider).isEmpty());
    QTest::mouseClick(child<QAbstractButton>(screen, "fleetCompactSection1"), Qt::LeftButton);
    EXPECT_FALSE(child(screen, "fleetCompactSelectionBar")->isVisible());
}

TEST_F(FleetScreensTest, TheNarrowScreenShowsItsEmptyAndNoResultsStates)
{
    account().set(fleetSectionProvider, FleetSection::vehicles);
    const auto shown = [](QWidget* page, const QString& name) {
        QWidget* part = page->findChild<QWidget*>(name);
        return part && part->isVisible();
    };
    picture(u"fleet-compact-empty"_qs, [&] { return new FleetScreenHost(context()); },
        [&](QWidget* page) { return shown(page, u"fleetEmptyState"_qs); }, QSize(420, 760));
    auto* host = show(new FleetScreenHost(context()), false, Language::english, QSize(420, 760));
    ASSERT_TRUE(eventually([&] { return shown(host, u"fleetEmptyState"_qs); }));
    EXPECT_EQ(child<QLabel>(host, "fleetEmptyStateTitle")->text(), u"No trucks yet"_qs);
    EXPECT_EQ(child<QAbstractButton>(host, "fleetEmptyStateAdd")->text(), u"Add Vehicle"_qs);

    // With vehicles that the search leaves out, the list gives way to the no-results state.
    runTask(trucks().createTruck(vehicle(u"CB 1000 KX"_qs)));
    account().set(fleetSearchQueryProvider, u"zzz"_qs);
    host = show(new FleetScreenHost(context()), false, Language::english, QSize(420, 760));
    ASSERT_TRUE(eventually([&] { return shown(host, u"noSearchResultsView"_qs); }));
    EXPECT_EQ(child<QLabel>(host, "noSearchResultsTitle")->text(), u"No results found"_qs);
    QLineEdit* search = child<QLineEdit>(host, "fleetSearchField");
    search->clear();
    EXPECT_TRUE(eventually([&] { return host->findChild<ListCard*>(u"fleetCompactRow_CB 1000 KX"_qs) != nullptr; }));
}

TEST_F(FleetScreensTest, BothScreensSearchThroughTheSameFieldWithTheirOwnHint)
{
    runTask(trucks().createTruck(vehicle(u"CB 1000 KX"_qs)));
    runTask(trucks().createTruck(vehicle(u"CB 2000 AB"_qs)));
    const auto compactRowShown = [](QWidget* page, const QString& plate) {
        auto* row = page->findChild<QWidget*>(u"fleetCompactRow_"_qs + plate);
        return row && row->isVisible();
    };
    account().set(fleetSearchQueryProvider, u"KX"_qs);
    picture(u"fleet-compact-search"_qs, [&] { return new FleetScreenHost(context()); },
        [&](QWidget* page) { return compactRowShown(page, u"CB 1000 KX"_qs) && !compactRowShown(page, u"CB 2000 AB"_qs); },
        QSize(420, 760));

    struct Case {
        const char* screen;
        QSize size;
        const char* english;
        const char* bulgarian;
    };
    const Case cases[] = {
        {"wide", QSize(1100, 720), "Search fleet (plate number, make, model, worker, etc.)",
            "Търсене във флота (номер, марка, модел, служител и др.)"},
        {"compact", QSize(420, 760), "Search", "Търсене"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        account().set(fleetSearchQueryProvider, QString());
        auto* host = show(new FleetScreenHost(context()), false, Language::english, c.size);
        const auto field = [&] { return host->findChild<FleetSearchField*>(); };
        ASSERT_TRUE(eventually([&] { return field() && field()->isVisible(); }));
        EXPECT_EQ(host->findChildren<FleetSearchField*>().size(), 1);
        EXPECT_EQ(field()->placeholderText(), QString::fromUtf8(c.english));
        QTest::keyClicks(field(), u"kx "_qs);
        EXPECT_EQ(account().read(fleetSearchQueryProvider), u"kx "_qs) << "every change at once, untrimmed";

        // A text set elsewhere comes into the field with the cursor at its end.
        field()->setCursorPosition(0);
        account().set(fleetSearchQueryProvider, u"CB 2000"_qs);
        EXPECT_EQ(field()->text(), u"CB 2000"_qs);
        EXPECT_EQ(field()->cursorPosition(), 7);

        auto* clear = field()->findChild<QAction*>(u"_q_qlineeditclearaction"_qs);
        ASSERT_NE(clear, nullptr);
        EXPECT_EQ(clear->toolTip(), u"Clear"_qs);
        QToolButton* clearButton = nullptr;
        for (QToolButton* button : field()->findChildren<QToolButton*>()) {
            if (button->defaultAction() == clear)
                clearButton = button;
        }
        ASSERT_NE(clearButton, nullptr);
        ASSERT_TRUE(eventually([&] { return clearButton->isVisible(); })) << "it follows a text";
        QTest::mouseClick(clearButton, Qt::LeftButton);
        EXPECT_TRUE(eventually([&] { return field()->text().isEmpty() && account().read(fleetSearchQueryProvider).isEmpty(); }));

        host = show(new FleetScreenHost(context()), false, Language::bulgarian, c.size);
        ASSERT_TRUE(eventually([&] { return field() && field()->isVisible(); }));
        EXPECT_EQ(field()->placeholderText(), QString::fromUtf8(c.bulgarian));
        EXPECT_EQ(field()->findChild<QAction*>(u"_q_qlineeditclearaction"_qs)->toolTip(), u"Изчисти"_qs);
    }
}

TEST_F(FleetScreensTest, SavedViewsAreNamedAppliedReplacedByNameAndDeleted)
{
    const auto views = [&] {
        const QList<FleetSavedView>* list = account().read(fleetSavedViewsProvider).valueOrNull();
        return list ? *list : QList<FleetSavedView>();
    };
    const auto openDialog = [&]() -> QDialog* {
        for (QDialog* dialog : window->findChildren<QDialog*>(u"saveFleetViewDialog"_qs)) {
            if (dialog->isVisible())
                return dialog;
        }
        return nullptr;
    };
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
            QTest::qWait(50);
            EXPECT_TRUE(dialog->grab().save(QDir(screenshotDir()).filePath(
                QStringLiteral("fleet-save-view-%1-%2.png").arg(dark ? u"dark"_qs : u"light"_qs, language == Language::english ? u"en"_qs : u"bg"_qs))));
            dialog->reject();
        }
    }

    auto* screen = show(new FleetManagementScreen(context()));
    auto* menu = child<FleetSavedViewsMenu>(screen, "fleetSavedViewsButton");
    account().set(fleetSearchQueryProvider, u"kx"_qs);
    FleetFilters trucksOnly;
    trucksOnly.vehicleType = FleetVehicleFilter::trucks;
    runTask(account().read(fleetFiltersProvider).save(trucksOnly));
    saveAs(menu, u"  Sofia trucks  "_qs);
    ASSERT_TRUE(eventually([&] { return views().size() == 1; }));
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
    EXPECT_EQ(values, (QStringList{u"all"_qs, u"unavailable"_qs, u"maintenance"_qs, u"gps"_qs, u"unassigned"_qs, saved.id,
                          u"delete:"_qs + saved.id, u"save"_qs}));

    account().set(fleetSectionProvider, FleetSection::overview);
    runTask(menu->choose(u"maintenance"_qs));
    EXPECT_EQ(account().read(fleetSearchQueryProvider), QString());
    FleetFilters maintenance;
    maintenance.maintenanceOnly = true;
    EXPECT_EQ(account().read(fleetFiltersProvider).filters(), maintenance);
    EXPECT_EQ(account().read(fleetSectionProvider), FleetSection::vehicles);
    runTask(menu->choose(saved.id));
    EXPECT_EQ(account().read(fleetSearchQueryProvider), u"kx"_qs);
    EXPECT_EQ(account().read(fleetFiltersProvider).filters(), trucksOnly);

    // The same name in other letters replaces the view and keeps its id.
    runTask(account().read(fleetFiltersProvider).save(FleetFilters{}));
    saveAs(menu, u"SOFIA TRUCKS"_qs);
    ASSERT_TRUE(eventually([&] { return views().size() == 1 && views().first().name == u"SOFIA TRUCKS"_qs; }));
    EXPECT_EQ(views().first().id, saved.id);
    runTask(menu->choose(u"delete:"_qs + saved.id));
    EXPECT_TRUE(eventually([&] { return account().read(fleetSavedViewsProvider).valueOrNull() && views().isEmpty(); }));
}

TEST_F(FleetScreensTest, TheFormSavesATrimmedPlateAndRefusesBlankAndDuplicatePlates)
{
    runTask(trucks().createTruck(vehicle(u"CB 1000 KX"_qs)));
    picture(u"vehicle-form"_qs, [&] { return new TruckFormScreen(context(), VehicleFormOptions{}); },
        [](QWidget* page) { return page->findChild<QLineEdit*>(u"trailerPickerInput"_qs) != nullptr; });

    auto* form = show(new TruckFormScreen(context(), VehicleFormOptions{}));
    EXPECT_EQ(child<QPushButton>(form, "vehicleSaveButton")->text(), u"Add truck"_qs);
    // The operator list follows the live workers: one added while the form is open is offered.
    runTask(client->from(u"workers"_qs).insert(Json{{"name", "Maria Ilieva"}}).execute());
    auto* operators = child<QComboBox>(form, "vehicleOperatorField");
    EXPECT_TRUE(eventually([&] { return operators->findText(u"Maria Ilieva"_qs) >= 0; }));
    QTest::keyClicks(child<QLineEdit>(form, "vehiclePlateField"), u"   "_qs);
    runTask(form->save());
    EXPECT_TRUE(child(form, "vehiclePlateError")->isVisible());

    child<QLineEdit>(form, "vehiclePlateField")->setText(u"CB 1000 KX"_qs);
    runTask(form->save());
    EXPECT_TRUE(messages->currentText().contains(u"already exists in your fleet"_qs)) << messages->currentText().toStdString();
    messages->dismissCurrent();

    child<QLineEdit>(form, "vehiclePlateField")->setText(u"  CB 7777 AA  "_qs);
    child<QLineEdit>(form, "vehicleMakeField")->setText(u"DAF"_qs);
    auto* technical = form->findChild<TechnicalSpecificationsSection*>();
    technical->setExpanded(true);
    QTest::mouseClick(child<QWidget>(technical, "vehicleTypeCard_EUR_TRUCK_40T"), Qt::LeftButton);
    EXPECT_EQ(child<QLineEdit>(form, "vehicleTotalWeightField")->text(), u"40000"_qs);
    runTask(form->save());
    const auto row = seed.rows(u"select plate_number, total_permitted_weight_kg, axle_count, vehicle_profile from public.trucks "
                               "where company_id = $1 and plate_number like 'CB 7777%'"_qs,
        nlohmann::json::array({companyId.toStdString()}));
    ASSERT_EQ(row.size(), 1u);
    EXPECT_EQ(row[0]["plate_number"].get<std::string>(), "CB 7777 AA");
    EXPECT_EQ(row[0]["total_permitted_weight_kg"].get<std::string>(), "40000");
    EXPECT_EQ(row[0]["axle_count"].get<std::string>(), "five");
    EXPECT_EQ(row[0]["vehicle_profile"].get<std::string>(), "EUR_TRUCK_40T");
}

TEST_F(FleetScreensTest, TheFormOffersTheCatalogueMakesAndModelsWithTheirFallbacks)
{
    auto* form = show(new TruckFormScreen(context(), VehicleFormOptions{}));
    auto* category = child<QComboBox>(form, "vehicleCategoryField");
    category->setCurrentIndex(category->findData(u"truck"_qs));
    auto* make = child<QLineEdit>(form, "vehicleMakeField");
    auto* completions = qobject_cast<QStringListModel*>(make->completer()->model());
    ASSERT_TRUE(eventually([&] { return completions->rowCount() > 0; }));
    EXPECT_EQ(completions->stringList(),
        (QStringList{u"DAF"_qs, u"Iveco"_qs, u"MAN"_qs, u"Mercedes-Benz"_qs, u"Scania"_qs, u"Volvo"_qs}))
        << "both truck classes, one entry per name, by name";

    auto* models = child<QComboBox>(form, "vehicleModelChoice");
    auto* model = child<QLineEdit>(form, "vehicleModelField");
    const auto chooseMake = [&](const QString& text) {
        make->setText(text);
        emit make->editingFinished();
    };
    const auto offered = [&] {
        QStringList names;
        for (int i = 1; i < models->count(); ++i)
            names.append(models->itemText(i));
        return names;
    };
    chooseMake(u"daf"_qs);
    ASSERT_TRUE(eventually([&] { return models->isVisible(); }));
    EXPECT_EQ(offered(), (QStringList{u"CF"_qs, u"XF"_qs, u"XG"_qs, u"Other"_qs}));
    models->setCurrentIndex(models->findText(u"XF"_qs));
    emit models->activated(models->currentIndex());
    EXPECT_EQ(model->text(), u"XF"_qs);
    EXPECT_EQ(form->state().modelKey, u"XF"_qs) << "a model of the list is its own key";
    EXPECT_EQ(form->state().modelName, u"XF"_qs);

    // No models in the catalogue: the make's built-in list.
    chooseMake(u"MERCEDES-BENZ"_qs);
    ASSERT_TRUE(eventually([&] { return models->isVisible() && offered().contains(u"Actros"_qs); }));
    EXPECT_EQ(offered(), (QStringList{u"Actros"_qs, u"Atego"_qs, u"Axor"_qs, u"Arocs"_qs, u"Econic"_qs, u"Other"_qs}));
    // "Other" leaves the list for the user's own model.
    models->setCurrentIndex(models->count() - 1);
    emit models->activated(models->currentIndex());
    EXPECT_TRUE(model->isVisible());
    EXPECT_TRUE(model->text().isEmpty());
    EXPECT_FALSE(form->state().modelKey || form->state().modelName);

    // Neither catalogue nor built-in models: free text.
    auto* other = show(new TruckFormScreen(context(), VehicleFormOptions{}));
    auto* otherCategory = child<QComboBox>(other, "vehicleCategoryField");
    otherCategory->setCurrentIndex(otherCategory->findData(u"truck"_qs));
    auto* otherMake = child<QLineEdit>(other, "vehicleMakeField");
    otherMake->setText(u"Tatra"_qs);
    emit otherMake->editingFinished();
    QTest::qWait(100);
    EXPECT_TRUE(child<QLineEdit>(other, "vehicleModelField")->isVisible());
    EXPECT_FALSE(child<QComboBox>(other, "vehicleModelChoice")->isVisible());
}

TEST_F(FleetScreensTest, TheWideFormEditsAStoredTrailerWithTrailerPresetsAndKeepsWhatItDoesNotOffer)
{
    VehicleValues stored = vehicle(u"PB 6000 AA"_qs, u"trailer"_qs);
    stored.year = 1985; // older than any year the list offers
    const QString id = runTask(trucks().createTruck(stored)).id;
    auto* form = show(new TruckFormScreen(context(), editing(id)));
    ASSERT_TRUE(eventually([&] { return form->state().loadedVehicle.has_value(); }));
    EXPECT_EQ(child<QLabel>(form, "vehicleFormTitle")->text(), u"Edit truck"_qs);
    EXPECT_EQ(child<QLineEdit>(form, "vehiclePlateField")->text(), u"PB 6000 AA"_qs);
    EXPECT_EQ(child<QComboBox>(form, "vehicleCategoryField")->currentData().toString(), u"trailer"_qs);
    EXPECT_EQ(child<QLineEdit>(form, "vehicleMakeField")->text(), u"Volvo"_qs);
    EXPECT_FALSE(child<QComboBox>(form, "vehicleOperatorField")->isEnabled()) << "a trailer has no operator";
    EXPECT_EQ(child<QPushButton>(form, "vehicleSaveButton")->text(), u"Save Changes"_qs);

    auto* technical = form->findChild<TechnicalSpecificationsSection*>();
    technical->setExpanded(true);
    QTest::mouseClick(child<QWidget>(technical, "vehicleTypeCard_EUR_FLATBED"), Qt::LeftButton);
    runTask(form->save());
    const auto row = seed.rows(u"select vehicle_type, year, height_cm, height_above_front_axle_cm, axle_count, "
                               "technically_permitted_weight_kg, vehicle_profile from public.trucks where id = $1"_qs,
        nlohmann::json::array({id.toStdString()}));
    ASSERT_EQ(row.size(), 1u);
    EXPECT_EQ(row[0]["vehicle_type"].get<std::string>(), "trailer");
    EXPECT_EQ(row[0]["year"].get<std::string>(), "1985");
    EXPECT_EQ(row[0]["height_cm"].get<std::string>(), "150");
    EXPECT_EQ(row[0]["height_above_front_axle_cm"].get<std::string>(), "0");
    EXPECT_EQ(row[0]["axle_count"].get<std::string>(), "three");
    EXPECT_EQ(row[0]["technically_permitted_weight_kg"].get<std::string>(), "27000");
    EXPECT_EQ(row[0]["vehicle_profile"].get<std::string>(), "EUR_FLATBED");
}

// The stepper the page shows below 600 px, its current step's page and section.
VehicleEditorStepper* stepperOf(VehicleFormPage* page)
{
    return qobject_cast<VehicleEditorStepper*>(page->current());
}

TEST_F(FleetScreensTest, TheNarrowFormWalksThreeStepsAndSavesTheVehicle)
{
    const auto onStep = [](QWidget* page, int step) {
        auto* form = qobject_cast<VehicleFormPage*>(page);
        VehicleEditorStepper* stepper = form ? stepperOf(form) : nullptr;
        return stepper && stepper->state().step == step && stepper->page() && stepper->page()->isVisible();
    };
    picture(u"vehicle-stepper-basic"_qs, [&] { return new VehicleFormPage(context(), VehicleFormOptions{}); },
        [&](QWidget* page) { return onStep(page, 0); }, QSize(420, 760));

    auto* page = show(new VehicleFormPage(context(), VehicleFormOptions{}), false, Language::english, QSize(599, 760));
    ASSERT_TRUE(eventually([&] { return stepperOf(page) != nullptr; })) << "599 px shows the stepper";
    VehicleEditorStepper* stepper = stepperOf(page);
    const auto forward = [&] { return stepper->page()->forwardButton(); };
    EXPECT_FALSE(forward()->isEnabled());
    QTest::keyClicks(child<QLineEdit>(stepper, "vehiclePlateField"), u"  "_qs);
    QTest::mouseClick(child<QAbstractButton>(stepper, "vehicleTypeChip_truck"), Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return child<QAbstractButton>(stepper, "vehicleTypeChip_truck")->isChecked(); }));
    EXPECT_FALSE(forward()->isEnabled()) << "a blank plate does not complete the step";
    QTest::keyClicks(child<QLineEdit>(stepper, "vehiclePlateField"), u"cb 4242 kx "_qs);
    EXPECT_EQ(stepper->state().plate, u"  CB 4242 KX "_qs) << "letters become capitals as they are typed";
    EXPECT_TRUE(forward()->isEnabled());
    // The chosen chip again clears the category.
    QTest::mouseClick(child<QAbstractButton>(stepper, "vehicleTypeChip_truck"), Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return !stepper->state().category && !forward()->isEnabled(); }));
    QTest::mouseClick(child<QAbstractButton>(stepper, "vehicleTypeChip_truck"), Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return forward()->isEnabled(); }));
    QTest::mouseClick(forward(), Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return onStep(page, 1); }));
    EXPECT_TRUE(stepper->page()->findChildren<QLabel*>().size() > 0);
    bool stepTwoText = false;
    for (QLabel* label : stepper->page()->findChildren<QLabel*>())
        stepTwoText = stepTwoText || label->text() == u"Step 2 of 3"_qs;
    EXPECT_TRUE(stepTwoText);
    EXPECT_FALSE(forward()->isEnabled()) << "no make yet";

    ASSERT_TRUE(eventually([&] { return stepper->findChild<QLineEdit*>(u"vehicleMakeField"_qs) != nullptr; }));
    emit child<QLineEdit>(stepper, "vehicleMakeField")->completer()->activated(u"DAF"_qs);
    ASSERT_TRUE(eventually([&] { return stepper->findChild<QComboBox*>(u"vehicleModelChoice"_qs) != nullptr
                                        && stepper->findChild<QComboBox*>(u"vehicleModelChoice"_qs)->isVisible(); }));
    auto* models = child<QComboBox>(stepper, "vehicleModelChoice");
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
    EXPECT_EQ(child<QProgressBar>(stepper->page(), "stepPageProgress")->value(), 3);
    EXPECT_EQ(forward()->text(), u"Add Vehicle"_qs);
    EXPECT_EQ(stepper->findChild<QWidget*>(u"vehicleDimensionsCard"_qs), nullptr) << "only the custom profile shows the numbers";
    QTest::mouseClick(child<QAbstractButton>(stepper, "vehiclePresetChip_EUR_TRUCK_40T"), Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return stepper->state().profileKey == u"EUR_TRUCK_40T"; }));
    // Back keeps the values.
    QTest::mouseClick(stepper->page()->backButton(), Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return onStep(page, 1); }));
    EXPECT_EQ(child<QLineEdit>(stepper, "vehicleMakeField")->text(), u"DAF"_qs);
    QTest::mouseClick(forward(), Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return onStep(page, 2); }));

    QTest::mouseClick(forward(), Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return router.currentLocation() == u"/transport/fleet"_qs; }));
    EXPECT_EQ(messages->currentText(), u"Vehicle added successfully"_qs);
    const auto row = seed.rows(u"select plate_number, vehicle_type, year, total_permitted_weight_kg, axle_count, vehicle_profile "
                               "from public.trucks where company_id = $1"_qs,
        nlohmann::json::array({companyId.toStdString()}));
    ASSERT_EQ(row.size(), 1u);
    EXPECT_EQ(row[0]["plate_number"].get<std::string>(), "CB 4242 KX");
    EXPECT_EQ(row[0]["vehicle_type"].get<std::string>(), "truck");
    EXPECT_EQ(row[0]["year"].get<std::string>(), "2019");
    EXPECT_EQ(row[0]["total_permitted_weight_kg"].get<std::string>(), "40000");
    EXPECT_EQ(row[0]["axle_count"].get<std::string>(), "five");
    EXPECT_EQ(row[0]["vehicle_profile"].get<std::string>(), "EUR_TRUCK_40T");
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
    stored.vehicleProfile = u"custom"_qs;
    stored.heightCm = 390;
    const QString id = runTask(trucks().createTruck(stored)).id;
    runTask(trucks().createTruck(vehicle(u"CB 1000 KX"_qs)));
    const auto loadedOnStep = [](QWidget* page, int step) {
        VehicleEditorStepper* stepper = stepperOf(qobject_cast<VehicleFormPage*>(page));
        return stepper && stepper->state().plate == u"PB 5000 AA" && stepper->state().step == step && stepper->page()->isVisible();
    };
    const auto toStep = [&](VehicleEditorStepper* stepper, int step) {
        while (stepper->state().step < step) {
            const int before = stepper->state().step;
            QTest::mouseClick(stepper->page()->forwardButton(), Qt::LeftButton);
            if (!eventually([&] { return stepper->state().step == before + 1 && stepper->page()->isVisible(); }))
                return false;
        }
        return true;
    };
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
    EXPECT_EQ(child<QLineEdit>(stepper, "vehicleMakeField")->text(), u"Volvo"_qs);
    EXPECT_EQ(stepper->findChild<QWidget*>(u"vehicleYearField"_qs), nullptr);
    EXPECT_TRUE(stepper->page()->forwardButton()->isEnabled());
    ASSERT_TRUE(toStep(stepper, 2));
    // A custom trailer: dimensions without the height above the front axle, all four weights.
    ASSERT_TRUE(eventually([&] { return stepper->findChild<QWidget*>(u"vehicleDimensionsCard"_qs) != nullptr; }));
    EXPECT_EQ(stepper->findChild<QWidget*>(u"vehicleHeightAboveFrontAxleField"_qs), nullptr);
    EXPECT_EQ(child<QLabel>(stepper, "vehicleDimensionsCardSubtitle")->text(), u"390 x 850 x 250"_qs);
    EXPECT_NE(stepper->findChild<QWidget*>(u"vehicleTechnicalWeightField"_qs), nullptr);
    EXPECT_EQ(stepper->findChild<QWidget*>(u"vehicleEmissionField"_qs), nullptr) << "no emission class for a trailer";
    auto* height = child<QLineEdit>(stepper, "vehicleHeightField");
    height->clear();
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
    ASSERT_TRUE(eventually([&] { return messages->currentText().startsWith(u"Error: "_qs); }));
    EXPECT_TRUE(messages->currentText().contains(u"already exists in your fleet"_qs)) << messages->currentText().toStdString();
    EXPECT_EQ(stepper->state().step, 2);
    EXPECT_FALSE(stepper->isBusy());
    messages->dismissCurrent();

    plate = nullptr;
    stepper->page()->backButton()->click();
    ASSERT_TRUE(eventually([&] { return stepper->state().step == 1; }));
    stepper->page()->backButton()->click();
    ASSERT_TRUE(eventually([&] { return stepper->state().step == 0 && stepper->findChild<QLineEdit*>(u"vehiclePlateField"_qs); }));
    plate = child<QLineEdit>(stepper, "vehiclePlateField");
    plate->selectAll();
    QTest::keyClicks(plate, u"PB 5001 AA"_qs);
    ASSERT_TRUE(toStep(stepper, 2));
    QTest::mouseClick(stepper->page()->forwardButton(), Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return router.currentLocation() == u"/transport/fleet"_qs; }));
    EXPECT_EQ(messages->currentText(), u"Vehicle updated successfully"_qs);
    const auto row = seed.rows(u"select plate_number, vehicle_type, year, height_cm, vehicle_profile from public.trucks where id = $1"_qs,
        nlohmann::json::array({id.toStdString()}));
    ASSERT_EQ(row.size(), 1u);
    EXPECT_EQ(row[0]["plate_number"].get<std::string>(), "PB 5001 AA");
    EXPECT_EQ(row[0]["vehicle_type"].get<std::string>(), "trailer");
    EXPECT_EQ(row[0]["year"].get<std::string>(), "2020") << "the stored year is kept";
    EXPECT_EQ(row[0]["height_cm"].get<std::string>(), "12");
    EXPECT_EQ(row[0]["vehicle_profile"].get<std::string>(), "custom");
}

TEST_F(FleetScreensTest, TheSectionAndLayoutAreStoredAndTheOlderViewModeIsTakenOnce)
{
    preferences.values.insert(u"fleet_view_mode"_qs, 2);
    auto* host = show(new FleetScreenHost(context()));
    ASSERT_TRUE(eventually([&] { return account().read(fleetViewPreferencesProvider).isLoaded(); }));
    EXPECT_EQ(account().read(fleetSectionProvider), FleetSection::topology);
    EXPECT_EQ(preferences.values.value(u"fleet_selected_section"_qs).toString(), u"topology"_qs);
    EXPECT_EQ(account().read(fleetVehicleLayoutProvider), FleetVehicleLayout::table);
    EXPECT_FALSE(preferences.values.contains(u"fleet_vehicle_layout"_qs));
    EXPECT_TRUE(child<QAbstractButton>(host->current(), "fleetSection2")->isChecked());

    account().set(fleetVehicleLayoutProvider, FleetVehicleLayout::grid);
    account().set(fleetSectionProvider, FleetSection::vehicles);
    EXPECT_TRUE(eventually([&] {
        return preferences.values.value(u"fleet_vehicle_layout"_qs).toString() == u"grid"
            && preferences.values.value(u"fleet_selected_section"_qs).toString() == u"vehicles";
    }));
}

// The default full-service plan falls due every 25,000 km: 30,000 km is overdue, 24,800 km due.
Truck truckAt(TrucksRepository& trucks, const QString& plate, double km)
{
    VehicleValues values;
    values.plateNumber = plate;
    values.make = u"Volvo"_qs;
    values.model = u"FH"_qs;
    values.mileage = km;
    return runTask(trucks.createTruck(values));
}

TEST_F(FleetScreensTest, TheGridShowsACardPerVehicleAndOpensItsPage)
{
    const Truck fine = truckAt(trucks(), u"AA 1"_qs, 1000);
    truckAt(trucks(), u"KX 2"_qs, 30000);
    runTask(trucks().createTruck(vehicle(u"EE 5"_qs, u"trailer"_qs)));
    account().set(fleetVehicleLayoutProvider, FleetVehicleLayout::grid);
    const auto card = [](QWidget* page, const char* plate) {
        return page->findChild<FleetVehicleCard*>(u"fleetVehicleCard_"_qs + QString::fromLatin1(plate));
    };
    const auto ready = [&](QWidget* page) {
        FleetVehicleCard* overdue = card(page, "KX 2");
        return page->findChildren<FleetVehicleCard*>().size() == 3 && overdue
            && overdue->findChild<QLabel*>(u"maintenance-alert"_qs) != nullptr;
    };
    picture(u"fleet-grid"_qs, [&] { return new FleetScreenHost(context()); }, ready);

    auto* host = show(new FleetScreenHost(context()));
    ASSERT_TRUE(eventually([&] { return ready(host); }));
    FleetVehicleCard* overdue = card(host, "KX 2");
    EXPECT_TRUE(child<QLabel>(overdue, "fleetCardWarningLine")->text().startsWith(u"Full Service: Overdue by 5000 km"_qs))
        << child<QLabel>(overdue, "fleetCardWarningLine")->text().toStdString();
    EXPECT_EQ(child<QLabel>(overdue, "fleetCardMileage")->text(), u"30000 km"_qs);
    EXPECT_NE(card(host, "AA 1")->findChild<QLabel*>(u"maintenance-ok"_qs), nullptr);
    FleetVehicleCard* trailer = card(host, "EE 5");
    EXPECT_NE(trailer->findChild<QLabel*>(u"fleetCardNeedsData"_qs), nullptr);
    EXPECT_EQ(trailer->findChild<QToolButton*>(), nullptr) << "no driver button on a trailer";
    EXPECT_NE(overdue->findChild<QToolButton*>(), nullptr);
    EXPECT_EQ(card(host, "AA 1")->height(), 295);

    QTest::mouseClick(card(host, "AA 1"), Qt::LeftButton, {}, QPoint(40, 200));
    EXPECT_EQ(router.currentLocation(), u"/transport/fleet/trucks/"_qs + fine.id);

    // The search narrows the cards as it narrows the table (letters no id holds); the switch goes
    // back to the table.
    account().set(fleetSearchQueryProvider, u"KX"_qs);
    EXPECT_TRUE(eventually([&] { return host->findChildren<FleetVehicleCard*>().size() == 1; }));
    QTest::mouseClick(child<QAbstractButton>(host, "fleetLayoutTable"), Qt::LeftButton);
    EXPECT_EQ(account().read(fleetVehicleLayoutProvider), FleetVehicleLayout::table);
    EXPECT_TRUE(eventually([&] { return host->findChild<GenericTable*>(u"truck_table"_qs)->isVisible(); }));
}

TEST_F(FleetScreensTest, TheGridMakesCardsOnlyForTheRowsInView)
{
    QList<Truck> many;
    for (int i = 0; i < 500; ++i) {
        Truck truck;
        truck.id = QString::number(i);
        truck.plateNumber = u"KX %1"_qs.arg(i);
        truck.vehicleType = u"trailer"_qs;
        many.append(truck);
    }
    auto* grid = show(new FleetVehicleGrid(nullptr, nullptr), false, Language::english, QSize(860, 700));
    grid->setVehicles(many, FleetListInputs{});
    ASSERT_TRUE(eventually([&] { return grid->cardCount() > 0; }));
    EXPECT_EQ(grid->vehicleCount(), 500);
    EXPECT_LE(grid->cardCount(), 15) << "three columns, the rows in view and one more";
    grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
    EXPECT_NE(grid->findChild<FleetVehicleCard*>(u"fleetVehicleCard_KX 499"_qs), nullptr);
    EXPECT_LE(grid->cardCount(), 15);
    EXPECT_EQ(grid->widget()->minimumHeight(), 167 * 295 + 166 * 12) << "the canvas is as tall as every row";
}

TEST_F(FleetScreensTest, MaintenanceAlertsOpenFromBothScreensAndPullToRefreshReadsAgain)
{
    truckAt(trucks(), u"AA 1"_qs, 1000);
    const Truck overdue = truckAt(trucks(), u"BB 2"_qs, 30000);
    const Truck due = truckAt(trucks(), u"CC 3"_qs, 24800);
    const auto listed = [](QWidget* root) {
        return root && root->findChild<QWidget*>(u"fleetAlertTruck_BB_2"_qs) && root->findChild<QWidget*>(u"fleetAlertTruck_CC_3"_qs);
    };

    // The wide screen's dialog, pictured on its own.
    for (bool dark : {false, true}) {
        for (Language language : {Language::english, Language::bulgarian}) {
            auto* screen = show(new FleetManagementScreen(context()), dark, language);
            QTest::mouseClick(child<QAbstractButton>(screen, "fleetMaintenanceAlerts"), Qt::LeftButton);
            QDialog* dialog = nullptr;
            ASSERT_TRUE(eventually([&] {
                dialog = window->findChild<QDialog*>(u"fleetAlertsDialog"_qs);
                return listed(dialog);
            }));
            QTest::qWait(50);
            EXPECT_TRUE(dialog->grab().save(QDir(screenshotDir()).filePath(QStringLiteral("fleet-alerts-dialog-%1-%2.png")
                                                                                .arg(dark ? u"dark"_qs : u"light"_qs,
                                                                                    language == Language::english ? u"en"_qs : u"bg"_qs))));
            dialog->reject();
        }
    }
    auto* screen = show(new FleetManagementScreen(context()));
    QTest::mouseClick(child<QAbstractButton>(screen, "fleetMaintenanceAlerts"), Qt::LeftButton);
    QPointer<QDialog> dialog;
    ASSERT_TRUE(eventually([&] {
        dialog = window->findChild<QDialog*>(u"fleetAlertsDialog"_qs);
        return listed(dialog);
    }));
    EXPECT_EQ(dialog->width(), 440);
    EXPECT_EQ(dialog->findChild<QWidget*>(u"fleetAlertTruck_AA_1"_qs), nullptr) << "a truck with nothing due is not an entry";
    QTest::mouseClick(dialog->findChild<QWidget*>(u"fleetAlertTruck_BB_2"_qs), Qt::LeftButton);
    EXPECT_TRUE(eventually([&] { return dialog.isNull() || !dialog->isVisible(); }));
    EXPECT_EQ(router.currentLocation(), u"/transport/fleet/trucks/"_qs + overdue.id + u"?section=history"_qs);

    // The narrow screen: the badge counts the trucks that need attention; the page fills the window.
    const auto badge = [](QWidget* page) {
        auto* label = page->findChild<QLabel*>(u"fleetCompactAlertsBadge"_qs);
        return label && label->isVisible() && label->text() == u"2";
    };
    picture(u"fleet-alerts-page"_qs,
        [&] {
            auto* host = new FleetScreenHost(context());
            return host;
        },
        [&](QWidget* page) {
            auto* host = qobject_cast<FleetScreenHost*>(page);
            if (!host || !qobject_cast<CompactFleetScreen*>(host->current()) || !badge(host))
                return false;
            if (!window->findChild<QDialog*>(u"fleetAlertsPage"_qs))
                child<QAbstractButton>(host, "fleetCompactAlerts")->click();
            return listed(window->findChild<QDialog*>(u"fleetAlertsPage"_qs));
        },
        QSize(420, 760));
    auto* host = show(new FleetScreenHost(context()), false, Language::english, QSize(420, 760));
    ASSERT_TRUE(eventually([&] { return qobject_cast<CompactFleetScreen*>(host->current()) && badge(host); }));
    auto* compact = qobject_cast<CompactFleetScreen*>(host->current());
    QTest::mouseClick(child<QAbstractButton>(compact, "fleetCompactAlerts"), Qt::LeftButton);
    QPointer<QDialog> page;
    ASSERT_TRUE(eventually([&] {
        page = window->findChild<QDialog*>(u"fleetAlertsPage"_qs);
        return listed(page);
    }));
    EXPECT_EQ(page->size(), window->size());
    QTest::mouseClick(page->findChild<QWidget*>(u"fleetAlertTruck_CC_3"_qs), Qt::LeftButton);
    EXPECT_TRUE(eventually([&] { return page.isNull() || !page->isVisible(); }));
    EXPECT_EQ(router.currentLocation(), u"/transport/fleet/trucks/"_qs + due.id);

    // Pull to refresh reads the vehicles and the maintenance rows again, but not on the overview.
    int reads = 0;
    const auto counting = account().listen(fleetMaintenanceRowsProvider, [&] { ++reads; });
    account().set(fleetSectionProvider, FleetSection::overview);
    runTask(compact->pullToRefresh());
    EXPECT_EQ(reads, 0);
    account().set(fleetSectionProvider, FleetSection::vehicles);
    QSignalSpy finished(compact->scaffold(), &CompactPageScaffold::refreshFinished);
    ASSERT_TRUE(compact->scaffold()->triggerRefresh());
    ASSERT_TRUE(eventually([&] { return finished.count() == 1; }));
    EXPECT_GE(reads, 1);
    EXPECT_FALSE(account().read(fleetTrucksStreamProvider).isLoading()) << "it ends with the next vehicle list";
}

TEST_F(FleetScreensTest, TheAssignmentPanelSavesTrailerAndDriverTogether)
{
    const Truck trailer = runTask(trucks().createTruck(vehicle(u"TR 1"_qs, u"trailer"_qs)));
    const Truck truck = runTask(trucks().createTruck(vehicle(u"T 1"_qs)));
    const Json worker = runTask(client->from(u"workers"_qs).insert(Json{{"name", "Ivan Petrov"}}).select(u"id"_qs).single().execute());
    const QString workerId = worker["id"].get<QString>();

    auto ready = [](QWidget* page) {
        auto* save = page->findChild<QAbstractButton*>(u"assignmentSave"_qs);
        return save && save->isEnabled();
    };
    picture(u"truck-assignment-panel"_qs, [&] {
        auto* panel = new TruckAssignmentPanel(account(), truck.id, truck.plateNumber);
        panel->setWindowFlags(Qt::Widget);
        return panel;
    }, ready, QSize(480, 420));

    auto* panel = new TruckAssignmentPanel(account(), truck.id, truck.plateNumber);
    panel->setWindowFlags(Qt::Widget);
    show(panel);
    ASSERT_TRUE(eventually([&] { return ready(panel); }));
    auto* trailers = child<QComboBox>(panel, "assignmentTrailer");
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
    EXPECT_EQ(seed.value(u"select count(*) from public.worker_truck_assignments where truck_id = $1 and effective_until is null"_qs,
                  nlohmann::json::array({truck.id.toStdString()})),
        u"1"_qs);
}

TEST_F(FleetScreensTest, DocumentsAreAddedPerFileListedOpenedAndDeleted)
{
    const Truck truck = runTask(trucks().createTruck(vehicle(u"CB 4242 AB"_qs)));
    testing::TempDir dir;
    const QString policy = dir.write(u"policy.pdf"_qs, "%PDF-1.4 policy");
    const QString photo = dir.write(u"photo.JPG"_qs, "\xff\xd8\xff photo");
    const QString empty = dir.write(u"empty.pdf"_qs, "");

    auto* page = show(new TruckDetailsScreen(context(), truck.id, u"documents"_qs));
    ASSERT_TRUE(eventually([&] {
        const auto* plate = page->findChild<QLabel*>(u"vehicleSummaryPlate"_qs);
        return plate && plate->text() == u"CB 4242 AB"_qs;
    }));

    auto* dialog = new TruckDocumentDialog(account(), truck.id, std::nullopt, std::nullopt, page);
    child<QComboBox>(dialog, "documentKind")->setCurrentIndex(2);
    EXPECT_TRUE(child(dialog, "documentCustomName")->isVisibleTo(dialog));
    chosenFiles = {policy};
    runTask(dialog->pickFiles());
    runTask(dialog->save());
    EXPECT_TRUE(child(dialog, "documentCustomNameError")->isVisibleTo(dialog));
    EXPECT_TRUE(child(dialog, "documentTitleError")->isVisibleTo(dialog)) << "one file needs a title";
    child<QComboBox>(dialog, "documentKind")->setCurrentIndex(0);
    EXPECT_FALSE(child(dialog, "documentCustomName")->isVisibleTo(dialog));
    chosenFiles = {policy, empty};
    runTask(dialog->pickFiles());
    child<QLineEdit>(dialog, "documentTitle")->setText(u"Insurance"_qs);
    runTask(dialog->save());
    EXPECT_TRUE(child<QLabel>(dialog, "documentError")->text().contains(u"empty.pdf"_qs)) << "an empty file is refused";
    EXPECT_EQ(seed.value(u"select count(*) from public.truck_documents where truck_id = $1"_qs, nlohmann::json::array({truck.id.toStdString()})),
        u"0"_qs);

    chosenFiles = {policy, photo};
    runTask(dialog->pickFiles());
    EXPECT_FALSE(child(dialog, "documentReminder")->isVisibleTo(dialog)) << "no reminder without a date";
    dialog->setExpiryDate(QDate(2027, 5, 1));
    EXPECT_TRUE(child(dialog, "documentReminder")->isVisibleTo(dialog));
    child<QLineEdit>(dialog, "documentReminder")->clear();
    runTask(dialog->save());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    delete dialog;
    ASSERT_TRUE(eventually([&] { return documentRows(page) == 2; }));
    const auto rows = seed.rows(u"select title, file_url, file_type, expiration_date::text as expiry, reminder_days_before "
                                "from public.truck_documents where truck_id = $1 order by title"_qs,
        nlohmann::json::array({truck.id.toStdString()}));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]["title"].get<std::string>(), "Insurance - photo");
    EXPECT_EQ(rows[0]["file_type"].get<std::string>(), "jpg");
    EXPECT_EQ(rows[0]["expiry"].get<std::string>(), "2027-05-01");
    EXPECT_EQ(rows[0]["reminder_days_before"].get<std::string>(), "30") << "an empty reminder saves 30";
    EXPECT_EQ(rows[1]["title"].get<std::string>(), "Insurance - policy");
    const QString reference = QString::fromStdString(rows[1]["file_url"].get<std::string>());
    EXPECT_TRUE(reference.startsWith(u"storage://truck_documents/"_qs + companyId + u'/' + truck.id + u'_'));
    EXPECT_TRUE(reference.endsWith(u".pdf"_qs));
    EXPECT_EQ(runTask(account().read(truckDocumentStorageProvider).download(reference)), QByteArray("%PDF-1.4 policy"));

    // The editor remembers the document it created last. The preview and the download read the
    // content through one cache, and only for the company's own documents.
    EXPECT_EQ(runTask(readFuture(account(), allTruckDocumentsProvider)).size(), 2);
    const std::optional<TruckDocument> last = account().read(truckDocumentEditorProvider).state().lastSaved;
    ASSERT_TRUE(last);
    EXPECT_EQ(last->title, u"Insurance - photo"_qs);
    EXPECT_EQ(runTask(readFuture(account(), truckDocumentBytesProvider(*last))), QByteArray("\xff\xd8\xff photo"));
    const auto bytesFailure = [&](const TruckDocument& document) {
        try {
            runTask(readFuture(account(), truckDocumentBytesProvider(document)));
        } catch (const std::exception& error) {
            return QString::fromUtf8(error.what());
        }
        return QString();
    };
    TruckDocument foreign = *last;
    foreign.companyId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    EXPECT_EQ(bytesFailure(foreign), u"Document company is not available"_qs);
    TruckDocument bare = *last;
    bare.fileUrl.reset();
    EXPECT_EQ(bytesFailure(bare), u"No attachment"_qs);

    const QString firstId = page->findChild<TruckDocumentsPanel*>()->shownIds().first();
    runTask(page->findChild<TruckDocumentsTab*>()->openDocument(firstId));
    ASSERT_EQ(opener->opened.size(), 1);
    EXPECT_TRUE(opener->opened[0].query().contains(u"token="_qs));

    picture(u"truck-details"_qs, [&] { return new TruckDetailsScreen(context(), truck.id, u"documents"_qs); },
        [](QWidget* p) { return documentRows(p) == 2; });
    picture(u"truck-document-dialog"_qs, [&] {
        auto* d = new TruckDocumentDialog(account(), truck.id, std::nullopt, u"Photos and documents"_qs);
        d->setWindowFlags(Qt::Widget);
        d->setExpiryDate(QDate(2027, 5, 1));
        return d;
    }, [](QWidget*) { return true; }, QSize(520, 640));

    page = show(new TruckDetailsScreen(context(), truck.id, u"documents"_qs));
    ASSERT_TRUE(eventually([&] { return documentRows(page) == 2; }));
    auto done = std::make_shared<bool>(false);
    auto* documents = page->findChild<TruckDocumentsTab*>();
    startOwnedTask(documents, u"delete"_qs, [documents, firstId, done]() -> QCoro::Task<void> {
        co_await documents->deleteDocument(firstId);
        *done = true;
    });
    ASSERT_TRUE(eventually([&] { return window->findChild<QWidget*>(u"confirmSheet"_qs) != nullptr; }));
    QTest::mouseClick(child<QAbstractButton>(window.get(), "confirmSheetConfirm"), Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return *done; }));
    ASSERT_TRUE(eventually([&] { return documentRows(page) == 1; }));
    // The company's list follows the editor's changes as the truck's does.
    const QList<TruckDocument> all = runTask(readFuture(account(), allTruckDocumentsProvider));
    ASSERT_EQ(all.size(), 1);
    EXPECT_NE(all[0].id, firstId);
}

TEST_F(FleetScreensTest, ThePreviewDrawsPdfsAndImagesAndShowsWhatItCannotDraw)
{
    const Truck truck = runTask(trucks().createTruck(vehicle(u"CB 5151 AB"_qs)));
    TruckDocumentEditor& editor = account().read(truckDocumentEditorProvider);
    const auto documentWith = [&](const QString& name, const QByteArray& content) {
        TruckDocumentValues values;
        values.title = name;
        values.expirationDate = QDate(2027, 3, 1);
        return runTask(editor.create(truck.id, values, PickedDocumentFile{name, content}));
    };
    QByteArray png;
    {
        QImage image(120, 60, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    QByteArray pdf;
    {
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        QPainter painter(&writer);
        painter.drawText(200, 200, u"Insurance policy, page 1"_qs);
        writer.newPage();
        painter.drawText(200, 200, u"Page 2"_qs);
    }
    const TruckDocument image = documentWith(u"scan.png"_qs, png);
    const TruckDocument policy = documentWith(u"policy.pdf"_qs, pdf);
    const TruckDocument broken = documentWith(u"broken.pdf"_qs, "%PDF-1.4 not really");
    const TruckDocument word = documentWith(u"contract.docx"_qs, "PK word");

    const auto preview = [&](const TruckDocument& document) {
        return new TruckDocumentPreview(&account(), document, false, [this] { opener->opened.append(QUrl(u"external:"_qs)); });
    };
    const auto message = [](QWidget* page) { return page->findChild<QLabel*>(u"truckDocumentPreviewMessage"_qs)->text(); };
    picture(u"truck-document-preview"_qs, [&] { return preview(policy); },
        [](QWidget* page) { return static_cast<TruckDocumentPreview*>(page)->pageCount() == 2; }, QSize(700, 640));

    auto* pdfPage = show(preview(policy), false, Language::english, QSize(700, 640));
    ASSERT_TRUE(eventually([&] { return pdfPage->pageCount() == 2; }));
    EXPECT_EQ(child<QLabel>(pdfPage, "truckDocumentPages")->text(), u"1 / 2"_qs);
    EXPECT_FALSE(child(pdfPage, "truckDocumentPrevious")->isEnabled());
    pdfPage->goToPage(2);
    EXPECT_EQ(child<QLabel>(pdfPage, "truckDocumentPages")->text(), u"2 / 2"_qs);
    EXPECT_FALSE(child(pdfPage, "truckDocumentNext")->isEnabled());
    EXPECT_TRUE(child(pdfPage, "truckDocumentPrevious")->isEnabled());
    runTask(pdfPage->download());
    ASSERT_EQ(opener->offeredFiles.size(), 1);
    EXPECT_TRUE(opener->offeredFiles.first().endsWith(u"/policy.pdf"_qs));
    QFile saved(opener->offeredFiles.first());
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), pdf);

    auto* imagePage = show(preview(image), false, Language::english, QSize(700, 640));
    ASSERT_TRUE(eventually([&] { return !child<QLabel>(imagePage, "truckDocumentImage")->pixmap().isNull(); }));
    imagePage->rotate();
    EXPECT_EQ(imagePage->quarterTurns(), 1);
    for (int i = 0; i < 10; ++i)
        imagePage->zoom(true);
    EXPECT_DOUBLE_EQ(imagePage->imageScale(), 8.0) << "zoom stops at 8";
    for (int i = 0; i < 20; ++i)
        imagePage->zoom(false);
    EXPECT_DOUBLE_EQ(imagePage->imageScale(), 1.0) << "and at 1";
    imagePage->fitPage();
    EXPECT_EQ(imagePage->quarterTurns(), 0);

    // A file that is no PDF at all: a message with Retry and Open externally, nothing fatal.
    auto* brokenPage = show(preview(broken), false, Language::english, QSize(700, 640));
    ASSERT_TRUE(eventually([&] { return message(brokenPage).startsWith(u"The document could not be displayed"_qs); }));
    EXPECT_TRUE(child(brokenPage, "truckDocumentRetry")->isVisible());
    EXPECT_TRUE(child(brokenPage, "truckDocumentOpenExternally")->isVisible());
    QTest::mouseClick(child<QAbstractButton>(brokenPage, "truckDocumentOpenExternally"), Qt::LeftButton);
    EXPECT_EQ(opener->opened.size(), 1);

    auto* wordPage = show(preview(word));
    EXPECT_TRUE(message(wordPage).startsWith(u"Preview is not available for this file type"_qs));
    EXPECT_FALSE(child(wordPage, "truckDocumentRetry")->isVisible());
    EXPECT_FALSE(child(wordPage, "truckDocumentZoomIn")->isVisible()) << "no tool bar without a preview";
}

TEST_F(FleetScreensTest, TheTruckPageAndTheOverviewShowAvailabilityDefectsAndRepairs)
{
    const Truck broken = runTask(trucks().createTruck(vehicle(u"CB 7001 AB"_qs)));
    runTask(trucks().createTruck(vehicle(u"CB 7002 AB"_qs)));
    const nlohmann::json ids = nlohmann::json::array({companyId.toStdString(), broken.id.toStdString()});
    seed.exec(u"insert into public.fleet_vehicle_states (company_id, truck_id, state, reason) values ($1, $2, 'out_of_service', 'Gearbox')"_qs, ids);
    // The defect was reported with a photo of the truck's documents and one that is gone since.
    TruckDocumentValues photoValues;
    photoValues.title = u"Leak photo"_qs;
    const TruckDocument photo = runTask(account().read(truckDocumentEditorProvider)
            .create(broken.id, photoValues, PickedDocumentFile{u"leak.jpg"_qs, QByteArray("\xff\xd8\xff leak")}));
    seed.exec(u"insert into public.fleet_defects (company_id, truck_id, summary, severity, document_ids) "
              "values ($1, $2, 'Oil leak', 'critical', array[$3::uuid, gen_random_uuid()])"_qs,
        nlohmann::json::array({companyId.toStdString(), broken.id.toStdString(), photo.id.toStdString()}));
    seed.exec(u"insert into public.fleet_repair_jobs (company_id, truck_id, description, requires_approval, estimated_cost) "
              "values ($1, $2, 'Gearbox overhaul', true, 1250)"_qs, ids);
    seed.exec(u"insert into public.fleet_inspections (company_id, truck_id, passed, note, document_ids) "
              "values ($1, $2, false, 'Brakes worn', array[$3::uuid])"_qs,
        nlohmann::json::array({companyId.toStdString(), broken.id.toStdString(), photo.id.toStdString()}));
    // The reads of the company's active documents, not of one truck's (nor the writes).
    const auto companyDocumentReads = [&] {
        int reads = 0;
        for (const QUrl& url : requests->urls) {
            const QString query = url.query();
            reads += url.path().endsWith(u"/truck_documents"_qs) && query.contains(u"is_active=eq.true"_qs)
                    && !query.contains(u"truck_id"_qs)
                ? 1
                : 0;
        }
        return reads;
    };
    const auto evidenceLines = [](QWidget* page) {
        int lines = 0;
        for (QWidget* line : page->findChildren<QWidget*>(u"fleetPhotosAndDocuments"_qs))
            lines += line->isVisible() && line->findChild<QPushButton*>() ? 1 : 0;
        return lines;
    };
    requests->urls.clear();

    picture(u"truck-availability"_qs, [&] { return new TruckDetailsScreen(context(), broken.id); },
        [&](QWidget* page) { return evidenceLines(page) == 2; });
    auto* page = show(new TruckDetailsScreen(context(), broken.id));
    ASSERT_TRUE(eventually([&] { return evidenceLines(page) == 2; })) << "the inspection's line and the defect's";
    EXPECT_EQ(companyDocumentReads(), 1) << "five pages of two lines each share one read";
    EXPECT_EQ(child<QLabel>(page, "truckAvailabilityState")->text(), u"⚙ Out of service"_qs);
    EXPECT_EQ(child<QLabel>(page, "truckAvailabilityDefect")->text(), u"Critical · blocks dispatch · Oil leak"_qs);
    EXPECT_EQ(child<QLabel>(page, "truckAvailabilityRepair")->text(), u"Planned · Gearbox overhaul"_qs);
    EXPECT_TRUE(child<QLabel>(page, "truckAvailabilityInspection")->text().startsWith(u"Safety inspection: Failed · repair required"_qs));
    QStringList texts;
    for (QLabel* label : page->findChildren<QLabel*>())
        texts.append(label->text());
    EXPECT_TRUE(texts.contains(u"Awaiting budget approval"_qs));
    EXPECT_TRUE(texts.contains(u"Estimated Cost: €1250.00"_qs));
    ASSERT_TRUE(eventually([&] { return page->findChild<QPushButton*>(u"fleetEvidenceDocument_"_qs + photo.id) != nullptr; }));
    EXPECT_EQ(child<QPushButton>(page, ("fleetEvidenceDocument_" + photo.id.toStdString()).c_str())->text(), u"Leak photo"_qs);
    EXPECT_TRUE(page->findChild<QLabel*>(u"fleetEvidenceUnavailable"_qs) != nullptr) << "the second document cannot be found";
    QTest::mouseClick(child<QPushButton>(page, ("fleetEvidenceDocument_" + photo.id.toStdString()).c_str()), Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return opener->opened.size() == 1; }));
    EXPECT_TRUE(opener->opened[0].query().contains(u"token="_qs));

    // A document saved through the editor is read again, once, and both lines show it.
    photoValues.title = u"Leak photo, left side"_qs;
    runTask(account().read(truckDocumentEditorProvider).update(photo, photoValues, std::nullopt));
    const auto renamed = [&] {
        int shown = 0;
        for (QPushButton* button : page->findChildren<QPushButton*>(u"fleetEvidenceDocument_"_qs + photo.id))
            shown += button->isVisible() && button->text() == u"Leak photo, left side"_qs ? 1 : 0;
        return shown;
    };
    EXPECT_TRUE(eventually([&] { return renamed() == 2; })) << renamed();
    EXPECT_EQ(companyDocumentReads(), 2);

    account().set(fleetSectionProvider, FleetSection::overview);
    picture(u"fleet-overview"_qs, [&] { return new FleetManagementScreen(context()); },
        [](QWidget* screen) { return screen->findChild<QLabel*>(u"fleetNeedsAttention"_qs) != nullptr; });
    auto* screen = show(new FleetManagementScreen(context()));
    ASSERT_TRUE(eventually([&] { return screen->findChild<QLabel*>(u"fleetNeedsAttention"_qs) != nullptr; }));
    EXPECT_EQ(child<QLabel>(screen, "fleetAvailabilityCounts")->text(),
        u"Available: 0   ·   In workshop: 0   ·   Out of service: 1   ·   Unavailable: 1   ·   Open defects: 1   ·   "
         "Repair jobs: 1   ·   No recorded inspection: 1"_qs);
    const auto tiles = [&] {
        int shown = 0;
        for (QPushButton* tile : screen->findChildren<QPushButton*>(u"fleetAttentionItem"_qs))
            shown += tile->isVisible() ? 1 : 0; // replaced ones wait for their deferred deletion
        return shown;
    };
    EXPECT_TRUE(eventually([&] { return tiles() == 3; })) << tiles();
}

} // namespace
} // namespace fleettest
} // namespace quorvane
