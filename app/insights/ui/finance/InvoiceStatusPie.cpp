/*
 * Turns a map of status counts into pie sections, and the index of a tapped section back into its
 * status key.
 */
#include "insights/ui/finance/InvoiceStatusPie.h"

#include "insights/finance/FinanceDashboardRules.h"
#include "insights/ui/finance/FinanceCardKit.h"
#include "insights/ui/finance/FinancePieChart.h"

#include <QMap>
#include <QWidget>

namespace quorvane {

InvoiceStatusPie::InvoiceStatusPie(QWidget* parent) : FinancePieChart(u"financeInvoiceStatusPie"_qs, 40.0 / 60.0, parent)
{
    // An index outside the current keys is ignored.
    connect(this, &FinancePieChart::sectionTapped, this, [this](int index) {
        if (index >= 0 && index < m_keys.size())
            emit statusTapped(m_keys[index]);
    });
}

void InvoiceStatusPie::setCounts(const QMap<QString, qint64>& counts, bool amountsHidden)
{
    // keys() and the loop below follow the same key order, so m_keys[i] names section i. Hiding
    // amounts masks only the titles; the sections keep their true proportions.
    m_keys = counts.keys();
    QList<FinancePieSection> sections;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        sections.append({amountsHidden ? financeCard::kMasked : QString::number(it.value()), double(it.value()), invoiceStatusColor(it.key())});
    setSections(sections);
}

} // namespace quorvane
