#pragma once

// The amounts of a note's totals card, worked out from its lines and the three texts the user
// may type (the tax rate, a VAT override, a final-amount override) each time the card is drawn.

#include "domain/catalogue/FinanceRecords.h"

#include <QList>
#include <QString>

namespace quorvane {

struct NoteTotals {
    double subtotal = 0;
    double linesVat = 0;
    // Some line keeps its own tax (an override, or a source document with its own rate): the
    // card shows the lines' VAT instead of the rate field.
    bool linesCarryOwnTax = false;
    double vat = 0;
    double calculatedTotal = 0;
    double total = 0;
    double adjustment = 0;
};

// The net of a line: its override when set, else quantity times unit price.
double noteLineNet(const LineItemDraft& line);

// A rate or override text that is not a number counts as absent (the rate as 0).
NoteTotals computeNoteTotals(const QList<LineItemDraft>& lines, const QString& taxRateText, const QString& vatText,
    const QString& finalAmountText);

} // namespace quorvane
