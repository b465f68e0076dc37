#pragma once

#ifndef Q_MOC_RUN
#include "core/runtime/AsyncValue.h"
#include "fleet/logic/VehicleCatalogue.h"
#include "fleet/logic/VehicleEditorStepperState.h"
#endif
#include "core/shell/PageContext.h"
#include "fleet/ui/VehicleFormOptions.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class QComboBox;
class QVBoxLayout;

namespace quorvane {

class ProviderContainer;
class ProviderSubscription;
class StepPage;

// The vehicle form of narrow windows in three steps: plate and type, then make, model, year,
// operator and trailer, then the profile preset and the technical values. A step is left forward
// only when it is complete; the last one saves. The plate is saved trimmed and a blank one does
// not complete the first step.
class VehicleEditorStepper : public QWidget {
    Q_OBJECT
public:
    VehicleEditorStepper(PageContext context, VehicleFormOptions options, QWidget* parent = nullptr);
    ~VehicleEditorStepper() override;

    const VehicleEditorStepperState& state() const { return m_state; }
    bool isBusy() const { return m_state.busy; }
    StepPage* page() const { return m_page; }

    // The primary button: the next step, or the save on the last one; a step that is not
    // complete only shows "Please complete all required fields".
    QCoro::Task<void> goNext();
    // The secondary button: the step before, or leaving from the first.
    void goBack();
    // Leaves for the fleet list, or closes a page opened for its result; refused while a save runs.
    void cancel();

protected:
    void changeEvent(QEvent* event) override;

private:
    QCoro::Task<void> loadTruck();
    QCoro::Task<void> save();
    // The step's section is built anew from the state after every change of what it shows,
    // once the event that caused it has finished.
    void scheduleRebuild();
    void rebuild();
    // The current step's section, its changes stored in the state.
    QWidget* buildStep();
    void watchMakes();
    const AsyncValue<QList<VehicleMakeOption>>* makes() const;
    void setBusy(bool busy);

    PageContext m_context;
    ProviderContainer* m_account = nullptr;
    VehicleFormOptions m_options;
    std::optional<QString> m_truckId;
    VehicleEditorStepperState m_state;
    bool m_rebuildPending = false;
    std::unique_ptr<ProviderSubscription> m_makesSubscription;
    std::unique_ptr<ProviderSubscription> m_workersSubscription;
    std::function<const AsyncValue<QList<VehicleMakeOption>>&()> m_readMakes;
    QVBoxLayout* m_layout = nullptr;
    StepPage* m_page = nullptr;
    QPointer<QComboBox> m_operator;
};

} // namespace quorvane
