/*
 * Shows work orders in a GenericTable and paints most cells itself. setRows shares one immutable
 * row list between the table's text source, the table rules and the id index; the delegates go
 * from a cell's row id through rowOf to the full record. User actions travel outward as signals,
 * while filters, ticks, selection, paging state and invoice numbers come in through setters, so
 * the owner holds the query. The column keys tie the parts together: they choose the delegate, the
 * paint branch and the filter values.
 */
#include "work_orders/lists/ui/WorkOrderDataTable.h"
#include "work_orders/lists/ui/WorkOrderInvoiceBadge.h"
#include "work_orders/views/WorkOrderSharedTexts.h"

#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/shell/SupportedLocales.h"
#include "core/ui/GenericTable.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/PlainToolTip.h"
#include "core/ui/TableRowDelegate.h"
#include "core/ui/ThemeAccess.h"
#include "domain/catalogue/WorkOrderEnums.h"
#include "work_orders/api/WorkOrderActivityProgress.h"
#include "work_orders/views/TripStatusLook.h"

#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolTip>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

// The work orders' table rows: cell texts and sort texts as the rows carry them.
class WorkOrderTableRows : public GenericTableRows {
public:
    // Shares the list with the owner, so the rows stay alive as long as the table holds this
    // object, even after the owner has moved on to a newer list.
    explicit WorkOrderTableRows(std::shared_ptr<const QList<TripTableRow>> rows) : m_rows(std::move(rows)) {}
    int count() const override { return int(m_rows->size()); }
    QString id(int row) const override { return (*m_rows)[row].id; }
    // A column for which the row has no text gives an empty string; `row` is used as an index
    // without a range check.
    QString text(int row, const QString& column) const override { return (*m_rows)[row].cellText(column).value_or(QString()); }
    QString sortKey(int row, const QString& column) const override { return (*m_rows)[row].sortText(column).value_or(QString()); }

private:
    std::shared_ptr<const QList<TripTableRow>> m_rows;
};

constexpr int kPadding = 8;
// Two lines: a forwarded order's price over its profit, a number over its "Shipper" tag.
constexpr int kRowHeight = 48;

QFont sized(const QFont& base, int pixels, QFont::Weight weight = QFont::Normal)
{
    // The base font lends its family and style; its size and weight are replaced. Pixel sizes keep
    // the texts within the fixed row height whatever point size the base has.
    QFont font = base;
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

QString elided(const QFont& font, const QString& text, int width)
{
    // A narrow column can make the width negative. With the invoice mark in a 30 px cell and a 20
    // px chip, the number is left -10 px, which counts as 0 here.
    return QFontMetrics(font).elidedText(text, Qt::ElideRight, std::max(0, width));
}

// Where the number cell's invoice mark sits: at the end of the padded cell, centred across it. The
// chip is drawn there and its tooltip answers there.
QRect invoiceBadgeRect(const QRect& cell, const QFont& base)
{
    const QSize chip = WorkOrderInvoiceBadge::chipSize(base);
    const int inner = cell.height() - 2 * kPadding;
    // QRect::right() is the last pixel inside, hence the + 1. A 100 x 48 cell at 0,0 with a 20 x
    // 16 chip gives x = 99 - 8 - 20 + 1 = 72 and y = 8 + (32 - 16) / 2 = 16. The chip then ends at
    // 91, the last pixel of the padded area.
    return QRect(cell.right() - kPadding - chip.width() + 1, cell.top() + kPadding + (inner - chip.height()) / 2, chip.width(), chip.height());
}

// The row the user clicked is tinted, not filled with the selection colour: the cells' texts and
// chips keep their own colours, which read on the page's surface only. The view has filled the
// selected row already: the cell is painted over it. Takes `cell` out of the selection and tells
// whether it was in it.
bool coverSelection(QPainter* painter, QStyleOptionViewItem& cell)
{
    // Read before the flag is removed, as the callers still need the answer for the tint. `cell`
    // is changed in place, so callers pass a copy of the view's option.
    const bool current = cell.state & QStyle::State_Selected;
    cell.state &= ~QStyle::State_Selected;
    if (current)
        painter->fillRect(cell.rect, cell.palette.brush(QPalette::Base));
    return current;
}

// The clicked row's tint, over the row's own ground.
void tintCurrentRow(QPainter* painter, const QStyleOptionViewItem& option)
{
    // About 8 % opacity, so a stripe or the ticked row's colour painted before still shows
    // through. It has to come after the row's ground, which would otherwise cover it.
    painter->fillRect(option.rect, withAlpha(themeOf(option.widget).scheme.primary, 20 / 255.0));
}

// The tick boxes and the columns of plain text, as the table's row delegate draws them, on the
// same ground as the cells this table paints itself: left to the row delegate, the clicked row's
// tick box and plain cells took the style's selection colour.
class WorkOrderPlainCellDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const TableRowDelegate* rows = TableRowDelegate::of(option);
        // Without the table's row delegate there is no row look to match, so Qt's default painting
        // takes over.
        if (!rows) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem cell = option;
        const bool current = coverSelection(painter, cell);
        // Each step paints over the one before: cover, ground, tint, content, marks. Ground and
        // marks get the untouched option, while the content gets the copy without the selected
        // state, so that its text is not drawn in the selection's colours.
        rows->paintRowGround(painter, option, index);
        if (current)
            tintCurrentRow(painter, option);
        rows->paintCellContent(painter, cell, index);
        rows->paintRowMarks(painter, option, index);
    }
};

class WorkOrderCellDelegate final : public QStyledItemDelegate {
public:
    WorkOrderCellDelegate(WorkOrderDataTable* owner, QString column) : QStyledItemDelegate(owner), m_owner(owner), m_column(std::move(column)) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The row is looked up by id and not by the index's row number, so the cell finds its
        // record whatever order the view shows.
        const TripTableRow* row = m_owner->rowOf(index.data(GenericTable::rowIdRole).toString());
        const TableRowDelegate* rows = TableRowDelegate::of(option);
        // An id outside the owner's current rows has no record to paint from; the cell is then
        // drawn like the table's ordinary ones.
        if (!row) {
            if (rows)
                rows->paint(painter, option, index);
            else
                QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem background = option;
        initStyleOption(&background, index);
        // initStyleOption has filled in the model's text. Left there, the style would draw it
        // beneath the text painted below.
        background.text.clear();
        const bool current = coverSelection(painter, background);
        const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &background, painter, option.widget);
        // The row's own ground and marks, as the table's other cells show them: its stripe, the
        // tint and start bar of a ticked row, the outline of the highlighted one.
        if (rows)
            rows->paintRowGround(painter, option, index);

        const AppTheme& theme = themeOf(option.widget);
        if (current)
            tintCurrentRow(painter, option);
        const Language language = option.widget ? AppStrings::of(option.widget).language() : Language::english;
        const QColor text = option.palette.color(QPalette::Text);
        const QRect area = option.rect.adjusted(kPadding, kPadding, -kPadding, -kPadding);
        // The painter is shared with the cells drawn next, so the font, pen, brush and
        // antialiasing set from here on must be undone. The row marks come after the restore and
        // get the painter as it was.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // Each key handed to this delegate needs a branch here, as a key without one leaves just
        // the row's ground. The constructor keeps `truck`, `trailer` and `distance` away from it;
        // a new column has to be added either here or to that exception.
        if (m_column == u"tripNumber")
            paintNumber(painter, option, *row, area, theme, language, text);
        else if (m_column == u"status")
            paintStatus(painter, option, *row, area, theme, language);
        else if (m_column == u"supplier" || m_column == u"customer")
            paintLine(painter, sized(option.font, 12), area, m_column == u"supplier" ? row->supplierName : row->customerName, text,
                Qt::AlignLeft);
        else if (m_column == u"route")
            paintRoute(painter, option, *row, area, theme);
        else if (m_column == u"loadingDate" || m_column == u"deliveryDate") {
            const QString date = row->dayMonthIn(m_column, componentLocale(language));
            // A dash stands for a missing date and is greyed out. QColor built from a plain number
            // ignores the alpha byte, so the six-digit value is opaque.
            paintLine(painter, sized(option.font, 12, QFont::Medium), area, date, date == u"-" ? QColor(0x9E9E9E) : text, Qt::AlignLeft);
        } else if (m_column == u"progress")
            paintProgress(painter, option, *row, area, theme, text);
        else if (m_column == u"price")
            paintPrice(painter, option, *row, area, language, text);
        else if (m_column == u"carrierPrice")
            paintLine(painter, sized(option.font, 12, QFont::DemiBold), area, workOrderCarrierPriceText(*row), text, Qt::AlignRight);
        painter->restore();
        if (rows)
            rows->paintRowMarks(painter, option, index);
    }

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option, const QModelIndex& index) override
    {
        // Other help events and rows without a record keep Qt's own handling.
        const TripTableRow* row = m_owner->rowOf(index.data(GenericTable::rowIdRole).toString());
        if (!row || event->type() != QEvent::ToolTip)
            return QStyledItemDelegate::helpEvent(event, view, option, index);
        QString tip;
        // The whole route, since the cell may show it cut short. The number cell answers just over
        // its invoice mark, found with the same rectangle that painted it.
        if (m_column == u"route")
            tip = row->route;
        else if (m_column == u"tripNumber" && m_owner->invoiceNumbers().contains(row->id)
                 && invoiceBadgeRect(option.rect, option.font).contains(event->pos()))
            tip = WorkOrderInvoiceBadge::tooltipText(m_owner->invoiceNumbers().value(row->id), AppStrings::of(view).language());
        // An empty tip also counts as handled: it takes down a tooltip left from another spot and
        // keeps the default one from appearing.
        if (tip.isEmpty()) {
            QToolTip::hideText();
            return true;
        }
        QToolTip::showText(event->globalPos(), plainToolTip(tip), view);
        return true;
    }

private:
    static void paintLine(QPainter* painter, const QFont& font, const QRect& area, const QString& value, const QColor& color,
        Qt::Alignment alignment)
    {
        painter->setFont(font);
        painter->setPen(color);
        painter->drawText(area, int(alignment | Qt::AlignVCenter), elided(font, value, area.width()));
    }

    void paintNumber(QPainter* painter, const QStyleOptionViewItem& option, const TripTableRow& row, const QRect& area,
        const AppTheme& theme, Language language, const QColor& text) const
    {
        const QFont number = sized(option.font, 13, QFont::DemiBold);
        const QFont tagFont = sized(option.font, 9, QFont::DemiBold);
        // The number may run to the padded edge, or to 4 px before the invoice mark. With the mark
        // at x = 72 in a cell starting at 0, the text gets 68 - 8 = 60 px.
        int right = area.right();
        const auto invoice = m_owner->invoiceNumbers().constFind(row.id);
        if (invoice != m_owner->invoiceNumbers().cend()) {
            const QRect badge = invoiceBadgeRect(option.rect, option.font);
            WorkOrderInvoiceBadge::paintChip(painter, badge, option.font, theme);
            right = badge.left() - 4;
        }
        const int numberHeight = QFontMetrics(number).height();
        const QString tag = workOrderSharedTexts::shipper.pick(language);
        const int tagHeight = QFontMetrics(tagFont).height() + 2;
        // Number and tag are centred as one block. Heights of 16 and 13 with the 2 px gap make 31,
        // which just fits the 32 px left of the 48 px row after padding; larger fonts or gaps need
        // a higher row.
        const int block = numberHeight + (row.isForwarder ? 2 + tagHeight : 0);
        const int top = area.top() + (area.height() - block) / 2;
        painter->setFont(number);
        painter->setPen(text);
        painter->drawText(QRect(area.left(), top, right - area.left(), numberHeight), Qt::AlignLeft | Qt::AlignVCenter,
            elided(number, row.tripNumber, right - area.left()));
        if (row.isForwarder) {
            const QRect tagRect(area.left(), top + numberHeight + 2, QFontMetrics(tagFont).horizontalAdvance(tag) + 8, tagHeight);
            QPainterPath box;
            box.addRoundedRect(QRectF(tagRect), 4, 4);
            painter->fillPath(box, withAlpha(theme.scheme.primary, 0.1));
            painter->setFont(tagFont);
            painter->setPen(theme.scheme.primary);
            painter->drawText(tagRect, Qt::AlignCenter, tag);
        }
    }

    static void paintStatus(QPainter* painter, const QStyleOptionViewItem& option, const TripTableRow& row, const QRect& area,
        const AppTheme& theme, Language language)
    {
        const TripStatus status = EnumReader<TripStatus>::read(row.status);
        const QColor color = tripStatusColor(status, theme.palette);
        const QFont font = sized(option.font, 12, QFont::DemiBold);
        const QString label = tripStatusLabel(status, language);
        // 6 px margin, 6 px dot and 6 px gap stand before the label and 8 px after it. A 50 px
        // label gives a 76 px chip, whose label area is 76 - 18 - 6 = 52 px. In a narrower column
        // the chip stops at the cell's width and the label is shortened.
        const int width = std::min(area.width(), 6 + 6 + 6 + QFontMetrics(font).horizontalAdvance(label) + 8);
        const QRect chip(area.left(), area.center().y() - 11, width, 22);
        QPainterPath box;
        box.addRoundedRect(QRectF(chip), 11, 11);
        painter->fillPath(box, withAlpha(color, 0.14));
        painter->setBrush(color);
        // No outline for the dot; the pen must be set again before the label, or no text would
        // show.
        painter->setPen(Qt::NoPen);
        painter->drawEllipse(QRect(chip.left() + 6, chip.center().y() - 3, 6, 6));
        painter->setFont(font);
        painter->setPen(color);
        const QRect labelRect = chip.adjusted(18, 0, -6, 0);
        painter->drawText(labelRect, Qt::AlignVCenter | Qt::AlignLeft, elided(font, label, labelRect.width()));
    }

    static void paintRoute(QPainter* painter, const QStyleOptionViewItem& option, const TripTableRow& row, const QRect& area,
        const AppTheme& theme)
    {
        // The table's greys on the light rows; on the dark ones the theme's quieter text colour, as
        // the fixed mid greys hardly stood out there.
        const QColor icon = theme.isDark() ? theme.scheme.onSurfaceVariant : QColor(0x757575);
        const QColor text = theme.isDark() ? theme.scheme.onSurfaceVariant : QColor(0x616161);
        materialIconOf(materialIcon::pinDrop, icon, 14).paint(painter, QRect(area.left(), area.center().y() - 7, 14, 14));
        // The text starts 18 px in: the 14 px icon and a 4 px gap.
        paintLine(painter, sized(option.font, 12), area.adjusted(18, 0, 0, 0), row.route, text, Qt::AlignLeft);
    }

    void paintProgress(QPainter* painter, const QStyleOptionViewItem& option, const TripTableRow& row, const QRect& area,
        const AppTheme& theme, const QColor& text) const
    {
        std::optional<WorkOrderActivityProgress> published;
        // Without an account the row's own stop counts are used.
        if (ProviderContainer* account = m_owner->account())
            published = account->read(workOrderActivityProgressProvider(row.id));
        WorkOrderStopProgress progress{row.completedStops, row.totalStops};
        // `published` is dereferenced right after this test, so preferActivityProgress has to
        // refuse an empty one. The row's update time is what it weighs the published progress
        // against.
        if (preferActivityProgress(published, row.updatedAt))
            progress = {published->completedStops, published->totalStops};
        const QFont font = sized(option.font, 11);
        const QString count = progress.text();
        const int textWidth = QFontMetrics(font).horizontalAdvance(count);
        // The count keeps its full width and the bar takes the rest, down to 0 px. In an 84 px
        // area with a 15 px count the bar is 84 - 15 - 8 = 61 px wide, and at a fraction of 0.4
        // its filled part is 24.4 px.
        const QRect bar(area.left(), area.center().y() - 3, std::max(0, area.width() - textWidth - 8), 6);
        QPainterPath track;
        track.addRoundedRect(QRectF(bar), 3, 3);
        painter->fillPath(track, theme.scheme.surfaceVariant);
        // At zero nothing is drawn, so an untouched order shows the bare track.
        if (progress.fraction() > 0) {
            QPainterPath done;
            done.addRoundedRect(QRectF(bar.left(), bar.top(), bar.width() * progress.fraction(), bar.height()), 3, 3);
            painter->fillPath(done, theme.scheme.primary);
        }
        paintLine(painter, font, QRect(bar.right() + 8, area.top(), textWidth + 1, area.height()), count, text, Qt::AlignLeft);
    }

    static void paintPrice(QPainter* painter, const QStyleOptionViewItem& option, const TripTableRow& row, const QRect& area,
        Language language, const QColor& text)
    {
        const WorkOrderPriceCell cell = workOrderPriceCell(row, language);
        const QFont amount = sized(option.font, 12, QFont::DemiBold);
        // Without a profit line the amount is centred over the full height; otherwise the two
        // lines are centred as a pair.
        if (!cell.profitLine) {
            paintLine(painter, amount, area, cell.amount, text, Qt::AlignRight);
            return;
        }
        const QFont profit = sized(option.font, 11, QFont::Medium);
        const int first = QFontMetrics(amount).height();
        const int second = QFontMetrics(profit).height();
        // With line heights of 15 and 14 in the 32 px area starting at 8, the amount begins at 9
        // and the profit at 24.
        const int top = area.top() + (area.height() - first - second) / 2;
        paintLine(painter, amount, QRect(area.left(), top, area.width(), first), cell.amount, text, Qt::AlignRight);
        paintLine(painter, profit, QRect(area.left(), top + first, area.width(), second), *cell.profitLine,
            cell.loss ? QColor(0xD32F2F) : QColor(0x388E3C), Qt::AlignRight);
    }

    WorkOrderDataTable* m_owner;
    QString m_column;
};

QIcon rowActionIcon(WorkOrderRowActionLook look, const AppTheme& theme)
{
    switch (look) {
    case WorkOrderRowActionLook::invoice:
        return materialIconOf(materialIcon::receiptLong, theme.scheme.primary, 16);
    case WorkOrderRowActionLook::pdf:
        return materialIconOf(materialIcon::pictureAsPdf, QColor(0xF44336), 16);
    case WorkOrderRowActionLook::email:
        return materialIconOf(materialIcon::email, theme.scheme.primary, 16);
    case WorkOrderRowActionLook::complete:
        return materialIconOf(materialIcon::checkCircle, QColor(0x4CAF50), 16);
    }
    // Reached by a value outside the cases above; the action then has no icon.
    return {};
}

// The table's part of the work orders: only the date columns sort, the filters go by the rows'
// own values, the filter values come from the list query, and a row's menu holds its actions.
class WorkOrderTableRules : public GenericTableRules {
public:
    // Takes references to the owner's members on purpose: setRows and setFilterValuesSource
    // replace them after this object is made, and the rules must see the current ones. A copied
    // row pointer would stay with the empty list of the constructor. The owner therefore has to
    // outlive any use of the rules.
    WorkOrderTableRules(const WorkOrderDataTable& table, const std::shared_ptr<const QList<TripTableRow>>& rows,
        const std::function<QCoro::Task<void>()>& filterValuesSource)
        : m_table(table), m_rows(rows), m_filterValuesSource(filterValuesSource)
    {
    }

    std::optional<bool> isColumnSortable(const QString& key) const override { return isWorkOrderDateColumn(key); }

    std::optional<bool> rowPasses(int row, const QHash<QString, QSet<QString>>& filters) const override
    {
        // Brings the table's filters into the pair list that rowMatchesColumnFilters takes. `row`
        // counts in the same list that WorkOrderTableRows shows, so both must come from the same
        // setRows call.
        QList<std::pair<QString, QSet<QString>>> list;
        for (auto it = filters.cbegin(); it != filters.cend(); ++it)
            list.append({it.key(), it.value()});
        return rowMatchesColumnFilters((*m_rows)[row], list);
    }

    bool preloadsFilterOptions() const override { return true; }

    QCoro::Task<void> preloadFilterOptions() override
    {
        // With no source set the task finishes at once and the filter options stay as they are.
        if (m_filterValuesSource)
            co_await m_filterValuesSource();
    }

    QList<GenericTableRowAction> rowActions(const QString& id) const override
    {
        QList<GenericTableRowAction> actions;
        // Entries and icons are made afresh on each call, so they follow the selection, language
        // and theme of the moment. The code goes into the table's action and comes back through
        // rowActionTriggered to runAction.
        const AppTheme& theme = themeOf(&m_table);
        for (const WorkOrderRowActionEntry& entry : m_table.rowActions(id))
            actions.append({entry.code, {}, entry.label, rowActionIcon(entry.look, theme)});
        return actions;
    }

private:
    const WorkOrderDataTable& m_table;
    const std::shared_ptr<const QList<TripTableRow>>& m_rows;
    const std::function<QCoro::Task<void>()>& m_filterValuesSource;
};

} // namespace

// m_rows starts as an empty list and not as null, because the rules and rowOf dereference it
// without a test.
WorkOrderDataTable::WorkOrderDataTable(ProviderContainer* account, PreferenceStoreFactory preferences, QWidget* parent)
    : QWidget(parent), m_account(account), m_rows(std::make_shared<const QList<TripTableRow>>())
{
    setObjectName(u"workOrderDataTable"_s);
    GenericTable::Options options;
    options.tableId = QString::fromLatin1(kWorkOrderTableId);
    QStringList keys;
    // `keys` keeps the order in which the columns are added; the delegates below are assigned by
    // that position.
    for (const WorkOrderTableColumnSpec& column : workOrderTableColumnSpecs()) {
        keys.append(column.key);
        options.columns.append({column.key, column.heading, column.alignRight ? Qt::AlignRight : Qt::AlignLeft});
        options.defaultColumnWidths.insert(column.key, column.width);
    }
    options.sortable = true;
    options.defaultSortColumn = QString();
    // The list query holds the filters and the sort and keeps them for the account.
    options.persistSortAndFilters = false;
    options.preferences = std::move(preferences);
    options.filterable = true;
    options.rowHeight = kRowHeight;
    options.dateRangeColumns = {u"loadingDate"_s, u"deliveryDate"_s};
    options.ownerSelectsAll = true;
    options.rules = std::make_shared<WorkOrderTableRules>(*this, m_rows, m_filterValuesSource);
    m_table = new GenericTable(std::move(options), this);
    connect(m_table, &GenericTable::loadMoreRequested, this, &WorkOrderDataTable::loadMoreRequested);
    connect(m_table, &GenericTable::queryChanged, this,
        [this](const QHash<QString, QSet<QString>>& filters, const QString& sortColumn, bool ascending) {
            // The filters arrive in a QHash, whose order is not fixed, so the hash is not walked
            // directly. Columns without a filter are left out.
            WorkOrderTableFilters table;
            // In the columns' order, so that one choice gives one query.
            for (const QString& key : kWorkOrderTableColumns)
                if (filters.contains(key))
                    table.columnFilters.append({key, filters.value(key)});
            table.sortColumn = sortColumn;
            table.sortAscending = ascending;
            Q_EMIT queryChanged(table);
        });
    connect(m_table, &GenericTable::selectAllRequested, this, &WorkOrderDataTable::headerCheckBoxToggled);
    connect(m_table, &GenericTable::rowActionTriggered, this, [this](const QString& code, const QString& id) { runAction(code, id); });
    m_table->view()->setObjectName(u"workOrderListTable"_s);
    m_table->view()->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_table);
    // One plain delegate serves several columns. The view does not take ownership of delegates, so
    // they are children of this widget.
    auto* plain = new WorkOrderPlainCellDelegate(this);
    m_table->view()->setItemDelegateForColumn(0, plain);
    // Column 0 holds the tick boxes, so the first key sits at view column 1, the second at 2, and
    // so on.
    for (int i = 0; i < keys.size(); ++i) {
        if (keys[i] != u"truck" && keys[i] != u"trailer" && keys[i] != u"distance")
            m_table->view()->setItemDelegateForColumn(i + 1, new WorkOrderCellDelegate(this, keys[i]));
        else
            m_table->view()->setItemDelegateForColumn(i + 1, plain);
    }

    connect(m_table, &GenericTable::selectionChanged, this, &WorkOrderDataTable::tickedChanged);
    connect(m_table, &GenericTable::rowViewRequested, this, &WorkOrderDataTable::rowOpened);
    connect(m_table, &GenericTable::rowEditRequested, this, &WorkOrderDataTable::rowEditRequested);
    connect(m_table, &GenericTable::rowDeleteRequested, this, &WorkOrderDataTable::rowDeleteRequested);
    // A single click on a cell opens the row beside the table; the check boxes tick.
    connect(m_table->view(), &QTableView::clicked, this, [this](const QModelIndex& index) {
        // Column 0 is left out so that ticking a row does not open it as well. A click and the
        // table's own view request both end in rowOpened.
        if (index.column() > 0)
            Q_EMIT rowOpened(index.data(GenericTable::rowIdRole).toString());
    });
}

WorkOrderDataTable::~WorkOrderDataTable() = default;

void WorkOrderDataTable::setFilterValuesSource(std::function<QCoro::Task<void>()> source)
{
    m_filterValuesSource = std::move(source);
}

void WorkOrderDataTable::setRows(QList<TripTableRow> rows, qint64 total)
{
    // The index is rebuilt from the new list, and m_rows is replaced before the table gets its
    // rows: from then on the table may ask the rules or delegates about a row, and they read
    // m_rows. Should an id occur twice, the index keeps the later position.
    auto shared = std::make_shared<const QList<TripTableRow>>(std::move(rows));
    m_indexById.clear();
    for (int i = 0; i < shared->size(); ++i)
        m_indexById.insert((*shared)[i].id, i);
    m_rows = shared;
    m_table->setRows(std::make_shared<WorkOrderTableRows>(shared));
    m_table->setTotalCount(int(total));
}

void WorkOrderDataTable::setTickedIds(const QSet<QString>& ids)
{
    // An unchanged set is not handed on, so an owner that answers tickedChanged with the same ids
    // does not start another round.
    if (m_table->selectedIds() != ids)
        m_table->setSelectedIds(ids);
}

void WorkOrderDataTable::setHighlightedId(const std::optional<QString>& id)
{
    m_table->setHighlightedId(id);
}

void WorkOrderDataTable::setEffectiveSelection(EffectiveWorkOrderSelection selection)
{
    // Just stored: the row menu and runAction read it when they are used, so no repaint is needed.
    m_selection = std::move(selection);
}

void WorkOrderDataTable::setQueryFilters(const WorkOrderTableFilters& filters)
{
    QHash<QString, QSet<QString>> columns;
    // The way back from queryChanged: the ordered list becomes a hash again. If a key came twice,
    // the later values would replace the earlier ones.
    for (const auto& [key, values] : filters.columnFilters)
        columns.insert(key, values);
    m_table->showQuery(columns, filters.sortColumn, filters.sortAscending);
}

void WorkOrderDataTable::setFilterValues(const QHash<QString, QStringList>& values)
{
    m_table->setFilterOptions(values);
}

void WorkOrderDataTable::setHasMore(bool hasMore)
{
    m_table->setHasMore(hasMore);
}

void WorkOrderDataTable::setReloading(bool reloading)
{
    // A reload is shown through the table's loading-more state.
    m_table->setLoadingMore(reloading);
}

void WorkOrderDataTable::setInvoiceNumbers(QHash<QString, QString> numbers)
{
    m_invoiceNumbers = std::move(numbers);
    // The numbers are not part of the table's rows, so no row change would repaint the marks; the
    // visible area is asked to do so here.
    m_table->view()->viewport()->update();
}

const TripTableRow* WorkOrderDataTable::rowOf(const QString& id) const
{
    // Called for each painted cell, so it uses the id index and not a search through the list. The
    // pointer leads into the current list and must not be kept beyond the next setRows.
    const auto it = m_indexById.constFind(id);
    return it == m_indexById.cend() ? nullptr : &(*m_rows)[*it];
}

const QList<WorkOrderRowActionEntry> WorkOrderDataTable::rowActions(const QString& id) const
{
    const TripTableRow* row = rowOf(id);
    // The stored selection counts as well as the row, so the same row can offer different entries.
    // An unknown id gives an empty list.
    return row ? workOrderRowActionEntries(*row, m_selection, AppStrings::of(this).language()) : QList<WorkOrderRowActionEntry>();
}

void WorkOrderDataTable::runAction(const QString& code, const QString& id)
{
    // A code that names no known action is ignored.
    const std::optional<WorkOrderRowAction> action = workOrderRowActionOf(code);
    if (!action)
        return;
    switch (*action) {
    case WorkOrderRowAction::invoiceSelected:
        // Sends the ids of the stored selection and leaves the clicked row's id aside; the other
        // actions concern that one row.
        Q_EMIT invoiceSelectedRequested(m_selection.ids);
        break;
    case WorkOrderRowAction::invoice:
        Q_EMIT invoiceOneRequested(id);
        break;
    case WorkOrderRowAction::openPdf:
        Q_EMIT openPdfRequested(id);
        break;
    case WorkOrderRowAction::email:
        Q_EMIT emailRequested(id);
        break;
    case WorkOrderRowAction::markComplete:
        Q_EMIT markCompletedRequested(id);
        break;
    }
}

} // namespace quorvane
