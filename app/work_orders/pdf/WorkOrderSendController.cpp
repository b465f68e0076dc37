#include "work_orders/pdf/WorkOrderSendController.h"

#include "core/runtime/AppErrors.h"
#include "core/runtime/FailureText.h"
#include "work_orders/editor/TripEditorForm.h"

namespace quorvane {

void WorkOrderSendController::showProgressDialog(const QString& text)
{
    *m_dialogOpen = true;
    // The flag is shared with the dialog's own close report, so a dialog closed by navigation
    // leaves nothing for hideProgressDialog to close.
    std::weak_ptr<bool> open = m_dialogOpen;
    m_hooks.openProgressDialog(text, [open] {
        if (auto flag = open.lock())
            *flag = false;
    });
}

void WorkOrderSendController::hideProgressDialog()
{
    if (!*m_dialogOpen)
        return;
    *m_dialogOpen = false;
    m_hooks.closeProgressDialog();
}

std::optional<QString> WorkOrderSendController::firstNonBlank(const QList<std::optional<QString>>& candidates)
{
    for (const std::optional<QString>& candidate : candidates) {
        if (candidate && !candidate->trimmed().isEmpty())
            return candidate->trimmed();
    }
    return std::nullopt;
}

QCoro::Task<Trip> WorkOrderSendController::regenerateWorkOrderPdf(Trip trip, std::optional<Customer> customer)
{
    auto truckLoad = [](WorkOrderSendHooks& hooks, std::optional<QString> id) -> QCoro::Task<std::optional<Truck>> {
        if (!id || !hooks.loadTruck)
            co_return std::nullopt;
        co_return co_await hooks.loadTruck(*id);
    }(m_hooks, trip.truckId);
    auto driverLoad = [](WorkOrderSendHooks& hooks, std::optional<QString> id) -> QCoro::Task<std::optional<Worker>> {
        if (!id || !hooks.loadDriver)
            co_return std::nullopt;
        co_return co_await hooks.loadDriver(*id);
    }(m_hooks, trip.driverId);
    auto serviceLoad = m_hooks.pdfService();
    const std::optional<Truck> truck = co_await std::move(truckLoad);
    const std::optional<Worker> driver = co_await std::move(driverLoad);
    WorkOrderPdfService service = co_await std::move(serviceLoad);
    const PricingConfiguration pricing = trip.pricingConfiguration.value_or(defaultWorkOrderPricing());
    const std::optional<StoredWorkOrderPdf> stored = co_await service.generateAndStore(std::move(customer), driver, pricing, trip, truck);
    if (!stored || stored->reference.trimmed().isEmpty()) {
        trip.pdfUrl.reset();
        co_return trip;
    }
    m_hooks.publish(stored->trip);
    co_return stored->trip;
}

QCoro::Task<void> sendWorkOrderEmailUnavailable(WorkOrderSendController&, Trip)
{
    throw StateError(u"E-mail sending is not available"_qs);
    co_return;
}

QCoro::Task<void> saveAndSendWorkOrder(TripEditorActionContext& context, SaveWithPdfHooks pdfHooks, WorkOrderSendHooks sendHooks,
    SendWorkOrderEmail sendEmail)
{
    TripEditorState& editor = context.editor;
    const AsyncGuard::Ticket alive = editor.ticket();
    editor.isSaving = true;
    try {
        const std::optional<Trip> saved = co_await saveWorkOrderWithPdf(context, pdfHooks, SaveWithPdfOptions{false, false});
        if (saved && alive && editor.mounted()) {
            WorkOrderSendController controller(std::move(sendHooks));
            co_await sendEmail(controller, *saved);
        }
    } catch (...) {
        if (alive && editor.mounted())
            context.services->showMessage((context.language == Language::english ? u"Error sending work order: "_qs
                                                                              : u"Грешка при изпращане на заявка: "_qs)
                    + failureText(std::current_exception()),
                true);
    }
    if (alive)
        editor.isSaving = false;
}

} // namespace quorvane
