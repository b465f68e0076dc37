#include "fleet/ui/VehicleFormPage.h"

#include "fleet/ui/TruckFormScreen.h"
#include "fleet/ui/VehicleEditorStepper.h"

namespace quorvane {

VehicleFormPage::VehicleFormPage(FleetScreenContext context, std::optional<QString> truckId, QWidget* parent)
    : FleetWidthSwitch(QStringLiteral("vehicleFormPage"),
          [context, truckId](bool compact, QWidget* host) -> QWidget* {
              if (compact)
                  return new VehicleEditorStepper(context, truckId, host);
              return new TruckFormScreen(context, truckId, host);
          },
          parent)
{
}

} // namespace quorvane
