/*
 * Lets a send go on calling its screen after that screen is gone. The widget, the progress dialog
 * and the message place are held through QPointer, which turns null when the object is destroyed,
 * and each hook tests its pointer before using it. The container is held by plain reference
 * instead, so it has to outlive the returned object. rememberMessenger must run while the screen
 * still exists; otherwise showMessage has only the screen itself to ask.
 */
#include "work_orders/ui/WorkOrderSendScreenHooks.h"

#include "core/runtime/FutureProvider.h"
#include "core/runtime/ProviderContainer.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ModalDialogs.h"
#include "work_orders/pdf/WorkOrderPdfService.h"

#include <QDialog>
#include <QPointer>

namespace quorvane {

namespace {

class ScreenSend : public WorkOrderSendScreen {
public:
    ScreenSend(QWidget* screen, ProviderContainer& account) : m_screen(screen), m_account(account) {}

    void openProgressDialog(const QString& text, std::function<void()> closed) override
    {
        // With the screen gone there is no dialog to wait for, so closed runs at once, before this
        // call returns.
        if (!m_screen) {
            closed();
            return;
        }
        QDialog* dialog = showBlockingProgressDialog(m_screen, text);
        m_progress = dialog;
        // The dialog is also the context of the connection, so the copied callback is dropped
        // together with it.
        QObject::connect(dialog, &QDialog::finished, dialog, [closed] { closed(); });
    }
    void closeProgressDialog() override
    {
        if (m_progress)
            m_progress->close();
    }
    void showMessage(const QString& text, QColor colour) override
    {
        MessageHost* host = m_remembered;
        if (!host && m_screen)
            host = MessageHost::of(m_screen);
        if (!host)
            return;
        // The tone is read back from the colour: exactly this green means success, and every other
        // colour is shown as an error.
        const bool success = colour == QColor(0x4C, 0xAF, 0x50);
        host->showMessage(text, success ? MessageHost::Tone::success : MessageHost::Tone::error, MessageHost::displayTime);
    }
    void rememberMessenger() override
    {
        if (m_screen)
            m_remembered = MessageHost::of(m_screen);
    }
    // Left out: the fresh PDF before a send is made without reading its vehicle and driver.
    QCoro::Task<std::optional<Truck>> loadTruck(QString) override { co_return std::nullopt; }
    QCoro::Task<std::optional<Worker>> loadDriver(QString) override { co_return std::nullopt; }
    QCoro::Task<WorkOrderPdfService> pdfService() override { return readFuture(m_account, workOrderPdfServiceProvider); }
    // Left out: the work order with its fresh PDF is not put into the lists from here.
    void publish(const Trip&) override {}

private:
    QPointer<QWidget> m_screen;
    ProviderContainer& m_account;
    QPointer<MessageHost> m_remembered;
    QPointer<QDialog> m_progress;
};

} // namespace

std::shared_ptr<WorkOrderSendScreen> workOrderSendScreen(QWidget* screen, ProviderContainer& account)
{
    return std::make_shared<ScreenSend>(screen, account);
}

} // namespace quorvane
