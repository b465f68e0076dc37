#pragma once

#include "core/runtime/PreferenceStore.h"
#include "core/ui/GenericTableRows.h"
#include "core/ui/GenericTableRules.h"
#include "core/runtime/TextPair.h"
#include "core/ui/TableColumnPreferences.h"
#include "core/ui/TableSettings.h"
#include "core/ui/TableSortFilterPreferences.h"
#include "core/ui/TableHeaderView.h"
#include "core/ui/TableRowDelegate.h"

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
    // The width of the check boxes' column at zoom 1.0, its header's select-all box included.
    static constexpr int kCheckColumnWidth = 48;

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
