/*
 * Reads the work orders that can become invoice lines. The period import goes from the client to a
 * date range, then to the repository, and hands the matches to the page, which adds the lines; a
 * message tells the outcome. The page may close during a wait, so it is tested again before its
 * next use. The database is asked for more than the period, and clientWorkOrdersForPeriod decides
 * what belongs. The link read and the search only pass their request on and leave failures to the
 * caller.
 */
#include "finance/ui/InvoiceEditorScreenParts.h"

#include "core/models/DateTimeRange.h"
#include "core/runtime/FailureText.h"
#include "core/runtime/FutureProvider.h"
#include "core/ui/DateSelection.h"
#include "core/ui/ModalDialogs.h"
#include "core/util/SofiaTime.h"
#include "domain/customers/CustomerDataProviders.h"
#include "domain/customers/CustomersRepository.h"
#include "finance/api/FinanceProviders.h"
#include "finance/api/InvoiceRepository.h"
#include "finance/editor/InvoiceEditorController.h"
#include "finance/editor/InvoiceEditorFields.h"
#include "finance/editor/TripInvoiceDraftBuilder.h"
#include "finance/editor/InvoiceEditorProviders.h"
#include "work_orders/api/TripsRepositoryReads.h"
#include "work_orders/api/WorkOrderProviders.h"

#include <QDebug>

#include <cstdint>

using namespace Qt::StringLiterals;

namespace quorvane::invoiceEditorScreenParts {
namespace {

// The customer the period import looks for: the linked one as stored, else the typed client.
QCoro::Task<std::optional<Customer>> resolveClientCustomer(std::shared_ptr<ScreenState> state)
{
    if (!state->page)
        co_return std::nullopt;
    // Copied before the wait, so the id is still at hand for the fallback below if the stored
    // customer cannot be read.
    const std::optional<QString> linked = state->page->controller().customerLink().linkedCustomerId;
    if (linked && !linked->isEmpty()) {
        try {
            QCoro::Task<Customer> reading = state->account->read(customersRepositoryProvider).getCustomer(*linked);
            Customer customer = co_await reading;
            co_return customer;
        } catch (const std::exception& error) {
            // Only logged, because the typed name can still identify the client; the import goes
            // on with it.
            qDebug() << "The linked customer could not be read:" << error.what();
        }
        if (!state->page)
            co_return std::nullopt;
    }
    const QString name = state->page->fields().clientName.text().trimmed();
    // A blank name ends in none even when a linked id exists, and the import then asks for a
    // client.
    if (name.isEmpty())
        co_return std::nullopt;
    Customer typed;
    // Keeping the linked id lets the matching use it although the record was not read. Without a
    // link the id is empty and the name is what identifies the client.
    typed.id = linked.value_or(QString());
    typed.name = name;
    typed.email = state->page->fields().clientEmail.text().trimmed();
    co_return typed;
}

} // namespace

QCoro::Task<void> importWorkOrdersForPeriod(std::shared_ptr<ScreenState> state, QPointer<QWidget> context)
{
    const Language language = state->language();
    QCoro::Task<std::optional<Customer>> resolving = resolveClientCustomer(state);
    const std::optional<Customer> customer = co_await resolving;
    // Both are needed from here on: the period dialog lies over the context widget, the rest over
    // the page.
    if (!state->page || !context)
        co_return;
    if (!customer) {
        state->message(TextPair{"Select or enter a client company first.", "Първо изберете или въведете фирма клиент."}.pick(
                           language),
            false);
        co_return;
    }
    const QDate today = sofiaCalendarDay(state->clock->now());
    const QDate monthStart(today.year(), today.month(), 1);
    DateTimeRange initial;
    initial.start = Instant::fromDateTime(monthStart.startOfDay());
    // The month's last day comes from the next month's first less one: in February 2024 the
    // proposal runs from 1 to 29 February. The end is the start of that day, as the range stands
    // for whole days.
    initial.end = Instant::fromDateTime(monthStart.addMonths(1).addDays(-1).startOfDay());
    CustomDateRangeOptions bounds;
    bounds.helpText = TextPair{"Select work-order period", "Изберете период на заявките"}.pick(language);
    // In 2024 the user can pick from 1 January 2019 to 31 December 2026.
    bounds.firstDate = QDate(today.year() - 5, 1, 1);
    bounds.lastDate = QDate(today.year() + 2, 12, 31);
    QCoro::Task<std::optional<DateTimeRange>> picking =
        showCustomDateRangeDialog(context.data(), initial, *state->clock, std::move(bounds));
    const std::optional<DateTimeRange> period = co_await picking;
    // None when the user chose no period; the import then ends without a message.
    if (!period || !state->page)
        co_return;
    // From here only calendar days count; the times within the picked range are dropped.
    const QDate first = sofiaCalendarDay(period->start);
    const QDate last = sofiaCalendarDay(period->end);
    auto waiting = std::make_shared<std::shared_ptr<LoadingDialogHandle>>(showLoadingDialog(state->page.data(),
        TextPair{"Loading matching work orders...", "Зареждане на съвпадащи заявки..."}.pick(language)));
    QList<Trip> matching;
    // The failure is kept rather than reported in the catch, so that the waiting dialog closes in
    // one place for both outcomes, before any message.
    std::exception_ptr failure;
    try {
        // Only the work orders whose first stop can fall in the period leave the database: a
        // month is spared before it for a first stop ahead of the first loading, two days after
        // it for the zones of the stop times; the exact rule decides on what comes. Created or
        // changed at any time: a work order entered late still belongs to its period.
        const Instant createdBefore = state->clock->now().addMicros(std::int64_t(2) * 24 * 3600 * 1000000);
        const Instant anyChange = Instant::fromUtcMicros(0);
        const QString customerId = customer->id;
        const QString customerName = customer->name;
        // The rule also runs while pages are being read, so work orders of other clients are not
        // gathered. It captures copies, as the filter is used across the wait.
        const TripPageFilter keep = [customerId, customerName, first, last](QList<Trip> trips) {
            return clientWorkOrdersForPeriod(trips, customerId, customerName, first, last);
        };
        // For 1 to 31 March 2025 this asks for first stops from 29 January to 2 April.
        QCoro::Task<QList<Trip>> reading = fetchTripsFirstStopWithinFrom(state->account->read(tripsRepositoryProvider),
            createdBefore, anyChange, first.addDays(-31), last.addDays(2), {}, keep);
        QList<Trip> found = co_await reading;
        // Pages come in id order: the rule's own order (first loading) again over all of them.
        matching = clientWorkOrdersForPeriod(found, customerId, customerName, first, last);
    } catch (...) {
        failure = std::current_exception();
    }
    // Closed before the page is tested, so the dialog's handle is released on that path too.
    closeLoadingDialogOf(*waiting);
    if (!state->page)
        co_return;
    if (failure) {
        state->message(TextPair{"Failed to load matching work orders: ", "Съвпадащите заявки не могат да бъдат заредени: "}
                           .pick(language)
                + failureText(failure),
            true);
        co_return;
    }
    if (matching.isEmpty()) {
        state->message(TextPair{"No matching work orders found for this company.",
                           "За тази фирма не са намерени съвпадащи заявки."}
                           .pick(language),
            false);
        co_return;
    }
    // The page returns how many it added, and the message shows that number, not the size of the
    // matching list.
    QCoro::Task<int> adding = state->page->addLinesFromWorkOrders(matching);
    const int added = co_await adding;
    if (!state->page)
        co_return;
    state->message(language == Language::english ? u"Imported %1 matching work orders."_s.arg(added)
                                                 : u"Импортирани съвпадащи заявки: %1."_s.arg(added),
        false);
}

QCoro::Task<QList<TripInvoiceLink>> readWorkOrderInvoiceLinks(
    std::shared_ptr<ScreenState> state, std::optional<QString> excluded, QList<QString> ids)
{
    // Nothing is caught here: a failed read is thrown at the caller's co_await, so it cannot pass
    // for an empty list of links.
    QCoro::Task<QList<TripInvoiceLink>> reading =
        state->account->read(invoiceRepositoryProvider).fetchTripInvoiceLinks(std::move(excluded), std::move(ids));
    co_return co_await reading;
}

QCoro::Task<QList<Trip>> searchEditorWorkOrders(std::shared_ptr<ScreenState> state, QString query)
{
    // The query is passed on as given, without trimming or a test for empty text.
    QCoro::Task<QList<Trip>> reading = readFuture(*state->account, workOrderPickerSearchProvider(query));
    co_return co_await reading;
}

} // namespace quorvane::invoiceEditorScreenParts
