#include "finance/ui/InvoicingPage.h"

#include "core/runtime/FutureProvider.h"
#include "core/shell/AppStrings.h"
#include "finance/api/FinanceProviders.h"
#include "finance/api/NoteProviders.h"
#include "finance/lists/RelatedDocuments.h"
#include "finance/lists/InvoicingProviders.h"
#include "finance/lists/InvoicingScreenModel.h"
#include "finance/ui/InvoiceTableSettings.h"
#include "core/ui/DateSelection.h"
#include "finance/ui/InvoicingScreen.h"

#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace quorvane {

InvoicingPage::InvoicingPage(const PageContext& context, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("invoicingPage"));
    ProviderContainer& account = *context.account;
    InvoicingScreenModel::Dependencies deps;
    deps.list = &account.read(financeDocumentListProvider);
    deps.selection = &account.read(financeDocumentSelectionProvider);
    deps.columns = invoiceTableColumnLabel(AppStrings::of(parent ? static_cast<QObject*>(parent) : this).language());
    deps.loadAllDocuments = [&account] { return readFuture(account, allFinanceDocumentsProvider); };
    deps.dropAllDocuments = [&account] { account.invalidate(allFinanceDocumentsProvider); };
    deps.afterFrame = [self = QPointer<InvoicingPage>(this)](std::function<void()> callback) {
        QTimer::singleShot(0, self, std::move(callback));
    };
    m_model = std::make_unique<InvoicingScreenModel>(std::move(deps));

    InvoicingScreen::Dependencies screen;
    screen.model = m_model.get();
    screen.settings = &account.read(invoiceTableSettingsProvider);
    screen.selection = &account.read(financeDocumentSelectionProvider);
    screen.viewMode = &account.read(invoiceViewModeProvider);
    screen.now = [&clock = account.clock()] { return clock.now(); };
    screen.clock = &account.clock();
    screen.loadRelatedNotes = [&account](Invoice invoice) {
        return loadRelatedNotes(account.read(creditNotesRepositoryProvider), account.read(debitNotesRepositoryProvider),
            std::move(invoice));
    };
    // The compact filters live in the account's providers, so the wide and compact forms and a
    // reopened screen share them.
    screen.compactFilters.status = account.read(mobileStatusFilterProvider);
    screen.compactFilters.dateRange = account.read(mobileDateRangeFilterProvider);
    screen.compactFilters.sortField = account.read(mobileSortFieldProvider);
    screen.compactFiltersChanged = [&account](const CompactListFilters& filters) {
        account.set(mobileStatusFilterProvider, filters.status);
        account.set(mobileDateRangeFilterProvider, filters.dateRange);
        account.set(mobileSortFieldProvider, filters.sortField);
    };
    screen.pickDateRange = [self = QPointer<InvoicingPage>(this), &clock = account.clock()](DateTimeRange initial) {
        return showCustomDateRangeDialog(self, initial, clock);
    };
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new InvoicingScreen(std::move(screen), this));
}

InvoicingPage::~InvoicingPage() = default;

} // namespace quorvane
