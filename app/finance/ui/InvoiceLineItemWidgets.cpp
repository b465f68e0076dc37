/*
 * Draws the invoice's line table and the settings bar above it, gives descriptions an entry that
 * grows with its text, and turns quantities into text and back into a verdict. The table holds no
 * cell positions of its own: rows report layout events through an event filter, which asks for a
 * repaint, and painting then reads each row's grid afresh. In the bar, user choices leave through
 * two callbacks, while the currency can also be set from outside. The bar and the description
 * entry both react to their width in resizeEvent, and both stop early when nothing would change,
 * so a resize they cause themselves comes to rest.
 */
#include "finance/ui/InvoiceLineItemWidgets.h"

#include "core/format/NumberFormat.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/ElidedLabel.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextInputFormatterValidator.h"
#include "core/ui/ThemeAccess.h"
#include "core/util/NumberText.h"
#include "finance/editor/InvoiceEditorFields.h"
#include "finance/editor/InvoiceEditorRules.h"
#include "finance/ui/InvoiceLineItemWidgetsParts.h"
#include "finance/ui/UnitPriceField.h"
#include "finance/ui/notes/NoteEditorSections.h"
#include "finance/ui/EditorFieldPieces.h"

#include <QAbstractTextDocumentLayout>
#include <QBoxLayout>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMap>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QTextDocument>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {

// Fixed widths of the two selectors while the bar is one row. At 640 px, less 32 of margins, 32 of
// spacing and these 370, roughly 200 px remain for the heading.
constexpr int unitWidth = 210;
constexpr int currencyWidth = 160;

// A titled selector of the bar: its icon and label over the drop-down.
QWidget* selectorBlock(char16_t icon, const QString& title, QComboBox* combo, QWidget* parent)
{
    auto* block = new QWidget(parent);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* heading = new QHBoxLayout;
    heading->setSpacing(6);
    auto* mark = new MaterialIconLabel(icon, 18, block);
    mark->setColor(themeOf(parent).scheme.onSurfaceVariant);
    heading->addWidget(mark);
    heading->addWidget(editorPlainLabel(title, block), 1);
    column->addLayout(heading);
    // The combo boxes are created without a parent; from here the block owns them.
    combo->setParent(block);
    // The size hint comes from four characters plus an icon, not from the longest entry, so a long
    // unit name cannot force the block wider.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(4);
    column->addWidget(combo);
    return block;
}

// The lines round the cells of one heading or row placed at `place` in the table, less its top
// and its outer edges, which the table draws: a line in the middle of the gap before every cell
// but the first of its line, and one over every cell of a second line. The cells are read where
// the grid put them (a cell takes its column's width; a line's top is that of its cells).
void addCellLines(QPainterPath& lines, const QGridLayout& grid, const QRect& place)
{
    // lastRow and lastColumn are inclusive, and rect is in the table's coordinates, moved there
    // from the row's own by the row's top left corner.
    struct Cell {
        int row, column, lastRow, lastColumn;
        QRect rect;
    };
    QList<Cell> cells;
    QMap<int, int> lineTops;
    int lastColumn = 0;
    for (int i = 0; i < grid.count(); ++i) {
        QLayoutItem* item = grid.itemAt(i);
        // Spacers, nested layouts and hidden cells get no lines and do not count towards the last
        // column.
        if (!item->widget() || item->widget()->isHidden())
            continue;
        int row = 0, column = 0, rows = 1, columns = 1;
        grid.getItemPosition(i, &row, &column, &rows, &columns);
        const Cell cell{row, column, row + rows - 1, column + columns - 1, item->geometry().translated(place.topLeft())};
        lastColumn = std::max(lastColumn, cell.lastColumn);
        // Only cells of a single grid row set that line's top, and the highest wins: tops of 42
        // and 40 give 40.
        if (rows == 1)
            lineTops[row] = lineTops.contains(row) ? std::min(lineTops[row], cell.rect.top()) : cell.rect.top();
        cells.append(cell);
    }
    const int across = grid.horizontalSpacing();
    // With a gap of 8 above cells that start at 40, the line falls on 40 - 9 / 2 = 36, inside the
    // free pixels 32 to 39.
    const int down = grid.verticalSpacing();
    // The line over a line of cells after the first, in the middle of the gap above it.
    const auto lineOver = [&](int row) { return lineTops.value(row, place.top()) - (down + 1) / 2; };
    for (const Cell& cell : cells) {
        // QRect::right() is the last pixel inside, hence the + 1 for an exclusive end. The two
        // halves of the gap are rounded in opposite directions so that neighbours meet: with a gap
        // of 9, a cell ending at 99 has its right end at 100 + 4 = 104, and the next cell,
        // starting at 109, has its line at 109 - 5 = 104.
        const int left = cell.column == 0 ? place.left() : cell.rect.left() - (across + 1) / 2;
        const int right = cell.lastColumn == lastColumn ? place.right() + 1 : cell.rect.right() + 1 + across / 2;
        const int top = cell.row == 0 ? place.top() : lineOver(cell.row);
        // The extra pixel takes the vertical line through the horizontal one below it, so the
        // corner is closed.
        const int bottom = lineTops.contains(cell.lastRow + 1) ? lineOver(cell.lastRow + 1) + 1 : place.bottom() + 1;
        if (cell.column > 0)
            lines.addRect(left, top, 1, bottom - top);
        if (cell.row > 0)
            lines.addRect(left, top, right - left, 1);
    }
}

} // namespace

InvoiceLineTable::InvoiceLineTable(QWidget* parent) : QWidget(parent)
{
    setObjectName(u"invoiceLineTable"_s);
    m_rows = new QVBoxLayout(this);
    // The last line under the last row.
    m_rows->setContentsMargins(0, 0, 0, 1);
    // Each row draws only the line at its top, which also closes the row above; spacing would
    // leave a strip between them.
    m_rows->setSpacing(0);
}

void InvoiceLineTable::addRow(QWidget* row)
{
    m_rows->addWidget(row);
    // A row that arranges its cells anew moves the lines between them.
    row->installEventFilter(this);
}

QColor InvoiceLineTable::lineColor() const
{
    QColor color = themeOf(this).scheme.outline;
    color.setAlphaF(0.3F);
    return color;
}

QColor InvoiceLineTable::headingTint() const
{
    return AppPalette::of(this).neutral200;
}

// The filter runs before the row has handled the event. That is enough because update() only
// schedules the painting, and the event is passed on, so the row still arranges itself.
bool InvoiceLineTable::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::LayoutRequest || type == QEvent::Resize || type == QEvent::Move || type == QEvent::Show || type == QEvent::Hide)
        update();
    return QWidget::eventFilter(watched, event);
}

void InvoiceLineTable::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    // One path for every line, filled once: where two lines meet the colour is not laid twice.
    QPainterPath lines;
    // Under the default odd-even rule the pixels where two lines cross would be left out as holes.
    // Filling line by line would darken them instead: two layers at 0.3 cover 1 - 0.7 * 0.7 =
    // 0.51.
    lines.setFillRule(Qt::WindingFill);
    // The first visible widget in the layout counts as the heading and gets the tint, so the order
    // of the addRow calls matters.
    bool heading = true;
    for (int i = 0; i < m_rows->count(); ++i) {
        QWidget* row = m_rows->itemAt(i)->widget();
        if (!row || row->isHidden())
            continue;
        const QRect place = row->geometry();
        if (heading)
            painter.fillRect(place, headingTint());
        heading = false;
        lines.addRect(0, place.top(), width(), 1);
        // A row laid out by anything but a grid gets its top line and no cell lines.
        if (const auto* grid = qobject_cast<const QGridLayout*>(row->layout()))
            addCellLines(lines, *grid, place);
    }
    // This line falls in the one pixel margin kept below the last row.
    lines.addRect(0, height() - 1, width(), 1);
    lines.addRect(0, 0, 1, height());
    lines.addRect(width() - 1, 0, 1, height());
    painter.fillPath(lines, lineColor());
}

// A match does not yet mean a number: an empty text, "." and "5," all fit, as they occur while
// typing. lineQuantityProblem therefore parses the text as well.
const QRegularExpression& lineQuantityPattern()
{
    static const QRegularExpression pattern(u"^\\d*(?:[.,]\\d{0,10})?$"_s);
    return pattern;
}

QString lineQuantityText(double quantity)
{
    // The bound keeps the cast within qint64 and within the range where a double holds whole
    // numbers exactly. Infinity, NaN and anything from 1e15 up go to the decimal formatter.
    if (std::isfinite(quantity) && quantity == std::trunc(quantity) && std::abs(quantity) < 1e15)
        return QString::number(qint64(quantity));
    return formatDecimalTrimmed(10, quantity);
}

QString lineQuantityProblem(const QString& text, Language language)
{
    // Tested before trimming, so a text of blanks is not reported as required but goes on to the
    // checks below.
    if (text.isEmpty())
        return commonTexts::required.pick(language);
    const QString trimmed = text.trimmed();
    const std::optional<double> value = parseDecimalText(trimmed);
    // The pattern turns away signs and exponents such as "-2" or "1e3". The missing value is
    // tested before it is read, and !(x > 0) refuses NaN along with zero.
    if (!lineQuantityPattern().match(trimmed).hasMatch() || !value || !(*value > 0))
        return commonTexts::invalid.pick(language);
    return QString();
}

// An empty id counts as none: index 2 with an empty trip id and the id "a7" gives "2_a7". The
// leading index keeps two new lines apart, as "0_new" and "1_new".
QString lineItemIdentity(qsizetype index, const LineItemDraft& line)
{
    QString identity = u"new"_s;
    if (line.tripId && !line.tripId->isEmpty())
        identity = *line.tripId;
    else if (line.id && !line.id->isEmpty())
        identity = *line.id;
    return QString::number(index) + u'_' + identity;
}

// The position in this list is also the index in the unit drop-down: the bar fills it, selects in
// it and reads the choice back by this order.
const QList<InvoiceQuantityType>& lineItemSettingsUnits()
{
    static const QList<InvoiceQuantityType> units{InvoiceQuantityType::none, InvoiceQuantityType::tonnes,
        InvoiceQuantityType::hours, InvoiceQuantityType::litres};
    return units;
}

InvoiceQuantityType lineItemSettingsUnit(const QList<LineItemDraft>& lines)
{
    // Count is not among the offered units, so passing it on would leave the drop-down with
    // nothing selected.
    if (lines.isEmpty() || lines.first().quantityType == InvoiceQuantityType::count)
        return InvoiceQuantityType::none;
    return lines.first().quantityType;
}

LineItemSettingsBar::LineItemSettingsBar(InvoiceQuantityType unit, const QString& currency, const QString& homeCurrency,
    std::function<void(InvoiceQuantityType)> unitChosen, std::function<void(const QString&)> currencyChosen,
    QWidget* parent)
    : QFrame(parent), m_currencies(invoiceEditorCurrencies(homeCurrency, currency))
{
    setObjectName(u"lineItemSettingsBar"_s);
    const AppStrings& strings = AppStrings::of(parent ? static_cast<QObject*>(parent) : this);
    const AppTheme& theme = themeOf(parent ? parent : this);
    // The selector names this one frame because QLabel is a QFrame too; a bare QFrame rule would
    // put a border round the labels inside.
    setStyleSheet(u"QFrame#lineItemSettingsBar { border: 1px solid %1; border-radius: 12px; }"_s.arg(
        cssColor(theme.scheme.outlineVariant)));

    auto* header = new QWidget(this);
    header->setObjectName(u"lineItemSettingsHeader"_s);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(10);
    auto* tune = new MaterialIconLabel(materialIcon::tune, 20, header);
    tune->setColor(theme.scheme.primary);
    headerRow->addWidget(tune, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(editorPlainLabel(strings(lineTexts::settingsTitle), header, {}, QFont::DemiBold));
    QLabel* subtitle = editorPlainLabel(strings(lineTexts::settingsText), header, {}, 0, 8.5);
    subtitle->setWordWrap(true);
    subtitle->setForegroundRole(QPalette::PlaceholderText);
    texts->addWidget(subtitle);
    headerRow->addLayout(texts, 1);
    // The heading takes what the selectors leave: its own width never holds the bar in one row
    // below the threshold.
    QSizePolicy headerPolicy = header->sizePolicy();
    headerPolicy.setHorizontalPolicy(QSizePolicy::Ignored);
    header->setSizePolicy(headerPolicy);

    m_unit = new QComboBox;
    m_unit->setObjectName(u"invoice_quantity_unit_selector_"_s + storedValue(unit));
    for (InvoiceQuantityType u : lineItemSettingsUnits()) {
        const QString label = u == InvoiceQuantityType::none ? strings(lineTexts::noUnit)
                                                             : noteQuantityUnitLabel(u, strings.language());
        m_unit->addItem(label, storedValue(u));
    }
    m_unit->setCurrentIndex(int(lineItemSettingsUnits().indexOf(unit)));
    // activated is sent for a user's choice only, so selecting an index in code never calls back
    // into the editor.
    connect(m_unit, &QComboBox::activated, this, [this, unitChosen](int index) {
        if (index < 0 || index >= lineItemSettingsUnits().size() || !unitChosen)
            return;
        // The unit is copied out now, since the callback runs after this handler has returned.
        // With the bar as context, the call is dropped if the bar is destroyed first.
        const InvoiceQuantityType chosen = lineItemSettingsUnits()[index];
        // The editor draws the table again, this bar with it.
        QTimer::singleShot(0, this, [unitChosen, chosen] { unitChosen(chosen); });
    });
    m_unitBlock = selectorBlock(materialIcon::straighten, strings(lineTexts::quantityUnit), m_unit, this);

    m_currency = new QComboBox;
    for (const QString& code : m_currencies)
        m_currency->addItem(code);
    // Must follow the filling of the list, as it selects by index. textActivated, like activated
    // above, stays silent for this.
    setCurrency(currency);
    connect(m_currency, &QComboBox::textActivated, this, [currencyChosen](const QString& code) {
        if (currencyChosen && !code.isEmpty())
            currencyChosen(code);
    });
    m_currencyBlock = selectorBlock(materialIcon::payments, strings(commonTexts::currency), m_currency, this);

    m_row = new QBoxLayout(QBoxLayout::LeftToRight, this);
    m_row->setContentsMargins(16, 12, 16, 12);
    m_row->setSpacing(16);
    m_row->addWidget(header, 1);
    m_row->addWidget(m_unitBlock);
    m_row->addWidget(m_currencyBlock);
    // Starting stacked is needed: the members begin as unstacked and left to right, so
    // arrange(false) would return at once and the selectors would never get their fixed widths.
    // The first resize then picks the arrangement that fits.
    arrange(true);
}

void LineItemSettingsBar::setCurrency(const QString& code)
{
    // The object name carries the current code and so changes with each call.
    m_currency->setObjectName(u"invoice_currency_selector_"_s + code);
    m_currency->setCurrentIndex(int(m_currencies.indexOf(code)));
}

void LineItemSettingsBar::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    arrange(event->size().width() < rowFrom);
}

void LineItemSettingsBar::arrange(bool stacked)
{
    // Most resizes do not cross the threshold and end here without touching the layout.
    if (stacked == m_stacked && m_row->direction() == (stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight))
        return;
    m_stacked = stacked;
    m_row->setDirection(stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    if (stacked) {
        // setFixedWidth set both the minimum and the maximum, so both are released; otherwise the
        // selectors would stay 210 and 160 px wide in the column.
        for (QWidget* block : {m_unitBlock, m_currencyBlock}) {
            block->setMinimumWidth(0);
            block->setMaximumWidth(QWIDGETSIZE_MAX);
        }
        // The stretch follows the direction: in a column it would hand the heading spare height
        // instead of width.
        m_row->setStretch(0, 0);
    } else {
        m_unitBlock->setFixedWidth(unitWidth);
        m_currencyBlock->setFixedWidth(currencyWidth);
        m_row->setStretch(0, 1);
    }
    // At once, within this resize: a picture or a test taken right after sees the new arrangement.
    m_row->activate();
}

LineDescriptionEdit::LineDescriptionEdit(const QString& text, QWidget* parent) : QPlainTextEdit(text, parent)
{
    setTabChangesFocus(true);
    // The theme's roomy entry padding would leave a narrow cell no room for the text.
    setStyleSheet(u"QPlainTextEdit { padding: 2px 4px; }"_s);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // The entry grows instead of scrolling. A vertical bar would also narrow the text, wrap it
    // again and so change the height being fitted.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QSizePolicy policy = sizePolicy();
    policy.setVerticalPolicy(QSizePolicy::Fixed);
    setSizePolicy(policy);
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this, [this] { fit(); });
    // The text was already set by the base constructor, before the connection above, so the first
    // fit is made by hand.
    fit();
}

// Wrapped lines count too, and an empty text still gets one line. Three lines at a spacing of 16,
// with a document margin of 4 and no contents margins, make 48 + 8 + 2 = 58.
QSize LineDescriptionEdit::sizeHint() const
{
    // QPlainTextEdit counts its height in lines.
    const int lines = std::max(1, int(document()->documentLayout()->documentSize().height()));
    const QMargins m = contentsMargins();
    const int height = lines * fontMetrics().lineSpacing() + int(2 * document()->documentMargin()) + m.top()
        + m.bottom() + 2;
    return QSize(QPlainTextEdit::sizeHint().width(), height);
}

// No least width, so a narrow column can squeeze the entry; the height is never given up.
QSize LineDescriptionEdit::minimumSizeHint() const
{
    return QSize(0, sizeHint().height());
}

// A new width wraps the text differently, so the height is measured after the base class has taken
// the new size.
void LineDescriptionEdit::resizeEvent(QResizeEvent* event)
{
    QPlainTextEdit::resizeEvent(event);
    fit();
}

void LineDescriptionEdit::fit()
{
    const int height = sizeHint().height();
    // Setting the height brings another resizeEvent and with it another fit; the comparison ends
    // that loop. The minimum is checked too, because an entry that happens to have the right
    // height may not be fixed to it yet.
    if (height != this->height() || minimumHeight() != height)
        setFixedHeight(height);
}

} // namespace quorvane
