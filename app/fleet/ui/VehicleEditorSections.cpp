/*
 * Builds the row of category chips and the first wizard step, which puts that row under the plate
 * field. Both take their values once, in the constructor, and have no way to update themselves
 * later. A click on a chip goes through the callback to the step's signal, and a plate edit is
 * signalled directly. The owner stores the value and builds a new step when the chips have to show
 * another choice.
 */
#include "fleet/ui/VehicleEditorSections.h"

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
#include "fleet/ui/VehicleModelField.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

namespace quorvane {

namespace {

using vehicleEditorSectionsParts::bareColumn;
using vehicleEditorSectionsParts::choiceChip;
using vehicleEditorSectionsParts::kSectionBasicSubtitle;
using vehicleEditorSectionsParts::kSectionVehicleType;
using vehicleEditorSectionsParts::labelledField;

// Describes one chip. The key is compared with the stored category and reported on a click, so it
// must match the spelling the rest of the editor uses, such as "truck" in the choice of the makes
// list.
struct CategoryChipRow {
    const char* key;
    const char* label;
    char16_t icon = 0;
};
// The chips' labels read the same in both languages.
constexpr CategoryChipRow kCategoryChipRows[] = {
    {"truck", "Truck", materialIcon::localShipping}, {"car", "Car", materialIcon::directionsCar}, {"trailer", "Trailer", materialIcon::rvHookup}};

} // namespace

VehicleTypeChips::VehicleTypeChips(const std::optional<QString>& category, bool busy,
    std::function<void(const std::optional<QString>&)> chosen, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("vehicleTypeChips"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    for (const CategoryChipRow& option : kCategoryChipRows) {
        const QString key = QString::fromLatin1(option.key);
        // An optional without a value equals no key, so with no category chosen the chips all
        // start unselected.
        const bool selected = category == key;
        QPushButton* button = choiceChip(u"vehicleTypeChip_"_qs + key, QString::fromLatin1(option.label), selected, this);
        button->setIcon(materialIconOf(option.icon, themeOf(parent ? parent : this).scheme.primary, 18));
        button->setEnabled(!busy);
        // The lambda keeps the selection as it was when the row was built. With "truck" chosen, a
        // click on Truck reports none and a click on Car reports "car". Qt flips the clicked chip
        // by itself but leaves the others alone, so the row is right again only after the owner
        // has rebuilt it.
        connect(button, &QPushButton::clicked, this, [chosen, key, selected] {
            if (chosen)
                chosen(selected ? std::nullopt : std::optional(key));
        });
        layout->addWidget(button);
    }
    // The stretch takes the spare width, so the chips stay together at the start of the row.
    layout->addStretch(1);
}

VehicleEditorBasicInfoStep::VehicleEditorBasicInfoStep(const VehicleEditorStepperState& state, bool busy, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("vehicleEditorBasicInfoStep"));
    const AppStrings& strings = AppStrings::of(parent ? parent : this);
    auto* plate = new QLineEdit(this);
    plate->setObjectName(QStringLiteral("vehiclePlateField"));
    plate->setPlaceholderText(strings(commonTexts::sectionPlateHint));
    plate->addAction(materialIconOf(materialIcon::localShipping, themeOf(parent ? parent : this).scheme.onSurfaceVariant, 20), QLineEdit::LeadingPosition);
    // The formatter is in place before the stored plate is set and before typing can begin.
    TextInputFormatterValidator::install(plate, UpperCaseTextFormatter());
    plate->setText(state.plate);
    // Unlike textEdited, textChanged also fires when code changes the text. Connecting after
    // setText therefore keeps the initial fill from being reported as an edit.
    connect(plate, &QLineEdit::textChanged, this, &VehicleEditorBasicInfoStep::plateEdited);
    auto* chips = new VehicleTypeChips(state.category, busy,
        [this](const std::optional<QString>& category) { emit categoryChosen(category); }, this);
    // The star is added here because the shared label text is used without one elsewhere; the
    // vehicle type text already contains its own.
    QWidget* plateBox = labelledField(strings(fleetSharedTexts::plateNumber) + u" *"_qs, plate, this);
    QWidget* chipsBox = labelledField(strings(kSectionVehicleType), chips, this);
    bareColumn(this)->addWidget(
        new FormSection(strings(commonTexts::basicInformation), strings(kSectionBasicSubtitle), {plateBox, chipsBox}, false, this));
    setEnabled(!busy);
}

} // namespace quorvane
