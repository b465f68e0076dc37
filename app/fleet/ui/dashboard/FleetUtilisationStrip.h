#pragma once

#ifndef Q_MOC_RUN
#include "fleet/api/FleetCostProviders.h"
#endif

#include <QFrame>
#include <QString>

#include <memory>
#include <optional>

class QVBoxLayout;

namespace quorvane {

class ProviderContainer;
class ProviderSubscription;

// Validated GPS distance, recorded cost per km and downtime of the period for one truck or the
// fleet, shown only when every completed work order has a validated distance.
class FleetUtilisationStrip : public QFrame {
    Q_OBJECT
public:
    FleetUtilisationStrip(ProviderContainer* account, FleetCostKey key, const FleetCostAnalysis* analysis,
        std::optional<QString> truckId, QWidget* parent = nullptr);
    ~FleetUtilisationStrip() override;

    struct Values {
        std::optional<double> validatedKm;
        std::optional<double> costPerKm;
        std::optional<double> downtimeHours;
        std::optional<FleetVehicleUsage> usage;
    };
    // The three values from the usage (none while it is unavailable) and the recorded cost.
    static Values valuesOf(const FleetPeriodUsage* usage, double recordedCost, const std::optional<QString>& truckId);

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();

    ProviderContainer* m_account;
    FleetCostKey m_key;
    QString m_currency;
    double m_recorded = 0;
    std::optional<QString> m_truckId;
    std::unique_ptr<ProviderSubscription> m_subscription;
    QVBoxLayout* m_lines = nullptr;
};

} // namespace quorvane
