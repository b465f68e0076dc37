#pragma once

// What other areas ask of the work orders an invoice covers.

#include "core/runtime/TextPair.h"
#include "domain/catalogue/FinanceRecords.h"
#include "domain/catalogue/WorkOrderRecords.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>

#include <qcoro/qcorotask.h>

namespace quorvane {

// The work orders an invoice links: its own list of ids, then the ids its lines name (blank ones
// left out), each once.
QList<QString> invoiceLinkedTripIds(const Invoice& invoice);

// What an invoice of `paymentType` is expected to bill for the work order, in `invoiceCurrency`
// (through the fixed euro rates from the work order's own currency): its revenue; for a forwarded
// order the carrier cost on an incoming invoice, and the supplier price on an outgoing one.
double workOrderInvoiceAmount(const Trip& trip, PaymentType paymentType, QStringView invoiceCurrency);

// Not every linked work order could be resolved.
class LinkedWorkOrdersUnavailable : public std::runtime_error {
public:
    LinkedWorkOrdersUnavailable() : std::runtime_error("Not every linked work order could be loaded") {}
};

using WorkOrderLookup = std::function<QCoro::Task<std::optional<Trip>>(QString id)>;

// What loading an invoice's linked work orders needs of the invoice editor. `editor` is the screen:
// once it is gone nothing more is marked or added.
struct InvoiceLinkedWorkOrdersEditor {
    std::optional<Invoice> invoice;
    // The work orders handed to the editor when it was opened: not read again.
    QList<Trip> knownWorkOrders;
    QPointer<QObject> editor;
    std::function<void(bool loading)> setLoadingLinkedWorkOrders;
    // Adds the lines of the work orders and links them; `invoiceIsNew` when it has no id yet.
    std::function<void(const QList<Trip>& workOrders, bool invoiceIsNew)> addLinesFromWorkOrders;
};

// Resolves every linked work order (through `lookup`, the repository's read by id) and adds their
// lines, or adds none: LinkedWorkOrdersUnavailable when one is missing or its read fails, any other
// failure as it came. The loading mark is cleared in every case while the editor is shown.
QCoro::Task<void> loadInvoiceLinkedWorkOrders(InvoiceLinkedWorkOrdersEditor editor, WorkOrderLookup lookup);

// The editor's text for a failed load: LinkedWorkOrdersUnavailable, or anything else.
QString describeLinkedWorkOrdersError(std::exception_ptr failure, Language language);

} // namespace quorvane
