#pragma once

// What the work-order screens reach of the finance area: the invoice editor and the invoice
// numbers of the work orders, the payment-term question of attached files, and the transport
// hub's finance figures. Optional: without them the lists offer no invoicing and show no invoice
// marks, attached files keep their payment terms, and the hub shows no fuel figures.

#include "core/models/DateTimeRange.h"
#include "core/runtime/MeetingPoint.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/PageContext.h"
#include "domain/catalogue/WorkOrderRecords.h"
#include "work_orders/api/FuelExpenditureDocuments.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class QWidget;

namespace quorvane {

class WorkOrderInvoicing {
public:
    virtual ~WorkOrderInvoicing() = default;
    // Opens the invoice editor for a new outgoing invoice of the work order.
    virtual void openInvoiceEditor(const PageContext& context, const Trip& workOrder) const = 0;
    // Opens the invoice editor for one new outgoing invoice of several prepared drafts.
    virtual void openInvoiceEditorForWorkOrders(const PageContext& context, QList<Trip> drafts) const = 0;
    // Work-order id to the number of the customer invoice that holds it, cancelled invoices left out.
    virtual QCoro::Task<QHash<QString, QString>> invoiceNumbersByWorkOrder(ProviderContainer& account) const = 0;
    // Calls back whenever those numbers are read again (an invoice was saved, deleted, ...), for
    // as long as the subscription lives.
    virtual std::unique_ptr<ProviderSubscription> listenInvoiceNumbers(ProviderContainer& account, std::function<void()> changed) const = 0;
};

inline const OptionalPoint<WorkOrderInvoicing> workOrderInvoicingPoint{"workOrderInvoicing"};

// The payment-term question of files attached to work orders: the day their payment terms restart
// from (none: keep the terms as they are); none at all when it was cancelled.
class AttachmentPaymentTerms {
public:
    virtual ~AttachmentPaymentTerms() = default;
    virtual QCoro::Task<std::optional<std::optional<QDate>>> askRestartDate(QWidget* context, ProviderContainer& account) const = 0;
};

inline const OptionalPoint<AttachmentPaymentTerms> attachmentPaymentTermsPoint{"attachmentPaymentTerms"};

class TransportHubFinance {
public:
    virtual ~TransportHubFinance() = default;
    // What the hub's refresh reloads of the finance views.
    virtual void invalidateFinanceViews(ProviderContainer& account) const = 0;
    // The finance documents with a line dated in the range's days, for the fuel per truck; throws
    // when they cannot be read.
    virtual QCoro::Task<QList<FuelExpenditureDocument>> fuelExpenditureDocuments(ProviderContainer& account, DateTimeRange range) const = 0;
};

inline const OptionalPoint<TransportHubFinance> transportHubFinancePoint{"transportHubFinance"};

} // namespace quorvane
