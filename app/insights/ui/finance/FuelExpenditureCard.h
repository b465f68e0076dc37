#pragma once

#ifndef Q_MOC_RUN
#include "core/shell/PageContext.h"
#include "core/ui/MaterialIcons.h"
#include "domain/catalogue/FleetRecords.h"
#include "insights/ui/finance/FinanceDashboardView.h"
#include "insights/ui/finance/FinanceFigureCard.h"
#endif

#include <QWidget>

namespace quorvane {

// "Fuel expenditure by truck": the five trucks with the most fuel spend, and a search over all of
// them; a truck opens its fuel documents.
class FuelExpenditureCard : public FinanceFigureCard {
    Q_OBJECT
public:
    FuelExpenditureCard(ProviderContainer* account, FinanceDashboardView view, QWidget* parent = nullptr);

private:
    void rebuild() override;

    QList<Truck> m_fleet;
};

// Every truck's fuel spend with a search by plate; a truck closes it and opens its fuel documents.
void showTruckFuelDialog(QWidget* parent, const QList<TruckFuelExpenditure>& rows, const QList<Truck>& fleet,
    const FinanceDashboardView& view);

} // namespace quorvane
