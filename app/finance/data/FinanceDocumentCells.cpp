/*
 * Turns an invoice into the texts and lists its table cells show: three amounts with their
 * currency, and the distinct plates and categories of its lines.
 */
#include "finance/api/FinanceDocumentCells.h"

#include "core/util/PlateNumbers.h"

#include <QLocale>

namespace quorvane {

QString formatInvoiceTableMoney(const QString& currency, double amount)
{
    // The locale is fixed, so the text does not change with the computer's settings: "EUR" and
    // 1234.5 give "EUR 1,234.50".
    static const QLocale english(QLocale::English, QLocale::UnitedStates);
    return currency + u' ' + english.toString(amount, 'f', 2);
}

QString invoiceGrossCellText(const Invoice& row)
{
    // An override wins whenever it is set, even at 0; the sum is shown only without one.
    return formatInvoiceTableMoney(row.currency, row.totalAmountOverride.value_or(row.totalAmount()));
}

QString invoiceNetCellText(const Invoice& row)
{
    return formatInvoiceTableMoney(row.currency, row.subtotal());
}

QString invoiceVatCellText(const Invoice& row)
{
    return formatInvoiceTableMoney(row.currency, row.taxAmount());
}

QStringList invoiceRowPlates(const Invoice& row)
{
    QStringList plates;
    for (const InvoiceLineItem& line : row.items)
        for (const QString& plate : extractPlatesWithFallback(line.description, line.vehicle))
            if (!plate.isEmpty() && !plates.contains(plate))
                plates.append(plate);
    return plates;
}

QStringList invoiceRowCategories(const Invoice& row)
{
    QStringList categories;
    for (const InvoiceLineItem& line : row.items) {
        // A line without a type reads as blank and adds nothing, so the list can be empty.
        const QString category = line.itemType.value_or(QString()).trimmed();
        if (!category.isEmpty() && !categories.contains(category))
            categories.append(category);
    }
    return categories;
}

} // namespace quorvane
