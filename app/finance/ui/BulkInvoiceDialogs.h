#pragma once

// The dialogs and messages the selection bar's bulk runs talk through: the guard against note
// rows, the delete confirmation, the cancellable progress and the result of a run with failures.

#include "domain/catalogue/FinanceRecords.h"
#include "finance/documents/BulkInvoiceActions.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <qcoro/qcorotask.h>

namespace quorvane {

// The note rows an invoice-only run would touch: the ticked ids that are notes, else (nothing
// ticked) the visible note rows.
int noteRowsConcerned(const QList<QString>& tickedIds, const QList<Invoice>& visibleRows);
// "<operation> is available for invoice rows only. Remove the <n> selected note row(s) and try again."
QString noteRowsGuardText(const QString& operation, int count);

// "Delete Invoices": true when the user chose Delete.
QCoro::Task<bool> confirmBulkInvoiceDelete(QPointer<QWidget> context, int count);

// The waiting dialog of a bulk run with "Cancel": the run stops before its next invoice once it
// is pressed (the invoice under way is finished); the run closes the dialog when it ends.
BulkProgressHandle showCancellableBulkProgress(QPointer<QWidget> context, const QString& text);

// "<title> Result" with the totals and one line per error; dismissible.
void showBulkResultDialog(QPointer<QWidget> context, const QString& title, int total, int successful, int failed,
    const QStringList& errors);

} // namespace quorvane
