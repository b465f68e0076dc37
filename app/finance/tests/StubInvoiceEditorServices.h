/*
 * Lets an invoice editor page be built in a test without storage, network or dialogs. The
 * asynchronous services return at once without awaiting anything, and the widget factories answer
 * with a null pointer or an empty optional, meaning there is nothing to place. The clock handed to
 * the constructor is the only state, so calls may come in any order and leave no trace. A test
 * derives from the class and overrides the services whose effect it wants to observe.
 */
#pragma once

// The invoice editor page's services with nothing behind them: no preview, banner, payments,
// suggestions or template buttons, no files, no other invoices of the work orders, the default
// line settings; a failure described by its own text. A test overrides what it drives.

#include "core/runtime/FailureText.h"
#include "finance/ui/InvoiceEditorPage.h"

namespace quorvane::testing {

class StubInvoiceEditorServices : public InvoiceEditorPageServices {
public:
    // The clock is kept by reference and not owned, so it must outlive this object. A test that
    // holds on to it can move the time the page sees.
    explicit StubInvoiceEditorServices(Clock& clock) : m_clock(clock) {}

    Clock& clock() override { return m_clock; }
    QCoro::Task<void> prepare() override { co_return; }
    // The language is ignored, so the text is the same whichever language the page asks for.
    QString describeFailure(std::exception_ptr failure, Language) override { return failureText(failure); }
    // An empty optional means that no invoice came out of the save; a test that needs a stored
    // result has to override this.
    QCoro::Task<std::optional<Invoice>> save(InvoiceEditorController&) override { co_return std::nullopt; }
    QCoro::Task<void> printInvoice(InvoiceEditorController&) override { co_return; }
    QCoro::Task<void> generatePdf(InvoiceEditorController&) override { co_return; }
    QCoro::Task<void> emailInvoice(InvoiceEditorController&) override { co_return; }
    QCoro::Task<void> lookupVatNumber(InvoiceEditorController&, QWidget*) override { co_return; }
    std::optional<InvoiceClientTextField> makeClientNameField(const QString&, std::function<void(const QString&)>,
        std::function<void(const Customer&)>, QWidget*) override
    {
        return std::nullopt;
    }
    std::optional<InvoiceClientTextField> makeMolField(const QString&, std::optional<QString>,
        std::function<void(const QString&)>, QWidget*) override
    {
        return std::nullopt;
    }
    QWidget* makeCategoryField(std::optional<QString>, PaymentType, std::function<void(const QString&)>, QWidget*) override
    {
        return nullptr;
    }
    QWidget* makeTemplateButtons(InvoiceEditorText&, std::function<void()>, QWidget*) override { return nullptr; }
    QCoro::Task<std::optional<double>> convert(QString, QString, double) override { co_return std::nullopt; }
    QWidget* makePreview(InvoiceEditorController&, QWidget*) override { return nullptr; }
    QWidget* makeCompanyDetailsBanner(InvoiceEditorController&, QWidget*) override { return nullptr; }
    QWidget* makePaymentsPanel(const Invoice&, QWidget*) override { return nullptr; }
    WorkOrderAttachmentsRead workOrderAttachments(const QString&) override { return {}; }
    QList<InvoiceCustomAttachment> addedAttachments(const QString&) override { return {}; }
    void openAttachment(const QString&, const std::optional<QString>&, const std::optional<QString>&) override {}
    // The answer is a refusal, so a test of deletion has to override this as well as
    // deleteAttachment.
    QCoro::Task<bool> confirmDeleteAttachment(QWidget*, QString) override { co_return false; }
    QCoro::Task<void> deleteAttachment(InvoiceEditorController&, QString) override { co_return; }
    QCoro::Task<void> addAttachments(InvoiceEditorController&, QWidget*) override { co_return; }
    QCoro::Task<QList<TripInvoiceLink>> fetchWorkOrderInvoiceLinks(std::optional<QString>, QList<QString>) override
    {
        co_return {};
    }
    QCoro::Task<QList<Trip>> searchWorkOrders(QString) override { co_return {}; }
    QCoro::Task<void> importWorkOrdersForPeriod(QWidget*) override { co_return; }
    QCoro::Task<WorkOrderLineOptions> workOrderLineOptions() override { co_return WorkOrderLineOptions{}; }
    void navigate(const QString&) override {}
    void leave() override {}
    AppRouter* router() override { return nullptr; }

private:
    Clock& m_clock;
};

} // namespace quorvane::testing
