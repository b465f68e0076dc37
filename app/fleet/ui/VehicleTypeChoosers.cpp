/*
 * Supplies the shared chooser with a list of truck or trailer types and an initial selection; all
 * behaviour comes from the base class.
 */
#include "fleet/ui/VehicleTypeChoosers.h"

#include "core/shell/AppStrings.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "fleet/logic/VehicleProfileLabels.h"
#include "fleet/ui/TapFrame.h"
#include "fleet/ui/VehicleTypeChooser.h"

namespace quorvane {

TruckTypeChooser::TruckTypeChooser(const QString& selected, QWidget* parent)
    : VehicleTypeChooser(QStringLiteral("truckTypeChooser"), truckTypeChoices(), parent)
{
    // The base constructor has already built the cards, so the selection can be applied at once.
    setSelected(selected);
}

TrailerTypeChooser::TrailerTypeChooser(const QString& selected, QWidget* parent)
    : VehicleTypeChooser(QStringLiteral("trailerTypeChooser"), trailerTypeChoices(), parent)
{
    setSelected(selected);
}

} // namespace quorvane
