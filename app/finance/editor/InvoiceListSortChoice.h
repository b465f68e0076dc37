#pragma once

// The "Sort By" choice of the invoice list: the picked field, the direction the user answers,
// and the invoice table's stored sort.

#include <QString>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

enum class InvoiceListSortField { created, modified, issueDate, dueDate };

// "createdAt", "updatedAt", "issueDate", "dueDate".
QString invoiceSortColumnKey(InvoiceListSortField field);

struct InvoiceListSortSeams {
    // The direction dialog: true for "Oldest First", false for "Newest First", none when dismissed.
    std::function<QCoro::Task<std::optional<bool>>(InvoiceListSortField)> askAscending;
    // The invoice table's sort preference (TableSortPreference::update).
    std::function<void(const QString& column, bool ascending)> setSort;
};

// A dismissed dialog keeps the previous sort.
QCoro::Task<void> chooseInvoiceListSort(InvoiceListSortField field, InvoiceListSortSeams seams);

} // namespace quorvane
