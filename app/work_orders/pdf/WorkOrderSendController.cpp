/*
 * Takes a work order from a save to an e-mail, with the progress dialog and the record loads left
 * to the screen. saveAndSendWorkOrder saves first, then hands the stored record and a new
 * controller to the send function it was given. Through that controller the send function can show
 * progress, choose a recipient and renew the PDF.
 */
#include "work_orders/pdf/WorkOrderSendController.h"

#include "core/runtime/AppErrors.h"
#include "core/runtime/AwaitEvery.h"
#include "core/runtime/FailureText.h"
#include "work_orders/editor/TripEditorForm.h"

namespace quorvane {

void WorkOrderSendController::showProgressDialog(const QString& text)
{
    *m_dialogOpen = true;
    // The flag is shared with the dialog's own close report, so a dialog closed by navigation
    // leaves nothing for hideProgressDialog to close.
    std::weak_ptr<bool> open = m_dialogOpen;
    // The callback holds the flag weakly, so a close report that arrives after the controller is
    // gone does nothing.
    m_screen->openProgressDialog(text, [open] {
        if (auto flag = open.lock())
            *flag = false;
    });
}

void WorkOrderSendController::hideProgressDialog()
{
    if (!*m_dialogOpen)
        return;
    *m_dialogOpen = false;
    // The flag is already false here, so a close report made during this call changes nothing.
    m_screen->closeProgressDialog();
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
    // The screen and the id are parameters, not captures: the lambda object dies at the end of
    // this statement, while parameters live on in the coroutine's frame.
    auto truckLoad = [](WorkOrderSendScreen& screen, std::optional<QString> id) -> QCoro::Task<std::optional<Truck>> {
        if (!id)
            co_return std::nullopt;
        co_return co_await screen.loadTruck(*id);
    }(*m_screen, trip.truckId);
    auto driverLoad = [](WorkOrderSendScreen& screen, std::optional<QString> id) -> QCoro::Task<std::optional<Worker>> {
        if (!id)
            co_return std::nullopt;
        co_return co_await screen.loadDriver(*id);
    }(*m_screen, trip.driverId);
    auto serviceLoad = m_screen->pdfService();
    auto loading = awaitEvery(std::move(truckLoad), std::move(driverLoad), std::move(serviceLoad));
    auto [truck, driver, service] = co_await std::move(loading);
    const PricingConfiguration pricing = trip.pricingConfiguration.value_or(defaultWorkOrderPricing());
    const std::optional<StoredWorkOrderPdf> stored = co_await service.generateAndStore(std::move(customer), driver, pricing, trip, truck);
    // Without a usable reference the old address is removed too, so the caller cannot take the
    // earlier PDF for the new one.
    if (!stored || stored->reference.trimmed().isEmpty()) {
        trip.pdfUrl.reset();
        co_return trip;
    }
    m_screen->publish(stored->trip);
    co_return stored->trip;
}

QCoro::Task<void> sendWorkOrderEmailUnavailable(WorkOrderSendController&, Trip)
{
    // Because of the co_return below this is a coroutine, so the error reaches whoever awaits the
    // task, here the catch in saveAndSendWorkOrder.
    throw StateError(u"E-mail sending is not available"_qs);
    co_return;
}

QCoro::Task<void> saveAndSendWorkOrder(TripEditorActionContext& context, std::shared_ptr<WorkOrderPdfSaveScreen> pdfScreen,
    std::shared_ptr<WorkOrderSendScreen> sendScreen,
    SendWorkOrderEmail sendEmail)
{
    TripEditorState& editor = context.editor;
    // Taken before the first wait; each later use of the editor checks it first, since the editor
    // may have gone meanwhile.
    const AsyncGuard::Ticket alive = editor.ticket();
    editor.isSaving = true;
    try {
        // An empty result means the save stopped and gave its reason, so nothing is sent and no
        // second message appears.
        const std::optional<Trip> saved = co_await saveWorkOrderWithPdf(context, pdfScreen, SaveWithPdfOptions{false, false});
        if (saved && alive && editor.mounted()) {
            WorkOrderSendController controller(std::move(sendScreen));
            co_await sendEmail(controller, *saved);
        }
    } catch (...) {
        if (alive && editor.mounted())
            context.screen().showMessage((context.language == Language::english ? u"Error sending work order: "_qs
                                                                              : u"Грешка при изпращане на заявка: "_qs)
                    + failureText(std::current_exception()),
                true);
    }
    if (alive)
        editor.isSaving = false;
}

} // namespace quorvane
