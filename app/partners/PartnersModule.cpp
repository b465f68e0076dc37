/*
 * Connects the customer and address pages, the invoice's client fields and the carrier services to
 * the rest of the application. registerPartnersModule only records routes, page builders and
 * factories; the widgets and services come into being when those are called. The small classes
 * above it hold no state and pass each call on. The two invoice field builders share one pattern:
 * a text controller is made first, the field is built around it, and the caller gets back the
 * field, its input and its setters.
 */
#include "partners/PartnersModule.h"

#include "partners/api/CustomerProviders.h"
#include "partners/api/CarrierAssetSync.h"

#include "core/runtime/AppErrors.h"
#include "core/shell/AppModules.h"
#include "domain/customers/CustomerDataProviders.h"
#include "finance/api/FinanceExtensions.h"
#include "insights/api/HomeActionRunner.h"
#include "partners/ui/CustomerFormDialog.h"
#include "partners/ui/AddressBookScreen.h"
#include "partners/ui/CustomersScreen.h"
#include "partners/ui/CustomerPickerField.h"
#include "partners/ui/GpsLoadingVisitBadge.h"
#include "partners/ui/MolPickerField.h"
#include "partners/ui/TextController.h"
#include "work_orders/api/WorkOrderPartnerServices.h"

#include <QLineEdit>
#include <QPointer>

namespace quorvane {
namespace {

// The field's own text holder, kept by the field; the form's texts reach it through setText.
TextController* fieldController(const QString& text, std::function<void(const QString&)> typed, QObject* context)
{
    auto* controller = new TextController(context);
    // The starting text is set before the connection is made, so it does not reach typed as if the
    // user had entered it.
    controller->setText(text);
    QObject::connect(controller, &TextController::textChanged, context, [typed = std::move(typed)](const QString& value) {
        // Calling an empty std::function would throw, hence the test.
        if (typed)
            typed(value);
    });
    return controller;
}

std::function<void(const QString&)> controllerSetter(TextController* controller)
{
    // The setter is handed out and may be called after the controller is gone; the QPointer is
    // null by then and the call does nothing.
    return [controller = QPointer<TextController>(controller)](const QString& text) {
        if (controller)
            controller->setText(text);
    };
}

InvoiceClientTextField invoiceClientNameField(ProviderContainer& account, const QString& text,
    std::function<void(const QString&)> typed, std::function<void(const Customer&)> chosen, QWidget* parent)
{
    // The controller has to exist before the field that takes it, so a holder owns it meanwhile.
    // Once the holder is moved under the field, the controller and its connection end with the
    // field and not with the wider parent.
    auto* holder = new QObject(parent);
    TextController* controller = fieldController(text, std::move(typed), holder);
    auto* field = new CustomerPickerField(account, controller, parent);
    holder->setParent(field);
    QObject::connect(field, &CustomerPickerField::selected, field, [chosen = std::move(chosen)](const Customer& customer) {
        if (chosen)
            chosen(customer);
    });
    // The last member stays empty, as this field offers no way to switch its customer from
    // outside.
    return {field, field->input(), controllerSetter(controller), {}};
}

InvoiceClientTextField invoiceMolField(ProviderContainer& account, const QString& text, std::optional<QString> customerId,
    std::function<void(const QString&)> typed, QWidget* parent)
{
    auto* holder = new QObject(parent);
    TextController* controller = fieldController(text, std::move(typed), holder);
    auto* field = new MolPickerField(account, controller, std::move(customerId), parent);
    // The same hand-over as for the client name field: from here on the field owns the controller
    // through the holder.
    holder->setParent(field);
    // Lets the form switch the field to another customer, or to none, after it was built; once the
    // field is destroyed the call does nothing.
    auto setCustomer = [field = QPointer<MolPickerField>(field)](const std::optional<QString>& id) {
        if (field)
            field->setCustomerId(id);
    };
    return {field, field->input(), controllerSetter(controller), setCustomer};
}

class PartnerInvoiceClientFields final : public InvoiceClientFields {
public:
    InvoiceClientTextField clientNameField(ProviderContainer& account, const QString& text,
        std::function<void(const QString&)> typed, std::function<void(const Customer&)> chosen, QWidget* parent) const override
    {
        return invoiceClientNameField(account, text, std::move(typed), std::move(chosen), parent);
    }
    InvoiceClientTextField molField(ProviderContainer& account, const QString& text, std::optional<QString> customerId,
        std::function<void(const QString&)> typed, QWidget* parent) const override
    {
        return invoiceMolField(account, text, std::move(customerId), std::move(typed), parent);
    }
};

class PartnersHomeCustomerForm final : public HomeCustomerForm {
public:
    QCoro::Task<void> addCustomer(const PageContext& context, QWidget* host) const override
    {
        // As this is a coroutine, the error is raised where the task is awaited and not at the
        // call itself.
        if (!context.account)
            throw StateError(QStringLiteral("No account is open"));
        co_await openCustomerForm(host, *context.account, std::nullopt);
    }
};

class PartnerWorkOrderServices : public WorkOrderPartnerServices {
public:
    QWidget* loadingVisitBadge(ProviderContainer& account, const QString& address, double lat, double lng, QWidget* parent) const override
    {
        return new GpsLoadingVisitBadge(account, address, lat, lng, true, parent);
    }
    // saved and carrierDriver come by value because the coroutine may still be suspended when the
    // caller's own variables are gone.
    QCoro::Task<std::optional<CustomerDriver>> syncCarrierAssets(ProviderContainer& account, Trip saved,
        std::optional<CustomerDriver> carrierDriver) const override
    {
        CarrierAssetSyncService& sync = account.read(carrierAssetSyncServiceProvider);
        co_return co_await sync.syncForwarderCarrierAssets(std::move(saved), std::nullopt, std::move(carrierDriver));
    }
};

} // namespace

void registerPartnersModule(AppModules& modules)
{
    // The customers every area reads (pickers, invoices, work orders) are kept by this area.
    modules.overrideApp(overrideCustomersRepository());
    // The customer profile's work-order tabs read the work orders through the work-order area.
    modules.require(customerTripsServiceProvider);
    // The path strings here and in the addPage calls below must stay the same, since they tie a
    // route to its page.
    modules.addRoute(pageRoute(QStringLiteral("/people/customers"), QStringLiteral("customers"), RouteAccess::signedIn));
    modules.addRoute(pageRoute(QStringLiteral("/people/addresses"), QStringLiteral("addresses"), RouteAccess::signedIn));
    // Both pages read the signed-in account's container when they are built; without one the
    // shell shows its not-found page.
    modules.addPage(QStringLiteral("/people/addresses"), [](const PageContext& context, const RouterState&) -> QWidget* {
        return context.account ? new AddressBookScreen(context) : nullptr;
    });
    modules.addPage(QStringLiteral("/people/customers"), [](const PageContext& context, const RouterState&) -> QWidget* {
        return context.account ? new CustomersScreen(context) : nullptr;
    });
    // The dashboard's "Add Customer": the form in create mode; it ends when the form closes.
    modules.implement(homeCustomerFormPoint, [](Ref&) { return std::make_unique<PartnersHomeCustomerForm>(); });
    // The client block of the invoice editor offers the company's customers and their MOLs.
    modules.implement(invoiceClientFieldsPoint, [](Ref&) { return std::make_unique<PartnerInvoiceClientFields>(); });
    // A new object can be made for each request, as the class holds no data: account and parent
    // come with every call.
    modules.implement(workOrderPartnerServicesPoint, [](Ref&) { return std::make_unique<PartnerWorkOrderServices>(); });
}

} // namespace quorvane
