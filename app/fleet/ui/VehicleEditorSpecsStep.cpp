/*
 * Builds the last wizard step and its card for emission class and axle count. The step lays out
 * the preset chips, then the dimension and weight cards when the profile is a custom one, then the
 * other values. Edits travel from the cards through callbacks into the step's signals, and the
 * step itself stores nothing. Card summaries are computed during construction, so a changed value
 * shows in them only after the owner has built the step again.
 */
#include "fleet/ui/VehicleEditorSpecsStep.h"

#include "core/format/UpperCaseTextFormatter.h"
#include "core/runtime/FailureText.h"
#include "core/shell/AppStrings.h"
#include "core/ui/CompactBlocks.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextInputFormatterValidator.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "fleet/logic/FleetSharedTexts.h"
#include "fleet/logic/VehicleProfileLabels.h"
#include "fleet/ui/FleetTexts.h"
#include "fleet/ui/TrailerPickerField.h"
#include "fleet/ui/VehicleEditorSections.h"
#include "fleet/ui/VehicleEditorSectionsParts.h"
#include "fleet/ui/VehicleFormSupport.h"
#include "fleet/ui/VehicleModelField.h"
#include "fleet/ui/VehicleSpecsCards.h"
#include "fleet/ui/VehicleSpecsFields.h"

#include <QComboBox>
#include <QProgressBar>
#include <QVBoxLayout>

namespace quorvane {

namespace {

using vehicleEditorSectionsParts::bareColumn;
using vehicleEditorSectionsParts::buildExpandableCard;
using vehicleEditorSectionsParts::kSectionProfileSubtitle;
using vehicleEditorSectionsParts::kSectionProfileTitle;
using vehicleEditorSectionsParts::labelledField;

} // namespace

// Builds the body first and hands it to the card frame at the end, because the header needs the
// finished summary. Either callback may be empty, in which case the choice is not reported.
VehicleOtherSpecsCard::VehicleOtherSpecsCard(bool trailer, EmissionClass emission, AxleCount axles, bool busy,
    std::function<void(EmissionClass)> emissionChosen, std::function<void(AxleCount)> axleCountChosen, QWidget* parent)
    : QFrame(parent)
{
    const AppStrings& strings = AppStrings::of(parent ? parent : this);
    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    if (!trailer) {
        // The enum's integer value selects the entry here and is read back from the entry's data
        // on a choice. The data in the choices list must therefore be those same integers.
        QComboBox* box = vehicleChoiceBox(u"vehicleEmissionField"_qs, emissionClassChoices(), int(emission), body);
        box->setEnabled(!busy);
        connect(box, &QComboBox::activated, this, [box, emissionChosen] {
            if (emissionChosen)
                emissionChosen(EmissionClass(box->currentData().toInt()));
        });
        layout->addWidget(labelledField(strings(fleetTexts::emissionClass), box, body));
    }
    QComboBox* axleBox = vehicleChoiceBox(u"vehicleAxlesField"_qs, axleCountChoices(strings(fleetTexts::axlesSuffix)), int(axles), body);
    axleBox->setEnabled(!busy);
    // The captured box is a descendant of this card, so the pointer stays valid as long as the
    // connection can fire.
    connect(axleBox, &QComboBox::activated, this, [axleBox, axleCountChosen] {
        if (axleCountChosen)
            axleCountChosen(AxleCount(axleBox->currentData().toInt()));
    });
    layout->addWidget(labelledField(strings(fleetSharedTexts::numberOfAxles), axleBox, body));
    // The axle enum counts from zero while the smallest number shown is two, so a value of 0 reads
    // as 2 and a value of 3 as 5. Inserting or reordering enum values would shift this number.
    QString summary = QString::number(int(axles) + 2) + strings(fleetTexts::axlesSuffix);
    // The first four characters of the stored value are dropped and the rest is put in capitals. A
    // stored value of the form "euro6" would thus end the summary with ", Euro 6". A trailer has
    // no emission part.
    if (!trailer)
        summary += u", Euro "_qs + storedValue(emission).mid(4).toUpper();
    buildExpandableCard(this, QStringLiteral("vehicleOtherSpecsCard"), materialIcon::infoOutline, strings(fleetSharedTexts::otherSpecifications), summary, body);
}

VehicleEditorSpecsStep::VehicleEditorSpecsStep(const VehicleEditorStepperState& state, bool busy, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("vehicleEditorSpecsStep"));
    const AppStrings& strings = AppStrings::of(parent ? parent : this);
    const bool trailer = state.isTrailer();
    QVBoxLayout* layout = bareColumn(this);
    auto* chips = new VehicleProfilePresetChips(trailer, state.profileKey, busy, [this](const QString& key) { emit presetChosen(key); }, this);
    layout->addWidget(new FormSection(strings(kSectionProfileTitle), strings(kSectionProfileSubtitle), {chips}, false, this));
    // With a preset the numbers are not offered for editing, so the two cards are left out rather
    // than disabled.
    if (state.isCustomProfile()) {
        // One callback serves both cards. The field argument is a pointer to a member of
        // VehicleDimensions, so a single signal can carry an edit of whichever number was typed.
        const auto edited = [this](VehicleDimensionField field, const QString& digits) { emit numberEdited(field, digits); };
        layout->addWidget(new VehicleDimensionsCard(trailer, state.technical, busy, edited, this));
        layout->addWidget(new VehicleWeightsCard(state.technical, busy, edited, this));
    }
    // The callbacks only forward to the signals, so the card needs no knowledge of the step that
    // holds it.
    layout->addWidget(new VehicleOtherSpecsCard(trailer, state.technical.emissionClass, state.technical.axleCount, busy,
        [this](EmissionClass value) { emit emissionChosen(value); }, [this](AxleCount value) { emit axleCountChosen(value); }, this));
    layout->addStretch(1);
    setEnabled(!busy);
}

} // namespace quorvane
