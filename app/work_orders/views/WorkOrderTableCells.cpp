/*
 * Works out the table's columns, price texts and row menu from plain row data. The menu travels as
 * text codes: workOrderRowActionEntries writes a code into each entry, and workOrderRowActionOf
 * turns a code back into the action to run. Column keys link the column list to
 * isWorkOrderDateColumn in the same way, so a key or code must be spelled alike in both places.
 */
#include "work_orders/views/WorkOrderTableCells.h"

#include "core/format/NumberFormat.h"
#include "core/shell/CommonTexts.h"
#include "work_orders/views/WorkOrderSharedTexts.h"

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {
namespace cellTexts {
// The bracket is left open for the count; workOrderRowActionEntries adds the number and the
// closing bracket.
constexpr TextPair invoiceSelected{"Invoice selected (", "Фактурирай избраните ("};
constexpr TextPair invoiceSupplier{"Invoice Supplier", "Фактурирай доставчика"};
} // namespace cellTexts
} // namespace

const QList<WorkOrderTableColumnSpec>& workOrderTableColumnSpecs()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. Each row gives the key, the heading, the width and whether the cell is aligned right,
    // as the distance and the two prices are.
    static const QList<WorkOrderTableColumnSpec> columns{
        {u"tripNumber"_s, {"WO #", "Заявка №"}, 170, false},
        {u"status"_s, {"Status", "Статус"}, 170, false},
        {u"supplier"_s, {"Supplier", "Доставчик"}, 150, false},
        {u"customer"_s, {"Carrier", "Превозвач"}, 150, false},
        {u"truck"_s, {"Truck", "Камион"}, 100, false},
        {u"trailer"_s, {"Trailer", "Ремарке"}, 100, false},
        {u"route"_s, {"Route", "Маршрут"}, 200, false},
        {u"loadingDate"_s, {"Loading", "Товарене"}, 140, false},
        {u"deliveryDate"_s, {"Delivery", "Доставка"}, 140, false},
        {u"progress"_s, {"Progress", "Прогрес"}, 100, false},
        {u"distance"_s, {"Distance", "Разстояние"}, 90, true},
        {u"price"_s, {"Supplier price", "Цена на доставчика"}, 180, true},
        {u"carrierPrice"_s, {"Carrier price", "Цена на превозвача"}, 180, true},
    };
    return columns;
}

bool isWorkOrderDateColumn(const QString& key)
{
    return key == u"loadingDate"_s || key == u"deliveryDate"_s;
}

namespace {

// "1,234.50 EUR": a table's amount rounded to cents with grouped thousands, a blank and the currency.
QString tableAmount(double amount, const QString& currency)
{
    return formatMoney(amount) + u' ' + currency;
}

} // namespace

WorkOrderPriceCell workOrderPriceCell(const TripTableRow& row, Language language)
{
    WorkOrderPriceCell cell;
    // Only an amount of exactly zero becomes a dash; a negative one is still written out.
    cell.amount = row.revenue != 0 ? tableAmount(row.revenue, row.currency) : u"-"_s;
    // A forwarded order shows what is left after the carrier even without a supplier price.
    if (row.isForwarder) {
        // With revenue 0 and profit -300 the cell shows "-" above a profit line marked as a loss.
        // A profit of exactly 0 gets the line without the mark.
        cell.profitLine = workOrderSharedTexts::profit.pick(language) + u": "_s + tableAmount(row.profit, row.currency);
        cell.loss = row.profit < 0;
    }
    return cell;
}

QString workOrderCarrierPriceText(const TripTableRow& row)
{
    return row.carrierPrice != 0 ? tableAmount(row.carrierPrice, row.currency) : u"-"_s;
}

QList<WorkOrderRowActionEntry> workOrderRowActionEntries(const TripTableRow& row, const EffectiveWorkOrderSelection& selection,
    Language language)
{
    // Entries are appended in menu order. With three rows selected, each of them offers "Invoice
    // selected (3)", while a row outside the selection, or one selected alone, offers its own
    // invoice.
    QList<WorkOrderRowActionEntry> entries;
    // A row inside a larger selection invoices the whole selection; any other row only itself.
    if (selection.count >= 2 && selection.ids.contains(row.id))
        entries.append({u"generate_selected_invoice"_s,
            cellTexts::invoiceSelected.pick(language) + QString::number(selection.count) + u')', WorkOrderRowActionLook::invoice});
    else
        entries.append({u"generate_invoice"_s, (row.isForwarder ? cellTexts::invoiceSupplier : commonTexts::invoice).pick(language),
            WorkOrderRowActionLook::invoice});
    // A row without a PDF has no such entry at all, rather than a disabled one.
    if (row.hasPdf)
        entries.append({u"open_pdf"_s, commonTexts::openPdf.pick(language), WorkOrderRowActionLook::pdf});
    entries.append({u"email"_s, workOrderSharedTexts::emailWorkOrder.pick(language), WorkOrderRowActionLook::email});
    // Added whatever the row's status is.
    entries.append({u"mark_complete"_s, workOrderSharedTexts::markAsCompleted.pick(language), WorkOrderRowActionLook::complete});
    return entries;
}

std::optional<WorkOrderRowAction> workOrderRowActionOf(const QString& code)
{
    const std::pair<const char16_t*, WorkOrderRowAction> byCode[] = {
        {u"generate_selected_invoice", WorkOrderRowAction::invoiceSelected},
        {u"generate_invoice", WorkOrderRowAction::invoice},
        {u"open_pdf", WorkOrderRowAction::openPdf},
        {u"email", WorkOrderRowAction::email},
        {u"mark_complete", WorkOrderRowAction::markComplete},
    };
    // The comparison is exact and case-sensitive; a code that matches none of the five gives no
    // action.
    for (const auto& [known, action] : byCode)
        if (code == QStringView(known))
            return action;
    return std::nullopt;
}

} // namespace quorvane
