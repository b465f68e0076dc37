#pragma once

// The invoicing screen: from 600 px a search bar, the Sort menu, the table/grid switch, the
// selection count, the totals bar and the invoice table with its row menu; below 600 px a search
// field, the active filter chips and a list of cards. It draws the screen's state and the table's
// stored settings, and hands every row action to the given handlers.

#ifndef Q_MOC_RUN
#include "finance/editor/InvoiceListSortChoice.h"
#include "finance/lists/FinanceDocumentActions.h"
#include "finance/lists/InvoiceListDisplay.h"
#include "finance/lists/InvoicingProviders.h"
#include "finance/ui/FinanceDocumentAddMenu.h"
#include "finance/ui/InvoiceColumnFilterPopup.h"
#include "finance/ui/InvoiceRowDialogs.h"
#include "finance/ui/InvoiceSelectionBar.h"
#endif

#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QModelIndex;
class QStackedWidget;
class QTableView;
class QToolButton;
class QVBoxLayout;

namespace quorvane {

class AppStrings;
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

class InvoicingScreen : public QWidget {
    Q_OBJECT
public:
    struct Dependencies {
        InvoicingScreenModel* model = nullptr;
        InvoiceTableSettings* settings = nullptr;
        FinanceDocumentSelection* selection = nullptr;
        InvoiceViewModeController* viewMode = nullptr;
        FinanceDocumentActions actions;
        // The direction dialog of the Sort menu; none: the "Newest First" / "Oldest First" dialog.
        std::function<QCoro::Task<std::optional<bool>>(InvoiceListSortField)> askSortDirection;
        std::function<Instant()> now;
        const Clock* clock = nullptr; // the calendars of the table's date filters
        QString displayCurrency = QStringLiteral("EUR");
        // Opening an invoice row shows its action dialog with the notes issued against it (none:
        // `actions.open` runs for every row).
        std::function<QCoro::Task<RelatedNotes>(Invoice)> loadRelatedNotes;
        // The invoice action dialog lists the invoice's linked work orders through this (none: no
        // list); a tapped one goes to its editor through `openWorkOrder`.
        std::function<QCoro::Task<QList<Trip>>(Invoice)> loadLinkedWorkOrders;
        std::function<void(QString id)> openWorkOrder;
        // Opening a note row with a stored PDF shows its action dialog, whose banner looks the
        // original invoice up here (none: `actions.open` runs for note rows).
        OriginalInvoiceLookup* noteLookup = nullptr;
        // Deleting an invoice row asks first and waits for this (none: `actions.remove` runs).
        InvoiceDeletion deleteInvoice;
        // The selection bar's bulk actions, each on the selected rows (none: that button disabled).
        InvoiceSelectionBar::Actions bulkActions;
        // The compact list's status, date range and sort, and where their changes go.
        CompactListFilters compactFilters;
        std::function<void(const CompactListFilters&)> compactFiltersChanged;
        // The custom range of the compact filter sheet (none: not offered).
        std::function<QCoro::Task<std::optional<DateTimeRange>>(DateTimeRange initial)> pickDateRange;
        // The grid view's next page, asked for near the end of its cards (none: no paging).
        std::function<void()> loadMore;
        // The "Recurring invoices" button of both forms (none: no button).
        std::function<void()> openRecurringInvoices;
        // The Add menu of both forms and Ctrl+N, with the entries offered (none: no menu).
        std::function<void(NewFinanceDocumentAction)> addDocument;
        QList<NewFinanceDocumentAction> addActions;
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

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* makeWide();
    QWidget* makeCompact();
    QToolButton* makeRecurringButton(QWidget* page, const QString& name);
    // None without `addDocument`.
    FinanceDocumentAddMenu* makeAddMenu();
    void refresh();
    // Sets a fixed text of a form now and again at each change of language while `target` lives.
    void word(QObject* target, std::function<void(const AppStrings&)> set);
    void reword();
    void showRowMenu(const QPoint& position);
    void showColumnFilter(int section);
    void sortBy(InvoiceListSortField field);
    void wrapInvoiceRowActions();
    void showStates();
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
    QLabel* m_errorText = nullptr;
    FinanceDocumentActions::RowAction m_noteOpen;
    FinanceDocumentActions::RowAction m_noteRemove;
    InvoiceTotalsBar* m_totals = nullptr;
    QWidget* m_filterBanner = nullptr;
    QLabel* m_filterBannerText = nullptr;
    InvoiceSelectionBar* m_selectionBar = nullptr;
    QLabel* m_sortLabel = nullptr;
    QVBoxLayout* m_cards = nullptr;
    QWidget* m_chipsHost = nullptr;
    QList<Invoice> m_tableRows;
    QList<Invoice> m_cardRows;
    InvoiceFilterButton* m_filterButton = nullptr;
    InvoiceColumnFilterState m_columnFilter;
    bool m_refreshing = false;
    // The wide form was built before the screen joined a language scope (the window's): its
    // fixed texts were read in English whatever the window's language.
    bool m_wideOutsideScope = false;
    // The fixed texts of the forms: set when a form is made, and again at each change of language
    // for as long as their widget lives.
    struct Wording {
        QPointer<QObject> target;
        std::function<void(const AppStrings&)> set;
    };
    std::vector<Wording> m_wordings;
    QWidget* m_progressCard = nullptr;
    std::optional<int> m_selectionAnchor;
    std::optional<InvoiceProgressOverlay> m_progress;
};

} // namespace quorvane
