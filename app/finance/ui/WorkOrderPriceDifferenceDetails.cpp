/*
 * Puts a price mismatch between work orders and an invoice into sentences, then into labels.
 * workOrderPriceDifferenceLines picks which sentences apply and writes each in English or, for any
 * other language, in Bulgarian. buildWorkOrderPriceDifferenceDetails only lays those lines out, so
 * the wording has one source for both uses.
 */
#include "finance/ui/WorkOrderPriceDifferenceDetails.h"

#include "core/shell/AppStrings.h"
#include "finance/editor/InvoiceEditorRules.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {

// Goes through whole cents, so every amount in these lines is rounded in the same way.
QString amountText(double value)
{
    return centsText(amountCents(value));
}

} // namespace

QStringList workOrderPriceDifferenceLines(const WorkOrderAmountMismatch& mismatch, Language language)
{
    const bool english = language == Language::english;
    QStringList lines;
    const QString total = amountText(mismatch.workOrdersTotal);
    const QString subtotal = amountText(mismatch.invoiceSubtotal);
    // With no difference per work order, one line has to name all the orders and set their
    // combined total against the subtotal.
    if (mismatch.differences.isEmpty()) {
        // With several labels the list is joined by commas, as in "• Work orders 12, 15: combined
        // total 300.00, invoice subtotal 280.00".
        lines.append(english ? u"• Work orders "_s + mismatch.tripLabels.join(u", "_s) + u": combined total "_s + total
                + u", invoice subtotal "_s + subtotal
                             : u"• Заявки "_s + mismatch.tripLabels.join(u", "_s) + u": обща сума "_s + total
                + u", междинна сума на фактурата "_s + subtotal);
    } else if (mismatch.tripIds.size() > 1) {
        // Reached only when there are differences and more than one order. For a single order this
        // line is left out, since its own line below gives both amounts.
        lines.append(english ? u"Work-order total: "_s + total + u"; invoice subtotal: "_s + subtotal + u"."_s
                             : u"Обща сума на заявките: "_s + total + u"; междинна сума на фактурата: "_s + subtotal
                + u"."_s);
    }
    for (const WorkOrderAmountDifference& d : mismatch.differences) {
        const QString agreed = amountText(d.agreedAmount);
        const QString invoiced = amountText(d.invoicedAmount);
        // Invoice minus agreement: 100.00 agreed and 130.00 invoiced give 30.00, and an invoice
        // below the agreement gives a negative amount.
        const QString difference = amountText(d.invoicedAmount - d.agreedAmount);
        lines.append(english ? u"Work order "_s + d.label + u": agreed "_s + agreed + u", invoice "_s + invoiced
                + u", difference "_s + difference + u"."_s
                             : u"Заявка "_s + d.label + u": договорено "_s + agreed + u", във фактурата "_s + invoiced
                + u", разлика "_s + difference + u"."_s);
    }
    if (mismatch.hasUnassignedLines)
        lines.append(english ? u"Some invoice rows are not linked to a work order, so their price difference cannot be "
                               u"assigned to a specific work order."_s
                             : u"Някои редове във фактурата не са свързани със заявка, затова разликата в тяхната цена "
                               u"не може да се отнесе към конкретна заявка."_s);
    return lines;
}

QWidget* buildWorkOrderPriceDifferenceDetails(const WorkOrderAmountMismatch& mismatch, QWidget* parent, double points)
{
    auto* box = new QWidget(parent);
    box->setObjectName(u"workOrderPriceDifferenceDetails"_s);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    for (const QString& line : workOrderPriceDifferenceLines(mismatch, AppStrings::of(parent).language())) {
        auto* label = new QLabel(line, box);
        // Labels come from records, so any markup characters in them are shown as they are.
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        // At 0, the default, the labels keep the font they already have.
        if (points > 0) {
            QFont font = label->font();
            font.setPointSizeF(points);
            label->setFont(font);
        }
        column->addWidget(label);
    }
    return box;
}

} // namespace quorvane
