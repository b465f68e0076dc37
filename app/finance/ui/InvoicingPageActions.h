#pragma once

// What the invoicing page does for its screen on the signed-in account: the rows' actions,
// the row dialogs' reads, the selection bar's bulk runs, the Add menu and the recurring invoices,
// each tied to the page and left undone once it is gone.

#include "core/shell/PageContext.h"
#include "finance/ui/InvoicingScreen.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

namespace quorvane {

class OriginalInvoiceLookup;
struct FinanceRowActionSurface;
struct InvoiceExportContext;

class InvoicingPageActions final : public QObject, public InvoicingScreenServices {
    Q_OBJECT
public:
    InvoicingPageActions(PageContext context, QWidget* page);
    ~InvoicingPageActions() override;

    // Everything the page offers on this account.
    InvoicingScreenOffers offers() const;
    OriginalInvoiceLookup* noteLookup() const { return m_noteLookup.get(); }
    // Follows the requests of `screen`, whose shown rows the bulk actions fall back to.
    void serve(InvoicingScreen* screen);

    QCoro::Task<std::optional<bool>> askSortDirection(QPointer<QWidget> screen, InvoiceListSortField field) override;
    QCoro::Task<std::optional<DateTimeRange>> pickDateRange(DateTimeRange initial) override;
    QCoro::Task<RelatedNotes> relatedNotes(Invoice invoice) override;
    QCoro::Task<QList<Trip>> linkedWorkOrders(Invoice invoice) override;
    QCoro::Task<std::optional<QString>> deleteInvoice(Invoice invoice) override;

private:
    Language pageLanguage() const;
    // The rows the screen shows now.
    QList<Invoice> visibleRows() const;
    std::function<QList<Invoice>()> shownRows() const;
    void openWorkOrder(const QString& id);
    void runRowAction(FinanceRowAction action, const Invoice& row);
    void changeRowStatus(const Invoice& row, InvoiceStatus status);
    void viewRowPdf(const FinanceRowActionSurface& surface, const Invoice& row);
    void exportRowPdf(const FinanceRowActionSurface& surface, const Invoice& row);
    InvoiceExportContext invoiceExportContext(const FinanceRowActionSurface& surface) const;
    void duplicateRow(const FinanceRowActionSurface& surface, const Invoice& row);
    void openRowWorkOrders(const FinanceRowActionSurface& surface, const Invoice& row);
    void removeNoteRow(const FinanceRowActionSurface& surface, const Invoice& row);
    void runBulk(InvoiceBulkAction action);
    void updateStatus(InvoiceStatus status);
    void addDocument(NewFinanceDocumentAction action);
    void openRecurringInvoices();
    void storeCompactFilters(const CompactListFilters& filters);

    PageContext m_context;
    QPointer<QWidget> m_page;
    QPointer<InvoicingScreen> m_screen;
    // The note action dialog's banner looks original invoices up here.
    std::unique_ptr<OriginalInvoiceLookup> m_noteLookup;
    // One bulk e-mail at a time, across screen rebuilds.
    std::shared_ptr<bool> m_bulkEmailRunning = std::make_shared<bool>(false);
};

} // namespace quorvane
