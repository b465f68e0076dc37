/*
 * Adds up a note's net amounts and VAT line by line, then lets the typed VAT and final amount
 * replace the computed ones. The adjustment is whatever separates the final amount from subtotal
 * plus VAT.
 */
#include "finance/notes/NoteTotals.h"

#include "core/util/NumberText.h"

namespace quorvane {

double noteLineNet(const LineItemDraft& line)
{
    return line.netAmountOverride.value_or(line.quantity * line.unitPrice);
}

NoteTotals computeNoteTotals(const QList<LineItemDraft>& lines, const QString& taxRateText, const QString& vatText,
    const QString& finalAmountText)
{
    NoteTotals t;
    const double rate = parseDecimalOrZero(taxRateText).value_or(0.0);
    for (const LineItemDraft& line : lines) {
        const double net = noteLineNet(line);
        t.subtotal += net;
        // Lines of an imported statement keep the rate their source document gave them.
        const bool ownRate = line.sourceDocumentNumber.has_value() && line.taxRate.has_value();
        // With a net of 200 and a card rate of 20, an own rate of 9 adds 18, no own rate adds 40.
        t.linesVat += line.taxAmountOverride.value_or(net * ((ownRate ? *line.taxRate : rate) / 100.0));
        if (line.taxAmountOverride || ownRate)
            t.linesCarryOwnTax = true;
    }
    t.vat = parseDecimalText(vatText).value_or(t.linesVat);
    t.calculatedTotal = t.vat + t.subtotal;
    t.total = parseDecimalText(finalAmountText).value_or(t.calculatedTotal);
    t.adjustment = t.total - t.calculatedTotal;
    return t;
}

} // namespace quorvane
