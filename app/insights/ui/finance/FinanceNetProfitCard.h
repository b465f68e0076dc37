/*
 * Offers the net profit card as one function that returns a new widget.
 */
#pragma once

#include "insights/ui/finance/FinanceDashboardView.h"

#include <QWidget>

namespace quorvane::financeCard {

QWidget* netProfitCard(const FinanceSummary& s, const FinanceDashboardView& view, QWidget* parent);

} // namespace quorvane::financeCard
