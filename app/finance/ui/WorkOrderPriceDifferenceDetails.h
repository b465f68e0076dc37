#pragma once

// How the prices agreed in the linked work orders differ from what the invoice charges, as the
// lines the editor's price notice and the save's question both show (amounts with two decimals,
// no currency).

#include "core/runtime/TextPair.h"
#include "finance/editor/WorkOrderAmountMismatches.h"

#include <QStringList>

class QWidget;

namespace quorvane {

// The summary when no single work order can be blamed (or several are linked), one line per
// work order that differs, and the note on lines that belong to no work order.
QStringList workOrderPriceDifferenceLines(const WorkOrderAmountMismatch& mismatch, Language language);

// The lines as plain-text labels in one column, at `points` when given.
QWidget* buildWorkOrderPriceDifferenceDetails(const WorkOrderAmountMismatch& mismatch, QWidget* parent,
    double points = 0);

} // namespace quorvane
