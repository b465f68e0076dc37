#pragma once

// The invoicing screen: from 600 px a search bar, the Sort menu, the table/grid switch, the
// selection count, the totals bar and the invoice table with its row menu; below 600 px a search
// field, the active filter chips and a list of cards. It draws the screen's state and the table's
// stored settings, and hands every row action to the given handlers and every request of the page
// to its signals.

#ifndef Q_MOC_RUN
#include "core/runtime/Instant.h"
#include "finance/editor/InvoiceListSortChoice.h"
#include "finance/lists/FinanceDocumentActions.h"
#include "finance/lists/FinanceDocumentRows.h"
#include "finance/lists/InvoiceAmountConversion.h"
#include "finance/lists/InvoiceListDisplay.h"
#include "finance/lists/InvoicingProviders.h"
#include "finance/ui/FinanceDocumentAddMenu.h"
#include "finance/ui/InvoiceColumnFilterPopup.h"
#include "finance/ui/InvoiceFilterSheet.h"
#include "finance/ui/InvoiceRowDialogs.h"
#include "finance/ui/InvoiceSelectionBar.h"
#endif

#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>
#include <vector>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QModelIndex;
class QScrollArea;
class QStackedWidget;
class QTableView;
class QToolButton;
class QVBoxLayout;

namespace quorvane {

class AppRouter;
class NavigationState;
class AppStrings;
struct AppTheme;
class Clock;
class TableHeaderView;
class TableZoomControl;
class CompactWideSwitcher;
class FinanceDocumentSelection;
class InvoiceCardList;
class InvoiceFilterButton;
class InvoiceSelectionBar;
class InvoiceTableModel;
class InvoiceTableSettings;
class InvoiceTotalsBar;
class InvoiceViewModeController;
class InvoicingScreenModel;
class OriginalInvoiceLookup;

// What the screen asks of its page and waits for: the Sort menu's direction, the compact filters'
// custom range (the picker), and what an invoice row's dialogs read and delete.
class InvoicingScreenServices : public InvoiceDateRangePicker {
public:
    // The direction for a field picked in the Sort menu (true: ascending), asked over `screen`;
    // none when dismissed.
    virtual QCoro::Task<std::optional<bool>> askSortDirection(QPointer<QWidget> screen, InvoiceListSortField field) = 0;
    // The notes issued against an invoice, for its action dialog.
    virtual QCoro::Task<RelatedNotes> relatedNotes(Invoice invoice) = 0;
    // The work orders an invoice links, listed in its action dialog.
    virtual QCoro::Task<QList<Trip>> linkedWorkOrders(Invoice invoice) = 0;
    // The invoice of a row deleted once the user confirmed: none on success, else the error.
    virtual QCoro::Task<std::optional<QString>> deleteInvoice(Invoice invoice) = 0;
};

// What the page offers; what it leaves out, the screen does not show.
struct InvoicingScreenOffers {
    // The row actions the page carries out, told by `rowActionRequested` (the status menu by
    // `rowStatusRequested`); the menus, swipes and status menus offer no other.
    QSet<FinanceRowAction> rowActions;
    // Opening an invoice row shows its action dialog with the notes issued against it (else the
    // page's open is asked for every row).
    bool invoiceActionDialog = false;
    // The action dialog lists the invoice's linked work orders; a tapped one is told by
    // `workOrderRequested`.
    bool linkedWorkOrders = false;
    // Deleting an invoice row asks first and waits for `deleteInvoice` (else the page's remove is asked).
    bool confirmedInvoiceDeletion = false;
    // The custom range chip of the compact filter sheet.
    bool customDateRange = false;
    // The grid's and the compact list's next page, asked for by `moreRowsWanted`.
    bool paging = false;
    // The "Recurring invoices" button of both forms, told by `recurringInvoicesRequested`.
    bool recurringInvoices = false;
    // The selection bar's bulk actions (the others disabled), told by `bulkActionRequested` and
    // `bulkStatusRequested`.
    QSet<InvoiceBulkAction> bulkActions;
    // The Add menu of both forms and Ctrl+N, with the entries offered (none: no menu), told by
    // `documentAddRequested`.
    QList<NewFinanceDocumentAction> addActions;
};

class InvoicingScreen : public QWidget {
    Q_OBJECT
public:
    struct Dependencies {
        InvoicingScreenModel* model = nullptr;
        InvoiceTableSettings* settings = nullptr;
        FinanceDocumentSelection* selection = nullptr;
        InvoiceViewModeController* viewMode = nullptr;
        InvoicingScreenServices* services = nullptr;
        InvoicingScreenOffers offers;
        // The time the date chips and the due colours count from, and the calendars of the table's
        // date filters.
        const Clock* clock = nullptr;
        QString displayCurrency = QStringLiteral("EUR");
        // Opening a note row with a stored PDF shows its action dialog, whose banner looks the
        // original invoice up here (none: the page's open is asked for note rows).
        OriginalInvoiceLookup* noteLookup = nullptr;
        // The compact list's status, date range and sort; their changes are told by
        // `compactFiltersChanged`.
        CompactListFilters compactFilters;
        // The shell's router (the back button of a pushed page) and side navigation; without
        // them the wide form shows neither.
        AppRouter* router = nullptr;
        NavigationState* navigation = nullptr;
        // The net and gross of foreign-currency rows in the base currency, converted once a row
        // revision and kept here; none: the table shows each row in its own currency only.
        InvoiceAmountConversionCache* conversions = nullptr;
        std::optional<DisplayCurrencyConverter> converter;
        // The entries of other areas that lead both forms' actions (labelled in the wide header,
        // compact in the compact list), made inside the given page; empty: none.
        std::function<QList<QWidget*>(bool compact, QWidget* page)> leadingEntries;
        // Makes what each form shows over its list (the dashboard drill-down's banner); none: nothing.
        std::function<QWidget*(QWidget* parent)> listBanner;
    };

    explicit InvoicingScreen(Dependencies dependencies, QWidget* parent = nullptr);
    ~InvoicingScreen() override;

    // The rows the table shows now: filtered and sorted.
    const QList<Invoice>& tableRows() const { return m_tableRows; }
    InvoiceTableModel* tableModel() const { return m_tableModel; }
    // The row menu's entries for a row of the table, as the context menu shows them.
    QList<RowMenuEntry> rowMenuEntries(int row) const;
    bool isCompact() const;
    const CompactListFilters& compactFilters() const { return m_deps.compactFilters; }
    // The cards the compact list shows now, in order.
    const QList<Invoice>& cardRows() const { return m_cardRows; }
    void setCompactFilters(const CompactListFilters& filters);
    // The progress card over both forms, top left; none removes it.
    void setProgressCard(const std::optional<InvoiceProgressOverlay>& card);
    // A tick in the first column: with Shift from the last ticked row to this one, all to the new
    // state; the header's box selects every matching row, or clears all once all shown are ticked.
    void toggleRowSelection(int index, bool shift);
    void toggleSelectAll();
    // The compact list's actions sheet of a row, as a long press opens it.
    void showRowActionsSheet(const Invoice& row, const QColor& statusColour);
    // The status menu of a table cell, as a click on the status column opens it.
    QPointer<QMenu> showStatusMenu(const QModelIndex& index);
    // Which note lists could not be read: the compact list tells it above its cards, or in place
    // of them when nothing is left.
    void setNoteListFailures(bool debitNotesFailed, bool creditNotesFailed);
    // The compact "Create" sheet, as the floating add button and the empty state's button open it.
    void showCreateSheet();
    // The currency the totals bar sums in (the company's reporting currency once it is known).
    void setDisplayCurrency(const QString& currency);
    // The converter of the rows in another currency from now on (the account's rates made anew):
    // the table shows their amounts in its base currency.
    void setConverter(DisplayCurrencyConverter converter);

signals:
    // An offered row action picked from a menu, a swipe, a card or the row dialogs.
    void rowActionRequested(quorvane::FinanceRowAction action, const quorvane::Invoice& row);
    void rowStatusRequested(const quorvane::Invoice& row, quorvane::InvoiceStatus status);
    void workOrderRequested(const QString& id);
    void moreRowsWanted();
    void recurringInvoicesRequested();
    void documentAddRequested(quorvane::NewFinanceDocumentAction action);
    void compactFiltersChanged(const quorvane::CompactListFilters& filters);
    void bulkActionRequested(quorvane::InvoiceBulkAction action);
    void bulkStatusRequested(quorvane::InvoiceStatus status);

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* makeWide();
    QWidget* makeCompact();
    QToolButton* makeSortButton(QWidget* page);
    QToolButton* makeMoreButton(QWidget* page);
    QHBoxLayout* makeWorkOrderLinksRow(QWidget* page);
    void makeFilterBanner(QWidget* page);
    void makeContentStates(QWidget* page);
    void makeTable(QWidget* page);
    void makeCardGrid();
    QToolButton* makeRecurringButton(QWidget* page, const QString& name);
    // None without `addDocument`.
    FinanceDocumentAddMenu* makeAddMenu();
    void refresh();
    // The wide table, its totals, selection and banners from `rows`.
    void refreshTable(const FinanceRows& rows, Instant now);
    // The table's texts and rows follow the zoom of the table settings.
    void applyTableZoom(double zoom);
    // The compact list's cards, chips and state in place of the cards.
    void refreshCards(Instant now);
    void refreshCompactChips();
    // The loading, error, empty or no-results view of the compact list, if one is due.
    void addCompactListState(const FinanceRows& compact);
    void addCompactCard(const Invoice& row, const FinanceRows& compact, Instant now);
    // Sets a fixed text of a form now and again at each change of language while `target` lives.
    void word(QObject* target, std::function<void(const AppStrings&)> set);
    void reword();
    // Sets a colour of a form now and again at each change of theme while `target` lives.
    void tint(QObject* target, std::function<void(const AppTheme&)> set);
    void retint();
    void showRowMenu(const QPoint& position);
    void showColumnFilter(int section);
    // A search or filter answer that filled its page while the shown view cannot scroll asks for
    // the next one: the user has no scroll to ask with. Asked again after each answer until the view can
    // scroll or the search has sent every match.
    void askMoreRowsWhileUnscrollable();
    void sortBy(InvoiceListSortField field);
    // Runs an action the menus offer: opening and deleting an invoice row the screen may answer
    // itself (its dialogs), the others are asked of the page.
    void runRowAction(quorvane::FinanceRowAction action, const Invoice& row);
    void runRowMenuKey(const QString& key, const Invoice& row);
    // Asks the page when it offers the action.
    void requestRowAction(quorvane::FinanceRowAction action, const Invoice& row);
    void openRow(const Invoice& row);
    void removeRow(const Invoice& row);
    void requestRowStatus(const Invoice& row, InvoiceStatus status);
    void showStates();
    // Starts the conversions the shown rows' net and gross cells wait for.
    void startAmountConversions(const QList<InvoiceTableColumn>& visible);
    // The load-error panel with this text in the error page of the content.
    void showLoadError(const QString& error);
    void refreshScreen();

    Dependencies m_deps;
    CompactWideSwitcher* m_switcher = nullptr;
    bool m_debitNotesFailed = false;
    bool m_creditNotesFailed = false;
    InvoiceTableModel* m_tableModel = nullptr;
    QTableView* m_table = nullptr;
    TableHeaderView* m_tableHeader = nullptr;
    TableZoomControl* m_zoomControl = nullptr;
    QComboBox* m_workOrderLinks = nullptr;
    double m_appliedZoom = 1.0;
    InvoiceCardList* m_grid = nullptr;
    QStackedWidget* m_content = nullptr;
    // The error page; the row the load-error panel is centred in.
    bool m_conversionRefreshQueued = false;
    QWidget* m_errorView = nullptr;
    QWidget* m_errorPanel = nullptr;
    QHBoxLayout* m_errorRow = nullptr;
    // What the menus offer: the page's row actions, with opening and deleting where the screen
    // answers them itself.
    QSet<FinanceRowAction> m_rowActions;
    InvoiceTotalsBar* m_totals = nullptr;
    QWidget* m_filterBanner = nullptr;
    QLabel* m_filterBannerText = nullptr;
    QLabel* m_noMatchingRows = nullptr;
    InvoiceSelectionBar* m_selectionBar = nullptr;
    QLabel* m_sortLabel = nullptr;
    QVBoxLayout* m_cards = nullptr;
    QPointer<QScrollArea> m_cardScroll;
    // The model, gone before this screen when its page ends first (a view's range still changes
    // while the screen's children go).
    QPointer<InvoicingScreenModel> m_modelAlive;
    QWidget* m_chipsHost = nullptr;
    QList<Invoice> m_tableRows;
    QList<Invoice> m_cardRows;
    InvoiceFilterButton* m_filterButton = nullptr;
    InvoiceColumnFilterState m_columnFilter;
    bool m_refreshing = false;
    // The fixed texts of the forms: set when a form is made, and again at each change of language
    // for as long as their widget lives.
    struct Wording {
        QPointer<QObject> target;
        std::function<void(const AppStrings&)> set;
    };
    std::vector<Wording> m_wordings;
    // Their icons' colours, the same way at each change of theme.
    struct Tint {
        QPointer<QObject> target;
        std::function<void(const AppTheme&)> set;
    };
    std::vector<Tint> m_tints;
    QWidget* m_progressCard = nullptr;
    std::optional<int> m_selectionAnchor;
    std::optional<InvoiceProgressOverlay> m_progress;
};

} // namespace quorvane
