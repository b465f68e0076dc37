#pragma once

#include "core/shell/AppStrings.h"
#include "core/ui/MaterialIcons.h"
#include "insights/ui/finance/FinanceDashboardView.h"

#include <QWidget>
#include <functional>

namespace quorvane {

class AppStrings;

// A search over counterparties (suppliers or customers): their ranked rows with `subtitle` under
// each name, kept by name; a row closes the dialog and runs `onSelect`.
void showCounterpartyTotalsDialog(QWidget* parent, const QString& objectName, const TextPair& title, const TextPair& searchHint,
    const QList<CounterpartyTotal>& rows, const FinanceDashboardView& view, std::function<QString(const CounterpartyTotal&, const AppStrings&)> subtitle,
    std::function<void(const CounterpartyTotal&)> onSelect);

} // namespace quorvane
