#pragma once

// Home dashboard.

#include "core/enums/EnumSupport.h"

#include <array>

namespace quorvane {

// Fixed order.
QUORVANE_ENUM_TABLE(HomeRecordType,
    (invoice),
    (creditNote, stored("credit_note")),
    (debitNote, stored("debit_note")),
    (workOrder, stored("work_order")));

// Fixed order; the stored value is the queue's key, sent to the backend as the category.
QUORVANE_ENUM_TABLE(HomeQueueCategory,
    (drafts),
    (missingPaperwork, stored("missing_paperwork")));

// Fixed order; the stored value is the key of the counted table (work orders live in "trips").
QUORVANE_ENUM_TABLE(HomeTotal,
    (invoices),
    (workOrders, stored("trips")),
    (customers),
    (workers));

QUORVANE_ENUM(HomeAction, invoicing, workOrder, notes, bulkInvoices, customer, worker);

// Fixed order, most urgent first.
QUORVANE_ENUM(DocumentUrgency, expired, critical, warning, notice);

} // namespace quorvane
