/*
 * Builds the two expandable cards that edit a vehicle's dimensions and weights. Both follow one
 * path: a static table names the fields, numberFields turns a run of its entries into a column of
 * number inputs, and buildExpandableCard puts that column under a title and a subtitle. An edit
 * travels back through one callback, which receives a pointer to the VehicleDimensions member
 * together with the digits typed. The cards keep no values of their own, so the owner of the
 * VehicleDimensions has to store each edit.
 */
#include "fleet/ui/VehicleSpecsCards.h"

#include "core/format/UpperCaseTextFormatter.h"
#include "core/runtime/FailureText.h"
#include "core/shell/AppStrings.h"
#include "core/ui/CompactBlocks.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextInputFormatterValidator.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "fleet/logic/VehicleProfileLabels.h"
#include "fleet/ui/FleetTexts.h"
#include "fleet/ui/TrailerPickerField.h"
#include "fleet/ui/VehicleEditorSectionsParts.h"
#include "fleet/ui/VehicleFormSupport.h"
#include "fleet/ui/VehicleModelField.h"
#include "fleet/ui/VehicleSpecsFields.h"

#include <QProgressBar>
#include <QVBoxLayout>

namespace quorvane {

namespace {

using vehicleEditorSectionsParts::buildExpandableCard;
using vehicleEditorSectionsParts::kSectionEmpty;
using vehicleEditorSectionsParts::kSectionMax;

// Ties an input to the string it edits. The member pointer serves twice: it reads the initial text
// out of the values, and it tells the callback which member changed.
struct SectionNumberField {
    QString VehicleDimensions::*value;
    const char* objectName;
    TextPair label;
    TextPair hint;
};
// Dimensions first (the fourth only for trucks), then the weights in the order the card lists them.
const SectionNumberField kSectionDimensionFields[] = {
    {&VehicleDimensions::heightCm, "vehicleHeightField", {"Height (cm)", "Височина (см)"}, {"Enter height", "Въведете височина"}},
    {&VehicleDimensions::lengthCm, "vehicleLengthField", {"Length (cm)", "Дължина (см)"}, {"Enter length", "Въведете дължина"}},
    {&VehicleDimensions::widthCm, "vehicleWidthField", {"Width (cm)", "Ширина (см)"}, {"Enter width", "Въведете ширина"}},
    {&VehicleDimensions::heightAboveFrontAxleCm, "vehicleHeightAboveFrontAxleField",
        {"Height Above Front Axle (cm)", "Височина над предната ос (см)"}, {"Enter height", "Въведете височина"}}};
const SectionNumberField kSectionWeightFields[] = {
    {&VehicleDimensions::emptyWeightKg, "vehicleEmptyWeightField", {"Empty Weight (kg)", "Собствено тегло (кг)"},
        fleetTexts::enterWeight},
    {&VehicleDimensions::maxAxleLoadKg, "vehicleMaxAxleLoadField", {"Max Axle Load (kg)", "Максимално натоварване на ос (кг)"},
        {"Enter load", "Въведете товар"}},
    {&VehicleDimensions::totalPermittedWeightKg, "vehicleTotalWeightField",
        {"Total Permitted Weight (kg)", "Общо допустимо тегло (кг)"}, fleetTexts::enterWeight},
    {&VehicleDimensions::technicallyPermittedWeightKg, "vehicleTechnicalWeightField",
        {"Technically Permitted Weight (kg)", "Технически допустимо тегло (кг)"}, fleetTexts::enterWeight}};

// Builds one input per entry, from first up to count entries. The table arrives as a bare pointer,
// so count must not exceed its length.
QWidget* numberFields(const SectionNumberField* first, int count, const VehicleDimensions& values, bool busy,
    const std::function<void(QString VehicleDimensions::*, const QString&)>& edited, QWidget* parent)
{
    const AppStrings& strings = AppStrings::of(parent);
    auto* body = new QWidget(parent);
    auto* layout = new QVBoxLayout(body);
    for (int i = 0; i < count; ++i) {
        const SectionNumberField& entry = first[i];
        // Copied into a local so that the lambda below holds the member pointer by value and needs
        // nothing from the loop later.
        QString VehicleDimensions::*member = entry.value;
        layout->addWidget(new VehicleNumberField(QString::fromLatin1(entry.objectName), strings(entry.label), strings(entry.hint),
            values.*member, busy,
            [edited, member](const QString& digits) {
                // Calling an empty std::function throws, so a card made without a callback just
                // drops the edit.
                if (edited)
                    edited(member, digits);
            },
            body));
    }
    return body;
}

} // namespace

VehicleDimensionsCard::VehicleDimensionsCard(bool trailer, const VehicleDimensions& values, bool busy,
    std::function<void(QString VehicleDimensions::*, const QString&)> edited, QWidget* parent)
    : QFrame(parent)
{
    const AppStrings& strings = AppStrings::of(parent ? parent : this);
    // A trailer takes the first 3 entries and a truck all 4, so the front-axle height has to stay
    // last in the table.
    QWidget* body = numberFields(kSectionDimensionFields, trailer ? 3 : 4, values, busy, edited, parent ? parent : this);
    // Heights, lengths and widths of "400", "1360" and "255" give "400 x 1360 x 255". The strings
    // are joined as they are, so an empty one leaves its place blank between the separators. The
    // text is composed once, from the values given to the constructor.
    buildExpandableCard(this, QStringLiteral("vehicleDimensionsCard"), materialIcon::straighten, strings(fleetTexts::dimensionsCm),
        values.heightCm + u" x "_qs + values.lengthCm + u" x "_qs + values.widthCm, body);
}

VehicleWeightsCard::VehicleWeightsCard(const VehicleDimensions& values, bool busy,
    std::function<void(QString VehicleDimensions::*, const QString&)> edited, QWidget* parent)
    : QFrame(parent)
{
    const AppStrings& strings = AppStrings::of(parent ? parent : this);
    // The 4 must match the length of kSectionWeightFields: a new entry shows only once this count
    // is raised.
    QWidget* body = numberFields(kSectionWeightFields, 4, values, busy, edited, parent ? parent : this);
    buildExpandableCard(this, QStringLiteral("vehicleWeightsCard"), materialIcon::lineWeight, strings(fleetTexts::weightKg),
        strings(kSectionEmpty) + values.emptyWeightKg + strings(kSectionMax) + values.totalPermittedWeightKg, body);
}

} // namespace quorvane
