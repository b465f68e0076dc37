/*
 * Turns an invoice line into editable texts, checks what was typed and builds the finished line
 * from it. The constructor fills the fields from lineItemDialogTexts; submit sends the current
 * texts through validateLineItemTexts and, only when no field has an error, through
 * lineItemFromDialog into m_result before accepting. showLineItemDialog opens the dialog, waits
 * for it to close and copies that result out. The text functions need no widgets, and validation
 * and building share the same number readers, so a text that passes is read the same way twice.
 */
#include "finance/ui/LineItemDialog.h"

#include "core/format/DecimalInputFormatter.h"
#include "core/format/NumberFormat.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/TextInputFormatterValidator.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/util/NumberText.h"
#include "core/ui/FontSizes.h"
#include "finance/logic/FinanceSharedTexts.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {

namespace lineTexts {
// English first, Bulgarian second; AppStrings picks one when a pair is passed to it.
constexpr TextPair addTitle{"Add Line Item", "Добави позиция"};
constexpr TextPair editTitle{"Edit line item", "Редактиране на ред"};
constexpr TextPair invalidNumber{"Invalid number", "Невалидно число"};
} // namespace lineTexts

// A regular expression also matches inside a longer text, so the pattern has to bring its own
// anchors for the whole text to count.
bool matchesWhole(const QString& pattern, const QString& text)
{
    return QRegularExpression(pattern).match(text).hasMatch();
}

// The trimmed text when it has the field's form and spells a number.
std::optional<double> readNumber(const QString& text, int decimals, bool allowNegative)
{
    // Blanks around a number are dropped before both the form check and the parse, so " 12.5 "
    // reads as 12.5.
    const QString trimmed = text.trimmed();
    if (!matchesWhole(decimalInputPattern(decimals, allowNegative), trimmed))
        return std::nullopt;
    return parseDecimalText(trimmed);
}

// No minus sign is allowed here, but zero still reads as a number; validateLineItemTexts is what
// turns it down.
std::optional<double> readQuantity(const QString& text)
{
    return readNumber(text, kLineItemQuantityDecimals, false);
}

std::optional<double> readUnitPrice(const QString& text)
{
    // Negative prices are credit lines.
    return readNumber(text, kLineItemPriceDecimals, true);
}

// Starts hidden, so a field shows no message until the first submit; showLineError then switches
// it on or off.
QLabel* lineErrorLabel(QWidget* parent, const QString& name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    // The theme's error colour: a fixed red reads on the light dialog but is dull on the dark one.
    label->setStyleSheet(u"color: %1;"_s.arg(cssColor(themeOf(parent).scheme.error)));
    label->hide();
    return label;
}

// No error hides the label and empties it, so a message from an earlier attempt does not stay once
// the field is corrected.
void showLineError(QLabel* label, const std::optional<TextPair>& error, const AppStrings& strings)
{
    label->setVisible(error.has_value());
    label->setText(error ? strings(*error) : QString());
}

} // namespace

// A line without notes gives an empty text, and lineItemFromDialog turns an empty text back into
// no notes, so an untouched field keeps that state.
LineItemDialogTexts lineItemDialogTexts(const std::optional<InvoiceLineItem>& line)
{
    if (!line)
        return {};
    return {line->description, formatDecimalTrimmed(kLineItemQuantityDecimals, line->quantity),
        formatAmountSixDecimals(line->unitPrice), line->notes.value_or(QString())};
}

// Emptiness is tested before the form, so an empty number field says it is required rather than
// invalid. The quantity must be above zero, while a unit price may be zero or negative: quantity
// "0" is an error, price "-5" is not.
LineItemDialogErrors validateLineItemTexts(const LineItemDialogTexts& texts)
{
    LineItemDialogErrors errors;
    // Not trimmed: a description of blanks is the user's choice.
    if (texts.description.isEmpty())
        errors.description = commonTexts::required;
    if (texts.quantity.isEmpty())
        errors.quantity = commonTexts::required;
    else if (const std::optional<double> quantity = readQuantity(texts.quantity); !quantity || *quantity <= 0)
        errors.quantity = lineTexts::invalidNumber;
    if (texts.unitPrice.isEmpty())
        errors.unitPrice = commonTexts::required;
    else if (!readUnitPrice(texts.unitPrice))
        errors.unitPrice = lineTexts::invalidNumber;
    return errors;
}

InvoiceLineItem lineItemFromDialog(const std::optional<InvoiceLineItem>& edited, const LineItemDialogTexts& texts)
{
    // Expects texts that validateLineItemTexts has passed; an unreadable number would not fail
    // here but become 0.
    const double quantity = readQuantity(texts.quantity).value_or(0);
    const double unitPrice = readUnitPrice(texts.unitPrice).value_or(0);
    InvoiceLineItem line;
    if (edited) {
        // Starting from a copy keeps what the dialog has no field for, such as the position and
        // the quantity type.
        line = *edited;
    } else {
        line.position = 0;
        line.quantityType = InvoiceQuantityType::none;
    }
    // Compares the parsed numbers, not the texts. With quantity 2, price 10 and a manual net of
    // 19.99, editing only the notes keeps 19.99; changing the quantity to 3 clears both the manual
    // net and the manual tax, which belonged to the old numbers.
    const bool amountsChanged = edited && (edited->quantity != quantity || edited->unitPrice != unitPrice);
    line.description = texts.description;
    line.quantity = quantity;
    line.unitPrice = unitPrice;
    if (!edited || amountsChanged) {
        line.netAmountOverride.reset();
        line.taxAmountOverride.reset();
    }
    line.notes = texts.notes.isEmpty() ? std::nullopt : std::optional(texts.notes);
    return line;
}

LineItemDialog::LineItemDialog(std::optional<InvoiceLineItem> line, QWidget* parent)
    : QDialog(parent), m_line(std::move(line))
{
    const AppStrings& strings = AppStrings::of(parent ? parent : this);
    setObjectName(u"lineItemDialog"_s);
    setModal(true);
    // From here on m_line is asked, as the parameter has been moved from. Whether it holds a line
    // decides the title, the first texts and the submit button's wording.
    setWindowTitle(strings(m_line ? lineTexts::editTitle : lineTexts::addTitle));
    const LineItemDialogTexts initial = lineItemDialogTexts(m_line);

    auto* column = new QVBoxLayout(this);
    auto* title = plainTextLabel(windowTitle(), this);
    title->setObjectName(u"lineItemDialogTitle"_s);
    QFont heading = title->font();
    heading = scaledBy(heading, 1.25);
    heading.setWeight(QFont::DemiBold);
    title->setFont(heading);
    column->addWidget(title);

    // Builds a label, an edit and its hidden error as one column, and sets the edit and error
    // members through the references. Equal stretch lets quantity and unit price share their row
    // evenly. The error's object name is the field's name plus "Error".
    const auto field = [&](QLayout* into, const TextPair& label, QLineEdit*& edit, const QString& name,
                           const QString& text, QLabel*& error) {
        auto* box = new QVBoxLayout;
        box->addWidget(plainTextLabel(strings(label), this));
        edit = new QLineEdit(text, this);
        edit->setObjectName(name);
        box->addWidget(edit);
        error = lineErrorLabel(this, name + u"Error"_s);
        box->addWidget(error);
        if (auto* row = qobject_cast<QBoxLayout*>(into))
            row->addLayout(box, 1);
    };
    field(column, commonTexts::description, m_description, u"lineItemDescriptionField"_s, initial.description,
        m_descriptionError);
    auto* numbers = new QHBoxLayout;
    field(numbers, commonTexts::quantity, m_quantity, u"lineItemQuantityField"_s, initial.quantity, m_quantityError);
    field(numbers, financeSharedTexts::unitPrice, m_unitPrice, u"lineItemUnitPriceField"_s, initial.unitPrice, m_unitPriceError);
    column->addLayout(numbers);
    // A change that would not match the field's form is refused and the text stays.
    TextInputFormatterValidator::install(m_quantity, DecimalInputFormatter(kLineItemQuantityDecimals, false));
    TextInputFormatterValidator::install(m_unitPrice, DecimalInputFormatter(kLineItemPriceDecimals, true));
    // The hints only choose a fitting on-screen keyboard; the validators do the refusing.
    m_quantity->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_unitPrice->setInputMethodHints(Qt::ImhFormattedNumbersOnly);

    column->addWidget(plainTextLabel(strings(financeSharedTexts::notesLabel), this));
    m_notes = new QPlainTextEdit(initial.notes, this);
    m_notes->setObjectName(u"lineItemNotesField"_s);
    // About four lines.
    m_notes->setFixedHeight(m_notes->fontMetrics().lineSpacing() * 4 + 12);
    column->addWidget(m_notes);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* cancel = buttons->addButton(strings(commonTexts::cancel), QDialogButtonBox::RejectRole);
    cancel->setObjectName(u"lineItemCancelButton"_s);
    QPushButton* submitButton =
        buttons->addButton(strings(m_line ? commonTexts::save : commonTexts::add), QDialogButtonBox::AcceptRole);
    submitButton->setObjectName(u"lineItemSubmitButton"_s);
    // Enter in a single-line field submits, while in the notes it starts a new line.
    submitButton->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Goes to submit instead of accept, so that a failed check leaves the dialog open.
    connect(submitButton, &QPushButton::clicked, this, &LineItemDialog::submit);
    column->addWidget(buttons);
    setMinimumWidth(420);
}

LineItemDialogTexts LineItemDialog::texts() const
{
    return {m_description->text(), m_quantity->text(), m_unitPrice->text(), m_notes->toPlainText()};
}

// Checks all fields in one go, so that every message shows at once and not one per attempt.
void LineItemDialog::submit()
{
    const AppStrings& strings = AppStrings::of(this);
    const LineItemDialogTexts typed = texts();
    const LineItemDialogErrors errors = validateLineItemTexts(typed);
    showLineError(m_descriptionError, errors.description, strings);
    showLineError(m_quantityError, errors.quantity, strings);
    showLineError(m_unitPriceError, errors.unitPrice, strings);
    if (!errors.passes())
        return;
    // Set before accept, because the waiting caller reads line() once the dialog has closed. A
    // cancelled dialog leaves it empty.
    m_result = lineItemFromDialog(m_line, typed);
    accept();
}

// The line is taken by value, since a coroutine may outlive the caller's own object.
QCoro::Task<std::optional<InvoiceLineItem>> showLineItemDialog(QWidget* context, std::optional<InvoiceLineItem> line)
{
    // The dialog deletes itself on close and can also go with its parent, so the pointer is
    // checked again after the wait.
    QPointer<LineItemDialog> dialog = new LineItemDialog(std::move(line), context);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QCoro::Task<int> waiting = openAndAwait(dialog);
    const int code = co_await waiting;
    if (code != QDialog::Accepted || !dialog)
        co_return std::nullopt;
    // line() returns a reference into the dialog; the copy is what outlives it.
    const std::optional<InvoiceLineItem> result = dialog->line();
    co_return result;
}

} // namespace quorvane
