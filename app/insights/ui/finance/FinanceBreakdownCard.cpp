/*
 * Builds a card that splits a gross total into net and VAT, each as a tinted box with label,
 * amount and percent. All three rows come from shareRow and take the gross total as their base, so
 * the percents can be compared; only the gross row is wrapped in a link to its documents.
 */
#include "insights/ui/finance/FinanceBreakdownCard.h"

#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/FigureRows.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "insights/ui/finance/FigureLineLayout.h"
#include "insights/ui/finance/FinanceCardKit.h"
#include "insights/ui/finance/FinanceDashboardView.h"
#include "insights/ui/finance/FinanceTexts.h"

#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QWidget>

namespace quorvane::financeCard {

namespace {

// A share of a breakdown: the label and the amount, the percent under them.
QWidget* shareRow(const QString& name, const QString& label, double amount, double percentOf, const QColor& colour,
    const FinanceDashboardView& view, QWidget* parent)
{
    QFrame* box = tintedBox(name, colour, parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(10, 6, 10, 6);
    column->setSpacing(2);
    auto* line = new FigureLineLayout;
    // The texts are created as children of the box but not placed; FigureLineLayout takes the
    // first item added as the label and the second as the figure, so this order matters.
    const FigureTexts texts = figureTexts(name, label, amount, percentOf, colour, view, box);
    line->addWidget(texts.label);
    line->addWidget(texts.amount);
    column->addLayout(line);
    column->addWidget(texts.percent);
    return box;
}

} // namespace

QWidget* breakdownCard(const QString& name, const QString& title, char16_t icon, const QColor& colour,
    const QString& label, double grossTotal, double net, double vatAmount, PaymentType direction,
    const FinanceDashboardView& view, QWidget* parent)
{
    const AppStrings& strings = AppStrings::of(parent);
    QFrame* card = outlinedCard(name, parent);
    // The cast relies on outlinedCard giving its frame a QVBoxLayout.
    auto* column = static_cast<QVBoxLayout*>(card->layout());
    column->addWidget(cardHeader(icon, colour, title, name, card));
    // The gross total opens its documents.
    auto* gross = new SourceDocumentsLink(drilldownTap(view, {.paymentType = direction}),
        shareRow(name + u"Gross"_qs, label + strings(commonTexts::grossSuffix), grossTotal, grossTotal, colour, view, card), card);
    gross->setObjectName(name + u"GrossLink"_qs);
    // Without the link's own margins the gross box lines up with the net and VAT boxes, which
    // stand in the column directly.
    gross->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(gross);
    // With a gross of 125, a net of 100 is a share of 80 percent and a VAT of 25 one of 20.
    column->addWidget(shareRow(name + u"Net"_qs, strings(commonTexts::netAmount), net, grossTotal, slate(parent), view, card));
    column->addWidget(shareRow(name + u"Vat"_qs, strings(commonTexts::vat), vatAmount, grossTotal, warning(parent), view, card));
    column->addStretch(1);
    return card;
}

} // namespace quorvane::financeCard
