// The forwarder default applied to the editor's form. Kept apart from the preference's notifier,
// which the work-order providers create, so that those need nothing of the editor.

#include "work_orders/editor/ForwarderDefaultForm.h"

#include "work_orders/editor/TripEditorForm.h"
#include "work_orders/records/TripDerivedValues.h"

namespace quorvane {

QCoro::Task<bool> setForwarderModeDefault(TripEditorState& editor, ForwarderDefaultNotifier& forwarderDefault, bool forwarder)
{
    const AsyncGuard::Ticket alive = editor.ticket();
    auto storing = forwarderDefault.store(forwarder);
    const bool written = co_await std::move(storing);
    if (alive && editor.mounted())
        editor.container().set(editorIsForwarderProvider, forwarder);
    co_return written;
}

QCoro::Task<bool> prepareNewWorkOrderForm(TripEditorState& editor, ForwarderDefaultNotifier& forwarderDefault)
{
    const AsyncGuard::Ticket alive = editor.ticket();
    const int load = editor.beginLoad();
    editor.resetForm();
    const bool forwarder = co_await forwarderDefault.reload();
    if (!alive || !editor.isCurrentLoad(load))
        co_return false;
    ProviderContainer& container = editor.container();
    container.set(editorIsForwarderProvider, forwarder);
    PricingConfiguration pricing = container.read(editorPricingProvider);
    setPricingForwarderMode(pricing, forwarder);
    container.set(editorPricingProvider, pricing);
    editor.tripNumberText.clear();
    co_return true;
}

} // namespace quorvane
