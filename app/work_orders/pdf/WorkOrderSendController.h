#pragma once

// The screen side of e-mailing one work order: its progress dialog (safe to close twice or after
// it closed by other means), coloured messages, the recipient's first non-blank value, and a
// fresh PDF before sending. The dialog and messages are the screen's; they enter through hooks.

#include "core/runtime/TextPair.h"
#include "work_orders/pdf/WorkOrderSaveWithPdf.h"

#include <chrono>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

struct WorkOrderSendHooks {
    // Opens the modal progress dialog; `closed` is to be called when it closes by any means.
    std::function<void(const QString& text, std::function<void()> closed)> openProgressDialog = [](const QString&, std::function<void()>) {};
    std::function<void()> closeProgressDialog = [] {};
    // Colours: warning #FF9800, error #F44336, success green; 4 seconds.
    std::function<void(const QString& text, QColor colour)> showMessage = [](const QString&, QColor) {};
    // The pieces of a fresh PDF.
    std::function<QCoro::Task<std::optional<Truck>>(QString id)> loadTruck;
    std::function<QCoro::Task<std::optional<Worker>>(QString id)> loadDriver;
    std::function<QCoro::Task<WorkOrderPdfService>()> pdfService;
    // The work order with its new PDF into the lists and caches.
    std::function<void(const Trip&)> publish = [](const Trip&) {};
    // Keeps the message place the screen has now, for messages after it was rebuilt.
    std::function<void()> rememberMessenger = [] {};
};

class WorkOrderSendController {
public:
    explicit WorkOrderSendController(WorkOrderSendHooks hooks, std::chrono::seconds pdfDownloadLimit = std::chrono::seconds(30))
        : m_hooks(std::move(hooks)), m_pdfDownloadLimit(pdfDownloadLimit)
    {
    }

    void showProgressDialog(const QString& text);
    // Closes only the dialog this controller opened and that is still open.
    void hideProgressDialog();
    bool isProgressDialogOpen() const { return *m_dialogOpen; }
    void showWarning(const QString& text) { m_hooks.showMessage(text, QColor(0xFF, 0x98, 0x00)); }
    void showError(const QString& text) { m_hooks.showMessage(text, QColor(0xF4, 0x43, 0x36)); }
    void showSuccess(const QString& text) { m_hooks.showMessage(text, QColor(0x4C, 0xAF, 0x50)); }
    std::chrono::seconds pdfDownloadLimit() const { return m_pdfDownloadLimit; }
    void rememberMessenger() { m_hooks.rememberMessenger(); }

    // The first value that is not blank, trimmed; none when all are missing or blank.
    static std::optional<QString> firstNonBlank(const QList<std::optional<QString>>& candidates);

    // A new PDF for the work order: the copy with its new address (published), or, when no
    // reference came back, the copy without one (not published).
    QCoro::Task<Trip> regenerateWorkOrderPdf(Trip trip, std::optional<Customer> customer);

private:
    WorkOrderSendHooks m_hooks;
    std::chrono::seconds m_pdfDownloadLimit;
    std::shared_ptr<bool> m_dialogOpen = std::make_shared<bool>(false);
};

inline constexpr TextPair kNoCustomerEmail{"No email address found for this customer", "Не е намерен имейл адрес за този клиент"};

// Sends one saved work order by e-mail. Until the messaging area provides it, the default refuses
// clearly.
using SendWorkOrderEmail = std::function<QCoro::Task<void>(WorkOrderSendController& controller, Trip trip)>;
QCoro::Task<void> sendWorkOrderEmailUnavailable(WorkOrderSendController& controller, Trip trip);

// "Save & Send": saved with neither a new PDF (unless it has none) nor opening it, then e-mailed;
// "Error sending work order: <text>" for what fails, the editor's saving flag cleared in any case.
QCoro::Task<void> saveAndSendWorkOrder(TripEditorActionContext& context, SaveWithPdfHooks pdfHooks, WorkOrderSendHooks sendHooks,
    SendWorkOrderEmail sendEmail = sendWorkOrderEmailUnavailable);

} // namespace quorvane
