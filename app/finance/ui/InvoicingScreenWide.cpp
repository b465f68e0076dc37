// The invoicing screen's wide form: the search bar with the Sort menu, the app bar's actions, the
// selection and totals bars, the work-order link filter and the banner of filtered rows.

#include "finance/ui/InvoicingScreen.h"

#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/KeyboardShortcutScope.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/TableZoom.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/ui/WidePageScaffold.h"
#include "finance/lists/FinanceDocumentSelection.h"
#include "finance/lists/InvoiceRowFilter.h"
#include "finance/lists/InvoicingScreenModel.h"
#include "finance/logic/FinanceSharedTexts.h"
#include "finance/ui/InvoiceColumnVisibilityDialog.h"
#include "finance/ui/InvoiceListControls.h"
#include "finance/ui/InvoiceListWidgets.h"
#include "finance/ui/InvoiceSelectionBar.h"
#include "finance/ui/InvoiceTableSettings.h"
#include "finance/ui/InvoicingScreenParts.h"

#include <QAction>
#include <QIcon>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

const InvoiceListSortField kSortFields[] = {InvoiceListSortField::created, InvoiceListSortField::modified,
    InvoiceListSortField::issueDate, InvoiceListSortField::dueDate};

} // namespace

QWidget* InvoicingScreen::makeWide()
{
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
    QAction* searchIcon = search->addAction(QIcon(), QLineEdit::LeadingPosition);
    tint(searchIcon, [searchIcon](const AppTheme& t) {
        searchIcon->setIcon(materialIconOf(materialIcon::search, t.scheme.onSurfaceVariant, 18));
    });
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
    tint(refreshButton, [refreshButton](const AppTheme& t) {
        refreshButton->setIcon(materialIconOf(materialIcon::refresh, t.scheme.onSurface, 22));
    });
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
    auto* sortButton = new QToolButton(page);
    sortButton->setObjectName(u"invoiceSortButton"_s);
    word(sortButton, [sortButton](const AppStrings& s) { sortButton->setToolTip(s(commonTexts::sort)); });
    tint(sortButton, [sortButton](const AppTheme& t) { sortButton->setIcon(materialIconOf(materialIcon::sort, t.scheme.primary, 18)); });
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
    tint(more, [more](const AppTheme& t) { more->setIcon(materialIconOf(materialIcon::moreVert, t.scheme.onSurface, 22)); });
    // Only dots show: the name says what they open, on hover and to a screen reader.
    word(more, [more](const AppStrings& s) {
        more->setToolTip(s(commonTexts::more));
        more->setAccessibleName(s(commonTexts::more));
    });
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

} // namespace quorvane
