#pragma once

#include "core/shell/PageContext.h"
#include "fleet/ui/VehicleFormOptions.h"

#include <QWidget>

namespace quorvane {

class CompactWideSwitcher;

// The page of "/transport/fleet/add" and "/transport/fleet/edit/<id>": the single-page form from
// 600 px on, the three-step editor below. Crossing the width starts the other form afresh (an
// edit loads the vehicle again, a prefill fills it again); what was typed into the old one is
// dropped. A page opened for its result that goes without a saved vehicle reports none.
class VehicleFormPage : public QWidget {
    Q_OBJECT
public:
    VehicleFormPage(PageContext context, VehicleFormOptions options, QWidget* parent = nullptr);
    ~VehicleFormPage() override;

    // The form of the current width.
    QWidget* current() const;

private:
    struct Wrapped {};
    VehicleFormPage(PageContext context, VehicleFormOptions options, QWidget* parent, Wrapped);

    // Tells the opener of a page opened for its result; nothing once it was told.
    std::function<void(const std::optional<Truck>&)> m_report;
    CompactWideSwitcher* m_forms = nullptr;
};

} // namespace quorvane
