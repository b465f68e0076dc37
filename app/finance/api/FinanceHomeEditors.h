#pragma once

// What the home dashboard opens of the finance area: its invoices and notes, read afresh, in their
// editors, the chooser of a new note and the bulk import of invoice documents. Implemented by the
// invoice editor's registration; optional: without it the dashboard shows those records and its
// notes and bulk import actions disabled.

#include "core/runtime/MeetingPoint.h"
#include "core/shell/PageContext.h"

#include <QString>

#include <qcoro/qcorotask.h>

class QWidget;

namespace quorvane {

class FinanceHomeEditors {
public:
    virtual ~FinanceHomeEditors() = default;
    // Each ends when its editor has closed again; one whose record no longer exists (or without an
    // open account) fails with StateError.
    virtual QCoro::Task<void> openInvoice(const PageContext& context, QWidget* host, QString invoiceId) const = 0;
    virtual QCoro::Task<void> openCreditNote(const PageContext& context, QWidget* host, QString noteId) const = 0;
    virtual QCoro::Task<void> openDebitNote(const PageContext& context, QWidget* host, QString noteId) const = 0;
    // "Credit / Debit Note": the note-type chooser, then the chosen editor over `host`.
    virtual QCoro::Task<void> newNote(const PageContext& context, QWidget* host) const = 0;
    // "Bulk Import Invoices": the documents chosen, read and reviewed over `host`, as from the
    // invoice list's Add menu; ends when the overview of what was read has closed.
    virtual QCoro::Task<void> bulkImportInvoices(const PageContext& context, QWidget* host) const = 0;
};

inline const OptionalPoint<FinanceHomeEditors> financeHomeEditorsPoint{"financeHomeEditors"};

} // namespace quorvane
