#pragma once

// The row actions of the invoicing screen that read before they open something: duplicating a
// document into a new editor, and going to the work orders an invoice links (one at once, several
// through a chooser).

// moc cannot read the record macros.
#ifndef Q_MOC_RUN
#include "domain/catalogue/FinanceRecords.h"
#include "domain/catalogue/WorkOrderRecords.h"
#include "finance/documents/FinanceDocumentActions.h"
#endif

#include <QDialog>
#include <QPointer>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

// The current stored document behind a row, with its lines; none when it is gone.
struct FinanceDocumentReaders {
    std::function<QCoro::Task<std::optional<Invoice>>(QString id)> invoice;
    std::function<QCoro::Task<std::optional<CreditNote>>(QString id)> creditNote;
    std::function<QCoro::Task<std::optional<DebitNote>>(QString id)> debitNote;
};

// The editors a copy opens in, as a new document.
struct FinanceDocumentEditors {
    std::function<void(Invoice)> invoice;
    std::function<void(CreditNote)> creditNote;
    std::function<void(DebitNote)> debitNote;
};

// Reads the row's document again under "Loading", copies it without ids and number and opens the
// copy in its kind's editor. A row whose document is gone (or that has no id) fails with
// "Invoice <number> not found"; every failure is told as "Error loading invoices: <error>".
// True when an editor was opened.
QCoro::Task<bool> duplicateFinanceDocument(FinanceRowActionSurface surface, FinanceDocumentReaders read,
    FinanceDocumentEditors open, Invoice row);

using LinkedWorkOrderReader = std::function<QCoro::Task<std::optional<Trip>>(QString id)>;

// The invoice's linked work orders that still exist, read in parallel, in the invoice's order. A
// failed read counts as a missing work order.
QCoro::Task<QList<Trip>> loadLinkedWorkOrders(Invoice invoice, LinkedWorkOrderReader read);

// "Select a work order to open": one tile per work order (number, customer); answers the chosen
// work order's id, none when closed.
class WorkOrderChooserDialog : public QDialog {
    Q_OBJECT
public:
    WorkOrderChooserDialog(const QList<Trip>& workOrders, QWidget* parent);
    std::optional<QString> chosen() const { return m_chosen; }

private:
    std::optional<QString> m_chosen;
};

struct LinkedWorkOrderNavigation {
    LinkedWorkOrderReader read;
    // Goes to the work order's editor, replacing the current location.
    std::function<void(QString id)> goToWorkOrder;
    // Asks which of several to open (none: the chooser dialog over the surface's page).
    std::function<QCoro::Task<std::optional<QString>>(QList<Trip>)> choose;
};

// None linked or none left: "No linked work orders were found for this invoice."; one: its
// editor; several: the chooser, then the chosen one's editor.
QCoro::Task<void> openLinkedWorkOrders(FinanceRowActionSurface surface, QPointer<QWidget> page,
    LinkedWorkOrderNavigation navigation, Invoice invoice);

// "/transport/work-orders/edit-trip/<id>", built from the id alone.
QString workOrderEditorLocation(const QString& id);

} // namespace quorvane
