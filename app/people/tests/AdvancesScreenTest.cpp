// The advances workspace against the local backend, driven by object name: a new advance split
// over three months, a reschedule refused because the advance changed elsewhere, a deduction
// allocated oldest first, its reversal, a void, the monthly tab, the history's struck rows, the
// search, the narrow form, and a Sofia midnight on a manual clock reading the workspace again.
// Pictures of the screen and its dialogs in both themes and languages go to <build>/screenshots.

#include "core/tests/ui/StillPicture.h"
#include "core/tests/ui/UiTestSupport.h"
#include "core/ui/DateSelection.h"
#include "core/ui/MessageHost.h"
#include "domain/workers/AdvanceWorkspace.h"
#include "domain/workers/WorkerProviders.h"
#include "people/advances/ui/AdvanceDialogs.h"
#include "people/advances/ui/AdvanceEditorDialog.h"
#include "people/advances/ui/AdvancesScreen.h"
#include "people/tests/PeopleBackendTest.h"
#include "people/tests/ScreenPictures.h"
#include "testing/ManualClock.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimeZone>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvane {
namespace {

using testing::child;
using testing::click;
using testing::eventually;
using testing::runTask;

TEST(AdvanceViewRules, MoneyTexts)
{
    // The plain form has neither currency sign nor thousands separator, and it is the form the
    // editors put into their amount fields. The euro form is for display, with the minus sign
    // before the currency sign.
    EXPECT_EQ(formatCentsPlain(0), u"0.00"_qs);
    EXPECT_EQ(formatCentsPlain(123405), u"1234.05"_qs);
    EXPECT_EQ(formatEuroCents(123405), u"€1,234.05"_qs);
    EXPECT_EQ(formatEuroCents(-5), u"-€0.05"_qs);
    EXPECT_EQ(formatSalaryMonth(QDate(2025, 3, 1), Language::english), u"March 2025"_qs);
}

// Each test gets its own company with two drivers. The seed writes straight to the database, past
// the screen, which is how a test plays a change made elsewhere; the screen itself reads and
// writes through the account.
class AdvancesScreenTest : public testing::PeopleBackendTest {
protected:
    // The company's advances setting is switched on before signing in, because with it off the
    // screen shows its turned-off state instead of the workspace. The window and usually the
    // account are left to showScreen, so a test can still change the setting or the clock first.
    void SetUp() override
    {
        testing::ensureFonts();
        companyId = seed.createCompany(u"Advances Screens"_qs);
        seed.exec(u"update public.company_settings set driver_advances_enabled = true where company_id = $1"_qs,
            nlohmann::json::array({companyId.toStdString()}));
        userId = signIn(*client, companyId);
        ivan = newWorker("Ivan Ivanov");
        petar = newWorker("Petar Georgiev");
    }

    // Open dialogs are closed before the window goes, and the window goes before the account and
    // the app, which its widgets use. The palette belongs to the whole application, so it is set
    // back to light for the next test.
    void TearDown() override
    {
        if (window)
            testing::closeOpenSurfaces(window.get());
        window.reset();
        account.reset();
        app.reset();
        QApplication::setPalette(buildLightTheme().qpalette());
    }

    // Inserts the worker directly and returns the new id as text, or an empty string when the
    // insert returns no row.
    QString newWorker(const char* name)
    {
        return seed.value(u"insert into public.workers (company_id, name) values ($1, $2) returning id::text"_qs,
                   nlohmann::json::array({companyId.toStdString(), name}))
            .value_or(QString());
    }

    AdvancesScreen* showScreen(QSize size = QSize(1100, 800))
    {
        // An account opened earlier is kept. The midnight test needs this: it has to install its
        // clock before the account is opened.
        if (!account)
            openAccount();
        window = testing::makeWindow(size);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        PageContext context;
        context.account = account.get();
        auto* screen = new AdvancesScreen(context, window.get());
        layout->addWidget(screen);
        // The window is the parent and deletes the host. The host runs on the system clock even
        // when the test gives the account a manual one.
        new MessageHost(window.get(), testing::systemClock());
        // Paints the palette's window colour behind the page, so that a grabbed picture has the
        // theme's background.
        window->setAutoFillBackground(true);
        window->show();
        return screen;
    }

    // Looks a widget up by object name and gives null while none is shown, so tests poll it to
    // wait for a widget to appear or to go. Ask again after a rebuild instead of keeping the
    // pointer.
    template<typename T>
    T* shown(const char* name) const
    {
        return testing::shownChild<T>(window.get(), name);
    }

    // Waits for the provider's value and returns a copy, so records taken from it do not follow
    // later changes; tests call it again after each write.
    AdvanceWorkspace workspace() { return runTask(readFuture(*account, advanceWorkspaceProvider)); }

    // A new advance entered in the editor, as the office does.
    void enterAdvance(const QString& workerId, const char* amount, const char* months)
    {
        // A failed ASSERT in this helper leaves the helper but not the test that called it. The
        // assignment inside the condition keeps the button found by the last poll, and the entry
        // starts once it is enabled.
        QToolButton* add = nullptr;
        ASSERT_TRUE(eventually([&] { return (add = shown<QToolButton>("advancesNew")) && add->isEnabled(); }));
        click(add);
        AdvanceEditorDialog* editor = nullptr;
        ASSERT_TRUE(eventually([&] { return (editor = shown<AdvanceEditorDialog>("advanceEditorDialog")) != nullptr; }));
        chooseDriver(editor, workerId);
        QTest::keyClicks(child<QLineEdit>(editor, "advanceAmount"), QString::fromLatin1(amount));
        auto* months_ = child<QLineEdit>(editor, "advanceMonths");
        // The field may already hold a number, so it is selected first and the typing replaces it.
        months_->selectAll();
        QTest::keyClicks(months_, QString::fromLatin1(months));
        // Counted before saving, so that the wait at the end can tell the new workspace from the
        // one still held.
        const qsizetype before = workspace().advances.size();
        click(child<QPushButton>(editor, "advanceEditorSave"));
        ASSERT_TRUE(eventually([&] { return !shown<AdvanceEditorDialog>("advanceEditorDialog"); }, 10000));
        // The workspace is read again before the next entry.
        ASSERT_TRUE(eventually([&] {
            // Reads the current state without waiting. A loading or failed read may have no value,
            // so that is checked before the count.
            const AsyncValue<AdvanceWorkspace>& now = account->read(advanceWorkspaceProvider);
            return now.hasValue() && now.value().advances.size() == before + 1;
        }, 10000));
    }

    // The driver picked in the editor's picker, by a part of the name.
    void chooseDriver(QDialog* editor, const QString& workerId)
    {
        // The driver is chosen through the picker, which is a dialog of its own above the editor.
        click(child<QPushButton>(editor, "advanceDriver"));
        DriverPickerDialog* picker = nullptr;
        ASSERT_TRUE(eventually([&] { return (picker = shown<DriverPickerDialog>("driverPickerDialog")) != nullptr; }));
        // Knows the fixture's two drivers; an id other than Ivan's is taken as Petar's.
        const QString name = workerId == ivan ? u"Ivan Ivanov"_qs : u"Petar Georgiev"_qs;
        // Three letters in upper case, "IVA" or "PET", check that the search takes part of a name
        // in any case. Each of them matches just one of the two drivers.
        QTest::keyClicks(child<QLineEdit>(picker, "driverPickerSearch"), name.left(3).toUpper());
        QPushButton* row = nullptr;
        for (QPushButton* each : picker->findChildren<QPushButton*>(u"driverPickerRow"_qs))
            if (each->text().startsWith(name))
                row = each;
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(picker->findChildren<QPushButton*>(u"driverPickerRow"_qs).size(), 1) << "the search narrows the rows";
        click(row);
        // The choice has arrived once the editor's button carries the name, so a save that follows
        // cannot run ahead of it.
        ASSERT_TRUE(eventually([&] { return child<QPushButton>(editor, "advanceDriver")->text() == name; }));
    }

    // Gives -1 while the table is not shown, so that a missing table is not mistaken for an empty
    // one.
    int tableRows(const char* name) const
    {
        QTableWidget* table = shown<QTableWidget>(name);
        return table ? table->rowCount() : -1;
    }

    // The ready condition tells when the target may be grabbed after the look of the window has
    // changed.
    void pictures(const QString& name, QWidget* target, const std::function<bool()>& ready)
    {
        testing::screenPictures(window.get(), name, target, ready);
    }

    // Takes a function instead of a dialog, so that the dialog can be opened afresh for the
    // pictures.
    void dialogPictures(const QString& name, const std::function<QDialog*()>& open)
    {
        testing::dialogPictures(window.get(), name, open);
    }

    // Outlives the containers and the screen, whose timers it holds.
    std::unique_ptr<testing::ManualClock> manual;
    // Declared after the manual clock and so destroyed before it. TearDown normally resets it
    // earlier, while the account still exists.
    std::unique_ptr<QWidget> window;
    // The ids of the two drivers as the database returned them, set anew for each test.
    QString ivan;
    QString petar;
};

TEST_F(AdvancesScreenTest, AdvancesAreEnteredRescheduledDeductedReversedAndVoided)
{
    // The steps build on one another: each leaves the advances and balances that the next one
    // checks, so a step cannot be moved or removed without recomputing the sums after it.
    AdvancesScreen* screen = showScreen();
    ASSERT_TRUE(eventually([&] { return shown<QWidget>("advancesEmpty") != nullptr; }));
    EXPECT_EQ(shown<QLabel>("advancesEmptyTitle")->text(), u"No advances yet"_qs);

    // 1,000.00 over three months: 333.33, 333.33 and 333.34.
    click(shown<QToolButton>("advancesNew"));
    AdvanceEditorDialog* editor = nullptr;
    ASSERT_TRUE(eventually([&] { return (editor = shown<AdvanceEditorDialog>("advanceEditorDialog")) != nullptr; }));
    // Saving the untouched editor shows the amount's own error at once, without a wait, as no
    // backend is asked.
    click(child<QPushButton>(editor, "advanceEditorSave"));
    EXPECT_TRUE(child<QLabel>(editor, "advanceAmountError")->isVisible());
    QTest::keyClicks(child<QLineEdit>(editor, "advanceAmount"), u"1000"_qs);
    child<QLineEdit>(editor, "advanceMonths")->selectAll();
    QTest::keyClicks(child<QLineEdit>(editor, "advanceMonths"), u"3"_qs);
    EXPECT_EQ(child<QLineEdit>(editor, "advanceInstallment0")->text(), u"333.33"_qs);
    EXPECT_EQ(child<QLineEdit>(editor, "advanceInstallment1")->text(), u"333.33"_qs);
    EXPECT_EQ(child<QLineEdit>(editor, "advanceInstallment2")->text(), u"333.34"_qs);
    // The first sum is that of the entries and the second is the advance; they must agree after
    // the even split.
    EXPECT_EQ(child<QLabel>(editor, "advanceScheduleTotal")->text(), u"Schedule total: €1,000.00 / €1,000.00"_qs);
    // Amount and schedule are now valid, so this save is stopped by the missing driver alone.
    click(child<QPushButton>(editor, "advanceEditorSave"));
    EXPECT_EQ(child<QLabel>(editor, "advanceEditorError")->text(), u"Select an existing driver."_qs);
    // As opened, no field is squeezed: the schedule's entries scroll with the fields.
    QCoreApplication::processEvents();
    for (const char* name : {"advanceMonths", "advanceInstallment0", "advanceInstallment2"}) {
        // A layout short of room can press a field below its minimum size hint, which would cut
        // its text. The first and last entries are checked along with the months field.
        QWidget* field = child<QWidget>(editor, name);
        EXPECT_GE(field->height(), field->minimumSizeHint().height()) << name;
    }
    editor->grab().save(QDir(testing::screenshotDir()).filePath(u"advance-editor-filled-light-en.png"_qs));
    chooseDriver(editor, ivan);
    click(child<QPushButton>(editor, "advanceEditorSave"));
    // The save and the new read both go to the backend, hence the longer limit.
    ASSERT_TRUE(eventually([&] { return tableRows("advancesTable") == 1; }, 10000));
    AdvanceWorkspace loaded = workspace();
    ASSERT_EQ(loaded.installments.size(), 3);
    QList<qint64> amounts;
    for (const AdvanceInstallment& i : loaded.installments)
        amounts << i.amountCents;
    // Sorted before comparing, because the order in which the workspace lists instalments is not
    // what is checked here.
    std::sort(amounts.begin(), amounts.end());
    EXPECT_EQ(amounts, (QList<qint64>{33333, 33333, 33334}));
    EXPECT_EQ(shown<QLabel>("advancesRemaining")->text(), u"€1,000.00"_qs);
    EXPECT_EQ(shown<QTableWidget>("advancesTable")->item(0, 6)->text(), u"3 months"_qs);

    // A reschedule of a revision that moved on elsewhere is refused and keeps the dialog.
    const DriverAdvance first = loaded.advances[0];
    // The detail is opened through the screen's own method, with the record as it was just read;
    // the editor opened from it carries that revision.
    screen->openAdvanceDetail(first);
    QDialog* detail = nullptr;
    ASSERT_TRUE(eventually([&] { return (detail = shown<QDialog>("advanceDetailDialog")) != nullptr; }));
    detail->grab().save(QDir(testing::screenshotDir()).filePath(u"advance-detail-first-light-en.png"_qs));
    click(child<QPushButton>(detail, "advanceDetailEdit"));
    ASSERT_TRUE(eventually([&] { return (editor = shown<AdvanceEditorDialog>("advanceEditorDialog")) != nullptr; }));
    // The editor is filled with the plain form, without a thousands separator.
    EXPECT_EQ(child<QLineEdit>(editor, "advanceAmount")->text(), u"1000.00"_qs);
    // A widget that must be absent is looked up with findChild, which gives null when there is
    // none.
    EXPECT_EQ(editor->findChild<QLabel*>(u"advancePastPayoutHint"_qs), nullptr) << "a reschedule keeps its payout day";
    // The revision moves on in the database while the editor is open, so the editor now holds an
    // outdated one, as if a colleague had changed the advance.
    seed.exec(u"update public.driver_advances set revision = revision + 1 where id = $1"_qs, nlohmann::json::array({first.id.toStdString()}));
    child<QLineEdit>(editor, "advanceMonths")->selectAll();
    QTest::keyClicks(child<QLineEdit>(editor, "advanceMonths"), u"2"_qs);
    click(child<QPushButton>(editor, "advanceEditorSave"));
    ASSERT_TRUE(eventually([&] { return child<QLabel>(editor, "advanceEditorError")->isVisible(); }, 10000));
    EXPECT_EQ(child<QLabel>(editor, "advanceEditorError")->text(),
        u"This advance changed elsewhere. Refresh and review the latest balance before trying again."_qs);
    // The entries stay for the user to look at again. Rejecting then closes the editor without
    // writing, so the advance keeps its three instalments.
    EXPECT_TRUE(editor->isVisible());
    editor->reject();

    // A second advance of the same driver: a deduction goes to the oldest instalment first.
    enterAdvance(ivan, "200", "1");
    // Now €1,000.00 and €200.00 are outstanding for Ivan and €50.00 for Petar, €1,250.00 in all.
    enterAdvance(petar, "50", "1");
    ASSERT_TRUE(eventually([&] { return tableRows("advancesTable") == 3; }, 10000));
    shown<QTabWidget>("advancesTabs")->setCurrentIndex(1);
    // The advances are deducted from the month they were paid out in. From the 1st to the 5th the
    // open salary month is still the last one: the office steps to the next month to deduct them.
    const QDate today = workspace().today;
    // Taken from the workspace's day, so the test holds on whatever day it runs.
    const QDate payoutMonth(today.year(), today.month(), 1);
    if (currentSalaryMonth(today) != payoutMonth) {
        QToolButton* next = nullptr;
        ASSERT_TRUE(eventually([&] { return (next = shown<QToolButton>("advancesMonthNext")) != nullptr; }));
        click(next);
    }
    QFrame* due = nullptr;
    ASSERT_TRUE(eventually([&] {
        // Cleared on each poll, so that a block found earlier and since replaced is never used.
        due = nullptr;
        for (QFrame* block : window->findChildren<QFrame*>(u"advancesDueDriver"_qs))
            if (block->isVisible() && block->property("workerId").toString() == ivan)
                due = block;
        return due != nullptr;
    }));
    // One line for the first third of the larger advance and one for the whole smaller one: 333.33
    // + 200.00 = 533.33. The lines are counted even while hidden, since findChildren ignores
    // visibility.
    EXPECT_EQ(due->findChildren<QLabel*>(u"advancesDueLine"_qs).size(), 2);
    EXPECT_EQ(child<QLabel>(due, "advancesStillToDeduct")->text(), u"€533.33"_qs);
    // The driver's whole remaining debt, including the two later thirds that are not due this
    // month.
    EXPECT_EQ(child<QLabel>(due, "advancesDriverRemaining")->text(), u"€1,200.00"_qs);
    EXPECT_FALSE(child<QWidget>(due, "advancesDeductFromBody")->isVisible()) << "the lines are collapsed at first";
    EXPECT_TRUE(shown<QLabel>("advancesPaymentBy")->text().startsWith(u"Payment by: "_qs));
    pictures(u"advances-monthly"_qs, window.get(), [&] { return shown<QWidget>("advancesMonthly") != nullptr; });
    // Found again, because the pictures switch theme and language, and the block from before need
    // not have survived that.
    for (QFrame* block : window->findChildren<QFrame*>(u"advancesDueDriver"_qs))
        if (block->isVisible() && block->property("workerId").toString() == ivan)
            due = block;
    click(child<QPushButton>(due, "advancesRecordDeduction"));
    RecordDeductionDialog* deduction = nullptr;
    ASSERT_TRUE(eventually([&] { return (deduction = shown<RecordDeductionDialog>("recordDeductionDialog")) != nullptr; }));
    EXPECT_EQ(child<QLineEdit>(deduction, "deductionAmount")->text(), u"533.33"_qs) << "everything due is proposed";
    auto* amount = child<QLineEdit>(deduction, "deductionAmount");
    amount->selectAll();
    QTest::keyClicks(amount, u"400"_qs);
    // Of the 400.00, the first advance's instalment takes its full 333.33 and the second advance's
    // gets the remaining 66.67.
    EXPECT_EQ(child<QLineEdit>(deduction, "deductionAllocation0")->text(), u"333.33"_qs);
    EXPECT_EQ(child<QLineEdit>(deduction, "deductionAllocation1")->text(), u"66.67"_qs);
    // 333.33 + 60.00 is 393.33, not 400.00, so the save is refused until the share is put back.
    child<QLineEdit>(deduction, "deductionAllocation1")->setText(u"60.00"_qs);
    click(child<QPushButton>(deduction, "deductionSave"));
    EXPECT_EQ(child<QLabel>(deduction, "deductionError")->text(),
        u"The allocation must equal the deduction and cannot exceed an installment balance."_qs);
    child<QLineEdit>(deduction, "deductionAllocation1")->setText(u"66.67"_qs);
    deduction->grab().save(QDir(testing::screenshotDir()).filePath(u"advance-deduction-allocated-light-en.png"_qs));
    click(child<QPushButton>(deduction, "deductionSave"));
    ASSERT_TRUE(eventually([&] { return !shown<RecordDeductionDialog>("recordDeductionDialog"); }, 10000));
    // 1,250.00 less 400.00. The label is checked for null first, as it can be missing while the
    // screen reads again.
    ASSERT_TRUE(eventually([&] { return shown<QLabel>("advancesRemaining") && shown<QLabel>("advancesRemaining")->text() == u"€850.00"_qs; }, 10000));

    // The history: the deduction's rows; reversing it strikes them.
    shown<QTabWidget>("advancesTabs")->setCurrentIndex(2);
    // The reversal is offered in the history tab, so the button exists once that tab has been
    // built.
    QAbstractButton* reverse = nullptr;
    ASSERT_TRUE(eventually([&] { return (reverse = shown<QAbstractButton>("advancesReverseDeduction")) != nullptr; }));
    EXPECT_EQ(shown<QTableWidget>("advancesHistory")->horizontalHeaderItem(0)->text(), u"Transaction date"_qs);
    click(reverse);
    QDialog* ask = nullptr;
    ASSERT_TRUE(eventually([&] { return (ask = shown<QDialog>("advanceConfirmDialog")) != nullptr; }));
    // The deduction went to both of Ivan's advances: the question names them in the workspace's order.
    QStringList ivans;
    // A reference comes from a generated id and cannot be written out in the test, so the expected
    // text is put together from the workspace.
    for (const DriverAdvance& a : workspace().advances)
        if (a.workerId == ivan)
            ivans << advanceReference(a);
    EXPECT_EQ(child<QLabel>(ask, "advanceConfirmText")->text(),
        u"Reverse this deduction? The balance will be restored. The original entry will remain in history.\n€400.00 · "_qs
            + ivans.join(u", "_qs));
    click(child<QPushButton>(ask, "advanceConfirmYes"));
    // The whole 400.00 is owed again: 850.00 + 400.00.
    ASSERT_TRUE(eventually([&] { return shown<QLabel>("advancesRemaining") && shown<QLabel>("advancesRemaining")->text() == u"€1,250.00"_qs; }, 10000));
    // Counts the rows whose fourth column is struck through, and gives 0 while the history is not
    // shown, so it can be polled during a rebuild.
    const auto struckRows = [&] {
        int struck = 0;
        if (QTableWidget* history = shown<QTableWidget>("advancesHistory"))
            for (int r = 0; r < history->rowCount(); ++r)
                struck += history->item(r, 3)->font().strikeOut() ? 1 : 0;
        return struck;
    };
    // One deduction gives one history row for each advance it reached, here both of Ivan's.
    EXPECT_TRUE(eventually([&] { return struckRows() == 2; })) << "the reversed deduction's two rows";

    // The first advance's detail: the reversed deduction listed twice, the first struck.
    loaded = workspace();
    // The copy taken earlier has an outdated revision, so the same advance is looked up by id in
    // the fresh workspace.
    for (const DriverAdvance& a : loaded.advances)
        if (a.id == first.id) {
            screen->openAdvanceDetail(a);
            ASSERT_TRUE(eventually([&] { return (detail = shown<QDialog>("advanceDetailDialog")) != nullptr; }));
            const QList<QLabel*> lines = detail->findChildren<QLabel*>(u"advanceDetailTransaction"_qs);
            // Newest first: the reversal, then the deduction it undid. Just this advance's share
            // of 333.33 is listed, not the 400.00 of the whole deduction.
            ASSERT_EQ(lines.size(), 2);
            EXPECT_TRUE(lines[1]->font().strikeOut());
            EXPECT_TRUE(lines[1]->text().endsWith(u"\nDeducted from salary for: "_qs + formatSalaryMonth(payoutMonth, Language::english)
                + u" · Voided"_qs));
            EXPECT_TRUE(lines[0]->text().contains(u"-€333.33"_qs)) << "the reversal, newer";
            EXPECT_EQ(detail->findChildren<QLabel*>(u"advanceDetailInstallment"_qs).size(), 3);
            // The reversed deduction stays in the list but no longer counts.
            EXPECT_EQ(child<QLabel>(detail, "advanceDetailDeducted")->text(), u"€0.00"_qs);
            const QList<QLabel*> events = detail->findChildren<QLabel*>(u"advanceDetailScheduleEvent"_qs);
            ASSERT_FALSE(events.isEmpty());
            // The creation of the advance is the oldest event and stands last.
            EXPECT_TRUE(events.last()->text().endsWith(u" · New advance"_qs));
            // The events exist from the start but are folded away; pressing the button makes them
            // visible.
            child<QAbstractButton>(detail, "advanceDetailScheduleHistory")->click();
            EXPECT_TRUE(events.last()->isVisible());
            // An early repayment offers all three instalments, the later months' too.
            click(child<QPushButton>(detail, "advanceDetailRepay"));
            QDialog* repay = nullptr;
            ASSERT_TRUE(eventually([&] { return (repay = shown<QDialog>("recordDeductionDialog")) != nullptr; }));
            for (int i = 0; i < 3; ++i)
                EXPECT_NE(repay->findChild<QLineEdit*>(u"deductionAllocation%1"_qs.arg(i)), nullptr) << i;
            // No fourth field: the early repayment is for this advance alone and leaves out the
            // driver's other one.
            EXPECT_EQ(repay->findChild<QLineEdit*>(u"deductionAllocation3"_qs), nullptr);
            repay->reject();
            QCoreApplication::processEvents();
        }

    // Voiding Petar's advance strikes its payout and hides it from the list.
    DriverAdvance petars;
    // Petar has a single advance, so the loop can take whichever matches.
    for (const DriverAdvance& a : loaded.advances)
        if (a.workerId == petar)
            petars = a;
    screen->openAdvanceDetail(petars);
    ASSERT_TRUE(eventually([&] { return (detail = shown<QDialog>("advanceDetailDialog")) != nullptr; }));
    EXPECT_EQ(child<QPushButton>(detail, "advanceDetailRepay")->text(), u"Record early repayment"_qs);
    click(child<QPushButton>(detail, "advanceDetailVoid"));
    ASSERT_TRUE(eventually([&] { return (ask = shown<QDialog>("advanceConfirmDialog")) != nullptr; }));
    EXPECT_EQ(child<QLabel>(ask, "advanceConfirmText")->text(),
        u"Void this advance? It will remain in history. Any deductions must be reversed first."_qs);
    click(child<QPushButton>(ask, "advanceConfirmYes"));
    // The two struck rows of the reversed deduction and Petar's payout. The row that records the
    // void is not struck itself.
    ASSERT_TRUE(eventually([&] { return struckRows() == 3; }, 10000)) << "and the voided payout";
    pictures(u"advances-history"_qs, window.get(), [&] { return shown<QTableWidget>("advancesHistory") != nullptr; });
    shown<QTabWidget>("advancesTabs")->setCurrentIndex(0);
    // The list leaves out the voided advance until the box for all of them is ticked.
    ASSERT_TRUE(eventually([&] { return tableRows("advancesTable") == 2; }));
    shown<QCheckBox>("advancesIncludeAll")->setChecked(true);
    ASSERT_TRUE(eventually([&] { return tableRows("advancesTable") == 3; }));
    pictures(u"advances-screen"_qs, window.get(), [&] { return tableRows("advancesTable") == 3; });

    // The search finds the driver in any case; nobody gives the matching empty state.
    QTest::keyClicks(shown<QLineEdit>("advancesSearch"), u"IVAN"_qs);
    // Both of Ivan's advances stay and Petar's, still included by the box, is filtered out.
    ASSERT_TRUE(eventually([&] { return tableRows("advancesTable") == 2; }));
    shown<QLineEdit>("advancesSearch")->setText(u"nobody"_qs);
    ASSERT_TRUE(eventually([&] { return shown<QLabel>("advancesEmptyTitle") != nullptr; }));
    EXPECT_EQ(shown<QLabel>("advancesEmptyTitle")->text(), u"No matching advances"_qs);
    shown<QTabWidget>("advancesTabs")->setCurrentIndex(2);
    // The search text is still "nobody" here: the filter also applies to the history, which has
    // its own text for an empty result.
    ASSERT_TRUE(eventually([&] { return shown<QLabel>("advancesHistoryEmpty") != nullptr; }));
    EXPECT_EQ(shown<QLabel>("advancesHistoryEmpty")->text(), u"No transactions yet."_qs);
    shown<QTabWidget>("advancesTabs")->setCurrentIndex(0);
    // Cleared so that the filter does not reach the pictures that follow.
    shown<QLineEdit>("advancesSearch")->clear();

    loaded = workspace();
    // The ledger function gives the open instalments directly, so the dialog below can be built
    // without going through the monthly tab.
    const QList<DueInstallment> open = dueInstallments(loaded, payoutMonth, ivan);
    ASSERT_FALSE(open.isEmpty());
    // The dialog deletes itself when closed, so each call may make a new one without keeping the
    // old.
    dialogPictures(u"advance-deduction"_qs, [&]() -> QDialog* {
        auto* d = new RecordDeductionDialog(*account, ivan, u"Ivan Ivanov"_qs, open, payoutMonth, loaded.today, screen);
        d->setAttribute(Qt::WA_DeleteOnClose);
        d->show();
        return d;
    });
    dialogPictures(u"advance-detail"_qs, [&]() -> QDialog* {
        // The screen opens this dialog itself, so it is waited for and looked up by name; the
        // result is null if it does not appear in time.
        screen->openAdvanceDetail(loaded.advances[0]);
        QDialog* d = nullptr;
        eventually([&] { return (d = shown<QDialog>("advanceDetailDialog")) != nullptr; });
        return d;
    });
    dialogPictures(u"driver-picker"_qs, [&]() -> QDialog* {
        // A worker made up in memory is enough, as the picker shows the list it is given.
        Worker w;
        w.id = ivan;
        w.name = u"Ivan Ivanov"_qs;
        w.jobTitle = u"Driver"_qs;
        auto* d = new DriverPickerDialog({w}, screen);
        d->setAttribute(Qt::WA_DeleteOnClose);
        d->show();
        return d;
    });
    dialogPictures(u"advance-editor"_qs, [&]() -> QDialog* {
        // Without an advance to reschedule, the editor opens in the form for a new one.
        auto* d = new AdvanceEditorDialog(*account, {}, loaded.today, std::nullopt, 0, {}, screen);
        d->setAttribute(Qt::WA_DeleteOnClose);
        d->show();
        return d;
    });
}

// An early repayment of an advance planned over a year lists twelve installments: the dialog still
// fits the least window (1024 x 768) with its buttons in reach, each installment's amount under its
// own label, and typing into the installments' field of the last one reaches it.
TEST_F(AdvancesScreenTest, ADeductionOverManyInstallmentsFitsTheLeastWindow)
{
    AdvancesScreen* screen = showScreen(QSize(1024, 768));
    enterAdvance(ivan, "1200", "12");
    // QList::value gives an empty record when the list is empty, so the check on the id fails
    // cleanly where an index would read out of range.
    const DriverAdvance advance = workspace().advances.value(0);
    ASSERT_FALSE(advance.id.isEmpty());
    screen->openEarlyRepayment(advance);
    RecordDeductionDialog* dialog = nullptr;
    ASSERT_TRUE(eventually([&] { return (dialog = shown<RecordDeductionDialog>("recordDeductionDialog")) != nullptr; }));
    ASSERT_TRUE(eventually([&] { return dialog->isVisible() && dialog->height() > 0; }));
    // The frame geometry includes the window's title bar and border where the platform draws them,
    // so the whole window is measured.
    EXPECT_LE(dialog->frameGeometry().height(), 768);
    QPushButton* save = child<QPushButton>(dialog, "deductionSave");
    // The button's rectangle is translated into the dialog's coordinates; it must lie wholly
    // inside, not just partly in view.
    EXPECT_TRUE(dialog->rect().contains(QRect(save->mapTo(dialog, QPoint(0, 0)), save->size())));
    const QList<QWidget*> rows = dialog->findChildren<QWidget*>(u"deductionRow"_qs);
    ASSERT_EQ(rows.size(), 12);
    for (QWidget* row : rows) {
        QLineEdit* field = row->findChild<QLineEdit*>();
        ASSERT_NE(field, nullptr);
        QLabel* label = nullptr;
        // The label must be the field's buddy, the link Qt uses for keyboard access, and not
        // merely stand near it.
        for (QLabel* each : row->findChildren<QLabel*>())
            if (each->buddy() == field)
                label = each;
        ASSERT_NE(label, nullptr) << field->objectName().toStdString();
        EXPECT_EQ(label->text(), u"Amount (EUR)"_qs);
        // €1,200.00 over twelve months proposes 100.00 for each.
        EXPECT_EQ(field->text(), u"100.00"_qs);
    }
    // Fields are numbered from 0, so this is the twelfth, the one furthest down the list.
    QLineEdit* last = child<QLineEdit>(dialog, "deductionAllocation11");
    last->setFocus();
    last->selectAll();
    QTest::keyClicks(last, u"40"_qs);
    EXPECT_EQ(last->text(), u"40"_qs);
    // Closed by the cross beside its title.
    QToolButton* close = child<QToolButton>(dialog, "deductionClose");
    EXPECT_EQ(close->toolTip(), u"Close"_qs);
    click(close);
    ASSERT_TRUE(eventually([&] { return !shown<RecordDeductionDialog>("recordDeductionDialog"); }));
}

// A sign-out while the void question is open: once it is answered, the screen (still shown)
// voids nothing and reads nothing of the ended account.
TEST_F(AdvancesScreenTest, AVoidAnsweredAfterTheAccountEndedChangesNothing)
{
    // The void is confirmed after the account has gone, so the screen's waiting code resumes
    // without one and must stop there.
    AdvancesScreen* screen = showScreen();
    enterAdvance(petar, "300", "2");
    const DriverAdvance advance = workspace().advances.value(0);
    ASSERT_FALSE(advance.id.isEmpty());
    screen->openAdvanceDetail(advance);
    QDialog* detail = nullptr;
    ASSERT_TRUE(eventually([&] { return (detail = shown<QDialog>("advanceDetailDialog")) != nullptr; }));
    click(child<QPushButton>(detail, "advanceDetailVoid"));
    QDialog* ask = nullptr;
    ASSERT_TRUE(eventually([&] { return (ask = shown<QDialog>("advanceConfirmDialog")) != nullptr; }));
    // The screen settled: no build of it is due when the account ends.
    ASSERT_TRUE(testing::untilStill(window.get()));
    // Ends the account while the question is open; the window and its dialogs stay alive.
    account.reset();
    click(child<QPushButton>(ask, "advanceConfirmYes"));
    ASSERT_TRUE(eventually([&] { return !shown<QDialog>("advanceConfirmDialog"); }));
    // Time for a void that was sent to reach the backend: none may.
    QTest::qWait(300);
    // Asked of the database directly, since there is no account left to read through.
    EXPECT_EQ(stored(u"select (voided_at is null)::text from public.driver_advances where id = $1::uuid"_qs, advance.id), u"true"_qs);
}

TEST_F(AdvancesScreenTest, ThePickerSortsFindsAndSaysWhenNobodyIsActive)
{
    showScreen();
    Worker b;
    b.id = u"b"_qs;
    b.name = u"Boris Ivanov"_qs;
    b.jobTitle = u"Driver"_qs;
    // Copies the first worker and changes id and name, so the names alone decide the order and the
    // search.
    Worker a = b;
    a.id = u"a"_qs;
    a.name = u"Anna Ivanova"_qs;
    Worker c = b;
    c.id = u"c"_qs;
    c.name = u"Georgi Petrov"_qs;
    // The search hint stands whole, in the longer language too.
    for (const Language language : {Language::bulgarian, Language::english}) {
        // The language is set for the window, and the picker created under it takes its texts from
        // there.
        AppStrings::setScope(window.get(), language);
        DriverPickerDialog shown({b}, window.get());
        shown.show();
        QCoreApplication::processEvents();
        auto* search = child<QLineEdit>(&shown, "driverPickerSearch");
        // The hint's drawn width plus 58 pixels must still be less than the field, so the text is
        // not cut off.
        EXPECT_LT(search->fontMetrics().horizontalAdvance(search->placeholderText()) + 18 + 40, search->width())
            << search->placeholderText().toStdString();
    }
    AppStrings::setScope(window.get(), Language::english);
    // Given out of order, so that the sorted rows must come from the picker.
    DriverPickerDialog picker({b, c, a}, window.get());
    picker.show();
    // A row's text is the name and, on further lines, other details; the first line is compared.
    const auto rows = [&] {
        QStringList names;
        for (QPushButton* row : picker.findChildren<QPushButton*>(u"driverPickerRow"_qs))
            names << row->text().section(u'\n', 0, 0);
        return names;
    };
    EXPECT_EQ(rows(), (QStringList{u"Anna Ivanova"_qs, u"Boris Ivanov"_qs, u"Georgi Petrov"_qs}));
    child<QLineEdit>(&picker, "driverPickerSearch")->setText(u"iV"_qs);
    // Rows dropped by the search may still await deletion, and findChildren would count them.
    // Sending the deferred deletes first leaves just the current rows.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(rows(), (QStringList{u"Anna Ivanova"_qs, u"Boris Ivanov"_qs}));
    picker.grab().save(QDir(testing::screenshotDir()).filePath(u"driver-picker-search-light-en.png"_qs));
    // With no drivers at all, the text says that nobody is active even when something is typed in
    // the search.
    DriverPickerDialog none({}, window.get());
    none.show();
    child<QLineEdit>(&none, "driverPickerSearch")->setText(u"a"_qs);
    EXPECT_EQ(child<QLabel>(&none, "driverPickerEmpty")->text(), u"No active drivers. Add or activate an employee in People first."_qs);
    EXPECT_TRUE(none.findChildren<QPushButton*>(u"driverPickerRow"_qs).isEmpty());
}

TEST_F(AdvancesScreenTest, ThePayoutDayMovesTheFirstMonthUntilOneIsChosen)
{
    showScreen();
    // The day is passed in as 20 March 2025, so the expected months and deadlines do not depend on
    // when the test runs.
    auto* editor = new AdvanceEditorDialog(*account, {}, QDate(2025, 3, 20), std::nullopt, 0, {}, window.get());
    editor->setAttribute(Qt::WA_DeleteOnClose);
    editor->show();
    EXPECT_EQ(child<QLabel>(editor, "advancePastPayoutHint")->text(), u"You can record an advance paid out in the past."_qs);
    QTest::keyClicks(child<QLineEdit>(editor, "advanceAmount"), u"1 234,5"_qs);
    child<QLineEdit>(editor, "advanceMonths")->selectAll();
    QTest::keyClicks(child<QLineEdit>(editor, "advanceMonths"), u"2"_qs);
    // A space between thousands and a comma before the decimals are accepted; 1234.50 over two
    // months is 617.25 each.
    EXPECT_EQ(child<QLineEdit>(editor, "advanceInstallment1")->text(), u"617.25"_qs) << "1 234,5 reads as 1234.50";
    // A failed ASSERT leaves just the lambda, so the checks after each call are what show whether
    // the day was taken. The day is set on the calendar directly and then saved.
    const auto pick = [&](const char* button, QDate day) {
        click(child<QPushButton>(editor, button));
        QDialog* dates = nullptr;
        ASSERT_TRUE(eventually([&] { return (dates = shown<QDialog>("singleDateDialog")) != nullptr; }));
        dates->findChild<MonthCalendarPicker*>()->setSelectedDay(day);
        click(child<QPushButton>(dates, "singleDateSave"));
        ASSERT_TRUE(eventually([&] { return !shown<QDialog>("singleDateDialog"); }));
    };
    // A salary month from the month picker: the year stepped to with its arrows, then the month.
    const auto pickMonth = [&](const char* button, QDate month) {
        click(child<QPushButton>(editor, button));
        SalaryMonthPickerDialog* months = nullptr;
        ASSERT_TRUE(eventually([&] { return (months = shown<SalaryMonthPickerDialog>("salaryMonthPicker")) != nullptr; }));
        // Read from the label each time, since every press of an arrow changes it; the loops below
        // end when it reaches the year wanted.
        const auto year = [&] { return child<QLabel>(months, "salaryMonthYear")->text().toInt(); };
        while (year() < month.year())
            click(child<QToolButton>(months, "salaryMonthNext"));
        while (year() > month.year())
            click(child<QToolButton>(months, "salaryMonthPrevious"));
        // The month buttons are named with numbers from 1 to 12.
        click(child<QPushButton>(months, QStringLiteral("salaryMonth%1").arg(month.month()).toLatin1().constData()));
        ASSERT_TRUE(eventually([&] { return !shown<QDialog>("salaryMonthPicker"); }));
    };
    pick("advancePaidOut", QDate(2025, 1, 10));
    // Nobody has chosen a first month yet, so it follows the payout to January, whose salary is
    // due by 5 February.
    EXPECT_EQ(child<QPushButton>(editor, "advanceFirstMonthButton")->text(), u"First salary month: January 2025"_qs);
    EXPECT_TRUE(child<QLabel>(editor, "advanceFirstMonth")->text().contains(u"is paid by 05.02.2025"_qs));
    pickMonth("advanceFirstMonthButton", QDate(2025, 3, 1));
    EXPECT_EQ(child<QPushButton>(editor, "advanceFirstMonthButton")->text(), u"First salary month: March 2025"_qs);
    // A payout in February would move an automatic first month, but March was chosen by hand just
    // before.
    pick("advancePaidOut", QDate(2025, 2, 3));
    EXPECT_EQ(child<QPushButton>(editor, "advanceFirstMonthButton")->text(), u"First salary month: March 2025"_qs)
        << "a month chosen by hand stays";

    // One entry's month: only that entry moves, its amount stays; the first one is the first month.
    EXPECT_EQ(child<QPushButton>(editor, "advanceEntryMonth1")->text(), u"April 2025"_qs);
    // The second entry followed March as April; now it leaves a gap of two months, which the
    // editor accepts.
    pickMonth("advanceEntryMonth1", QDate(2025, 6, 1));
    EXPECT_EQ(child<QPushButton>(editor, "advanceEntryMonth1")->text(), u"June 2025"_qs);
    // The deadline is on the 5th of the month after the salary month, so June gives 5 July.
    EXPECT_EQ(child<QLabel>(editor, "advanceEntryDeadline1")->text(), u"Payment by: 05.07.2025"_qs);
    EXPECT_EQ(child<QLineEdit>(editor, "advanceInstallment1")->text(), u"617.25"_qs);
    EXPECT_EQ(child<QPushButton>(editor, "advanceEntryMonth0")->text(), u"March 2025"_qs);
    // The first entry and the first salary month are the same value, so changing the entry also
    // changes the button. The second entry stays in June instead of moving to follow May.
    pickMonth("advanceEntryMonth0", QDate(2025, 5, 1));
    EXPECT_EQ(child<QPushButton>(editor, "advanceFirstMonthButton")->text(), u"First salary month: May 2025"_qs);
    EXPECT_EQ(child<QPushButton>(editor, "advanceEntryMonth1")->text(), u"June 2025"_qs) << "nothing is rebuilt";
    editor->resize(560, 900);
    QCoreApplication::processEvents();
    editor->grab().save(QDir(testing::screenshotDir()).filePath(u"advance-editor-entry-months-light-en.png"_qs));
    QToolButton* close = child<QToolButton>(editor, "advanceEditorClose");
    EXPECT_EQ(close->toolTip(), u"Close"_qs);
    click(close);
    ASSERT_TRUE(eventually([&] { return !shown<AdvanceEditorDialog>("advanceEditorDialog"); }));
}

// The salary month picker: years from the earliest month's (else 1900) to 2200, months before the
// earliest one refused, a pressed month its first day; the deductions tab's month opens it, and its
// arrows say which way they step.
TEST_F(AdvancesScreenTest, SalaryMonthsArePickedWithinTheirYears)
{
    AdvancesScreen* screen = showScreen();
    // In the earliest month's own year the back arrow is off and the months before it are
    // disabled; a year later both limits are gone. 2200 has no next year and, without an earliest
    // month, 1900 has no previous one.
    const struct {
        QDate initial;
        std::optional<QDate> earliest;
        bool previous;
        bool next;
        QList<int> disabled;
    } cases[] = {
        {QDate(2024, 6, 1), QDate(2024, 3, 1), false, true, {1, 2}},
        {QDate(2025, 6, 1), QDate(2024, 3, 1), true, true, {}},
        {QDate(2200, 1, 1), std::nullopt, true, false, {}},
        {QDate(1900, 5, 1), std::nullopt, false, true, {}},
    };
    for (const auto& c : cases) {
        // Never shown: the texts and enabled states are ready as soon as the dialog is
        // constructed.
        SalaryMonthPickerDialog picker(c.initial, c.earliest, screen);
        const std::string at = c.initial.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(child<QLabel>(&picker, "salaryMonthYear")->text(), QString::number(c.initial.year())) << at;
        EXPECT_EQ(child<QToolButton>(&picker, "salaryMonthPrevious")->isEnabled(), c.previous) << at;
        EXPECT_EQ(child<QToolButton>(&picker, "salaryMonthNext")->isEnabled(), c.next) << at;
        for (int month = 1; month <= 12; ++month)
            EXPECT_EQ(child<QPushButton>(&picker, QStringLiteral("salaryMonth%1").arg(month).toLatin1().constData())->isEnabled(),
                !c.disabled.contains(month)) << at << " month " << month;
    }
    {
        // Stepping back to the earliest month's year refuses its earlier months there.
        SalaryMonthPickerDialog picker(QDate(2025, 1, 1), QDate(2024, 3, 1), screen);
        click(child<QToolButton>(&picker, "salaryMonthPrevious"));
        EXPECT_EQ(child<QLabel>(&picker, "salaryMonthYear")->text(), u"2024"_qs);
        // 2024 is the earliest month's year, so one step back reaches the limit.
        EXPECT_FALSE(child<QToolButton>(&picker, "salaryMonthPrevious")->isEnabled());
        EXPECT_FALSE(child<QPushButton>(&picker, "salaryMonth2")->isEnabled());
        EXPECT_EQ(child<QPushButton>(&picker, "salaryMonth3")->text(), u"Mar"_qs);
        click(child<QPushButton>(&picker, "salaryMonth3"));
        // Pressing a month accepts the dialog at once; there is no separate save.
        EXPECT_EQ(picker.result(), QDialog::Accepted);
        EXPECT_EQ(picker.chosen(), QDate(2024, 3, 1));
    }

    dialogPictures(u"salary-month-picker"_qs, [&]() -> QDialog* {
        auto* d = new SalaryMonthPickerDialog(QDate(2024, 6, 1), QDate(2024, 3, 1), screen);
        d->setAttribute(Qt::WA_DeleteOnClose);
        d->show();
        return d;
    });

    ASSERT_TRUE(eventually([&] { return shown<QTabWidget>("advancesTabs") != nullptr; }, 10000));
    shown<QTabWidget>("advancesTabs")->setCurrentIndex(1);
    QPushButton* month = nullptr;
    ASSERT_TRUE(eventually([&] { return (month = shown<QPushButton>("advancesMonth")) != nullptr; }));
    EXPECT_EQ(shown<QToolButton>("advancesMonthPrevious")->toolTip(), u"Previous month"_qs);
    EXPECT_EQ(shown<QToolButton>("advancesMonthNext")->toolTip(), u"Next month"_qs);
    // The tab starts at the open salary month, which in the first five days of January lies in the
    // year before. The expected years are therefore taken from it and not from today.
    const QDate open = currentSalaryMonth(workspace().today);
    click(month);
    SalaryMonthPickerDialog* picker = nullptr;
    ASSERT_TRUE(eventually([&] { return (picker = shown<SalaryMonthPickerDialog>("salaryMonthPicker")) != nullptr; }));
    EXPECT_EQ(child<QLabel>(picker, "salaryMonthYear")->text(), QString::number(open.year()));
    EXPECT_TRUE(child<QToolButton>(picker, "salaryMonthPrevious")->isEnabled()) << "the tab's month has no earliest one";
    click(child<QToolButton>(picker, "salaryMonthPrevious"));
    // Going back a year and choosing November gives a month that differs from the open one on
    // whatever day the test runs.
    click(child<QPushButton>(picker, "salaryMonth11"));
    ASSERT_TRUE(eventually([&] {
        // Looked up on each poll, as the tab may be rebuilt for the new month.
        QPushButton* now = shown<QPushButton>("advancesMonth");
        return now && now->text() == QStringLiteral("Salary month: November %1").arg(open.year() - 1);
    }));
}

// The entry shows (this application's gate is open) while the company's advances are off on the
// server: the screen names that setting, not a failed load, and once it is on, Retry reads them.
TEST_F(AdvancesScreenTest, AdvancesOffOnTheServerSayWhatIsOffAndRetryReadsThemOnceOn)
{
    // Turned off after SetUp turned it on, and before showScreen opens the account, so the very
    // first read meets the setting.
    seed.exec(u"update public.company_settings set driver_advances_enabled = false where company_id = $1"_qs,
        nlohmann::json::array({companyId.toStdString()}));
    showScreen();
    ASSERT_TRUE(eventually([&] { return shown<QLabel>("advancesTurnedOff") != nullptr; }, 10000));
    EXPECT_TRUE(shown<QLabel>("advancesTurnedOff")->text().contains(u"driver advances enabled"_qs));
    // The two states exclude each other: a disabled setting must not be reported as a failed load.
    EXPECT_EQ(shown<QLabel>("advancesLoadFailed"), nullptr);
    pictures(u"advances-turned-off"_qs, window.get(), [&] { return shown<QLabel>("advancesTurnedOff") != nullptr; });
    seed.exec(u"update public.company_settings set driver_advances_enabled = true where company_id = $1"_qs,
        nlohmann::json::array({companyId.toStdString()}));
    // Retry reads the workspace again in the same screen, which then shows its ordinary empty
    // state.
    click(shown<QPushButton>("advancesRetry"));
    ASSERT_TRUE(eventually([&] { return shown<QWidget>("advancesEmpty") != nullptr; }, 10000));
}

TEST_F(AdvancesScreenTest, NarrowFormAndASofiaMidnightReadsTheWorkspaceAgain)
{
    // 23:59:30 in Sofia (UTC+2 in winter).
    manual = std::make_unique<testing::ManualClock>(Instant::fromDateTime(QDateTime(QDate(2026, 12, 30), QTime(21, 59, 30), QTimeZone::utc())));
    // The clock must be in place before the account is opened; showScreen then finds that account
    // and keeps it.
    clock = manual.get();
    openAccount();
    showScreen(QSize(420, 800));
    ASSERT_TRUE(eventually([&] { return shown<QWidget>("advancesEmpty") != nullptr; }));
    // This label stands for the narrow layout, which the window's width of 420 brings about.
    EXPECT_NE(shown<QLabel>("advancesSummaryLine"), nullptr) << "narrow: one tile and a line";
    EXPECT_EQ(shown<QTabWidget>("advancesTabs")->tabText(1), u"Deductions"_qs);
    // Written past the account, so the screen learns of it just by reading again. The payout day
    // is the database's own date, not that of the manual clock.
    seed.exec(u"insert into public.driver_advances (company_id, worker_id, issued_on, amount_cents) values ($1, $2, current_date, 70000)"_qs,
        nlohmann::json::array({companyId.toStdString(), ivan.toStdString()}));
    // 23:59:50 in Sofia, still the same day.
    manual->advance(std::chrono::seconds(20));
    // Time for a read the clock's step would start: none may on the same day.
    QTest::qWait(200);
    EXPECT_NE(shown<QWidget>("advancesEmpty"), nullptr) << "the same day: nothing read";
    // 00:00:50 on 31 December in Sofia, while it is still 30 December in UTC: the day that counts
    // is Sofia's.
    manual->advance(std::chrono::seconds(60));
    ASSERT_TRUE(eventually([&] { return shown<QPushButton>("advanceCard") != nullptr; }, 10000));
    EXPECT_TRUE(shown<QPushButton>("advanceCard")->text().startsWith(u"Ivan Ivanov"_qs));
    // The search field stands in the page's side margins, level with the tabs under it.
    const auto left = [&](QWidget* w) { return w->mapTo(window.get(), QPoint(0, 0)).x(); };
    EXPECT_EQ(left(shown<QLineEdit>("advancesSearch")), left(shown<QTabWidget>("advancesTabs")));
    pictures(u"advances-narrow"_qs, window.get(), [&] { return shown<QPushButton>("advanceCard") != nullptr; });
    shown<QTabWidget>("advancesTabs")->setCurrentIndex(2);
    // The narrow history is made of cards, where the wide form has a table.
    ASSERT_TRUE(eventually([&] { return shown<QFrame>("advancesHistoryCard") != nullptr; }));
    EXPECT_EQ(child<QLabel>(shown<QFrame>("advancesHistoryCard"), "advancesHistoryAmount")->text(), u"Advance paid out: €700.00"_qs);
    pictures(u"advances-history-narrow"_qs, window.get(), [&] { return shown<QFrame>("advancesHistoryCard") != nullptr; });
}

} // namespace
} // namespace quorvane
