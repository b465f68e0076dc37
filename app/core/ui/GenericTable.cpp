/*
 * Assembles a table from its options and keeps the view, the model and the stored settings in
 * step. The constructor makes the settings holders first, then the model and the widgets, and
 * connects signals once both ends exist. From there a change in a holder comes back as its signal
 * and is applied to the view, while a reset of the model refreshes what depends on the shown rows.
 * Stored values arrive later, through loadSettings, which ends by announcing the query.
 */
#include "core/ui/GenericTable.h"

#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/GenericTableModel.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ProgressIndicators.h"
#include "core/ui/TableZoom.h"
#include "core/ui/ThemeAccess.h"
#include "core/util/TableZoomGesture.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTableView>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

namespace quorvane {

namespace {
constexpr TextPair kNoMatches{"No items match the current filters", "Няма елементи, отговарящи на филтрите"};
constexpr TextPair kFiltered{"Filtered: showing %1 of %2 items", "Филтрирани: показва %1 от %2 елемента"};
} // namespace

GenericTable::GenericTable(Options options, QWidget* parent)
    : QWidget(parent), m_options(std::move(options))
{
    // The rules are called without a null check later (rebuildTop), so a table without an owner's
    // part gets the default ones.
    if (!m_options.rules)
        m_options.rules = std::make_shared<GenericTableRules>();
    setObjectName(m_options.tableId);
    // Has to come before the widgets: zoom() reads through m_zoomStore, which is null until this
    // has run, and the gesture region and the zoom bar below both use it.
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
    // The label covers the view, so without this it would take the clicks and the wheel meant for
    // the table beneath it.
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
    // Needs buildView to have run: the selection model it connects to is the one the view made in
    // setModel, and a later setModel would bring a new one without these connections.
    connectViewAndState();
    if (!m_options.zoomKey.isEmpty() || m_options.holders.zoom) {
        m_zoomControl = new TableZoomControl(zoom());
        connect(m_zoomControl, &TableZoomControl::zoomRequested, this, [this](double zoom) { setZoom(zoom); });
        m_zoomControl->setObjectName(m_options.tableId + QStringLiteral("Zoom"));
        outer->addWidget(m_zoomControl);
    }
    // Holders given by the owner may have held their values before the signals were connected, so
    // their state is applied once by hand instead of waiting for a change.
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
    // No default means the first column, and a table without columns gets an empty id, the given
    // order. The argument of value_or is worked out even when a default is set, so the check
    // before first() is needed in either case.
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
    // Called for a section whenever the header wants its look, so it reads the current filters,
    // sort and language instead of keeping copies. Section 0, the check boxes', has an empty id,
    // which columnIndex answers with -1, and so gets no mark.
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
    // Installed before the settings below, which reach it through horizontalHeader(); a header put
    // in after them would start without them.
    m_view->setHorizontalHeader(m_header);
    m_view->setModel(m_model.get());
    TableRowDelegate::Look look;
    look.showRowDividers = m_options.showRowDividers;
    look.stripeColor = m_options.stripeColor;
    look.themeSource = this;
    m_view->setItemDelegate(new TableRowDelegate(std::move(look), this));
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The view's own selection is one row, the focused one. The ticked rows are a separate set,
    // changed through the model's onCheck, so many can be ticked while one has the focus.
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    // The delegate draws the stripes (or the dividers) under the selection and highlight.
    m_view->setAlternatingRowColors(false);
    m_view->setShowGrid(false);
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    m_view->verticalHeader()->hide();
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Both are watched because Qt sends keys to the view itself but mouse events to its viewport.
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
    // A child of the header's viewport in no layout, so nothing but placeSelectAll positions it.
    m_selectAll = new QCheckBox(m_view->horizontalHeader()->viewport());
    m_selectAll->setObjectName(m_options.tableId + u"SelectAll"_qs);
    // Connected to clicked and not toggled: setChecked emits no clicked, so code that updates the
    // box to match the selection does not change the selection in turn.
    connect(m_selectAll, &QCheckBox::clicked, this, [this] { toggleSelectAll(); });
    // Works only after setModel, as a header without sections ignores the width.
    m_view->setColumnWidth(0, kCheckColumnWidth);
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
    // Keeps focusedIndex equal to the view's current row, whether the mouse, the keyboard or code
    // moved it.
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
        [this](const QModelIndex& current) { m_state.focusedIndex = current.isValid() ? current.row() : -1; });
    // A reset forgets the view's current row; the focused index stays while it is a shown row.
    connect(m_model.get(), &QAbstractItemModel::modelReset, this, [this] {
        // The selection model resets without a signal, so focusedIndex still holds the old row
        // here. With 7 focused, a reset to 20 rows focuses row 7 again, and one to 5 rows gives
        // -1. It is a position and not an id, so after a new sort it may be another row.
        setFocusedIndex(m_state.focusedIndex < m_model->rowCount() ? m_state.focusedIndex : -1);
        updateSelectAll();
        rebuildTop();
    });
    // The box does not move with the sections by itself, so both a changed header geometry and a
    // sideways scroll have to place it again.
    connect(m_view->horizontalHeader(), &QHeaderView::geometriesChanged, this, &GenericTable::placeSelectAll);
    connect(m_view->horizontalScrollBar(), &QScrollBar::valueChanged, this, &GenericTable::placeSelectAll);
    connect(m_view->horizontalHeader(), &QHeaderView::geometriesChanged, this, &GenericTable::refreshHeader);
    connect(m_view->horizontalScrollBar(), &QScrollBar::valueChanged, this, &GenericTable::refreshHeader);
    connect(m_view, &QTableView::clicked, this, [this](const QModelIndex& index) {
        if (!index.isValid() || index.column() == 0)
            return;
        // Column 0 of the view is the check boxes', so column 3 of the view is
        // m_options.columns[2]. The return above keeps the index from becoming -1.
        const QString column = m_options.columns[index.column() - 1].id;
        if (!m_options.clickableColumns.contains(column))
            return;
        // visualRect answers in the viewport's coordinates; the corner is mapped to the screen so
        // that the owner can open a menu at the cell, and the size needs no mapping.
        const QRect cell = m_view->visualRect(index);
        emit cellClicked(column, m_model->idAt(index.row()), QRect(m_view->viewport()->mapToGlobal(cell.topLeft()), cell.size()));
    });
    connect(m_view->verticalScrollBar(), &QScrollBar::valueChanged, this, &GenericTable::checkLoadMore);
    connect(m_view, &QWidget::customContextMenuRequested, this, &GenericTable::showRowMenuAt);
    connect(m_view->horizontalHeader(), &QWidget::customContextMenuRequested, this, &GenericTable::showHeaderMenu);
    connect(m_view->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        if (section == 0)
            return;
        // In a filterable table the click opens the column's menu, which offers the sort too, so
        // the click itself must not sort.
        if (m_options.filterable) {
            openColumnMenu(m_options.columns[section - 1].id);
            return;
        }
        const QString id = m_options.columns[section - 1].id;
        if (!isColumnSortable(id))
            return;
        // The sorted column turns round and another one starts ascending: with "name" ascending, a
        // click on "name" gives descending, and a click on "size" gives "size" ascending.
        const bool ascending = m_model->sortColumn() == id ? !m_model->ascending() : true;
        setSort(id, ascending);
    });
    connect(m_view->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int section, int, int width) {
        if (section == 0)
            placeSelectAll();
        refreshHeader();
        // The signal also comes when the last section stretches, when the zoom is applied and when
        // code sets a width. Only the section whose edge the pointer pressed counts as a drag;
        // taking the others would overwrite the kept widths with ones nobody chose.
        if (m_applyingZoom || section != m_dragSection || section == 0)
            return;
        const QString id = m_options.columns[section - 1].id;
        if (!m_state.resizing)
            startColumnResize(id);
        // Widths are kept at zoom 1.0, so a section dragged to 120 px at zoom 0.8 is passed on as
        // 150.
        updateColumnResize(id, width / zoom());
    });
    // The redraw hangs on the holder's signal and not on the caller, so a holder shared with other
    // code updates this table too when it changes elsewhere.
    connect(m_state.sort, &TableSortPreference::changed, this, &GenericTable::applySort);
    connect(m_state.filters, &TableFilterPreference::changed, this, &GenericTable::applyFilters);
    connect(m_state.hiddenColumns, &HiddenColumnsPreference::changed, this, &GenericTable::applyHiddenColumns);
    connect(m_state.columnWidths, &ColumnWidthsPreference::changed, this, &GenericTable::applyZoom);
}

GenericTable::~GenericTable()
{
    // An open column menu goes first: its end clears the table's record of it.
    qDeleteAll(findChildren<QFrame*>(m_options.tableId + u"ColumnMenu"_qs, Qt::FindDirectChildrenOnly));
    // The model is a member and is destroyed before the view, which as a child widget lives until
    // the QWidget destructor; the view lets go of it while it still exists.
    m_view->setModel(nullptr);
    // The view's header asks the table for its marks and zoom as it is hidden: a table that is a
    // window is hidden while it is still whole, not by the widget's own destructor.
    if (isWindow())
        hide();
}

void GenericTable::setRows(std::shared_ptr<const GenericTableRows> rows)
{
    // The rows go in first, as the empty text and the counts are read from the model.
    m_model->setRows(std::move(rows));
    updateEmptyState();
}

void GenericTable::rebuildTop()
{
    // The widget over the rows is built anew from the shown ids and not updated, so whatever state
    // it held is lost. The delete also takes it out of the layout; when the rules return none, the
    // host is hidden and takes no space.
    delete m_top;
    m_top = m_options.rules->buildTop(shownIds());
    if (m_top)
        m_topHost->layout()->addWidget(m_top);
    m_topHost->setVisible(m_top != nullptr);
}

void GenericTable::setHasMore(bool hasMore)
{
    // Only recorded: a table whose rows do not fill the view is not asked for more here, so the
    // owner reads its first page itself.
    m_hasMore = hasMore;
}

void GenericTable::setLoadingMore(bool loading)
{
    // This flag, not the bar's visibility, is what holds checkLoadMore back.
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
    // The view scrolls by pixel, so these are pixels: with a maximum of 1000, a value of 800 asks
    // for more and 799 does not. Each further scroll step in that range asks again until the owner
    // calls setLoadingMore(true) or setHasMore(false), so it should do one of them promptly.
    if (bar->maximum() - bar->value() <= 200)
        emit loadMoreRequested();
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
    // The table may be deleted while a read is awaited. The pointer lives in the coroutine and not
    // in the table, so it can be tested after each co_await, before a member is touched.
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
    // Set only after all five reads, and before notifyQuery, so that the first query the owner
    // hears has the stored filters and sort and not the defaults.
    m_state.settingsLoaded = true;
    notifyQuery();
}

QString GenericTable::columnIdAt(int section) const
{
    // With 4 columns, sections 1 to 4 have ids; 0, 5 and the -1 Qt gives for a point outside the
    // sections come out as an empty id.
    return section > 0 && section <= m_options.columns.size() ? m_options.columns[section - 1].id : QString();
}

void GenericTable::refreshHeader()
{
    // The header is null until buildView has made it.
    if (!m_header)
        return;
    m_header->refresh();
}

void GenericTable::updateEmptyState()
{
    const bool empty = m_model->rowCount() == 0;
    m_empty->setVisible(empty);
    // The stack keeps the text and the view visible together, so the text has to be put on top to
    // be seen.
    if (empty)
        m_empty->raise();
    // Depends on a filter being set, not on rows being left out: a filter that every row passes
    // still shows the bar, so that it can be cleared.
    m_filterBar->setVisible(!columnFilters().isEmpty());
    // An owner that reads by pages gives the total itself: 12 rows shown and a total of 340 read
    // "showing 12 of 340 items". Each arg fills the lowest marker left, so a text of the owner's
    // needs both %1 and %2; with %2 alone it would show the first number.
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
    // The filter bar's count is written there, so it has to run again to appear in the new
    // language.
    updateEmptyState();
}

int GenericTable::columnIndex(const QString& columnId) const
{
    // An id that is unknown gives -1, which callers test before indexing; of two columns with one
    // id the first is found.
    for (int i = 0; i < m_options.columns.size(); ++i) {
        if (m_options.columns[i].id == columnId)
            return i;
    }
    return -1;
}

void GenericTable::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    // A new font arrives at its plain size and has to be scaled to the zoom again, except within
    // 0.001 of 1.0, where it already fits. The flag leaves out font changes made while the zoom is
    // being applied, which would otherwise start applyZoom again from inside itself.
    if (event->type() == QEvent::FontChange && !m_applyingZoom && std::abs(zoom() - 1.0) >= 0.001)
        applyZoom();
    QWidget::changeEvent(event);
}

} // namespace quorvane
