#pragma once

// What a row of the invoicing lists can do, and the menus built from the actions a list offers:
// the table's row menu, the grid card's menu and the compact actions sheet. An action the list
// does not offer is left out of every menu, so a list never offers what nothing carries out.

#include "core/runtime/TextPair.h"
#include "domain/catalogue/FinanceRecords.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace quorvane {

enum class FinanceRowAction {
    open,
    edit,
    duplicate,
    viewPdf,
    // "Export PDF" of the cards and the compact sheet: an invoice is rendered and written as
    // "Invoice_<number>.pdf"; a note opens its stored PDF.
    exportPdf,
    email,
    remove,
    openLinkedWorkOrders,
    toggleAnalyticsExclusion,
    markPaid,
    // The status menu of a row: its table cell and its card's chip.
    changeStatus,
};

inline size_t qHash(FinanceRowAction action, size_t seed = 0) noexcept
{
    return ::qHash(int(action), seed);
}

struct RowMenuEntry {
    QString key;
    QString text;
    bool destructive = false; // drawn in the error colour
    bool accent = false;      // its icon in the primary colour
    bool operator==(const RowMenuEntry&) const = default;
};

// The table's row menu: edit, duplicate (named by kind), view PDF (a stored file), e-mail
// (outgoing invoices and notes), linked work orders (when linked), the analytics switch (invoices)
// and delete.
QList<RowMenuEntry> invoiceRowMenuEntries(const Invoice& row, const QSet<FinanceRowAction>& offered, Language language);
// The grid card's menu: edit, export, e-mail (outgoing), linked work orders, the analytics switch,
// delete.
QList<RowMenuEntry> invoiceCardMenuEntries(const Invoice& row, const QSet<FinanceRowAction>& offered, Language language);
// The compact list's sheet: view details, edit, mark as paid (invoices not paid), export PDF,
// linked work orders (invoices with links), send e-mail (notes and outgoing invoices), delete.
QList<RowMenuEntry> compactRowActionEntries(const Invoice& row, const QSet<FinanceRowAction>& offered, Language language);
// The sheet's title: the number, for notes the kind label, " · " and the number.
QString compactRowActionsTitle(const Invoice& row);

// The action of a picked menu key ("view_details" opens, "export" is the PDF) when `offered` holds
// it; none for any other key.
std::optional<FinanceRowAction> offeredFinanceRowAction(const QString& key, const QSet<FinanceRowAction>& offered);

} // namespace quorvane
