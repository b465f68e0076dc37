/*
 * Creates the invoice editor page and opens it through the router. Route inputs are split into the
 * page's parameters and a shared ScreenState, and a services object answers the page by forwarding
 * its requests, with that state, to the functions of the screen parts. Tasks hold the state as
 * well, so it can outlast the page, whose pointer in it then reads as null. Editors opened through
 * the two functions at the end also carry a listener that goes back after the user's Save; it
 * recognises its editor by a page key filled in right after the push.
 */
#include "finance/ui/InvoiceEditorScreen.h"

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppRouter.h"
#include "core/shell/PageContext.h"
#include "core/shell/PushAndWait.h"
#include "core/shell/ShellProviders.h"
#include "domain/home/HomeDashboardProviders.h"
#include "finance/api/ExchangeRateService.h"
#include "finance/api/FinanceExtensions.h"
#include "finance/api/FinanceProviders.h"
#include "finance/api/PrintService.h"
#include "finance/documents/FinanceDocumentActions.h"
#include "finance/documents/InvoiceAttachmentFlows.h"
#include "finance/editor/DocumentNumberSuggestions.h"
#include "finance/editor/InvoiceEditorController.h"
#include "finance/ui/CompanyDetailsBanner.h"
#include "finance/ui/InvoiceCategoryWidgets.h"
#include "finance/ui/InvoiceEditorScreenParts.h"
#include "finance/ui/InvoiceTemplateDialogs.h"
#include "finance/ui/SystemPrintService.h"
#include "work_orders/api/InvoiceWorkOrders.h"

#include <QPointer>
#include <QTimer>

#include <memory>

using namespace Qt::StringLiterals;

namespace quorvane {
namespace invoiceEditorScreenParts {
namespace {

QCoro::Task<std::optional<double>> convertForEditor(std::shared_ptr<ScreenState> state, QString from, QString to, double amount)
{
    // A failed conversion is an answer here, not an error: whatever is thrown becomes an empty
    // value. The state is taken by value, which keeps it alive while the rate is awaited.
    try {
        QCoro::Task<double> converting =
            state->account->read(exchangeRateServiceProvider).convert(std::move(from), std::move(to), amount);
        co_return co_await converting;
    } catch (...) {
        co_return std::nullopt;
    }
}

// The editor's services over the signed-in account.
class AccountInvoiceEditorServices final : public InvoiceEditorPageServices {
public:
    // The state is shared with the coroutines started below, so one still running after the page
    // has gone keeps valid data and can see that the page is null.
    AccountInvoiceEditorServices(std::shared_ptr<ScreenState> state, std::function<void()> leave)
        : m_state(std::move(state)), m_leave(std::move(leave))
    {
    }

    // Can be dereferenced without a test because screenStateFor falls back to the account's clock
    // when the context brings none.
    Clock& clock() override { return *m_state->clock; }
    QCoro::Task<void> prepare() override { return prepareEditor(m_state); }
    QString describeFailure(std::exception_ptr failure, Language language) override
    {
        // Failures are worded by the linked work orders' own description, which receives the
        // exception together with the language to use.
        return describeLinkedWorkOrdersError(failure, language);
    }
    QCoro::Task<std::optional<Invoice>> save(InvoiceEditorController& controller) override
    {
        return saveByTheUser(m_state, controller);
    }
    QCoro::Task<void> printInvoice(InvoiceEditorController& controller) override
    {
        return printEditorInvoice(m_state, controller);
    }
    QCoro::Task<void> generatePdf(InvoiceEditorController& controller) override
    {
        return generateAndOpenPdf(m_state, controller);
    }
    QCoro::Task<void> emailInvoice(InvoiceEditorController& controller) override
    {
        return emailEditorInvoice(m_state, controller);
    }
    QCoro::Task<void> lookupVatNumber(InvoiceEditorController& controller, QWidget* context) override
    {
        return lookupEditorVatNumber(m_state, controller, context);
    }
    std::optional<InvoiceClientTextField> makeClientNameField(const QString& text, std::function<void(const QString&)> typed,
        std::function<void(const Customer&)> chosen, QWidget* parent) override
    {
        // The field comes from an extension point that may have no implementation; the empty
        // result tells the page so.
        const std::shared_ptr<InvoiceClientFields> fields = m_state->account->read(invoiceClientFieldsPoint);
        if (!fields)
            return std::nullopt;
        return fields->clientNameField(*m_state->account, text, std::move(typed), std::move(chosen), parent);
    }
    std::optional<InvoiceClientTextField> makeMolField(const QString& text, std::optional<QString> customerId,
        std::function<void(const QString&)> typed, QWidget* parent) override
    {
        // Follows the same rule as the client name: no implementation gives an empty result, not a
        // null widget.
        const std::shared_ptr<InvoiceClientFields> fields = m_state->account->read(invoiceClientFieldsPoint);
        if (!fields)
            return std::nullopt;
        return fields->molField(*m_state->account, text, std::move(customerId), std::move(typed), parent);
    }
    QWidget* makeCategoryField(std::optional<QString> current, PaymentType paymentType,
        std::function<void(const QString&)> picked, QWidget* parent) override
    {
        auto* field = new InvoiceCategoryPicker(*m_state->account, std::move(current), paymentType, parent);
        // With the picker as the receiver, the callback is dropped when the picker is destroyed.
        QObject::connect(field, &InvoiceCategoryPicker::picked, field, std::move(picked));
        // The lambda captures the shared state and not this object, so it does not depend on the
        // services' lifetime. The page is tested because it becomes the dialog's parent.
        QObject::connect(field, &InvoiceCategoryPicker::editRequested, field, [state = m_state] {
            if (state->page)
                openInvoiceCategoriesDialog(state->page.data(), *state->account);
        });
        return field;
    }
    QWidget* makeTemplateButtons(InvoiceEditorText& notes, std::function<void()> loaded, QWidget* parent) override
    {
        return makeInvoiceTemplateButtons(*m_state->account, notes, std::move(loaded), parent);
    }
    QCoro::Task<std::optional<double>> convert(QString from, QString to, double amount) override
    {
        return convertForEditor(m_state, std::move(from), std::move(to), amount);
    }
    QWidget* makePreview(InvoiceEditorController& controller, QWidget* parent) override
    {
        return makeEditorPreview(m_state, controller, parent);
    }
    QWidget* makeCompanyDetailsBanner(InvoiceEditorController& controller, QWidget* parent) override
    {
        // The free function shares this method's name and would be hidden by it, hence the
        // spelled-out namespace.
        return invoiceEditorScreenParts::makeCompanyDetailsBanner(*m_state->account, controller, parent);
    }
    QWidget* makePaymentsPanel(const Invoice& invoice, QWidget* parent) override
    {
        return makeEditorPaymentsPanel(m_state, invoice, parent);
    }
    WorkOrderAttachmentsRead workOrderAttachments(const QString& tripId) override
    {
        return readWorkOrderAttachments(m_state, tripId);
    }
    QList<InvoiceCustomAttachment> addedAttachments(const QString& invoiceId) override
    {
        return readAddedAttachments(m_state, invoiceId);
    }
    void openAttachment(const QString& fileUrl, const std::optional<QString>& bucket,
        const std::optional<QString>& path) override
    {
        // The task below is owned by the page, so without a page there is nothing to own it and
        // the request is dropped.
        if (!m_state->page)
            return;
        // The arguments arrive as references but the task can run on after this call returns, so
        // the lambda takes copies of them.
        startOwnedTask(m_state->page.data(), u"invoiceOpenAttachment"_s, [state = m_state, fileUrl, bucket, path] {
            return openInvoiceAttachment(*state->account, attachmentSurface(state), fileUrl, bucket, path);
        });
    }
    QCoro::Task<bool> confirmDeleteAttachment(QWidget* context, QString title) override
    {
        return confirmAttachmentDeletion(m_state, context, std::move(title));
    }
    QCoro::Task<void> deleteAttachment(InvoiceEditorController& controller, QString attachmentId) override
    {
        return deleteEditorAttachment(m_state, controller, std::move(attachmentId));
    }
    QCoro::Task<void> addAttachments(InvoiceEditorController& controller, QWidget* context) override
    {
        return addAttachmentsToSaved(m_state, controller, context);
    }
    QCoro::Task<QList<TripInvoiceLink>> fetchWorkOrderInvoiceLinks(std::optional<QString> excludedInvoiceId,
        QList<QString> tripIds) override
    {
        return readWorkOrderInvoiceLinks(m_state, std::move(excludedInvoiceId), std::move(tripIds));
    }
    QCoro::Task<QList<Trip>> searchWorkOrders(QString query) override
    {
        return searchEditorWorkOrders(m_state, std::move(query));
    }
    QCoro::Task<void> importWorkOrdersForPeriod(QWidget* context) override
    {
        // The namespace reaches the free function, which also takes the state; the plain name
        // would find this one-argument method.
        return invoiceEditorScreenParts::importWorkOrdersForPeriod(m_state, context);
    }
    QCoro::Task<WorkOrderLineOptions> workOrderLineOptions() override { return readWorkOrderLineOptions(m_state); }
    void navigate(const QString& route) override
    {
        // The context may come without a navigate callback, in which case the request is ignored.
        if (m_state->context.navigate)
            m_state->context.navigate(route, false);
    }
    void leave() override
    {
        // The order is the rule: a host's own way of closing comes first, then going back, then
        // the list. An editor reached directly, with no page beneath it, has canPop false and so
        // ends at the invoicing list.
        if (m_leave)
            m_leave();
        else if (m_state->context.router && m_state->context.router->canPop())
            m_state->context.router->pop();
        else if (m_state->context.navigate)
            m_state->context.navigate(u"/finance/invoicing"_s, false);
    }
    AppRouter* router() override { return m_state->context.router; }
    NavigationGuardRegistry* navigationGuards() override
    {
        // Null when the context has no app container, so the page must be able to work without
        // guards.
        return m_state->context.app ? &m_state->context.app->read(navigationGuardRegistryProvider) : nullptr;
    }
    DocumentNumberSuggestions* numberSuggestions() override
    {
        return m_state->account ? &m_state->account->read(documentNumberSuggestionsProvider) : nullptr;
    }

private:
    std::shared_ptr<ScreenState> m_state;
    // Close in the place of going back; none: back, or the invoicing list.
    std::function<void()> m_leave;
};

std::shared_ptr<ScreenState> screenStateFor(const PageContext& context, const InvoiceEditorRouteInputs& inputs)
{
    auto state = std::make_shared<ScreenState>();
    state->account = context.account;
    state->context = context;
    state->originalDocument = inputs.originalDocument;
    state->knownWorkOrders = inputs.workOrders;
    // The lambda shares ownership of the dialog host, so the host lives at least as long as the
    // state. Without a dialog, mayStore stays unset.
    if (const std::shared_ptr<InvoiceEditorDialogHost> dialog = inputs.dialog)
        state->mayStore = [dialog] { return dialog->mayStore(); };
    if (const std::shared_ptr<InvoiceEditorSaveListener> listener = inputs.listener) {
        // Two separate hooks are wired, because a listener may treat the user's own Save
        // differently from other stores; BackAfterSave below does.
        state->saved = [listener](const Invoice& invoice) { listener->saved(invoice); };
        state->savedBySave = [listener](const Invoice& invoice) { listener->savedBySave(invoice); };
    }
    // The account is dereferenced here, which is why createInvoiceEditorPage turns away a context
    // without one before calling this.
    state->clock = context.clock ? context.clock : &context.account->clock();
    return state;
}

InvoiceEditorPageParams pageParamsFor(ProviderContainer& account, const InvoiceEditorRouteInputs& inputs)
{
    InvoiceEditorPageParams params;
    const InvoiceServicePreferences& preferences = account.read(invoiceServicePreferencesProvider);
    // An unset preference counts as on: nothing stored gives true, while a stored false stays
    // false. The payment terms switch follows the same rule.
    params.showAmountInWords = preferences.showAmountInWords().value_or(true);
    params.showPaymentTerms = preferences.showPaymentTerms().value_or(true);
    params.invoice = inputs.invoice;
    // A given type wins even over the invoice's own. With an invoice and no given type the invoice
    // decides, and with neither the editor starts as debit.
    params.paymentType = inputs.paymentType.value_or(inputs.invoice ? inputs.invoice->paymentType : PaymentType::debit);
    // The page learns just whether a document exists; its bytes stay in the ScreenState.
    params.hasOriginalDocument = inputs.originalDocument.has_value();
    params.unreadableDateFields = inputs.unreadableDateFields;
    return params;
}

} // namespace
} // namespace invoiceEditorScreenParts

InvoiceEditorPage* createInvoiceEditorPage(const PageContext& context, InvoiceEditorRouteInputs inputs, QWidget* parent)
{
    // Callers have to expect null here, as nothing below can work without an account.
    if (!context.account)
        return nullptr;
    // An invoice without an id has not been stored, so there is no record to list among the recent
    // ones.
    if (inputs.invoice && inputs.invoice->id)
        rememberRecentRecord(*context.account, HomeRecordType::invoice, inputs.invoice->id);
    std::shared_ptr<invoiceEditorScreenParts::ScreenState> state = invoiceEditorScreenParts::screenStateFor(context, inputs);
    std::function<void()> leave;
    // Left empty without a dialog host, which makes the services' leave fall back to the router or
    // the list.
    if (const std::shared_ptr<InvoiceEditorDialogHost> dialog = inputs.dialog)
        leave = [dialog] { dialog->leave(); };
    // The page owns the services and the services share the state. The state learns of the page on
    // the next line, so a service called from the page's constructor still finds state->page null.
    auto* page = new InvoiceEditorPage(invoiceEditorScreenParts::pageParamsFor(*context.account, inputs),
        std::make_unique<invoiceEditorScreenParts::AccountInvoiceEditorServices>(state, std::move(leave)), parent);
    state->page = page;
    // Gets nothing but the state, so it has to come after state->page is set.
    invoiceEditorScreenParts::applyNewInvoiceDefaultsOnceReady(state);
    // An imported invoice under review links the work orders it was matched to as they are.
    if (inputs.invoice) {
        // Runs for a given invoice alone. For a new one the work orders are left in the state's
        // knownWorkOrders.
        for (const Trip& trip : inputs.workOrders)
            page->controller().linkWorkOrder(trip);
    }
    return page;
}

// Provides a factory and not a finished service, because the window to print from is known just
// when printing starts; printEditorInvoice calls it with the page's window.
const Provider<std::function<std::unique_ptr<PrintService>(QWidget*)>> invoicePrintServiceProvider{"invoicePrintService",
    [](Ref&) {
        return std::make_unique<std::function<std::unique_ptr<PrintService>(QWidget*)>>(
            [](QWidget* window) -> std::unique_ptr<PrintService> { return std::make_unique<SystemPrintService>(window); });
    }};

namespace {

// Back to the page below with the invoice saved, once the save has finished with the editor, and
// only while the editor is still the page shown.
class BackAfterSave final : public InvoiceEditorSaveListener {
public:
    // The key is still empty at this point. Sharing the string lets the opener fill it in after
    // the push and this listener see the result.
    BackAfterSave(AppRouter* router, std::shared_ptr<QString> editorKey) : m_router(router), m_editorKey(std::move(editorKey)) {}
    // A store reported here leaves the editor open; going back is tied to savedBySave.
    void saved(const Invoice&) override {}
    void savedBySave(const Invoice&) override
    {
        // The zero delay defers the pop to the event loop, so the page is not removed while the
        // save is still on the call stack. With the router as context, the call is dropped if the
        // router is destroyed first.
        QTimer::singleShot(0, m_router, [router = m_router, editorKey = m_editorKey] {
            // The key is compared when the timer fires. If another page has been opened over the
            // editor by then, the keys differ and nothing is popped.
            if (router && router->canPop() && router->current().state.pageKey == *editorKey)
                router->pop();
        });
    }

private:
    QPointer<AppRouter> m_router;
    std::shared_ptr<QString> m_editorKey;
};

// The inputs told to go back once the user's Save has stored the invoice; the key is to name the
// editor's page once it is pushed.
std::shared_ptr<QString> goBackAfterSave(AppRouter& router, InvoiceEditorRouteInputs& inputs)
{
    auto editorKey = std::make_shared<QString>();
    // Has to be set before the push, since the inputs are moved into the route there.
    inputs.listener = std::make_shared<BackAfterSave>(&router, editorKey);
    return editorKey;
}

} // namespace

void openInvoiceEditor(const PageContext& context, std::optional<Invoice> invoice, std::optional<PaymentType> paymentType,
    QList<Trip> workOrders, std::optional<QByteArray> originalDocument)
{
    if (!context.router)
        return;
    // Filled by position, so the order of the struct's members matters; those not given, the
    // dialog and listener among them, keep their defaults.
    InvoiceEditorRouteInputs inputs{std::move(invoice), paymentType, std::move(workOrders), std::move(originalDocument)};
    const std::shared_ptr<QString> editorKey = goBackAfterSave(*context.router, inputs);
    // The page key exists once the push is made, so it is read from the router's current page
    // straight afterwards.
    context.router->push(QString::fromLatin1(invoiceEditorRoute), std::move(inputs));
    *editorKey = context.router->current().state.pageKey;
}

QCoro::Task<void> openInvoiceEditorUntilClosed(AppRouter& router, Invoice invoice)
{
    // No payment type is given, so pageParamsFor takes the one of the invoice itself.
    InvoiceEditorRouteInputs inputs{std::move(invoice), std::nullopt, {}, std::nullopt};
    const std::shared_ptr<QString> editorKey = goBackAfterSave(router, inputs);
    QCoro::Task<void> editing = pushAndWaitUntilClosed(router, QString::fromLatin1(invoiceEditorRoute), std::move(inputs));
    // The push is made before the wait's first pause: the editor is the current page now.
    *editorKey = router.current().state.pageKey;
    // Pauses until the editor has closed. The router reference is not used after this point, and
    // callers such as HomeEditors::openInvoice end with it.
    co_await std::move(editing);
}

} // namespace quorvane
