// The invoicing screen's table and what takes its place: loading, the load error, no documents yet
// and the grid of cards; the table's rows, widths, zoom, totals and column filters.

#include "finance/ui/InvoicingScreen.h"

#include "core/runtime/BackgroundTask.h"
#include "core/shell/AppStrings.h"
#include "core/ui/GenericTable.h"
#include "core/ui/MessageHost.h"
#include "core/ui/TableZoom.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "finance/lists/FinanceDocumentSelection.h"
#include "finance/lists/InvoiceRowFilter.h"
#include "finance/lists/InvoicingScreenModel.h"
#include "finance/ui/FinanceDisplayRows.h"
#include "finance/ui/InvoiceCardGrid.h"
#include "finance/ui/InvoiceEditorDialogs.h"
#include "finance/ui/InvoiceListControls.h"
#include "finance/ui/InvoiceListWidgets.h"
#include "finance/ui/InvoiceSelectionBar.h"
#include "finance/ui/InvoiceTableModel.h"
#include "finance/ui/InvoiceTableSettings.h"
#include "finance/ui/InvoicingScreenParts.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace quorvane {

// Loading, the first page's failure and a company without documents take the table's place.
void InvoicingScreen::makeContentStates(QWidget* page)
{
    m_content = new QStackedWidget(page);
    m_content->setObjectName(u"invoiceContent"_s);
    auto* loading = new QWidget(m_content);
    loading->setObjectName(u"invoiceListLoading"_s);
    auto* loadingColumn = new QVBoxLayout(loading);
    auto* spinner = new QProgressBar(loading);
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setMaximumWidth(240);
    loadingColumn->addStretch(1);
    loadingColumn->addWidget(spinner, 0, Qt::AlignHCenter);
    loadingColumn->addStretch(1);
    m_content->addWidget(loading);
    // The first page's failure: the load-error panel, centred, made again for each error shown.
    m_errorView = new QWidget(m_content);
    m_errorView->setObjectName(u"invoiceListErrorView"_s);
    auto* errorColumn = new QVBoxLayout(m_errorView);
    errorColumn->addStretch(1);
    m_errorRow = new QHBoxLayout;
    m_errorRow->addStretch(1);
    m_errorRow->addStretch(1);
    errorColumn->addLayout(m_errorRow);
    errorColumn->addStretch(1);
    m_content->addWidget(m_errorView);
    auto* empty = new NoInvoicesYetView(m_content);
    empty->setObjectName(u"invoiceListEmptyState"_s);
    m_content->addWidget(empty);

}

// The table: the shared header and row look, clicks, the column filters and widths, and the
// notice over its rows when filters leave none.
void InvoicingScreen::makeTable(QWidget* page)
{
    m_table = new QTableView(page);
    m_table->setObjectName(u"invoiceTable"_s);
    m_appliedZoom = 1.0; // a new view starts at the screen's font
    m_tableModel = new InvoiceTableModel(m_table);
    // The shared table's heading marks (the space rule, the resize handle) and row look (the
    // selection bar, second lines in the secondary style); the model keeps its own backgrounds.
    TableHeaderView::Marks marks;
    marks.mark = [model = m_tableModel](int section) -> std::optional<TableHeaderMark> {
        const QString id = model->columnId(section);
        if (id.isEmpty())
            return std::nullopt;
        const InvoiceTableModel::Inputs& inputs = model->inputs();
        const InvoiceTableColumn& column = inputs.columns[section - 1];
        return TableHeaderMark{id, column.title, column.alignment, inputs.filteredColumns.contains(id), inputs.sortColumn == id,
            inputs.ascending, false};
    };
    marks.scale = [model = m_tableModel] { return model->inputs().zoom; };
    // The first section ticks every shown row: a box over the rows' boxes.
    marks.checkBox = [model = m_tableModel](int section) -> std::optional<Qt::CheckState> {
        if (section != 0)
            return std::nullopt;
        return invoiceHeaderCheckState(model->inputs().rows, model->inputs().selected);
    };
    m_tableHeader = new TableHeaderView(std::move(marks), m_table);
    m_tableHeader->setSectionsClickable(true);
    m_tableHeader->setHighlightSections(false);
    // The screen keeps its own least widths; the header's text-based least would override them.
    m_tableHeader->setMinimumSectionSize(24);
    m_table->setHorizontalHeader(m_tableHeader);
    m_table->setModel(m_tableModel);
    TableRowDelegate::Look look;
    look.paintBackgrounds = false;
    look.themeSource = this;
    m_table->setItemDelegate(new TableRowDelegate(std::move(look), m_table));
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setWordWrap(true);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(60);
    m_table->setShowGrid(false);
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_table, &QTableView::customContextMenuRequested, this, &InvoicingScreen::showRowMenu);
    // A searched table, or one the backend filters, reads its further rows near its end, as the
    // cards do.
    connect(m_table->verticalScrollBar(), &QScrollBar::valueChanged, this, [this, bar = m_table->verticalScrollBar()] {
        if (!m_deps.offers.paging || (m_deps.model->searchText().trimmed().isEmpty() && !m_deps.model->showsServerFilter()))
            return;
        if (m_deps.model->hasMoreRows() && !m_deps.model->loadingMoreRows() && bar->value() >= bar->maximum() - 200)
            emit moreRowsWanted();
    });
    connect(m_table->verticalScrollBar(), &QScrollBar::rangeChanged, this, &InvoicingScreen::askMoreRowsWhileUnscrollable);
    connect(m_table, &QTableView::clicked, this, [this](const QModelIndex& index) {
        const Invoice& row = m_tableModel->rowAt(index.row());
        if (index.column() == 0) {
            toggleRowSelection(index.row(), QGuiApplication::keyboardModifiers().testFlag(Qt::ShiftModifier));
        } else if (m_tableModel->columnId(index.column()) == u"status" && m_rowActions.contains(FinanceRowAction::changeStatus)) {
            showStatusMenu(index);
        } else {
            runRowAction(FinanceRowAction::open, row);
        }
    });
    connect(m_table->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        if (section == 0) {
            toggleSelectAll();
            return;
        }
        showColumnFilter(section);
    });
    // A click on a heading opens its column's popup, which sorts and filters; so does its context
    // menu.
    m_table->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_table->horizontalHeader(), &QHeaderView::customContextMenuRequested, this, [this](const QPoint& position) {
        showColumnFilter(m_table->horizontalHeader()->logicalIndexAt(position));
    });
    connect(m_table->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int section, int, int size) {
        if (m_refreshing)
            return;
        const QString id = m_tableModel->columnId(section);
        if (!id.isEmpty() && size >= invoiceDraggedMinimumWidth(id))
            m_deps.settings->widths().setWidth(id, size / m_deps.settings->zoom().zoom());
    });
    // The header stays above it, so a column's filter can still be changed from there.
    auto* noMatchLayout = new QVBoxLayout(m_table->viewport());
    noMatchLayout->setContentsMargins(16, 16, 16, 16);
    m_noMatchingRows = plainTextLabel(QString(), u"invoiceTableNoMatch"_s, m_table->viewport());
    m_noMatchingRows->setAlignment(Qt::AlignCenter);
    m_noMatchingRows->setWordWrap(true);
    m_noMatchingRows->hide();
    word(m_noMatchingRows, [label = m_noMatchingRows](const AppStrings& s) { label->setText(s(invoicingTexts::noMatchingRows)); });
    noMatchLayout->addWidget(m_noMatchingRows, 0, Qt::AlignCenter);
    m_content->addWidget(m_table);
}

// The cards of the grid view: open, the menu and, when paged, more rows.
void InvoicingScreen::makeCardGrid()
{
    InvoiceCardList::Callbacks grid;
    grid.open = [this](const Invoice& row) { runRowAction(FinanceRowAction::edit, row); };
    grid.menuEntries = [this](const Invoice& row) {
        return invoiceCardMenuEntries(row, m_rowActions, AppStrings::of(this).language());
    };
    grid.menu = [this](const QString& key, const Invoice& row) {
        if (isNoteRow(row)) {
            showSnackMessage(this, AppStrings::of(this)(invoicingTexts::noteRowInGrid));
            return;
        }
        // Told after the menu closed: what the action opens is not opened from inside its popup.
        QTimer::singleShot(0, this, [this, key, row] { runRowMenuKey(key, row); });
    };
    if (m_deps.offers.paging)
        grid.loadMore = [this] { emit moreRowsWanted(); };
    m_grid = new InvoiceCardList(std::move(grid), m_content);
    m_content->addWidget(m_grid);
}

void InvoicingScreen::showColumnFilter(int section)
{
    const QString id = m_tableModel->columnId(section);
    if (id.isEmpty())
        return;
    std::function<QCoro::Task<FinanceColumnValues>()> loadValues = m_deps.model->columnValuesLoader(id);
    if (!isInvoiceDateColumn(id) && !loadValues) {
        // A failed full set is loaded again at the next opening.
        if (const auto& all = m_deps.model->allDocuments(); all && all->hasError())
            m_columnFilter.preloadStarted = false;
        preloadAllInvoicesForFilter(m_columnFilter, m_deps.model->allDocumentsComplete(), [this] {
            m_deps.model->requestAllFinanceDocuments();
            return true;
        });
    }
    InvoiceColumnFilterInputs inputs;
    inputs.header = m_table->horizontalHeader();
    inputs.section = section;
    inputs.columnId = id;
    inputs.language = AppStrings::of(this).language();
    inputs.columns = invoiceTableColumnLabel(inputs.language);
    inputs.rows = m_deps.model->filterSourceRows();
    inputs.settings = m_deps.settings;
    inputs.clock = m_deps.clock;
    inputs.loadValues = std::move(loadValues);
    openInvoiceColumnFilter(m_columnFilter, inputs);
}

void InvoicingScreen::refreshTable(const FinanceRows& rows, Instant now)
{
    const AppStrings& strings = AppStrings::of(this);
    const QList<InvoiceTableColumn> all = invoiceTableColumnLabel(strings.language());
    const TableSort sort = m_deps.settings->sort().value();
    m_tableRows = sortInvoiceRows(rows.shown, sort.ascending, sort.column, &all);
    if (!m_tableModel)
        return;
    QList<InvoiceTableColumn> visible;
    for (const InvoiceTableColumn& column : all)
        if (!m_deps.settings->hiddenColumns().value().contains(column.id))
            visible.append(column);
    InvoiceTableModel::Inputs inputs;
    inputs.rows = m_tableRows;
    inputs.columns = visible;
    inputs.selected = m_deps.selection->ids();
    inputs.dueDateOf = [maps = rows](const Invoice& row) { return rowDueDate(row, maps.debitNotes, maps.creditNotes); };
    inputs.paymentTypeOf = [maps = rows](const Invoice& row) { return rowPaymentType(row, maps.debitNotes, maps.creditNotes); };
    inputs.language = strings.language();
    inputs.dark = themeOf(this).isDark();
    inputs.now = now;
    inputs.sortColumn = sort.column;
    inputs.ascending = sort.ascending;
    inputs.zoom = m_deps.settings->zoom().zoom();
    for (auto it = m_deps.settings->filters().value().cbegin(); it != m_deps.settings->filters().value().cend(); ++it)
        if (!it.value().isEmpty())
            inputs.filteredColumns.insert(it.key());
    if (m_deps.conversions && m_deps.converter) {
        inputs.baseCurrency = m_deps.converter->baseCurrency;
        inputs.conversions = m_deps.conversions;
        startAmountConversions(visible);
    }
    m_tableModel->setInputs(inputs);
    m_tableHeader->refresh();
    m_noMatchingRows->setVisible(m_tableRows.isEmpty());
    const double zoom = m_deps.settings->zoom().zoom();
    applyTableZoom(zoom);
    m_table->setColumnWidth(0, int(48 * zoom));
    for (int i = 0; i < visible.size(); ++i)
        m_table->setColumnWidth(i + 1, int(m_deps.settings->widths().value().value(visible[i].id, 100) * zoom));
    const QSet<QString>& selected = m_deps.selection->ids();
    QList<Invoice> totalled;
    if (selected.isEmpty()) {
        totalled = m_tableRows;
    } else {
        for (const QString& id : selected)
            if (rows.known.contains(id))
                totalled.append(rows.known.value(id));
    }
    m_totals->setTotals(invoiceTotals(totalled, m_deps.displayCurrency), !selected.isEmpty());
    m_selectionBar->setVisible(!selected.isEmpty());
    m_selectionBar->setState(selected.size(), m_deps.selection->selectAllInProgress());
    // N of M: the visible rows of all the backend counts (the rows given when it counts none).
    if (m_workOrderLinks) {
        const QSet<QString> link = m_deps.settings->filters().value().value(QString::fromUtf16(workOrderLinkFilterKey));
        const QString value = link.contains(u"linked"_s) ? u"linked"_s : link.contains(u"unlinked"_s) ? u"unlinked"_s : u"all"_s;
        // Named by the stored choice, so a change of it is a new control to whoever looks.
        m_workOrderLinks->setObjectName(u"work-order-link-filter-"_s + value);
        m_workOrderLinks->setCurrentIndex(m_workOrderLinks->findData(value));
    }
    const bool filteredByColumn = !inputs.filteredColumns.isEmpty();
    m_filterBanner->setVisible(filteredByColumn);
    if (filteredByColumn) {
        const qsizetype total = m_deps.model->totalCount();
        m_filterBannerText->setText(strings(invoicingTexts::filtered)
                                        .arg(m_tableRows.size())
                                        .arg(total >= 1 ? total : rows.shown.size()));
    }
    if (auto* sortButton = findChild<QToolButton*>(u"invoiceSortButton"_s))
        sortButton->setText(invoiceSortColumnLabel(sort.column, strings.language()));
    showStates();
}

void InvoicingScreen::applyTableZoom(double zoom)
{
    if (m_zoomControl)
        m_zoomControl->setZoom(zoom);
    if (std::abs(m_appliedZoom - zoom) <= 0.001)
        return;
    // Texts scale with the zoom as the widths do; rows are at least 60 px at 100 %.
    m_appliedZoom = zoom;
    QFont scaled = font();
    if (scaled.pixelSize() > 0)
        scaled.setPixelSize(std::max(1, int(std::lround(scaled.pixelSize() * zoom))));
    else
        scaled.setPointSizeF(scaled.pointSizeF() * zoom);
    m_table->setFont(std::abs(zoom - 1.0) < 0.001 ? QFont() : scaled);
    m_table->verticalHeader()->setDefaultSectionSize(int(std::lround(60 * zoom)));
    m_tableHeader->updateGeometry();
}

void InvoicingScreen::startAmountConversions(const QList<InvoiceTableColumn>& visible)
{
    QStringList keys;
    for (const InvoiceTableColumn& column : visible)
        if (column.id == u"subtotal" || column.id == u"total")
            keys.append(column.id);
    if (keys.isEmpty())
        return;
    InvoiceAmountConversionCache* cache = m_deps.conversions;
    const DisplayCurrencyConverter& converter = *m_deps.converter;
    for (const Invoice& row : std::as_const(m_tableRows)) {
        const bool wanted = std::any_of(keys.cbegin(), keys.cend(),
            [&](const QString& key) { return cache->needsConversion(row, converter.baseCurrency, key); });
        if (wanted)
            startOwnedTask(cache, u"invoiceAmountConversion"_s,
                [cache, converter, row] { return convertInvoiceAmountsForDisplay(*cache, converter, row); });
    }
}

void InvoicingScreen::showLoadError(const QString& error)
{
    delete m_errorPanel;
    m_errorPanel = buildInvoiceLoadErrorPanel(error, m_errorView);
    m_errorRow->insertWidget(1, m_errorPanel, 100);
}

void InvoicingScreen::showStates()
{
    if (!m_content)
        return;
    const std::optional<QString> error = m_deps.model->blockingError();
    if (m_deps.model->showsLoading()) {
        m_content->setCurrentIndex(0);
    } else if (error) {
        showLoadError(*error);
        m_content->setCurrentIndex(1);
    } else if (m_deps.model->showsEmptyState()) {
        m_content->setCurrentIndex(2);
    } else if (m_grid && m_deps.viewMode->mode() == InvoiceViewMode::grid
        && std::none_of(m_tableRows.begin(), m_tableRows.end(), [](const Invoice& row) { return isNoteRow(row); })) {
        // The grid shows invoices only: with a note row among them the table stays.
        InvoiceCardList::Inputs inputs;
        inputs.rows = m_tableRows;
        inputs.now = m_deps.clock->now();
        inputs.hasMore = m_deps.model->hasMoreRows();
        inputs.loadingMore = m_deps.model->loadingMoreRows();
        m_grid->setInputs(std::move(inputs));
        m_content->setCurrentIndex(4);
    } else {
        m_content->setCurrentIndex(3);
    }
}

} // namespace quorvane
