#pragma once

// What a row of the invoicing lists can do, as one set of handlers the screen is given, and the
// menus built from it: the table's row menu, the grid card's menu and the compact actions sheet.
// An action without a handler is left out of every menu, so a list never offers what nothing
// carries out.

#include "core/runtime/TextPair.h"
#include "domain/catalogue/FinanceRecords.h"

#include <QList>
#include <QString>

#include <functional>

namespace quorvane {

struct FinanceDocumentActions {
    using RowAction = std::function<void(const Invoice&)>;
    RowAction open;
    RowAction edit;
    RowAction duplicate;
    RowAction viewPdf;
    RowAction email;
    RowAction remove;
    RowAction openLinkedWorkOrders;
    RowAction toggleAnalyticsExclusion;
    RowAction markPaid;
    std::function<void(const Invoice&, InvoiceStatus)> changeStatus;
};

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
QList<RowMenuEntry> invoiceRowMenuEntries(const Invoice& row, const FinanceDocumentActions& actions, Language language);
// The grid card's menu: edit, export, e-mail (outgoing), linked work orders, the analytics switch,
// delete.
QList<RowMenuEntry> invoiceCardMenuEntries(const Invoice& row, const FinanceDocumentActions& actions, Language language);
// The compact list's sheet: view details, edit, mark as paid (invoices not paid), export PDF,
// linked work orders (invoices with links), send e-mail (notes and outgoing invoices), delete.
QList<RowMenuEntry> compactRowActionEntries(const Invoice& row, const FinanceDocumentActions& actions, Language language);
// The sheet's title: the number, for notes the kind label, " · " and the number.
QString compactRowActionsTitle(const Invoice& row);

// Runs the handler of a picked key; false for a key without one.
bool dispatchFinanceRowAction(const QString& key, const Invoice& row, const FinanceDocumentActions& actions);

} // namespace quorvane
