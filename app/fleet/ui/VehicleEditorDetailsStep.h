#pragma once

// The vehicle editor's details step: make, model, year and the numbers that identify the vehicle.

#ifndef Q_MOC_RUN
#include "core/runtime/AsyncValue.h"
#include "fleet/logic/VehicleCatalogue.h"
#include "fleet/logic/VehicleEditorStepperState.h"
#endif

#include <QComboBox>
#include <QPointer>
#include <QWidget>
#include <optional>

namespace quorvane {

class ProviderContainer;

// Step 2 of 3: the make (once a category is chosen), then the model, year, operator and trailer
// as soon as a make key is chosen (no model, operator or trailer for a trailer).
class VehicleEditorDetailsStep : public QWidget {
    Q_OBJECT
public:
    VehicleEditorDetailsStep(ProviderContainer* account, const VehicleEditorStepperState& state,
        const AsyncValue<QList<VehicleMakeOption>>* makes, bool busy, QWidget* parent = nullptr);
    // The operator picker, whose entries follow the live workers; null when not shown.
    QComboBox* operatorBox() const { return m_operator; }

signals:
    // A make of the list, or (none, none) when the field was cleared.
    void makeChosen(const std::optional<QString>& key, const std::optional<QString>& name);
    void modelChosen(const VehicleModelOption& model);
    void yearChosen(std::optional<qint64> year);
    void operatorChosen(const std::optional<QString>& id, const std::optional<QString>& name);
    void trailerChosen(const std::optional<QString>& trailerId);

private:
    QPointer<QComboBox> m_operator;
};

} // namespace quorvane
