// The narrow fleet screen on the offscreen platform against the real local backend, driven by
// object name: the long press that selects, the filter chips and the delete of the selection, the
// empty and no-results states, and the search field it shares with the wide screen, each with its
// own hint. Each screen is pictured in both themes and both languages.

#include "core/runtime/BackgroundTask.h"
#include "fleet/logic/FleetFilters.h"
#include "fleet/logic/FleetFiltersController.h"
#include "fleet/tests/FleetScreensFixture.h"
#include "fleet/ui/FleetSharedViews.h"
#include "core/ui/CompactBlocks.h"
#include "core/ui/ListCard.h"

#include <QAction>
#include <QToolButton>

namespace quorvane {
namespace fleettest {
namespace {

// Each test creates its vehicles in the backend, pictures the screen, then shows a fresh English
// host and checks it. The host picks the screen by window width: 420 gives the narrow one, 1000
// the wide one. Widgets are found by object name and driven by clicks or emitted signals, and the
// outcome is read from the widgets, from the account's providers or from the database. Steps that
// load or save are waited for with eventually, while a bare expectation requires the change to be
// there at once.
TEST_F(FleetScreensTest, TheNarrowScreenSelectsByLongPressFiltersByChipsAndDeletes)
{
    runTask(trucks().createTruck(vehicle(u"CB 1000 KX"_qs)));
    VehicleValues overdue = vehicle(u"CB 2000 KX"_qs);
    // This reading is the one thing set apart from the first vehicle besides the plate, and this
    // is the row expected to carry the warning badge.
    overdue.mileage = 30000;
    runTask(trucks().createTruck(overdue));
    VehicleValues bareTrailer = vehicle(u"PB 3000 AA"_qs, u"trailer"_qs);
    // Without make and model the row has only the vehicle type for its subtitle, which is checked
    // below as "Trailer".
    bareTrailer.make.reset();
    bareTrailer.model.reset();
    runTask(trucks().createTruck(bareTrailer));
    const auto row = [](QWidget* page, const QString& plate) {
        // Gives null while the plate is not listed. The filter checks below rely on that to tell
        // that a row has gone or come back.
        return page->findChild<ListCard*>(u"fleetCompactRow_"_qs + plate);
    };
    // Serves as the sign that loading is done: both the row and the warning on it must have
    // arrived. A missing row gives false instead of being dereferenced, so this can be asked at
    // any moment.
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

    // The signal is emitted directly, so no press has to be timed. The bar is checked without
    // waiting, so selecting must update the screen synchronously.
    emit row(screen, u"CB 1000 KX"_qs)->longPressed();
    EXPECT_TRUE(child(screen, "fleetCompactSelectionBar")->isVisible());
    EXPECT_FALSE(child(screen, "fleetCompactAdd")->isVisible()) << "no add button while selecting";
    emit row(screen, u"PB 3000 AA"_qs)->tapped(); // a tap now toggles instead of opening
    EXPECT_EQ(child<QLabel>(screen, "fleetCompactSelectionCount")->text(), u"2 selected"_qs);
    // Two of the three rows are selected by now. Taking the third leaves nothing more to select,
    // which is why the button is then disabled.
    QTest::mouseClick(child<QAbstractButton>(screen, "fleetCompactSelectAll"), Qt::LeftButton);
    EXPECT_EQ(child<QLabel>(screen, "fleetCompactSelectionCount")->text(), u"3 selected"_qs);
    EXPECT_FALSE(child(screen, "fleetCompactSelectAll")->isEnabled());
    // The screen's icon buttons keep the square their code gives them under the app's style sheet,
    // whose tool buttons are larger; the filter's count beside its icon widens it, no taller.
    const int side = compactControlHeight(screen);
    for (const char* name : {"fleetCompactSelectionClose", "fleetCompactDeleteSelected", "fleetCompactAlerts"})
        EXPECT_EQ(child(screen, name)->size(), QSize(side, side)) << name;
    EXPECT_EQ(child(screen, "fleetCompactFilterButton")->height(), side);
    // Closing also ends selection mode before the filter steps, which need rows that are not being
    // toggled.
    QTest::mouseClick(child<QAbstractButton>(screen, "fleetCompactSelectionClose"), Qt::LeftButton);
    EXPECT_FALSE(child(screen, "fleetCompactSelectionBar")->isVisible());

    // A chip removes only its own group.
    FleetFilters trucksOnly;
    trucksOnly.vehicleType = FleetVehicleFilter::trucks;
    // The filter is saved through the account's controller and not through the filter's own
    // controls, so this also shows that the open screen follows a change made elsewhere.
    runTask(account().read(fleetFiltersProvider).save(trucksOnly));
    ASSERT_TRUE(eventually([&] { return screen->findChild<QAbstractButton*>(u"fleetFilterChip_vehicleType"_qs) != nullptr; }));
    EXPECT_TRUE(eventually([&] { return row(screen, u"PB 3000 AA"_qs) == nullptr; }));
    // Three vehicles less the trailer.
    EXPECT_EQ(child<QLabel>(screen, "fleetCompactCount")->text(), u"2"_qs);
    QTest::mouseClick(child<QAbstractButton>(screen, "fleetFilterChip_vehicleType"), Qt::LeftButton);
    // Vehicle type was the only group set, so removing its chip must leave filters equal to a
    // default-constructed set.
    EXPECT_TRUE(eventually([&] { return account().read(fleetFiltersProvider).filters() == FleetFilters{}; }));
    EXPECT_TRUE(eventually([&] { return row(screen, u"PB 3000 AA"_qs) != nullptr; }));

    // One selected vehicle is deleted with the single-vehicle question.
    emit row(screen, u"CB 1000 KX"_qs)->longPressed();
    // The flag is shared because the task writes it after being suspended. If an assertion ends
    // the test early, the task's copy still keeps the flag alive.
    auto done = std::make_shared<bool>(false);
    // Started without waiting for its end, because deleteSelected finishes only after the confirm
    // sheet is answered, and it is the click below that answers it. Waiting here would leave
    // nobody to press the button.
    startOwnedTask(screen, u"bulk"_qs, [screen, done]() -> QCoro::Task<void> {
        co_await screen->deleteSelected();
        *done = true;
    });
    ASSERT_TRUE(eventually([&] { return window->findChild<QWidget*>(u"confirmSheet"_qs) != nullptr; }));
    EXPECT_TRUE(window->findChild<QWidget*>(u"confirmSheet"_qs)->findChild<QLabel*>() != nullptr);
    QTest::mouseClick(child<QAbstractButton>(window.get(), "confirmSheetConfirm"), Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return *done; }));
    // The row is counted in the database, so a vehicle merely dropped from the list would not
    // pass. The count comes back as text, hence the comparison with "0".
    EXPECT_EQ(seed.value(u"select count(*) from public.trucks where company_id = $1 and plate_number = 'CB 1000 KX'"_qs,
                  nlohmann::json::array({companyId.toStdString()})),
        u"0"_qs);
    EXPECT_FALSE(child(screen, "fleetCompactSelectionBar")->isVisible());

    // Widening the window brings the wide screen back on the same section. Each screen has its
    // own selection, kept in the account, so the narrow one finds its choice again.
    emit row(screen, u"CB 2000 KX"_qs)->longPressed();
    // At 1000 px the host's current screen is of another type, so the narrow screen's pointer must
    // not be used from here until it is fetched again below.
    window->resize(1000, 760);
    EXPECT_TRUE(eventually([&] { return qobject_cast<FleetManagementScreen*>(host->current()) != nullptr; }));
    EXPECT_TRUE(child<QAbstractButton>(host->current(), "fleetSection1")->isChecked());
    // The wide screen's own provider is empty although CB 2000 KX is still selected in the narrow
    // one's.
    EXPECT_TRUE(account().read(fleetSelectionProvider).isEmpty());
    EXPECT_FALSE(child(host->current(), "fleetSelectionBar")->isVisibleTo(host->current()));
    window->resize(420, 760);
    // The type alone is not enough. The checks that follow read a row's selected state, so the
    // screen must be visible and its rows loaded too.
    ASSERT_TRUE(eventually([&] {
        return qobject_cast<CompactFleetScreen*>(host->current()) && host->current()->isVisible() && badgeShown(host);
    }));
    screen = qobject_cast<CompactFleetScreen*>(host->current());
    EXPECT_EQ(child<QLabel>(screen, "fleetCompactSelectionCount")->text(), u"1 selected"_qs);
    EXPECT_TRUE(row(screen, u"CB 2000 KX"_qs)->isSelected());
    // Choosing another section empties it.
    QTest::mouseClick(child<QAbstractButton>(screen, "fleetCompactSection2"), Qt::LeftButton);
    EXPECT_TRUE(account().read(compactFleetSelectionProvider).isEmpty());
    // Returning to the first section shows that the selection was really emptied and not just
    // hidden while the other section was open.
    QTest::mouseClick(child<QAbstractButton>(screen, "fleetCompactSection1"), Qt::LeftButton);
    EXPECT_FALSE(child(screen, "fleetCompactSelectionBar")->isVisible());
}

TEST_F(FleetScreensTest, TheNarrowScreenShowsItsEmptyAndNoResultsStates)
{
    // Set before any screen is built, so the empty state that appears is the one for vehicles,
    // with its own title and add button.
    account().set(fleetSectionProvider, FleetSection::vehicles);
    const auto shown = [](QWidget* page, const QString& name) {
        QWidget* part = page->findChild<QWidget*>(name);
        // A part counts only when visible, so a state view that exists but is hidden does not
        // pass.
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
    // The query is placed in the account before the new host is built, so the screen has to start
    // out filtered. No part of the plate matches "zzz".
    account().set(fleetSearchQueryProvider, u"zzz"_qs);
    host = show(new FleetScreenHost(context()), false, Language::english, QSize(420, 760));
    ASSERT_TRUE(eventually([&] { return shown(host, u"noSearchResultsView"_qs); }));
    EXPECT_EQ(child<QLabel>(host, "noSearchResultsTitle")->text(), u"No results found"_qs);
    QLineEdit* search = child<QLineEdit>(host, "fleetSearchField");
    // Emptying the field must empty the account's query as well, otherwise the row would stay
    // filtered out.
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
    // "KX" occurs in the first plate and not in the second. The picture waits until one row is
    // shown and the other is not, so it cannot be taken before the filter has worked.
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
        // Each case starts from an empty query; the picture above left "KX" in the account.
        account().set(fleetSearchQueryProvider, QString());
        auto* host = show(new FleetScreenHost(context()), false, Language::english, c.size);
        // The host is captured by reference, so once host is replaced by the Bulgarian one further
        // down, the same lambda finds the field of that new host.
        const auto field = [&] { return testing::childOfType<FleetSearchField>(host); };
        ASSERT_TRUE(eventually([&] { return field() && field()->isVisible(); }));
        EXPECT_EQ(testing::childrenOfType<FleetSearchField>(host).size(), 1);
        EXPECT_EQ(field()->placeholderText(), QString::fromUtf8(c.english));
        QTest::keyClicks(field(), u"kx "_qs);
        EXPECT_EQ(account().read(fleetSearchQueryProvider), u"kx "_qs) << "every change at once, untrimmed";

        // A text set elsewhere comes into the field with the cursor at its end.
        field()->setCursorPosition(0);
        account().set(fleetSearchQueryProvider, u"CB 2000"_qs);
        EXPECT_EQ(field()->text(), u"CB 2000"_qs);
        // "CB 2000" has seven characters. The cursor was put at 0 beforehand, so 7 can only come
        // from the update.
        EXPECT_EQ(field()->cursorPosition(), 7);

        // This is the object name Qt itself gives the built-in clear action of a line edit. It is
        // internal to Qt, so the assertion below stops the test if the name ever changes.
        auto* clear = field()->findChild<QAction*>(u"_q_qlineeditclearaction"_qs);
        ASSERT_NE(clear, nullptr);
        EXPECT_EQ(clear->toolTip(), u"Clear"_qs);
        QToolButton* clearButton = nullptr;
        // The action is not a widget and cannot be clicked by the mouse, so the tool button that
        // presents it is looked up through its default action.
        for (QToolButton* button : field()->findChildren<QToolButton*>()) {
            if (button->defaultAction() == clear)
                clearButton = button;
        }
        ASSERT_NE(clearButton, nullptr);
        ASSERT_TRUE(eventually([&] { return clearButton->isVisible(); })) << "it follows a text";
        QTest::mouseClick(clearButton, Qt::LeftButton);
        // Both sides are checked: the button must clear the text and also the shared query.
        EXPECT_TRUE(eventually([&] { return field()->text().isEmpty() && account().read(fleetSearchQueryProvider).isEmpty(); }));

        host = show(new FleetScreenHost(context()), false, Language::bulgarian, c.size);
        ASSERT_TRUE(eventually([&] { return field() && field()->isVisible(); }));
        EXPECT_EQ(field()->placeholderText(), QString::fromUtf8(c.bulgarian));
        EXPECT_EQ(field()->findChild<QAction*>(u"_q_qlineeditclearaction"_qs)->toolTip(), u"Изчисти"_qs);
    }
}

} // namespace
} // namespace fleettest
} // namespace quorvane
