#include "finance/ui/InvoiceLineItemRow.h"

#include "core/format/NumberFormat.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/ElidedLabel.h"
#include "core/ui/EntryWidth.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextInputFormatterValidator.h"
#include "core/ui/ThemeAccess.h"
#include "core/util/NumberText.h"
#include "finance/editor/InvoiceEditorFields.h"
#include "finance/editor/InvoiceEditorRules.h"
#include "finance/ui/InvoiceLineItemWidgets.h"
#include "finance/ui/InvoiceLineItemWidgetsParts.h"
#include "finance/ui/UnitPriceField.h"
#include "finance/ui/notes/NoteEditorSections.h"
#include "finance/ui/EditorFieldPieces.h"

#include <QGridLayout>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QResizeEvent>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cmath>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {

// The room between a cell and the table's line round the row.
constexpr int cellInset = 3;

// The red message under an entry, hidden while empty.
QLabel* lineMessage(QWidget* parent)
{
    QLabel* label = editorPlainLabel(QString(), parent, {}, 0, 8.5);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, themeOf(parent).scheme.error);
    label->setPalette(palette);
    label->hide();
    return label;
}

void showMessage(QLabel* label, const QString& text)
{
    label->setText(text);
    label->setVisible(!text.isEmpty());
}

// The cell widths of the table follow only the column stretches, so every row lines up with the
// heading whatever its texts.
void prepareCells(QWidget* number, const QList<QWidget*>& cells, QWidget* actions)
{
    number->setFixedWidth(InvoiceLineItemRow::numberWidth);
    for (qsizetype c = 0; c < cells.size(); ++c) {
        QSizePolicy policy = cells[c]->sizePolicy();
        policy.setHorizontalPolicy(QSizePolicy::Ignored);
        cells[c]->setSizePolicy(policy);
        // Enough for a price and an amount in thousands, and still within a narrow window.
        cells[c]->setMinimumWidth(InvoiceLineItemRow::minimumWidths[c]);
    }
    actions->setFixedWidth(InvoiceLineItemRow::actionsWidth);
}

// Places the seven cells of a line, or the heading's titles over them, in one line or in two. The
// heading takes the rows' arrangement, so every title stands over its box at any width.
void arrangeCells(QGridLayout* grid, const QList<QWidget*>& cells, bool twoLines)
{
    // The table draws the lines between the cells under them, where they stand after this.
    if (QWidget* owner = grid->parentWidget())
        owner->update();
    for (QWidget* cell : cells)
        grid->removeWidget(cell);
    for (int c = 0; c < 7; ++c)
        grid->setColumnStretch(c, 0);
    const Qt::Alignment top = Qt::AlignTop;
    if (!twoLines) {
        // One line: number, category, description, quantity, price, amount, actions.
        grid->addWidget(cells[0], 0, 0, Qt::AlignVCenter);
        for (int c = 1; c <= 5; ++c) {
            grid->addWidget(cells[c], 0, c, top);
            grid->setColumnStretch(c, InvoiceLineItemRow::stretches[c - 1]);
        }
        grid->addWidget(cells[6], 0, 6, top);
    } else {
        // Narrow: category and description over quantity, price, amount and the actions.
        grid->addWidget(cells[0], 0, 0, 2, 1, Qt::AlignVCenter);
        grid->addWidget(cells[1], 0, 1, top);
        grid->addWidget(cells[2], 0, 2, 1, 3, top);
        grid->addWidget(cells[3], 1, 1, top);
        grid->addWidget(cells[4], 1, 2, top);
        grid->addWidget(cells[5], 1, 3, top);
        grid->addWidget(cells[6], 1, 4, top);
        grid->setColumnStretch(1, 14);
        grid->setColumnStretch(2, 15);
        grid->setColumnStretch(3, 12);
    }
    // At once, within this resize.
    grid->activate();
}

// The titles over the rows, in the columns and the arrangement of the rows.
class LineHeading : public QWidget {
public:
    using QWidget::QWidget;
    // Its titles never hold the table wider than the rows need.
    QSize minimumSizeHint() const override { return QSize(0, QWidget::minimumSizeHint().height()); }

    // Number, the five titles and the empty cell over the actions, in a grid spaced as the rows'.
    void setCells(QGridLayout* grid, const QList<QWidget*>& cells)
    {
        m_grid = grid;
        m_cells = cells;
        arrange(width() < m_oneLineFrom);
    }

    QWidget* cell(int index) const { return m_cells.value(index); }

    // The width from which the rows stand in one line, as the table last fitted its columns.
    void setOneLineFrom(int width)
    {
        m_oneLineFrom = width;
        arrange(this->width() < m_oneLineFrom);
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        arrange(event->size().width() < m_oneLineFrom);
    }

private:
    void arrange(bool twoLines)
    {
        if (!m_grid || (m_grid->count() > 0 && twoLines == m_twoLines))
            return;
        m_twoLines = twoLines;
        arrangeCells(m_grid, m_cells, twoLines);
    }

    QGridLayout* m_grid = nullptr;
    QList<QWidget*> m_cells;
    bool m_twoLines = false;
    int m_oneLineFrom = InvoiceLineItemRow::twoLinesBelow;
};

} // namespace

InvoiceLineItemRow::InvoiceLineItemRow(Setup setup, QWidget* parent) : QWidget(parent), m_setup(std::move(setup))
{
    const qsizetype i = m_setup.index;
    const QString identity = lineItemIdentity(i, m_setup.line);
    setObjectName(u"row_"_s + identity);
    const AppStrings& strings = AppStrings::of(parent ? static_cast<QObject*>(parent) : this);
    const AppTheme& theme = themeOf(parent ? parent : this);
    m_grid = new QGridLayout(this);
    // Room inside the table's lines: the line over the row takes its first pixel.
    m_grid->setContentsMargins(cellInset, cellInset, cellInset, cellInset - 1);
    m_grid->setHorizontalSpacing(6);
    m_grid->setVerticalSpacing(4);
    // The row's minimum is its two-line one (minimumSizeHint): one line needs more than the width
    // it turns to two lines at, and would otherwise hold the row in one line.
    m_grid->setSizeConstraint(QLayout::SetNoConstraint);

    QLabel* number = editorPlainLabel(QString::number(i + 1), this);
    number->setObjectName(u"invoiceLineNumber"_s + QString::number(i));
    number->setAlignment(Qt::AlignCenter);

    // The category comes from its own field where one is made; its shown label is not the stored
    // name, so only the plain field's text is read back.
    QWidget* category = nullptr;
    const auto picked = [this](const QString& itemType) {
        send(applyCategoryToLine(m_setup.line, itemType));
    };
    if (m_setup.makeCategoryField)
        category = m_setup.makeCategoryField(m_setup.line.itemType, m_setup.paymentType, picked, this);
    if (category) {
        category->setObjectName(u"invoiceLineCategory"_s + QString::number(i));
        if (auto* input = category->findChild<QLineEdit*>())
            input->setObjectName(u"invoiceLineType"_s + QString::number(i));
    } else {
        auto* kind = new QLineEdit(m_setup.line.itemType.value_or(QString()), this);
        kind->setObjectName(u"invoiceLineType"_s + QString::number(i));
        connect(kind, &QLineEdit::textEdited, this, [this](const QString& text) {
            LineItemDraft next = m_setup.line;
            const QString type = text.trimmed();
            next.itemType = type.isEmpty() ? std::nullopt : std::optional<QString>(type);
            send(next);
        });
        category = kind;
    }

    auto* descriptionCell = new QWidget(this);
    auto* descriptionColumn = new QVBoxLayout(descriptionCell);
    descriptionColumn->setContentsMargins(0, 0, 0, 0);
    descriptionColumn->setSpacing(2);
    m_description = new LineDescriptionEdit(m_setup.line.description, descriptionCell);
    m_description->setObjectName(u"desc_"_s + identity);
    descriptionColumn->addWidget(m_description);
    m_descriptionMessage = lineMessage(descriptionCell);
    m_descriptionMessage->setObjectName(u"invoiceLineDescriptionMessage"_s + QString::number(i));
    descriptionColumn->addWidget(m_descriptionMessage);
    connect(m_description, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = m_description->toPlainText();
        if (text == m_setup.line.description)
            return;
        LineItemDraft next = m_setup.line;
        next.description = text;
        send(next);
    });

    auto* quantityCell = new QWidget(this);
    auto* quantityColumn = new QVBoxLayout(quantityCell);
    quantityColumn->setContentsMargins(0, 0, 0, 0);
    quantityColumn->setSpacing(2);
    m_quantity = new QLineEdit(lineQuantityText(m_setup.line.quantity), quantityCell);
    m_quantity->setObjectName(u"invoiceLineQuantity"_s + QString::number(i));
    m_quantity->setAlignment(Qt::AlignCenter);
    m_quantity->setStyleSheet(u"QLineEdit { padding-left: 2px; padding-right: 2px; }"_s);
    m_quantity->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // An edit that breaks the pattern is refused; the entry keeps its text.
    m_quantity->setValidator(new TextInputFormatterValidator(
        [](const TextFieldValue& before, const TextFieldValue& after) {
            return lineQuantityPattern().match(after.text).hasMatch() ? after : before;
        },
        m_quantity));
    quantityColumn->addWidget(m_quantity);
    connect(m_quantity, &QLineEdit::textChanged, this, &InvoiceLineItemRow::figureWidthsChanged);
    m_quantityMessage = lineMessage(quantityCell);
    m_quantityMessage->setObjectName(u"invoiceLineQuantityMessage"_s + QString::number(i));
    quantityColumn->addWidget(m_quantityMessage);
    connect(m_quantity, &QLineEdit::textEdited, this, [this](const QString& text) {
        showProblems();
        // An empty text or a lone separator leaves the line as it is.
        const std::optional<double> value = parseDecimalText(text);
        if (!value)
            return;
        LineItemDraft next = m_setup.line;
        if (*value != next.quantity) {
            next.netAmountOverride.reset();
            next.taxAmountOverride.reset();
        }
        next.quantity = *value;
        send(next);
    });

    m_price = new UnitPriceField(m_setup.line.unitPrice, m_setup.currency, this);
    m_price->setObjectName(u"invoiceLineUnitPriceField"_s + QString::number(i));
    m_price->input()->setObjectName(u"invoiceLineUnitPrice"_s + QString::number(i));
    connect(m_price, &UnitPriceField::wholeWidthChanged, this, &InvoiceLineItemRow::figureWidthsChanged);
    connect(m_price, &UnitPriceField::priceChanged, this, [this](double price) {
        LineItemDraft next = m_setup.line;
        if (price != next.unitPrice) {
            next.netAmountOverride.reset();
            next.taxAmountOverride.reset();
        }
        next.unitPrice = price;
        send(next);
    });

    m_amount = editorPlainLabel(QString(), this, {}, QFont::DemiBold);
    m_amount->setObjectName(u"invoiceLineAmount"_s + QString::number(i));
    m_amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The column follows its stretch, not the figure: a long amount takes its currency onto a line
    // of its own rather than losing its first letters at the cell's edge.
    m_amount->setWordWrap(true);
    m_amount->setMinimumHeight(m_quantity->sizeHint().height());

    auto* actions = new QWidget(this);
    auto* actionsRow = new QHBoxLayout(actions);
    actionsRow->setContentsMargins(0, 0, 0, 0);
    actionsRow->setSpacing(0);
    const auto button = [&](char16_t glyph, const TextPair& tip, const QString& name, const QColor& color) {
        QToolButton* b = iconToolButton(name + QString::number(i), glyph, color, strings(tip), actions);
        // The three share the actions column: the app's least tool-button size laid them over
        // one another and past the row's end.
        fixToolButtonSize(b, QSize(actionsWidth / 3, actionsWidth / 3));
        actionsRow->addWidget(b);
        return b;
    };
    QToolButton* up = button(materialIcon::arrowUpward, lineTexts::moveUp, u"invoiceLineUp"_s, theme.scheme.onSurfaceVariant);
    up->setEnabled(m_setup.canMoveUp);
    QToolButton* down =
        button(materialIcon::arrowDownward, lineTexts::moveDown, u"invoiceLineDown"_s, theme.scheme.onSurfaceVariant);
    down->setEnabled(m_setup.canMoveDown);
    QToolButton* remove = button(materialIcon::deleteOutline, lineTexts::removeItem, u"invoiceLineRemove"_s, theme.scheme.error);
    // The table is drawn anew by each of these: not inside the click of a button it replaces.
    connect(up, &QToolButton::clicked, this, [this] {
        QTimer::singleShot(0, this, [this, i = m_setup.index] { Q_EMIT moveRequested(i, i - 1); });
    });
    connect(down, &QToolButton::clicked, this, [this] {
        QTimer::singleShot(0, this, [this, i = m_setup.index] { Q_EMIT moveRequested(i, i + 1); });
    });
    connect(remove, &QToolButton::clicked, this, [this] {
        QTimer::singleShot(0, this, [this, i = m_setup.index] { Q_EMIT removeRequested(i); });
    });

    m_cells = {number, category, descriptionCell, quantityCell, m_price, m_amount, actions};
    prepareCells(number, {category, descriptionCell, quantityCell, m_price, m_amount}, actions);
    arrange(false);
    setCurrency(m_setup.currency);
    showProblems();
}

QWidget* InvoiceLineItemRow::makeHeading(const QStringList& titles, QWidget* parent)
{
    auto* heading = new LineHeading(parent);
    heading->setObjectName(u"invoiceLineHeading"_s);
    auto* grid = new QGridLayout(heading);
    // The titles stand inside the table's lines as the rows' cells do, on a band of the tint.
    grid->setContentsMargins(cellInset, 2 * cellInset, cellInset, 2 * cellInset);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    grid->setSizeConstraint(QLayout::SetNoConstraint);
    QList<QWidget*> cells;
    for (qsizetype c = 1; c < titles.size() && c <= 5; ++c) {
        // A title longer than its column (Bulgarian "Количество") ends in an ellipsis, whole in
        // its tooltip, rather than being clipped on both sides.
        auto* label = new ElidedLabel(titles[c], 1, heading);
        QFont font = label->font();
        font.setWeight(QFont::DemiBold);
        label->setFont(font);
        if (c == 3)
            label->setAlignment(Qt::AlignCenter);
        if (c == 5)
            label->setAlignment(Qt::AlignRight);
        cells.append(label);
    }
    QLabel* number = editorPlainLabel(titles.value(0), heading, {}, QFont::DemiBold);
    number->setAlignment(Qt::AlignCenter);
    auto* actions = new QWidget(heading);
    prepareCells(number, cells, actions);
    cells.prepend(number);
    cells.append(actions);
    heading->setCells(grid, cells);
    return heading;
}

void InvoiceLineItemRow::fitFigureColumns(QWidget* heading, const QList<QPointer<InvoiceLineItemRow>>& rows)
{
    // Columns among the five between the number and the actions, and the row's cell of each.
    constexpr int quantityColumn = 2;
    constexpr int priceColumn = 3;
    int widths[5] = {minimumWidths[0], minimumWidths[1], minimumWidths[2], minimumWidths[3], minimumWidths[4]};
    for (const QPointer<InvoiceLineItemRow>& row : rows) {
        if (!row)
            continue;
        widths[quantityColumn] = std::max(widths[quantityColumn], row->quantityWidthNeeded());
        widths[priceColumn] = std::max(widths[priceColumn], row->priceWidthNeeded());
    }
    // What the figures take beyond their usual room comes out of the description's: one line
    // needs that much more width, or the description is squeezed below a word's width.
    const int oneLineFrom = twoLinesBelow + widths[quantityColumn] - minimumWidths[quantityColumn] + widths[priceColumn]
        - minimumWidths[priceColumn];
    for (const QPointer<InvoiceLineItemRow>& row : rows) {
        if (!row)
            continue;
        for (const int column : {quantityColumn, priceColumn}) {
            if (row->m_columnWidths[column] == widths[column])
                continue;
            row->m_columnWidths[column] = widths[column];
            row->m_cells[column + 1]->setMinimumWidth(widths[column]);
            row->updateGeometry();
        }
        if (row->m_oneLineFrom != oneLineFrom) {
            row->m_oneLineFrom = oneLineFrom;
            row->arrange(row->width() < oneLineFrom);
        }
    }
    if (auto* titles = dynamic_cast<LineHeading*>(heading)) {
        // The heading's titles stand after its number, in the rows' order.
        for (const int column : {quantityColumn, priceColumn})
            if (QWidget* title = titles->cell(column + 1))
                title->setMinimumWidth(widths[column]);
        titles->setOneLineFrom(oneLineFrom);
    }
}

int InvoiceLineItemRow::quantityWidthNeeded() const
{
    return entryWidthFor(m_quantity, m_quantity->text());
}

int InvoiceLineItemRow::priceWidthNeeded() const
{
    return m_price->wholeWidth();
}

QSize InvoiceLineItemRow::minimumSizeHint() const
{
    const QMargins margins = m_grid->contentsMargins();
    const int twoLines = numberWidth + m_columnWidths[2] + m_columnWidths[3] + m_columnWidths[4] + actionsWidth
        + 4 * m_grid->horizontalSpacing() + margins.left() + margins.right();
    return QSize(twoLines, QWidget::minimumSizeHint().height());
}

bool InvoiceLineItemRow::isTwoLines() const
{
    return m_twoLines;
}

void InvoiceLineItemRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange(event->size().width() < m_oneLineFrom);
}

void InvoiceLineItemRow::arrange(bool twoLines)
{
    if (m_grid->count() > 0 && twoLines == m_twoLines)
        return;
    m_twoLines = twoLines;
    arrangeCells(m_grid, m_cells, twoLines);
}

void InvoiceLineItemRow::setCurrency(const QString& currency)
{
    m_setup.currency = currency;
    m_price->setCurrency(currency);
    const LineItemDraft& line = m_setup.line;
    m_amount->setText(formatEditorMoney(currency, line.netAmountOverride.value_or(line.quantity * line.unitPrice)));
}

QString InvoiceLineItemRow::quantityProblem() const
{
    return m_quantityMessage->isVisibleTo(this) ? m_quantityMessage->text() : QString();
}

void InvoiceLineItemRow::send(const LineItemDraft& next)
{
    m_setup.line = next;
    showProblems();
    setCurrency(m_setup.currency);
    Q_EMIT lineChanged(m_setup.index, next);
}

void InvoiceLineItemRow::showProblems()
{
    const Language language = AppStrings::of(this).language();
    showMessage(m_descriptionMessage, m_description->toPlainText().isEmpty() ? commonTexts::required.pick(language) : QString());
    showMessage(m_quantityMessage, lineQuantityProblem(m_quantity->text(), language));
}

void InvoiceLineItemRow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        showProblems();
}

} // namespace quorvane
