/*
 * Works out the invoice's totals from the editor fields and shows them in a panel where the tax
 * rate, VAT and final amount can be edited. The constructor builds the rows once; refresh() then
 * recomputes the totals and fills, shows or hides each row. Edits go into the shared fields, and
 * refresh() reads everything back from there, so the widgets hold no totals of their own. Totals
 * in other currencies arrive asynchronously through convert(), where a generation number raised by
 * each refresh() keeps outdated answers off the screen.
 */
#include "finance/ui/InvoiceTotalsPanel.h"

#include "core/format/DecimalInputFormatter.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/ProgressIndicators.h"
#include "core/ui/ScreenState.h"
#include "core/ui/TextInputFormatterValidator.h"
#include "core/ui/ThemeAccess.h"
#include "core/util/CurrencyConversion.h"
#include "core/util/NumberText.h"
#include "finance/editor/InvoiceEditorFields.h"
#include "finance/editor/InvoiceEditorRules.h"
#include "finance/logic/FinanceSharedTexts.h"
#include "finance/ui/notes/NoteAmountFields.h"
#include "finance/ui/notes/NoteEditorSections.h"
#include "finance/ui/EditorFieldPieces.h"

#include <QBoxLayout>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {

namespace totalsTexts {
constexpr TextPair taxRate{"Tax Rate:", "Данъчна ставка:"};
// Ends in a space because refresh() appends the home currency and a colon, as in "Total in USD:".
constexpr TextPair totalIn{"Total in ", "Общо в "};
constexpr TextPair totalInEur{"Total in EUR:", "Общо в EUR:"};
} // namespace totalsTexts

constexpr double mediumTitle = 12;
constexpr double largeTitle = 16;

QLabel* totalsLabel(const QString& text, QWidget* parent, const char* name = nullptr, double points = 0, int weight = 0)
{
    return editorPlainLabel(text, parent, name ? QString::fromLatin1(name) : QString(), weight, points);
}

// A label that shortens itself with an ellipsis when its row is short of room.
class ElidedTotalsLabel : public QLabel {
public:
    // The full text is kept apart from the label's own text, which resizeEvent() replaces with a
    // shortened one.
    ElidedTotalsLabel(const QString& text, QWidget* parent) : QLabel(parent), m_full(text)
    {
        setTextFormat(Qt::PlainText);
        setMinimumWidth(0);
        QSizePolicy policy = sizePolicy();
        // Ignored lets the layout squeeze the label below its hint; otherwise QLabel's minimum
        // width for its text would hold the row open and nothing would be elided.
        policy.setHorizontalPolicy(QSizePolicy::Ignored);
        setSizePolicy(policy);
        setText(text);
    }
    // The whole text's width, rounded up: elision measures it unrounded.
    QSize sizeHint() const override
    {
        // Measured from the full text, not the shown one: a hint taken from an already shortened
        // text would shrink with it, and the label would not ask for its room back. A text 80.3
        // wide gives 81 + 1 = 82.
        return QSize(int(std::ceil(QFontMetricsF(font()).horizontalAdvance(m_full))) + 1, QLabel::sizeHint().height());
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        // Always elides from the full text, so widening the row brings the hidden part back. The
        // width hint does not depend on the shown text, so setting it here does not start another
        // round of resizing.
        setText(fontMetrics().elidedText(m_full, Qt::ElideRight, width()));
    }

private:
    QString m_full;
};

// "<label> ... <amount>" across the panel.
QWidget* totalsRow(QWidget* parent, QLabel* label, QLabel* amount)
{
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(16);
    // The row becomes the parent of both labels, whatever parent they were created with, so hiding
    // or deleting the row takes them along.
    label->setParent(row);
    amount->setParent(row);
    amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The label takes all the spare width, which pushes the amount to the right edge.
    line->addWidget(label, 1);
    line->addWidget(amount);
    return row;
}

// A line brings its own VAT with an explicit tax amount, or with a rate together with a source
// document number. A rate alone is not enough: such a line follows the invoice's rate. Presence is
// tested, not the value, so an explicit amount of 0 counts too.
bool carriesOwnVat(const LineItemDraft& line)
{
    return line.taxAmountOverride || (line.sourceDocumentNumber && line.taxRate);
}

} // namespace

// The sum over the lines gives only linesVat and linesCarryOwnVat; subtotal and VAT come from the
// fields' own methods. For example, a line of 2 × 50 at an invoice rate of 20 adds 20 to linesVat,
// and a second line with an explicit tax amount of 5 brings it to 25, whatever its net amount.
InvoiceEditorTotals invoiceEditorTotals(const InvoiceEditorFields& fields)
{
    InvoiceEditorTotals t;
    // An empty or unreadable rate counts as 0, so lines without VAT of their own then add none.
    const double rate = parseDecimalText(fields.taxRate.text()).value_or(0);
    for (const LineItemDraft& line : fields.lineItems) {
        const double net = line.netAmountOverride.value_or(line.quantity * line.unitPrice);
        // One such line is enough to switch the whole panel to the lines' VAT; later lines cannot
        // clear the flag.
        t.linesCarryOwnVat = t.linesCarryOwnVat || carriesOwnVat(line);
        if (line.taxAmountOverride)
            t.linesVat += *line.taxAmountOverride;
        else
            t.linesVat += net * ((line.sourceDocumentNumber && line.taxRate) ? *line.taxRate : rate) / 100.0;
    }
    t.subtotal = fields.subtotal();
    t.vat = fields.editorTaxAmount();
    t.calculatedTotal = t.subtotal + t.vat;
    // A typed total wins over the calculated one, which is kept beside it for the adjustment. With
    // a subtotal of 100 and VAT of 20, a typed 119.99 gives a total of 119.99 and a calculated
    // total of 120; empty or unreadable text gives 120 for both.
    t.total = parseDecimalText(fields.totalAmount.text()).value_or(t.calculatedTotal);
    return t;
}

InvoiceTotalsPanel::InvoiceTotalsPanel(InvoiceEditorFields& fields, Convert convert, QWidget* parent)
    : QFrame(parent), m_fields(fields), m_convert(std::move(convert))
{
    setObjectName(u"invoiceTotalsSection"_s);
    const AppStrings& strings = AppStrings::of(parent ? static_cast<QObject*>(parent) : this);
    const AppTheme& theme = themeOf(parent ? parent : this);
    // The selector names this one frame because labels are QFrames too: a plain QFrame rule would
    // draw the border around every label inside.
    setStyleSheet(u"QFrame#invoiceTotalsSection { background: %1; border: 1px solid %2; border-radius: 8px; }"_s.arg(
        cssColor(theme.scheme.surface), cssColor(withAlpha(theme.scheme.outline, 51.0 / 255.0))));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);

    // The rate: right-aligned, at most four decimals, nothing else can be typed.
    m_rateRow = new QWidget(this);
    auto* rateColumn = new QVBoxLayout(m_rateRow);
    rateColumn->setContentsMargins(0, 0, 0, 16);
    rateColumn->setSpacing(2);
    auto* rateLine = new QHBoxLayout;
    rateLine->setSpacing(8);
    auto* rateLabel = new ElidedTotalsLabel(strings(totalsTexts::taxRate), m_rateRow);
    rateLabel->setObjectName(u"invoiceTaxRateLabel"_s);
    m_rateLabel = rateLabel;
    QFont rateFont = rateLabel->font();
    rateFont.setPointSizeF(mediumTitle);
    rateLabel->setFont(rateFont);
    rateLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    rateLine->addWidget(rateLabel, 1);
    m_rate = new QLineEdit(m_fields.taxRate.text(), m_rateRow);
    m_rate->setObjectName(u"invoiceTaxRateField"_s);
    m_rate->setPlaceholderText(u"0.00"_s);
    m_rate->setFixedWidth(112);
    m_rate->setAlignment(Qt::AlignRight);
    m_rate->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    TextInputFormatterValidator::install(m_rate, DecimalInputFormatter(4, false));
    auto* rateBox = new QHBoxLayout;
    rateBox->setSpacing(4);
    rateBox->addWidget(m_rate);
    rateBox->addWidget(totalsLabel(u"%"_s, m_rateRow));
    // The line and the box are kept, like the label, for minimumSizeHint(), which adds up their
    // widths.
    m_rateLine = rateLine;
    m_rateBox = rateBox;
    rateLine->addLayout(rateBox);
    rateColumn->addLayout(rateLine);
    m_rateMessage = totalsLabel(strings(commonTexts::invalidNumber), m_rateRow, "invoiceTaxRateMessage", 8.5);
    QPalette errorPalette = m_rateMessage->palette();
    errorPalette.setColor(QPalette::WindowText, theme.scheme.error);
    m_rateMessage->setPalette(errorPalette);
    m_rateMessage->setAlignment(Qt::AlignRight);
    m_rateMessage->hide();
    rateColumn->addWidget(m_rateMessage);
    // textEdited is sent only for the user's typing, not for setText(), so refresh() can copy the
    // field into the line edit without the change being written back.
    connect(m_rate, &QLineEdit::textEdited, this, [this](const QString& text) { m_fields.taxRate.setText(text); });
    column->addWidget(m_rateRow);

    m_subtotal = totalsLabel(QString(), this, "invoiceSubtotal", mediumTitle);
    column->addWidget(totalsRow(this, totalsLabel(strings(financeSharedTexts::subtotal), this, nullptr, mediumTitle), m_subtotal));
    column->addSpacing(8);

    m_linesVatRow = new QWidget(this);
    auto* linesVatColumn = new QVBoxLayout(m_linesVatRow);
    linesVatColumn->setContentsMargins(0, 0, 0, 8);
    linesVatColumn->setSpacing(2);
    m_linesVat = totalsLabel(QString(), m_linesVatRow, "invoiceLinesVat");
    linesVatColumn->addWidget(totalsRow(m_linesVatRow, totalsLabel(strings(financeSharedTexts::vatFromInvoiceLines), m_linesVatRow), m_linesVat));
    QLabel* note = totalsLabel(strings(financeSharedTexts::linesVatNote), m_linesVatRow, "invoiceLinesVatNote", 8.5);
    note->setWordWrap(true);
    linesVatColumn->addWidget(note);
    column->addWidget(m_linesVatRow);

    // Edits the tax amount field directly; the calculated VAT and the currency reach it through
    // setCalculated() in refresh().
    m_vatField = new VatAmountField(m_fields.taxAmount, {}, this);
    m_vatField->setObjectName(u"invoiceVatAmountField"_s);
    column->addWidget(m_vatField);
    column->addSpacing(8);
    m_finalField = new FinalAmountField(m_fields.totalAmount, {}, this);
    m_finalField->setObjectName(u"invoiceFinalAmountField"_s);
    column->addWidget(m_finalField);

    // Only the container is permanent; refresh() replaces its contents. Its layout must stay a
    // QVBoxLayout, as refresh() casts it to one.
    m_comparison = new QWidget(this);
    auto* comparisonColumn = new QVBoxLayout(m_comparison);
    comparisonColumn->setContentsMargins(0, 8, 0, 0);
    column->addWidget(m_comparison);

    m_adjustment = totalsLabel(QString(), this, "invoiceAdjustment");
    m_adjustmentRow = totalsRow(this, totalsLabel(strings(financeSharedTexts::amountAdjustment), this), m_adjustment);
    m_adjustmentRow->setContentsMargins(0, 8, 0, 0);
    column->addWidget(m_adjustmentRow);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFixedHeight(24);
    column->addWidget(divider);
    m_total = totalsLabel(QString(), this, "invoiceTotal", largeTitle, 700);
    column->addWidget(totalsRow(this, totalsLabel(strings(financeSharedTexts::total), this, nullptr, largeTitle), m_total));

    // Filled by makeConvertedLine(), which also relies on this layout being a QVBoxLayout.
    m_converted = new QWidget(this);
    auto* convertedColumn = new QVBoxLayout(m_converted);
    convertedColumn->setContentsMargins(0, 0, 0, 0);
    convertedColumn->setSpacing(0);
    column->addWidget(m_converted);
    // Must come last: refresh() uses all the rows created above.
    refresh();
}

// Each check is stored before the results are combined, so a failure in one field does not keep
// the others from being checked. An empty rate is valid and counts as 0 in the totals.
bool InvoiceTotalsPanel::validate()
{
    const bool vat = m_vatField->validate();
    const bool final = m_finalField->validate();
    const QString rate = m_fields.taxRate.text().trimmed();
    const bool rateValid = rate.isEmpty() || parseDecimalText(rate).has_value();
    m_rateMessage->setVisible(!rateValid);
    return vat && final && rateValid;
}

QSize InvoiceTotalsPanel::minimumSizeHint() const
{
    // Never narrower than the rate's whole line: beside the preview the panel's share of the form's
    // width would otherwise cut its label short. The label's own hint is its whole text.
    QSize size = QFrame::minimumSizeHint();
    // With a label of 90, a box of 130 and a frame width of 1, the line needs 16 + 90 + 8 + 130 +
    // 16 + 2 = 262.
    const QMargins margins = layout()->contentsMargins();
    const int rateLine = margins.left() + m_rateLabel->sizeHint().width() + m_rateLine->spacing() +
                         m_rateBox->sizeHint().width() + margins.right() + 2 * frameWidth();
    size.setWidth(std::max(size.width(), rateLine));
    return size;
}

// Reads the fields and redraws every row from a single set of totals, so the rows agree with each
// other. It changes no field itself, apart from what the buttons it creates do later when clicked.
void InvoiceTotalsPanel::refresh()
{
    const AppStrings& strings = AppStrings::of(this);
    const QString& currency = m_fields.selectedCurrency;
    const InvoiceEditorTotals t = invoiceEditorTotals(m_fields);

    // Set only when different: setText() moves the cursor to the end and drops the undo history,
    // which would disturb someone typing in the middle of the rate.
    if (m_rate->text() != m_fields.taxRate.text())
        m_rate->setText(m_fields.taxRate.text());
    const QString rate = m_fields.taxRate.text().trimmed();
    const std::optional<double> rateValue = parseDecimalText(rate);
    m_rateMessage->setVisible(!rate.isEmpty() && !(rateValue && std::isfinite(*rateValue)));
    // The rate row and the lines' VAT row take turns. While hidden, the rate still counts in
    // linesVat for lines that carry no VAT of their own.
    m_rateRow->setVisible(!t.linesCarryOwnVat);
    m_subtotal->setText(formatEditorMoney(currency, t.subtotal));
    m_linesVatRow->setVisible(t.linesCarryOwnVat);
    m_linesVat->setText(formatEditorMoney(currency, t.linesVat));
    m_vatField->setCalculated(t.linesVat, currency);
    m_finalField->setCalculated(t.calculatedTotal, currency);

    // The imported document's total, compared with the calculated one.
    auto* comparisonColumn = static_cast<QVBoxLayout*>(m_comparison->layout());
    clearLayoutLater(comparisonColumn);
    const auto comparison = importedTotalComparison(m_fields.sourceTotalAmount, t.calculatedTotal,
        m_fields.totalAmount.text(), currency, strings.language());
    m_comparison->setVisible(comparison.has_value());
    if (comparison) {
        auto* panel = new QFrame(m_comparison);
        panel->setObjectName(u"imported-amount-comparison"_s);
        auto* panelColumn = new QVBoxLayout(panel);
        QLabel* message = totalsLabel(comparison->message, panel, "importedTotalMessage");
        message->setWordWrap(true);
        panelColumn->addWidget(message);
        auto* buttons = new QHBoxLayout;
        auto* usePdf = new QPushButton(strings(financeSharedTexts::usePdfTotal), panel);
        usePdf->setObjectName(u"usePdfTotalButton"_s);
        // The buttons are made anew at each refresh, so their enabled state and the text captured
        // for the click belong to the comparison now shown.
        usePdf->setEnabled(comparison->usePdfTotalEnabled);
        // The panel is drawn anew by the change: not inside the click.
        connect(usePdf, &QPushButton::clicked, this, [this, text = comparison->pdfTotalText] {
            // The text is the click handler's own copy, since the comparison ends with refresh().
            // The timer is bound to the panel, so nothing runs if the panel is gone by then.
            QTimer::singleShot(0, this, [this, text] { m_fields.totalAmount.setText(text); });
        });
        auto* useCalculated = new QPushButton(strings(financeSharedTexts::useCalculatedTotal), panel);
        useCalculated->setObjectName(u"useCalculatedTotalButton"_s);
        useCalculated->setEnabled(comparison->useCalculatedTotalEnabled);
        connect(useCalculated, &QPushButton::clicked, this, [this] {
            // Clearing the typed total is what selects the calculated one: invoiceEditorTotals()
            // falls back to it.
            QTimer::singleShot(0, this, [this] { m_fields.totalAmount.setText(QString()); });
        });
        buttons->addWidget(usePdf);
        buttons->addWidget(useCalculated);
        panelColumn->addLayout(buttons);
        comparisonColumn->addWidget(panel);
    }

    const bool entered = !m_fields.totalAmount.text().trimmed().isEmpty();
    m_adjustmentRow->setVisible(entered);
    const bool parsed = parseDecimalText(m_fields.totalAmount.text()).has_value();
    // Signed: a typed 119.99 against a calculated 120 shows -0.01. Text that cannot be read shows
    // 0, since no typed total is in effect.
    m_adjustment->setText(formatEditorMoney(currency, parsed ? t.total - t.calculatedTotal : 0.0));
    m_total->setText(formatEditorMoney(currency, t.total));

    // The converted lines: made anew only when which lines show changed; each conversion starts
    // over, and a late answer for an older total changes nothing.
    ++m_generation;
    const QString& base = m_fields.homeCurrency;
    // An invoice in USD with BGN as home currency gets one line, in BGN; one in BGN with BGN as
    // home currency gets only the EUR line; one in EUR with EUR as home currency gets none.
    QList<ConvertedLine> wanted;
    if (currency != base)
        wanted.append({strings(totalsTexts::totalIn) + base + u":"_s, base, "invoiceHomeCurrencyTotal"});
    if (currency == u"BGN"_s)
        wanted.append({strings(totalsTexts::totalInEur), u"EUR"_s, "invoiceEurTotal"});
    // A line whose value label no longer exists also counts as changed, so the conversions below
    // have widgets to write to.
    bool same = wanted.size() == m_convertedLines.size();
    for (qsizetype i = 0; same && i < wanted.size(); ++i)
        same = wanted[i].label == m_convertedLines[i].label && wanted[i].target == m_convertedLines[i].target
            && m_convertedLines[i].value;
    if (!same) {
        auto* convertedColumn = static_cast<QVBoxLayout*>(m_converted->layout());
        while (QLayoutItem* item = convertedColumn->takeAt(0)) {
            if (QWidget* w = item->widget()) {
                // Hiding and detaching take the old row off the panel at once, while its deletion
                // waits for the event loop.
                w->hide();
                w->setParent(nullptr);
                w->deleteLater();
            }
            // takeAt() hands the layout item over to the caller, and deleting it does not delete
            // the widget.
            delete item;
        }
        m_convertedLines = wanted;
        // By reference, because makeConvertedLine() stores the new widgets in the list's own
        // entries, where the comparison above and convert() look for them.
        for (ConvertedLine& line : m_convertedLines)
            makeConvertedLine(line);
    }
    // The fallback is worked out beforehand, so convert() has an amount to show even when the
    // conversion brings none.
    for (const ConvertedLine& line : std::as_const(m_convertedLines))
        convert(line, t.total, convertCurrency(currency, line.target, t.total));
}

void InvoiceTotalsPanel::makeConvertedLine(ConvertedLine& converted)
{
    const AppTheme& theme = themeOf(this);
    auto* row = new QWidget(m_converted);
    row->setObjectName(QString::fromLatin1(converted.name) + u"Row"_s);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 8, 0, 0);
    line->setSpacing(16);
    auto* title = new ElidedTotalsLabel(converted.label, row);
    QPalette palette = title->palette();
    palette.setColor(QPalette::WindowText, theme.scheme.secondary);
    title->setPalette(palette);
    line->addWidget(title, 1);
    QLabel* value = totalsLabel(QString(), row, converted.name, 0, 700);
    value->setPalette(palette);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    line->addWidget(value);
    QProgressBar* busy = busyBar(QString::fromLatin1(converted.name) + u"Progress"_s, row);
    busy->hide();
    line->addWidget(busy);
    static_cast<QVBoxLayout*>(m_converted->layout())->addWidget(row);
    converted.value = value;
    converted.busy = busy;
}

// Expects refresh() to have raised the generation already and the line to have its widgets.
void InvoiceTotalsPanel::convert(const ConvertedLine& line, double amount, double fallback)
{
    // A failed or empty conversion shows the fixed euro rates' total, never the amount unconverted.
    if (!m_convert) {
        line.value->setText(formatEditorMoney(line.target, fallback));
        return;
    }
    // If a total of 100 starts a conversion in generation 7 and an edit moves the panel to 8, the
    // answer for 100 finds 7 against 8 and leaves both the label and the progress bar to the newer
    // conversion.
    const quint64 generation = m_generation;
    // Shared rather than a plain local, because the task may still be running after this function
    // has returned.
    auto answered = std::make_shared<bool>(false);
    startOwnedTask(line.value.data(), u"invoiceTotalConversion"_s,
        [this, generation, answered, target = line.target, fallback, amount, from = m_fields.selectedCurrency,
            value = line.value, busy = line.busy]() -> QCoro::Task<void> {
            std::optional<double> converted;
            try {
                QCoro::Task<std::optional<double>> converting = m_convert(from, target, amount);
                converted = co_await converting;
            } catch (...) {
                // Reached both when the call itself throws and when the awaited task fails; the
                // fallback is then shown below.
                converted = std::nullopt;
            }
            // Checked after the wait, during which the row may have been replaced. The widgets are
            // tested first, so the panel's generation is not read once they are gone.
            if (!value || !busy || generation != m_generation)
                co_return;
            *answered = true;
            value->setText(formatEditorMoney(target, converted.value_or(fallback)));
            value->show();
            busy->hide();
        });
    // Only a conversion still under way shows its progress (a cached rate answers at once).
    if (!*answered && line.value) {
        // The flag is tested because the task may finish before startOwnedTask() returns; hiding
        // the value then would leave the progress bar up with nothing left to remove it.
        line.value->hide();
        line.busy->show();
    }
}

} // namespace quorvane
