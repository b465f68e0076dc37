#pragma once

// The hub's "Fuel expenditure by truck" card: the litres and net spend of the period's fuel
// purchases, the litre-weighted net price and the three trucks that spent most, with its own
// loading and failure states and a link to the fleet.

#ifndef Q_MOC_RUN
#include "core/runtime/AsyncValue.h"
#include "work_orders/api/FuelExpenditure.h"
#endif

#include <QFrame>

#include <functional>

class QVBoxLayout;

namespace quorvane {

// The card's figures over all its rows: litres (net of credit notes), net spend, and the spend
// per priced litre (0 while no litre has a price).
struct FuelCardTotals {
    double litres = 0;
    double spend = 0;
    double weightedNetPrice = 0;
};
FuelCardTotals fuelCardTotals(const QList<TruckFuelExpenditure>& rows);
// "1234.567 L · 2,100.50 BGN · 2.1 BGN/L": the row's litres, spend and net price per priced litre.
QString fuelTruckRowText(const TruckFuelExpenditure& row, const QString& currency);

class FuelByTruckCard : public QFrame {
    Q_OBJECT
public:
    // At most this many trucks on the card (the largest spend first, as the rows come).
    static constexpr int rowsShown = 3;

    struct Settings {
        AsyncValue<QList<TruckFuelExpenditure>> fuel = AsyncValue<QList<TruckFuelExpenditure>>::loading();
        QString currency = QStringLiteral("EUR");
        std::function<void()> onRetry;
        std::function<void()> onOpenFleet;
    };
    explicit FuelByTruckCard(Settings settings, QWidget* parent = nullptr);
    void setSettings(Settings settings);

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    Settings m_settings;
    QVBoxLayout* m_layout = nullptr;
    bool m_rebuildQueued = false;
};

} // namespace quorvane
