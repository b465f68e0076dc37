/*
 * Creates the account's invoice layout builder from the shared PDF resources and a callback that
 * asks the account's bank account cache on each call.
 */
#include "finance/pdf/InvoicePdfProviders.h"

#include "core/pdf/PdfProviders.h"
#include "finance/pdf/BankAccountsPdfCache.h"

namespace quorvane {

const Provider<InvoicePdfBuilder> invoicePdfBuilderProvider{"invoicePdfBuilder", ProviderScope::account, [](Ref& ref) {
    BankAccountsPdfCache* cache = &ref.watch(bankAccountsPdfCacheProvider);
    return std::make_unique<InvoicePdfBuilder>(ref.watch(pdfResourcesProvider),
        [cache]() { return cache->loadBankAccountsForPdf(); });
}};

} // namespace quorvane
