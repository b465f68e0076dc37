// The fleet table on the real local backend: the column layout with settings stored under the old
// column keys, the cells of a truck without GPS data, the plain-text column filter, the driver
// assignment button of trucks only, and the selection bar. Pictured in both themes and languages.

#include "fleet/tests/FleetScreensFixture.h"

#include "core/tests/ui/UiTestSupport.h"

#include "core/ui/ColumnFilterMenu.h"
#include "fleet/logic/FleetTableColumns.h"
#include "fleet/ui/FleetSelectionBar.h"
#include "fleet/ui/FleetTableCellDelegate.h"

#include <QCoreApplication>
#include <QListWidget>
#include <QToolButton>

namespace quorvane {
namespace fleettest {
namespace {

// The section of a column key (the check boxes hold section 0).
int sectionOf(const char* key)
{
    const QList<FleetTableColumn>& columns = fleetTableColumns();
    for (int i = 0; i < columns.size(); ++i) {
        if (qstrcmp(columns[i].key, key) == 0)
            return i + 1;
    }
    return -1;
}

QString cellText(GenericTable* table, int row, const char* key)
{
    return table->view()->model()->index(row, sectionOf(key)).data().toString();
}

QStringList shownHeaders(GenericTable* table)
{
    QStringList headers;
    for (int section = 1; section < table->view()->model()->columnCount(); ++section) {
        if (!table->view()->isColumnHidden(section))
            headers.append(table->view()->model()->headerData(section, Qt::Horizontal).toString());
    }
    return headers;
}

TEST_F(FleetScreensTest, TheTableShowsItsColumnsCellsAndSelectionBar)
{
    // Stored by the earlier nine-column table: keys this table does not have.
    preferences.writeString(u"truck_table_column_visibility"_qs, uR"(["emission"])"_qs);
    preferences.writeString(u"truck_table_column_widths"_qs, uR"({"plate":300,"type":90})"_qs);
    const Json worker = runTask(client->from(u"workers"_qs).insert(Json{{"name", "Ivan Petrov"}}).select(u"id"_qs).single().execute());
    const Truck trailer = runTask(trucks().createTruck(vehicle(u"PB 3000 AA"_qs, u"trailer"_qs)));
    VehicleValues values = vehicle(u"CB 1000 KX"_qs);
    values.mileage = 123456;
    values.trailerId = trailer.id;
    values.workerId = QString::fromStdString(worker["id"].get<std::string>());
    values.workerName = u"Ivan Petrov"_qs;
    runTask(trucks().createTruck(values));
    fixTheDay(testing::utc("2025-03-05T10:00:00Z"));

    auto* screen = show(new FleetManagementScreen(context()), false, Language::english, QSize(1500, 720));
    ASSERT_TRUE(eventually([&] { return shownRows(screen, "truck_table") == 2; }));
    auto* table = screen->findChild<GenericTable*>(u"truck_table"_qs);
    EXPECT_EQ(shownHeaders(table), (QStringList{u"Plate Number"_qs, u"Availability"_qs, u"Maintenance"_qs, u"Operator"_qs,
                                       u"Trailer"_qs, u"Mileage"_qs, u"GPS"_qs, u"Last GPS sample"_qs}))
        << shownHeaders(table).join(u", ").toStdString();
    EXPECT_EQ(table->view()->columnWidth(1), 120) << "a width stored under an old key is not taken";

    const int truckRow = table->shownIds().indexOf(runTask(trucks().fetchTrucks()).first().id);
    ASSERT_GE(truckRow, 0);
    EXPECT_EQ(cellText(table, truckRow, "operator"), u"Ivan Petrov"_qs);
    EXPECT_EQ(cellText(table, truckRow, "trailer"), u"PB 3000 AA"_qs);
    EXPECT_EQ(cellText(table, truckRow, "odometer"), u"123456"_qs);
    EXPECT_EQ(cellText(table, truckRow, "gps_state"), u"Not linked"_qs);
    EXPECT_EQ(cellText(table, truckRow, "gps_last_sample"), u"—"_qs);
    // A vehicle whose availability was never moved is available once the operations snapshot is read.
    EXPECT_TRUE(eventually([&] { return cellText(table, truckRow, "availability") == u"Available"_qs; }))
        << cellText(table, truckRow, "availability").toStdString();
    EXPECT_TRUE(eventually([&] { return cellText(table, truckRow, "next_maintenance").startsWith(u"Full Service · 25000 km"); }))
        << cellText(table, truckRow, "next_maintenance").toStdString();
    EXPECT_EQ(cellText(table, 1 - truckRow, "operator"), u"Unassigned"_qs) << "the trailer's plain text, singular";

    // The mileage filter offers and compares the plain number, not the grouped one drawn.
    ColumnFilterMenu* menu = table->openColumnMenu(u"odometer"_qs);
    ASSERT_NE(menu, nullptr);
    auto* values_ = child<QListWidget>(menu, "columnFilterList");
    const QList<QListWidgetItem*> number = values_->findItems(u"123456"_qs, Qt::MatchExactly);
    ASSERT_EQ(number.size(), 1);
    number.first()->setCheckState(Qt::Checked);
    QTest::mouseClick(child<QAbstractButton>(menu, "columnFilterApply"), Qt::LeftButton);
    EXPECT_EQ(shownRows(screen, "truck_table"), 1);
    table->clearColumnFilters();
    ASSERT_EQ(shownRows(screen, "truck_table"), 2);

    // The driver button sits in trucks' operator cells only.
    const int operatorSection = sectionOf("operator");
    table->view()->scrollTo(table->view()->model()->index(truckRow, operatorSection));
    const auto clickButton = [&](int row) {
        const QRect cell = table->view()->visualRect(table->view()->model()->index(row, operatorSection));
        QTest::mouseClick(table->view()->viewport(), Qt::LeftButton, {}, FleetTableCellDelegate::assignButtonRect(cell).center());
    };
    clickButton(1 - truckRow);
    // Time for a dialog to open: the other row's button opens none.
    QTest::qWait(50);
    EXPECT_EQ(window->findChild<QDialog*>(u"primaryTruckAssignmentDialog"_qs), nullptr);
    clickButton(truckRow);
    QDialog* dialog = nullptr;
    ASSERT_TRUE(eventually([&] { return (dialog = window->findChild<QDialog*>(u"primaryTruckAssignmentDialog"_qs)) != nullptr; }));
    dialog->reject();

    // The selection bar counts the selection; its close button clears it.
    const QStringList shown = table->shownIds();
    table->setSelectedIds(QSet<QString>(shown.begin(), shown.end()));
    emit table->selectionChanged(table->selectedIds());
    auto* bar = child<FleetSelectionBar>(screen, "fleetSelectionBar");
    ASSERT_TRUE(bar->isVisible());
    EXPECT_EQ(child<QLabel>(bar, "fleetSelectionCount")->text(), u"2 selected"_qs);
    EXPECT_EQ(child<QPushButton>(bar, "fleetDeleteSelected")->text(), u"Delete"_qs);
    auto* clear = child<QToolButton>(bar, "fleetClearSelection");
    EXPECT_EQ(clear->toolTip(), u"Clear Selection"_qs);
    QTest::mouseClick(clear, Qt::LeftButton);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_TRUE(table->selectedIds().isEmpty());

    picture(u"fleet-table"_qs, [&] { return new FleetManagementScreen(context()); },
        [](QWidget* page) {
            auto* shownTable = page->findChild<GenericTable*>(u"truck_table"_qs);
            auto* shownBar = page->findChild<FleetSelectionBar*>();
            if (!shownTable || !shownBar || shownRows(page, "truck_table") != 2)
                return false;
            // The maintenance rows arrive after the vehicles.
            if (!cellText(shownTable, 0, "next_maintenance").contains(u"25000") && !cellText(shownTable, 1, "next_maintenance").contains(u"25000"))
                return false;
            if (shownTable->selectedIds().isEmpty()) {
                shownTable->setSelectedIds({shownTable->shownIds().first()});
                emit shownTable->selectionChanged(shownTable->selectedIds());
            }
            return shownBar->isVisible() && shownBar->maximumHeight() == QWIDGETSIZE_MAX;
        },
        QSize(1500, 720),
        [](QWidget* page) { testing::expectEachRowOneGround(page->findChild<GenericTable*>(u"truck_table"_qs)->view()); });
}

// In a window of 600x640 the selection bar shows its buttons whole in both languages and themes.
// The screen's rows hold the window wider than 600 px (about 770 in Bulgarian); the bar is checked
// at what the window then is.
TEST_F(FleetScreensTest, TheSelectionBarKeepsItsButtonsWholeAtSixHundredPixels)
{
    runTask(trucks().createTruck(vehicle(u"CB 1000 KX"_qs)));
    runTask(trucks().createTruck(vehicle(u"PB 3000 AA"_qs, u"trailer"_qs)));
    for (bool dark : {false, true}) {
        for (Language language : {Language::english, Language::bulgarian}) {
            const QString suffix = QStringLiteral("%1-%2").arg(dark ? u"dark"_qs : u"light"_qs, language == Language::english ? u"en"_qs : u"bg"_qs);
            SCOPED_TRACE(suffix.toStdString());
            auto* screen = show(new FleetManagementScreen(context()), dark, language, QSize(600, 640));
            ASSERT_TRUE(eventually([&] { return shownRows(screen, "truck_table") == 2; }));
            auto* table = screen->findChild<GenericTable*>(u"truck_table"_qs);
            const QStringList shown = table->shownIds();
            table->setSelectedIds(QSet<QString>(shown.begin(), shown.end()));
            emit table->selectionChanged(table->selectedIds());
            auto* bar = child<FleetSelectionBar>(screen, "fleetSelectionBar");
            ASSERT_TRUE(eventually([&] { return bar->isVisible() && bar->maximumHeight() == QWIDGETSIZE_MAX; }));
            EXPECT_TRUE(untilStill(window.get()));
            testing::expectButtonsWhole(bar);
            EXPECT_TRUE(window->grab().save(QDir(screenshotDir()).filePath(u"fleet-selection-bar-600-"_qs + suffix + u".png"_qs)));
        }
    }
}

// At 600 px the screen fits the window in both languages and themes: its rows wrap or move their
// actions, and the rows' buttons and texts stay whole.
TEST_F(FleetScreensTest, TheScreenFitsSixHundredPixelsInBothLanguages)
{
    runTask(trucks().createTruck(vehicle(u"CB 1000 KX"_qs)));
    for (bool dark : {false, true}) {
        for (Language language : {Language::english, Language::bulgarian}) {
            const QString suffix = QStringLiteral("%1-%2").arg(dark ? u"dark"_qs : u"light"_qs, language == Language::english ? u"en"_qs : u"bg"_qs);
            SCOPED_TRACE(suffix.toStdString());
            auto* screen = show(new FleetManagementScreen(context()), dark, language, QSize(600, 640));
            ASSERT_TRUE(eventually([&] { return shownRows(screen, "truck_table") == 1; }));
            // The layouts the rows asked for are done before the widths are read.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QCoreApplication::processEvents();
            EXPECT_LE(screen->minimumSizeHint().width(), 600);
            EXPECT_EQ(window->width(), 600) << "the screen holds the window wider";
            for (const char* name : {"fleetAddVehicle", "fleetMaintenanceAlerts", "fleetFilterButton", "fleetSavedViewsButton"}) {
                auto* button = child<QAbstractButton>(screen, name);
                ASSERT_NE(button, nullptr) << name;
                EXPECT_TRUE((QRegion(button->rect()) - button->visibleRegion()).isEmpty()) << name << " cut";
                EXPECT_GE(button->width(), button->sizeHint().width()) << name << " squeezed";
            }
            for (const char* name : {"fleetTitle", "fleetVehicleCount"}) {
                auto* label = child<QLabel>(screen, name);
                EXPECT_GE(label->width(), label->sizeHint().width()) << name << " cut: " << label->text().toStdString();
            }
            EXPECT_TRUE(window->grab().save(QDir(screenshotDir()).filePath(u"fleet-screen-600-"_qs + suffix + u".png"_qs)));
        }
    }
}

// The saved-views button's icon follows a switch of theme: drawn once in the light theme's text
// colour, it vanished on the dark theme's field.
TEST(FleetSavedViewsMenuLook, ItsIconFollowsTheTheme)
{
    auto window = testing::makeWindow(QSize(200, 100));
    auto* button = new FleetSavedViewsMenu(nullptr, window.get());
    window->show();
    testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        QCoreApplication::processEvents();
        EXPECT_EQ(testing::iconInk(button->icon()), themeOf(button).scheme.onSurface.rgb()) << qPrintable(suffix);
    });
}

} // namespace
} // namespace fleettest
} // namespace quorvane
