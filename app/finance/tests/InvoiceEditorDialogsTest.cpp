// The invoice editor's questions on the offscreen platform, answered by object name, with
// pictures in both themes and languages: print copies, the stored customer, the work order that
// another invoice bills, the price difference, and the load-error panel.

#include "core/runtime/BackgroundTask.h"
#include "core/util/NumberText.h"
#include "core/tests/ui/UiTestSupport.h"
#include "finance/ui/InvoiceEditorDialogs.h"
#include "finance/ui/AttachmentPaymentTermQuestion.h"
#include "finance/api/FinanceDocumentsExtensions.h"
#include "core/ui/MessageHost.h"
#include "testing/ManualClock.h"
#include "testing/TestSupport.h"
#include "finance/ui/DuplicateInvoicesDialog.h"
#include "finance/ui/FinanceReportFilterDialog.h"
#include "finance/ui/InvoiceTypeChooser.h"
#include "finance/ui/UnitPriceField.h"
#include "finance/ui/notes/NoteTypeChooser.h"
#include "finance/tests/FinanceDocumentsFake.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <stdexcept>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;
using testing::child;
using testing::click;

// Starts the question and keeps its answer once it has one.
template<typename T>
struct Asked {
    // Two layers keep two facts apart. An empty outer optional means the question is still open; a
    // filled outer one with an empty inner one means it ended without an answer. The tests
    // therefore wait on answer.has_value() and then compare *answer, which may itself equal
    // std::nullopt.
    std::optional<std::optional<T>> answer;
    // Runs the question as a task tied to the owner and returns without waiting for the user. The
    // test can then find the dialog, press its buttons and wait for the answer field to fill.
    void start(QObject* owner, std::function<QCoro::Task<std::optional<T>>()> ask)
    {
        // The callable outlives the wait inside startOwnedTask; a lambda coroutine's own captures would not.
        startOwnedTask(owner, u"askInTest"_s, [this, ask = std::move(ask)]() -> QCoro::Task<void> {
            // The task is held in a named local so that the question's coroutine stays alive for
            // the whole wait below.
            QCoro::Task<std::optional<T>> asking = ask();
            // The result is itself an optional, and assigning it fills the outer layer even when
            // it is empty. A cancelled question thus becomes optional(nullopt), which ends the
            // tests' waiting just as a real answer does.
            answer = co_await asking;
        });
    }
};

// Finds the dialog by object name once it is on the screen. The result can be null, so most
// callers assert on it before they use it.
template<typename D = QDialog>
D* openDialog(QWidget* window, const char* name)
{
    // The condition on visibility matters in the table tests, where one dialog name is opened
    // again and again: a dialog that has been closed but still hangs under the window must not be
    // taken for the new one.
    return testing::eventuallyLastChild<D>(window, name, [](D* d) { return d->isVisible(); });
}

// Collects the texts of the labels at any depth below the widget, since findChildren searches
// recursively. It serves options whose words stand in child labels, not in the button's own text.
QStringList labelTexts(const QWidget* root)
{
    QStringList texts;
    for (const QLabel* label : root->findChildren<QLabel*>())
        texts.append(label->text());
    return texts;
}

// Every text of every option of a chooser is drawn whole: inside its option, as tall as its text
// needs at its width (a text of more than two lines is cut at two by design).
void expectOptionTextsWhole(QDialog* chooser)
{
    // Showing and laying out a dialog posts further events, so one round may not reach the final
    // geometry. Measuring earlier could compare sizes that are about to change.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    // A visible horizontal bar would mean that an option is wider than the viewport, so part of
    // its text would lie outside the picture.
    for (const QScrollArea* scroll : chooser->findChildren<QScrollArea*>())
        EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible())
            << "the options fit the dialog's width";
    for (const QPushButton* option : chooser->findChildren<QPushButton*>()) {
        // The options are buttons with a layout of labels inside. A button without a layout, such
        // as one that draws its own caption, has no labels to measure here.
        if (!option->layout())
            continue;
        for (const QLabel* label : option->findChildren<QLabel*>()) {
            SCOPED_TRACE(label->text().toStdString());
            // geometry() is given in the coordinates of the label's parent, so it can be held
            // against the option's rect as long as the label sits directly in the option. A label
            // put inside an inner container would have to be mapped first.
            EXPECT_TRUE(option->rect().contains(label->geometry())) << "the option is " << option->height() << " px high";
            // The size hint of a wrapping label belongs to a width of its own choosing, so the
            // height must be asked for at the width it really got. A label on one line can use the
            // hint as it is.
            const int needed = label->wordWrap() ? label->heightForWidth(label->width()) : label->sizeHint().height();
            // The label's maximum height caps the demand. With 60 px needed and a maximum of 40, a
            // height of 40 passes; with 30 needed, anything below 30 fails.
            EXPECT_GE(label->height(), std::min(needed, label->maximumHeight()));
        }
    }
}

// Draws the widget into an image and saves it as a PNG in the screenshot folder. save() returns
// false when the file cannot be written, so a missing folder fails the test and does not pass
// unnoticed.
void shoot(QWidget* dialog, const QString& name)
{
    // Gives pending layout, style and paint work time to finish, so that the picture shows the
    // settled dialog.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(dialog->grab().save(QDir(testing::screenshotDir()).filePath(name + u".png"_s)));
}

// The unit price takes a signed decimal with either separator and refuses anything else; the
// message follows the text and the language, and every change reports the price.
TEST(InvoiceEditorDialogsTest, UnitPriceFieldTakesSignedDecimals)
{
    auto window = testing::makeWindow(QSize(300, 120));
    auto* field = new UnitPriceField(10, u"EUR"_s, window.get());
    // Collects the reported prices in order. The signal handler captures this list by reference,
    // so it has to be declared before the connection is made.
    QList<double> reported;
    QObject::connect(field, &UnitPriceField::priceChanged, [&](double price) { reported << price; });
    window->show();
    QLineEdit* input = field->input();
    // Compared as a number, so the check does not depend on how many decimals or which separator
    // the field uses to show 10.
    EXPECT_EQ(parseDecimalText(input->text()), std::optional(10.0));
    // The label's text ends with a space, and the comparison is exact. The same holds for the
    // check after setCurrency below.
    EXPECT_EQ(field->findChild<QLabel*>(u"unitPriceCurrency"_s)->text(), u"EUR "_s);
    EXPECT_TRUE(field->errorText().isEmpty());

    // The typed and the shown text differ where a key is refused: "1a2" loses the letter and
    // leaves 12, and "1.2.3" loses the second dot and leaves 1.23. An empty error means that no
    // message may stand.
    const struct {
        const char* name;
        QString typed;
        QString shown;
        double price;
        QString error;
    } cases[] = {
        {"comma and a sign", u"-12,5"_s, u"-12,5"_s, -12.5, {}},
        {"dot, many decimals", u"3.14159"_s, u"3.14159"_s, 3.14159, {}},
        {"letters refused", u"1a2"_s, u"12"_s, 12, {}},
        {"second separator refused", u"1.2.3"_s, u"1.23"_s, 1.23, {}},
        {"a sign alone", u"-"_s, u"-"_s, 0, u"Invalid"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        input->clear();
        // Emptied after the text, not before, because clearing the text reports a price of 0 by
        // itself. What is in the list afterwards comes from the typed keys alone.
        reported.clear();
        input->setFocus();
        // Keys are sent one by one, as a user would type them, so the input's filter judges each
        // character. setText would put the whole string in at once and bypass a validator.
        QTest::keyClicks(input, c.typed);
        EXPECT_EQ(input->text(), c.shown);
        ASSERT_FALSE(reported.isEmpty());
        // Intermediate texts report prices too, so the last report counts. For "-12,5" that is
        // -12.5, after the values of the shorter texts; a lone sign has no number and reports 0.
        EXPECT_DOUBLE_EQ(reported.last(), c.price);
        EXPECT_EQ(field->errorText(), c.error);
    }
    // An empty field has its own message, different from that of an unreadable one, though both
    // report 0.
    input->clear();
    EXPECT_EQ(field->errorText(), u"Required"_s);
    EXPECT_DOUBLE_EQ(reported.last(), 0);
    // The text stays empty while the language changes, so the new message can only come from the
    // field translating its standing error again, not from an edit.
    AppStrings::setScope(window.get(), Language::bulgarian);
    EXPECT_EQ(field->errorText(), u"Задължително"_s);
    QTest::keyClicks(input, u"-"_s);
    EXPECT_EQ(field->errorText(), u"Невалидно"_s);
    field->setCurrency(u"BGN"_s);
    EXPECT_EQ(field->findChild<QLabel*>(u"unitPriceCurrency"_s)->text(), u"BGN "_s);
}

// Away from the focus the price reads with two decimals; the focus brings the full price back,
// and leaving rounds only what is shown, never the price reported.
TEST(InvoiceEditorDialogsTest, UnitPriceFieldRoundsOnlyWhatIsShownAwayFromTheFocus)
{
    auto window = testing::makeWindow(QSize(300, 160));
    auto* field = new UnitPriceField(12.3456, u"EUR"_s, window.get());
    // A second input gives the focus somewhere to go. The field changes its display when it loses
    // the focus, so this test cannot do without it.
    auto* other = new QLineEdit(window.get());
    other->move(0, 100);
    QList<double> reported;
    QObject::connect(field, &UnitPriceField::priceChanged, [&](double price) { reported << price; });
    window->show();
    QLineEdit* input = field->input();
    // Moves the focus and lets the events run, so that the field has switched between the short
    // and the full text before the next check.
    const auto focus = [](QWidget* widget) {
        widget->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
    };
    // Nothing has the user's attention yet, so 12.3456 already shows rounded as 12.35.
    EXPECT_EQ(input->text(), u"12.35"_s);
    focus(input);
    EXPECT_EQ(input->text(), u"12.3456"_s) << "the full price while editing";
    focus(other);
    EXPECT_EQ(input->text(), u"12.35"_s);
    // The text has gone from 12.35 to 12.3456 and back. If those display changes were reported, a
    // mere visit to the field would turn the price into 12.35.
    EXPECT_TRUE(reported.isEmpty()) << "showing is not changing";

    focus(input);
    // Selecting the old text lets the typing replace it; otherwise "7,5" would be inserted into
    // 12.3456.
    input->selectAll();
    QTest::keyClicks(input, u"7,5"_s);
    focus(other);
    // The comma is accepted while typing, but the text shown on leaving is written with a dot and
    // filled up to two decimals.
    EXPECT_EQ(input->text(), u"7.50"_s);
    EXPECT_DOUBLE_EQ(reported.last(), 7.5);
    focus(input);
    EXPECT_EQ(input->text(), u"7.50"_s) << "nothing more to show";

    // Leaving an empty field settles it as zero: the text becomes 0.00, and with a readable price
    // back in place the message for a missing one goes away.
    input->clear();
    focus(other);
    EXPECT_EQ(input->text(), u"0.00"_s);
    EXPECT_DOUBLE_EQ(reported.last(), 0);
    EXPECT_TRUE(field->errorText().isEmpty());

    focus(input);
    input->setText(u"-"_s);
    focus(other);
    EXPECT_EQ(input->text(), u"-"_s) << "an unreadable text stays for the user to mend";
    EXPECT_EQ(field->errorText(), u"Invalid"_s);
}

// Checks the ticks, the state of the Print button and the answer together. Both boxes start ticked
// in each round, which also shows that the ticks removed in the round before are not carried over.
TEST(InvoiceEditorDialogsTest, PrintCopies)
{
    auto window = testing::makeWindow(QSize(600, 400));
    window->show();
    // The clear list names the boxes to untick before pressing. With one box cleared Print stays
    // on and gives {false, true}; with both cleared it is off, so that row has to leave through
    // Cancel.
    const struct {
        const char* name;
        QList<const char*> clear;
        bool printEnabled;
        const char* press;
        std::optional<PrintCopiesSelection> answer;
    } cases[] = {
        {"both at once", {}, true, "printCopiesPrintButton", PrintCopiesSelection{true, true}},
        {"only the copy", {"printOriginalOption"}, true, "printCopiesPrintButton", PrintCopiesSelection{false, true}},
        {"neither: Print is off, Cancel gives none", {"printOriginalOption", "printCopyOption"}, false,
            "dialogCancelButton", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Asked<PrintCopiesSelection> asked;
        asked.start(window.get(), [&] { return showPrintCopiesDialog(window.get()); });
        auto* dialog = openDialog<PrintCopiesDialog>(window.get(), "printCopiesDialog");
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(child<QCheckBox>(dialog, "printOriginalOption")->isChecked());
        EXPECT_TRUE(child<QCheckBox>(dialog, "printCopyOption")->isChecked());
        for (const char* name : c.clear)
            child<QCheckBox>(dialog, name)->setChecked(false);
        EXPECT_EQ(child<QPushButton>(dialog, "printCopiesPrintButton")->isEnabled(), c.printEnabled);
        click(child<QPushButton>(dialog, c.press));
        // The click only sets the closing in motion; the coroutine delivers the answer later
        // through the event loop. Reading the answer without this wait could meet an empty outer
        // optional.
        ASSERT_TRUE(testing::eventually([&] { return asked.answer.has_value(); }));
        EXPECT_EQ(*asked.answer, c.answer);
    }
    // Closed without a button.
    Asked<PrintCopiesSelection> closed;
    closed.start(window.get(), [&] { return showPrintCopiesDialog(window.get()); });
    // reject() stands for closing by Escape or by the window frame, and must give the same empty
    // answer as Cancel.
    openDialog<PrintCopiesDialog>(window.get(), "printCopiesDialog")->reject();
    ASSERT_TRUE(testing::eventually([&] { return closed.answer.has_value(); }));
    EXPECT_EQ(*closed.answer, std::nullopt);
}

// Covers two questions whose answer has three values: true, false and none. They differ in what
// their Cancel button gives, so a caller cannot treat both alike.
TEST(InvoiceEditorDialogsTest, ExistingCustomerAndAlreadyInvoiced)
{
    auto window = testing::makeWindow(QSize(700, 600));
    window->show();
    Customer customer;
    customer.name = u"Stored EOOD"_s;
    customer.address = u"Sofia"_s;
    customer.iban = u""_s;   // empty values get no row
    // Here false is a real choice, namely to take the data from the API, and Cancel gives no
    // answer.
    const struct {
        const char* press;
        std::optional<bool> answer;
    } presses[] = {
        {"existingCustomerUseThisData", true}, {"existingCustomerUpdateFromApi", false}, {"existingCustomerCancel", std::nullopt}};
    for (const auto& p : presses) {
        SCOPED_TRACE(p.press);
        Asked<bool> asked;
        asked.start(window.get(), [&] { return showExistingCustomerDialog(window.get(), customer); });
        QDialog* dialog = openDialog(window.get(), "existingCustomerDialog");
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(child<QLabel>(dialog, "existingCustomerName")->text(), u"Stored EOOD"_s);
        EXPECT_NE(dialog->findChild<QLabel*>(u"existingCustomerAddress"_s), nullptr);
        // findChild returns null for a missing child, which is what is wanted here: the IBAN was
        // set to an empty text and the phone was not set, and neither may leave a row.
        EXPECT_EQ(dialog->findChild<QLabel*>(u"existingCustomerIban"_s), nullptr);
        EXPECT_EQ(dialog->findChild<QLabel*>(u"existingCustomerPhone"_s), nullptr);
        click(child<QPushButton>(dialog, p.press));
        ASSERT_TRUE(testing::eventually([&] { return asked.answer.has_value(); }));
        EXPECT_EQ(*asked.answer, p.answer);
    }

    const QList<TripInvoiceLink> links{{u"t1"_s, u"i1"_s, u"0000000007"_s}, {u"t2"_s, u"i2"_s, u"0000000009"_s}};
    // In this question Cancel answers false, while dismissing the dialog gives no answer. The null
    // press marks the row that dismisses.
    const struct {
        const char* press;
        std::optional<bool> answer;
    } answers[] = {{"alreadyInvoicedContinue", true}, {"dialogCancelButton", false}, {nullptr, std::nullopt}};
    for (const auto& a : answers) {
        Asked<bool> asked;
        asked.start(window.get(), [&] {
            // The label map knows t1 but not t2. The first line therefore reads WO-15, and the
            // second falls back to the bare id t2, as the expected texts below show.
            return confirmAlreadyInvoicedWorkOrders(window.get(), links, {{u"t1"_s, u"WO-15"_s}});
        });
        QDialog* dialog = openDialog(window.get(), "alreadyInvoicedDialog");
        ASSERT_NE(dialog, nullptr);
        QStringList shown;
        // The lines share one object name, so they are collected as a group. The comparison with
        // the full list also checks their number and order.
        for (QLabel* line : dialog->findChildren<QLabel*>(u"alreadyInvoicedLine"_s))
            shown.append(line->text());
        EXPECT_EQ(shown, (QStringList{u"Work order WO-15 → invoice 0000000007"_s, u"Work order t2 → invoice 0000000009"_s}));
        if (a.press)
            click(child<QPushButton>(dialog, a.press));
        else
            dialog->reject();
        ASSERT_TRUE(testing::eventually([&] { return asked.answer.has_value(); }));
        EXPECT_EQ(*asked.answer, a.answer);
    }
}

// Runs the question with and without an attachment date. With a date the text names it as
// 03.02.2025; without one it asks in general terms.
TEST(InvoiceEditorDialogsTest, PaymentTermStart)
{
    auto window = testing::makeWindow(QSize(700, 500));
    window->show();
    using Choice = InvoiceAttachmentPaymentTermOverrideChoice;
    // The button for the attachment date answers Choice::today, also when that date is another
    // day. An empty text in a row means that the wording is not checked there.
    const struct {
        const char* press;   // none: Enter; "" dismisses
        std::optional<QDate> attachment;
        std::optional<Choice> answer;
        QString text;
    } cases[] = {
        {"paymentTermUseAttachmentDate", QDate(2025, 2, 3), Choice::today,
            u"Use the attachment upload date 03.02.2025 as the payment-term start? Choose No to keep the current "
            "dates, or select a custom start date."_s},
        {"paymentTermKeep", std::nullopt, Choice::keepExisting,
            u"Do you want the payment-term countdown to start from the attachment date?"_s},
        {"paymentTermChangeDate", std::nullopt, Choice::changeDate, {}},
        {nullptr, QDate(2025, 2, 3), Choice::today, {}},
        {"", std::nullopt, std::nullopt, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.press ? c.press : "Enter");
        Asked<Choice> asked;
        asked.start(window.get(), [&] { return showPaymentTermStartDialog(window.get(), c.attachment); });
        QDialog* dialog = openDialog(window.get(), "paymentTermStartDialog");
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), u"Start payment terms from today?"_s);
        if (!c.text.isEmpty()) {
            EXPECT_EQ(child<QLabel>(dialog, "paymentTermStartText")->text(), c.text);
        }
        // The null test has to come first, since the next branch reads the first character of the
        // string. Null presses Enter on the keypad, which must act like the button for the
        // attachment date and give Choice::today.
        if (!c.press)
            QTest::keyClick(dialog, Qt::Key_Enter, Qt::KeypadModifier);
        else if (!*c.press)
            dialog->reject();
        else
            click(child<QPushButton>(dialog, c.press));
        ASSERT_TRUE(testing::eventually([&] { return asked.answer.has_value(); }));
        EXPECT_EQ(*asked.answer, c.answer);
    }
}

// Files attached to work orders: the day their payment terms restart from, asked only when the
// company turned the question on. Keeping gives no day, "Yes" gives today; a dismissed question
// or a setting that cannot be read gives no answer at all (the latter said on the page).
TEST(InvoiceEditorDialogsTest, AttachmentPaymentTermDateFollowsTheSettingAndTheAnswer)
{
    auto window = testing::makeWindow(QSize(700, 500));
    // Receives the messages said on the page. The check after the loop reads from it what the user
    // is told when the setting cannot be read.
    auto* host = new MessageHost(window.get(), testing::systemClock());
    window->show();
    // 2025-01-01T10:00Z, a Wednesday.
    testing::ManualClock clock(Instant::fromUtcMicros((1735689600LL + 36000) * 1000000));
    // The account runs on the manual clock, so the "today" that the question works out is fixed
    // and the expected date cannot shift while the test runs.
    ProviderContainer account{{}, clock};
    enum class Setting { off, on, unreadable };
    Setting setting = Setting::off;
    // The fake setting reads the local variable through a reference, so each row changes the
    // outcome without building the account again. As the lambda is a coroutine, its exception
    // reaches the caller at the co_await, not at the call.
    account.set(financeDocumentsExtensionsPoint, testing::paymentTermsSetting([&setting](ProviderContainer&) -> QCoro::Task<bool> {
        if (setting == Setting::unreadable)
            throw std::runtime_error("settings unreachable");
        co_return setting == Setting::on;
    }));
    // The expected day is the local one, as the UTC instant can fall on another date. At 10:00Z a
    // zone at +14 hours already has 2 January, and one at -11 still has 31 December.
    const QDate today = clock.now().toDateTime().toLocalTime().date();
    // The answer has two layers of its own: std::nullopt means no answer, and an engaged but empty
    // std::optional<QDate> means that the dates are kept. Asked adds a third layer for a question
    // still open.
    const struct {
        const char* name;
        Setting setting;
        const char* press; // none: no question is shown; "" dismisses
        std::optional<std::optional<QDate>> answer;
    } cases[] = {
        {"not asked", Setting::off, nullptr, std::optional<QDate>()},
        {"kept", Setting::on, "paymentTermKeep", std::optional<QDate>()},
        {"from today", Setting::on, "paymentTermUseAttachmentDate", std::optional<QDate>(today)},
        {"dismissed", Setting::on, "", std::nullopt},
        {"unreadable", Setting::unreadable, nullptr, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the question starts, because the question reads the setting to decide whether
        // to show a dialog at all.
        setting = c.setting;
        Asked<std::optional<QDate>> asked;
        asked.start(window.get(), [&] { return askAttachmentPaymentTermDate(window.get(), account); });
        // Rows without a press expect the answer to come with no dialog. If one did appear, nobody
        // would close it, and the wait below would fail the test.
        if (c.press) {
            QDialog* dialog = openDialog(window.get(), "paymentTermStartDialog");
            ASSERT_NE(dialog, nullptr);
            if (!*c.press)
                dialog->reject();
            else
                click(child<QPushButton>(dialog, c.press));
        }
        ASSERT_TRUE(testing::eventually([&] { return asked.answer.has_value(); }));
        EXPECT_EQ(*asked.answer, c.answer);
    }
    // The unreadable row stands last in the table, so its message is the one to be found here. New
    // rows belong before it.
    EXPECT_EQ(host->currentText(), u"Could not load payment-date settings. Retry before changing dates."_s);
}

// Walks through the two dialogs in a row: first debit or credit, then how the invoice is made.
// Going back from the second dialog must return to the first without ending the question.
TEST(InvoiceEditorDialogsTest, InvoiceTypeChooser)
{
    auto window = testing::makeWindow(QSize(700, 600));
    window->show();
    // The presses mix object names with the words "cancel" and "back", which the loop below turns
    // into clicks on the right dialog's Cancel button.
    const struct {
        const char* name;
        QList<const char*> presses;   // "back" cancels the second dialog
        std::optional<InvoiceTypeChoice> answer;
    } cases[] = {
        {"debit, manual", {"invoiceTypeDebit", "invoiceCreationManual"},
            InvoiceTypeChoice{PaymentType::debit, InvoiceCreationType::manual}},
        {"credit, import", {"invoiceTypeCredit", "invoiceCreationImport"},
            InvoiceTypeChoice{PaymentType::credit, InvoiceCreationType::import}},
        {"back from the second question, then credit", {"invoiceTypeDebit", "back", "invoiceTypeCredit", "invoiceCreationManual"},
            InvoiceTypeChoice{PaymentType::credit, InvoiceCreationType::manual}},
        {"cancel", {"cancel"}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Asked<InvoiceTypeChoice> asked;
        asked.start(window.get(), [&] { return showInvoiceTypeChooser(window.get()); });
        QDialog* first = openDialog(window.get(), "invoiceTypeDialog");
        ASSERT_NE(first, nullptr);
        for (const char* press : c.presses) {
            // Wrapped in a QByteArray so that == compares the characters; between two char
            // pointers it would compare addresses.
            const QByteArray name(press);
            if (name == "cancel") {
                click(child<QPushButton>(first, "invoiceTypeCancel"));
            } else if (name == "back") {
                QDialog* second = openDialog(window.get(), "invoiceCreationDialog");
                // Both dialogs use the same object name for their Cancel button, so the lookup has
                // to start from the second dialog.
                click(child<QPushButton>(second, "invoiceTypeCancel"));
                for (int i = 0; i < 5; ++i)
                    QCoreApplication::processEvents();
                EXPECT_TRUE(first->isVisible()) << "the first question stays";
            } else if (name.startsWith("invoiceCreation")) {
                QDialog* second = openDialog(window.get(), "invoiceCreationDialog");
                ASSERT_NE(second, nullptr);
                EXPECT_FALSE(first->isVisible()) << "one dialog and one Cancel at a time";
                // The title is judged by the final answer. In the row that goes back, debit was
                // pressed first but credit is answered, so the creation dialog must say credit,
                // with nothing left of the first choice.
                const bool debit = c.answer && c.answer->paymentType == PaymentType::debit;
                EXPECT_EQ(second->windowTitle(), debit ? u"Create Debit Invoice"_s : u"Create Credit Invoice"_s);
                click(child<QPushButton>(second, press));
            } else {
                click(child<QPushButton>(first, press));
            }
            // The chooser reacts to a click through the event loop. Without these rounds the next
            // press could look for a dialog that has not changed places yet.
            for (int i = 0; i < 5; ++i)
                QCoreApplication::processEvents();
        }
        ASSERT_TRUE(testing::eventually([&] { return asked.answer.has_value(); }));
        EXPECT_EQ(*asked.answer, c.answer);
    }
}

// Debit answers at once and carries the manual way as its fixed second value; credit leads on to a
// second dialog. Cancelling that one brings the type question back, where a choice can be made
// again.
TEST(InvoiceEditorDialogsTest, NoteTypeChooser)
{
    auto window = testing::makeWindow(QSize(700, 600));
    window->show();
    const struct {
        const char* name;
        QList<const char*> presses; // "back" cancels the credit question
        std::optional<NoteTypeChoice> answer;
    } cases[] = {
        {"debit", {"noteTypeDebit"}, NoteTypeChoice{NoteType::debit, CreditNoteCreationType::manual}},
        {"credit, import", {"noteTypeCredit", "creditNoteCreationImport"}, NoteTypeChoice{NoteType::credit, CreditNoteCreationType::import}},
        {"back from the credit question, then manual", {"noteTypeCredit", "back", "noteTypeCredit", "creditNoteCreationManual"},
            NoteTypeChoice{NoteType::credit, CreditNoteCreationType::manual}},
        {"cancel", {"cancel"}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Asked<NoteTypeChoice> asked;
        asked.start(window.get(), [&] { return showNoteTypeChooser(window.get()); });
        // The pointer turns null by itself if the dialog is deleted while events run. The check at
        // the end of the loop needs that, since it looks at the dialog after the question has
        // ended.
        QPointer<QDialog> first = openDialog(window.get(), "noteTypeDialog");
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->windowTitle(), u"Select Note Type"_s);
        for (const char* press : c.presses) {
            const QByteArray name(press);
            if (name == "cancel") {
                click(child<QPushButton>(first, "noteTypeCancel"));
            } else if (name == "back") {
                QDialog* second = openDialog(window.get(), "creditNoteCreationDialog");
                click(child<QPushButton>(second, "creditNoteCreationCancel"));
                for (int i = 0; i < 5; ++i)
                    QCoreApplication::processEvents();
                EXPECT_TRUE(first->isVisible()) << "the type chooser stays open";
            } else if (name.startsWith("creditNoteCreation")) {
                QDialog* second = openDialog(window.get(), "creditNoteCreationDialog");
                ASSERT_NE(second, nullptr);
                EXPECT_EQ(second->windowTitle(), u"Create Credit Note"_s);
                EXPECT_FALSE(first->isVisible()) << "one dialog and one Cancel at a time";
                // The manual way writes a credit note, not an invoice.
                const QStringList manual = labelTexts(child<QPushButton>(second, "creditNoteCreationManual"));
                // The whole list of label texts is put into the failure message, so a changed
                // wording can be read from the log.
                EXPECT_TRUE(manual.contains(u"Create credit note from scratch"_s)) << manual.join(u'|').toStdString();
                click(child<QPushButton>(second, press));
            } else {
                click(child<QPushButton>(first, press));
            }
            for (int i = 0; i < 5; ++i)
                QCoreApplication::processEvents();
        }
        ASSERT_TRUE(testing::eventually([&] { return asked.answer.has_value(); }));
        EXPECT_EQ(*asked.answer, c.answer);
        EXPECT_TRUE(!first || !first->isVisible()) << "the chooser is closed before the answer is used";
    }
}

// Follows one request from the dates to the plate. The same picked day serves both date buttons,
// so the issue date and the due date both end as 20 June 2025.
TEST(InvoiceEditorDialogsTest, DuplicateInvoices)
{
    auto window = testing::makeWindow(QSize(700, 700));
    window->show();
    std::optional<QDate> nextPick;
    QList<std::pair<QDate, QDate>> bounds;
    // Stands in for the calendar: it opens nothing, notes the allowed range it was given and
    // returns whatever nextPick holds at that moment. The test therefore sets nextPick before it
    // clicks.
    DatePicker pick = [&](QWidget*, QDate, QDate first, QDate last) -> QCoro::Task<std::optional<QDate>> {
        bounds.append({first, last});
        co_return nextPick;
    };
    Asked<DuplicateInvoicesRequest> asked;
    asked.start(window.get(), [&] {
        return showDuplicateInvoicesDialog(window.get(), 3, QDate(2025, 6, 10), {u"CA-1234-AB"_s, u"PB 5678 XX"_s}, pick);
    });
    auto* dialog = openDialog<DuplicateInvoicesDialog>(window.get(), "duplicateInvoicesDialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(child<QLabel>(dialog, "duplicateTitle")->text(), u"Duplicate Invoices"_s);
    EXPECT_EQ(child<QLabel>(dialog, "duplicateText")->text(),
        u"Choose one issue date and due date for all 3 new invoices."_s);
    nextPick = QDate(2025, 6, 20);
    click(child<QPushButton>(dialog, "duplicate-issue-date"));
    QCoreApplication::processEvents();
    // The issue date is open from 2000 to 2100. The due date gets its lower bound from the issue
    // date chosen here, as the next pick shows.
    EXPECT_EQ(bounds.last(), (std::pair{QDate(2000, 1, 1), QDate(2100, 1, 1)}));
    EXPECT_TRUE(child<QPushButton>(dialog, "duplicate-due-date")->text().contains(u"20"_s));
    click(child<QPushButton>(dialog, "duplicate-due-date"));
    QCoreApplication::processEvents();
    EXPECT_EQ(bounds.last().first, QDate(2025, 6, 20)) << "the due date starts at the issue date";
    EXPECT_TRUE(child<QPushButton>(dialog, "duplicateConfirm")->isEnabled());

    // Asking for another truck makes the plate compulsory. Confirm was on a moment ago and goes
    // off, with a message, until a plate is typed.
    child<QCheckBox>(dialog, "duplicateUseAnotherTruck")->setChecked(true);
    EXPECT_FALSE(child<QPushButton>(dialog, "duplicateConfirm")->isEnabled());
    EXPECT_TRUE(child<QLabel>(dialog, "duplicatePlateMessage")->isVisible());
    EXPECT_EQ(child<QLabel>(dialog, "duplicateTruckSubtitle")->text(),
        u"The selected truck will be used on all 3 new invoices."_s);
    QTest::keyClicks(child<QLineEdit>(dialog, "replacement-truck-plate"), u" ca 1234 "_s);
    // The typed " ca 1234 " still finds CA-1234-AB, so matching ignores case, outer spaces and the
    // difference between a space and a hyphen. PB 5678 XX does not match, which leaves one
    // suggestion.
    EXPECT_EQ(child<QListWidget>(dialog, "duplicatePlateSuggestions")->count(), 1);
    click(child<QPushButton>(dialog, "duplicateConfirm"));
    ASSERT_TRUE(testing::eventually([&] { return asked.answer.has_value(); }));
    // The plate is the typed one, trimmed and in capitals. The suggestion was not clicked, so the
    // request holds CA 1234 and not CA-1234-AB.
    EXPECT_EQ(*asked.answer, (DuplicateInvoicesRequest{QDate(2025, 6, 20), QDate(2025, 6, 20), u"CA 1234"_s}));
}

// The same dialog serves two kinds of report. One picks a single day and has no allocation box;
// the other picks a range and has one. The fake pickers return fixed dates, so the request shows
// which of them was used.
TEST(InvoiceEditorDialogsTest, FinanceReportFilter)
{
    auto window = testing::makeWindow(QSize(900, 700));
    window->show();
    const ReportPeriod june{QDate(2025, 6, 1), QDate(2025, 6, 30)};
    QList<std::pair<QDate, QDate>> bounds;
    FinanceReportPickers pickers;
    // A fixed today keeps the bounds offered to the pickers, 2000-01-01 to 2030-12-31, from
    // depending on the day the test runs.
    pickers.today = [] { return QDate(2025, 6, 10); };
    // Returns 31 May, a day before the period's start on 1 June, which shows below that picking
    // the end leaves the start alone.
    pickers.day = [&](QWidget*, QDate, QDate first, QDate last) -> QCoro::Task<std::optional<QDate>> {
        bounds.append({first, last});
        co_return QDate(2025, 5, 31);
    };
    pickers.range = [&](QWidget*, ReportPeriod, QDate first, QDate last) -> QCoro::Task<std::optional<ReportPeriod>> {
        bounds.append({first, last});
        co_return ReportPeriod{QDate(2025, 1, 1), QDate(2025, 3, 31)};
    };
    const QList<TruckAllocationOption> options{{u"truck:1"_s, u"CA 1234 AB"_s}};

    // The aging report asks for one day; the start stays.
    {
        Asked<FinanceReportRequest> asked;
        asked.start(window.get(), [&] {
            return showFinanceReportFilterDialog(window.get(),
                {FinanceReportType::receivablesPayablesAging, june, ReportLanguage::bulgarian, std::nullopt}, options, pickers);
        });
        auto* dialog = openDialog<FinanceReportFilterDialog>(window.get(), "financeReportFilterDialog");
        ASSERT_NE(dialog, nullptr);
        // The option list is passed in here as well, so it is the report type and not an empty
        // list that keeps the box away.
        EXPECT_EQ(dialog->findChild<QComboBox*>(u"financeReportAllocation"_s), nullptr);
        EXPECT_TRUE(child<QPushButton>(dialog, "financeReportPeriod")->text().startsWith(u"As of: "_s));
        EXPECT_TRUE(child<QRadioButton>(dialog, "financeReportBulgarian")->isChecked());
        click(child<QPushButton>(dialog, "financeReportPeriod"));
        QCoreApplication::processEvents();
        EXPECT_EQ(bounds.last(), (std::pair{QDate(2000, 1, 1), QDate(2030, 12, 31)}));
        child<QRadioButton>(dialog, "financeReportEnglish")->setChecked(true);
        click(child<QPushButton>(dialog, "financeReportGenerate"));
        ASSERT_TRUE(testing::eventually([&] { return asked.answer.has_value(); }));
        // The picked day becomes the end, and the start stays at 1 June although it is now the
        // later of the two. The language is the one ticked in the dialog, not the Bulgarian it was
        // opened with.
        EXPECT_EQ(*asked.answer, (FinanceReportRequest{FinanceReportType::receivablesPayablesAging,
                                     {QDate(2025, 6, 1), QDate(2025, 5, 31)}, ReportLanguage::english, std::nullopt}));
    }
    // The register offers the allocation filter.
    {
        Asked<FinanceReportRequest> asked;
        asked.start(window.get(), [&] {
            return showFinanceReportFilterDialog(window.get(),
                {FinanceReportType::financialDocumentRegister, june, ReportLanguage::english, std::nullopt}, options, pickers);
        });
        auto* dialog = openDialog<FinanceReportFilterDialog>(window.get(), "financeReportFilterDialog");
        auto* allocation = child<QComboBox>(dialog, "financeReportAllocation");
        // One entry for all documents comes first, followed by the single truck option. Index 1 is
        // therefore the truck.
        ASSERT_EQ(allocation->count(), 2);
        EXPECT_EQ(allocation->itemText(0), u"All financial documents"_s);
        click(child<QPushButton>(dialog, "financeReportPeriod"));
        QCoreApplication::processEvents();
        allocation->setCurrentIndex(1);
        // Qt sends activated() when the user picks an entry, not when code sets the index, so the
        // test has to send it for the dialog to notice the choice.
        emit allocation->activated(1);
        click(child<QPushButton>(dialog, "financeReportGenerate"));
        ASSERT_TRUE(testing::eventually([&] { return asked.answer.has_value(); }));
        // The request carries the option's key, truck:1, and not the plate shown in the box. The
        // period is the one from the range picker, with both ends replaced.
        EXPECT_EQ(*asked.answer, (FinanceReportRequest{FinanceReportType::financialDocumentRegister,
                                     {QDate(2025, 1, 1), QDate(2025, 3, 31)}, ReportLanguage::english, u"truck:1"_s}));
    }
}

// Opens the dialogs and the error panel once per theme and language and saves a picture of each.
// Most blocks close their dialog without looking at the answer, as the looks are the subject here.
TEST(InvoiceEditorDialogsTest, Pictures)
{
    testing::ensureFonts();
    auto window = testing::makeWindow(QSize(800, 700));
    window->show();
    Customer customer;
    customer.name = u"Транс Логистик ООД"_s;
    customer.address = u"бул. България 100, София"_s;
    customer.eik = u"204567890"_s;
    customer.phoneNumber = u"+359 888 123 456"_s;
    // The figures agree with each other: the invoice is 100 above the work orders' 1500, and WO-2
    // explains all of it with 600 against 500.
    WorkOrderAmountMismatch mismatch;
    mismatch.tripLabels = {u"WO-1"_s, u"WO-2"_s};
    mismatch.workOrdersTotal = 1500;
    mismatch.invoiceSubtotal = 1600;
    mismatch.differences = {{u"WO-2"_s, 500, 600}};
    // The suffix names the theme and language and becomes part of the file names, so the passes do
    // not overwrite each other's pictures.
    testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        {
            Asked<PrintCopiesSelection> asked;
            asked.start(window.get(), [&] { return showPrintCopiesDialog(window.get()); });
            QDialog* dialog = openDialog<PrintCopiesDialog>(window.get(), "printCopiesDialog");
            // Taken before the boxes are cleared, so the picture shows the dialog as a user first
            // meets it, with Print on.
            shoot(dialog, u"invoice-print-copies-"_s + suffix);
            // With neither ticked it cannot print: its icon fades with its label.
            child<QCheckBox>(dialog, "printOriginalOption")->setChecked(false);
            child<QCheckBox>(dialog, "printCopyOption")->setChecked(false);
            auto* print = child<QPushButton>(dialog, "printCopiesPrintButton");
            EXPECT_FALSE(print->isEnabled());
            // The limit allows a small colour difference between the faded icon and the expected
            // colour, since an exact match is too strict for drawn pixels.
            EXPECT_LE(testing::disabledIconOffOnSurface(print), 9) << qPrintable(suffix);
            dialog->reject();
        }
        {
            Asked<bool> asked;
            asked.start(window.get(), [&] { return showExistingCustomerDialog(window.get(), customer); });
            QDialog* dialog = openDialog(window.get(), "existingCustomerDialog");
            shoot(dialog, u"invoice-existing-customer-"_s + suffix);
            dialog->reject();
        }
        {
            Asked<bool> asked;
            asked.start(window.get(), [&] {
                return confirmAlreadyInvoicedWorkOrders(window.get(), {{u"t1"_s, u"i1"_s, u"0000000007"_s}},
                    {{u"t1"_s, u"WO-15"_s}});
            });
            QDialog* dialog = openDialog(window.get(), "alreadyInvoicedDialog");
            shoot(dialog, u"invoice-already-invoiced-"_s + suffix);
            dialog->reject();
        }
        {
            Asked<InvoiceAttachmentPaymentTermOverrideChoice> asked;
            asked.start(window.get(), [&] { return showPaymentTermStartDialog(window.get(), QDate(2025, 2, 3)); });
            QDialog* dialog = openDialog(window.get(), "paymentTermStartDialog");
            shoot(dialog, u"invoice-payment-term-start-"_s + suffix);
            dialog->reject();
        }
        {
            // This one is built and handed back without being shown or waited for, so the test
            // shows and closes it itself and needs no Asked.
            QDialog* dialog = buildWorkOrderPriceDifferenceDialog(window.get(), {mismatch}, u"EUR"_s);
            dialog->show();
            shoot(dialog, u"invoice-price-difference-"_s + suffix);
            dialog->close();
        }
        {
            Asked<FinanceReportRequest> asked;
            asked.start(window.get(), [&] {
                return showFinanceReportFilterDialog(window.get(),
                    {FinanceReportType::financialDocumentRegister, {QDate(2025, 1, 1), QDate(2025, 3, 31)},
                        ReportLanguage::english, std::nullopt},
                    {{u"truck:1"_s, u"CA 1234 AB"_s}}, {});
            });
            QDialog* dialog = openDialog(window.get(), "financeReportFilterDialog");
            // Fits the dialog to its contents before the picture, so that its size does not depend
            // on an earlier layout.
            dialog->adjustSize();
            shoot(dialog, u"finance-report-filter-"_s + suffix);
            dialog->reject();
        }
        {
            Asked<DuplicateInvoicesRequest> asked;
            asked.start(window.get(), [&] {
                return showDuplicateInvoicesDialog(window.get(), 1, QDate(2025, 3, 5), {u"CA-1234-AB"_s}, {});
            });
            QDialog* dialog = openDialog(window.get(), "duplicateInvoicesDialog");
            // Opens the plate part for the picture and, with no plate typed, also turns Confirm
            // off for the icon check below. The size is adjusted afterwards because the contents
            // have changed.
            child<QCheckBox>(dialog, "duplicateUseAnotherTruck")->setChecked(true);
            dialog->adjustSize();
            shoot(dialog, u"invoice-duplicate-"_s + suffix);
            // Without a plate it cannot run: its icon fades with its label, from onSurface (the
            // faded onPrimary was lost on the disabled ground).
            auto* confirm = child<QPushButton>(dialog, "duplicateConfirm");
            EXPECT_FALSE(confirm->isEnabled());
            EXPECT_LE(testing::disabledIconOffOnSurface(confirm), 9) << qPrintable(suffix);
            dialog->reject();
        }
        {
            Asked<InvoiceTypeChoice> asked;
            asked.start(window.get(), [&] { return showInvoiceTypeChooser(window.get()); });
            QDialog* first = openDialog(window.get(), "invoiceTypeDialog");
            shoot(first, u"invoice-type-chooser-"_s + suffix);
            expectOptionTextsWhole(first);
            click(child<QPushButton>(first, "invoiceTypeCredit"));
            QDialog* second = openDialog(window.get(), "invoiceCreationDialog");
            expectOptionTextsWhole(second);
            shoot(second, u"invoice-type-creation-"_s + suffix);
            // Cancelling the second dialog goes back to the first, as the chooser's own test
            // shows. The events must run before the first is rejected, or the question would not
            // yet be back there.
            second->reject();
            for (int i = 0; i < 5; ++i)
                QCoreApplication::processEvents();
            first->reject();
        }
        {
            Asked<NoteTypeChoice> asked;
            asked.start(window.get(), [&] { return showNoteTypeChooser(window.get()); });
            QDialog* first = openDialog(window.get(), "noteTypeDialog");
            shoot(first, u"note-type-chooser-"_s + suffix);
            expectOptionTextsWhole(first);
            click(child<QPushButton>(first, "noteTypeCredit"));
            QDialog* second = openDialog(window.get(), "creditNoteCreationDialog");
            expectOptionTextsWhole(second);
            // The option's words are checked in both languages, and the ending of the suffix tells
            // which one is in force.
            EXPECT_TRUE(labelTexts(child<QPushButton>(second, "creditNoteCreationManual"))
                    .contains(suffix.endsWith(u"-bg"_s) ? u"Създай кредитно известие от нулата"_s : u"Create credit note from scratch"_s))
                << suffix.toStdString();
            shoot(second, u"note-credit-creation-"_s + suffix);
            second->reject();
            for (int i = 0; i < 5; ++i)
                QCoreApplication::processEvents();
            first->reject();
        }
        {
            QWidget* panel = buildInvoiceLoadErrorPanel(u"Failed to load invoices: connection refused"_s, window.get());
            // The panel is a plain child widget and not a dialog. No layout places it here, so it
            // gets a size by hand before it is drawn.
            panel->resize(400, 160);
            panel->show();
            EXPECT_EQ(child<QLabel>(panel, "invoiceLoadErrorTitle")->text().isEmpty(), false);
            shoot(panel, u"invoice-load-error-"_s + suffix);
            // Deleted at once, so that the panel does not stay on the window and show up in the
            // next pass.
            delete panel;
        }
        // Lets the closing of this pass's dialogs settle before the theme or the language changes
        // under the window.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    });
}

} // namespace
} // namespace quorvane
