#pragma once

// The hub's "Fuel expenditure by truck" card: litres and spend per truck for the period, with its
// own loading and failure states and a link to the fleet.

#ifndef Q_MOC_RUN
#include "core/runtime/AsyncValue.h"
#include "work_orders/api/FuelExpenditure.h"
#endif

#include <QFrame>

#include <functional>

class QVBoxLayout;

namespace quorvane {

class FuelByTruckCard : public QFrame {
    Q_OBJECT
public:
    // At most this many trucks on the card.
    static constexpr int rowsShown = 6;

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
