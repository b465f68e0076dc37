#pragma once

// The steps of a save that other features own, as a test sees them: the price settled, nothing
// blocking, and every step done at once without a word. A test overrides what it looks at.

#include "work_orders/editor/WorkOrderSave.h"

namespace quorvane::testing {

class SaveStepsFake : public WorkOrderSaveSteps {
public:
    bool tariffPricingSettled() override { return true; }
    std::optional<TextPair> routeSettingsBlocker() override { return std::nullopt; }
    QCoro::Task<void> saveRouteSettings(const Trip&) override { co_return; }
    QCoro::Task<void> refreshGpsSnapshot(const Trip&) override { co_return; }
    QCoro::Task<std::optional<CustomerDriver>> syncForwarderCarrierAssets(Trip, std::optional<Trip>, std::optional<CustomerDriver>) override
    {
        co_return std::nullopt;
    }
    QCoro::Task<void> syncArrivalGeofences(const Trip&) override { co_return; }
};

} // namespace quorvane::testing
