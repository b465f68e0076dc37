#pragma once

#ifndef Q_MOC_RUN
#include "core/ui/MaterialIcons.h"
#include "insights/ui/finance/FinancePieChart.h"
#endif

#include <QMap>
#include <QStringList>
#include <QWidget>

namespace quorvane {

// The statuses of the period's documents as a pie: a section per status in the summary's order,
// its count as its title ("••••" while amounts are hidden). A tap names the status of the section
// at the tapped place of the counts set last.
class InvoiceStatusPie : public FinancePieChart {
    Q_OBJECT
public:
    explicit InvoiceStatusPie(QWidget* parent = nullptr);

    void setCounts(const QMap<QString, qint64>& counts, bool amountsHidden);

signals:
    void statusTapped(const QString& key);

private:
    QStringList m_keys;
};

} // namespace quorvane
