/*
 * Splits the summary's upcoming payments by the sign of their amount into a section to receive and
 * one to pay, each with a tinted header, a total and up to three rows. The constructor follows the
 * summary source, and rebuild() builds both sections from the state it reads. A header's tap opens
 * the upcoming drilldown for its direction, and a row's tap narrows that to one document.
 */
#include "insights/ui/finance/UpcomingPaymentsCard.h"

#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/shell/PageContext.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "finance/api/FinanceDashboardSources.h"
#include "insights/finance/FinanceDashboardRules.h"
#include "insights/ui/finance/FinanceCardKit.h"
#include "insights/ui/finance/FinanceDashboardView.h"
#include "insights/ui/finance/FinanceFigureCard.h"
#include "insights/ui/finance/FinanceTexts.h"

#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QWidget>
#include <cmath>

namespace quorvane {

UpcomingPaymentsCard::UpcomingPaymentsCard(ProviderContainer* account, FinanceDashboardView view, QWidget* parent)
    : FinanceFigureCard(u"financeUpcoming"_qs, commonTexts::upcomingPayments, account, std::move(view), parent)
{
    follow(&FinanceDashboardSources::summary);
}

void UpcomingPaymentsCard::rebuild()
{
    const FreshContent fresh = freshContent();
    QVBoxLayout* column = fresh.column();
    QWidget* body = fresh.widget();
    const AppStrings& strings = AppStrings::of(this);
    const auto* state = stateOf(&FinanceDashboardSources::summary);
    if (!financeCard::showFigureState(state, u"financeUpcoming"_qs, column, body))
        return;
    const QList<UpcomingPayment>& payments = state->valueOrNull()->upcomingPayments;
    // Covers a summary with no payments at all; when just one direction is missing, that section
    // shows its own notice below its header.
    if (payments.isEmpty()) {
        column->addWidget(financeCard::centredText(strings(financeTexts::noUpcoming), u"financeUpcomingEmpty"_qs, body));
        return;
    }
    // The same steps run twice, receivables first. Each pass goes through the whole list and keeps
    // its own side, in the order of the source.
    for (const bool receivable : {true, false}) {
        QList<UpcomingPayment> section;
        double total = 0;
        for (const UpcomingPayment& payment : payments) {
            // NaN fails every comparison, so without the first test it would land among the
            // payables and spoil their total. Zero counts as receivable: 500, -200 and 0 give two
            // entries to receive totalling 500 and one to pay totalling 200.
            if (std::isnan(payment.amount) || (payment.amount >= 0) != receivable)
                continue;
            section.append(payment);
            // Summing absolute values shows both directions as positive amounts; the header tells
            // them apart.
            total += std::abs(payment.amount);
        }
        // Prefix for the object names of the whole section, so those of the two sections do not
        // clash; the first payable's due label is "financeUpcomingPay_1Due".
        const QString name = receivable ? u"financeUpcomingReceive"_qs : u"financeUpcomingPay"_qs;
        const QColor colour = receivable ? QColor(0x4C, 0xAF, 0x50) : QColor(0xF4, 0x43, 0x36);
        QFrame* header = financeCard::tintedBox(name, colour, body);
        auto* headerRow = new QHBoxLayout(header);
        headerRow->setContentsMargins(10, 6, 10, 6);
        auto* dot = new QFrame(header);
        dot->setFixedSize(8, 8);
        // A radius of half the 8 px side makes the square a circle.
        dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 4px;").arg(cssColor(colour)));
        headerRow->addWidget(dot);
        auto* titles = new QVBoxLayout;
        titles->setSpacing(0);
        titles->addWidget(financeCard::boldLabel(strings(receivable ? commonTexts::toReceive : commonTexts::toPay), name + u"Title"_qs, header));
        titles->addWidget(financeCard::mutedLabel(strings(receivable ? financeTexts::toReceiveText : financeTexts::toPayText),
            name + u"Subtitle"_qs, header));
        headerRow->addLayout(titles, 1);
        QLabel* sum = financeCard::boldLabel(financeCard::amountText(total, m_view), name + u"Total"_qs, header);
        financeCard::colourLabel(sum, colour);
        headerRow->addWidget(sum);
        column->addWidget(header);
        // An empty section keeps its header and zero total, but the `continue` skips the tap
        // handler, so there is nothing to open.
        if (section.isEmpty()) {
            column->addWidget(financeCard::mutedLabel(strings(receivable ? financeTexts::noReceivables : financeTexts::noPayables),
                name + u"Empty"_qs, body));
            continue;
        }
        financeCard::onTap(header, financeCard::drilldownTap(m_view, {.kind = FinanceDashboardDrilldownKind::upcoming, .incoming = receivable}));
        // Limits only the rows. The header's total covers the whole section: with five receivables
        // it sums all five while three are listed.
        for (qsizetype i = 0; i < section.size() && i < 3; ++i) {
            const UpcomingPayment& payment = section[i];
            auto* row = new QWidget(body);
            row->setObjectName(name + u"_"_qs + QString::number(i + 1));
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(4, 2, 4, 2);
            // One colour serves the badge twice, solid for the text and at a fifth of its opacity
            // for the ground.
            const QColor due = dueColor(payment.daysUntilDue);
            // In a narrow card the due text breaks between its words; the amount stays whole.
            QLabel* badge = plainTextLabel(dueLabel(payment.daysUntilDue, strings), row->objectName() + u"Due"_qs, row);
            badge->setWordWrap(true);
            QColor badgeGround = due;
            badgeGround.setAlphaF(0.2);
            badge->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 4px; padding: 2px 6px; font-size: 10px;"
                                                " font-weight: 600;")
                                     .arg(cssColor(due), cssColor(badgeGround)));
            line->addWidget(badge);
            auto* texts = new QVBoxLayout;
            texts->setSpacing(0);
            // A payment without an invoice number gets an empty label, so the customer's name
            // stays on the second line.
            texts->addWidget(financeCard::boldLabel(payment.invoiceNumber.value_or(QString()), row->objectName() + u"Number"_qs, row));
            texts->addWidget(financeCard::mutedLabel(payment.customerName, row->objectName() + u"Customer"_qs, row));
            line->addLayout(texts, 1);
            // Drops the sign, as the total does, so the rows and the header agree.
            line->addWidget(financeCard::boldLabel(financeCard::amountText(std::abs(payment.amount), m_view), row->objectName() + u"Amount"_qs, row));
            // The sign test repeats the one that chose the section, so a row's direction matches
            // its header's; the document key is what sets the two drilldowns apart.
            financeCard::onTap(row, financeCard::drilldownTap(m_view, {.kind = FinanceDashboardDrilldownKind::upcoming,
                                                .incoming = payment.amount >= 0, .document = payment.documentKey}));
            column->addWidget(row);
        }
    }
}

} // namespace quorvane
