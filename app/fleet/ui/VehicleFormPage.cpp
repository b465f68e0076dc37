#include "fleet/ui/VehicleFormPage.h"

#include "core/shell/AppRouter.h"
#include "fleet/ui/TruckFormScreen.h"
#include "fleet/ui/VehicleEditorStepper.h"

#include <memory>

namespace quorvane {

namespace {

// Both forms and the page's end may report; only the first report reaches the opener.
VehicleFormOptions reportingOnce(VehicleFormOptions options)
{
    auto reported = std::make_shared<bool>(false);
    options.onResult = [reported, receiver = std::move(options.onResult)](const std::optional<Truck>& truck) {
        if (*reported)
            return;
        *reported = true;
        if (receiver)
            receiver(truck);
    };
    return options;
}

} // namespace

VehicleFormPage::VehicleFormPage(FleetScreenContext context, VehicleFormOptions options, QWidget* parent)
    : VehicleFormPage(context, reportingOnce(std::move(options)), parent, Wrapped{})
{
}

VehicleFormPage::VehicleFormPage(FleetScreenContext context, VehicleFormOptions options, QWidget* parent, Wrapped)
    : FleetWidthSwitch(QStringLiteral("vehicleFormPage"),
          [context, options](bool compact, QWidget* host) -> QWidget* {
              if (compact)
                  return new VehicleEditorStepper(context, options, host);
              return new TruckFormScreen(context, options, host);
          },
          parent),
      m_report(options.returnsResult ? options.onResult : nullptr)
{
}

VehicleFormPage::~VehicleFormPage()
{
    // Closed without a saved vehicle (back, or taken off by a navigation elsewhere).
    if (m_report)
        m_report(std::nullopt);
}

void pushVehicleFormForResult(AppRouter& router, VehicleFormPrefill prefill,
    std::function<void(const std::optional<Truck>&)> onResult)
{
    VehicleFormOptions options;
    options.prefill = std::move(prefill);
    options.returnsResult = true;
    options.onResult = std::move(onResult);
    router.push(QStringLiteral("/transport/fleet/add"), options);
}

} // namespace quorvane
