#pragma once

// The finance data of the signed-in account: repositories, services, the combined list and the
// live invoice count, and what other areas call after finance documents changed.

#include "core/runtime/FutureProvider.h"
#include "core/runtime/MeetingPoint.h"
#include "core/runtime/ProviderContainer.h"
#include "domain/catalogue/LookupKeys.h"
#include "domain/common/CompanyProfileReader.h"
#include "finance/api/ExchangeRateService.h"
#include "finance/api/FinanceDocumentListController.h"
#include "finance/api/FinanceDocumentPage.h"
#include "finance/api/FinanceFeeds.h"
#include "finance/api/InvoiceCountFeed.h"
#include "finance/api/InvoicePayments.h"
#include "finance/api/InvoicePdfRenderer.h"
#include "finance/api/InvoiceRepository.h"
#include "finance/api/InvoiceService.h"
#include "finance/api/WorkOrderAttachmentFinanceService.h"

#include <QList>

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

// Host, trust root and time-out of the exchange-rate service; the start-up sets them.
extern const Provider<ExchangeRateSettings> exchangeRateSettingsProvider;
// Made anew when the user's profile changes, so its cache starts empty.
extern const Provider<ExchangeRateService> exchangeRateServiceProvider;

// The note repositories, as the combined list and the counts read them; none until the notes
// area provides them.
extern const Provider<std::shared_ptr<FinanceNoteSource>> debitNoteSourceProvider;
extern const Provider<std::shared_ptr<FinanceNoteSource>> creditNoteSourceProvider;

// Marks overdue invoices when it is made and every 6 hours; its caches go with it.
extern const Provider<InvoiceRepository> invoiceRepositoryProvider;
extern const Provider<InvoicePaymentRepository> invoicePaymentRepositoryProvider;

// The invoice PDF layout (none: PDFs cannot be rendered); its area fills it in.
extern const Provider<std::shared_ptr<InvoicePdfRenderer>> invoicePdfRendererProvider;
// The invoice preferences the service and the document screens read, implemented by the settings
// area; the application does not start without them.
extern const RequiredPoint<InvoiceServicePreferences> invoiceServicePreferencesProvider;
extern const Provider<InvoiceService> invoiceServiceProvider;

// The invoice steps of the work-order attachment flow.
extern const Provider<WorkOrderAttachmentFinanceService> workOrderAttachmentFinanceServiceProvider;

// Raised after notes were saved or deleted: the combined list reloads 150 ms after the last raise.
extern const Provider<qint64> financeDocumentRefreshCounter;
// The combined list; loads its first page when made.
extern const Provider<FinanceDocumentListController> financeDocumentListProvider;
// The invoices kept beside the combined list by the screens that show all of them.
extern const Provider<QList<Invoice>> loadedInvoicesProvider;
// The live number of the company's invoices, and the live list of them.
extern const Provider<InvoiceCountFeed> invoiceCountProvider;
extern const Provider<InvoiceListFeed> invoiceListProvider;
// Change events of the note tables' pages; the combined list reloads after them.
extern const Provider<FinancePageChanges> debitNotePagesChangesProvider;
extern const Provider<FinancePageChanges> creditNotePagesChangesProvider;
// Every invoice, debit note and credit note of the company as invoice-shaped rows, from the
// reduced projections unless the full lists are cached; kept 300 s.
extern const FutureProvider<QList<Invoice>> allFinanceDocumentsProvider;

// The outgoing, not cancelled invoices covering some work orders; the invoice numbers by work
// order; the notes' count and the notes matching a search text.
extern const FutureProviderFamily<QList<TripInvoiceLink>, TripInvoiceLinksKey> tripInvoiceLinksProvider;
extern const FutureProvider<QHash<QString, QString>> invoiceNumbersByTripProvider;
extern const FutureProvider<qint64> noteCountProvider;
extern const FutureProviderFamily<NoteSearchResult, QString> noteSearchProvider;

// After an invoice was saved or deleted: the caches emptied, the shown lists updated in place,
// the invoice providers and finance views invalidated, the work orders' invoicing state refreshed.
QCoro::Task<void> refreshAfterInvoiceChange(ProviderContainer& container, std::optional<Invoice> saved = std::nullopt,
    std::optional<QString> deletedId = std::nullopt, bool reloadList = false);
void upsertInvoiceInList(ProviderContainer& container, const Invoice& invoice);
void removeInvoiceFromLists(ProviderContainer& container, const QString& invoiceId);
void refreshWorkOrderInvoiceLinks(ProviderContainer& container);

// Every open finance view reloads: the views of financeDependentViewsPoint are invalidated.
void invalidateFinanceViews(ProviderContainer& container);
void invalidateFinanceViews(Ref& ref);

} // namespace quorvane
