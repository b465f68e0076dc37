/*
 * Shows the single-page form or the stepper, whichever fits the width, and carries one answer back
 * to a screen that opened the page for its result. The opener's callback is wrapped first, and
 * copies of the wrapped one go to both forms and to the page itself. When a form has reported a
 * saved vehicle, the destructor's later report of none finds the flag set and does nothing.
 */
#include "fleet/ui/VehicleFormPage.h"

#include "core/shell/AppRouter.h"
#include "core/ui/CompactWideSwitcher.h"
#include "core/ui/ThemeAccess.h"
#include "fleet/ui/TruckFormScreen.h"
#include "fleet/ui/VehicleEditorStepper.h"

#include <memory>

namespace quorvane {

namespace {

// Both forms and the page's end may report; only the first report reaches the opener.
VehicleFormOptions reportingOnce(VehicleFormOptions options)
{
    // Held by pointer because the callback is copied: a report through one copy silences the
    // others.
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

VehicleFormPage::VehicleFormPage(PageContext context, VehicleFormOptions options, QWidget* parent)
    : VehicleFormPage(context, reportingOnce(std::move(options)), parent, Wrapped{})
{
}

// Expects options whose callback is already wrapped, so that `m_report` and both form factories
// copy the same callback and share its flag.
VehicleFormPage::VehicleFormPage(PageContext context, VehicleFormOptions options, QWidget* parent, Wrapped)
    : QWidget(parent), m_report(options.returnsResult ? options.onResult : nullptr)
{
    setObjectName(QStringLiteral("vehicleFormPage"));
    m_forms = new CompactWideSwitcher(this, {.makeWide = [this, context, options] { return new TruckFormScreen(context, options, this); },
        .makeCompact = [this, context, options] { return new VehicleEditorStepper(context, options, this); },
        .placed = refreshFromScope,
        .wide = CompactWideSwitcher::WideForm::madeAnew});
}

QWidget* VehicleFormPage::current() const
{
    return m_forms->shownPage();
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
    // Makes `leaveVehicleForm` close the page instead of going to the fleet list, and arms the
    // destructor's report.
    options.returnsResult = true;
    options.onResult = std::move(onResult);
    router.push(QStringLiteral("/transport/fleet/add"), options);
}

} // namespace quorvane
