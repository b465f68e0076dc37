// The invoice lists against the local backend while the profile changes under them: the amounts in
// another currency follow the default currency the profile names now, through the exchange rates
// made for it.

#include "core/auth/AccountProviders.h"
#include "core/auth/ProfileController.h"
#include "core/runtime/LocalPreferences.h"
#include "core/shell/PageContext.h"
#include "core/tests/auth/AccountTestBackend.h"
#include "core/tests/auth/SettledSignIn.h"
#include "core/ui/TableRowDelegate.h"
#include "finance/tests/FinanceTestMember.h"
#include "finance/ui/FinanceDrilldownPage.h"
#include "finance/ui/InvoiceTableModel.h"
#include "finance/ui/InvoicingPage.h"
#include "finance/ui/InvoicingScreen.h"
#include "testing/MemoryPreferenceStore.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"
#include "testing/WaitUntil.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace quorvane {
namespace {

using testing::runTask;
using testing::waitUntil;

// The total's two lines (the invoice's own currency, then the converted one) of the row `number`.
QStringList totalLines(QWidget& page, const QString& number)
{
    InvoicingScreen* screen = page.findChild<InvoicingScreen*>();
    const InvoiceTableModel* table = screen ? screen->tableModel() : nullptr;
    for (int r = 0; table && r < table->rowCount(); ++r)
        for (int c = 0; table->rowAt(r).invoiceNumber == number && c < table->columnCount(); ++c)
            if (table->columnId(c) == u"total") {
                const QModelIndex index = table->index(r, c);
                return {index.data().toString(), index.data(tableRowRoles::secondLine).toString()};
            }
    return {};
}

// The profile's default currency changed while the list is shown (Settings over it, the account's
// own edit): the rates are made anew for it and the rows convert into it, never through the rates
// made for the old one; the plain list and a dashboard figure's documents alike.
TEST(InvoicingPageRates, ANewDefaultCurrencyIsTheOneTheOpenListConvertsInto)
{
    const struct {
        const char* what;
        std::function<std::unique_ptr<QWidget>(const PageContext&)> open;
    } cases[] = {
        {"invoicing", [](const PageContext& context) { return std::make_unique<InvoicingPage>(context); }},
        {"drill-down",
            [](const PageContext& context) {
                FinanceDashboardDrilldown revenue{.range = {*Instant::parseIso(u"2025-01-01T00:00:00Z"_qs),
                                                      *Instant::parseIso(u"2025-12-31T00:00:00Z"_qs)},
                    .direction = PaymentType::debit};
                return std::make_unique<FinanceDrilldownPage>(context, revenue);
            }},
    };
    testing::AccountSeed seed;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString companyId = seed.createCompany(u"Rates Transport"_qs);
        testing::MemoryPreferenceStore preferences;
        testing::FinanceTestMember owner(seed, companyId, u"owner"_qs, testing::systemClock(), {},
            {localPreferenceStoreProvider.overrideWithValue(PreferenceStoreFactory(preferences.factory()))});
        ASSERT_TRUE(testing::waitForSettledSignIn(*owner.account, owner.userId, companyId));
        owner.invoice(u"EUR-1"_qs);
        const std::unique_ptr<QWidget> page = c.open(PageContext{.account = owner.account.get()});
        page->resize(1200, 600);
        page->show();
        const auto shown = [&] { return totalLines(*page, u"EUR-1"_qs); };
        ASSERT_TRUE(waitUntil([&] { return shown() == QStringList{u"EUR 120.00"_qs, QString()}; }))
            << shown().join(u'|').toStdString();

        runTask(owner.account->read(profileControllerProvider).updateProfile(u"BGN"_qs, std::nullopt, std::nullopt));
        ASSERT_EQ(owner.account->read(currentProfileProvider)->defaultCurrency, u"BGN"_qs);
        EXPECT_TRUE(waitUntil([&] { return shown() == QStringList{u"EUR 120.00"_qs, u"BGN 234.70"_qs}; }))
            << shown().join(u'|').toStdString();
    }
}

} // namespace
} // namespace quorvane
