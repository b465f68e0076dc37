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

struct LinkedWorkOrderLookup {
    QString id;
    std::optional<Trip> trip;
    // Set when the read failed or gave another work order; neither set: not found.
    std::exception_ptr error;
};

// Never fails: a failed read, or one that answers another work order, becomes the error.
QCoro::Task<LinkedWorkOrderLookup> lookupLinkedWorkOrder(QString id, WorkOrderLookup lookup);
// The work orders of `ids` in their order; the known ones are not read again, the others are read
// at the same time. LinkedWorkOrdersUnavailable when any is missing or failed.
QCoro::Task<QList<Trip>> fetchLinkedWorkOrders(QList<QString> ids, WorkOrderLookup lookup, QList<Trip> known);

} // namespace quorvane
