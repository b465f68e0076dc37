#include "finance/ui/InvoiceEditorScreenParts.h"

#include "core/runtime/AsyncGuard.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/FutureProvider.h"
#include "domain/common/CompanyProfileReader.h"
#include "domain/customers/CustomerDataProviders.h"
#include "domain/customers/CustomersRepository.h"
#include "domain/home/HomeDashboardProviders.h"
#include "finance/api/FinanceProviders.h"
#include "finance/editor/InvoiceEditorController.h"
#include "finance/editor/InvoiceEditorFields.h"
#include "finance/editor/InvoiceEditorProviders.h"
#include "finance/editor/InvoiceTemplatesController.h"
#include "work_orders/api/InvoiceWorkOrders.h"
#include "work_orders/api/TripsRepositoryReads.h"
#include "work_orders/api/WorkOrderProviders.h"

#include <QDebug>

using namespace Qt::StringLiterals;

namespace quorvane::invoiceEditorScreenParts {

// The line settings, waited for; the defaults where the account has none.
QCoro::Task<WorkOrderLineOptions> readWorkOrderLineOptions(std::shared_ptr<ScreenState> state)
{
    const InvoiceServicePreferences& preferences = state->account->read(invoiceServicePreferencesProvider);
    QCoro::Task<WorkOrderLineOptions> reading = preferences.workOrderLineOptions();
    co_return co_await reading;
}

namespace {

struct EditorCompanyDefaults {
    QString currency;
    std::optional<double> taxRate;
    QString countryCode;
};

// The company's currency (its stand-in when it cannot be read) and, for a new invoice, the stored
// default tax rate, with the company's country for when none is stored.
QCoro::Task<EditorCompanyDefaults> readCompanyDefaults(std::shared_ptr<ScreenState> state, bool newInvoice)
{
    EditorCompanyDefaults defaults;
    // The account may end while these are read (its reads then fail): nothing more is read of it.
    const AsyncGuard::Ticket accountAlive = state->account->lifetimeTicket();
    try {
        QCoro::Task<QString> readingCurrency = readFuture(*state->account, companyCurrencyProvider);
        defaults.currency = co_await readingCurrency;
    } catch (const std::exception& e) {
        qDebug() << "The company currency could not be read:" << e.what();
    }
    if (!newInvoice || !accountAlive)
        co_return defaults;
    QCoro::Task<std::optional<double>> readingRate =
        state->account->read(invoiceServicePreferencesProvider).defaultTaxRate();
    defaults.taxRate = co_await readingRate;
    if (defaults.taxRate || !accountAlive)
        co_return defaults;
    try {
        const auto readProfile = state->account->read(financeCompanyProfileProvider);
        QCoro::Task<std::optional<CompanyProfile>> readingProfile = readProfile();
        const std::optional<CompanyProfile> profile = co_await readingProfile;
        if (profile)
            defaults.countryCode = profile->countryCode;
    } catch (const std::exception& e) {
        // Without the profile the rate is the common 20 %.
        qDebug() << "The company profile could not be read for the tax rate:" << e.what();
    }
    co_return defaults;
}

} // namespace

QCoro::Task<void> prepareEditor(std::shared_ptr<ScreenState> state)
{
    if (!state->page)
        co_return;
    QPointer<InvoiceEditorPage> page = state->page;
    QCoro::Task<WorkOrderLineOptions> readingOptions = readWorkOrderLineOptions(state);
    const WorkOrderLineOptions options = co_await readingOptions;
    if (!page)
        co_return;
    // The company's currency and tax rate come before any line is made in that currency.
    QCoro::Task<EditorCompanyDefaults> readingDefaults = readCompanyDefaults(state, !page->controller().savedInvoice());
    const EditorCompanyDefaults defaults = co_await readingDefaults;
    if (!page)
        co_return;
    page->controller().applyCompanyDefaults(defaults.currency, defaults.taxRate, defaults.countryCode);
    // A new invoice opened from work orders starts with their lines, client and payment term.
    if (!page->controller().savedInvoice()) {
        page->controller().applyDefaultQuantityType(options.quantityType);
        page->controller().addLinesFromWorkOrders(state->knownWorkOrders, options);
        co_return;
    }
    InvoiceLinkedWorkOrdersEditor editor;
    editor.invoice = page->controller().savedInvoice();
    editor.knownWorkOrders = state->knownWorkOrders;
    editor.editor = page.data();
    editor.setLoadingLinkedWorkOrders = [page](bool loading) {
        if (page)
            page->controller().setLoadingLinkedWorkOrders(loading);
    };
    // A stored link without a line of its own gets one; the baseline is taken afterwards, so
    // that line is where the invoice starts.
    editor.addLinesFromWorkOrders = [page, options](const QList<Trip>& workOrders, bool) {
        if (page)
            page->controller().addLinesFromWorkOrders(workOrders, options);
    };
    TripsRepository* trips = &state->account->read(tripsRepositoryProvider);
    QCoro::Task<void> loading = loadInvoiceLinkedWorkOrders(std::move(editor),
        [trips](QString id) -> QCoro::Task<std::optional<Trip>> {
            QCoro::Task<std::optional<Trip>> reading = fetchTripFrom(*trips, std::move(id));
            co_return co_await reading;
        });
    co_await loading;
}

namespace {

// A new invoice made from work orders is billed to the first one's customer, chosen as if picked
// from the suggestions (its VAT number, address, e-mail and MOL with it), while the form is as the
// preparation left it. A customer that cannot be read leaves the name the work order gave.
QCoro::Task<void> applyWorkOrderCustomer(std::shared_ptr<ScreenState> state)
{
    if (state->knownWorkOrders.isEmpty())
        co_return;
    const QString customerId = state->knownWorkOrders.first().customerId.value_or(QString()).trimmed();
    if (customerId.isEmpty())
        co_return;
    std::optional<Customer> customer;
    try {
        QCoro::Task<Customer> reading = state->account->read(customersRepositoryProvider).getCustomer(customerId);
        customer = co_await reading;
    } catch (const std::exception& e) {
        qDebug() << "The work order's customer could not be read:" << e.what();
        co_return;
    }
    InvoiceEditorPage* page = state->page.data();
    if (!page || page->controller().isSaved() || page->controller().hasUnsavedChanges())
        co_return;
    page->controller().selectCustomer(*customer);
    page->controller().retakeSnapshot();
}

// A new invoice takes the user's auto-load template into its notes while the form is untouched and
// the notes are blank; the use is counted. Failures leave the notes as they are.
QCoro::Task<void> applyDefaultTemplate(std::shared_ptr<ScreenState> state)
{
    std::optional<InvoiceTemplate> chosen;
    try {
        QCoro::Task<std::optional<InvoiceTemplate>> reading = readFuture(*state->account, defaultInvoiceTemplateProvider);
        chosen = co_await reading;
    } catch (const std::exception& e) {
        qDebug() << "The auto-load template could not be read:" << e.what();
        co_return;
    }
    InvoiceEditorPage* page = state->page.data();
    if (!chosen || !page || page->controller().isSaved() || page->controller().hasUnsavedChanges()
        || !page->fields().notes.text().trimmed().isEmpty())
        co_return;
    page->fields().notes.setText(chosen->content);
    // The template is where the new invoice starts: leaving it untouched asks nothing.
    page->controller().retakeSnapshot();
    page->controller().schedulePreviewRefresh();
    QCoro::Task<void> counting = state->account->read(invoiceTemplatesControllerProvider).recordUse(chosen->id);
    co_await counting;
}

} // namespace

// Once the preparation of a new invoice has ended, its notes may take the auto-load template and
// its client the first work order's customer.
void applyNewInvoiceDefaultsOnceReady(std::shared_ptr<ScreenState> state)
{
    auto templateTried = std::make_shared<bool>(false);
    QObject::connect(&state->page->controller(), &InvoiceEditorController::stateChanged, state->page.data(),
        [state, templateTried] {
            if (*templateTried || !state->page)
                return;
            const InvoiceEditorController& controller = state->page->controller();
            if (controller.isPreparing() || controller.hasPreparationError())
                return;
            *templateTried = true;
            if (!controller.isSaved()) {
                startOwnedTask(state->page.data(), u"defaultInvoiceTemplate"_s, [state] { return applyDefaultTemplate(state); });
                startOwnedTask(state->page.data(), u"workOrderCustomer"_s, [state] { return applyWorkOrderCustomer(state); });
            }
        });
}

} // namespace quorvane::invoiceEditorScreenParts
