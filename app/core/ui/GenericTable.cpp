#include "core/ui/GenericTable.h"

#include "core/format/DateRangeFilterValue.h"
#include "core/runtime/BackgroundTask.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/ColumnFilterMenu.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/PlainToolTip.h"
#include "core/ui/ProgressIndicators.h"
#include "core/ui/TableZoom.h"
#include "core/ui/ThemeAccess.h"
#include "core/util/TableZoomGesture.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QDebug>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedLayout>
#include <QStyledItemDelegate>
#include <QStyleOptionHeader>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QWindow>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <stdexcept>
#include <typeinfo>
#include <utility>

namespace quorvane {

namespace {
constexpr TextPair kNoMatches{"No items match the current filters", "Няма елементи, отговарящи на филтрите"};
constexpr TextPair kView{"View", "Преглед"};
constexpr TextPair kColumns{"Columns", "Колони"};
constexpr TextPair kFiltered{"Filtered: showing %1 of %2 items", "Филтрирани: показва %1 от %2 елемента"};
} // namespace

// What a table shows before its first rows.
class EmptyGenericTableRows : public GenericTableRows {
public:
    int count() const override { return 0; }
    QString id(int) const override { return {}; }
    QString text(int, const QString&) const override { return {}; }
};

// Column 0 holds the selection check boxes; column i + 1 is the table's column i.
class GenericTableModel : public QAbstractTableModel {
public:
    GenericTableModel(const QList<GenericTableColumn>& columns, QObject* parent) : QAbstractTableModel(parent), m_columns(columns) {}

    void setRows(std::shared_ptr<const GenericTableRows> rows)
    {
        beginResetModel();
        m_rows = std::move(rows);
        fillOrder();
        QSet<QString> kept;
        for (int i = 0; i < m_rows->count(); ++i) {
            if (m_selected.contains(m_rows->id(i)))
                kept.insert(m_rows->id(i));
        }
        m_selected = kept;
        applySort();
        endResetModel();
    }
    void sortBy(std::optional<QString> column, bool ascending)
    {
        beginResetModel();
        m_sortColumn = std::move(column);
        m_ascending = ascending;
        fillOrder();
        applySort();
        endResetModel();
    }
    // Rows for which `passes` is false are not shown; `filtered` columns show the filter mark.
    void setFilter(std::function<bool(int)> passes, QSet<QString> filtered)
    {
        beginResetModel();
        m_passes = std::move(passes);
        m_filtered = std::move(filtered);
        fillOrder();
        applySort();
        endResetModel();
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    }
    int totalCount() const { return m_rows->count(); }
    // The distinct texts of a column over every row, filtered or not, in text order.
    QStringList columnValues(const QString& column) const
    {
        QSet<QString> values;
        for (int i = 0; i < m_rows->count(); ++i)
            values.insert(m_rows->text(i, column));
        QStringList list(values.begin(), values.end());
        std::sort(list.begin(), list.end());
        return list;
    }
    QString textAt(int row, const QString& column) const { return m_rows->text(row, column); }
    QString sortKeyAt(int row, const QString& column) const
    {
        return m_rows->sortKey(row, column);
    }
    void setHighlight(std::optional<QString> id, QColor color)
    {
        m_highlightedId = std::move(id);
        m_highlightColor = std::move(color);
        if (rowCount() > 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::BackgroundRole});
    }
    void setFilterIcon(QIcon icon)
    {
        m_filterIcon = std::move(icon);
    }
    void setLanguage(Language language)
    {
        m_language = language;
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_order.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_columns.size()) + 1; }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid())
            return {};
        const int row = m_order[std::size_t(index.row())];
        if (role == GenericTable::rowIdRole)
            return m_rows->id(row);
        if (role == selectedRole)
            return m_selected.contains(m_rows->id(row));
        if (role == highlightedRole)
            return m_highlightedId && !m_highlightedId->isEmpty() && m_rows->id(row) == *m_highlightedId;
        if (role == rowBackgroundRole)
            return QVariant(m_rows->background(row));
        if (index.column() == 0)
            return role == Qt::CheckStateRole ? QVariant(m_selected.contains(m_rows->id(row)) ? Qt::Checked : Qt::Unchecked) : QVariant();
        if (role == Qt::BackgroundRole && m_highlightedId && !m_highlightedId->isEmpty() && m_rows->id(row) == *m_highlightedId)
            return m_highlightColor;
        const GenericTableColumn& column = m_columns[index.column() - 1];
        switch (role) {
        case Qt::DisplayRole:
            return m_rows->text(row, column.id);
        case Qt::ToolTipRole:
            return plainToolTip(m_rows->text(row, column.id));
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(column.alignment | Qt::AlignVCenter);
        case secondLineRole:
            return m_rows->secondLine(row, column.id);
        case Qt::ForegroundRole:
            if (const QColor color = m_rows->textColor(row, column.id); color.isValid())
                return color;
            return {};
        default:
            return {};
        }
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (!index.isValid() || index.column() != 0 || role != Qt::CheckStateRole)
            return false;
        if (onCheck)
            onCheck(index.row(), value.toInt() == Qt::Checked);
        return true;
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (index.column() == 0)
            flags |= Qt::ItemIsUserCheckable;
        return flags;
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || section == 0)
            return {};
        if (role == Qt::DecorationRole && m_filtered.contains(m_columns[section - 1].id))
            return m_filterIcon;
        if (role != Qt::DisplayRole)
            return {};
        return m_columns[section - 1].label.pick(m_language);
    }

    QString idAt(int shownRow) const { return m_rows->id(m_order[std::size_t(shownRow)]); }
    const QSet<QString>& selected() const { return m_selected; }
    void setSelected(QSet<QString> ids)
    {
        m_selected = std::move(ids);
        if (rowCount() > 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::CheckStateRole, selectedRole});
    }
    const std::optional<QString>& sortColumn() const { return m_sortColumn; }
    bool ascending() const { return m_ascending; }

    static constexpr int selectedRole = tableRowRoles::selected;
    static constexpr int highlightedRole = tableRowRoles::highlighted;
    static constexpr int rowBackgroundRole = tableRowRoles::background;
    static constexpr int secondLineRole = tableRowRoles::secondLine;

    // A row's check box was ticked or cleared (by its shown index); the table decides the selection.
    std::function<void(int shownRow, bool ticked)> onCheck;

private:
    void fillOrder()
    {
        m_order.clear();
        for (int i = 0; i < m_rows->count(); ++i) {
            if (!m_passes || m_passes(i))
                m_order.push_back(i);
        }
    }
    void applySort()
    {
        if (!m_sortColumn || m_rows->count() == 0)
            return;
        const QString column = *m_sortColumn;
        if (m_rows->ordersBy(column)) {
            std::stable_sort(m_order.begin(), m_order.end(), [&](int a, int b) {
                const int c = m_rows->compare(a, b, column);
                return m_ascending ? c < 0 : c > 0;
            });
            return;
        }
        const auto key = [&](int row) { return m_rows->sortKey(row, column); };
        std::vector<QString> keys(std::size_t(m_rows->count()));
        for (int i : m_order)
            keys[std::size_t(i)] = key(i);
        std::stable_sort(m_order.begin(), m_order.end(), [&](int a, int b) {
            const int c = QString::localeAwareCompare(keys[std::size_t(a)], keys[std::size_t(b)]);
            return m_ascending ? c < 0 : c > 0;
        });
    }

    QList<GenericTableColumn> m_columns;
    std::shared_ptr<const GenericTableRows> m_rows = std::make_shared<EmptyGenericTableRows>();
    std::vector<int> m_order;
    QSet<QString> m_selected;
    std::optional<QString> m_sortColumn;
    bool m_ascending = true;
    Language m_language = Language::english;
    std::function<bool(int)> m_passes;
    QSet<QString> m_filtered;
    QIcon m_filterIcon;
    std::optional<QString> m_highlightedId;
    QColor m_highlightColor;
};

namespace {
// A column is never narrower than this (pixels at zoom 1.0).
double leastColumnWidth(const QString& columnId)
{
    if (columnId == u"status")
        return 75;
    if (columnId == u"actions")
        return 80;
    return 50;
}

// The heading's spinner while a column's filter values are read: a turning arc.
class HeaderSpinner : public QWidget {
public:
    HeaderSpinner(QColor color, QWidget* parent) : QWidget(parent), m_color(std::move(color))
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this] {
            m_angle = (m_angle + 30) % 360;
            update();
        });
        timer->start(80);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(m_color, 2, Qt::SolidLine, Qt::RoundCap));
        painter.drawArc(QRectF(rect()).adjusted(1, 1, -1, -1), -m_angle * 16, 270 * 16);
    }

private:
    QColor m_color;
    int m_angle = 0;
};
} // namespace

TableHeaderCellLayout tableHeaderCellLayout(double width, double height, double scale, bool filtered, bool sorted,
    bool loading, bool thinHandle, double labelWidth, Qt::Alignment alignment)
{
    TableHeaderCellLayout layout;
    constexpr double handleWidth = 8;
    layout.handle = QRectF(width - handleWidth, (height - 24) / 2, handleWidth, 24);
    const QSizeF bar = thinHandle ? QSizeF(1, 16) : QSizeF(2, 24);
    layout.handleBar = QRectF(layout.handle.center().x() - bar.width() / 2, (height - bar.height()) / 2, bar.width(), bar.height());
    const double padX = 16 * scale;
    const double inner = std::max(0.0, width - handleWidth - 2 * padX);
    const int indicators = int(filtered) + int(sorted) + int(loading);
    const double remaining = inner - indicators * 18 * scale;
    const bool showLabel = remaining > 30;
    const double icon = 14 * scale;
    const double middle = height / 2;
    // The space the indicators take with their gaps, so a hidden label pushes them to the end.
    const double gapFilter = showLabel ? 4 : 0;
    const double gapSort = filtered ? 2 : (showLabel ? 4 : 0);
    const double gapLoading = (filtered || sorted) ? 2 : (showLabel ? 4 : 0);
    const double group = (filtered ? gapFilter + icon : 0) + (sorted ? gapSort + icon : 0) + (loading ? gapLoading + icon : 0);
    double x = padX;
    if (showLabel) {
        const double room = std::max(0.0, inner - group);
        const double shown = std::min(labelWidth, room);
        // A right-aligned label fills the room, so its text ends where the indicators begin.
        const double w = (alignment & Qt::AlignRight) || (alignment & Qt::AlignHCenter) ? room : shown;
        layout.label = QRectF(padX, 10 * scale, w, std::max(0.0, height - 20 * scale));
        x = padX + w;
    } else {
        x = padX + std::max(0.0, inner - group);
    }
    const auto place = [&](double gap) {
        x += gap;
        const QRectF r(x, middle - icon / 2, icon, icon);
        x += icon;
        return r;
    };
    if (filtered)
        layout.filter = place(gapFilter);
    if (sorted)
        layout.sort = place(gapSort);
    if (loading)
        layout.loading = place(gapLoading);
    return layout;
}

QPoint dataTableRowMenuPosition(const QPoint& pointer, const QSize& window)
{
    constexpr int menuWidth = 150;
    if (pointer.x() + menuWidth <= window.width() - 20)
        return pointer;
    return {pointer.x() - menuWidth, pointer.y()};
}

TableRowDelegate::TableRowDelegate(Look look, QObject* parent) : QStyledItemDelegate(parent), m_look(std::move(look)) {}

void TableRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QWidget* source = m_look.themeSource ? m_look.themeSource : option.widget;
    const AppTheme& theme = themeOf(source);
    const QColor primary = theme.scheme.primary;
    const bool selected = index.data(tableRowRoles::selected).toBool();
    const bool highlighted = index.data(tableRowRoles::highlighted).toBool();
    const bool dividers = m_look.showRowDividers;
    if (m_look.paintBackgrounds) {
        QColor background;
        if (selected)
            background = withAlpha(theme.scheme.primaryContainer.isValid() ? theme.scheme.primaryContainer : primary, 26 / 255.0);
        else if (highlighted)
            background = withAlpha(primary, 20 / 255.0);
        else if (const QColor own = index.data(tableRowRoles::background).value<QColor>(); own.isValid())
            background = own;
        else if (!dividers && index.row() % 2 == 1)
            background = m_look.stripeColor.isValid() ? m_look.stripeColor : withAlpha(primary, 13 / 255.0);
        if (background.isValid())
            painter->fillRect(option.rect, background);
    }

    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QString second = index.data(tableRowRoles::secondLine).toString();
    if (second.isEmpty()) {
        QStyledItemDelegate::paint(painter, opt, index);
    } else {
        const QString first = opt.text;
        opt.text.clear();
        QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
        // Where the style puts a one-line cell's text, unless the table pads its cells itself.
        const int pad = m_look.horizontalPadding ? int(std::lround(m_look.horizontalPadding()))
                                                 : style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, opt.widget) + 1;
        const QRect text = option.rect.adjusted(pad, 2, -pad, -2);
        const Qt::Alignment horizontal = Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt()) & Qt::AlignHorizontal_Mask;
        QFont small = option.font;
        if (small.pixelSize() > 0)
            small.setPixelSize(std::max(1, small.pixelSize() - 2));
        else
            small.setPointSizeF(std::max(1.0, small.pointSizeF() - 1.5));
        small.setBold(false);
        small.setWeight(QFont::Normal);
        const QFontMetrics big(opt.font);
        const QFontMetrics little(small);
        const int top = text.top() + (text.height() - big.height() - 2 - little.height()) / 2;
        painter->save();
        const QVariant foreground = index.data(Qt::ForegroundRole);
        painter->setPen(foreground.isValid() ? foreground.value<QColor>() : opt.palette.color(QPalette::Text));
        painter->setFont(opt.font);
        painter->drawText(QRect(text.left(), top, text.width(), big.height()), int(horizontal | Qt::AlignVCenter),
            big.elidedText(first, Qt::ElideRight, text.width()));
        painter->setPen(theme.scheme.onSurfaceVariant);
        painter->setFont(small);
        painter->drawText(QRect(text.left(), top + big.height() + 2, text.width(), little.height()), int(horizontal | Qt::AlignVCenter),
            little.elidedText(second, Qt::ElideRight, text.width()));
        painter->restore();
    }

    painter->save();
    if (dividers)
        painter->fillRect(QRect(option.rect.left(), option.rect.bottom(), option.rect.width(), 1), theme.scheme.outlineVariant);
    if (selected && index.column() == 0)
        painter->fillRect(QRect(option.rect.left(), option.rect.top(), 3, option.rect.height()), primary);
    if (highlighted) {
        const QRect r = option.rect;
        painter->fillRect(QRect(r.left(), r.top(), r.width(), 2), primary);
        painter->fillRect(QRect(r.left(), r.bottom() - 1, r.width(), 2), primary);
        if (index.column() == 0)
            painter->fillRect(QRect(r.left(), r.top(), 2, r.height()), primary);
        if (index.column() == lastShownColumn(option.widget))
            painter->fillRect(QRect(r.right() - 1, r.top(), 2, r.height()), primary);
    }
    painter->restore();
}

int TableRowDelegate::lastShownColumn(const QWidget* widget)
{
    const auto* view = qobject_cast<const QTableView*>(widget);
    if (!view || !view->model())
        return -1;
    for (int column = view->model()->columnCount() - 1; column > 0; --column) {
        if (!view->isColumnHidden(column))
            return column;
    }
    return 0;
}

TableHeaderView::TableHeaderView(Marks marks, QWidget* parent) : QHeaderView(Qt::Horizontal, parent), m_marks(std::move(marks)) {}

double TableHeaderView::scale() const
{
    return m_marks.scale ? m_marks.scale() : 1.0;
}

std::optional<TableHeaderCellLayout> TableHeaderView::layoutOf(int section) const
{
    const std::optional<TableHeaderMark> mark = m_marks.mark ? m_marks.mark(section) : std::nullopt;
    if (!mark)
        return std::nullopt;
    return tableHeaderCellLayout(sectionSize(section), height(), scale(), mark->filtered, mark->sorted, mark->loading, m_marks.thinHandle,
        QFontMetricsF(font()).horizontalAdvance(mark->label) + 1, mark->alignment);
}

void TableHeaderView::refresh()
{
    viewport()->update();
    QSet<QString> wanted;
    for (int section = 0; section < count(); ++section) {
        const std::optional<TableHeaderMark> mark = m_marks.mark ? m_marks.mark(section) : std::nullopt;
        if (isSectionHidden(section) || !mark || !mark->loading)
            continue;
        wanted.insert(mark->columnId);
        const std::optional<TableHeaderCellLayout> cell = layoutOf(section);
        QWidget* spinner = m_spinners.value(mark->columnId);
        if (!spinner) {
            spinner = new HeaderSpinner(themeOf(this).scheme.primary, viewport());
            spinner->setObjectName(u"table-filter-loading-"_qs + mark->columnId);
            m_spinners.insert(mark->columnId, spinner);
        }
        spinner->setGeometry(cell->loading->translated(sectionViewportPosition(section), 0).toRect());
        spinner->show();
    }
    for (auto it = m_spinners.begin(); it != m_spinners.end();) {
        if (wanted.contains(it.key())) {
            ++it;
            continue;
        }
        delete it.value();
        it = m_spinners.erase(it);
    }
}

void TableHeaderView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    const std::optional<TableHeaderMark> mark = m_marks.mark ? m_marks.mark(logicalIndex) : std::nullopt;
    if (!mark) {
        if (m_marks.paintUnmarked)
            QHeaderView::paintSection(painter, rect, logicalIndex);
        else {
            QStyleOptionHeader option;
            initStyleOption(&option);
            option.rect = rect;
            option.section = logicalIndex;
            style()->drawControl(QStyle::CE_HeaderSection, &option, painter, this);
        }
        return;
    }
    QStyleOptionHeader option;
    initStyleOption(&option);
    option.rect = rect;
    option.section = logicalIndex;
    option.text.clear();
    option.sortIndicator = QStyleOptionHeader::None;
    style()->drawControl(QStyle::CE_HeaderSection, &option, painter, this);
    const AppTheme& theme = themeOf(this);
    const TableHeaderCellLayout cell = *layoutOf(logicalIndex);
    const bool active = mark->filtered || mark->sorted || mark->loading;
    const QColor primary = theme.scheme.primary;
    painter->save();
    painter->translate(rect.topLeft());
    if (cell.label) {
        painter->setPen(active ? primary : theme.scheme.onSurfaceVariant);
        painter->setFont(font());
        const QRectF labelRect(cell.label->left(), 0, cell.label->width(), rect.height());
        painter->drawText(labelRect, int((mark->alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter),
            QFontMetricsF(font()).elidedText(mark->label, Qt::ElideRight, labelRect.width()));
    }
    const int iconSize = std::max(1, int(std::lround(14 * scale())));
    if (cell.filter)
        painter->drawPixmap(cell.filter->topLeft(), materialIconOf(materialIcon::filterList, primary, iconSize).pixmap(iconSize));
    if (cell.sort) {
        painter->drawPixmap(cell.sort->topLeft(),
            materialIconOf(mark->ascending ? materialIcon::arrowUpward : materialIcon::arrowDownward, primary, iconSize).pixmap(iconSize));
    }
    painter->fillRect(cell.handleBar, theme.scheme.outlineVariant);
    painter->restore();
}

QSize TableHeaderView::sizeHint() const
{
    QSize size = QHeaderView::sizeHint();
    size.setHeight(std::max(size.height(), int(std::lround(20 * scale() + QFontMetrics(font()).height()))));
    return size;
}

std::optional<bool> GenericTableRules::rowPasses(int, const QHash<QString, QSet<QString>>&) const
{
    return std::nullopt;
}

std::optional<bool> GenericTableRules::isColumnSortable(const QString&) const
{
    return std::nullopt;
}

bool GenericTableRules::preloadsFilterOptions() const
{
    return false;
}

QCoro::Task<void> GenericTableRules::preloadFilterOptions()
{
    co_return;
}

QList<GenericTableRowAction> GenericTableRules::rowActions(const QString&) const
{
    return {};
}

QWidget* GenericTableRules::buildTop(const QStringList&)
{
    return nullptr;
}

std::optional<double> GenericTableRules::leastDraggedWidth(const QString&) const
{
    return std::nullopt;
}

std::optional<double> GenericTableRules::leastStoredWidth(const QString&) const
{
    return std::nullopt;
}

bool GenericTableRules::ownsRowMenu() const
{
    return false;
}

QMenu* GenericTableRules::rowMenu(const QString&, const QPoint&)
{
    return nullptr;
}

QString GenericTableRules::filterValueLabel(const QString&, const QString& value) const
{
    return value;
}

bool GenericTableRules::ordersFilterValues(const QString&) const
{
    return false;
}

int GenericTableRules::compareFilterValues(const QString&, const QString&, const QString&) const
{
    return 0;
}

GenericTable::GenericTable(Options options, QWidget* parent)
    : QWidget(parent), m_options(std::move(options))
{
    if (!m_options.rules)
        m_options.rules = std::make_shared<GenericTableRules>();
    setObjectName(m_options.tableId);
    makeStateHolders();
    m_model = std::make_unique<GenericTableModel>(m_options.columns, nullptr);
    m_model->onCheck = [this](int row, bool ticked) { toggleRowSelection(row, ticked); };

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(4);
    buildFilterBar();
    outer->addWidget(m_filterBar);
    m_topHost = new QWidget;
    m_topHost->setObjectName(m_options.tableId + u"Top"_qs);
    (new QVBoxLayout(m_topHost))->setContentsMargins(0, 0, 0, 0);
    m_topHost->hide();
    outer->addWidget(m_topHost);
    auto* body = new QWidget;
    // The frame around the rows, under one name in every table for the screens that look for it.
    body->setObjectName(u"generic-table-shell"_qs);
    outer->addWidget(body, 1);
    auto* stack = new QStackedLayout(body);
    // The empty text lies over the view: one at a time would show only the text, hidden with rows.
    stack->setStackingMode(QStackedLayout::StackAll);
    buildView();
    m_empty = new QLabel;
    m_empty->setObjectName(m_options.tableId + QStringLiteral("Empty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setAttribute(Qt::WA_TransparentForMouseEvents);
    stack->addWidget(m_empty);
    if (!m_options.zoomKey.isEmpty() || m_options.holders.zoom) {
        // A pinch on a touch screen or a trackpad previews the zoom and keeps the last value.
        stack->addWidget(new TableZoomGestureRegion(m_view, [this] { return zoom(); },
            [this](double zoom) { setZoom(zoom, false); }, [this](double zoom) { setZoom(zoom); }));
    } else {
        stack->addWidget(m_view);
    }
    buildLoadingMore();
    outer->addWidget(m_loadingMore);
    connectViewAndState();
    if (!m_options.zoomKey.isEmpty() || m_options.holders.zoom) {
        m_zoomControl = new TableZoomControl(zoom());
        connect(m_zoomControl, &TableZoomControl::zoomRequested, this, [this](double zoom) { setZoom(zoom); });
        m_zoomControl->setObjectName(m_options.tableId + QStringLiteral("Zoom"));
        outer->addWidget(m_zoomControl);
    }
    applyHiddenColumns();
    applySort();
    applyZoom();
    retranslate();
    updateEmptyState();
    updateSelectAll();
    rebuildTop();
}

// The stored widths, zoom, hidden columns, sort and filters: the holders the table was given, or
// its own under keys named after the table.
void GenericTable::makeStateHolders()
{
    const QString& tableId = m_options.tableId;
    ColumnWidthsPreference::Widths defaultWidths;
    for (auto it = m_options.defaultColumnWidths.cbegin(); it != m_options.defaultColumnWidths.cend(); ++it)
        defaultWidths.insert(it.key(), it.value());
    const GenericTableHolders& holders = m_options.holders;
    m_state.columnWidths = holders.widths
        ? holders.widths
        : new ColumnWidthsPreference(defaultWidths, tableId + u"_column_widths"_qs, m_options.preferences, this);
    if (holders.zoom) {
        m_zoomStore = holders.zoom;
    } else {
        // Without a zoom key the zoom is shown, never stored; the stored text keeps two decimals as
        // earlier versions wrote it.
        m_zoomStore = new TableZoomController(m_options.zoomKey,
            m_options.zoomKey.isEmpty() ? PreferenceStoreFactory() : m_options.preferences, this);
        m_zoomStore->setStoredDecimals(2);
    }
    connect(m_zoomStore, &TableZoomController::changed, this, &GenericTable::applyZoom);
    m_state.hiddenColumns = holders.hiddenColumns ? holders.hiddenColumns
                                                  : new HiddenColumnsPreference(m_options.defaultHiddenColumns,
                                                        tableId + u"_column_visibility"_qs, m_options.preferences, this);
    const QString initialSort = m_options.defaultSortColumn.value_or(m_options.columns.isEmpty() ? QString() : m_options.columns.first().id);
    m_state.sort = holders.sort ? holders.sort
                                : new TableSortPreference(initialSort, true, tableId + u"_sort"_qs, m_options.preferences,
                                      m_options.persistSortAndFilters, this);
    m_state.filters = holders.filters
        ? holders.filters
        : new TableFilterPreference(tableId + u"_filters"_qs, m_options.preferences, m_options.persistSortAndFilters, this);
}

// The line over the rows that counts the column filters and clears them; hidden until one is set.
void GenericTable::buildFilterBar()
{
    m_filterBar = new QWidget;
    m_filterBar->setObjectName(m_options.tableId + QStringLiteral("FilterBar"));
    auto* barLayout = new QHBoxLayout(m_filterBar);
    barLayout->setContentsMargins(4, 0, 4, 0);
    auto* barIcon = new MaterialIconLabel(materialIcon::filterList, 18, m_filterBar);
    barLayout->addWidget(barIcon);
    m_filterText = new QLabel;
    m_filterText->setObjectName(m_options.tableId + QStringLiteral("FilterCount"));
    barLayout->addWidget(m_filterText, 1);
    m_clearFilters = variantButton(m_options.tableId + QStringLiteral("ClearFilters"), QString(), "text", m_filterBar);
    barLayout->addWidget(m_clearFilters);
    connect(m_clearFilters, &QPushButton::clicked, this, &GenericTable::clearColumnFilters);
    m_filterBar->hide();
}

// The rows' view with its headings, their marks and the select-all box in the first heading.
void GenericTable::buildView()
{
    m_view = new QTableView;
    m_view->setObjectName(m_options.tableId + QStringLiteral("View"));
    TableHeaderView::Marks marks;
    marks.mark = [this](int section) -> std::optional<TableHeaderMark> {
        const QString id = columnIdAt(section);
        const int index = columnIndex(id);
        if (index < 0)
            return std::nullopt;
        const bool sorted = m_options.sortable && m_model->sortColumn() == id;
        return TableHeaderMark{id, AppStrings::of(this)(m_options.columns[index].label), m_options.columns[index].alignment,
            columnFilters().contains(id), sorted, m_model->ascending(), isColumnLoading(id)};
    };
    marks.scale = [this] { return zoom(); };
    marks.thinHandle = m_options.thinResizeHandle;
    m_header = new TableHeaderView(std::move(marks));
    m_view->setHorizontalHeader(m_header);
    m_view->setModel(m_model.get());
    TableRowDelegate::Look look;
    look.showRowDividers = m_options.showRowDividers;
    look.stripeColor = m_options.stripeColor;
    look.themeSource = this;
    m_view->setItemDelegate(new TableRowDelegate(std::move(look), this));
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    // The delegate draws the stripes (or the dividers) under the selection and highlight.
    m_view->setAlternatingRowColors(false);
    m_view->setShowGrid(false);
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    m_view->verticalHeader()->hide();
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->installEventFilter(this);
    m_view->viewport()->installEventFilter(this);
    m_view->verticalHeader()->setDefaultSectionSize(m_options.rowHeight);
    m_view->horizontalHeader()->setSectionsMovable(false);
    m_view->horizontalHeader()->setStretchLastSection(true);
    m_view->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    // The headings draw their own sort arrow beside the label.
    m_view->horizontalHeader()->setSortIndicatorShown(false);
    m_view->horizontalHeader()->setSectionsClickable(m_options.sortable || m_options.filterable);
    m_view->horizontalHeader()->viewport()->installEventFilter(this);
    // The pointer entering a header cell may start the option preload.
    m_view->horizontalHeader()->viewport()->setMouseTracking(true);
    m_selectAll = new QCheckBox(m_view->horizontalHeader()->viewport());
    m_selectAll->setObjectName(m_options.tableId + u"SelectAll"_qs);
    connect(m_selectAll, &QCheckBox::clicked, this, [this] { toggleSelectAll(); });
    m_view->setColumnWidth(0, 36);
}

// The busy bar under the rows while more of them load.
void GenericTable::buildLoadingMore()
{
    m_loadingMore = new QWidget;
    m_loadingMore->setObjectName(m_options.tableId + u"LoadingMore"_qs);
    auto* loadingLayout = new QHBoxLayout(m_loadingMore);
    loadingLayout->setContentsMargins(0, 16, 0, 16);
    loadingLayout->addStretch();
    loadingLayout->addWidget(busyBar(m_options.tableId + u"LoadingMoreBar"_qs, m_loadingMore));
    loadingLayout->addStretch();
    m_loadingMore->hide();

}

// What the view's clicks, headings and scrolling do, and what a change of a state holder redraws.
void GenericTable::connectViewAndState()
{
    connect(m_view, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid() && index.column() > 0)
            emit rowViewRequested(m_model->idAt(index.row()));
    });
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
        [this](const QModelIndex& current) { m_state.focusedIndex = current.isValid() ? current.row() : -1; });
    // A reset forgets the view's current row; the focused index stays while it is a shown row.
    connect(m_model.get(), &QAbstractItemModel::modelReset, this, [this] {
        setFocusedIndex(m_state.focusedIndex < m_model->rowCount() ? m_state.focusedIndex : -1);
        updateSelectAll();
        rebuildTop();
    });
    connect(m_view->horizontalHeader(), &QHeaderView::geometriesChanged, this, &GenericTable::placeSelectAll);
    connect(m_view->horizontalScrollBar(), &QScrollBar::valueChanged, this, &GenericTable::placeSelectAll);
    connect(m_view->horizontalHeader(), &QHeaderView::geometriesChanged, this, &GenericTable::refreshHeader);
    connect(m_view->horizontalScrollBar(), &QScrollBar::valueChanged, this, &GenericTable::refreshHeader);
    connect(m_view, &QTableView::clicked, this, [this](const QModelIndex& index) {
        if (!index.isValid() || index.column() == 0)
            return;
        const QString column = m_options.columns[index.column() - 1].id;
        if (!m_options.clickableColumns.contains(column))
            return;
        const QRect cell = m_view->visualRect(index);
        emit cellClicked(column, m_model->idAt(index.row()), QRect(m_view->viewport()->mapToGlobal(cell.topLeft()), cell.size()));
    });
    connect(m_view->verticalScrollBar(), &QScrollBar::valueChanged, this, &GenericTable::checkLoadMore);
    connect(m_view, &QWidget::customContextMenuRequested, this, &GenericTable::showRowMenuAt);
    connect(m_view->horizontalHeader(), &QWidget::customContextMenuRequested, this, &GenericTable::showHeaderMenu);
    connect(m_view->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        if (section == 0)
            return;
        if (m_options.filterable) {
            openColumnMenu(m_options.columns[section - 1].id);
            return;
        }
        const QString id = m_options.columns[section - 1].id;
        if (!isColumnSortable(id))
            return;
        const bool ascending = m_model->sortColumn() == id ? !m_model->ascending() : true;
        setSort(id, ascending);
    });
    connect(m_view->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int section, int, int width) {
        if (section == 0)
            placeSelectAll();
        refreshHeader();
        if (m_applyingZoom || section != m_dragSection || section == 0)
            return;
        const QString id = m_options.columns[section - 1].id;
        if (!m_state.resizing)
            startColumnResize(id);
        updateColumnResize(id, width / zoom());
    });
    connect(m_state.sort, &TableSortPreference::changed, this, &GenericTable::applySort);
    connect(m_state.filters, &TableFilterPreference::changed, this, &GenericTable::applyFilters);
    connect(m_state.hiddenColumns, &HiddenColumnsPreference::changed, this, &GenericTable::applyHiddenColumns);
    connect(m_state.columnWidths, &ColumnWidthsPreference::changed, this, &GenericTable::applyZoom);
}

GenericTable::~GenericTable()
{
    // An open column menu goes first: its end clears the table's record of it.
    qDeleteAll(findChildren<QFrame*>(m_options.tableId + u"ColumnMenu"_qs, Qt::FindDirectChildrenOnly));
    m_view->setModel(nullptr);
    // The view's header asks the table for its marks and zoom as it is hidden: a table that is a
    // window is hidden while it is still whole, not by the widget's own destructor.
    if (isWindow())
        hide();
}

void GenericTable::setRows(std::shared_ptr<const GenericTableRows> rows)
{
    m_model->setRows(std::move(rows));
    updateEmptyState();
}

QSet<QString> GenericTable::selectedIds() const
{
    return m_model->selected();
}

void GenericTable::setSelectedIds(const QSet<QString>& ids)
{
    m_model->setSelected(ids);
    updateSelectAll();
}

void GenericTable::toggleSelectAll()
{
    m_state.selectionAnchor.reset();
    QSet<QString> shown;
    bool anySelected = false;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const QString id = m_model->idAt(row);
        if (id.isEmpty())
            continue;
        shown.insert(id);
        anySelected = anySelected || m_model->selected().contains(id);
    }
    if (m_options.ownerSelectsAll) {
        emit selectAllRequested(shown, !anySelected);
        updateSelectAll();
        return;
    }
    QSet<QString> next = m_model->selected();
    if (anySelected)
        next.subtract(shown);
    else
        next.unite(shown);
    publishSelection(std::move(next));
}

void GenericTable::updateSelectAll()
{
    // Ticked while there are selectable shown rows and every one of them is selected.
    bool all = false;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const QString id = m_model->idAt(row);
        if (id.isEmpty())
            continue;
        all = m_model->selected().contains(id);
        if (!all)
            break;
    }
    m_selectAll->setChecked(all);
    m_selectAll->setEnabled(m_model->rowCount() > 0);
}

void GenericTable::placeSelectAll()
{
    const QHeaderView* header = m_view->horizontalHeader();
    const QSize box = m_selectAll->sizeHint();
    const int x = header->sectionViewportPosition(0) + (header->sectionSize(0) - box.width()) / 2;
    m_selectAll->setGeometry(x, (header->height() - box.height()) / 2, box.width(), box.height());
}

void GenericTable::rebuildTop()
{
    delete m_top;
    m_top = m_options.rules->buildTop(shownIds());
    if (m_top)
        m_topHost->layout()->addWidget(m_top);
    m_topHost->setVisible(m_top != nullptr);
}

bool GenericTable::isColumnHidden(const QString& columnId) const
{
    return hiddenColumns().contains(columnId);
}

QSet<QString> GenericTable::hiddenColumns() const
{
    QSet<QString> hidden;
    for (const QString& id : m_state.hiddenColumns->value()) {
        if (columnIndex(id) >= 0)
            hidden.insert(id);
    }
    // A list that names only columns the table no longer has was stored by an older layout of
    // it: its own defaults apply, not "everything shown".
    if (hidden.isEmpty() && !m_state.hiddenColumns->value().isEmpty())
        return m_options.defaultHiddenColumns;
    return hidden;
}

void GenericTable::setColumnHidden(const QString& columnId, bool hidden)
{
    QSet<QString> next = hiddenColumns();
    if (hidden)
        next.insert(columnId);
    else
        next.remove(columnId);
    m_state.hiddenColumns->update(std::move(next));
}

void GenericTable::applyHiddenColumns()
{
    const QSet<QString> hidden = hiddenColumns();
    for (int i = 0; i < m_options.columns.size(); ++i)
        m_view->setColumnHidden(i + 1, hidden.contains(m_options.columns[i].id));
}

void GenericTable::setSort(const QString& columnId, bool ascending)
{
    if (!m_options.sortable)
        return;
    m_state.sort->update(columnId, ascending);
}

TableSort GenericTable::sort() const
{
    return m_state.sort->value();
}

void GenericTable::applySort()
{
    std::optional<QString> column;
    const TableSort& sort = m_state.sort->value();
    if (m_options.sortable && !sort.column.isEmpty() && !m_options.columns.isEmpty())
        column = columnIndex(sort.column) >= 0 ? sort.column : m_options.columns.first().id;
    m_model->sortBy(column, sort.ascending);
    const int section = column ? columnIndex(*column) + 1 : -1;
    m_view->horizontalHeader()->setSortIndicator(section, sort.ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    refreshHeader();
    notifyQuery();
}

void GenericTable::toggleRowSelection(int index, bool ticked)
{
    if (index < 0 || index >= m_model->rowCount() || m_model->idAt(index).isEmpty())
        return;
    QSet<QString> next = m_model->selected();
    const bool shift = (m_pointerModifiers | QGuiApplication::keyboardModifiers()) & Qt::ShiftModifier;
    const int anchor = shift && m_state.selectionAnchor ? *m_state.selectionAnchor : index;
    for (int row = std::min(anchor, index); row <= std::max(anchor, index) && row < m_model->rowCount(); ++row) {
        const QString id = m_model->idAt(row);
        if (id.isEmpty())
            continue;
        if (ticked)
            next.insert(id);
        else
            next.remove(id);
    }
    m_state.selectionAnchor = index;
    publishSelection(std::move(next));
}

void GenericTable::selectAllVisible()
{
    QSet<QString> ids;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        if (const QString id = m_model->idAt(row); !id.isEmpty())
            ids.insert(id);
    }
    if (m_options.ownerSelectsAll) {
        emit selectAllRequested(ids, true);
        return;
    }
    publishSelection(std::move(ids));
}

void GenericTable::publishSelection(QSet<QString> ids)
{
    m_model->setSelected(ids);
    updateSelectAll();
    emit selectionChanged(ids);
}

void GenericTable::setFocusedIndex(int index)
{
    m_state.focusedIndex = index;
    QItemSelectionModel* selection = m_view->selectionModel();
    if (index < 0) {
        selection->clear();
        return;
    }
    int column = 1;
    while (column < m_model->columnCount() && m_view->isColumnHidden(column))
        ++column;
    const QModelIndex cell = m_model->index(index, std::min(column, m_model->columnCount() - 1));
    selection->setCurrentIndex(cell, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_view->scrollTo(cell);
}

bool GenericTable::handleKey(QKeyEvent* event)
{
    const int count = m_model->rowCount();
    if (count == 0)
        return false;
    const int focused = m_state.focusedIndex;
    const bool valid = focused >= 0 && focused < count;
    switch (event->key()) {
    case Qt::Key_Up:
        if (focused > 0 || focused == -1)
            setFocusedIndex(focused == -1 ? count - 1 : focused - 1);
        return true;
    case Qt::Key_Down:
        if (focused < count - 1)
            setFocusedIndex(focused + 1);
        return true;
    case Qt::Key_Home:
        setFocusedIndex(0);
        return true;
    case Qt::Key_End:
        setFocusedIndex(count - 1);
        return true;
    case Qt::Key_Space:
        if (valid && !m_model->idAt(focused).isEmpty()) {
            QSet<QString> next = m_model->selected();
            const QString id = m_model->idAt(focused);
            if (!next.remove(id))
                next.insert(id);
            publishSelection(std::move(next));
        }
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (valid)
            emit rowViewRequested(m_model->idAt(focused));
        return true;
    case Qt::Key_Escape:
        publishSelection({});
        setFocusedIndex(-1);
        return true;
    case Qt::Key_A:
        if (!(event->modifiers() & Qt::ControlModifier))
            return false;
        selectAllVisible();
        return true;
    default:
        return false;
    }
}

void GenericTable::setHighlightedId(const std::optional<QString>& id)
{
    m_model->setHighlight(id, withAlpha(themeOf(this).scheme.primary, 0.16));
}

void GenericTable::setHasMore(bool hasMore)
{
    m_hasMore = hasMore;
}

void GenericTable::setLoadingMore(bool loading)
{
    m_isLoadingMore = loading;
    m_loadingMore->setVisible(loading);
}

void GenericTable::setTotalCount(std::optional<int> total)
{
    m_totalCount = total;
    updateEmptyState();
}

void GenericTable::checkLoadMore()
{
    if (!m_hasMore || m_isLoadingMore)
        return;
    const QScrollBar* bar = m_view->verticalScrollBar();
    if (bar->maximum() - bar->value() <= 200)
        emit loadMoreRequested();
}

void GenericTable::notifyQuery()
{
    if (!m_state.settingsLoaded)
        return;
    const TableSort sort = m_state.sort->value();
    QStringList entries;
    const QHash<QString, QSet<QString>>& filters = columnFilters();
    for (auto it = filters.cbegin(); it != filters.cend(); ++it) {
        QStringList values(it.value().cbegin(), it.value().cend());
        values.sort();
        entries.append(it.key() + u':' + values.join(u'|'));
    }
    entries.sort();
    const QString signature = (QStringList{sort.column, sort.ascending ? u"true"_qs : u"false"_qs} + entries).join(u';');
    if (signature == m_state.querySignature)
        return;
    m_state.querySignature = signature;
    if (m_showingQuery)
        return;
    // After the change has been drawn; not once the table is gone.
    QTimer::singleShot(0, this, [this, filters, sort] { emit queryChanged(filters, sort.column, sort.ascending); });
}

QStringList GenericTable::shownIds() const
{
    QStringList ids;
    for (int i = 0; i < m_model->rowCount(); ++i)
        ids.append(m_model->idAt(i));
    return ids;
}

QCoro::Task<void> GenericTable::loadSettings()
{
    QPointer<GenericTable> self(this);
    m_state.settingsLoadStarted = true;
    auto widths = m_state.columnWidths->ensureLoaded();
    co_await std::move(widths);
    if (!self)
        co_return;
    auto hidden = m_state.hiddenColumns->ensureLoaded();
    co_await std::move(hidden);
    if (!self)
        co_return;
    auto filters = m_state.filters->ensureLoaded();
    co_await std::move(filters);
    if (!self)
        co_return;
    auto sort = m_state.sort->ensureLoaded();
    co_await std::move(sort);
    if (!self)
        co_return;
    auto zoomLoaded = m_zoomStore->waitLoaded();
    co_await std::move(zoomLoaded);
    if (!self)
        co_return;
    m_state.settingsLoaded = true;
    notifyQuery();
}

double GenericTable::columnWidth(const QString& columnId) const
{
    double width = 100;
    if (m_state.resizing && m_state.liveWidths.contains(columnId))
        width = m_state.liveWidths.value(columnId);
    else if (m_state.columnWidths->value().contains(columnId))
        width = m_state.columnWidths->value().value(columnId);
    else if (m_options.defaultColumnWidths.contains(columnId))
        width = m_options.defaultColumnWidths.value(columnId);
    return std::max(width, m_state.resizing && m_state.liveWidths.contains(columnId) ? leastDraggedWidth(columnId) : leastStoredWidth(columnId));
}

double GenericTable::leastDraggedWidth(const QString& columnId) const
{
    return m_options.rules->leastDraggedWidth(columnId).value_or(leastColumnWidth(columnId));
}

double GenericTable::leastStoredWidth(const QString& columnId) const
{
    return m_options.rules->leastStoredWidth(columnId).value_or(leastColumnWidth(columnId));
}

QString GenericTable::columnIdAt(int section) const
{
    return section > 0 && section <= m_options.columns.size() ? m_options.columns[section - 1].id : QString();
}

void GenericTable::refreshHeader()
{
    if (!m_header)
        return;
    m_header->refresh();
}

void GenericTable::startColumnResize(const QString& columnId)
{
    m_state.resizing = true;
    m_state.liveWidths.clear();
    for (const GenericTableColumn& column : m_options.columns)
        m_state.liveWidths.insert(column.id, columnWidth(column.id));
    Q_UNUSED(columnId);
}

void GenericTable::updateColumnResize(const QString& columnId, double width)
{
    if (!m_state.resizing)
        return;
    if (width >= leastDraggedWidth(columnId)) {
        m_state.liveWidths.insert(columnId, width);
        return;
    }
    // Too narrow: the edge stays where it last was allowed.
    m_applyingZoom = true;
    m_view->setColumnWidth(columnIndex(columnId) + 1, int(std::lround(m_state.liveWidths.value(columnId, 100) * zoom())));
    m_applyingZoom = false;
}

void GenericTable::endColumnResize()
{
    if (!m_state.resizing)
        return;
    const QHash<QString, double> live = std::exchange(m_state.liveWidths, {});
    m_state.resizing = false;
    for (auto it = live.cbegin(); it != live.cend(); ++it)
        m_state.columnWidths->setWidth(it.key(), std::max(it.value(), leastStoredWidth(it.key())));
}

bool GenericTable::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view && event->type() == QEvent::KeyPress) {
        if (handleKey(static_cast<QKeyEvent*>(event)))
            return true;
        return QWidget::eventFilter(watched, event);
    }
    if (watched == m_view->viewport()) {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease)
            m_pointerModifiers = static_cast<QMouseEvent*>(event)->modifiers();
        return QWidget::eventFilter(watched, event);
    }
    QHeaderView* header = m_view->horizontalHeader();
    if (watched != header->viewport())
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonPress) {
        // The edge under the pointer: within the grip margin of a section's right side, or of the
        // left side of the next one (as the header itself finds it).
        const int x = static_cast<QMouseEvent*>(event)->position().toPoint().x();
        const int grip = header->style()->pixelMetric(QStyle::PM_HeaderGripMargin, nullptr, header);
        m_dragSection = -1;
        for (int section = 1; section < header->count(); ++section) {
            if (header->isSectionHidden(section))
                continue;
            const int right = header->sectionViewportPosition(section) + header->sectionSize(section);
            if (std::abs(x - right) <= grip)
                m_dragSection = section;
        }
    } else if (event->type() == QEvent::MouseButtonRelease) {
        m_dragSection = -1;
        endColumnResize();
    } else if (event->type() == QEvent::MouseMove) {
        const int section = header->logicalIndexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        if (section != m_hoveredSection) {
            m_hoveredSection = section;
            const QString id = section > 0 ? m_options.columns[section - 1].id : QString();
            if (section > 0 && m_options.filterable && !m_options.dateRangeColumns.contains(id)
                && !m_options.filterOptions.contains(id)) {
                startOwnedTask(this, u"tableFilterPreload"_qs, [this] { return preloadFilterOptions(); });
            }
        }
    } else if (event->type() == QEvent::Leave) {
        m_hoveredSection = -1;
    } else if (event->type() == QEvent::Resize) {
        placeSelectAll();
    }
    return QWidget::eventFilter(watched, event);
}

void GenericTable::showRowMenuAt(const QPoint& position)
{
    const QModelIndex index = m_view->indexAt(position);
    if (index.isValid())
        showRowMenu(m_model->idAt(index.row()), m_view->viewport()->mapToGlobal(position));
}

QMenu* GenericTable::showRowMenu(const QString& rowId, const QPoint& globalPosition)
{
    if (m_options.rules->ownsRowMenu())
        return m_options.rules->rowMenu(rowId, globalPosition);
    const AppStrings& strings = AppStrings::of(this);
    auto* menu = new QMenu(this);
    menu->setObjectName(m_options.tableId + QStringLiteral("RowMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const auto run = [this, rowId](const QString& actionId) {
        if (actionId == u"view")
            emit rowViewRequested(rowId);
        else if (actionId == u"edit")
            emit rowEditRequested(rowId);
        else if (actionId == u"delete")
            emit rowDeleteRequested(rowId);
        else
            emit rowActionTriggered(actionId, rowId);
    };
    const QList<GenericTableRowAction> actions = m_options.rules->rowActions(rowId);
    for (const GenericTableRowAction& action : actions)
        menu->addAction(action.icon, action.text.isEmpty() ? strings(action.label) : action.text, this, [run, id = action.id] { run(id); })
            ->setObjectName(action.id);
    if (!actions.isEmpty())
        menu->addSeparator();
    const AppTheme& theme = themeOf(this);
    const QColor iconColor = theme.scheme.onSurfaceVariant;
    menu->addAction(materialIconOf(materialIcon::visibility, iconColor, 16), strings(kView), this, [run] { run(u"view"_qs); })
        ->setObjectName(u"view"_qs);
    menu->addAction(materialIconOf(materialIcon::edit, iconColor, 16), strings(commonTexts::edit), this, [run] { run(u"edit"_qs); })
        ->setObjectName(u"edit"_qs);
    QAction* remove = addColouredMenuEntry(menu, materialIconOf(materialIcon::deleteBin, theme.scheme.error, 16), strings(commonTexts::deleteText),
        theme.scheme.error, u"rowMenuDelete"_qs);
    remove->setObjectName(u"delete"_qs);
    connect(remove, &QAction::triggered, this, [run] { run(u"delete"_qs); });
    // Opens to the right of the pointer while a menu of 150 px fits, else to its left.
    const QWidget* window = this->window();
    const QPoint inWindow = window->mapFromGlobal(globalPosition);
    menu->popup(window->mapToGlobal(dataTableRowMenuPosition(inWindow, window->size())));
    return menu;
}

QAction* addColouredMenuEntry(QMenu* menu, const QIcon& icon, const QString& text, const QColor& colour, const QString& buttonName)
{
    auto* action = new QWidgetAction(menu);
    action->setText(text);
    action->setIcon(icon);
    auto* button = new QPushButton(icon, text);
    button->setObjectName(buttonName);
    button->setFlat(true);
    button->setStyleSheet(u"QPushButton { color: %1; text-align: left; padding: 6px 12px; border: none; }"_qs.arg(cssColor(colour)));
    action->setDefaultWidget(button);
    QObject::connect(button, &QPushButton::clicked, action, &QAction::trigger);
    QObject::connect(action, &QAction::triggered, menu, &QWidget::close);
    menu->addAction(action);
    return action;
}

void GenericTable::showHeaderMenu(const QPoint& position)
{
    const AppStrings& strings = AppStrings::of(this);
    auto* menu = new QMenu(this);
    menu->setObjectName(m_options.tableId + QStringLiteral("ColumnsMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addSection(strings(kColumns));
    for (const GenericTableColumn& column : m_options.columns) {
        QAction* action = menu->addAction(strings(column.label));
        action->setCheckable(true);
        action->setChecked(!isColumnHidden(column.id));
        connect(action, &QAction::toggled, this, [this, id = column.id](bool shown) { setColumnHidden(id, !shown); });
    }
    menu->popup(m_view->horizontalHeader()->mapToGlobal(position));
}

void GenericTable::updateEmptyState()
{
    const bool empty = m_model->rowCount() == 0;
    m_empty->setVisible(empty);
    if (empty)
        m_empty->raise();
    m_filterBar->setVisible(!columnFilters().isEmpty());
    m_filterText->setText(
        AppStrings::of(this)(m_options.filterBarText.value_or(kFiltered)).arg(m_model->rowCount()).arg(m_totalCount.value_or(m_model->totalCount())));
}

void GenericTable::retranslate()
{
    const AppStrings& strings = AppStrings::of(this);
    m_empty->setText(strings(m_options.emptyText.value_or(kNoMatches)));
    m_clearFilters->setText(strings(commonTexts::clearAllFilters));
    m_model->setLanguage(strings.language());
    m_model->setFilterIcon(materialIconOf(materialIcon::filterList, themeOf(this).scheme.primary, 16));
    updateEmptyState();
}

int GenericTable::columnIndex(const QString& columnId) const
{
    for (int i = 0; i < m_options.columns.size(); ++i) {
        if (m_options.columns[i].id == columnId)
            return i;
    }
    return -1;
}

void GenericTable::setColumnFilter(const QString& columnId, const QSet<QString>& values)
{
    m_state.filters->setColumnFilter(columnId, values);
}

const QHash<QString, QSet<QString>>& GenericTable::columnFilters() const
{
    return m_state.filters->value();
}

void GenericTable::clearColumnFilters()
{
    m_state.filters->clearAll();
}

void GenericTable::showQuery(const QHash<QString, QSet<QString>>& filters, const QString& sortColumn, bool ascending)
{
    m_showingQuery = true;
    if (columnFilters() != filters) {
        m_state.filters->clearAll();
        for (auto it = filters.cbegin(); it != filters.cend(); ++it)
            m_state.filters->setColumnFilter(it.key(), it.value());
    }
    const TableSort current = m_state.sort->value();
    if (current.column != sortColumn || current.ascending != ascending)
        m_state.sort->update(sortColumn, ascending);
    // The signature is what was shown even before the settings were read.
    const bool loaded = m_state.settingsLoaded;
    m_state.settingsLoaded = true;
    notifyQuery();
    m_state.settingsLoaded = loaded;
    m_showingQuery = false;
}

void GenericTable::applyFilters()
{
    const QHash<QString, QSet<QString>>& filters = columnFilters();
    std::function<bool(int)> passes;
    if (!filters.isEmpty()) {
        GenericTableModel* model = m_model.get();
        // The date ranges, by column: the first range value of each date column's filter.
        QHash<QString, DateRangeFilter> ranges;
        for (const QString& column : m_options.dateRangeColumns) {
            QSet<QString> values;
            for (const QString& value : filters.value(column)) {
                if (value.startsWith(QLatin1String(dateRangeFilterPrefix)))
                    values.insert(value);
            }
            if (!values.isEmpty())
                ranges.insert(column, dateRangeOfFilterValues(values));
        }
        const auto inRanges = [model, ranges](int row) {
            for (auto it = ranges.cbegin(); it != ranges.cend(); ++it) {
                const QString value = model->sortKeyAt(row, it.key());
                QDateTime dateTime = QDateTime::fromString(value, Qt::ISODateWithMs);
                const QDate date = dateTime.isValid() ? dateTime.date() : QDate::fromString(value, Qt::ISODate);
                if (!date.isValid() || (it->first && date < *it->first) || (it->second && date > *it->second))
                    return false;
            }
            return true;
        };
        passes = [inRanges, model, filters, rules = m_options.rules, dateColumns = m_options.dateRangeColumns](int row) {
            if (!inRanges(row))
                return false;
            if (const std::optional<bool> own = rules->rowPasses(row, filters))
                return *own;
            for (auto it = filters.cbegin(); it != filters.cend(); ++it) {
                if (!dateColumns.contains(it.key()) && !it.value().contains(model->textAt(row, it.key())))
                    return false;
            }
            return true;
        };
    }
    const QList<QString> keys = filters.keys();
    m_model->setFilter(std::move(passes), QSet<QString>(keys.begin(), keys.end()));
    refreshHeader();
    updateEmptyState();
    notifyQuery();
}

ColumnFilterMenu* GenericTable::openColumnMenu(const QString& columnId)
{
    const int index = columnIndex(columnId);
    if (!m_options.filterable || index < 0 || m_state.openingFilterColumn)
        return nullptr;
    const AppStrings& strings = AppStrings::of(this);
    m_state.openingFilterColumn = columnId;
    auto* popup = new QFrame(this, Qt::Popup);
    connect(popup, &QObject::destroyed, this, [this] { m_state.openingFilterColumn.reset(); });
    popup->setObjectName(m_options.tableId + QStringLiteral("ColumnMenu"));
    popup->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(popup);
    layout->setContentsMargins(0, 0, 0, 0);
    ColumnFilterMenu::Options options;
    if (m_options.filterOptions.contains(columnId)) {
        options.model.options = m_options.filterOptions.value(columnId);
    } else if (m_options.rules->preloadsFilterOptions()) {
        options.optionsLoader = [this, columnId] { return loadColumnOptions(columnId); };
    } else {
        options.model.options = m_model->columnValues(columnId);
    }
    options.model.selectedValues = columnFilters().value(columnId);
    options.model.labelOf = [rules = m_options.rules, columnId](const QString& value) { return rules->filterValueLabel(columnId, value); };
    if (m_options.rules->ordersFilterValues(columnId)) {
        options.model.compareValues = [rules = m_options.rules, columnId](const QString& a, const QString& b) {
            return rules->compareFilterValues(columnId, a, b);
        };
    }
    options.onApply = [this, columnId](QSet<QString> values) { setColumnFilter(columnId, values); };
    options.showSort = isColumnSortable(columnId);
    options.sortedByThisColumn = m_model->sortColumn() == columnId;
    options.sortAscending = m_model->ascending();
    options.onSort = [this, columnId](bool ascending) {
        setSort(columnId, ascending);
    };
    options.applyLabel = strings(commonTexts::apply);
    auto* menu = new ColumnFilterMenu(std::move(options), popup);
    layout->addWidget(menu);
    connect(menu, &ColumnFilterMenu::closed, popup, &QWidget::close);
    QHeaderView* header = m_view->horizontalHeader();
    const QPoint below(header->sectionViewportPosition(index + 1), header->height());
    popup->move(header->mapToGlobal(below));
    popup->show();
    return menu;
}

bool GenericTable::isColumnSortable(const QString& columnId) const
{
    if (!m_options.sortable)
        return false;
    return m_options.rules->isColumnSortable(columnId).value_or(true);
}

void GenericTable::setFilterOptions(QHash<QString, QStringList> options)
{
    m_options.filterOptions = std::move(options);
}

QCoro::Task<QStringList> GenericTable::loadColumnOptions(QString columnId)
{
    QPointer<GenericTable> self(this);
    m_loadingColumns.insert(columnId);
    refreshHeader();
    auto preload = m_options.rules->preloadFilterOptions();
    try {
        co_await std::move(preload);
    } catch (...) {
        if (self) {
            m_loadingColumns.remove(columnId);
            refreshHeader();
        }
        throw;
    }
    if (self) {
        m_loadingColumns.remove(columnId);
        refreshHeader();
    }
    if (!self || !m_options.filterOptions.contains(columnId))
        throw std::runtime_error(("Missing complete options for " + columnId).toStdString());
    co_return m_options.filterOptions.value(columnId);
}

QCoro::Task<void> GenericTable::preloadFilterOptions()
{
    if (m_state.preloadDone || !m_options.rules->preloadsFilterOptions())
        co_return;
    QPointer<GenericTable> self(this);
    m_state.preloadDone = true;
    try {
        auto preload = m_options.rules->preloadFilterOptions();
        co_await std::move(preload);
    } catch (const std::exception& error) {
        qDebug().noquote() << u"Table filter preload failed: "_qs + QString::fromLatin1(typeid(error).name());
        if (self)
            m_state.preloadDone = false;
    }
}

void GenericTable::setZoom(double zoom, bool store)
{
    if (store && (!m_options.zoomKey.isEmpty() || m_options.holders.zoom))
        m_zoomStore->setZoom(zoom);
    else
        m_zoomStore->previewZoom(zoom);
}

void GenericTable::applyZoom()
{
    m_applyingZoom = true;
    if (std::abs(zoom() - 1.0) < 0.001) {
        m_view->setFont(QFont()); // follows the screen's font again
    } else {
        QFont scaled = font();
        if (scaled.pixelSize() > 0)
            scaled.setPixelSize(std::max(1, int(std::lround(scaled.pixelSize() * zoom()))));
        else
            scaled.setPointSizeF(scaled.pointSizeF() * zoom());
        m_view->setFont(scaled);
    }
    m_view->verticalHeader()->setDefaultSectionSize(int(std::lround(m_options.rowHeight * zoom())));
    for (int i = 0; i < m_options.columns.size(); ++i) {
        m_view->setColumnWidth(i + 1, int(std::lround(columnWidth(m_options.columns[i].id) * zoom())));
    }
    if (m_zoomControl)
        m_zoomControl->setZoom(zoom());
    m_applyingZoom = false;
}

void GenericTable::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    if (event->type() == QEvent::FontChange && !m_applyingZoom && std::abs(zoom() - 1.0) >= 0.001)
        applyZoom();
    QWidget::changeEvent(event);
}

} // namespace quorvane
