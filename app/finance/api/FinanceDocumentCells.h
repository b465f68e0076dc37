#pragma once

// The texts of the invoicing table's cells that the backend keeps beside a document (its client's
// name, the plates and categories of its lines and its amounts), worked out the one way the table
// shows and filters them.

#include "domain/catalogue/FinanceRecords.h"

#include <QString>
#include <QStringList>

namespace quorvane {

// "BGN 1,234.50": the stored currency code, a blank, en_US grouping and exactly two decimals.
QString formatInvoiceTableMoney(const QString& currency, double amount);
// The gross amount's cell: the total the document states, else its lines' total.
QString invoiceGrossCellText(const Invoice& row);
// The net and VAT amounts' cells.
QString invoiceNetCellText(const Invoice& row);
QString invoiceVatCellText(const Invoice& row);
// The distinct non-empty plates of the lines (the description, else the vehicle text), in line
// order.
QStringList invoiceRowPlates(const Invoice& row);
// The distinct non-empty trimmed categories of the lines, in line order.
QStringList invoiceRowCategories(const Invoice& row);

} // namespace quorvane
