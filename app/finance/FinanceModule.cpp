#include "finance/FinanceModule.h"

#include "core/auth/AccountProviders.h"
#include "core/shell/AppModules.h"
#include "core/ui/MaterialIcons.h"
#include "finance/api/EurowagImport.h"
#include "finance/api/FinanceExtensions.h"
#include "finance/api/FinanceFigures.h"
#include "finance/api/FinanceProviders.h"
#include "domain/catalogue/InvoiceCategoryNames.h"
#include "finance/editor/InvoiceCategories.h"
#include "finance/editor/InvoiceEditorProviders.h"
#include "finance/notes/FinanceNotesModule.h"
#include "finance/fuel/ui/EurowagImportFlow.h"
#include "finance/pdf/FinancePdfModule.h"
#include "finance/ui/FinanceReportActions.h"
#include "finance/ui/InvoiceEditorRegistration.h"
#include "finance/ui/InvoiceEditorScreen.h"
#include "finance/ui/FinanceDrilldownPage.h"
#include "finance/ui/InvoicingPage.h"
#include "finance/api/FinanceDashboardSources.h"

#include <QTimer>

namespace quorvane {

namespace {
class FinanceInvoiceCategoryNames final : public InvoiceCategoryNames {
public:
    std::optional<QStringList> names(ProviderContainer& account) const override
    {
        const auto* data = std::get_if<InvoiceCategoriesController::Data>(&account.read(invoiceCategoriesProvider).state());
        if (!data)
            return std::nullopt;
        return QStringList(data->names);
    }
    std::unique_ptr<ProviderSubscription> listen(ProviderContainer& account, std::function<void()> changed) const override
    {
        account.read(invoiceCategoriesProvider);
        return account.listen(invoiceCategoriesRevisionProvider, std::move(changed));
    }
    QCoro::Task<QList<QString>> load(ProviderContainer& account) const override
    {
        auto fetching = account.read(invoiceCategoriesRepositoryProvider).loadInvoiceCategoryNames();
        co_return co_await std::move(fetching);
    }
};

// A signed-in user's document list starts loading as soon as the account knows its company (the
// list's sources are made for the company), so that Invoicing opens on its first page. An account
// is one user's: this runs once a user. It starts one event-loop turn after the account opened,
// not inside its opening.
class FinanceListWarmUp final : public QObject {
public:
    explicit FinanceListWarmUp(ProviderContainer& account)
        : m_account(account)
        , m_alive(account.lifetimeTicket())
    {
        QTimer::singleShot(0, this, [this] { startOnceCompanyKnown(); });
    }

private:
    void startOnceCompanyKnown()
    {
        m_company.reset();
        if (!m_alive)
            return;
        if (m_account.read(profileCompanyIdProvider)) {
            m_account.read(financeDocumentListProvider);
            return;
        }
        // Looked at again after the change has been told to everyone, not inside it.
        m_company = m_account.listen(profileCompanyIdProvider,
            [this] { QTimer::singleShot(0, this, [this] { startOnceCompanyKnown(); }); });
    }

    ProviderContainer& m_account;
    AsyncGuard::Ticket m_alive;
    std::unique_ptr<ProviderSubscription> m_company;
};
} // namespace

void registerFinanceModule(AppModules& modules)
{
    registerFinanceNotesModule(modules);
    registerFinancePdfModule(modules);
    modules.addRoute(pageRoute(QStringLiteral("/finance"), QStringLiteral("finance"), RouteAccess::signedIn));
    modules.addRoute(pageRoute(QStringLiteral("/finance/invoicing"), QStringLiteral("invoicing"), RouteAccess::signedIn));
    modules.addRoute(pageRoute(QString::fromLatin1(invoiceEditorRoute), QStringLiteral("invoiceEditor"), RouteAccess::signedIn));
    NavigationEntries& navigation = modules.navigation();
    navigation.add(NavigationPlace::bottomBar, 20, {"navTabFinance", {"Finance", "Финанси"}, materialIcon::receiptLong,
        materialIcon::receiptLong, QStringLiteral("/finance")});
    navigation.add(NavigationPlace::side, 20, {"sideNavFinance", {"Finance", "Финанси"}, materialIcon::money,
        materialIcon::money, QStringLiteral("/finance")});
    navigation.selectTabFor(QStringLiteral("/finance"), "navTabFinance");
    // Built from the signed-in account's container; without one the shell shows its not-found page.
    // A valid drill-down of the Finance tab in the query shows its documents alone; any other
    // query the plain list.
    modules.addPage(QStringLiteral("/finance/invoicing"), [](const PageContext& context, const RouterState& state) -> QWidget* {
        if (!context.account)
            return nullptr;
        if (std::optional<FinanceDashboardDrilldown> drilldown = parseFinanceDrilldown(state.location.query))
            return new FinanceDrilldownPage(context, std::move(*drilldown));
        return new InvoicingPage(context);
    });
    registerInvoiceEditor(modules);
    modules.addAccountFeed([](ProviderContainer& account) -> std::unique_ptr<QObject> {
        return std::make_unique<FinanceListWarmUp>(account);
    });
    // The Finance tab reads its figures through these.
    modules.implement(financeDashboardSourcesPoint, [](Ref&) { return makeFinanceDashboardSources(); });
    // The report screens ask the options and read the documents of a finance report through this.
    modules.implement(financeReportEntryPoint, [](Ref&) { return makeFinanceReportEntry(); });
    // A changed document changes every figure of its period.
    modules.implement(financeDependentViewsPoint, [](Ref&) { return makeFinanceFigureViews(); });
    modules.implement(invoiceCategoryNamesPoint, [](Ref&) { return std::make_unique<FinanceInvoiceCategoryNames>(); });
    // A fuel-card package becomes one incoming invoice.
    modules.implement(eurowagPackageImportPoint, [](Ref&) { return makeEurowagPackageImport(); });
    // Invoices and notes are numbered and laid out with the invoicing preferences.
    modules.require(invoiceServicePreferencesProvider);
}

} // namespace quorvane
