#pragma once

// The work orders an invoice links, loaded completely or not at all: an invoice whose links are
// only partly resolved must not be edited and saved, or links would be lost.

#include "core/runtime/TextPair.h"
#include "domain/catalogue/FinanceRecords.h"
#include "domain/catalogue/WorkOrderRecords.h"
#include "work_orders/api/InvoiceWorkOrders.h"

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

// Not every linked work order could be resolved.
class LinkedWorkOrdersUnavailable : public std::runtime_error {
public:
    LinkedWorkOrdersUnavailable() : std::runtime_error("Not every linked work order could be loaded") {}
};

struct LinkedWorkOrderLookup {
    QString id;
    std::optional<Trip> trip;
    // Set when the read failed or gave another work order; neither set: not found.
    std::exception_ptr error;
};

using WorkOrderLookup = std::function<QCoro::Task<std::optional<Trip>>(QString id)>;

// Never fails: a failed read, or one that answers another work order, becomes the error.
QCoro::Task<LinkedWorkOrderLookup> lookupLinkedWorkOrder(QString id, WorkOrderLookup lookup);
// The work orders of `ids` in their order; the known ones are not read again, the others are read
// at the same time. LinkedWorkOrdersUnavailable when any is missing or failed.
QCoro::Task<QList<Trip>> fetchLinkedWorkOrders(QList<QString> ids, WorkOrderLookup lookup, QList<Trip> known);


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
