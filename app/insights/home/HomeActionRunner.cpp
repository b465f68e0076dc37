/*
 * Starts the dashboard's actions and opens its records through slots that can hold a page
 * location, a callback, both or neither. The provider at the end fills the slots from whichever
 * contributions are present, and the methods read them. A location goes first: it is pushed on the
 * router and awaited until that page closes. The callback serves when there is no location or no
 * router.
 */
#include "insights/api/HomeActionRunner.h"

#include "finance/api/FinanceHomeEditors.h"

#include "core/runtime/AppErrors.h"
#include "core/shell/AppRouter.h"

#include <QUrl>

namespace quorvane {

// A slot with a location is judged by that location alone, even if it also has a callback. An
// empty `available` lets every location pass.
bool HomeActionRunner::canRun(HomeAction which, const Availability& available) const
{
    const HomeActionHandler& handler = action(which);
    if (!handler.location.isEmpty())
        return !available || available(handler.location);
    return static_cast<bool>(handler.run);
}

bool HomeActionRunner::canOpen(HomeRecordType type, const Availability& available) const
{
    const HomeRecordOpener& handler = opener(type);
    // The predicate takes a full location, so the prefix is tried with the sample id "0"; whether
    // a particular record exists is not asked.
    if (!handler.locationPrefix.isEmpty())
        return !available || available(recordLocation(handler.locationPrefix, u"0"_qs));
    return static_cast<bool>(handler.open);
}

// Percent-encoding keeps the id one path segment: "A/7" becomes "A%2F7". The encoded bytes are
// ASCII, so fromLatin1 loses nothing.
QString HomeActionRunner::recordLocation(const QString& prefix, const QString& id)
{
    return prefix + QString::fromLatin1(QUrl::toPercentEncoding(id));
}

QCoro::Task<void> HomeActionRunner::runHomeAction(HomeAction which, PageContext context, QWidget* host) const
{
    // A copy, not a reference: it lives in the coroutine's frame, so the callback stays intact
    // while suspended even if the runner's slots change.
    const HomeActionHandler handler = action(which);
    if (!handler.location.isEmpty() && context.router) {
        co_await pushAndWaitUntilClosed(*context.router, handler.location);
        co_return;
    }
    // Reached without a location or without a router. The exception is kept in the task and
    // surfaces where the caller awaits it.
    if (!handler.run)
        throw StateError(u"This action is not available yet"_qs);
    co_await handler.run(context, host);
}

QCoro::Task<void> HomeActionRunner::openHomeRecord(HomeRecordSummary record, PageContext context, QWidget* host) const
{
    const HomeRecordOpener handler = opener(record.recordType);
    if (!handler.locationPrefix.isEmpty() && context.router) {
        co_await pushAndWaitUntilClosed(*context.router, recordLocation(handler.locationPrefix, record.recordId));
        co_return;
    }
    if (!handler.open)
        throw StateError(u"This record cannot be opened yet"_qs);
    co_await handler.open(context, host, std::move(record));
}

const Provider<HomeActionRunner> homeActionRunnerProvider{"homeActionRunner", [](Ref& ref) {
    HomeActionRunner runner;
    if (const std::shared_ptr<HomeDashboardPages> pages = ref.watch(homeDashboardPagesPoint)) {
        // A slot's position is its enum value, which the cast relies on; the enumerators must stay
        // contiguous from 0 and match the array's size.
        for (std::size_t index = 0; index < runner.actions.size(); ++index)
            runner.actions[index].location = pages->actionLocation(static_cast<HomeAction>(index));
        for (std::size_t index = 0; index < runner.openers.size(); ++index)
            runner.openers[index].locationPrefix = pages->recordLocationPrefix(static_cast<HomeRecordType>(index));
    }
    // Without this contribution the slot's callback stays empty. The lambda holds the shared
    // pointer, so the form lives as long as any copy of the runner that can call it.
    if (const std::shared_ptr<HomeCustomerForm> customers = ref.watch(homeCustomerFormPoint)) {
        runner.action(HomeAction::customer).run = [customers](const PageContext& context, QWidget* host) {
            return customers->addCustomer(context, host);
        };
    }
    if (const std::shared_ptr<HomeWorkerForm> workers = ref.watch(homeWorkerFormPoint)) {
        runner.action(HomeAction::worker).run = [workers](const PageContext& context, QWidget* host) {
            return workers->addWorker(context, host);
        };
    }
    if (const std::shared_ptr<HomeMaintenanceLabels> labels = ref.watch(homeMaintenanceLabelsPoint)) {
        runner.maintenanceTypeLabel = [labels](Language language, MaintenanceType type, const std::optional<QString>& custom) {
            return labels->maintenanceTypeLabel(language, type, custom);
        };
    }
    // The finance area's invoices and notes of the dashboard (queues, recently opened) open read
    // afresh in its editors, its notes action starts the chooser of a new note and its bulk import
    // reads invoice documents as the invoice list's does.
    if (const std::shared_ptr<FinanceHomeEditors> finance = ref.watch(financeHomeEditorsPoint)) {
        runner.opener(HomeRecordType::invoice).open = [finance](const PageContext& context, QWidget* host,
                                                          HomeRecordSummary record) {
            return finance->openInvoice(context, host, record.recordId);
        };
        runner.action(HomeAction::notes).run = [finance](const PageContext& context, QWidget* host) {
            return finance->newNote(context, host);
        };
        runner.action(HomeAction::bulkInvoices).run = [finance](const PageContext& context, QWidget* host) {
            return finance->bulkImportInvoices(context, host);
        };
        runner.opener(HomeRecordType::creditNote).open = [finance](const PageContext& context, QWidget* host,
                                                             HomeRecordSummary record) {
            return finance->openCreditNote(context, host, record.recordId);
        };
        runner.opener(HomeRecordType::debitNote).open = [finance](const PageContext& context, QWidget* host,
                                                            HomeRecordSummary record) {
            return finance->openDebitNote(context, host, record.recordId);
        };
    }
    return runner;
}};

} // namespace quorvane
