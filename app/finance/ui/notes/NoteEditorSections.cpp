#include "finance/ui/notes/NoteEditorSections.h"

#include "core/format/DecimalInputFormatter.h"
#include "core/format/NumberFormat.h"
#include "core/shell/AppStrings.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/PlainToolTip.h"
#include "core/ui/PdfPageView.h"
#include "core/ui/TextInputFormatterValidator.h"
#include "core/ui/ProgressIndicators.h"
#include "core/util/NumberText.h"
#include "finance/editor/InvoiceEditorRules.h"
#include "finance/editor/InvoiceEditorText.h"
#include "finance/notes/NoteEditorState.h"
#include "finance/notes/NoteTotals.h"
#include "finance/ui/StoredPdfTile.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QToolButton>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {

namespace secSt {
constexpr TextPair loading{"Loading, please wait...", "Зареждане, моля изчакайте..."};
constexpr TextPair lineItems{"Line Items", "Артикули"};
constexpr TextPair loadFromInvoice{"Load from invoice", "Зареди от фактура"};
constexpr TextPair addItem{"Add Item", "Добави артикул"};
constexpr TextPair noLines{"No line items added yet", "Все още няма добавени артикули"};
constexpr TextPair quantity{"Quantity", "Количество"};
constexpr TextPair notesPrefix{"Notes: ", "Бележки: "};
constexpr TextPair tonnes{"tonnes", "тона"};
constexpr TextPair hours{"hours", "часа"};
constexpr TextPair litres{"litres", "литра"};
constexpr TextPair totals{"Totals", "Общо"};
constexpr TextPair subtotal{"Subtotal:", "Междинна сума:"};
constexpr TextPair taxRate{"Tax Rate (%)", "Данъчна ставка (%)"};
constexpr TextPair invalidNumber{"Please enter a valid number", "Моля въведете валидно число"};
constexpr TextPair linesVat{"VAT from invoice lines", "ДДС от редовете на фактурата"};
constexpr TextPair linesVatNote{"VAT rates and amounts are preserved for each imported transaction.",
    "Ставката и сумата на ДДС се запазват за всяка внесена транзакция."};
constexpr TextPair adjustment{"Amount adjustment", "Корекция на сумата"};
constexpr TextPair total{"Total:", "Общо:"};
constexpr TextPair usePdfTotal{"Use PDF total", "Използвай сумата от PDF"};
constexpr TextPair useCalculatedTotal{"Use calculated total", "Използвай изчислената сума"};
constexpr TextPair attachments{"Attachments", "Прикачени файлове"};
constexpr TextPair previewTitle{"Preview saved PDF", "Преглед на запазения PDF"};
constexpr TextPair close{"Close", "Затвори"};
constexpr TextPair edit{"Edit", "Редактирай"};
constexpr TextPair remove{"Delete", "Изтрий"};
} // namespace secSt

constexpr char16_t secIconDownload = 0xf090;
constexpr char16_t secIconAdd = 0xe145;
constexpr char16_t secIconEdit = 0xe3c9;
constexpr char16_t secIconDelete = 0xe872;
constexpr char16_t secIconRestart = 0xe042;
constexpr char16_t secIconClose = 0xe5cd;


// A label that never grows its row: long texts end in an ellipsis.
class secElidedLabel : public QLabel {
public:
    secElidedLabel(QString text, QWidget* parent) : QLabel(parent), m_full(std::move(text))
    {
        setTextFormat(Qt::PlainText);
        setMinimumWidth(8);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setToolTip(plainToolTip(m_full));
        setText(m_full);
    }
    const QString& fullText() const { return m_full; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        setText(fontMetrics().elidedText(m_full, Qt::ElideRight, width()));
    }

private:
    QString m_full;
};


QString secAmountWithCurrency(double amount, const QString& currency)
{
    return formatFixed(amount, 2) + u' ' + currency;
}

QWidget* secAmountRow(const QString& label, QLabel*& value, const QString& name, QWidget* parent, bool strong = false)
{
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(notePlainLabel(label, row, {}, strong ? 600 : 0, strong ? 13 : 0), 1);
    value = notePlainLabel(QString(), row, name, strong ? 700 : 500, strong ? 13 : 0);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    line->addWidget(value);
    return row;
}

} // namespace

QLabel* notePlainLabel(const QString& text, QWidget* parent, const QString& name, int weight, double points)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    if (!name.isEmpty())
        label->setObjectName(name);
    if (weight > 0 || points > 0) {
        QFont font = label->font();
        if (weight > 0)
            font.setWeight(QFont::Weight(weight));
        if (points > 0)
            font.setPointSizeF(points);
        label->setFont(font);
    }
    return label;
}

QToolButton* noteIconButton(char16_t glyph, const QString& tip, const QString& name, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(QString(QChar(glyph)));
    button->setFont(materialIconFont(20));
    button->setToolTip(tip);
    button->setAutoRaise(true);
    return button;
}

BusyOverlay* makeEditorLoadingOverlay(QWidget* page)
{
    auto* overlay = new BusyOverlay(AppStrings::of(page)(secSt::loading), QString(), page);
    overlay->setObjectName(u"editorLoadingOverlay"_s);
    return overlay;
}

QString noteQuantityUnitLabel(InvoiceQuantityType type, Language language)
{
    switch (type) {
    case InvoiceQuantityType::tonnes: return secSt::tonnes.pick(language);
    case InvoiceQuantityType::hours: return secSt::hours.pick(language);
    case InvoiceQuantityType::litres: return secSt::litres.pick(language);
    case InvoiceQuantityType::count:
    case InvoiceQuantityType::none: break;
    }
    return QString();
}

QString noteQuantityText(double quantity)
{
    return formatDecimalTrimmed(6, quantity);
}

NoteLineItemCard::NoteLineItemCard(const LineItemDraft& line, const QString& currency, std::function<void()> edit,
    std::function<void()> remove, QWidget* parent)
    : QFrame(parent)
{
    setObjectName(u"noteLineItemCard"_s);
    setFrameShape(QFrame::StyledPanel);
    setProperty("card", true);
    const AppStrings& strings = AppStrings::of(parent ? static_cast<QObject*>(parent) : this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 8, 8);
    auto* row = new QHBoxLayout;
    QString quantityText = strings(secSt::quantity) + u": "_s + noteQuantityText(line.quantity);
    if (const QString unit = noteQuantityUnitLabel(line.quantityType, strings.language()); !unit.isEmpty())
        quantityText += u' ' + unit;
    struct Column {
        QString text;
        const char* name;
        int stretch;
    } columns[] = {
        {line.description, "noteLineDescription", 3},
        {quantityText, "noteLineQuantity", 1},
        {formatAmountSixDecimals(line.unitPrice) + u' ' + currency, "noteLinePrice", 1},
        {formatFixed(noteLineNet(line), 2) + u' ' + currency, "noteLineAmount", 1},
    };
    for (const Column& c : columns) {
        auto* label = new secElidedLabel(c.text, this);
        label->setObjectName(QString::fromLatin1(c.name));
        row->addWidget(label, c.stretch);
    }
    QToolButton* editButton = noteIconButton(secIconEdit, strings(secSt::edit), u"noteLineEditButton"_s, this);
    QToolButton* deleteButton = noteIconButton(secIconDelete, strings(secSt::remove), u"noteLineDeleteButton"_s, this);
    // The list is drawn anew by the action: it runs after the click has finished.
    connect(editButton, &QToolButton::clicked, this, [this, edit = std::move(edit)] {
        if (edit)
            QTimer::singleShot(0, parentWidget(), edit);
    });
    connect(deleteButton, &QToolButton::clicked, this, [this, remove = std::move(remove)] {
        if (remove)
            QTimer::singleShot(0, parentWidget(), remove);
    });
    row->addWidget(editButton);
    row->addWidget(deleteButton);
    column->addLayout(row);
    if (line.notes && !line.notes->isEmpty()) {
        QLabel* notes = notePlainLabel(strings(secSt::notesPrefix) + *line.notes, this, u"noteLineNotes"_s, 0, 8.5);
        notes->setWordWrap(true);
        column->addWidget(notes);
    }
}

NoteLineItemsSection::NoteLineItemsSection(Actions actions, QWidget* parent) : QFrame(parent), m_actions(std::move(actions))
{
    setObjectName(u"noteLineItemsSection"_s);
    setFrameShape(QFrame::StyledPanel);
    setProperty("card", true);
    const AppStrings& strings = AppStrings::of(parent ? static_cast<QObject*>(parent) : this);
    auto* column = new QVBoxLayout(this);
    auto* heading = new QHBoxLayout;
    auto* title = new secElidedLabel(strings(secSt::lineItems), this);
    QFont font = title->font();
    font.setPointSizeF(13);
    font.setWeight(QFont::DemiBold);
    title->setFont(font);
    heading->addWidget(title, 1);
    m_loadBusy = busyBar(u"noteLoadFromInvoiceBusy"_s, this);
    m_loadBusy->hide();
    heading->addWidget(m_loadBusy);
    m_load = new QPushButton(QString(QChar(secIconDownload)) + u"  "_s, this);
    m_load->setObjectName(u"noteLoadFromInvoiceButton"_s);
    // The label follows the interface locale, which agrees with the strings for both languages.
    m_load->setText(strings(secSt::loadFromInvoice));
    connect(m_load, &QPushButton::clicked, this, [this] {
        if (m_actions.loadFromInvoice)
            m_actions.loadFromInvoice();
    });
    heading->addWidget(m_load);
    auto* add = new QPushButton(strings(secSt::addItem), this);
    add->setObjectName(u"noteAddItemButton"_s);
    add->setProperty("filled", true);
    add->setEnabled(bool(m_actions.add));
    connect(add, &QPushButton::clicked, this, [this] {
        if (m_actions.add)
            m_actions.add();
    });
    heading->addWidget(add);
    column->addLayout(heading);
    m_cards = new QVBoxLayout;
    m_cards->setSpacing(6);
    column->addLayout(m_cards);
}

void NoteLineItemsSection::show(const QList<LineItemDraft>& lines, const QString& currency, bool busy)
{
    m_load->setVisible(true);
    m_load->setEnabled(!busy);
    m_loadBusy->setVisible(busy);
    while (QLayoutItem* item = m_cards->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        delete item;
    }
    const AppStrings& strings = AppStrings::of(this);
    if (lines.isEmpty()) {
        QLabel* empty = notePlainLabel(strings(secSt::noLines), this, u"noteNoLineItems"_s);
        empty->setAlignment(Qt::AlignCenter);
        empty->setForegroundRole(QPalette::PlaceholderText);
        m_cards->addWidget(empty);
        return;
    }
    for (qsizetype i = 0; i < lines.size(); ++i) {
        m_cards->addWidget(new NoteLineItemCard(lines[i], currency,
            [this, i] {
                if (m_actions.edit)
                    m_actions.edit(i);
            },
            [this, i] {
                if (m_actions.remove)
                    m_actions.remove(i);
            },
            this));
    }
}

AmountOverrideField::AmountOverrideField(InvoiceEditorText& text, Texts texts, const char* objectName,
    std::function<void()> changed, QWidget* parent)
    : QWidget(parent), m_text(text), m_texts(texts)
{
    setObjectName(QString::fromLatin1(objectName));
    const AppStrings& strings = AppStrings::of(parent ? static_cast<QObject*>(parent) : this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(notePlainLabel(strings(texts.label), this));
    auto* row = new QHBoxLayout;
    m_edit = new QLineEdit(text.text(), this);
    m_edit->setObjectName(QString::fromLatin1(objectName) + u"Edit"_s);
    m_edit->setAlignment(Qt::AlignRight);
    // Two decimals at most; a third one is refused as it is typed.
    TextInputFormatterValidator::install(m_edit, DecimalInputFormatter(2, true));
    row->addWidget(m_edit, 1);
    m_suffix = notePlainLabel(QString(), this);
    row->addWidget(m_suffix);
    m_reset = noteIconButton(secIconRestart, strings(texts.resetTip), QString::fromLatin1(objectName) + u"Reset"_s, this);
    row->addWidget(m_reset);
    column->addLayout(row);
    m_message = notePlainLabel(strings(texts.helper), this, QString::fromLatin1(objectName) + u"Message"_s, 0, 8.5);
    m_message->setWordWrap(true);
    column->addWidget(m_message);

    connect(m_edit, &QLineEdit::textEdited, this, [this, changed](const QString& value) {
        m_updating = true;
        m_text.setText(value);
        m_updating = false;
        // Checked as the user types: blank or a number is fine.
        m_invalidShown = !value.trimmed().isEmpty() && !parseDecimalText(value.trimmed());
        follow();
        if (changed)
            changed();
    });
    connect(m_reset, &QToolButton::clicked, this, [this, changed] {
        m_text.setText(QString());
        display(calculatedText());
        follow();
        if (changed)
            changed();
    });
    connect(&m_text, &InvoiceEditorText::changed, this, [this] {
        // A change the screen made shows at once; the user's own typing is already shown.
        if (!m_updating)
            display(m_text.text().isEmpty() ? calculatedText() : m_text.text());
        follow();
    });
    m_edit->installEventFilter(this);
    display(m_text.text());
    follow();
}

bool AmountOverrideField::eventFilter(QObject* watched, QEvent* event)
{
    // Left without an override, the field shows the calculated amount again.
    if (watched == m_edit && event->type() == QEvent::FocusOut && m_text.text().isEmpty())
        display(calculatedText());
    return QWidget::eventFilter(watched, event);
}

void AmountOverrideField::display(const QString& text)
{
    if (m_edit->text() != text)
        m_edit->setText(text);
}

QString AmountOverrideField::calculatedText() const
{
    return m_calculated ? formatFixed(*m_calculated, 2) : QString();
}

void AmountOverrideField::follow()
{
    m_reset->setVisible(!m_edit->text().isEmpty());
    if (m_invalidShown && parseDecimalText(m_text.text()))
        m_invalidShown = false;
    const AppStrings& strings = AppStrings::of(this);
    m_message->setText(strings(m_invalidShown ? m_texts.invalid : m_texts.helper));
    m_message->setForegroundRole(m_invalidShown ? QPalette::BrightText : QPalette::PlaceholderText);
}

void AmountOverrideField::setCalculated(double value, const QString& currency)
{
    m_calculated = value;
    m_edit->setPlaceholderText(calculatedText());
    m_suffix->setText(currency);
    // A new amount is shown unless the user typed one or is editing the field.
    if (m_text.text().isEmpty() && !m_edit->hasFocus()) {
        display(calculatedText());
        follow();
    }
}

bool AmountOverrideField::validate()
{
    const QString typed = m_text.text().trimmed();
    m_invalidShown = !typed.isEmpty() && !parseDecimalText(typed);
    follow();
    return !m_invalidShown;
}

VatAmountField::VatAmountField(InvoiceEditorText& text, std::function<void()> changed, QWidget* parent)
    : AmountOverrideField(text,
          {{"VAT amount", "Сума на ДДС"},
              {"Leave blank to calculate from the VAT rate.", "Оставете празно за изчисляване по ставката."},
              {"Use calculated VAT", "Използвай изчисления ДДС"},
              {"Enter zero or a positive amount.", "Въведете нула или положителна сума."}},
          "vatAmountField", std::move(changed), parent)
{
}

FinalAmountField::FinalAmountField(InvoiceEditorText& text, std::function<void()> changed, QWidget* parent)
    : AmountOverrideField(text,
          {{"Final amount", "Крайна сума"},
              {"Leave empty to calculate from net and VAT", "Оставете празно за изчисляване от нетната сума и ДДС"},
              {"Use calculated total", "Използвай изчислената сума"},
              {"Enter a valid final amount", "Въведете валидна крайна сума"}},
          "finalAmountField", std::move(changed), parent)
{
}

NoteTotalsCard::NoteTotalsCard(NoteEditorFields& fields, std::function<void(const QString&)> changed, QWidget* parent)
    : QFrame(parent), m_fields(fields), m_changed(std::move(changed))
{
    setObjectName(u"noteTotalsCard"_s);
    setFrameShape(QFrame::StyledPanel);
    setProperty("card", true);
    const AppStrings& strings = AppStrings::of(parent ? static_cast<QObject*>(parent) : this);
    auto* column = new QVBoxLayout(this);
    column->addWidget(notePlainLabel(strings(secSt::totals), this, u"noteTotalsTitle"_s, 600, 13));
    column->addWidget(secAmountRow(strings(secSt::subtotal), m_subtotal, u"noteSubtotal"_s, this));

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
    m_rate->setValidator(new QRegularExpressionValidator(QRegularExpression(u"\\d*([.,]\\d*)?"_s), m_rate));
    rateLine->addWidget(m_rate);
    rateColumn->addLayout(rateLine);
    m_rateMessage = notePlainLabel(strings(secSt::invalidNumber), m_rateRow, u"noteTaxRateMessage"_s, 0, 8.5);
    m_rateMessage->hide();
    rateColumn->addWidget(m_rateMessage);
    column->addWidget(m_rateRow);

    m_linesVatRow = new QWidget(this);
    auto* linesColumn = new QVBoxLayout(m_linesVatRow);
    linesColumn->setContentsMargins(0, 0, 0, 0);
    linesColumn->addWidget(secAmountRow(strings(secSt::linesVat), m_linesVat, u"noteLinesVat"_s, m_linesVatRow));
    QLabel* note = notePlainLabel(strings(secSt::linesVatNote), m_linesVatRow, u"noteLinesVatNote"_s, 0, 8.5);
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
    m_comparisonText = notePlainLabel(QString(), m_comparison, u"importedTotalMessage"_s);
    m_comparisonText->setWordWrap(true);
    comparisonColumn->addWidget(m_comparisonText);
    auto* buttons = new QHBoxLayout;
    m_usePdf = new QPushButton(strings(secSt::usePdfTotal), m_comparison);
    m_usePdf->setObjectName(u"usePdfTotalButton"_s);
    m_useCalculated = new QPushButton(strings(secSt::useCalculatedTotal), m_comparison);
    m_useCalculated->setObjectName(u"useCalculatedTotalButton"_s);
    connect(m_usePdf, &QPushButton::clicked, this, [this] {
        m_fields.totalAmount.setText(m_pdfTotalText);
        announce();
    });
    connect(m_useCalculated, &QPushButton::clicked, this, [this] {
        m_fields.totalAmount.setText(QString());
        announce();
    });
    buttons->addWidget(m_usePdf);
    buttons->addWidget(m_useCalculated);
    comparisonColumn->addLayout(buttons);
    column->addWidget(m_comparison);

    m_adjustmentRow = secAmountRow(strings(secSt::adjustment), m_adjustment, u"noteAdjustment"_s, this);
    column->addWidget(m_adjustmentRow);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);
    column->addWidget(secAmountRow(strings(secSt::total), m_total, u"noteTotal"_s, this, true));

    connect(m_rate, &QLineEdit::textEdited, this, [this](const QString& value) {
        m_fields.taxRate.setText(value);
        announce();
    });
    for (InvoiceEditorText* text : {&m_fields.taxRate, &m_fields.taxAmount, &m_fields.totalAmount})
        connect(text, &InvoiceEditorText::changed, this, [this] { refresh(); });
    refresh();
}

void NoteTotalsCard::announce()
{
    if (m_changed)
        m_changed(m_fields.taxRate.text());
}

void NoteTotalsCard::refresh()
{
    const NoteTotals t = computeNoteTotals(m_fields.lineItems, m_fields.taxRate.text(), m_fields.taxAmount.text(),
        m_fields.totalAmount.text());
    const QString& currency = m_fields.currency;
    if (m_rate->text() != m_fields.taxRate.text())
        m_rate->setText(m_fields.taxRate.text());
    m_subtotal->setText(secAmountWithCurrency(t.subtotal, currency));
    m_rateRow->setVisible(!t.linesCarryOwnTax);
    m_linesVatRow->setVisible(t.linesCarryOwnTax);
    m_linesVat->setText(secAmountWithCurrency(t.linesVat, currency));
    m_vatField->setCalculated(t.linesVat, currency);
    m_finalField->setCalculated(t.calculatedTotal, currency);
    const auto comparison = importedTotalComparison(m_fields.sourceTotalAmount, t.calculatedTotal,
        m_fields.totalAmount.text(), currency, AppStrings::of(this).language());
    m_comparison->setVisible(comparison.has_value());
    if (comparison) {
        m_comparisonText->setText(comparison->message);
        m_pdfTotalText = comparison->pdfTotalText;
        m_usePdf->setEnabled(comparison->usePdfTotalEnabled);
        m_useCalculated->setEnabled(comparison->useCalculatedTotalEnabled);
    }
    m_adjustmentRow->setVisible(!m_fields.totalAmount.text().trimmed().isEmpty());
    m_adjustment->setText(secAmountWithCurrency(t.adjustment, currency));
    m_total->setText(secAmountWithCurrency(t.total, currency));
}

bool NoteTotalsCard::validate()
{
    const QString rate = m_fields.taxRate.text().trimmed();
    const bool rateValid = rate.isEmpty() || parseDecimalText(rate).has_value();
    m_rateMessage->setVisible(!rateValid && m_rateRow->isVisibleTo(this));
    const bool vatValid = m_vatField->validate();
    const bool finalValid = m_finalField->validate();
    return (rateValid || !m_rateRow->isVisibleTo(this)) && vatValid && finalValid;
}

NotePdfAttachmentSection::NotePdfAttachmentSection(const std::optional<QString>& fileUrl, const QString& number,
    const QString& title, std::function<void(const QString&)> open, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(u"notePdfAttachmentSection"_s);
    Q_UNUSED(number);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    if (!fileUrl || fileUrl->isEmpty()) {
        // Takes no space at all.
        setFixedHeight(0);
        hide();
        return;
    }
    const AppStrings& strings = AppStrings::of(parent ? static_cast<QObject*>(parent) : this);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);
    column->addWidget(notePlainLabel(strings(secSt::attachments), this, u"noteAttachmentsHeading"_s, 600, 12));
    column->addWidget(new StoredPdfTile(*fileUrl, title, [open = std::move(open)](QString url) {
        if (open)
            open(url);
    }, this));
}

SavedPdfPreviewDialog::SavedPdfPreviewDialog(const QByteArray& pdf, QWidget* parent) : QDialog(parent)
{
    setObjectName(u"savedPdfPreviewDialog"_s);
    const AppStrings& strings = AppStrings::of(parent ? static_cast<QObject*>(parent) : this);
    setWindowTitle(strings(secSt::previewTitle));
    const QWidget* window = parent ? parent->window() : nullptr;
    const QSize area = window ? window->size() : QSize(900, 800);
    resize(std::min(800, area.width()), int(area.height() * 0.85));
    auto* column = new QVBoxLayout(this);
    auto* header = new QHBoxLayout;
    header->addWidget(notePlainLabel(strings(secSt::previewTitle), this, u"savedPdfPreviewTitle"_s, 600, 13), 1);
    QToolButton* closeButton = noteIconButton(secIconClose, strings(secSt::close), u"savedPdfPreviewClose"_s, this);
    connect(closeButton, &QToolButton::clicked, this, &QDialog::reject);
    header->addWidget(closeButton);
    column->addLayout(header);
    m_view = new PdfPageView(this, PdfViewBackdrop::theme);
    m_view->setObjectName(u"savedPdfPreviewView"_s);
    m_view->showPdf(pdf);
    column->addWidget(m_view, 1);
}

int SavedPdfPreviewDialog::pageCount() const
{
    return m_view->pageCount();
}

} // namespace quorvane
