// What the list does with its rows and its selection: select all, a new work order, edit and
// delete, a status for the selection, the spreadsheet and PDF exports, attaching documents and
// invoicing.
#include "work_orders/lists/ui/WorkOrderListPanel.h"
#include "work_orders/lists/ui/WorkOrderListPanelParts.h"

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/FailureText.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MessageHost.h"
#include "core/ui/SystemOpener.h"
#include "work_orders/api/TripsRepository.h"
#include "work_orders/api/TripsRepositoryProvider.h"
#include "work_orders/api/WorkOrderCreateWays.h"
#include "work_orders/api/WorkOrderInvoicing.h"
#include "work_orders/api/WorkOrderProviders.h"
#include "work_orders/bulk/WorkOrderInvoicing.h"
#include "work_orders/lists/TripTableStateController.h"
#include "work_orders/lists/WorkOrderDeletion.h"
#include "work_orders/lists/WorkOrderListQueryController.h"
#include "work_orders/lists/WorkOrderSelectionActions.h"
#include "work_orders/lists/ui/BulkWorkOrderActions.h"
#include "work_orders/lists/ui/NewWorkOrderOptionsSheet.h"
#include "work_orders/ui/ScreenPickerCallbacks.h"

#include <QDebug>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace quorvane {

// Both forms share this path: the ids are read in a task, the selection controllers are filled
// from them, and the outcome lands in m_selectionError before the redraw.
void WorkOrderListPanel::selectAllMatching()
{
    ProviderContainer* account = &m_account;
    // A copy of the loaded ids from the moment of the call. redraw() empties and refills
    // m_loadedIds, which can happen while the matching ids are still being read.
    QSet<QString> loaded(m_loadedIds.cbegin(), m_loadedIds.cend());
    QPointer<WorkOrderListPanel> self(this);
    // The reader holds its own share of the services, so they stay alive for the read even when
    // the panel is closed meanwhile.
    const MatchingIdsReader read = [services = m_services](WorkOrderListQuery query) { return services->readMatchingIds(std::move(query)); };
    // The narrow list's "All n" keeps nothing of a query that changed while its ids were read: its
    // actions would touch work orders the list no longer shows.
    const bool compact = isCompact();
    startOwnedTask(this, u"workOrderSelectAll"_s, [account, loaded, self, read, compact]() -> QCoro::Task<void> {
        bool complete = false;
        // The form at the time of the call decides how the selection is made. A window resized
        // during the read affects just the message below, which asks isCompact() again.
        if (compact)
            complete = co_await selectAllMatchingWorkOrders(account->read(workOrderListQueryProvider),
                account->read(tripTableStateProvider), account->read(tripListSelectionProvider), loaded, read);
        else
            complete = co_await selectAllMatchingFromTable(account->read(workOrderListQueryProvider),
                account->read(tripTableStateProvider), account->read(tripListSelectionProvider), loaded, read);
        if (self) {
            // Written on success too, so a complete run clears the error that an earlier failed
            // one left behind.
            self->m_selectionError = !complete;
            // The narrow list has no error line: it says so in a message.
            if (!complete && self->isCompact())
                if (MessageHost* host = MessageHost::of(self))
                    host->showMessage(AppStrings::of(self)(selectionLoadErrorText()), MessageHost::Tone::error, std::chrono::seconds(4));
            self->redraw();
        }
    });
}

// Selection mode counts as active with nothing ticked yet. Otherwise it takes ids in the list's
// selection, ticks in the table, or a selection by query.
bool WorkOrderListPanel::selectionActive() const
{
    const TripListSelection& selection = m_account.read(tripListSelectionProvider).state();
    // The matching-query mode needs its query as well: with no ids, no ticks and selection mode
    // off, that mode gives true with a query set and false without one.
    return m_selectionMode || !selection.ids.isEmpty() || !m_account.read(tripTableStateProvider).state().selectedTripIds.isEmpty()
        || (selection.mode == TripListSelectionMode::matchingQuery && selection.query.has_value());
}

void WorkOrderListPanel::startNewWorkOrder()
{
    // The tariff tables' entries depend on settings read from the backend: they are read first,
    // so that the first chooser after a start offers them too.
    const std::shared_ptr<WorkOrderTariffImports> imports = m_account.read(workOrderTariffImportsPoint);
    // Without tariff imports there is nothing to wait for, so the chooser opens at once.
    if (!imports) {
        showNewWorkOrderOptions(this, m_context);
        return;
    }
    // A second call while the entries are being read is dropped; otherwise both reads would end by
    // opening a chooser.
    if (m_preparingNewWorkOrder)
        return;
    m_preparingNewWorkOrder = true;
    QPointer<WorkOrderListPanel> self(this);
    startOwnedTask(this, u"newWorkOrderOptions"_s, [self, imports, account = &m_account]() -> QCoro::Task<void> {
        QCoro::Task<void> preparing = imports->prepare(*account);
        co_await std::move(preparing);
        // The panel may have been destroyed during the wait, and both the flag and the chooser's
        // context belong to it.
        if (!self)
            co_return;
        self->m_preparingNewWorkOrder = false;
        showNewWorkOrderOptions(self, self->m_context);
    });
}

// The action runs after the read, and just while the panel exists, so it may use the panel
// directly. The Trip it receives lives in this task: an action that starts further asynchronous
// work must copy it, as confirmDeleteOne() does.
void WorkOrderListPanel::withLoadedTrip(const QString& id, std::function<void(const Trip&)> action)
{
    TripsRepository* repository = &m_account.read(tripsRepositoryProvider);
    QPointer<WorkOrderListPanel> self(this);
    startOwnedTask(this, u"workOrderRowAction"_s, [repository, id, self, action = std::move(action)]() -> QCoro::Task<void> {
        const std::optional<Trip> trip = co_await repository->fetchTrip(id);
        if (self && trip)
            action(*trip);
    });
}

void WorkOrderListPanel::confirmDeleteOne(const Trip& trip)
{
    ProviderContainer* account = &m_account;
    QPointer<WorkOrderListPanel> self(this);
    // The trip is captured by value because the caller's reference may end long before the
    // question is answered.
    startOwnedTask(this, u"workOrderDeleteOne"_s, [account, self, trip]() -> QCoro::Task<void> {
        QCoro::Task<bool> asking = confirmWorkOrderCardDelete(self.data(), trip.tripNumber);
        const bool confirmed = co_await std::move(asking);
        // A panel closed while the question is open counts as a no.
        if (!self || !confirmed)
            co_return;
        // The controller reports the outcome; the panel shows its error.
        co_await deleteWorkOrderConfirmed({}, *account, trip.id);
    });
}

void WorkOrderListPanel::deleteMany(QList<Trip> trips)
{
    BulkWorkOrderActions actions(this, m_account, {m_context.opener});
    // This lambda is no coroutine itself: it hands on the task that deleteTrips() returns, and the
    // panel does nothing of its own afterwards.
    startOwnedTask(this, u"workOrderBulkDelete"_s, [actions, trips = std::move(trips)]() mutable { return actions.deleteTrips(trips); });
}

void WorkOrderListPanel::editSelected()
{
    // Looks at the table's ticks alone, not at the list's own selection. With none or with two
    // ticked nothing happens, since the editor takes one work order.
    const QSet<QString>& ids = m_account.read(tripTableStateProvider).state().selectedTripIds;
    if (ids.size() == 1 && m_context.navigate)
        m_context.navigate(u"/transport/work-orders/edit-trip/"_s + *ids.cbegin(), true);
}

// Works from the table's ticks, whereas deleteSelection() takes the effective selection, which
// also counts the list's own.
void WorkOrderListPanel::deleteSelected()
{
    // A copy, unlike the reference in editSelected(), because the ids are used by a task that
    // outlives this call.
    const QSet<QString> ids = m_account.read(tripTableStateProvider).state().selectedTripIds;
    if (ids.isEmpty())
        return;
    TripsRepository* repository = &m_account.read(tripsRepositoryProvider);
    QPointer<WorkOrderListPanel> self(this);
    startOwnedTask(this, u"workOrderDeleteSelected"_s, [repository, ids, self]() -> QCoro::Task<void> {
        const QList<Trip> trips = co_await repository->fetchTripsByIds(QList<QString>(ids.cbegin(), ids.cend()));
        if (!self || trips.isEmpty())
            co_return;
        // The work orders that came back decide, not the number ticked: three ticks of which one
        // work order is still found lead to the single dialog.
        if (trips.size() == 1)
            self->confirmDeleteOne(trips.first());
        else
            self->deleteMany(trips);
    });
}

// The common route of the selection's actions. The ids are fixed when it is called, so ticks
// changed during the read don't alter what is acted on. The panel is checked once before the
// action starts; an action that waits for something must hold its own guarded pointer and check
// again.
void WorkOrderListPanel::withSelectedTrips(const QString& operation, std::function<QCoro::Task<void>(QList<Trip>)> action)
{
    const EffectiveWorkOrderSelection selection =
        effectiveWorkOrderSelection(m_account.read(tripListSelectionProvider).state(), m_account.read(tripTableStateProvider).state().selectedTripIds);
    // Ends before a task is started, so an empty selection costs no read and shows no message.
    if (selection.ids.isEmpty())
        return;
    TripsRepository* repository = &m_account.read(tripsRepositoryProvider);
    QPointer<WorkOrderListPanel> self(this);
    startOwnedTask(this, operation, [repository, ids = selection.ids, self, action = std::move(action)]() -> QCoro::Task<void> {
        // The try covers the action as well as the read, which is why the action is awaited inside
        // it: an exception from either ends in the same handler.
        try {
            // The ids are read again under the company's rules: another company's id gives nothing.
            QCoro::Task<QList<Trip>> reading = repository->fetchTripsByIds(QList<QString>(ids.cbegin(), ids.cend()));
            QList<Trip> trips = co_await std::move(reading);
            if (!self || trips.isEmpty())
                co_return;
            QCoro::Task<void> acting = action(std::move(trips));
            co_await std::move(acting);
        } catch (...) {
            // The detailed cause goes to the log, while the user sees a general text in the
            // current language.
            const QString error = failureText(std::current_exception());
            qDebug().noquote() << u"Work order selection action failed: "_s + error;
            if (self)
                if (MessageHost* host = MessageHost::of(self))
                    host->showMessage(AppStrings::of(self)(commonTexts::errorLoadingTrips), MessageHost::Tone::error, std::chrono::seconds(4));
        }
    });
}

void WorkOrderListPanel::deleteSelection()
{
    // Capturing the panel itself is enough here: withSelectedTrips() has just checked it, and
    // nothing is awaited before deleteMany() is called. Deletion then runs in a task of its own,
    // so its failures don't reach the handler in withSelectedTrips(). A single work order goes the
    // bulk way too.
    withSelectedTrips(u"workOrderDeleteSelection"_s, [this](QList<Trip> trips) -> QCoro::Task<void> {
        deleteMany(std::move(trips));
        co_return;
    });
}

void WorkOrderListPanel::updateSelectionStatus(const QString& status)
{
    ProviderContainer* account = &m_account;
    QPointer<WorkOrderListPanel> self(this);
    withSelectedTrips(u"workOrderSelectionStatus"_s, [account, self, status](QList<Trip> trips) -> QCoro::Task<void> {
        // Built inside the coroutine so that it lives until the awaited update has finished; a
        // local of the outer method would be gone by then.
        BulkWorkOrderActions actions(self, *account);
        QCoro::Task<void> run = actions.confirmBulkWorkOrderStatusUpdate(std::move(trips), status);
        co_await std::move(run);
    });
}

void WorkOrderListPanel::exportSelectionToExcel()
{
    // The spreadsheet goes where the list's own export puts it, and opens the same way.
    BulkActionFiles files;
    files.opener = m_context.opener;
    // A function rather than a path: the folder is looked up when the export asks for it, and the
    // captured share keeps the services alive until then.
    files.documentsFolder = [services = m_services] { return services->documentsFolder(); };
    ProviderContainer* account = &m_account;
    QPointer<WorkOrderListPanel> self(this);
    withSelectedTrips(u"workOrderSelectionExcel"_s, [account, self, files](QList<Trip> trips) -> QCoro::Task<void> {
        BulkWorkOrderActions actions(self, *account, files);
        QCoro::Task<> exporting = actions.exportExcel(std::move(trips));
        co_await std::move(exporting);
    });
}

void WorkOrderListPanel::exportWorkOrders(std::optional<WorkOrderListQuery> query)
{
    // The query is passed on as given, an absent one included; what that means is left to the
    // services. The task shares their ownership, so closing the panel doesn't take them away in
    // mid-export.
    startOwnedTask(this, u"workOrderListExport"_s, [services = m_services, self = QPointer<QWidget>(this), query]() -> QCoro::Task<void> {
        if (!self)
            co_return;
        QCoro::Task<void> exporting = services->exportWorkOrders(self, query);
        co_await std::move(exporting);
    });
}

void WorkOrderListPanel::exportSelectionToPdf()
{
    ProviderContainer* account = &m_account;
    QPointer<WorkOrderListPanel> self(this);
    SystemOpener* opener = m_context.opener;
    withSelectedTrips(u"workOrderSelectionPdf"_s, [account, self, opener](QList<Trip> trips) -> QCoro::Task<void> {
        // Just the opener is set here; unlike the spreadsheet export, no documents folder is
        // supplied.
        BulkActionFiles files;
        files.opener = opener;
        BulkWorkOrderActions actions(self, *account, files);
        QCoro::Task<void> run = actions.exportPdfs(std::move(trips));
        co_await std::move(run);
    });
}

void WorkOrderListPanel::attachDocumentsToSelection()
{
    // Checked before the selection is read, so that no work orders are fetched for an action that
    // isn't offered.
    if (!m_services->offersAttachDocuments())
        return;
    QPointer<WorkOrderListPanel> self(this);
    withSelectedTrips(u"workOrderSelectionAttach"_s, [services = m_services, self](QList<Trip> trips) -> QCoro::Task<void> {
        QCoro::Task<void> run = services->attachDocuments(self, std::move(trips));
        co_await std::move(run);
    });
}

void WorkOrderListPanel::invoiceSelection()
{
    QPointer<WorkOrderListPanel> self(this);
    // The outer task ends as soon as invoiceTrips() returns. The checks on several work orders run
    // in a second task, which reports its failures with its own text.
    withSelectedTrips(u"workOrderSelectionInvoice"_s, [self](QList<Trip> trips) -> QCoro::Task<void> {
        if (self)
            self->invoiceTrips(std::move(trips));
        co_return;
    });
}

void WorkOrderListPanel::invoiceTrips(QList<Trip> trips)
{
    if (trips.isEmpty())
        return;
    // Invoicing is an optional service; without it the request ends quietly.
    const std::shared_ptr<WorkOrderInvoicing> invoicing = m_account.read(workOrderInvoicingPoint);
    if (!invoicing)
        return;
    // One work order opens without checks, billed as the drafts of several are.
    if (trips.size() == 1) {
        invoicing->openInvoiceEditor(m_context, buildInvoiceDraftFromTrip(trips.first(), invoiceTargetOf(trips.first())));
        return;
    }
    TripsRepository* repository = &m_account.read(tripsRepositoryProvider);
    QPointer<WorkOrderListPanel> self(this);
    const PageContext context = m_context;
    startOwnedTask(this, u"workOrderInvoiceSelection"_s, [repository, self, trips, invoicing, context]() -> QCoro::Task<void> {
        // Does nothing once the panel is gone or when it has no message host, so callers needn't
        // check for that.
        const auto say = [&self](const QString& text) {
            if (MessageHost* host = self ? MessageHost::of(self) : nullptr)
                host->showMessage(text, MessageHost::Tone::error, std::chrono::seconds(4));
        };
        try {
            QCoro::Task<QSet<QString>> reading = repository->loadInvoicedTripIds();
            const QSet<QString> invoiced = co_await std::move(reading);
            if (!self)
                co_return;
            // The invoiced ids were read just before, so work orders invoiced since the list was
            // loaded are taken into account.
            const WorkOrderInvoicingPreparation preparation = prepareWorkOrdersForInvoicing(trips, invoiced);
            // The work orders stand or fall together: if the preparation isn't ready, the problem
            // is shown and no editor opens, not even for those without a problem.
            if (!isReadyForInvoicing(preparation)) {
                say(invoicingProblemText(preparation, AppStrings::of(self).language()));
                co_return;
            }
            invoicing->openInvoiceEditorForWorkOrders(context, preparation.drafts);
        } catch (...) {
            // say() copes with a closed panel, but its text is looked up through the panel first,
            // so the check has to come before the call.
            if (self)
                say(AppStrings::of(self)(workOrderListTexts::invoicingFailed));
        }
    });
}

} // namespace quorvane
