/*
 * Turns the picked field into a column key, asks for a direction and stores both.
 */
#include "finance/editor/InvoiceListSortChoice.h"

namespace quorvane {

QString invoiceSortColumnKey(InvoiceListSortField field)
{
    switch (field) {
    case InvoiceListSortField::created: return QStringLiteral("createdAt");
    case InvoiceListSortField::modified: return QStringLiteral("updatedAt");
    case InvoiceListSortField::issueDate: return QStringLiteral("issueDate");
    case InvoiceListSortField::dueDate: return QStringLiteral("dueDate");
    }
    return QStringLiteral("createdAt");
}

// The parameters are taken by value because the dialog may suspend this coroutine; they stay in
// its frame until setSort has run.
QCoro::Task<void> chooseInvoiceListSort(InvoiceListSortField field, InvoiceListSortSeams seams)
{
    const QString column = invoiceSortColumnKey(field);
    const std::optional<bool> ascending = co_await seams.askAscending(field);
    if (!ascending)
        co_return;
    seams.setSort(column, *ascending);
}

} // namespace quorvane
