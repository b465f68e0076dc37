/*
 * Builds the second wizard step in one pass from the state handed to the constructor. What appears
 * grows with the choices: a category brings the make search, or its progress bar or error text,
 * and a make key brings the year and, for a vehicle that is no trailer, the model, operator and
 * trailer plate. The step never writes to the state. Choices leave as signals, and the owner
 * stores them and builds a new step when the visible fields have to change.
 */
#include "fleet/ui/VehicleEditorDetailsStep.h"

#include "core/format/UpperCaseTextFormatter.h"
#include "core/runtime/FailureText.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/CompactBlocks.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextInputFormatterValidator.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "fleet/logic/FleetSharedTexts.h"
#include "fleet/logic/VehicleProfileLabels.h"
#include "fleet/ui/FleetTexts.h"
#include "fleet/ui/TrailerPickerField.h"
#include "fleet/ui/VehicleEditorSectionsParts.h"
#include "fleet/ui/VehicleFormSupport.h"
#include "fleet/ui/VehicleMakeAndYearFields.h"
#include "fleet/ui/VehicleModelField.h"

#include <QProgressBar>

namespace quorvane {

namespace {

using vehicleEditorSectionsParts::bareColumn;
using vehicleEditorSectionsParts::kSectionDetailsSubtitle;
using vehicleEditorSectionsParts::kSectionDetailsTitle;
using vehicleEditorSectionsParts::labelledField;

} // namespace

VehicleEditorDetailsStep::VehicleEditorDetailsStep(ProviderContainer* account, const VehicleEditorStepperState& state,
    const AsyncValue<QList<VehicleMakeOption>>* makes, bool busy, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("vehicleEditorDetailsStep"));
    const AppStrings& strings = AppStrings::of(parent ? parent : this);
    QList<QWidget*> children;
    if (state.category) {
        // A null makes pointer means that no list is being watched, and it is shown like a list
        // still loading.
        if (!makes || makes->isLoading()) {
            auto* progress = new QProgressBar(this);
            progress->setObjectName(QStringLiteral("vehicleMakesLoading"));
            // An empty range from 0 to 0 makes Qt show a moving busy bar instead of a percentage.
            progress->setRange(0, 0);
            progress->setTextVisible(false);
            progress->setFixedHeight(4);
            children.append(progress);
        } else if (makes->hasError()) {
            auto* label = plainTextLabel(strings(fleetTexts::makesLoadError) + failureText(makes->error()), this);
            label->setObjectName(QStringLiteral("vehicleMakesError"));
            label->setWordWrap(true);
            label->setStyleSheet(u"color: "_qs + cssColor(themeOf(parent ? parent : this).scheme.error) + u';');
            children.append(label);
        } else {
            // Loading and failure are ruled out above, so the value is dereferenced without
            // another check. Clearing the search reports none for both key and name.
            children.append(new VehicleMakeSearchField(*makes->valueOrNull(), state.makeKey, state.makeName, busy,
                [this](const std::optional<QString>& key, const std::optional<QString>& name) { emit makeChosen(key, name); }, this));
        }
    }
    // This test stands outside the category block, yet the model field below dereferences the
    // category, so a make key may be set only together with a category.
    if (state.makeKey) {
        if (!state.isTrailer()) {
            auto* model = new VehicleModelField(account, this);
            model->setText(state.modelName.value_or(QString()));
            model->watch(*state.category, *state.makeKey);
            // Connected after the stored name is set and the watch has begun, so nothing the field
            // reports during that set-up comes back as a choice of the user.
            connect(model, &VehicleModelField::modelChosen, this, &VehicleEditorDetailsStep::modelChosen);
            children.append(labelledField(strings(commonTexts::model), model, this));
        }
        children.append(new VehicleYearDropdown(account, state.year, busy,
            [this](std::optional<qint64> year) { emit yearChosen(year); }, this));
        if (!state.isTrailer() && account) {
            // The box starts empty and is filled by the helper that the stepper also calls when
            // the workers change, so both paths give the same entries.
            QComboBox* operatorBox = vehicleChoiceBox(u"vehicleOperatorField"_qs, {}, {}, this);
            fillOperatorChoices(operatorBox, *account, state.operatorId, state.operatorName);
            // QComboBox emits activated only when the user picks an entry, so refilling the box
            // from code does not report an operator. An entry with empty data stands for no
            // operator and is sent as none for both values.
            connect(operatorBox, &QComboBox::activated, this, [this, operatorBox] {
                const QString id = operatorBox->currentData().toString();
                emit operatorChosen(id.isEmpty() ? std::nullopt : std::optional(id),
                    id.isEmpty() ? std::nullopt : std::optional(operatorBox->currentText()));
            });
            children.append(labelledField(strings(fleetSharedTexts::operatorText), operatorBox, this));
            // Stays null for a trailer or without an account, so callers of operatorBox() must
            // expect null.
            m_operator = operatorBox;
            // Of what the field reports the trailer id is kept (none for a typed plate).
            auto* trailer = new TrailerPickerField(account, std::nullopt,
                [this](const std::optional<QString>& trailerId, const std::optional<QString>&) { emit trailerChosen(trailerId); },
                !busy, this);
            // The id comes from the state, while the plate comes from the loaded vehicle, so a new
            // vehicle passes none for the plate.
            trailer->setSelectedTrailerId(state.trailerId,
                state.loadedVehicle ? state.loadedVehicle->trailerPlateNumber : std::nullopt);
            children.append(labelledField(strings(commonTexts::trailerPlateNumberOptional), trailer, this));
        }
    }
    bareColumn(this)->addWidget(
        new FormSection(strings(kSectionDetailsTitle), strings(kSectionDetailsSubtitle), children, false, this));
    // Disabling the step also disables its child widgets, whatever their own busy handling does.
    setEnabled(!busy);
}

} // namespace quorvane
