#pragma once

// The sections of the three steps of the narrow vehicle editor and the controls they are made of.
// Each shows values the editor's state holds and reports changes through its signals; the editor
// stores them and builds the step anew. While the editor is busy every control is disabled.

#ifndef Q_MOC_RUN
#include "core/runtime/AsyncValue.h"
#include "fleet/logic/VehicleCatalogue.h"
#include "fleet/logic/VehicleEditorStepperState.h"
#endif

#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace quorvane {

class ProviderContainer;

// One of the technical values typed as digits.
using VehicleDimensionField = QString VehicleDimensions::*;

// One choice chip per category (truck, car, trailer); tapping the chosen one reports none.
class VehicleTypeChips : public QWidget {
    Q_OBJECT
public:
    VehicleTypeChips(const std::optional<QString>& category, bool busy,
        std::function<void(const std::optional<QString>&)> chosen, QWidget* parent = nullptr);
};

// Step 1 of 3: the plate (letters turned into capitals as they are typed) and the category.
class VehicleEditorBasicInfoStep : public QWidget {
    Q_OBJECT
public:
    VehicleEditorBasicInfoStep(const VehicleEditorStepperState& state, bool busy, QWidget* parent = nullptr);

signals:
    void plateEdited(const QString& plate);
    void categoryChosen(const std::optional<QString>& category);
};

// The make, searched in the list by any part of its name. It never takes a key by itself: only a
// make chosen from the list has one.
class VehicleMakeSearchField : public QWidget {
    Q_OBJECT
public:
    VehicleMakeSearchField(const QList<VehicleMakeOption>& makes, const std::optional<QString>& makeKey,
        const std::optional<QString>& makeName, bool busy,
        std::function<void(const std::optional<QString>&, const std::optional<QString>&)> chosen, QWidget* parent = nullptr);
};

// The model year, from the years both forms offer (a stored year outside them is kept).
class VehicleYearDropdown : public QWidget {
    Q_OBJECT
public:
    VehicleYearDropdown(ProviderContainer* account, std::optional<qint64> year, bool busy,
        std::function<void(std::optional<qint64>)> chosen, QWidget* parent = nullptr);
};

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

// The profile presets of the vehicle's kind; choosing the chosen one again changes nothing.
class VehicleProfilePresetChips : public QWidget {
    Q_OBJECT
public:
    VehicleProfilePresetChips(bool trailer, const QString& profileKey, bool busy, std::function<void(const QString&)> chosen,
        QWidget* parent = nullptr);
};

// A whole number field: only the digits 0 to 9 stay.
class VehicleNumberField : public QWidget {
    Q_OBJECT
public:
    VehicleNumberField(const QString& objectName, const QString& label, const QString& hint, const QString& text, bool busy,
        std::function<void(const QString&)> edited, QWidget* parent = nullptr);
};

// Height, length, width and (not for a trailer) height above the front axle; its subtitle the
// first three as typed, joined by " x ".
class VehicleDimensionsCard : public QFrame {
    Q_OBJECT
public:
    VehicleDimensionsCard(bool trailer, const VehicleDimensions& values, bool busy,
        std::function<void(QString VehicleDimensions::*, const QString&)> edited, QWidget* parent = nullptr);
};

// Empty weight, max axle load, total and technically permitted weight.
class VehicleWeightsCard : public QFrame {
    Q_OBJECT
public:
    VehicleWeightsCard(const VehicleDimensions& values, bool busy,
        std::function<void(QString VehicleDimensions::*, const QString&)> edited, QWidget* parent = nullptr);
};

// The emission class (not for a trailer) and the number of axles.
class VehicleOtherSpecsCard : public QFrame {
    Q_OBJECT
public:
    VehicleOtherSpecsCard(bool trailer, EmissionClass emission, AxleCount axles, bool busy,
        std::function<void(EmissionClass)> emissionChosen, std::function<void(AxleCount)> axleCountChosen,
        QWidget* parent = nullptr);
};

// Step 3 of 3: the presets, the dimension and weight cards for a hand-entered ("custom") profile
// only, and the other values.
class VehicleEditorSpecsStep : public QWidget {
    Q_OBJECT
public:
    VehicleEditorSpecsStep(const VehicleEditorStepperState& state, bool busy, QWidget* parent = nullptr);

signals:
    void presetChosen(const QString& key);
    void numberEdited(quorvane::VehicleDimensionField field, const QString& digits);
    void emissionChosen(quorvane::EmissionClass value);
    void axleCountChosen(quorvane::AxleCount value);
};

} // namespace quorvane
