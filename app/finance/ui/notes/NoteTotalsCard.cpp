/*
 * Shows the totals of a note and lets the user change the tax rate, the VAT amount and the final
 * amount. The values live in the NoteEditorFields passed in, which the card holds by reference, so
 * they must outlive it. A typed rate is written to those fields and then reported to the owner by
 * announce(). A change signal from one of the three amount texts runs refresh(), which computes
 * the totals anew and updates the rows from them. validate() checks the texts and is separate from
 * refresh().
 */
#include "finance/ui/notes/NoteTotalsCard.h"

#include "core/format/DecimalInputFormatter.h"
#include "core/format/NumberFormat.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/PdfPageView.h"
#include "core/ui/PlainToolTip.h"
#include "core/ui/ProgressIndicators.h"
#include "core/ui/TextInputFormatterValidator.h"
#include "core/util/NumberText.h"
#include "finance/editor/InvoiceEditorRules.h"
#include "finance/editor/InvoiceEditorText.h"
#include "finance/logic/FinanceSharedTexts.h"
#include "finance/notes/NoteEditorState.h"
#include "finance/notes/NoteTotals.h"
#include "finance/ui/StoredPdfTile.h"
#include "finance/ui/notes/NoteAmountFields.h"
#include "finance/ui/notes/NoteEditorSections.h"
#include "finance/ui/notes/NoteEditorSectionsParts.h"
#include "finance/ui/EditorFieldPieces.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {

using noteEditorSectionsParts::secElidedLabel;

QString secAmountWithCurrency(double amount, const QString& currency)
{
    return formatFixed(amount, 2) + u' ' + currency;
}

// Returns the whole row and hands its amount label out through value. The label belongs to the row
// and is blank until refresh() fills it.
QWidget* secAmountRow(const QString& label, QLabel*& value, const QString& name, QWidget* parent, bool strong = false)
{
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(editorPlainLabel(label, row, {}, strong ? 600 : 0, strong ? 13 : 0), 1);
    value = editorPlainLabel(QString(), row, name, strong ? 700 : 500, strong ? 13 : 0);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    line->addWidget(value);
    return row;
}

} // namespace

// Every child is created before refresh() is called at the end, because refresh() uses them
// without testing for null.
NoteTotalsCard::NoteTotalsCard(NoteEditorFields& fields, std::function<void(const QString&)> changed, QWidget* parent)
    : QFrame(parent), m_fields(fields), m_changed(std::move(changed))
{
    setObjectName(u"noteTotalsCard"_s);
    setFrameShape(QFrame::StyledPanel);
    setProperty("card", true);
    const AppStrings& strings = AppStrings::of(parent ? static_cast<QObject*>(parent) : this);
    auto* column = new QVBoxLayout(this);
    column->addWidget(editorPlainLabel(strings(secSt::totals), this, u"noteTotalsTitle"_s, 600, 13));
    column->addWidget(secAmountRow(strings(financeSharedTexts::subtotal), m_subtotal, u"noteSubtotal"_s, this));

    m_rateRow = new QWidget(this);
    auto* rateColumn = new QVBoxLayout(m_rateRow);
    rateColumn->setContentsMargins(0, 0, 0, 0);
    auto* rateLine = new QHBoxLayout;
    rateLine->addWidget(new secElidedLabel(strings(secSt::taxRate), m_rateRow), 1);
    m_rate = new QLineEdit(m_fields.taxRate.text(), m_rateRow);
    m_rate->setObjectName(u"noteTaxRateField"_s);
    m_rate->setFixedWidth(96);
    m_rate->setAlignment(Qt::AlignRight);
    m_rate->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // Accepts digits with at most one point or comma, so "20" and "20,5" can be typed and a minus
    // sign cannot. A lone comma also passes, which is why validate() still parses the text.
    m_rate->setValidator(new QRegularExpressionValidator(QRegularExpression(u"\\d*([.,]\\d*)?"_s), m_rate));
    rateLine->addWidget(m_rate);
    rateColumn->addLayout(rateLine);
    m_rateMessage = editorPlainLabel(strings(commonTexts::invalidNumber), m_rateRow, u"noteTaxRateMessage"_s, 0, 8.5);
    m_rateMessage->hide();
    rateColumn->addWidget(m_rateMessage);
    column->addWidget(m_rateRow);

    m_linesVatRow = new QWidget(this);
    auto* linesColumn = new QVBoxLayout(m_linesVatRow);
    linesColumn->setContentsMargins(0, 0, 0, 0);
    linesColumn->addWidget(secAmountRow(strings(financeSharedTexts::vatFromInvoiceLines), m_linesVat, u"noteLinesVat"_s, m_linesVatRow));
    QLabel* note = editorPlainLabel(strings(financeSharedTexts::linesVatNote), m_linesVatRow, u"noteLinesVatNote"_s, 0, 8.5);
    note->setWordWrap(true);
    linesColumn->addWidget(note);
    column->addWidget(m_linesVatRow);

    m_vatField = new VatAmountField(m_fields.taxAmount, [this] { announce(); }, this);
    column->addWidget(m_vatField);
    m_finalField = new FinalAmountField(m_fields.totalAmount, [this] { announce(); }, this);
    column->addWidget(m_finalField);

    m_comparison = new QFrame(this);
    m_comparison->setObjectName(u"imported-amount-comparison"_s);
    auto* comparisonColumn = new QVBoxLayout(m_comparison);
    m_comparisonText = editorPlainLabel(QString(), m_comparison, u"importedTotalMessage"_s);
    m_comparisonText->setWordWrap(true);
    comparisonColumn->addWidget(m_comparisonText);
    auto* buttons = new QHBoxLayout;
    m_usePdf = new QPushButton(strings(financeSharedTexts::usePdfTotal), m_comparison);
    m_usePdf->setObjectName(u"usePdfTotalButton"_s);
    m_useCalculated = new QPushButton(strings(financeSharedTexts::useCalculatedTotal), m_comparison);
    m_useCalculated->setObjectName(u"useCalculatedTotalButton"_s);
    connect(m_usePdf, &QPushButton::clicked, this, [this] {
        // Uses the text that refresh() kept from the latest comparison, the same one whose message
        // is on display.
        m_fields.totalAmount.setText(m_pdfTotalText);
        announce();
    });
    connect(m_useCalculated, &QPushButton::clicked, this, [this] {
        // An empty text withdraws the typed total, and with it the adjustment row.
        m_fields.totalAmount.setText(QString());
        announce();
    });
    buttons->addWidget(m_usePdf);
    buttons->addWidget(m_useCalculated);
    comparisonColumn->addLayout(buttons);
    column->addWidget(m_comparison);

    m_adjustmentRow = secAmountRow(strings(financeSharedTexts::amountAdjustment), m_adjustment, u"noteAdjustment"_s, this);
    column->addWidget(m_adjustmentRow);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);
    column->addWidget(secAmountRow(strings(financeSharedTexts::total), m_total, u"noteTotal"_s, this, true));

    // textEdited comes only from the user's typing, unlike textChanged. The setText() in refresh()
    // therefore does not return here and get announced as an edit.
    connect(m_rate, &QLineEdit::textEdited, this, [this](const QString& value) {
        m_fields.taxRate.setText(value);
        announce();
    });
    // Only these three texts are watched. The line items, the currency and the source total have
    // no connection here, so a change to them needs its own call of refresh().
    for (InvoiceEditorText* text : {&m_fields.taxRate, &m_fields.taxAmount, &m_fields.totalAmount})
        connect(text, &InvoiceEditorText::changed, this, [this] { refresh(); });
    refresh();
}

// The rate text is passed whichever field was changed; the callback may be empty.
void NoteTotalsCard::announce()
{
    if (m_changed)
        m_changed(m_fields.taxRate.text());
}

// Works everything out from the fields each time and keeps no running sums, so it can be called at
// any moment after construction and repeated freely.
void NoteTotalsCard::refresh()
{
    const NoteTotals t = computeNoteTotals(m_fields.lineItems, m_fields.taxRate.text(), m_fields.taxAmount.text(),
        m_fields.totalAmount.text());
    const QString& currency = m_fields.currency;
    // Setting the text moves the cursor to the end and clears the undo history, so it is left
    // alone when equal. Otherwise typing a digit in the middle of the rate would throw the cursor
    // to the end.
    if (m_rate->text() != m_fields.taxRate.text())
        m_rate->setText(m_fields.taxRate.text());
    m_subtotal->setText(secAmountWithCurrency(t.subtotal, currency));
    // Exactly one of these two rows is visible: the rate for the whole note, or the VAT carried by
    // the lines themselves.
    m_rateRow->setVisible(!t.linesCarryOwnTax);
    m_linesVatRow->setVisible(t.linesCarryOwnTax);
    m_linesVat->setText(secAmountWithCurrency(t.linesVat, currency));
    m_vatField->setCalculated(t.linesVat, currency);
    m_finalField->setCalculated(t.calculatedTotal, currency);
    const auto comparison = importedTotalComparison(m_fields.sourceTotalAmount, t.calculatedTotal,
        m_fields.totalAmount.text(), currency, AppStrings::of(this).language());
    // Without a comparison the frame is hidden along with its buttons, so the text last kept for
    // the PDF total cannot be applied from there.
    m_comparison->setVisible(comparison.has_value());
    if (comparison) {
        m_comparisonText->setText(comparison->message);
        m_pdfTotalText = comparison->pdfTotalText;
        m_usePdf->setEnabled(comparison->usePdfTotalEnabled);
        m_useCalculated->setEnabled(comparison->useCalculatedTotalEnabled);
    }
    // Depends on whether a total was typed, not on the size of the difference: a typed total equal
    // to the calculated one still shows the row. Spaces alone count as nothing typed.
    m_adjustmentRow->setVisible(!m_fields.totalAmount.text().trimmed().isEmpty());
    m_adjustment->setText(secAmountWithCurrency(t.adjustment, currency));
    m_total->setText(secAmountWithCurrency(t.total, currency));
}

// An empty rate is accepted, and a rate that does not parse counts against the note only while its
// row is in use. When the lines carry their own tax, a bad text left in the hidden rate field does
// not block the result.
bool NoteTotalsCard::validate()
{
    const QString rate = m_fields.taxRate.text().trimmed();
    const bool rateValid = rate.isEmpty() || parseDecimalText(rate).has_value();
    // isVisibleTo(this) asks whether the row would be seen if the card were, so the answer follows
    // the choice made in refresh() even while the page is not on screen.
    m_rateMessage->setVisible(!rateValid && m_rateRow->isVisibleTo(this));
    // Both fields are checked before the results are joined; calling them inside the && would skip
    // the second check once the first had failed.
    const bool vatValid = m_vatField->validate();
    const bool finalValid = m_finalField->validate();
    return (rateValid || !m_rateRow->isVisibleTo(this)) && vatValid && finalValid;
}

} // namespace quorvane
