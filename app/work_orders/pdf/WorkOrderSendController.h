#pragma once

// The screen side of e-mailing one work order: its progress dialog (safe to close twice or after
// it closed by other means), coloured messages, the recipient's first non-blank value, and a
// fresh PDF before sending. The dialog and messages are the screen's (a WorkOrderSendScreen).

#include "core/runtime/TextPair.h"
#include "work_orders/pdf/WorkOrderSaveWithPdf.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

// The screen's part of a send: its dialog, messages and message place, and the pieces of a fresh PDF.
class WorkOrderSendScreen {
public:
    virtual ~WorkOrderSendScreen() = default;

    // Opens the modal progress dialog; `closed` is to be called when it closes by any means.
    virtual void openProgressDialog(const QString& text, std::function<void()> closed) = 0;
    virtual void closeProgressDialog() = 0;
    // Colours: warning #FF9800, error #F44336, success green; 4 seconds.
    virtual void showMessage(const QString& text, QColor colour) = 0;
    // Keeps the message place the screen has now, for messages after it was rebuilt.
    virtual void rememberMessenger() = 0;
    // The pieces of a fresh PDF: the vehicle and driver it names (none: the PDF shows none).
    virtual QCoro::Task<std::optional<Truck>> loadTruck(QString id) = 0;
    virtual QCoro::Task<std::optional<Worker>> loadDriver(QString id) = 0;
    virtual QCoro::Task<WorkOrderPdfService> pdfService() = 0;
    // The work order with its new PDF into the lists and caches.
    virtual void publish(const Trip& trip) = 0;
};

class WorkOrderSendController {
public:
    explicit WorkOrderSendController(std::shared_ptr<WorkOrderSendScreen> screen,
        std::chrono::seconds pdfDownloadLimit = std::chrono::seconds(30))
        : m_screen(std::move(screen)), m_pdfDownloadLimit(pdfDownloadLimit)
    {
    }

    void showProgressDialog(const QString& text);
    // Closes only the dialog this controller opened and that is still open.
    void hideProgressDialog();
    void showWarning(const QString& text) { m_screen->showMessage(text, QColor(0xFF, 0x98, 0x00)); }
    void showError(const QString& text) { m_screen->showMessage(text, QColor(0xF4, 0x43, 0x36)); }
    void showSuccess(const QString& text) { m_screen->showMessage(text, QColor(0x4C, 0xAF, 0x50)); }
    std::chrono::seconds pdfDownloadLimit() const { return m_pdfDownloadLimit; }
    void rememberMessenger() { m_screen->rememberMessenger(); }

    // The first value that is not blank, trimmed; none when all are missing or blank.
    static std::optional<QString> firstNonBlank(const QList<std::optional<QString>>& candidates);

    // A new PDF for the work order: the copy with its new address (published), or, when no
    // reference came back, the copy without one (not published).
    QCoro::Task<Trip> regenerateWorkOrderPdf(Trip trip, std::optional<Customer> customer);

private:
    std::shared_ptr<WorkOrderSendScreen> m_screen;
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
QCoro::Task<void> saveAndSendWorkOrder(TripEditorActionContext& context, std::shared_ptr<WorkOrderPdfSaveScreen> pdfScreen,
    std::shared_ptr<WorkOrderSendScreen> sendScreen,
    SendWorkOrderEmail sendEmail = sendWorkOrderEmailUnavailable);

} // namespace quorvane
