/*
 * Builds route draft controllers and connects them to their surroundings: a hook that checks a
 * typed address through the stop address validator, and a listener that reports a change of
 * routing engine. The check runs as an owned task and hands its answer back with the row identity,
 * revision and text it was started for. Clearing the draft's result cache is queued separately,
 * for a later turn of the event loop.
 */
#include "work_orders/api/RouteDraftController.h"

#include "core/runtime/AsyncGuard.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/ProviderContainer.h"
#include "partners/api/PlacesProviders.h"
#include "partners/api/StopAddressValidator.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <memory>

namespace quorvane {

std::unique_ptr<RouteDraftController> makeRouteDraftController(Ref& ref)
{
    auto draft = std::make_unique<RouteDraftController>(ref.clock());
    RouteDraftController* controller = draft.get();
    // A typed address that is not picked from the suggestions is checked once the typing pauses:
    // the saved places, then the place search.
    RouteDraftHooks hooks = draft->hooks();
    StopAddressValidator* validator = &ref.watch(stopAddressValidatorProvider);
    const AsyncGuard::Ticket alive = ref.ticket();
    hooks.resolveTypedAddress = [controller, validator, alive](int index, int revision) {
        if (!alive || index < 0 || index >= controller->rows().size())
            return;
        // A differing revision means the address has changed since this check was asked for.
        const ActivityFormRow& row = controller->rows()[index];
        if (row.addressRevision != revision || row.address.trimmed().isEmpty())
            return;
        // The task gets copies of the texts, and the row's identity in place of its index, because
        // rows can be edited or moved during the lookup.
        startOwnedTask(alive, u"stopTypedAddress"_qs,
            [controller, validator, alive, identity = row.identity, revision, text = row.address,
                company = row.companyName]() -> QCoro::Task<void> {
                QCoro::Task<AddressResolution> checking = validator->validateStopAddress(text, company);
                const AddressResolution found = co_await std::move(checking);
                // The instance may have ended during the wait, so the ticket is tested again
                // before the controller is used.
                if (alive)
                    controller->applyTypedAddressResolution(identity, revision, text, found);
            });
    };
    // The hooks above are a copy, so the added one takes effect only once they are handed back.
    draft->setHooks(std::move(hooks));
    // The subscription ends with this instance, before the controller goes.
    ref.listen(workOrderRoutingEngineProvider, [controller] { controller->routingEngineChanged(); });
    return draft;
}

void scheduleRouteCacheClear(ProviderContainer& account)
{
    AsyncGuard::Ticket ticket = account.lifetimeTicket();
    ProviderContainer* container = &account;
    // Ticket and draft are looked at when the queued call runs, not when it is posted, as either
    // may be gone by then.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [ticket, container] {
        if (ticket && container->exists(routeDraftProvider))
            container->read(routeDraftProvider).clearResultCache();
    }, Qt::QueuedConnection);
}

} // namespace quorvane

namespace quorvane {

const Provider<RouteDraftController> routeDraftProvider{"routeDraft", ProviderScope::account,
    makeRouteDraftController, Retention::disposeImmediately()};

const Provider<WorkOrderRoutingEngine> workOrderRoutingEngineProvider{"workOrderRoutingEngine", ProviderScope::account,
    [](Ref&) { return WorkOrderRoutingEngine::ptv; }};

const Provider<bool> useHereRoutingProvider{"useHereRouting", ProviderScope::account, [](Ref&) { return false; }};

} // namespace quorvane
