// The primary truck link's widgets against the local backend, driven by object name: the button's
// label and form, the dialog's options from either side (inactive drivers only when selected,
// trailers never), search, a save that links both sides and reloads the lists, a failed save that
// keeps the dialog open, and the placeholder's add action; pictures in both themes and languages.

#include "core/auth/AccountSession.h"
#include "core/auth/AuthProviders.h"
#include "domain/fleet/FleetRepositories.h"
#include "people/api/PeopleProviders.h"
#include "people/api/PrimaryAssignment.h"
#include "people/tests/PeopleBackendTest.h"
#include "people/ui/PrimaryAssignmentButton.h"
#include "people/ui/PrimaryTruckAssignmentDialog.h"
#include "people/ui/WorkerSelectionPlaceholder.h"

#include "core/backend/AuthClient.h"
#include "core/encryption/EncryptionGuards.h"
#include "core/encryption/EncryptionService.h"
#include "core/tests/auth/AccountTestBackend.h"
#include "core/tests/auth/CompanyKeySignIn.h"
#include "core/tests/encryption/TestEncryption.h"
#include "core/tests/ui/UiTestSupport.h"
#include "domain/fleet/FleetLiveLists.h"
#include "testing/MemoryPreferenceStore.h"
#include "testing/RunTask.h"

#include "domain/workers/WorkersRepository.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using testing::child;
using testing::click;
using testing::eventually;
using testing::eventuallyChild;
using testing::eventuallyShown;
using testing::runTask;

// Checks the assignment rules first as plain functions on hand-built values, then the widgets
// against a seeded company. The fixture creates the company, signs in a member holding its key and
// opens the account, in that order, because each step uses the result of the one before. The long
// test is one continuous story: the link saved from the worker's side is the starting state of the
// truck's side, and clearing it there leaves the truck free for the refused save at the end.
// Moving a step therefore changes what the later ones find.
Worker workerNamed(const char* id, const char* name, bool active, std::optional<QString> truck = {})
{
    Worker w;
    w.id = QString::fromLatin1(id);
    w.name = QString::fromUtf8(name);
    w.isActive = active;
    w.truckId = truck;
    return w;
}

// The type is passed on as given, so a vehicle without one stays without one; the rules test uses
// this to show that such a vehicle still counts as a truck.
Truck vehicleWithPlate(const char* id, const char* plate, std::optional<QString> type, std::optional<QString> worker = {})
{
    Truck t;
    t.id = QString::fromLatin1(id);
    t.plateNumber = QString::fromLatin1(plate);
    t.vehicleType = type;
    t.workerId = worker;
    return t;
}

TEST(PrimaryAssignmentRules, LabelsAndOptions)
{
    const Truck free = vehicleWithPlate("t1", "CB 1", u"truck"_qs);
    const Truck driven = vehicleWithPlate("t2", "CB 2", std::nullopt, u"w1"_qs);
    // The side comes from the argument that is present, and the truck decides when both are. The
    // verb comes from that side's own link: t1 has no worker and gives "Assign", t2 has w1 and
    // gives the Bulgarian for "Change driver", and Ivan moves from "Assign truck" to "Change
    // truck" once his truckId is t1.
    EXPECT_EQ(primaryAssignmentLabel(free, std::nullopt).english(), u"Assign driver"_qs);
    EXPECT_EQ(primaryAssignmentLabel(driven, workerNamed("w1", "Ivan", true)).bulgarian(), u"Смени шофьора"_qs);
    EXPECT_EQ(primaryAssignmentLabel(std::nullopt, workerNamed("w1", "Ivan", true)).english(), u"Assign truck"_qs);
    EXPECT_EQ(primaryAssignmentLabel(std::nullopt, workerNamed("w1", "Ivan", true, u"t1"_qs)).english(), u"Change truck"_qs);

    const QList<Worker> workers{workerNamed("w1", "Ivan", true), workerNamed("w2", "Stoyan", false),
        workerNamed("w3", "Petar", false)};
    // Stoyan and Petar are both inactive, but w2 is the selected id, so Stoyan stays and the
    // current driver can still be shown.
    const QList<AssignmentOption> withSelected{{u"w1"_qs, u"Ivan"_qs}, {u"w2"_qs, u"Stoyan"_qs}};
    EXPECT_EQ(driverOptions(workers, u"w2"_qs, QString()), withSelected) << "an inactive driver only when selected";
    const QList<AssignmentOption> searched{{u"w2"_qs, u"Stoyan"_qs}};
    // The search text is trimmed and compared without case: "  STO " acts as "sto", which finds
    // Stoyan and drops Ivan although he is active.
    EXPECT_EQ(driverOptions(workers, u"w2"_qs, u"  STO "_qs), searched);
    // The trailer sits between the two trucks, so the result also shows that the order is kept. t2
    // is offered although w1 already drives it.
    const QList<Truck> vehicles{free, vehicleWithPlate("r1", "TR 1", u"trailer"_qs), driven};
    const QList<AssignmentOption> trucksOnly{{u"t1"_qs, u"CB 1"_qs}, {u"t2"_qs, u"CB 2"_qs}};
    EXPECT_EQ(truckOptions(vehicles, QString()), trucksOnly) << "trailers never";
    // No match gives an empty list; the "Unassigned" row is not part of this rule but appears in
    // the dialog's own list.
    EXPECT_TRUE(truckOptions(vehicles, u"zzz"_qs).isEmpty());
}

class PrimaryAssignmentTest : public testing::PeopleBackendTest {
protected:
    void SetUp() override
    {
        testing::ensureFonts();
        companyId = seed.createCompany(u"Assignment Transport"_qs);
        // A fatal failure here ends the setup before the account is opened, and the test framework
        // then skips the test body.
        ASSERT_TRUE(testing::signInMemberWithCompanyKey(seed, *client, encryption.service, companyId, u"assign"_qs, userId));
        openAccount();
    }

    // Reads the rows in display order, "Unassigned" included, so a size of 2 below means that row
    // plus one real option.
    static QStringList optionTexts(QWidget* dialog)
    {
        QStringList out;
        auto* list = child<QListWidget>(dialog, "assignmentOptions");
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }

    // Emits the list's own click signal instead of moving a mouse, so the row need not be scrolled
    // into view. The label must match exactly one row; a failed assertion returns only from this
    // helper, and the calling test runs on.
    static void choose(QWidget* dialog, const QString& label)
    {
        auto* list = child<QListWidget>(dialog, "assignmentOptions");
        const auto items = list->findItems(label, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << label.toStdString();
        emit list->itemClicked(items[0]);
    }
};

TEST_F(PrimaryAssignmentTest, SetFromEitherSideAndShownInBothThemesAndLanguages)
{
    WorkersRepository workers(*client, encryption.fields);
    TrucksRepository trucks(*client, encryption.fields);
    const Worker ivan = runTask(workers.createWorker(u"Ivan Petrov"_qs, std::nullopt, std::nullopt, std::nullopt));
    const Worker retired = runTask(workers.createWorker(u"Retired Driver"_qs, std::nullopt, std::nullopt, std::nullopt));
    // createWorker takes no active flag, so the row is switched off directly in the table. The
    // driver options must later leave this worker out.
    seed.exec(u"update public.workers set is_active = false where id = $1"_qs, nlohmann::json::array({retired.id.toStdString()}));
    VehicleValues values;
    values.plateNumber = u"CB 1234 AB"_qs;
    // Created while the type is still unset. The same values object is then given the trailer
    // type, so swapping the two creations would make both vehicles trailers.
    const Truck truck = runTask(trucks.createTruck(values));
    values.plateNumber = u"TR 0001"_qs;
    values.vehicleType = u"trailer"_qs;
    runTask(trucks.createTruck(values));

    auto window = testing::makeWindow(QSize(700, 500));
    auto* layout = new QVBoxLayout(window.get());
    // No truck and a worker means the worker's side. With false as the form the label is the
    // button's text; the button built with true further down carries it as its tool tip.
    auto* fromWorker = new PrimaryAssignmentButton(*account, std::nullopt, ivan, false, window.get());
    layout->addWidget(fromWorker);
    window->show();
    EXPECT_EQ(fromWorker->text(), u"Assign truck"_qs);

    // From the worker: the trucks without the trailer; saving links both sides.
    click(fromWorker);
    PrimaryTruckAssignmentDialog* dialog = eventuallyShown<PrimaryTruckAssignmentDialog>();
    ASSERT_NE(dialog, nullptr);
    // The options arrive after the dialog is shown, so the test waits for the count before it
    // compares the rows and their order.
    ASSERT_TRUE(eventually([&] { return optionTexts(dialog).size() == 2; }));
    EXPECT_EQ(optionTexts(dialog), (QStringList{u"Unassigned"_qs, u"CB 1234 AB"_qs}));
    EXPECT_FALSE(dialog->selectedId());
    choose(dialog, u"CB 1234 AB"_qs);
    // The subscription is held in a variable and the list is loaded before saving. The new truckId
    // seen afterwards then comes from a reload, not from a first load.
    auto bothLists = account->listen(workersStreamProvider);
    ASSERT_TRUE(eventually([&] { return account->read(workersStreamProvider).hasValue(); }));
    click(child<QPushButton>(dialog, "assignmentSave"));
    ASSERT_TRUE(eventually([&] {
        const auto* list = account->read(workersStreamProvider).valueOrNull();
        return list && std::any_of(list->begin(), list->end(), [&](const Worker& w) { return w.id == ivan.id && w.truckId == truck.id; });
    }));
    EXPECT_EQ(runTask(trucks.fetchTruck(truck.id))->workerId, ivan.id);

    // From the truck: active drivers only, search ignores case and blanks, "Unassigned" stays.
    const Truck linked = *runTask(trucks.fetchTruck(truck.id));
    // The truck is fetched again because the earlier value was taken before the save and has no
    // workerId; built from it, the button would offer to assign, not to change.
    auto* fromTruck = new PrimaryAssignmentButton(*account, linked, std::nullopt, true, window.get());
    layout->addWidget(fromTruck);
    EXPECT_EQ(fromTruck->toolTip(), u"Change driver"_qs);
    click(fromTruck);
    dialog = eventuallyShown<PrimaryTruckAssignmentDialog>();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(eventually([&] { return optionTexts(dialog).size() == 2; }));
    EXPECT_EQ(optionTexts(dialog), (QStringList{u"Unassigned"_qs, u"Ivan Petrov"_qs}));
    EXPECT_EQ(dialog->selectedId(), ivan.id);
    // Trimmed, the text is "zz", which matches no driver. "Unassigned" is exempt from the search,
    // so a link can be cleared whatever is typed.
    QTest::keyClicks(child<QLineEdit>(dialog, "assignmentSearch"), u"  zz "_qs);
    EXPECT_EQ(optionTexts(dialog), QStringList{u"Unassigned"_qs});
    child<QLineEdit>(dialog, "assignmentSearch")->clear();

    testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        // A new dialog is built for each variant, beside the one from the truck's side, which
        // stays open for the steps after the pictures.
        PrimaryTruckAssignmentDialog picture(*account, std::nullopt, ivan, window.get());
        picture.show();
        ASSERT_TRUE(eventually([&] { return optionTexts(&picture).size() == 2; }));
        EXPECT_TRUE(picture.grab().save(QDir(testing::screenshotDir()).filePath(u"primary-truck-assignment-"_qs + suffix + u".png"_qs)));
        WorkerSelectionPlaceholder placeholder({}, window.get());
        // The placeholder has the window as parent but sits in no layout, so nothing else gives it
        // a size before it is grabbed.
        placeholder.resize(520, 360);
        placeholder.setAutoFillBackground(true);
        placeholder.show();
        EXPECT_TRUE(placeholder.grab().save(QDir(testing::screenshotDir()).filePath(u"worker-selection-placeholder-"_qs + suffix + u".png"_qs)));
    });

    // "Unassigned" from the truck's side frees both; the dialog closes.
    choose(dialog, u"Unassigned"_qs);
    click(child<QPushButton>(dialog, "assignmentSave"));
    // Closing is taken as the sign that the save has finished, which is why the worker is read
    // back without another wait.
    ASSERT_TRUE(eventually([&] { return !dialog->isVisible(); }));
    EXPECT_FALSE(runTask(workers.fetchWorker(ivan.id))->truckId);

    // A refused save keeps the dialog open with its selection and says so.
    const Worker ghost = workerNamed("00000000-0000-4000-8000-000000000000", "Ghost", true);
    // The ghost's id is well formed but belongs to no created worker, so the trucks load as usual
    // and only the save fails.
    PrimaryTruckAssignmentDialog failing(*account, std::nullopt, ghost, window.get());
    failing.show();
    ASSERT_TRUE(eventuallyChild<QPushButton>(&failing, "assignmentSave", [](QPushButton* found) { return found->isEnabled(); }));
    choose(&failing, u"CB 1234 AB"_qs);
    click(child<QPushButton>(&failing, "assignmentSave"));
    ASSERT_TRUE(eventuallyChild<QLabel>(&failing, "assignmentSaveError", [](QLabel* found) { return found->isVisible(); }));
    EXPECT_TRUE(failing.isVisible());
    // The chosen truck and the enabled button together let the user try the same save again.
    EXPECT_EQ(failing.selectedId(), truck.id);
    EXPECT_TRUE(child<QPushButton>(&failing, "assignmentSave")->isEnabled());

    int added = 0;
    WorkerSelectionPlaceholder placeholder([&] { ++added; }, window.get());
    click(child<QPushButton>(&placeholder, "workerSelectionAdd"));
    EXPECT_EQ(added, 1);
    EXPECT_EQ(child<QLabel>(&placeholder, "workerSelectionTitle")->text(), u"Select a worker to view details"_qs);
}

} // namespace
} // namespace quorvane
