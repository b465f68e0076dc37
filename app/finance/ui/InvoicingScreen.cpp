#include "finance/ui/InvoicingScreen.h"

#include "core/runtime/BackgroundTask.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/ListCard.h"
#include "core/ui/CompactPageScaffold.h"
#include "core/ui/CompactWideSwitcher.h"
#include "core/ui/GenericTable.h"
#include "core/ui/KeyboardShortcutScope.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/RefreshablePage.h"
#include "core/ui/ScreenState.h"
#include "core/ui/TableZoom.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/ui/WidePageScaffold.h"
#include "finance/lists/FinanceDocumentSelection.h"
#include "finance/lists/InvoiceRowFilter.h"
#include "finance/lists/InvoicingScreenModel.h"
#include "finance/logic/FinanceSharedTexts.h"
#include "finance/ui/FinanceDisplayRows.h"
#include "finance/ui/InvoiceCardGrid.h"
#include "finance/ui/InvoiceColumnVisibilityDialog.h"
#include "finance/ui/InvoiceEditorDialogs.h"
#include "finance/ui/InvoiceFilterSheet.h"
#include "finance/ui/InvoiceListCard.h"
#include "finance/ui/InvoiceListControls.h"
#include "finance/ui/InvoiceListNotices.h"
#include "finance/ui/InvoiceListSkeleton.h"
#include "finance/ui/InvoiceListStates.h"
#include "finance/ui/InvoiceListWidgets.h"
#include "finance/ui/InvoiceSelectionBar.h"
#include "finance/ui/InvoiceSortDirectionDialog.h"
#include "finance/ui/InvoiceStatusMenu.h"
#include "finance/ui/InvoiceTableModel.h"
#include "finance/ui/InvoiceTableSettings.h"
#include "finance/ui/NewDocumentChooser.h"

#include <QEvent>
#include <QGuiApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QComboBox>
#include <QTableView>
#include <QTimer>
#include <QLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

namespace invoicingTexts {
constexpr TextPair search{"Search invoices (truck, city, client, line items, etc.)",
    "Търсене на фактури (камион, град, клиент, артикули и т.н.)"};
constexpr TextPair compactSearch{"Search invoices...", "Търсене на фактури..."};
constexpr TextPair workOrderLinks{"Work-order links", "Връзки с поръчки"};
constexpr TextPair linked{"Linked to work orders", "Свързани с поръчки"};
constexpr TextPair unlinked{"Not linked to work orders", "Без връзка с поръчки"};
constexpr TextPair exportAll{"Export All Invoices", "Експортирай всички фактури"};
constexpr TextPair columnSettings{"Column settings", "Настройки на колоните"};
constexpr TextPair exportAllMessage{"Export all - Not yet implemented", "Експорт на всички - все още не е налично"};
constexpr TextPair filtered{"Filtered: showing %1 of %2 invoices", "Филтрирани: показва %1 от %2 фактури"};
constexpr TextPair noMatchingRows{"No invoices match the current filters", "Няма фактури, отговарящи на филтрите"};
constexpr TextPair noteRowInGrid{"This adapted note row is handled by the note actions in the table, not the invoice menu.",
    "This adapted note row is handled by the note actions in the table, not the invoice menu."};
constexpr TextPair columnSettingsTableOnly{"Column settings are available only in table view",
    "Настройките на колоните са налични само в табличен изглед"};
} // namespace invoicingTexts


const InvoiceListSortField kSortFields[] = {InvoiceListSortField::created, InvoiceListSortField::modified,
    InvoiceListSortField::issueDate, InvoiceListSortField::dueDate};

} // namespace

InvoicingScreen::InvoicingScreen(Dependencies dependencies, QWidget* parent) : QWidget(parent), m_deps(std::move(dependencies))
{
    setObjectName(u"invoicingScreen"_s);
    m_modelAlive = m_deps.model;
    m_rowActions = m_deps.offers.rowActions;
    if (m_deps.offers.invoiceActionDialog || m_deps.noteLookup)
        m_rowActions.insert(FinanceRowAction::open);
    if (m_deps.offers.confirmedInvoiceDeletion)
        m_rowActions.insert(FinanceRowAction::remove);
    m_switcher = new CompactWideSwitcher(this, {[this] { return makeWide(); }, [this] { return makeCompact(); },
                                                   [this] { refresh(); }, [this](QWidget*) { refresh(); },
                                                   CompactWideSwitcher::WideForm::madeAnew});
    connect(m_deps.model, &InvoicingScreenModel::changed, this, &InvoicingScreen::refresh);
    // What the state could not read (a page of select-all, the search's next page) is told here.
    connect(m_deps.model, &InvoicingScreenModel::message, this, [this](const QString& text) { showSnackMessage(this, text); });
    connect(m_deps.selection, &FinanceDocumentSelection::changed, this, &InvoicingScreen::refresh);
    connect(m_deps.viewMode, &InvoiceViewModeController::changed, this, &InvoicingScreen::refresh);
    TableSettingHolder* holders[] = {&m_deps.settings->sort(), &m_deps.settings->filters(), &m_deps.settings->hiddenColumns(),
        &m_deps.settings->widths()};
    for (TableSettingHolder* holder : holders)
        connect(holder, &TableSettingHolder::changed, this, &InvoicingScreen::refresh);
    connect(&m_deps.settings->zoom(), &TableZoomController::changed, this, &InvoicingScreen::refresh);
    // Conversions finish one by one: the rows show them a turn later, together.
    if (m_deps.conversions)
        connect(m_deps.conversions, &InvoiceAmountConversionCache::changed, this,
            [this] { runOnceNextTurn(this, m_conversionRefreshQueued, [this] { refresh(); }); });
    refresh();
}

InvoicingScreen::~InvoicingScreen() = default;

bool InvoicingScreen::isCompact() const { return m_switcher->layout() == PageLayout::compact; }

QWidget* InvoicingScreen::makeWide()
{
    const AppTheme& theme = themeOf(this);
    // On the screen from the start, so that what is built inside reads the screen's language.
    auto* page = new QWidget(this);
    page->setObjectName(u"invoicingWide"_s);
    // The window's width chooses the form: the wide one's contents never hold the page wider.
    page->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 8, 0, 0); // the frame around it keeps the page's margins
    if (m_deps.listBanner)
        column->addWidget(m_deps.listBanner(page));
    auto* bar = new QHBoxLayout;
    auto* search = new QLineEdit(page);
    search->setObjectName(u"invoiceSearchField"_s);
    word(search, [search](const AppStrings& s) { search->setPlaceholderText(s(invoicingTexts::search)); });
    search->setClearButtonEnabled(true);
    search->addAction(materialIconOf(materialIcon::search, theme.scheme.onSurfaceVariant, 18), QLineEdit::LeadingPosition);
    search->setText(m_deps.model->searchText());
    connect(search, &QLineEdit::textChanged, this, [this](const QString& text) { m_deps.model->setSearchText(text); });
    bar->addWidget(search, 1);
    // The app bar's actions, in their order: the entries of other areas, recurring invoices, the
    // table/grid toggle, Refresh, Add and the more menu. The search bar keeps the sort.
    QList<QWidget*> actions;

    QToolButton* sortButton = makeSortButton(page);
    bar->addWidget(sortButton);
    if (m_deps.leadingEntries)
        actions.append(m_deps.leadingEntries(false, page));
    if (QToolButton* recurringButton = makeRecurringButton(page, u"invoiceRecurringButton"_s))
        actions.append(recurringButton);
    // Made inside the screen, whose language it reads; the layout moves it into the form.
    actions.append(new InvoiceViewToggle(*m_deps.viewMode, this));
    auto* refreshButton = new QToolButton(page);
    refreshButton->setObjectName(u"invoiceRefreshButton"_s);
    word(refreshButton, [refreshButton](const AppStrings& s) { refreshButton->setToolTip(s(commonTexts::refresh)); });
    refreshButton->setIcon(materialIconOf(materialIcon::refresh, theme.scheme.onSurface, 22));
    connect(refreshButton, &QToolButton::clicked, this, &InvoicingScreen::refreshScreen);
    actions.append(refreshButton);
    FinanceDocumentAddMenu* addMenu = makeAddMenu();
    if (addMenu)
        actions.append(addMenu);
    QToolButton* more = makeMoreButton(page);
    actions.append(more);
    column->addLayout(bar);

    // Made inside the screen, whose language and theme it reads, before the layout moves it.
    m_selectionBar = new InvoiceSelectionBar(m_deps.offers.bulkActions, this);
    connect(m_selectionBar, &InvoiceSelectionBar::clearRequested, m_deps.selection, &FinanceDocumentSelection::clear);
    connect(m_selectionBar, &InvoiceSelectionBar::actionRequested, this, &InvoicingScreen::bulkActionRequested);
    connect(m_selectionBar, &InvoiceSelectionBar::statusChosen, this, &InvoicingScreen::bulkStatusRequested);
    column->addWidget(m_selectionBar);
    m_totals = new InvoiceTotalsBar(page);
    column->addWidget(m_totals);
    column->addLayout(makeWorkOrderLinksRow(page));
    makeFilterBanner(page);
    column->addWidget(m_filterBanner);

    makeContentStates(page);
    makeTable(page);
    makeCardGrid();
    column->addWidget(m_content, 1);
    // The zoom under the table, kept in the account's table settings.
    TableZoomController* zoom = &m_deps.settings->zoom();
    m_zoomControl = new TableZoomControl(zoom->zoom(), page);
    connect(m_zoomControl, &TableZoomControl::zoomRequested, zoom, &TableZoomController::setZoom);
    m_zoomControl->setObjectName(u"invoiceTableZoom"_s);
    column->addWidget(m_zoomControl);
    auto* keys = new KeyboardShortcutScope(page);
    connect(keys, &KeyboardShortcutScope::searchRequested, search, [search] {
        search->setFocus(Qt::ShortcutFocusReason);
        search->selectAll();
    });
    connect(keys, &KeyboardShortcutScope::refreshRequested, this, [this] { refreshScreen(); });
    if (addMenu)
        connect(keys, &KeyboardShortcutScope::newRequested, addMenu, &FinanceDocumentAddMenu::showMenu);
    m_cards = nullptr;
    m_cardScroll = nullptr;
    m_chipsHost = nullptr;
    m_filterButton = nullptr;
    // The app bar (back while the page was pushed, the title, the actions) and the side navigation
    // around the list.
    auto* frame = new WidePageScaffold({page, QString(), u"invoicingTitle"_s, actions}, m_deps.router, m_deps.navigation, this);
    frame->setObjectName(u"invoicingWideFrame"_s);
    frame->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    word(frame->titleLabel(), [title = frame->titleLabel()](const AppStrings& s) { title->setText(s(commonTexts::invoicing)); });
    return frame;
}

// The sort button of the search bar and its menu of fields.
QToolButton* InvoicingScreen::makeSortButton(QWidget* page)
{
    const AppTheme& theme = themeOf(this);
    auto* sortButton = new QToolButton(page);
    sortButton->setObjectName(u"invoiceSortButton"_s);
    word(sortButton, [sortButton](const AppStrings& s) { sortButton->setToolTip(s(commonTexts::sort)); });
    sortButton->setIcon(materialIconOf(materialIcon::sort, theme.scheme.primary, 18));
    sortButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    sortButton->setPopupMode(QToolButton::InstantPopup);
    // The drop-down arrow follows the text, in the middle of the button, not in its corner.
    sortButton->setStyleSheet(u"QToolButton#invoiceSortButton { padding-right: 18px; }"
                              " QToolButton#invoiceSortButton::menu-indicator { subcontrol-origin: padding;"
                              " subcontrol-position: right center; }"_s);
    sortButton->setMaximumWidth(260);
    auto* menu = new QMenu(sortButton);
    menu->setObjectName(u"invoiceSortMenu"_s);
    QAction* heading = menu->addAction(QString());
    word(heading, [heading](const AppStrings& s) { heading->setText(s(commonTexts::sortBy)); });
    heading->setEnabled(false);
    for (InvoiceListSortField field : kSortFields) {
        QAction* action = menu->addAction(QString());
        word(action, [action, field](const AppStrings& s) {
            action->setText(invoiceSortColumnLabel(invoiceSortColumnKey(field), s.language()));
        });
        action->setObjectName(u"sortBy_"_s + invoiceSortColumnKey(field));
        connect(action, &QAction::triggered, this, [this, field] { sortBy(field); });
    }
    sortButton->setMenu(menu);
    return sortButton;
}

// The more menu: export all and the column settings.
QToolButton* InvoicingScreen::makeMoreButton(QWidget* page)
{
    const AppTheme& theme = themeOf(this);
    auto* more = new QToolButton(page);
    more->setObjectName(u"invoiceMoreButton"_s);
    more->setIcon(materialIconOf(materialIcon::moreVert, theme.scheme.onSurface, 22));
    more->setPopupMode(QToolButton::InstantPopup);
    // The three dots say that a menu opens; no arrow in the corner.
    more->setStyleSheet(u"QToolButton::menu-indicator { image: none; width: 0; }"_s);
    auto* moreMenu = new QMenu(more);
    moreMenu->setObjectName(u"invoiceMoreMenu"_s);
    QAction* exportAll = moreMenu->addAction(QString());
    word(exportAll, [exportAll](const AppStrings& s) { exportAll->setText(s(invoicingTexts::exportAll)); });
    exportAll->setObjectName(u"moreMenu_export_all"_s);
    connect(exportAll, &QAction::triggered, this, [this] {
        showFloatingSnackMessage(this, AppStrings::of(this)(invoicingTexts::exportAllMessage));
    });
    QAction* columns = moreMenu->addAction(materialIconOf(materialIcon::viewColumn, theme.scheme.onSurface, 20), QString());
    word(columns, [columns](const AppStrings& s) { columns->setText(s(invoicingTexts::columnSettings)); });
    columns->setObjectName(u"moreMenu_column_settings"_s);
    connect(columns, &QAction::triggered, this, [this] {
        if (m_deps.viewMode->mode() != InvoiceViewMode::table) {
            showFloatingSnackMessage(this, AppStrings::of(this)(invoicingTexts::columnSettingsTableOnly));
            return;
        }
        showInvoiceColumnVisibilityDialog(this, m_deps.settings->hiddenColumns());
    });
    more->setMenu(moreMenu);
    return more;
}

// Whether the rows are linked to work orders: a filter of its own, kept with the column filters.
QHBoxLayout* InvoicingScreen::makeWorkOrderLinksRow(QWidget* page)
{
    auto* linkRow = new QHBoxLayout;
    linkRow->addStretch(1);
    m_workOrderLinks = new QComboBox(page);
    m_workOrderLinks->setFixedWidth(320);
    m_workOrderLinks->addItem(QString(), u"all"_s);
    m_workOrderLinks->addItem(QString(), u"linked"_s);
    m_workOrderLinks->addItem(QString(), u"unlinked"_s);
    word(m_workOrderLinks, [links = m_workOrderLinks](const AppStrings& s) {
        links->setAccessibleName(s(invoicingTexts::workOrderLinks));
        links->setToolTip(s(invoicingTexts::workOrderLinks));
        links->setItemText(0, s(commonTexts::all));
        links->setItemText(1, s(invoicingTexts::linked));
        links->setItemText(2, s(invoicingTexts::unlinked));
    });
    connect(m_workOrderLinks, &QComboBox::activated, this, [this](int index) {
        const QString value = m_workOrderLinks->itemData(index).toString();
        m_deps.settings->filters().setColumnFilter(QString::fromUtf16(workOrderLinkFilterKey),
            value == u"all" ? QSet<QString>() : QSet<QString>{value});
    });
    auto* linkLabel = plainTextLabel(page);
    word(linkLabel, [linkLabel](const AppStrings& s) { linkLabel->setText(s(invoicingTexts::workOrderLinks)); });
    linkLabel->setObjectName(u"invoiceWorkOrderLinksLabel"_s);
    linkRow->addWidget(linkLabel);
    linkRow->addWidget(m_workOrderLinks);
    return linkRow;
}

// The banner that says the rows are filtered, with Clear All Filters.
void InvoicingScreen::makeFilterBanner(QWidget* page)
{
    const AppTheme& theme = themeOf(this);
    m_filterBanner = new QWidget(page);
    m_filterBanner->setObjectName(u"invoiceFilterBanner"_s);
    auto* banner = new QHBoxLayout(m_filterBanner);
    banner->setContentsMargins(8, 4, 8, 4);
    auto* filterIcon = plainTextLabel(m_filterBanner);
    filterIcon->setPixmap(materialIconOf(materialIcon::filterList, theme.scheme.primary, 18).pixmap(18, 18));
    banner->addWidget(filterIcon);
    m_filterBannerText = new QLabel(m_filterBanner);
    m_filterBannerText->setObjectName(u"invoiceFilterBannerText"_s);
    m_filterBannerText->setTextFormat(Qt::PlainText);
    banner->addWidget(m_filterBannerText, 1);
    auto* clear = new QToolButton(m_filterBanner);
    clear->setObjectName(u"invoiceClearFilters"_s);
    word(clear, [clear](const AppStrings& s) { clear->setText(s(commonTexts::clearAllFilters)); });
    clear->setIcon(materialIconOf(materialIcon::close, theme.scheme.primary, 16));
    clear->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(clear, &QToolButton::clicked, this, [this] { m_deps.settings->filters().clearAll(); });
    banner->addWidget(clear);
}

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
        const QString id = m_tableModel->columnId(section);
        if (id.isEmpty())
            return;
        const TableSort current = m_deps.settings->sort().value();
        m_deps.settings->sort().update(id, current.column == id ? !current.ascending : true);
    });
    // A click on a header sorts; its context menu opens the column's filter.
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

void InvoicingScreen::word(QObject* target, std::function<void(const AppStrings&)> set)
{
    set(AppStrings::of(this));
    m_wordings.push_back({QPointer<QObject>(target), std::move(set)});
}

void InvoicingScreen::reword()
{
    std::erase_if(m_wordings, [](const Wording& wording) { return wording.target.isNull(); });
    const AppStrings& strings = AppStrings::of(this);
    for (const Wording& wording : m_wordings)
        wording.set(strings);
}

FinanceDocumentAddMenu* InvoicingScreen::makeAddMenu()
{
    if (m_deps.offers.addActions.isEmpty())
        return nullptr;
    // Made inside the screen, whose language and theme it reads; the form's layout moves it.
    // Told after the menu closed: the document's dialog is not opened from inside its popup.
    return new FinanceDocumentAddMenu(m_deps.offers.addActions, [self = QPointer<InvoicingScreen>(this)](NewFinanceDocumentAction action) {
        QTimer::singleShot(0, self, [self, action] {
            if (self)
                emit self->documentAddRequested(action);
        });
    }, this);
}

QToolButton* InvoicingScreen::makeRecurringButton(QWidget* page, const QString& name)
{
    if (!m_deps.offers.recurringInvoices)
        return nullptr;
    auto* button = new QToolButton(page);
    button->setObjectName(name);
    word(button, [button](const AppStrings& s) {
        button->setToolTip(s(financeSharedTexts::recurringInvoices));
        button->setAccessibleName(s(financeSharedTexts::recurringInvoices));
    });
    button->setIcon(materialIconOf(materialIcon::repeat, themeOf(this).scheme.onSurface, 22));
    connect(button, &QToolButton::clicked, this, &InvoicingScreen::recurringInvoicesRequested);
    return button;
}

QWidget* InvoicingScreen::makeCompact()
{
    auto* page = new QWidget;
    page->setObjectName(u"invoicingCompact"_s);
    page->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(page);
    if (m_deps.listBanner)
        column->addWidget(m_deps.listBanner(page));
    auto* search = new QLineEdit(page);
    search->setObjectName(u"invoiceCompactSearchField"_s);
    word(search, [search](const AppStrings& s) { search->setPlaceholderText(s(invoicingTexts::compactSearch)); });
    search->setClearButtonEnabled(true);
    search->setText(m_deps.model->searchText());
    connect(search, &QLineEdit::textChanged, this, [this](const QString& text) { m_deps.model->setSearchText(text); });
    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(search, 1);
    m_filterButton = new InvoiceFilterButton(m_deps.compactFilters.active(), page);
    connect(m_filterButton, &QPushButton::clicked, this, [this] {
        InvoiceFilterSheet::Dependencies sheet;
        sheet.filters = m_deps.compactFilters;
        sheet.clock = m_deps.clock;
        if (m_deps.offers.customDateRange)
            sheet.rangePicker = m_deps.services;
        startOwnedTask(this, u"invoiceFilterSheet"_s, [self = QPointer<InvoicingScreen>(this), sheet] {
            return showInvoiceFilterSheet(self, sheet, [self](const CompactListFilters& filters) {
                if (self)
                    self->setCompactFilters(filters);
            });
        });
    });
    searchRow->addWidget(m_filterButton);
    if (m_deps.leadingEntries)
        for (QWidget* entry : m_deps.leadingEntries(true, page))
            searchRow->addWidget(entry);
    if (QToolButton* recurringButton = makeRecurringButton(page, u"invoiceCompactRecurringButton"_s))
        searchRow->addWidget(recurringButton);
    if (FinanceDocumentAddMenu* addMenu = makeAddMenu())
        searchRow->addWidget(addMenu);
    column->addLayout(searchRow);
    m_chipsHost = new QWidget(page);
    new QVBoxLayout(m_chipsHost);
    m_chipsHost->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_chipsHost);
    auto* scroll = new QScrollArea(page);
    scroll->setObjectName(u"invoiceCardList"_s);
    scroll->setWidgetResizable(true);
    m_cardScroll = scroll;
    connect(scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, &InvoicingScreen::askMoreRowsWhileUnscrollable);
    // The next page near the end of the cards, once per page: never while one loads or none is due.
    connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this, bar = scroll->verticalScrollBar()] {
        if (!m_deps.offers.paging || m_deps.model->hasDrilldown())
            return;
        if (m_deps.model->hasMoreRows() && !m_deps.model->loadingMoreRows() && bar->value() >= bar->maximum() - 200)
            emit moreRowsWanted();
    });
    auto* list = new QWidget(scroll);
    m_cards = new QVBoxLayout(list);
    scroll->setWidget(list);
    // Pulled down, the list reads the documents and both note lists again.
    auto* pull = new RefreshablePage([model = QPointer<InvoicingScreenModel>(m_deps.model)]() -> QCoro::Task<> {
        if (model)
            co_await model->refresh();
    }, scroll, page);
    pull->setObjectName(u"invoiceCompactRefresh"_s);
    column->addWidget(pull, 1);
    // The floating add button opens the "Create" sheet; room is left under the last card for it.
    if (!m_deps.offers.addActions.isEmpty()) {
        auto* create = new QToolButton(page);
        create->setObjectName(u"invoiceCompactCreateButton"_s);
        create->setIcon(materialIconOf(materialIcon::add, themeOf(this).scheme.onPrimary, 24));
        create->setIconSize(QSize(24, 24));
        create->setFixedSize(56, 56);
        word(create, [create](const AppStrings& s) { create->setAccessibleName(s(commonTexts::create)); });
        create->setStyleSheet(u"QToolButton { background: %1; border-radius: 16px; }"_s.arg(cssColor(themeOf(this).scheme.primary)));
        connect(create, &QToolButton::clicked, this, &InvoicingScreen::showCreateSheet);
        auto* floating = new QHBoxLayout;
        floating->addStretch(1);
        floating->addWidget(create);
        column->addLayout(floating);
    }
    m_table = nullptr;
    m_grid = nullptr;
    m_content = nullptr;
    m_errorView = nullptr;
    m_errorPanel = nullptr;
    m_errorRow = nullptr;
    m_tableModel = nullptr;
    m_tableHeader = nullptr;
    m_zoomControl = nullptr;
    m_workOrderLinks = nullptr;
    m_totals = nullptr;
    m_selectionBar = nullptr;
    m_filterBanner = nullptr;
    m_filterBannerText = nullptr;
    m_noMatchingRows = nullptr;
    // The app bar (the title, back while the page was pushed) and the navigation around the list.
    CompactPageScaffold::Options frame;
    frame.body = page;
    frame.showNavigation = true;
    auto* scaffold = new CompactPageScaffold(std::move(frame), m_deps.router, m_deps.navigation, this);
    scaffold->setObjectName(u"invoicingCompactFrame"_s);
    scaffold->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    word(scaffold, [scaffold](const AppStrings& s) { scaffold->setTitle(s(commonTexts::invoicing)); });
    return scaffold;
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

void InvoicingScreen::setDisplayCurrency(const QString& currency)
{
    if (currency.isEmpty() || currency == m_deps.displayCurrency)
        return;
    m_deps.displayCurrency = currency;
    refresh();
}

void InvoicingScreen::refresh()
{
    if (m_refreshing)
        return;
    m_refreshing = true;
    const Instant now = m_deps.clock->now();
    m_deps.model->setFilters(m_deps.settings->filters().value());
    const FinanceRows rows = m_deps.model->rows();
    refreshTable(rows, now);
    if (m_cards)
        refreshCards(now);
    m_refreshing = false;
    if (m_progressCard)
        m_progressCard->raise();
    // After drawing: the full set for the filters and the paging while searching or filtering.
    m_deps.model->afterBuild();
    // Once laid out: the views' scroll ranges follow the new rows.
    QTimer::singleShot(0, this, &InvoicingScreen::askMoreRowsWhileUnscrollable);
}

namespace {

// The height a scroll area's content takes once its layout has shown the widgets just added to it
// (a layout shows them a moment later, and leaves them out of its size until then).
int laidOutHeight(const QWidget& content)
{
    const QLayout* layout = content.layout();
    if (!layout)
        return content.sizeHint().height();
    const QMargins margins = layout->contentsMargins();
    int height = margins.top() + margins.bottom();
    for (int i = 0; i < layout->count(); ++i) {
        const QWidget* widget = layout->itemAt(i)->widget();
        if (!widget || (widget->isHidden() && widget->testAttribute(Qt::WA_WState_ExplicitShowHide)))
            continue;
        height += widget->sizeHint().height() + std::max(0, layout->spacing());
    }
    return height;
}

} // namespace

void InvoicingScreen::askMoreRowsWhileUnscrollable()
{
    if (!m_modelAlive)
        return;
    InvoicingScreenModel& model = *m_deps.model;
    if (!m_deps.offers.paging || model.hasDrilldown() || !(model.showsServerSearch() || model.showsServerFilter())
        || !model.hasMoreRows() || model.loadingMoreRows())
        return;
    QAbstractScrollArea* view = nullptr;
    for (QAbstractScrollArea* shown : {static_cast<QAbstractScrollArea*>(m_table), static_cast<QAbstractScrollArea*>(m_grid),
             static_cast<QAbstractScrollArea*>(m_cardScroll)})
        if (shown && shown->isVisible())
            view = shown;
    if (!view || view->verticalScrollBar()->maximum() > 0)
        return;
    // The rows' own extent, which is known before the scroll range follows it.
    int content = 0;
    if (auto* table = qobject_cast<QTableView*>(view))
        content = table->verticalHeader()->length();
    else if (auto* area = qobject_cast<QScrollArea*>(view); area && area->widget())
        content = laidOutHeight(*area->widget());
    if (content <= view->viewport()->height())
        emit moreRowsWanted();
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

void InvoicingScreen::refreshCards(Instant now)
{
    // The compact list: its notes from the live note lists, only its own filters.
    const FinanceRows compact = m_deps.model->compactRows();
    while (QLayoutItem* item = m_cards->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_cardRows = applyCompactListFilters(compact.shown, m_deps.compactFilters);
    if (m_filterButton)
        m_filterButton->setActive(m_deps.compactFilters.active());
    if (m_chipsHost)
        refreshCompactChips();
    addCompactListState(compact);
    if (!m_cardRows.isEmpty()) {
        QWidget* listParent = m_cards->parentWidget();
        if (m_debitNotesFailed)
            m_cards->addWidget(new NoteListUnavailableBanner(true, listParent));
        if (m_creditNotesFailed)
            m_cards->addWidget(new NoteListUnavailableBanner(false, listParent));
    }
    for (const Invoice& row : m_cardRows)
        addCompactCard(row, compact, now);
    m_cards->addStretch(1);
}

void InvoicingScreen::refreshCompactChips()
{
    while (QLayoutItem* item = m_chipsHost->layout()->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (!m_deps.compactFilters.active())
        return;
    auto* chips = new InvoiceFilterChips(m_deps.compactFilters, m_chipsHost);
    const auto change = [this](auto edit) {
        return [this, edit] {
            CompactListFilters next = m_deps.compactFilters;
            edit(next);
            QMetaObject::invokeMethod(this, [this, next] { setCompactFilters(next); }, Qt::QueuedConnection);
        };
    };
    connect(chips, &InvoiceFilterChips::statusCleared, this, change([](CompactListFilters& f) { f.status.reset(); }));
    connect(chips, &InvoiceFilterChips::dateRangeCleared, this, change([](CompactListFilters& f) { f.dateRange.reset(); }));
    connect(chips, &InvoiceFilterChips::sortCleared, this,
        change([](CompactListFilters& f) { f.sortField = InvoiceMobileSortField::createdAt; }));
    connect(chips, &InvoiceFilterChips::moreRequested, this, [this] { m_filterButton->click(); });
    m_chipsHost->layout()->addWidget(chips);
}

void InvoicingScreen::addCompactListState(const FinanceRows& compact)
{
    // Loading, a failed first page, a company without documents and filters that leave
    // nothing take the cards' place.
    QWidget* listParent = m_cards->parentWidget();
    const std::optional<QString> listError = m_deps.model->blockingError();
    const bool noteFailed = m_debitNotesFailed || m_creditNotesFailed;
    const auto addText = [this, listParent](const QString& name, const QString& said) {
        auto* text = new QLabel(said, listParent);
        text->setObjectName(name);
        text->setTextFormat(Qt::PlainText);
        text->setAlignment(Qt::AlignCenter);
        text->setWordWrap(true);
        m_cards->addWidget(text);
    };
    if (m_deps.model->showsLoading()) {
        auto* loading = new InvoiceListSkeleton(6, listParent);
        loading->setObjectName(u"invoiceCompactLoading"_s);
        m_cards->addWidget(loading);
    } else if (listError) {
        m_cards->addWidget(new InvoiceListStateView(InvoiceListState::error, *listError, [this] { refreshScreen(); }, listParent));
    } else if (compact.known.isEmpty() && noteFailed) {
        addText(u"invoiceCompactNotesUnavailable"_s, notesUnavailableText(m_debitNotesFailed, m_creditNotesFailed));
    } else if (compact.known.isEmpty() && m_deps.model->hasDrilldown()) {
        // A dashboard's set with no documents: nothing to create or clear here.
        addText(u"invoiceCompactDrilldownEmpty"_s, AppStrings::of(this)(commonTexts::noMatchingResults));
    } else if (compact.known.isEmpty()) {
        // "New Invoice" opens the Create sheet, where the invoice is one choice.
        std::function<void()> create;
        if (!m_deps.offers.addActions.isEmpty())
            create = [self = QPointer<InvoicingScreen>(this)] {
                if (self)
                    self->showCreateSheet();
            };
        m_cards->addWidget(new InvoiceListStateView(InvoiceListState::empty, QString(), create, listParent));
    } else if (m_cardRows.isEmpty() && noteFailed) {
        addText(u"invoiceCompactSomeUnavailable"_s, someDocumentsUnavailableText());
    } else if (m_cardRows.isEmpty()) {
        // Clear Filters leaves no filter active: the search, status, date range and sort.
        m_cards->addWidget(new InvoiceListStateView(InvoiceListState::noResults, QString(), [this] {
            QMetaObject::invokeMethod(this, [this] {
                if (auto* field = findChild<QLineEdit*>(u"invoiceCompactSearchField"_s))
                    field->clear();
                m_deps.model->setSearchText(QString());
                setCompactFilters(CompactListFilters{});
            }, Qt::QueuedConnection);
        }, listParent));
    }
}

void InvoicingScreen::addCompactCard(const Invoice& row, const FinanceRows& compact, Instant now)
{
    const AppStrings& strings = AppStrings::of(this);
    const bool credit = documentKind(row) == FinanceDocumentTableType::creditNote;
    const std::optional<Instant> due = rowDueDate(row, compact.debitNotes, compact.creditNotes);
    auto* card = new InvoiceListCard(row, due, !credit || due.has_value(), now,
        [this, row] { runRowAction(FinanceRowAction::open, row); }, m_cards->parentWidget());
    const QColor statusColour = dueAwareStatusColor(row.status, due, now);
    card->setOnShowActions([this, row, statusColour] { showRowActionsSheet(row, statusColour); });
    if (m_rowActions.contains(FinanceRowAction::changeStatus)) {
        card->setOnStatusTapped([self = QPointer<InvoicingScreen>(this), row](QPoint corner) {
            if (!self)
                return;
            showInvoiceStatusMenu(self, corner, row.status, [self, row](InvoiceStatus status) {
                if (self)
                    self->requestRowStatus(row, status);
            });
        });
    }
    // Towards the start deletes after the question; towards the end marks an unpaid invoice paid.
    SwipeActions::Actions swipe;
    if (m_rowActions.contains(FinanceRowAction::remove))
        swipe.onDelete = [this, row] { runRowAction(FinanceRowAction::remove, row); };
    if (m_rowActions.contains(FinanceRowAction::markPaid) && !isNoteRow(row) && row.status != InvoiceStatus::paid)
        swipe.onStartAction = [this, row] { runRowAction(FinanceRowAction::markPaid, row); };
    swipe.confirmationMessage = strings(commonTexts::swipeDelete) + u' ' + row.invoiceNumber + u'?';
    m_cards->addWidget(new SwipeActions(card, std::move(swipe), m_cards->parentWidget()));
}

void InvoicingScreen::setNoteListFailures(bool debitNotesFailed, bool creditNotesFailed)
{
    if (m_debitNotesFailed == debitNotesFailed && m_creditNotesFailed == creditNotesFailed)
        return;
    m_debitNotesFailed = debitNotesFailed;
    m_creditNotesFailed = creditNotesFailed;
    refresh();
}

void InvoicingScreen::showCreateSheet()
{
    if (m_deps.offers.addActions.isEmpty())
        return;
    NewDocumentChooser::Actions actions;
    const auto offer = [this](NewFinanceDocumentAction action) -> std::function<void()> {
        if (!m_deps.offers.addActions.contains(action))
            return {};
        return [self = QPointer<InvoicingScreen>(this), action] {
            if (self)
                emit self->documentAddRequested(action);
        };
    };
    actions.onNewInvoice = offer(NewFinanceDocumentAction::invoice);
    actions.onNote = offer(NewFinanceDocumentAction::note);
    actions.onImportEurowag = offer(NewFinanceDocumentAction::eurowagImport);
    startOwnedTask(this, u"invoiceCreateSheet"_s, [self = QPointer<QWidget>(this), actions] { return showNewDocumentChooser(self, actions); });
}

void InvoicingScreen::setCompactFilters(const CompactListFilters& filters)
{
    m_deps.compactFilters = filters;
    emit compactFiltersChanged(filters);
    refresh();
}

void InvoicingScreen::refreshScreen()
{
    startOwnedTask(this, u"invoicingRefresh"_s, [model = m_deps.model] { return model->refresh(); });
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

void InvoicingScreen::runRowAction(FinanceRowAction action, const Invoice& row)
{
    if (!m_rowActions.contains(action))
        return;
    if (action == FinanceRowAction::open && (m_deps.offers.invoiceActionDialog || m_deps.noteLookup))
        openRow(row);
    else if (action == FinanceRowAction::remove && m_deps.offers.confirmedInvoiceDeletion)
        removeRow(row);
    else
        requestRowAction(action, row);
}

void InvoicingScreen::runRowMenuKey(const QString& key, const Invoice& row)
{
    if (const std::optional<FinanceRowAction> action = offeredFinanceRowAction(key, m_rowActions))
        runRowAction(*action, row);
}

void InvoicingScreen::requestRowAction(FinanceRowAction action, const Invoice& row)
{
    if (m_deps.offers.rowActions.contains(action))
        emit rowActionRequested(action, row);
}

void InvoicingScreen::requestRowStatus(const Invoice& row, InvoiceStatus status)
{
    if (m_deps.offers.rowActions.contains(FinanceRowAction::changeStatus))
        emit rowStatusRequested(row, status);
}

void InvoicingScreen::openRow(const Invoice& row)
{
    const QPointer<InvoicingScreen> self(this);
    const auto ask = [self, row](FinanceRowAction action) -> std::function<void()> {
        if (!self->m_deps.offers.rowActions.contains(action))
            return {};
        return [self, row, action] {
            if (self)
                self->requestRowAction(action, row);
        };
    };
    if (isNoteRow(row)) {
        if (!m_deps.noteLookup) {
            requestRowAction(FinanceRowAction::open, row);
            return;
        }
        NoteActionDialogSeams seams;
        seams.lookup = m_deps.noteLookup;
        const FinanceRows rows = m_deps.model->rows();
        if (const DebitNote* debit = findNoteForRow(row, rows.debitNotes)) {
            seams.originalInvoiceNumber = debit->originalInvoiceNumber;
            seams.paymentType = debit->paymentType;
        } else if (const CreditNote* credit = findNoteForRow(row, rows.creditNotes)) {
            seams.originalInvoiceNumber = credit->originalInvoiceNumber;
            seams.paymentType = credit->paymentType;
        }
        seams.viewPdf = ask(FinanceRowAction::viewPdf);
        // The dialog's Edit opens the note as the page opens a note row.
        seams.edit = ask(FinanceRowAction::open);
        seams.email = ask(FinanceRowAction::email);
        showNoteActionDialog(this, row, std::move(seams));
        return;
    }
    if (!m_deps.offers.invoiceActionDialog) {
        requestRowAction(FinanceRowAction::open, row);
        return;
    }
    InvoiceActionDialogSeams seams;
    seams.loadRelatedNotes = [services = m_deps.services, row] { return services->relatedNotes(row); };
    if (m_deps.offers.linkedWorkOrders)
        seams.loadLinkedWorkOrders = [services = m_deps.services, row] { return services->linkedWorkOrders(row); };
    InvoiceActionDialog* dialog = showInvoiceActionDialog(this, row, std::move(seams));
    if (!dialog) {
        // Without a stored PDF the invoice goes straight to its editor.
        requestRowAction(FinanceRowAction::edit, row);
        return;
    }
    connect(dialog, &InvoiceActionDialog::pdfRequested, this, [this, row] { requestRowAction(FinanceRowAction::viewPdf, row); });
    connect(dialog, &InvoiceActionDialog::editRequested, this, [this, row] { requestRowAction(FinanceRowAction::edit, row); });
    connect(dialog, &InvoiceActionDialog::workOrderRequested, this, &InvoicingScreen::workOrderRequested);
}

void InvoicingScreen::removeRow(const Invoice& row)
{
    if (isNoteRow(row)) {
        requestRowAction(FinanceRowAction::remove, row);
        return;
    }
    const InvoiceDeletion remove = [services = m_deps.services](Invoice invoice) {
        return services->deleteInvoice(std::move(invoice));
    };
    startOwnedTask(this, u"deleteInvoiceRow"_s, [self = QPointer<QWidget>(this), row, remove] {
        return [](QPointer<QWidget> self, Invoice row, InvoiceDeletion remove) -> QCoro::Task<void> {
            co_await confirmDeleteInvoice(self, row, remove);
        }(self, row, remove);
    });
}

QList<RowMenuEntry> InvoicingScreen::rowMenuEntries(int row) const
{
    if (!m_tableModel || row < 0 || row >= m_tableModel->rowCount())
        return {};
    const Invoice& record = m_tableModel->rowAt(row);
    QList<RowMenuEntry> entries = invoiceRowMenuEntries(record, m_rowActions, AppStrings::of(this).language());
    // The invoice deletion handles invoice rows only: a note row the page does not delete offers none.
    if (isNoteRow(record) && !m_deps.offers.rowActions.contains(FinanceRowAction::remove))
        entries.removeIf([](const RowMenuEntry& entry) { return entry.key == u"delete"; });
    return entries;
}

void InvoicingScreen::showRowMenu(const QPoint& position)
{
    const QModelIndex index = m_table->indexAt(position);
    if (!index.isValid())
        return;
    const Invoice row = m_tableModel->rowAt(index.row());
    auto* menu = new QMenu(this);
    menu->setObjectName(u"invoiceRowMenu"_s);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const AppTheme& theme = themeOf(this);
    // Each entry with its 16 px icon; e-mail and the linked work orders in the primary colour, Delete
    // (text and icon) in the error colour.
    const auto glyphOf = [&row](const QString& key) -> char16_t {
        if (key == u"edit")
            return materialIcon::edit;
        if (key == u"duplicate")
            return materialIcon::contentCopy;
        if (key == u"view_pdf")
            return materialIcon::pictureAsPdf;
        if (key == u"email")
            return materialIcon::email;
        if (key == u"open_linked_work_orders")
            return materialIcon::route;
        if (key == u"toggle_analytics_exclusion")
            return row.excludeFromAnalytics ? materialIcon::analytics : materialIcon::visibilityOff;
        return materialIcon::deleteBin;
    };
    for (const RowMenuEntry& entry : rowMenuEntries(index.row())) {
        const QColor colour = entry.destructive ? theme.scheme.error : entry.accent ? theme.scheme.primary : theme.scheme.onSurfaceVariant;
        const QIcon icon = materialIconOf(glyphOf(entry.key), colour, 16);
        QAction* action = nullptr;
        if (entry.destructive) {
            action = addColouredMenuEntry(menu, icon, entry.text, colour, u"rowMenuButton_"_s + entry.key);
        } else {
            action = menu->addAction(icon, entry.text);
        }
        action->setObjectName(u"rowMenu_"_s + entry.key);
        connect(action, &QAction::triggered, this, [this, key = entry.key, row] { runRowMenuKey(key, row); });
    }
    menu->popup(m_table->viewport()->mapToGlobal(position));
}

void InvoicingScreen::showRowActionsSheet(const Invoice& row, const QColor& statusColour)
{
    const QList<RowMenuEntry> entries = compactRowActionEntries(row, m_rowActions, AppStrings::of(this).language());
    auto* sheet = new InvoiceActionsSheet(row, statusColour, entries, this);
    AppBottomSheet::Options options;
    options.title = compactRowActionsTitle(row);
    // The sheet closes first; its tile's action runs after.
    startOwnedTask(this, u"invoiceRowActions"_s, [self = QPointer<InvoicingScreen>(this), sheet, options, row]() -> QCoro::Task<void> {
        auto showing = showAppBottomSheet(self, sheet, options);
        const std::optional<QVariant> chosen = co_await std::move(showing);
        if (!self || !chosen)
            co_return;
        self->runRowMenuKey(chosen->toString(), row);
    });
}

void InvoicingScreen::toggleRowSelection(int index, bool shift)
{
    if (index < 0 || index >= m_tableRows.size() || !m_tableRows[index].id)
        return;
    QSet<QString> ids = m_deps.selection->ids();
    const bool ticked = !ids.contains(*m_tableRows[index].id);
    const auto apply = [&](const Invoice& row) {
        if (!row.id)
            return;
        if (ticked)
            ids.insert(*row.id);
        else
            ids.remove(*row.id);
    };
    if (shift && m_selectionAnchor && *m_selectionAnchor < m_tableRows.size()) {
        for (int i = std::min(*m_selectionAnchor, index); i <= std::max(*m_selectionAnchor, index); ++i)
            apply(m_tableRows[i]);
    } else {
        apply(m_tableRows[index]);
    }
    m_selectionAnchor = index;
    m_deps.selection->setSelection(ids);
}

void InvoicingScreen::toggleSelectAll()
{
    // Ticked while every shown row is selected: unticking clears all, hidden rows included.
    if (invoiceHeaderCheckState(m_tableRows, m_deps.selection->ids()) == Qt::Checked) {
        m_deps.selection->clear();
        return;
    }
    startOwnedTask(this, u"invoiceSelectAll"_s,
        [model = m_deps.model, rows = m_tableRows] { return model->selectAllMatchingDocuments(rows); });
}

QPointer<QMenu> InvoicingScreen::showStatusMenu(const QModelIndex& index)
{
    const Invoice row = m_tableModel->rowAt(index.row());
    const QPoint corner = m_table->viewport()->mapTo(window(), m_table->visualRect(index).bottomLeft());
    return showInvoiceStatusMenu(this, corner, row.status, [self = QPointer<InvoicingScreen>(this), row](InvoiceStatus status) {
        if (self)
            self->requestRowStatus(row, status);
    });
}

void InvoicingScreen::sortBy(InvoiceListSortField field)
{
    InvoiceListSortSeams seams;
    seams.askAscending = [services = m_deps.services, self = QPointer<QWidget>(this)](InvoiceListSortField chosen) {
        return services->askSortDirection(self, chosen);
    };
    seams.setSort = [settings = m_deps.settings](const QString& column, bool ascending) { settings->sort().update(column, ascending); };
    startOwnedTask(this, u"invoiceSortChoice"_s, [field, seams] { return chooseInvoiceListSort(field, seams); });
}

void InvoicingScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::LanguageChange)
        return;
    // Later switches reword the form shown.
    reword();
    refresh();
}

void InvoicingScreen::setProgressCard(const std::optional<InvoiceProgressOverlay>& card)
{
    m_progress = card;
    delete m_progressCard;
    m_progressCard = nullptr;
    if (!card)
        return;
    const AppTheme& theme = themeOf(this);
    auto* frame = new QFrame(this);
    frame->setObjectName(u"invoiceProgressCard"_s);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setAutoFillBackground(true);
    QPalette palette = frame->palette();
    palette.setColor(QPalette::Window, theme.scheme.surfaceVariant);
    frame->setPalette(palette);
    frame->setMaximumWidth(360);
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(16, 12, 16, 12);
    auto* spinner = new QProgressBar(frame);
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(28, 6);
    row->addWidget(spinner, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = new QLabel(card->title, frame);
    title->setObjectName(u"invoiceProgressTitle"_s);
    title->setTextFormat(Qt::PlainText);
    title->setWordWrap(true);
    QFont font = title->font();
    font.setWeight(QFont::DemiBold);
    title->setFont(font);
    texts->addWidget(title);
    auto* message = new QLabel(card->message, frame);
    message->setObjectName(u"invoiceProgressMessage"_s);
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(true);
    texts->addWidget(message);
    row->addLayout(texts, 1);
    m_progressCard = frame;
    const int width = std::min(360, std::max(200, this->width() - 32));
    frame->setFixedWidth(width);
    frame->adjustSize();
    frame->move(16, 16);
    frame->raise();
    frame->show();
}

void InvoicingScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_progressCard)
        setProgressCard(m_progress); // sized to the new width, and kept over a form made anew
    // A taller view may hold the whole search answer.
    QTimer::singleShot(0, this, &InvoicingScreen::askMoreRowsWhileUnscrollable);
}

} // namespace quorvane
