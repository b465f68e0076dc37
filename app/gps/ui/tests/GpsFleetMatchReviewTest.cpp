// The GPS-to-Fleet match review over actions the test gives: the starting decisions, the counts in
// the band and on the buttons, confirming part of the rows (they leave, the rest stay), a failing
// action (nothing leaves), the last rows closing the dialog, a chosen truck switching a row to
// "Use Fleet truck", "Select all" and "Deselect all", and the truck chooser's search.

#include "core/runtime/AppErrors.h"
#include "core/tests/ui/UiTestSupport.h"
#include "core/ui/MessageHost.h"
#include "gps/ui/GpsFleetMatchReview.h"
#include "gps/ui/TruckChooserDialog.h"
#include "testing/TestSupport.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace quorvane::testing {
namespace {

using namespace Qt::Literals::StringLiterals;

// Runs the match review dialog and the truck chooser on made-up trucks and suggestions. The Review
// fixture shows a dialog with one exact, one fuzzy and one unmatched row, whose buttons call
// ScriptedActions instead of a backend. That object records each batch it gets, or throws when
// told to, and the tests compare its records with the dialog's pending, confirm and create lists.
// Rows and buttons are refreshed after a change, not within it, so the tests poll before reading
// them. The chooser is tested by itself, and its list follows the search text at once.
Truck truck(const char* id, const char* plate, std::optional<QString> make = std::nullopt, std::optional<QString> model = std::nullopt)
{
    Truck t;
    t.id = QString::fromLatin1(id);
    t.plateNumber = QString::fromLatin1(plate);
    t.make = std::move(make);
    t.model = std::move(model);
    return t;
}

// Uses the plate as the group id too, so one string finds the row, names the suggestion in the
// recorded batches and serves as the search text. The other ids derive from it: "CA1111AA" gives
// the vehicle "v-CA1111AA" and the key "rangeGps|a|v-CA1111AA". Each suggestion holds a single
// vehicle, so counts of linked vehicles equal counts of rows.
GpsFleetMatchSuggestion suggestion(const char* plate, GpsFleetMatchSuggestionType type, std::optional<Truck> truck)
{
    GpsFleetMatchSuggestion s;
    s.groupId = QString::fromLatin1(plate);
    s.fleetPlate = QString::fromLatin1(plate);
    s.representative.id = u"v-"_s + s.groupId;
    s.representative.name = u"Vehicle "_s + s.groupId;
    s.representative.provider = GpsProvider::rangeGps;
    s.representative.accountLabel = u"Main"_s;
    s.representativeKey = u"rangeGps|a|"_s + s.representative.id;
    s.vehicles = {s.representative};
    s.sourceLabels = {u"RangeGPS • Main"_s};
    s.registration = s.fleetPlate;
    s.truck = std::move(truck);
    s.type = type;
    return s;
}

struct ScriptedActions final : GpsFleetReviewActions {
    // One inner list per call, each entry written as "<group id>=<truck id>", so a test sees both
    // what was sent and how it was batched.
    QList<QList<QString>> confirmed;
    QList<QList<QString>> created;
    bool fail = false;
    // The truck that chooseTruck answers with; empty means that none was chosen.
    std::optional<Truck> pick;
    QString askedQuery;
    QCoro::Task<void> confirmMatches(QList<GpsFleetMatchConfirmation> confirmations) override
    {
        // Throws before anything is recorded, so a failed attempt leaves no batch behind.
        if (fail)
            throw StateError(u"This truck or GPS vehicle already has an active link."_s);
        QList<QString> sent;
        for (const auto& c : confirmations)
            sent.append(c.suggestion.groupId + u'=' + c.truckId);
        confirmed.append(sent);
        co_return;
    }
    QCoro::Task<void> createTrucks(QList<GpsFleetMatchSuggestion> suggestions) override
    {
        QList<QString> sent;
        for (const auto& s : suggestions)
            sent.append(s.groupId);
        created.append(sent);
        co_return;
    }
    QCoro::Task<std::optional<Truck>> chooseTruck(QWidget*, QList<Truck>, QString query) override
    {
        // Keeps the search text the dialog proposes and answers without opening a window.
        askedQuery = query;
        co_return pick;
    }
};

QFrame* row(QDialog& dialog, const char* key)
{
    // Gives null once the row is gone, which the tests use to see that it left.
    return dialog.findChild<QFrame*>(u"gps-review-row-"_s + QString::fromLatin1(key));
}

// The order of the members matters: they are built from top to bottom and destroyed in reverse.
// The dialog comes last because it is built from the window, the trucks and the actions, and so
// goes before them.
struct Review {
    std::unique_ptr<QWidget> window = makeWindow(QSize(1200, 800));
    MessageHost* messages = new MessageHost(window.get(), systemClock());
    ScriptedActions actions;
    QList<Truck> trucks{truck("t1", "CA1111AA", u"Volvo"_s, u"FH16"_s), truck("t2", "CB2222BB"), truck("t3", "PB3333CC", std::nullopt, u"Actros"_s)};
    // The fuzzy plate differs from its truck's in the last letter, CB2222BX against CB2222BB, and
    // the unmatched one has no truck to start from.
    GpsFleetMatchReviewDialog dialog{{suggestion("CA1111AA", GpsFleetMatchSuggestionType::exact, trucks[0]),
                                         suggestion("CB2222BX", GpsFleetMatchSuggestionType::fuzzy, trucks[1]),
                                         suggestion("E9999ZZ", GpsFleetMatchSuggestionType::unmatched, std::nullopt)},
        trucks, actions, window.get()};
    Review()
    {
        ensureFonts();
        window->show();
        dialog.show();
    }
};

TEST(GpsFleetMatchReview, RowsStartDecidedAndConfirmedRowsLeave)
{
    Review r;
    EXPECT_EQ(child<QLabel>(&r.dialog, "gpsReviewSummary")->text(), u"3 pending   1 exact   1 fuzzy   1 unmatched"_s);
    // The exact and the fuzzy row both start in link mode, which makes 2; the unmatched row starts
    // in create mode and is the 1 on the other button.
    EXPECT_EQ(child<QPushButton>(&r.dialog, "gpsReviewConfirm")->text(), u"Confirm matches (2)"_s);
    EXPECT_EQ(child<QPushButton>(&r.dialog, "gpsReviewCreate")->text(), u"Create 40T (1)"_s);
    EXPECT_TRUE(row(r.dialog, "E9999ZZ")->findChild<QRadioButton*>(u"gpsReviewCreateMode"_s)->isChecked());
    EXPECT_EQ(row(r.dialog, "CA1111AA")->findChild<QLabel*>(u"gpsReviewSelectedTruck"_s)->text(),
        u"Selected truck: CA1111AA • Volvo • FH16"_s);
    saveThemedPictures(&r.dialog, u"gps-fleet-match-review"_s);

    // A deselected row counts in neither button.
    row(r.dialog, "CB2222BX")->findChild<QCheckBox*>(u"gpsReviewSelected"_s)->setChecked(false);
    ASSERT_TRUE(eventually([&] { return child<QPushButton>(&r.dialog, "gpsReviewConfirm")->text() == u"Confirm matches (1)"_s; }));

    // A failing link keeps every row and says why.
    r.actions.fail = true;
    click(child<QPushButton>(&r.dialog, "gpsReviewConfirm"));
    // Waits for both the end of the work and the message, as either alone could be seen too early.
    ASSERT_TRUE(eventually([&] { return !r.dialog.busy() && !r.messages->currentText().isEmpty(); }));
    EXPECT_EQ(r.messages->currentText(), u"GPS Fleet review failed: This truck or GPS vehicle already has an active link."_s);
    EXPECT_EQ(r.dialog.pending().size(), 3);
    // Clears the failure text, so that the message read after the second attempt is the new one.
    r.messages->dismissCurrent();

    r.actions.fail = false;
    click(child<QPushButton>(&r.dialog, "gpsReviewConfirm"));
    // Only CA1111AA was both selected and in link mode. The deselected CB2222BX and the
    // create-mode E9999ZZ remain, which makes 2.
    ASSERT_TRUE(eventually([&] { return !r.dialog.busy() && r.dialog.pending().size() == 2; }));
    // A single batch with a single entry: the failed attempt added nothing.
    EXPECT_EQ(r.actions.confirmed, (QList<QList<QString>>{{u"CA1111AA=t1"_s}}));
    EXPECT_EQ(r.messages->currentText(), u"Linked 1 GPS vehicle(s) to Fleet."_s);
    EXPECT_TRUE(r.dialog.isVisible());
    // The row's widget may outlive its entry in pending(), so its removal is waited for
    // separately.
    ASSERT_TRUE(eventually([&] { return row(r.dialog, "CA1111AA") == nullptr; }));
    EXPECT_EQ(child<QLabel>(&r.dialog, "gpsReviewSummary")->text(), u"2 pending   0 exact   1 fuzzy   1 unmatched"_s);
}

TEST(GpsFleetMatchReview, AChosenTruckSwitchesToLinkModeAndTheLastRowsClose)
{
    Review r;
    // Switching to "Create as 40T" and back keeps the truck.
    row(r.dialog, "CB2222BX")->findChild<QRadioButton*>(u"gpsReviewCreateMode"_s)->setChecked(true);
    // CB2222BX joins E9999ZZ in the create list, leaving only CA1111AA to confirm.
    ASSERT_TRUE(eventually([&] { return r.dialog.createList().size() == 2; }));
    row(r.dialog, "CB2222BX")->findChild<QRadioButton*>(u"gpsReviewUseTruck"_s)->setChecked(true);
    ASSERT_TRUE(eventually([&] { return r.dialog.confirmList().size() == 2; }));
    // The confirm list keeps the order of the suggestions, so index 1 is CB2222BX, still with the
    // truck it was suggested.
    EXPECT_EQ(r.dialog.confirmList()[1].truckId, u"t2"_s);

    // Choosing a truck for the create-mode row links it to that truck instead.
    r.actions.pick = r.trucks[2];
    // Called directly with the row's group id; the scripted answer is t3.
    r.dialog.chooseTruck(u"E9999ZZ"_s);
    ASSERT_TRUE(eventually([&] { return r.dialog.confirmList().size() == 3; }));
    EXPECT_EQ(r.actions.askedQuery, u"E9999ZZ"_s);
    EXPECT_TRUE(r.dialog.createList().isEmpty());

    click(child<QPushButton>(&r.dialog, "gpsReviewConfirm"));
    // All three rows leave in one batch, and with none pending the dialog accepts and closes.
    ASSERT_TRUE(eventually([&] { return !r.dialog.isVisible(); }));
    EXPECT_EQ(r.dialog.result(), QDialog::Accepted);
    EXPECT_EQ(r.actions.confirmed, (QList<QList<QString>>{{u"CA1111AA=t1"_s, u"CB2222BX=t2"_s, u"E9999ZZ=t3"_s}}));
    EXPECT_EQ(r.messages->currentText(), u"Linked 3 GPS vehicle(s) to Fleet."_s);
}

TEST(GpsFleetMatchReview, SelectAllAndDeselectAllSetEveryRowAndTheButtonsCountThem)
{
    Review r;
    // The rows are made anew on each change: a row's checkbox is read once the old rows are gone.
    const auto every = [&](bool on) {
        for (const char* key : {"CA1111AA", "CB2222BX", "E9999ZZ"}) {
            const QList<QFrame*> rows = r.dialog.findChildren<QFrame*>(u"gps-review-row-"_s + QString::fromLatin1(key));
            // While rows are being replaced, an old and a new frame can share a name, or there may
            // be none. Any count but 1 therefore means "not yet", and the polling goes on.
            if (rows.size() != 1 || rows[0]->findChild<QCheckBox*>(u"gpsReviewSelected"_s)->isChecked() != on)
                return false;
        }
        return true;
    };
    row(r.dialog, "CB2222BX")->findChild<QCheckBox*>(u"gpsReviewSelected"_s)->setChecked(false);
    // Starts from a mixed state, so that "Select all" has a row to change; only CA1111AA is left
    // to confirm.
    ASSERT_TRUE(eventually([&] { return r.dialog.confirmList().size() == 1; }));

    click(child<QPushButton>(&r.dialog, "gpsReviewSelectAll"));
    ASSERT_TRUE(eventually([&] { return every(true); }));
    EXPECT_EQ(r.dialog.confirmList().size(), 2);
    EXPECT_EQ(r.dialog.createList().size(), 1);
    EXPECT_EQ(child<QPushButton>(&r.dialog, "gpsReviewConfirm")->text(), u"Confirm matches (2)"_s);
    EXPECT_EQ(child<QPushButton>(&r.dialog, "gpsReviewCreate")->text(), u"Create 40T (1)"_s);
    // Each of the two buttons is disabled when it would change nothing.
    EXPECT_FALSE(child<QPushButton>(&r.dialog, "gpsReviewSelectAll")->isEnabled());

    click(child<QPushButton>(&r.dialog, "gpsReviewDeselectAll"));
    ASSERT_TRUE(eventually([&] { return every(false); }));
    EXPECT_TRUE(r.dialog.confirmList().isEmpty());
    EXPECT_TRUE(r.dialog.createList().isEmpty());
    EXPECT_FALSE(child<QPushButton>(&r.dialog, "gpsReviewDeselectAll")->isEnabled());
    // Every row stays, with its decision, for a later choice.
    EXPECT_EQ(r.dialog.pending().size(), 3);
    click(child<QPushButton>(&r.dialog, "gpsReviewSelectAll"));
    ASSERT_TRUE(eventually([&] { return every(true); }));
    // Stops the test if the list is shorter, since the next line reads index 1.
    ASSERT_EQ(r.dialog.confirmList().size(), 2);
    // The fuzzy row still has its truck t2 after being deselected and selected again.
    EXPECT_EQ(r.dialog.confirmList()[1].truckId, u"t2"_s);
}

TEST(TruckChooser, SearchesPlateMakeAndModelIgnoringCaseAndBlanks)
{
    auto window = makeWindow(QSize(900, 700));
    window->show();
    const QList<Truck> trucks{truck("t1", "CA1111AA", u"Volvo"_s, u"FH16"_s), truck("t2", "CB2222BB"),
        truck("t3", "PB3333CC", std::nullopt, u"Actros"_s)};
    // The second argument is the opening search text. No truck matches it, so the empty notice
    // shows from the start.
    TruckChooserDialog chooser(trucks, u"nothing"_s, window.get());
    chooser.show();
    EXPECT_TRUE(child<QLabel>(&chooser, "truckChooserEmpty")->isVisible());
    EXPECT_EQ(child<QLabel>(&chooser, "truckChooserEmpty")->text(), u"No trucks match this search."_s);
    saveThemedPictures(&chooser, u"gps-truck-chooser-empty"_s);
    struct Case {
        const char* query;
        QStringList rows;
    };
    // Counted before any typing, as the base for the check after the loop.
    const qsizetype fieldActions = child<QLineEdit>(&chooser, "truckChooserSearch")->actions().size();
    // "  actros " is trimmed and finds t3 by model, "VOLVO" finds t1 by make, and an empty search
    // lists all three in their given order. Missing parts leave no gap: t3 has no make and shows
    // only "Actros", and t2 has neither, so its row is the plate without a second line.
    for (const Case& c : {Case{"  actros ", {u"PB3333CC\nActros"_s}}, Case{"VOLVO", {u"CA1111AA\nVolvo FH16"_s}},
             Case{"", {u"CA1111AA\nVolvo FH16"_s, u"CB2222BB"_s, u"PB3333CC\nActros"_s}}}) {
        // The list is read right after this call without polling, so filtering has to happen
        // within the text change.
        child<QLineEdit>(&chooser, "truckChooserSearch")->setText(QString::fromLatin1(c.query));
        QStringList shown;
        auto* list = child<QListWidget>(&chooser, "truckChooserList");
        for (int i = 0; i < list->count(); ++i)
            shown.append(list->item(i)->text());
        EXPECT_EQ(shown, c.rows) << c.query;
    }
    EXPECT_EQ(child<QLineEdit>(&chooser, "truckChooserSearch")->actions().size(), fieldActions) << "one search icon, however often it is typed in";
    saveThemedPictures(&chooser, u"gps-truck-chooser"_s);
    auto* list = child<QListWidget>(&chooser, "truckChooserList");
    // Sends the list's click signal directly. The last search was empty, so all trucks are listed
    // and item 1 is t2.
    emit list->itemClicked(list->item(1));
    EXPECT_EQ(chooser.chosen()->id, u"t2"_s);
    // One click both chooses the truck and accepts the dialog; no further button is needed.
    EXPECT_EQ(chooser.result(), QDialog::Accepted);
}

} // namespace
} // namespace quorvane::testing
