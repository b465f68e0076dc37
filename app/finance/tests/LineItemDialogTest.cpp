// The note editors' line dialog: what the fields accept as typed, the checks of Save/Add, the line
// it hands back (manual amounts kept only while the numbers stay), the dialog over its buttons,
// and its pictures in both themes and languages.

#include "core/tests/ui/UiTestSupport.h"
#include "finance/ui/LineItemDialog.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;
using testing::child;
using testing::click;

// Handles the events that showing a dialog or clicking in it leaves queued, so that a picture
// taken afterwards shows the finished state. It has to run after the last change and before
// grab().
void settleDialog()
{
    // Handling one event can post another, such as a repaint after a new layout, so a single pass
    // may stop too early. The fixed count also means the loop ends even if something keeps
    // posting.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// Compares the English half of the pair only. No error gives a null QString, which equals the
// empty string in Qt, so "" in a table of cases means that the field passes.
QString lineErrorText(const std::optional<TextPair>& error)
{
    return error ? QString::fromUtf8(error->en) : QString();
}

// The line that the edit tests start from. It fills fields the dialog has no text for (id,
// position, tax rate, vehicle), so a test can tell whether they survive an edit.
InvoiceLineItem lineWithManualAmounts()
{
    InvoiceLineItem line;
    line.id = u"line-1"_s;
    line.position = 3;
    line.description = u"Sofia - Munich"_s;
    line.quantity = 2;
    line.unitPrice = 12.5;
    // Deliberately not the product of the numbers above: 2 x 12.5 is 25, not 30. A kept manual
    // amount can't be mistaken for a calculated one.
    line.netAmountOverride = 30;
    line.taxAmountOverride = 6;
    line.taxRate = 9;
    line.vehicle = u"CA 1234 AB"_s;
    line.notes = u"Pallets"_s;
    return line;
}

// Runs the check on plain texts, without a window, so it also covers input that the fields would
// not let a user type, such as a quantity of -1. Quantity must be above zero, while the price may
// be zero or negative. A decimal comma and spaces around a number are accepted. For the price six
// decimals pass (0.000001) and seven fail (1.1234567).
TEST(LineItemDialogRules, ChecksEachFieldOnSubmit)
{
    const struct {
        LineItemDialogTexts texts;
        // The three strings are the expected errors per field, in the order of the texts. An empty
        // field reports "Required", while text that is no usable number reports "Invalid number".
        const char* description;
        const char* quantity;
        const char* unitPrice;
    } cases[] = {
        {{u"Freight"_s, u"1,5"_s, u"10"_s, {}}, "", "", ""},
        {{}, "Required", "Required", "Required"},
        {{u"   "_s, u"1"_s, u"0"_s, {}}, "", "", ""}, // blanks are a description; a price of 0 passes
        {{u"Freight"_s, u"0"_s, u"-12.50"_s, {}}, "", "Invalid number", ""},
        {{u"Freight"_s, u"-1"_s, u"1.1234567"_s, {}}, "", "Invalid number", "Invalid number"},
        {{u"Freight"_s, u"1.2.3"_s, u"abc"_s, {}}, "", "Invalid number", "Invalid number"},
        {{u"Freight"_s, u" 2 "_s, u"0.000001"_s, {}}, "", "", ""},
    };
    for (const auto& c : cases) {
        // Names the failing row by its inputs, since the assertions below are the same for each
        // row.
        SCOPED_TRACE((c.texts.description + u'|' + c.texts.quantity + u'|' + c.texts.unitPrice).toStdString());
        const LineItemDialogErrors errors = validateLineItemTexts(c.texts);
        EXPECT_EQ(lineErrorText(errors.description), QString::fromLatin1(c.description));
        EXPECT_EQ(lineErrorText(errors.quantity), QString::fromLatin1(c.quantity));
        EXPECT_EQ(lineErrorText(errors.unitPrice), QString::fromLatin1(c.unitPrice));
    }
}

// Follows a line through the dialog's texts and back. The edited texts are laid over the original
// line, and the two overrides survive only if quantity and unit price are still the same numbers.
TEST(LineItemDialogRules, ManualAmountsStayOnlyWhileTheNumbersDo)
{
    const InvoiceLineItem edited = lineWithManualAmounts();
    // The price is written with two decimals, 12.5 as "12.50", while the quantity 2 stays "2".
    // Without a line all four texts are empty.
    EXPECT_EQ(lineItemDialogTexts(edited), (LineItemDialogTexts{u"Sofia - Munich"_s, u"2"_s, u"12.50"_s, u"Pallets"_s}));
    EXPECT_EQ(lineItemDialogTexts(std::nullopt), LineItemDialogTexts{});

    const struct {
        const char* what;
        LineItemDialogTexts texts;
        // One flag for both overrides: net and tax amount are kept or dropped together.
        bool keepsAmounts;
    } cases[] = {
        {"description and notes only", {u"Sofia - Munich, express"_s, u"2"_s, u"12.50"_s, u"Two pallets"_s}, true},
        {"the same quantity written 2,0", {u"Sofia - Munich"_s, u"2,0"_s, u"12.5"_s, u"Pallets"_s}, true},
        {"a new quantity", {u"Sofia - Munich"_s, u"3"_s, u"12.50"_s, u"Pallets"_s}, false},
        {"a new price", {u"Sofia - Munich"_s, u"2"_s, u"-12.50"_s, u"Pallets"_s}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The comparison is by value, not by text: "2,0" and "12.5" still match the original 2 and
        // "12.50", so rewriting a number in another form does not lose the manual amounts.
        const InvoiceLineItem line = lineItemFromDialog(edited, c.texts);
        EXPECT_EQ(line.netAmountOverride.has_value(), c.keepsAmounts);
        EXPECT_EQ(line.taxAmountOverride.has_value(), c.keepsAmounts);
        EXPECT_EQ(line.description, c.texts.description);
        // Everything else of the line stays as it was.
        EXPECT_EQ(line.id, edited.id);
        EXPECT_EQ(line.position, 3);
        EXPECT_EQ(line.taxRate, std::optional<double>(9));
        EXPECT_EQ(line.vehicle, edited.vehicle);
    }

    // With no line to start from, the fields the dialog doesn't offer keep their defaults, here
    // position 0 and no quantity type.
    const InvoiceLineItem fresh = lineItemFromDialog(std::nullopt, {u" Waiting "_s, u"1,5"_s, u"35"_s, {}});
    EXPECT_EQ(fresh.description, u" Waiting "_s) << "as typed, not trimmed";
    EXPECT_DOUBLE_EQ(fresh.quantity, 1.5);
    EXPECT_DOUBLE_EQ(fresh.unitPrice, 35);
    EXPECT_EQ(fresh.position, 0);
    EXPECT_EQ(fresh.quantityType, InvoiceQuantityType::none);
    EXPECT_FALSE(fresh.notes) << "an empty notes field stores no notes";
    EXPECT_FALSE(fresh.netAmountOverride);
}

// Drives the real widgets: the fields filter single keystrokes, the submit button runs the checks,
// and line() holds a value only after an accepted submit.
TEST(LineItemDialogTest, FiltersTypingShowsTheChecksAndHandsBackTheLine)
{
    // Declared before the dialogs, so it is destroyed after them. The dialogs live on the stack
    // with this window as parent, and a parent destroyed first would delete them itself.
    auto window = testing::makeWindow(QSize(700, 500));
    window->show();
    LineItemDialog dialog(std::nullopt, window.get());
    dialog.show();
    EXPECT_EQ(child<QLabel>(&dialog, "lineItemDialogTitle")->text(), u"Add Line Item"_s);
    EXPECT_EQ(child<QPushButton>(&dialog, "lineItemSubmitButton")->text(), u"Add"_s);
    auto* quantity = child<QLineEdit>(&dialog, "lineItemQuantityField");
    auto* price = child<QLineEdit>(&dialog, "lineItemUnitPriceField");
    // Keys arrive one at a time, so a refused character is dropped and the rest still gets in:
    // "-1,5" leaves "1,5".
    QTest::keyClicks(quantity, u"-1,5"_s);
    EXPECT_EQ(quantity->text(), u"1,5"_s) << "no sign can be typed into the quantity";
    QTest::keyClicks(price, u"-12.1234567"_s);
    EXPECT_EQ(price->text(), u"-12.123456"_s) << "a seventh decimal cannot be typed";

    // Quantity and price are already valid here, so only the description may show an error.
    click(child<QPushButton>(&dialog, "lineItemSubmitButton"));
    EXPECT_TRUE(dialog.isVisible()) << "a missing description keeps the dialog open";
    auto* error = child<QLabel>(&dialog, "lineItemDescriptionFieldError");
    EXPECT_TRUE(error->isVisible());
    EXPECT_EQ(error->text(), u"Required"_s);
    EXPECT_FALSE(child<QLabel>(&dialog, "lineItemQuantityFieldError")->isVisible());

    QTest::keyClicks(child<QLineEdit>(&dialog, "lineItemDescriptionField"), u"Waiting"_s);
    click(child<QPushButton>(&dialog, "lineItemSubmitButton"));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // An EXPECT would carry on after a failure. This ASSERT ends the test before the lines below
    // read from an empty line().
    ASSERT_TRUE(dialog.result() == QDialog::Accepted && dialog.line());
    EXPECT_DOUBLE_EQ(dialog.line()->quantity, 1.5);
    EXPECT_DOUBLE_EQ(dialog.line()->unitPrice, -12.123456);

    // Passing a line switches the title and the submit button from adding to editing and fills the
    // fields from it.
    LineItemDialog editing(lineWithManualAmounts(), window.get());
    editing.show();
    EXPECT_EQ(child<QLabel>(&editing, "lineItemDialogTitle")->text(), u"Edit line item"_s);
    EXPECT_EQ(child<QPushButton>(&editing, "lineItemSubmitButton")->text(), u"Save"_s);
    EXPECT_EQ(child<QPlainTextEdit>(&editing, "lineItemNotesField")->toPlainText(), u"Pallets"_s);
    click(child<QPushButton>(&editing, "lineItemCancelButton"));
    EXPECT_EQ(editing.result(), QDialog::Rejected);
    EXPECT_FALSE(editing.line()) << "Cancel hands back nothing";
}

// Saves pictures without comparing them to earlier ones. The test fails only if a picture can't be
// written or the error text has too little contrast.
TEST(LineItemDialogTest, Pictures)
{
    testing::ensureFonts();
    auto window = testing::makeWindow(QSize(700, 500));
    window->show();
    const QDir dir(testing::screenshotDir());
    // The suffix keeps the file names of the combinations apart. Each dialog is built anew inside
    // the callback, and its block destroys it before the next one opens.
    testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        {
            LineItemDialog dialog(std::nullopt, window.get());
            dialog.show();
            // Submitting the untouched form brings up the "Required" errors, so that they are part
            // of the picture.
            click(child<QPushButton>(&dialog, "lineItemSubmitButton"));
            settleDialog();
            EXPECT_TRUE(dialog.grab().save(dir.filePath(u"note-line-item-dialog-add-"_s + suffix + u".png"_s)));
            // "Required" stands out from the dialog in either theme.
            EXPECT_GE(testing::strongestContrastOnGround(child<QLabel>(&dialog, "lineItemDescriptionFieldError")), 4.5) << suffix.toStdString();
        }
        {
            LineItemDialog dialog(lineWithManualAmounts(), window.get());
            dialog.show();
            settleDialog();
            EXPECT_TRUE(dialog.grab().save(dir.filePath(u"note-line-item-dialog-edit-"_s + suffix + u".png"_s)));
        }
    });
}

} // namespace
} // namespace quorvane
