#include "finance/FinanceModule.h"

#include "core/shell/AppModules.h"
#include "core/ui/MaterialIcons.h"
#include "extraction/api/InvoiceDocumentExtractor.h"
#include "finance/api/FinanceExtensions.h"
#include "finance/api/FinanceFigures.h"
#include "finance/api/FinanceProviders.h"
#include "finance/editor/InvoiceCategories.h"
#include "finance/editor/InvoiceEditorProviders.h"
#include "finance/notes/FinanceNotesModule.h"
#include "finance/pdf/FinancePdfModule.h"
#include "finance/ui/InvoiceEditorRegistration.h"
#include "finance/ui/InvoiceEditorScreen.h"
#include "finance/ui/InvoicingPage.h"

namespace quorvane {

namespace finance_module {
// The account's own line categories, for the document extraction's catalogue.
class AccountInvoiceCategoryNames final : public InvoiceCategoryNames {
public:
    QCoro::Task<QList<QString>> load(ProviderContainer& account) override
    {
        auto fetching = account.read(invoiceCategoriesRepositoryProvider).fetchCategoryNames();
        co_return co_await std::move(fetching);
    }
};
} // namespace finance_module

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
    modules.addPage(QStringLiteral("/finance/invoicing"), [](const PageContext& context, const RouterState&) -> QWidget* {
        return context.account ? new InvoicingPage(context) : nullptr;
    });
    registerInvoiceEditor(modules);
    // A changed document changes every figure of its period.
    modules.extend(financeExtensionsProvider, [](FinanceExtensions& extensions) {
        extensions.financeViews.append([](ProviderContainer& account) { invalidateFinanceFigures(account); });
    });
    modules.implement(invoiceCategoryNamesPoint,
        [](Ref&) { return std::make_unique<finance_module::AccountInvoiceCategoryNames>(); });
    // Invoices and notes are numbered and laid out with the invoicing preferences.
    modules.require(invoiceServicePreferencesProvider);
}

} // namespace quorvane
