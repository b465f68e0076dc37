/*
 * Declares the card that shows a gross total with its net and VAT shares, the gross row leading to
 * its documents.
 */
#pragma once

#include "insights/ui/finance/FinanceDashboardView.h"

#include <QColor>
#include <QWidget>

namespace quorvane::financeCard {

QWidget* breakdownCard(const QString& name, const QString& title, char16_t icon, const QColor& colour,
    const QString& label, double grossTotal, double net, double vatAmount, PaymentType direction,
    const FinanceDashboardView& view, QWidget* parent);

} // namespace quorvane::financeCard
