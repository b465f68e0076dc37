// Importing several GPS vehicles into the fleet at once: the plates already in the fleet are left
// unticked, a failed plate check says so and counts its vehicle as free, and after "Import" every
// vehicle that got no truck is listed as "<plate>: <error>". The store is held in memory here; the
// import against the real backend is RoutePlanRepositoryTest's.

#include "core/runtime/AppErrors.h"
#include "core/tests/ui/UiTestSupport.h"
#include "gps/ui/GpsFleetImportDialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace quorvane::testing {
namespace {

using namespace Qt::Literals::StringLiterals;

// Drives the import dialog through both of its phases with coroutine lambdas in place of the
// fleet: one answers whether a plate exists, the other creates a truck or throws. Showing the
// dialog starts the plate checks, and their answers decide the starting selection. Pressing the
// import button then sends the ticked vehicles to the second lambda and fills the dialog's result.
// Both phases run asynchronously, so the tests poll with eventually before reading what a phase
// leaves behind.
GpsVehicle gpsVehicle(const char* id, const char* plate, const char* name)
{
    GpsVehicle v;
    v.id = QString::fromLatin1(id);
    v.plate = QString::fromLatin1(plate);
    v.name = QString::fromLatin1(name);
    return v;
}

// The plates are written with dashes, spaces and neither, so the tests can see that the dialog
// strips separators before it calls a lambda: "PB-7777-KK" arrives as "PB7777KK". The ids v1 to v3
// are what selection() holds and what the checkbox names end in.
const QList<GpsVehicle> kVehicles{gpsVehicle("v1", "PB-7777-KK", "Scania R450"), gpsVehicle("v2", "CB 1234 AB", "Volvo FH"),
    gpsVehicle("v3", "E 1111 AA", "DAF XF")};

template<typename T>
T* shown(QDialog* dialog, const char* name)
{
    // Goes through every widget of that name and takes the first visible one, as a hidden one may
    // carry the same name. The dialog has to be shown first, because Qt counts a child of a hidden
    // window as not visible.
    for (T* candidate : dialog->findChildren<T*>(QString::fromLatin1(name)))
        if (candidate->isVisible())
            return candidate;
    // Records a failure without stopping the test, so a polling condition that may run before the
    // label exists should look it up with findChild instead.
    ADD_FAILURE() << "no visible " << name;
    return nullptr;
}

QList<QString> failureLines(QDialog* dialog)
{
    QList<QString> lines;
    for (QLabel* label : dialog->findChildren<QLabel*>(u"gpsFleetImportFailure"_s))
        if (label->isVisible())
            lines.append(label->text());
    return lines;
}

TEST(GpsFleetImportDialog, ExistingPlatesStayUntickedAndFailuresAreListedByPlate)
{
    ensureFonts();
    auto window = makeWindow(QSize(900, 700));
    window->show();
    // Both lists are declared before the dialog because its callbacks hold references to them;
    // they are destroyed after it.
    QList<QString> asked;
    QList<QString> created;
    GpsFleetImportDialog dialog(kVehicles,
        [&](QString plate) -> QCoro::Task<bool> {
            asked.append(plate);
            co_return plate == u"CB1234AB"_s;
        },
        [&](VehicleValues values) -> QCoro::Task<Truck> {
            // Only the third vehicle fails, and it throws before the append, so created lists just
            // the trucks that were really made.
            if (values.plateNumber == u"E1111AA"_s)
                throw StateError(u"A truck with plate number E1111AA already exists."_s);
            created.append(values.plateNumber);
            Truck truck;
            truck.plateNumber = values.plateNumber;
            co_return truck;
        },
        window.get());
    dialog.show();
    ASSERT_TRUE(eventually([&] { return !dialog.busy(); }));
    // One question per vehicle, in list order and with the separators gone.
    EXPECT_EQ(asked, (QList<QString>{u"PB7777KK"_s, u"CB1234AB"_s, u"E1111AA"_s}));
    EXPECT_EQ(dialog.selection(), (QSet<QString>{u"v1"_s, u"v3"_s}));
    auto* volvo = shown<QCheckBox>(&dialog, "gpsFleetImportVehicle-v2");
    EXPECT_FALSE(volvo->isChecked());
    EXPECT_EQ(volvo->toolTip(), u"This plate number already exists in Fleet"_s);
    inEveryThemeAndLanguage(&dialog, [&](const QString& suffix) {
        // Lets pending layout and text changes run, so the scroll bar and the picture show the new
        // theme and language.
        QCoreApplication::processEvents();
        // The list fits the dialog's width in both languages.
        EXPECT_FALSE(child<QScrollArea>(&dialog, "gpsFleetImportScroll")->horizontalScrollBar()->isVisible()) << suffix.toStdString();
        EXPECT_TRUE(dialog.grab().save(QDir(screenshotDir()).filePath(u"gps-fleet-import-dialog-%1.png"_s.arg(suffix))));
    });

    click(child<QPushButton>(&dialog, "gpsFleetImportRun"));
    ASSERT_TRUE(eventually([&] { return dialog.result().has_value(); }));
    EXPECT_EQ(created, QList<QString>{u"PB7777KK"_s});
    EXPECT_EQ(dialog.result()->created, 1);
    // Waits separately for the labels, since the result can be set before they are visible.
    ASSERT_TRUE(eventually([&] { return !failureLines(&dialog).isEmpty(); }));
    EXPECT_EQ(failureLines(&dialog), QList<QString>{u"E1111AA: A truck with plate number E1111AA already exists."_s});
    EXPECT_EQ(shown<QLabel>(&dialog, "gpsFleetImportCreated")->text(), u"Trucks created: 1"_s);
    // Looked up with child because the button is expected to be hidden here; shown would report
    // that as a failure.
    EXPECT_FALSE(child<QPushButton>(&dialog, "gpsFleetImportRun")->isVisible());
    inEveryThemeAndLanguage(&dialog, [&](const QString& suffix) {
        QCoreApplication::processEvents();
        EXPECT_TRUE(dialog.grab().save(QDir(screenshotDir()).filePath(u"gps-fleet-import-result-%1.png"_s.arg(suffix))));
    });
}

TEST(GpsFleetImportDialog, AFailedPlateCheckSaysSoAndTicksTheRest)
{
    auto window = makeWindow(QSize(900, 700), Language::bulgarian);
    window->show();
    GpsFleetImportDialog dialog(kVehicles,
        [](QString plate) -> QCoro::Task<bool> {
            if (plate == u"CB1234AB"_s)
                throw StateError(u"Fleet unreachable"_s);
            // Answers true for any other plate, so v3 would be left out if it were asked about.
            // Its place in the selection shows that the checks end at the first error: v1 exists,
            // v2 throws, v3 is never taken as existing.
            co_return true;
        },
        [](VehicleValues) -> QCoro::Task<Truck> { co_return Truck{}; }, window.get());
    dialog.show();
    ASSERT_TRUE(eventually([&] { return !dialog.busy(); }));
    // The prefix follows the window's language, while the error's own text is passed on
    // untranslated.
    EXPECT_EQ(shown<QLabel>(&dialog, "gpsFleetImportError")->text(), u"Грешка при проверка на съществуващите камиони: Fleet unreachable"_s);
    // The first plate exists; the failed check and the unchecked one count as free.
    EXPECT_EQ(dialog.selection(), (QSet<QString>{u"v2"_s, u"v3"_s}));
}

TEST(GpsFleetImportDialog, CountsSelectAllAndACompleteImportClosesWithItsCount)
{
    auto window = makeWindow(QSize(900, 700));
    window->show();
    int created = 0;
    GpsFleetImportDialog dialog(kVehicles,
        [](QString plate) -> QCoro::Task<bool> { co_return plate == u"CB1234AB"_s; },
        [&](VehicleValues) -> QCoro::Task<Truck> {
            ++created;
            co_return Truck{};
        },
        window.get());
    dialog.show();
    ASSERT_TRUE(eventually([&] { return !dialog.busy(); }));
    ASSERT_TRUE(eventually([&] { return dialog.findChild<QLabel*>(u"gpsFleetImportFound"_s) != nullptr; }));
    EXPECT_EQ(shown<QLabel>(&dialog, "gpsFleetImportFound")->text(), u"3 GPS vehicles found"_s);
    // The counts add up: 3 found, less the 1 whose plate exists, leaves 2 selected.
    EXPECT_EQ(shown<QLabel>(&dialog, "gpsFleetImportSelected")->text(), u"2 selected for import"_s);
    EXPECT_EQ(shown<QLabel>(&dialog, "gpsFleetImportAlready")->text(), u"1 already in Fleet"_s);
    // The existing vehicle cannot be ticked by hand, and the toggle below passes over it too.
    EXPECT_FALSE(shown<QCheckBox>(&dialog, "gpsFleetImportVehicle-v2")->isEnabled());
    EXPECT_EQ(child<QPushButton>(&dialog, "gpsFleetImportRun")->text(), u"Import 2 vehicles"_s);
    // Every importable one is ticked: the toggle empties the selection, then ticks them again.
    click(shown<QPushButton>(&dialog, "gpsFleetImportSelectAll"));
    EXPECT_TRUE(dialog.selection().isEmpty());
    EXPECT_FALSE(child<QPushButton>(&dialog, "gpsFleetImportRun")->isEnabled());
    ASSERT_TRUE(eventually([&] { return shown<QPushButton>(&dialog, "gpsFleetImportSelectAll")->text() == u"Select All"_s; }));
    click(shown<QPushButton>(&dialog, "gpsFleetImportSelectAll"));
    EXPECT_EQ(dialog.selection(), (QSet<QString>{u"v1"_s, u"v3"_s}));
    AppStrings::setScope(window.get(), Language::bulgarian);
    ASSERT_TRUE(eventually([&] {
        auto* found = dialog.findChild<QLabel*>(u"gpsFleetImportSelected"_s);
        // The open dialog must change its texts when the window's language changes, keeping the
        // selection of 2.
        return found && found->isVisible() && found->text() == u"Избрани за импортиране: 2"_s;
    }));
    AppStrings::setScope(window.get(), Language::english);

    click(child<QPushButton>(&dialog, "gpsFleetImportRun"));
    // With no failures to list, the dialog closes by itself; its result stays readable afterwards.
    ASSERT_TRUE(eventually([&] { return !dialog.isVisible(); }));
    ASSERT_TRUE(dialog.result().has_value());
    EXPECT_EQ(dialog.result()->created, 2);
    EXPECT_TRUE(dialog.result()->failures.isEmpty());
    EXPECT_EQ(created, 2);
}

} // namespace
} // namespace quorvane::testing
