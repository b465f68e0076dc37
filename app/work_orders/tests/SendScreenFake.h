#pragma once

// The screen of a send as a test sees it: the dialogs opened and still open, the messages with
// their colours, the work order published; no vehicle or driver is found, and a PDF service only
// where a test overrides it.

#include "core/runtime/AppErrors.h"
#include "work_orders/pdf/WorkOrderSendController.h"

namespace quorvane::testing {

class SendScreenFake : public WorkOrderSendScreen {
public:
    void openProgressDialog(const QString&, std::function<void()> closed) override
    {
        ++dialogsOpened;
        ++dialogsOpen;
        closedElsewhere = std::move(closed);
    }
    void closeProgressDialog() override
    {
        --dialogsOpen;
        ++dialogsClosed;
    }
    void showMessage(const QString& text, QColor colour) override { messages.append({text, colour}); }
    void rememberMessenger() override {}
    QCoro::Task<std::optional<Truck>> loadTruck(QString) override { co_return std::nullopt; }
    QCoro::Task<std::optional<Worker>> loadDriver(QString) override { co_return std::nullopt; }
    QCoro::Task<WorkOrderPdfService> pdfService() override
    {
        ++renders;
        throw StateError(u"no renderer in this test"_qs);
    }
    void publish(const Trip& trip) override { published = trip; }

    int dialogsOpened = 0;
    int dialogsOpen = 0;
    int dialogsClosed = 0;
    int renders = 0;
    std::function<void()> closedElsewhere;
    QList<std::pair<QString, QColor>> messages;
    std::optional<Trip> published;
};

} // namespace quorvane::testing
