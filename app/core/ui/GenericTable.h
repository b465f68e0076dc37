#pragma once

#include "core/runtime/PreferenceStore.h"
#include "core/runtime/TextPair.h"
#include "core/ui/TableColumnPreferences.h"
#include "core/ui/TableSettings.h"
#include "core/ui/TableSortFilterPreferences.h"

#include <QFont>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QRectF>
#include <QIcon>
#include <QHash>
#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class QAction;
class QKeyEvent;
class QCheckBox;
class QLabel;
class QMenu;
class QPushButton;
class QTableView;

namespace quorvane {

class ColumnFilterMenu;
class GenericTableModel;
class TableZoomControl;

// What one shown table keeps beside its rows. The keyboard focus is the view's own; the header
// and the body scroll together as one view, so there are no separate scroll positions.
struct GenericTableState {
    // Index into the shown rows of the keyboard-focused row (the view's current row); -1: none.
    int focusedIndex = -1;
    // The shown row whose check box was used last: where a Shift range starts.
    std::optional<int> selectionAnchor;
    // Widths at zoom 1.0 while a column's edge is dragged; stored when the drag ends.
    QHash<QString, double> liveWidths;
    bool resizing = false;
    // The last filters and sort passed to the query listener.
    QString querySignature;
    bool settingsLoadStarted = false;
    bool settingsLoaded = false;
    // The column whose filter menu is open.
    std::optional<QString> openingFilterColumn;
    // Set when a preload of the filter options starts; cleared again only when it fails.
    bool preloadDone = false;
    // The table's settings under its table id.
    TableFilterPreference* filters = nullptr;
    TableSortPreference* sort = nullptr;
    HiddenColumnsPreference* hiddenColumns = nullptr;
    ColumnWidthsPreference* columnWidths = nullptr;
};

// An entry of a row's menu, above View, Edit and Delete.
struct GenericTableRowAction {
    QString id;
    TextPair label;
    // A label made for the row (a count in it) instead of `label`, and the entry's icon.
    QString text{};
    QIcon icon{};
};

struct GenericTableColumn {
    QString id;
    TextPair label;
    Qt::Alignment alignment = Qt::AlignLeft;
};

// The rows a table shows, by index: identity, the text of a cell, and the sort key of a cell
// (the text unless a subclass gives its own). The rest is what a table may add: the colour of a
// cell's text, its own order of rows, a second line and a row's own background.
class GenericTableRows {
public:
    virtual ~GenericTableRows() = default;
    virtual int count() const = 0;
    virtual QString id(int row) const = 0;
    virtual QString text(int row, const QString& columnId) const = 0;
    virtual QString sortKey(int row, const QString& columnId) const { return text(row, columnId); }
    // Invalid: the table's text colour.
    virtual QColor textColor(int, const QString&) const { return {}; }
    // Whether compare() orders the rows by the column, in place of comparing sort keys.
    virtual bool ordersBy(const QString&) const { return false; }
    // The order of two rows by a column (negative: a first).
    virtual int compare(int, int, const QString&) const { return 0; }
    // A second, smaller line under a cell's text (empty: one line).
    virtual QString secondLine(int, const QString&) const { return {}; }
    // A row's own background (a note's tint), under the selection and highlight; invalid: the
    // table's stripes.
    virtual QColor background(int) const { return {}; }
};

// What an owner adds to a table's own behaviour. Each answer the base gives keeps the table's
// own, as each entry says; an owner overrides what it decides itself.
class GenericTableRules {
public:
    virtual ~GenericTableRules() = default;
    // Whether a row passes the column filters (column id to allowed texts); none: each filtered
    // column's text is one of its allowed texts. Date-range columns are applied before.
    virtual std::optional<bool> rowPasses(int row, const QHash<QString, QSet<QString>>& filters) const;
    // Whether the column offers sorting in its menu and on a header click (none: it does).
    virtual std::optional<bool> isColumnSortable(const QString& columnId) const;
    // Whether preloadFilterOptions() fills the option lists (setFilterOptions), which the table
    // then asks for once the pointer enters a header cell of a column without a list or its menu
    // opens; otherwise a column without a list offers the texts of the rows given.
    virtual bool preloadsFilterOptions() const;
    virtual QCoro::Task<void> preloadFilterOptions();
    // Entries at the top of a row's menu; one other than "view", "edit" and "delete" comes out as
    // rowActionTriggered with the row's id.
    virtual QList<GenericTableRowAction> rowActions(const QString& rowId) const;
    // A widget above the header, made anew for each change of the shown rows (their ids in the
    // order shown); none: nothing there.
    virtual QWidget* buildTop(const QStringList& shownIds);
    // The least width of a column while its edge is dragged and the least width stored (none:
    // status 75, actions 80, any other 50 for both).
    virtual std::optional<double> leastDraggedWidth(const QString& columnId) const;
    virtual std::optional<double> leastStoredWidth(const QString& columnId) const;
    // Whether rowMenu() replaces the row's menu (View, Edit, Delete and the entries above): it
    // opens the owner's own at the pointer and returns it.
    virtual bool ownsRowMenu() const;
    virtual QMenu* rowMenu(const QString& rowId, const QPoint& globalPosition);
    // The label of a column's value in its filter menu (the value itself), and whether
    // compareFilterValues orders them there (otherwise they go by text).
    virtual QString filterValueLabel(const QString& columnId, const QString& value) const;
    virtual bool ordersFilterValues(const QString& columnId) const;
    virtual int compareFilterValues(const QString& columnId, const QString& a, const QString& b) const;
};

// The settings holders a table reads and writes; any left out the table makes itself under its
// table id ("<tableId>_sort", "_filters", "_column_widths", "_column_visibility"). Holders
// given stay their owner's.
struct GenericTableHolders {
    TableSortPreference* sort = nullptr;
    TableFilterPreference* filters = nullptr;
    ColumnWidthsPreference* widths = nullptr;
    HiddenColumnsPreference* hiddenColumns = nullptr;
    TableZoomController* zoom = nullptr;
};

// Where the pieces of a column heading go, in the heading's own coordinates: the heading area
// with its padding, the indicators right after the label (or pushed to the right end when the
// label does not fit) and the resize handle at the right edge.
struct TableHeaderCellLayout {
    std::optional<QRectF> label;
    std::optional<QRectF> filter;
    std::optional<QRectF> sort;
    std::optional<QRectF> loading;
    QRectF handle;
    // The bar drawn in the middle of the handle.
    QRectF handleBar;
};
// The label is shown only when more than 30 px remain after 18 x scale per indicator; its width
// is what the text needs (`labelWidth`), at most what remains.
TableHeaderCellLayout tableHeaderCellLayout(double width, double height, double scale, bool filtered, bool sorted,
    bool loading, bool thinHandle, double labelWidth, Qt::Alignment alignment = Qt::AlignLeft);

// What a table's model may answer for each cell, beside the display roles: whether its row is
// selected (the start bar) or highlighted (the outline), the row's own tint, and a second line.
namespace tableRowRoles {
inline constexpr int selected = Qt::UserRole + 2;
inline constexpr int highlighted = Qt::UserRole + 3;
inline constexpr int background = Qt::UserRole + 4;
inline constexpr int secondLine = Qt::UserRole + 5;
} // namespace tableRowRoles

// The rows of a data table: the selection colour with its bar at the start, the highlight with
// its outline, a row's own tint, the stripes of odd rows or a divider under each, and cells of two
// lines (the second smaller, in the secondary colour).
class TableRowDelegate : public QStyledItemDelegate {
public:
    struct Look {
        bool showRowDividers = false;
        QColor stripeColor; // invalid: the primary colour at about 5 %
        // Off where the model paints its own backgrounds (its BackgroundRole).
        bool paintBackgrounds = true;
        const QWidget* themeSource = nullptr;
        // The side padding of two-line cells (none: where the style puts one-line text).
        std::function<double()> horizontalPadding;
    };
    explicit TableRowDelegate(Look look, QObject* parent = nullptr);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    static int lastShownColumn(const QWidget* widget);
    Look m_look;
};

// One heading as a table's header draws it.
struct TableHeaderMark {
    QString columnId;
    QString label;
    Qt::Alignment alignment = Qt::AlignLeft;
    bool filtered = false;
    bool sorted = false;
    bool ascending = true;
    bool loading = false;
};

// The header of a data table: each heading's label with its filter, sort and loading marks placed
// by the space rule, in the primary colour while any shows, and the resize handle's bar; a column
// being read shows a spinner keyed "table-filter-loading-<column id>". A section without a mark
// (the check boxes) is drawn as the plain header draws it.
class TableHeaderView : public QHeaderView {
public:
    struct Marks {
        std::function<std::optional<TableHeaderMark>(int section)> mark;
        std::function<double()> scale;
        bool thinHandle = false;
        // Whether a section without a mark shows its model text (else only its background).
        bool paintUnmarked = true;
    };
    explicit TableHeaderView(Marks marks, QWidget* parent = nullptr);
    // Redraws the marks and places the spinners after the marks changed.
    void refresh();
    std::optional<TableHeaderCellLayout> layoutOf(int section) const;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    QSize sizeHint() const override;

private:
    double scale() const;
    Marks m_marks;
    QHash<QString, QWidget*> m_spinners;
};

// Adds an entry drawn in `colour` (a menu draws every entry's text in one colour, so the entry is a
// flat button of its own, named `buttonName`); choosing it triggers the returned action and closes
// the menu.
QAction* addColouredMenuEntry(QMenu* menu, const QIcon& icon, const QString& text, const QColor& colour, const QString& buttonName);

// Where a row's menu opens for a pointer at `pointer` in a window of `window`: to the right of the
// pointer when a 150 px menu fits 20 px before the right edge, else to its left.
QPoint dataTableRowMenuPosition(const QPoint& pointer, const QSize& window);

// The shared table of the desktop lists: a selection check box per row (Shift ticks or clears the
// rows from the box used last), resizable and hideable
// columns (widths and hidden columns kept by their holders under the table id, starting from the
// given defaults), sorting by a header click (kept under "<tableId>_sort" when asked, with the
// column filters under "<tableId>_filters"), a row menu
// with View, Edit and Delete, and "No items match the current filters" when no row is left. A
// filterable table opens a column's menu on a header click instead: its values to tick (and the
// sort when sortable), with a bar that counts what the filters leave. A zoomable one has the zoom
// bar under it. The keyboard moves the focused row (arrows, Home, End), ticks it (Space), opens it
// (Enter), clears the selection (Escape) and selects every shown row (Ctrl+A). An owner that reads
// its rows page by page hears when the user scrolls near the end; one that filters and sorts on
// the backend hears every change of the filters and sort once the stored settings are read.
class GenericTable : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString tableId;
        QList<GenericTableColumn> columns;
        QHash<QString, int> defaultColumnWidths;
        QSet<QString> defaultHiddenColumns;
        bool sortable = true;
        // None: the first column's.
        std::optional<QString> defaultSortColumn;
        // Whether the sort and the column filters are read from and kept in the preferences;
        // otherwise they last as long as the table.
        bool persistSortAndFilters = false;
        PreferenceStoreFactory preferences;
        bool filterable = false;
        // Columns whose filter is a date range ("range:<from>:<to>", dates as yyyy-MM-dd, an empty
        // side open): the table applies it to the column's sort key (else its text) read as a date
        // or date-time; a row whose value is no date is left out. rowPasses sees the whole map.
        QStringList dateRangeColumns;
        // The complete option lists of the column filter menus, by column id; a column without
        // an entry offers the texts of the rows given.
        QHash<QString, QStringList> filterOptions;
        // When set, the select-all box and Ctrl+A hand the shown rows' ids out as
        // selectAllRequested (select: add them) instead of changing the selection themselves.
        bool ownerSelectsAll = false;
        // The owner's part; none: the table's own behaviour throughout.
        std::shared_ptr<GenericTableRules> rules;
        // The zoom bar; the zoom is kept under this preference key (none: no zoom).
        QString zoomKey;
        // At zoom 1.0; taller rows for cells drawn on more than one line.
        int rowHeight = 30;
        // What the table says when filters leave no row (none: "No items match the current
        // filters"), and its filter bar with %1 the shown and %2 the total count (none:
        // "Filtered: showing %1 of %2 items"), each in both languages.
        std::optional<TextPair> emptyText;
        std::optional<TextPair> filterBarText;
        GenericTableHolders holders;
        // A 1 px line under each row instead of the stripes; the stripe colour of odd rows
        // (invalid: the surface tint at about 5 %).
        bool showRowDividers = false;
        QColor stripeColor;
        // A click on a cell of these columns comes out as cellClicked (the status cell opens its
        // menu) and does not open the row.
        QStringList clickableColumns;
        // The header's resize handle drawn as a thin bar.
        bool thinResizeHandle = false;
    };

    // Every cell answers its row's id under this role, so a delegate can draw the row's own data.
    static constexpr int rowIdRole = Qt::UserRole + 1;

    explicit GenericTable(Options options, QWidget* parent = nullptr);
    ~GenericTable() override;

    void setRows(std::shared_ptr<const GenericTableRows> rows);
    QSet<QString> selectedIds() const;
    void setSelectedIds(const QSet<QString>& ids);
    bool isColumnHidden(const QString& columnId) const;
    void setColumnHidden(const QString& columnId, bool hidden);
    // Sorts by the column (a table that does not sort ignores it) and keeps the sort in its holder;
    // an empty id: the given order.
    void setSort(const QString& columnId, bool ascending = true);
    TableSort sort() const;
    // The width at zoom 1.0: while its edge is dragged the live one, else the stored one, else the
    // default, else 100; never below the column's least width.
    double columnWidth(const QString& columnId) const;
    const GenericTableState& state() const { return m_state; }
    // The row ids in the order shown.
    QStringList shownIds() const;
    // A row drawn highlighted besides the focused one (the one open beside the table).
    void setHighlightedId(const std::optional<QString>& id);
    // Paging: whether the owner has more rows, and whether it is reading them (a busy row shows
    // at the end meanwhile).
    void setHasMore(bool hasMore);
    bool hasMore() const { return m_hasMore; }
    void setLoadingMore(bool loading);
    bool isLoadingMore() const { return m_isLoadingMore; }
    // What the filter bar counts the shown rows against (none: the rows given).
    void setTotalCount(std::optional<int> total);

    // The select-all box: with any shown row selected, clears the shown rows, else selects them.
    void toggleSelectAll();
    void setFilterOptions(QHash<QString, QStringList> options);
    const QHash<QString, QStringList>& filterOptions() const { return m_options.filterOptions; }
    // Asks the owner for the option lists unless a request already started or succeeded.
    QCoro::Task<void> preloadFilterOptions();
    // Whether the column offers sorting.
    bool isColumnSortable(const QString& columnId) const;
    // The rows' menu, for tests.
    QMenu* showRowMenu(const QString& rowId, const QPoint& globalPosition);

    // An empty set removes the column's filter.
    void setColumnFilter(const QString& columnId, const QSet<QString>& values);
    void clearColumnFilters();
    // Shows filters and a sort that the owner holds (its query) as the table's own, without
    // passing them back to the query listener.
    void showQuery(const QHash<QString, QSet<QString>>& filters, const QString& sortColumn, bool ascending);
    const QHash<QString, QSet<QString>>& columnFilters() const;
    // Opens the column's menu under its header (a filterable table only, while no other menu of it
    // is open); the menu, for tests.
    ColumnFilterMenu* openColumnMenu(const QString& columnId);
    double zoom() const { return m_zoomStore->zoom(); }
    // Limited to 60 % ... 120 %; stored when asked and the table has a zoom key.
    void setZoom(double zoom, bool store = true);
    QTableView* view() const { return m_view; }
    // Whether the column's filter values are being read for its menu (the heading's spinner).
    bool isColumnLoading(const QString& columnId) const { return m_loadingColumns.contains(columnId); }
    // A shown column's id by its section in the view (none for the check boxes).
    QString columnIdAt(int section) const;

    // Reads the stored widths, hidden columns, filters and sort; failures leave the defaults. A table with
    // preferences stores nothing before this has run: the first layout resizes its columns, and
    // storing that would replace what the user kept with the defaults.
    QCoro::Task<void> loadSettings();

signals:
    void selectionChanged(const QSet<QString>& ids);
    void rowViewRequested(const QString& id);
    void rowEditRequested(const QString& id);
    void rowDeleteRequested(const QString& id);
    // The user scrolled within 200 pixels of the end while the owner has more and is not loading.
    void loadMoreRequested();
    // Every change of the column filters or the sort (a sort column that is empty: none), after
    // the stored settings were read; the same filters and sort again are not passed on.
    void queryChanged(const QHash<QString, QSet<QString>>& filters, const QString& sortColumn, bool ascending);
    // With ownerSelectsAll: the shown rows' ids, to add (select) or to take out.
    void selectAllRequested(const QSet<QString>& ids, bool select);
    // A row menu entry of the owner's rowActions.
    void rowActionTriggered(const QString& actionId, const QString& rowId);
    // A cell of a clickable column; the rectangle is the cell's, in global coordinates.
    void cellClicked(const QString& columnId, const QString& rowId, const QRect& cell);

protected:
    void changeEvent(QEvent* event) override;

private:
    // The constructor's parts, in the order it calls them.
    void makeStateHolders();
    void buildFilterBar();
    void buildView();
    void buildLoadingMore();
    void connectViewAndState();
    // A row's check box: with Shift after an earlier box, every row from that one to this one.
    void toggleRowSelection(int index, bool ticked);
    void selectAllVisible();
    void setFocusedIndex(int index);
    bool handleKey(QKeyEvent* event);
    void publishSelection(QSet<QString> ids);
    void checkLoadMore();
    void notifyQuery();
    void retranslate();
    void showRowMenuAt(const QPoint& position);
    void updateSelectAll();
    // The preload run for a column's menu; fails when it leaves the column without a list.
    QCoro::Task<QStringList> loadColumnOptions(QString columnId);
    void placeSelectAll();
    void rebuildTop();
    void showHeaderMenu(const QPoint& position);
    void applySort();
    void applyHiddenColumns();
    QSet<QString> hiddenColumns() const;
    // A drag of a column's edge in the header: its width follows the pointer while it is not
    // below the column's least width, and is stored when the button is released.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void startColumnResize(const QString& columnId);
    void updateColumnResize(const QString& columnId, double width);
    void endColumnResize();
    void updateEmptyState();
    void applyFilters();
    void applyZoom();
    int columnIndex(const QString& columnId) const;
    double leastDraggedWidth(const QString& columnId) const;
    double leastStoredWidth(const QString& columnId) const;
    // Redraws the headings' marks and places their spinners.
    void refreshHeader();

    Options m_options;
    TableHeaderView* m_header = nullptr;
    QTableView* m_view = nullptr;
    QLabel* m_empty = nullptr;
    QWidget* m_filterBar = nullptr;
    QLabel* m_filterText = nullptr;
    QPushButton* m_clearFilters = nullptr;
    TableZoomControl* m_zoomControl = nullptr;
    std::unique_ptr<GenericTableModel> m_model;
    GenericTableState m_state;
    // The section whose edge the pointer pressed in the header.
    int m_dragSection = -1;
    // The modifiers of the last pointer event on the rows (Shift on a check box).
    Qt::KeyboardModifiers m_pointerModifiers;
    QWidget* m_loadingMore = nullptr;
    QCheckBox* m_selectAll = nullptr;
    QWidget* m_topHost = nullptr;
    QWidget* m_top = nullptr;
    int m_hoveredSection = -1;
    bool m_hasMore = false;
    bool m_isLoadingMore = false;
    std::optional<int> m_totalCount;
    TableZoomController* m_zoomStore = nullptr;
    bool m_applyingZoom = false;
    bool m_showingQuery = false;
    QSet<QString> m_loadingColumns;
};

} // namespace quorvane
