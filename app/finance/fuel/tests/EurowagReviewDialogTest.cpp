// The review of a read package, driven by its elements' names: the preselected trucks, the
// confirm button held back by the totals and the assignments, the decisions handed to the save,
// each failure's reaction, and its pictures beside the import's progress dialog.

#include "core/shell/AppStrings.h"
#include "core/tests/ui/UiTestSupport.h"
#include "core/ui/ProgressIndicators.h"
#include "finance/fuel/EurowagSave.h"
#include "finance/fuel/tests/EurowagDrafts.h"
#include "finance/fuel/ui/EurowagImportReviewDialog.h"
#include "testing/RunTask.h"
#include "core/runtime/SignalWait.h"
#include "testing/ExpectedWarnings.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotimer.h>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace quorvane {
namespace {

namespace fd = fueldrafts;
using testing::child;

// The identity id is derived from the id, so "t1" gets "identity-t1", the value the save test
// expects back. Passing a null type leaves vehicleType at its default, which gives a truck whose
// kind is not recorded.
Truck truck(const QString& id, const QString& plate, const char* type = "truck")
{
    Truck t;
    t.id = id;
    t.vehicleIdentityId = u"identity-"_s + id;
    t.plateNumber = plate;
    if (type)
        t.vehicleType = QString::fromLatin1(type);
    return t;
}

// The sample package with a fourth plate that two trucks carry.
EurowagImportDraft draftWithTwins()
{
    // The added line carries 1000 cents net and 200 cents VAT, and both draft totals grow by the
    // same amounts. They have to move together: a total that differs from the sum of the lines
    // keeps the confirm button disabled, whatever is assigned.
    EurowagImportDraft draft = fd::sampleDraft();
    draft.costLines.append(fd::costLine(u"1000000001:3"_s, u"CB5555AA"_s, EurowagImportCategory::fuel, 1000, 200,
        u"1000000001"_s, u"BG"_s, u"Diesel"_s));
    draft.netCents += 1000;
    draft.vatCents += 200;
    return draft;
}

// The plates are spelled differently from the draft's on purpose, so a match needs spaces and case
// ignored. "CA 1234 BX" answers CA1234BX alone, "CB 5555 AA" and "cb5555aa" both answer CB5555AA,
// and PB7777AA belongs only to a trailer. Changing a plate or type here changes which fields start
// preselected.
QList<Truck> fleet()
{
    return {truck(u"t1"_s, u"CA 1234 BX"_s), truck(u"t2"_s, u"CB 5555 AA"_s), truck(u"t3"_s, u"cb5555aa"_s, nullptr),
        truck(u"r1"_s, u"PB7777AA"_s, "trailer")};
}

// Reads the stored item data in list order, not the shown text, so the expectations cover both the
// values and their sequence.
QStringList options(QComboBox* field)
{
    QStringList values;
    for (int i = 0; i < field->count(); ++i)
        values.append(field->itemData(i).toString());
    return values;
}

// Acts as a user's choice. setCurrentIndex alone does not emit activated, which Qt reserves for
// user interaction, so it is emitted by hand afterwards. The ASSERT macros need a function
// returning void, and a failure leaves only this helper; the calling test runs on.
void pick(QComboBox* field, const QString& value)
{
    ASSERT_NE(field, nullptr);
    // findData gives -1 for a value that is not offered, which the next check reports with the
    // missing value's name.
    const int index = field->findData(value);
    ASSERT_GE(index, 0) << value.toStdString();
    field->setCurrentIndex(index);
    emit field->activated(index);
}

// Each test gets its own parent window, and the helpers find the dialog's parts by object name, so
// renaming an element breaks the lookup here.
class EurowagReviewDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testing::ensureFonts();
        window->show();
    }
    // The dialog deletes itself once closed, so callers that go on after closing hold it in a
    // QPointer, which turns null instead of dangling. It is shown without a nested event loop,
    // leaving the test free to drive it.
    EurowagImportReviewDialog* open(EurowagImportDraft draft, EurowagConfirm confirm)
    {
        auto* dialog = new EurowagImportReviewDialog(std::move(draft), fleet(), std::move(confirm), window.get());
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->show();
        return dialog;
    }
    QComboBox* field(EurowagImportReviewDialog* dialog, const QString& key)
    {
        // The key is the plate as the draft writes it. Costs without a plate use the empty key, so
        // their field is named just "eurowag-truck-".
        return dialog->findChild<QComboBox*>(u"eurowag-truck-"_s + key);
    }
    QPushButton* confirm(EurowagImportReviewDialog* dialog) { return child<QPushButton>(dialog, "eurowag-import-confirm"); }
    // Returns the message only while its label is showing, so an empty string means that no error
    // is presented, even if the label still holds old text.
    QString error(EurowagImportReviewDialog* dialog)
    {
        auto* label = child<QLabel>(dialog, "eurowagReviewError");
        return label->isVisibleTo(dialog) ? label->text() : QString();
    }

    // Parent of the dialogs a test opens; destroying it with the fixture also destroys any dialog
    // that is still its child.
    std::unique_ptr<QWidget> window = testing::makeWindow(QSize(1100, 800));
};

TEST_F(EurowagReviewDialogTest, OneMatchingTruckIsChosenTwoOrNoneAreLeftToTheUser)
{
    QPointer<EurowagImportReviewDialog> dialog = open(draftWithTwins(), [](EurowagAssignments) -> QCoro::Task<Invoice> {
        co_return Invoice{};
    });
    EXPECT_EQ(dialog->choices(),
        (QMap<QString, QString>{{u"CA1234BX"_s, u"truck:t1"_s}, {QString(), u"shared"_s}}))
        << "CB5555AA has two trucks, PB7777AA only a trailer";
    // The trucks by plate, never a trailer; the printed plate and the shared costs after them.
    EXPECT_EQ(options(field(dialog, u"PB7777AA"_s)),
        (QStringList{u"truck:t1"_s, u"truck:t2"_s, u"truck:t3"_s, u"source"_s, u"shared"_s}));
    // Index 3 is the first entry after the three trucks at 0 to 2, hence the printed plate.
    EXPECT_EQ(field(dialog, u"PB7777AA"_s)->itemText(3), u"Keep source plate: PB7777AA"_s);
    EXPECT_EQ(options(field(dialog, QString())), (QStringList{u"truck:t1"_s, u"truck:t2"_s, u"truck:t3"_s, u"shared"_s}))
        << "no plate: nothing to keep";
    // Index -1 means nothing is selected. PB7777AA is missing from choices() for the same reason,
    // and that open decision disables the confirm button.
    EXPECT_EQ(field(dialog, u"PB7777AA"_s)->currentIndex(), -1);
    EXPECT_FALSE(confirm(dialog)->isEnabled());
    EXPECT_TRUE(child<QLabel>(dialog, "eurowagNoticeAssign")->isVisibleTo(dialog));

    // One of two open plates is settled here; CB5555AA still holds the confirm back until the next
    // pick. That pick takes t3, the truck without a type, which shows that such a truck is a valid
    // choice.
    pick(field(dialog, u"PB7777AA"_s), u"source"_s);
    EXPECT_FALSE(confirm(dialog)->isEnabled());
    pick(field(dialog, u"CB5555AA"_s), u"truck:t3"_s);
    EXPECT_TRUE(confirm(dialog)->isEnabled());
    EXPECT_FALSE(child<QLabel>(dialog, "eurowagNoticeAssign")->isVisibleTo(dialog));
    EXPECT_EQ(confirm(dialog)->text(), u"Import one invoice"_s);

    // The costs by category and country, down to each transaction when opened.
    auto* fuel = dialog->findChild<QWidget*>(u"eurowag-country-CA1234BX-fuel-bg"_s);
    ASSERT_NE(fuel, nullptr);
    EXPECT_NE(dialog->findChild<QWidget*>(u"eurowag-country-PB7777AA-toll-cz"_s), nullptr);
    EXPECT_NE(dialog->findChild<QWidget*>(u"eurowag-country--other-CZE"_s), nullptr);
    EXPECT_TRUE(fuel->findChildren<QWidget*>(u"eurowag-line"_s).isEmpty()) << "built when opened";
    // The country section is nested in the category, so the category is opened first. The count of
    // 1 covers CA1234BX only: the Bulgarian diesel line added for CB5555AA belongs to another
    // plate's section.
    testing::click(child<QToolButton>(dialog, "eurowag-category-CA1234BX-fuel-header"));
    testing::click(child<QToolButton>(dialog, "eurowag-country-CA1234BX-fuel-bg-header"));
    EXPECT_EQ(fuel->findChildren<QWidget*>(u"eurowag-line"_s).size(), 1);
    dialog->reject();
}

TEST_F(EurowagReviewDialogTest, TotalsThatDoNotMatchTheLinesHoldTheConfirmBack)
{
    EurowagImportDraft draft = fd::sampleDraft();
    // One cent too much is enough to break the match; there is no tolerance.
    draft.vatCents += 1;
    QPointer<EurowagImportReviewDialog> dialog = open(draft, [](EurowagAssignments) -> QCoro::Task<Invoice> { co_return Invoice{}; });
    // PB7777AA is the only plate of the plain sample left open. With it settled the assignments
    // are complete, so the disabled confirm below can only come from the totals.
    pick(field(dialog, u"PB7777AA"_s), u"shared"_s);
    EXPECT_TRUE(dialog->allSourcePlatesAssigned());
    EXPECT_TRUE(child<QLabel>(dialog, "eurowagNoticeMismatch")->isVisibleTo(dialog));
    EXPECT_FALSE(confirm(dialog)->isEnabled());
    EXPECT_FALSE(reviewTotalsReconcile(draft));
    EurowagImportDraft empty = fd::sampleDraft();
    empty.costLines.clear();
    // Zero totals would equal the sum of zero lines, so this shows that an empty package is
    // refused for having no lines, not for a difference.
    empty.netCents = empty.vatCents = 0;
    EXPECT_FALSE(reviewTotalsReconcile(empty)) << "no lines";
    EXPECT_TRUE(reviewTotalsReconcile(fd::sampleDraft()));
    dialog->reject();
}

TEST_F(EurowagReviewDialogTest, TheDecisionsGoToTheSaveAndTheDialogClosesWithItsInvoice)
{
    std::optional<EurowagAssignments> handed;
    Invoice stored;
    stored.id = u"inv-1"_s;
    // The task is only held at this point. It cannot finish until the dialog is confirmed, so the
    // picks and the click must come before runTask waits for it.
    auto task = showEurowagImportReviewDialog(window.get(), draftWithTwins(), fleet(),
        [&](EurowagAssignments assignments) -> QCoro::Task<Invoice> {
            handed = assignments;
            co_return stored;
        });
    EurowagImportReviewDialog* dialog = nullptr;
    // The predicate also stores the dialog it finds, so the pointer is set once the wait succeeds.
    ASSERT_TRUE(testing::eventually([&] { return (dialog = window->findChild<EurowagImportReviewDialog*>()) != nullptr; }));
    pick(field(dialog, u"PB7777AA"_s), u"source"_s);
    pick(field(dialog, u"CB5555AA"_s), u"truck:t2"_s);
    testing::click(confirm(dialog));
    const std::optional<Invoice> result = testing::runTask(std::move(task));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->id, u"inv-1"_s);
    ASSERT_TRUE(handed);
    // A chosen truck hands over its plate as the fleet writes it, plus its identity. A kept source
    // plate has the printed plate and no identity. Shared costs have neither, and only they set
    // the last flag. The entry for CA1234BX comes from the preselection, without any pick.
    EXPECT_EQ(*handed,
        (EurowagAssignments{{u"CA1234BX"_s, {u"CA 1234 BX"_s, u"identity-t1"_s, false}},
            {u"CB5555AA"_s, {u"CB 5555 AA"_s, u"identity-t2"_s, false}}, {u"PB7777AA"_s, {u"PB7777AA"_s, std::nullopt, false}},
            {QString(), {std::nullopt, std::nullopt, true}}}));
}

TEST_F(EurowagReviewDialogTest, EachFailureOfTheSaveHasItsReaction)
{
    // The failures it drives are logged where they are handled.
    const quorvane::testing::ExpectedWarning expectedWarning(QStringLiteral("Eurowag save failed:"));
    // What the save answers next; each attempt is counted.
    std::function<void()> answer;
    int attempts = 0;
    const auto confirmWith = [&](EurowagAssignments) -> QCoro::Task<Invoice> {
        ++attempts;
        // Every answer in this test throws. The exception leaves through the coroutine's task and
        // reaches the dialog when it awaits the save; counting first means that failed attempts
        // are counted too.
        answer();
        co_return Invoice{};
    };
    // The answer is set before the click because the click starts the save. Events are then
    // processed so that the dialog's reaction is in place before the checks.
    const auto attempt = [&](EurowagImportReviewDialog* dialog, std::function<void()> next) {
        answer = std::move(next);
        testing::click(confirm(dialog));
        QCoreApplication::processEvents();
    };

    // The attachments failed: choices frozen, the confirm retries the same entry.
    QPointer<EurowagImportReviewDialog> dialog = open(fd::sampleDraft(), confirmWith);
    pick(field(dialog, u"PB7777AA"_s), u"source"_s);
    attempt(dialog, [] { throw EurowagAttachmentsIncomplete(Invoice{}); });
    EXPECT_EQ(error(dialog), u"The invoice entry is saved, but some original documents are still missing. Retry to finish "
                             "attaching them to the same entry."_s);
    EXPECT_FALSE(field(dialog, u"PB7777AA"_s)->isEnabled());
    // This field was preselected, not picked; the freeze covers it just the same.
    EXPECT_FALSE(field(dialog, u"CA1234BX"_s)->isEnabled());
    EXPECT_TRUE(confirm(dialog)->isEnabled());
    // The invoice could not be re-read for its settlement: the save failed, nothing recorded.
    attempt(dialog, [] { throw EurowagSettlementUnchecked(Invoice{}); });
    EXPECT_EQ(error(dialog), u"The Eurowag import could not be completed. Check your connection and retry."_s);
    // Brings back the state with missing attachments, so that the next failure is checked from
    // there.
    attempt(dialog, [] { throw EurowagAttachmentsIncomplete(Invoice{}); });
    // Any other failure: the connection message; still frozen.
    attempt(dialog, [] { throw std::runtime_error("offline"); });
    EXPECT_EQ(error(dialog), u"The Eurowag import could not be completed. Check your connection and retry."_s);
    EXPECT_FALSE(field(dialog, u"PB7777AA"_s)->isEnabled());
    // The editable draft closed unsaved: the choices are open again, no message.
    attempt(dialog, [] { throw EurowagDraftReviewCancelled(); });
    EXPECT_EQ(error(dialog), QString());
    EXPECT_TRUE(field(dialog, u"PB7777AA"_s)->isEnabled());
    // Already imported: blocked, only Cancel remains.
    attempt(dialog, [] { throw EurowagDuplicateImport(); });
    EXPECT_TRUE(error(dialog).startsWith(u"This cover or one of its source documents is already imported."_s));
    EXPECT_FALSE(confirm(dialog)->isEnabled());
    EXPECT_TRUE(child<QPushButton>(dialog, "eurowag-import-cancel")->isEnabled());
    testing::click(confirm(dialog));
    // The six are attachments, settlement, attachments, offline, cancelled and duplicate. The
    // click just above lands on a disabled button and adds none.
    EXPECT_EQ(attempts, 6) << "a blocked dialog does not save";
    dialog->reject();

    // A fresh dialog is needed because the first one stays blocked after the duplicate.
    QPointer<EurowagImportReviewDialog> other = open(fd::sampleDraft(), confirmWith);
    pick(field(other, u"PB7777AA"_s), u"shared"_s);
    attempt(other, [] { throw EurowagAccountChanged(); });
    EXPECT_EQ(error(other), u"The signed-in account changed. Close and reopen the Eurowag import."_s);
    EXPECT_FALSE(confirm(other)->isEnabled());
    other->reject();
}

TEST_F(EurowagReviewDialogTest, NeitherEscapeNorCancelEndARunningSave)
{
    // The timer holds the save open. It is captured by reference, so it has to outlive the
    // coroutine waiting on it.
    QTimer gate;
    gate.setSingleShot(true);
    QPointer<EurowagImportReviewDialog> dialog = open(fd::sampleDraft(), [&gate](EurowagAssignments) -> QCoro::Task<Invoice> {
        // A minute is far longer than the checks take, so the save stays pending until the test
        // restarts the timer with 0.
        gate.start(60000);
        co_await nextSignal(&gate, &QTimer::timeout);
        Invoice saved;
        saved.id = u"inv-2"_s;
        co_return saved;
    });
    pick(field(dialog, u"PB7777AA"_s), u"shared"_s);
    testing::click(confirm(dialog));
    EXPECT_TRUE(dialog->isSaving());
    EXPECT_FALSE(child<QPushButton>(dialog, "eurowag-import-cancel")->isEnabled());
    EXPECT_FALSE(confirm(dialog)->isEnabled());
    // Escape and closing the window are separate ways out of a dialog, so both are tried. Cancel
    // is covered by its disabled button.
    QTest::keyClick(dialog, Qt::Key_Escape);
    dialog->close();
    QCoreApplication::processEvents();
    // An accepted close would delete the dialog, so the pointer is checked before it is used.
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    gate.start(0);
    // The dialog deletes itself on closing, so either a null pointer or a hidden dialog counts as
    // closed. Its result can be read only in the second case.
    ASSERT_TRUE(testing::eventually([&] { return !dialog || !dialog->isVisible(); }));
    if (dialog) {
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
    }
}

TEST_F(EurowagReviewDialogTest, NoticesOfAPackageThatNeedsReview)
{
    EurowagImportDraft draft = fd::financedDraft();
    draft.requiresReview = true;
    draft.reviewNotes = {u"1000000006: check the fee."_s};
    QPointer<EurowagImportReviewDialog> dialog = open(draft, [](EurowagAssignments) -> QCoro::Task<Invoice> { co_return Invoice{}; });
    EXPECT_EQ(confirm(dialog)->text(), u"Review editable draft"_s);
    EXPECT_TRUE(child<QLabel>(dialog, "eurowagNoticeReview")->isVisibleTo(dialog));
    // The printed total is the financing plus the commission: -1,000.00 + 15.00 = -985.00. The
    // payable of 316.50 is reported beside it, not included in it.
    EXPECT_EQ(child<QLabel>(dialog, "eurowagNoticeFinancing")->text(),
        u"VAT financing: EUR -1,000.00; commission expense: EUR 15.00; printed financing total: EUR -985.00; provider "
        "payable: EUR 316.50. Financing is kept separate from operating costs. This draft is excluded from analytics until "
        "reviewed; no payment or settlement is assumed."_s);
    EXPECT_EQ(child<QLabel>(dialog, "eurowagNoticeStatement")->text(),
        u"Statement balance: EUR 316.50. Amount payable: EUR 316.50. Provider settlement / offset: EUR 0.00."_s)
        << "no settlement is assumed with financing";
    EXPECT_TRUE(child<QLabel>(dialog, "eurowagNoticeVat")->isVisibleTo(dialog));
    EXPECT_EQ(child<QLabel>(dialog, "eurowagReviewCounts")->text(), u"4 documents · 5 transactions · 5 attachments"_s);
    dialog->reject();

    // A plain package says none of them.
    EurowagImportDraft plain = fd::sampleDraft();
    // Marks the third document's VAT as established, since the VAT notice is among those expected
    // to be absent below.
    plain.documents[2].vatEstablished = true;
    QPointer<EurowagImportReviewDialog> quiet = open(plain, [](EurowagAssignments) -> QCoro::Task<Invoice> { co_return Invoice{}; });
    // The labels must not exist at all, which is stricter than being hidden, so findChild is
    // called directly and has to return null.
    for (const char* notice : {"eurowagNoticeReview", "eurowagNoticeFinancing", "eurowagNoticeStatement", "eurowagNoticeVat",
             "eurowagNoticeMismatch"})
        EXPECT_EQ(quiet->findChild<QLabel*>(QString::fromLatin1(notice)), nullptr) << notice;
    EXPECT_EQ(eurowagPackageSummary(plain, Language::bulgarian), u"3 документа · 4 транзакции · 4 приложения"_s);
    quiet->reject();
}

TEST_F(EurowagReviewDialogTest, Pictures)
{
    EurowagImportDraft review = fd::financedDraft();
    review.requiresReview = true;
    review.reviewNotes = {u"1000000006: check the fee."_s};
    const std::pair<const char*, EurowagImportDraft> drafts[] = {{"eurowag-review", fd::sampleDraft()},
        {"eurowag-review-needs-review", review}};
    // Two themes and two languages make four rounds of three pictures each, twelve files in all.
    // Theme and language are set on the window before its dialogs are opened.
    for (bool dark : {false, true})
        for (Language language : {Language::english, Language::bulgarian}) {
            const AppTheme theme = dark ? buildDarkTheme() : buildLightTheme();
            QApplication::setPalette(theme.qpalette());
            applyTheme(theme, window.get());
            AppStrings::setScope(window.get(), language);
            // The suffix completes the file name, for example "eurowag-review" + "-dark-" + "bg" +
            // ".png". The names checked at the end depend on this pattern.
            const QString suffix = QString::fromLatin1(dark ? "-dark-" : "-light-") + (language == Language::english ? u"en"_s : u"bg"_s);
            for (const auto& [name, draft] : drafts) {
                QPointer<EurowagImportReviewDialog> dialog =
                    open(draft, [](EurowagAssignments) -> QCoro::Task<Invoice> { co_return Invoice{}; });
                // Opens one category so that the picture shows its contents as well as the closed
                // sections.
                testing::click(child<QToolButton>(dialog, "eurowag-category-CA1234BX-fuel-header"));
                QCoreApplication::processEvents();
                dialog->grab().save(QDir(testing::screenshotDir()).filePath(QString::fromLatin1(name) + suffix + u".png"_s));
                dialog->reject();
            }
            ImportProgressNotifier notifier(ImportProgressStep{language == Language::english ? u"Import Eurowag"_s : u"Импорт от Eurowag"_s,
                std::nullopt,
                language == Language::english ? u"Reading cover sheet and transactions…"_s
                                              : u"Разчитане на обобщението и транзакциите…"_s});
            QDialog* progress = showImportProgressDialog(window.get(), notifier);
            ASSERT_NE(progress, nullptr);
            QCoreApplication::processEvents();
            progress->grab().save(QDir(testing::screenshotDir()).filePath(u"eurowag-progress"_s + suffix + u".png"_s));
            closeDialogAfterSave(notifier);
            closeDialogAfterSave(notifier);
            // Lets the progress dialog react while its notifier still exists; the notifier goes
            // out of scope at the end of this round.
            QCoreApplication::processEvents();
        }
    // The palette belongs to the whole application and would otherwise stay dark for tests that
    // run later in the same process.
    QApplication::setPalette(buildLightTheme().qpalette());
    // Three of the twelve pictures stand for the rest: one of each kind, with both themes and both
    // languages among them.
    for (const char* name : {"eurowag-review-light-en.png", "eurowag-review-needs-review-dark-bg.png", "eurowag-progress-dark-en.png"})
        EXPECT_TRUE(QFileInfo::exists(QDir(testing::screenshotDir()).filePath(QString::fromLatin1(name)))) << name;
}

} // namespace
} // namespace quorvane
