// The opened work order: its detail beside the table or in the narrow list's sheet, and the
// list's answers to what the detail asks (edit, delete, route, invoice, completion, the driver's
// app and instructions, attachments, PDF and e-mail).
#include "work_orders/lists/ui/WorkOrderListPanel.h"
#include "work_orders/lists/ui/WorkOrderListPanelParts.h"

#include "core/runtime/AppErrors.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/FailureText.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MessageHost.h"
#include "documents/api/CompanyDocumentStorage.h"
#include "documents/api/DocumentProviders.h"
#include "domain/common/DomainRevisions.h"
#include "work_orders/api/TripsRepository.h"
#include "work_orders/api/TripsRepositoryProvider.h"
#include "work_orders/api/WorkOrderInvoicing.h"
#include "work_orders/api/WorkOrderProviders.h"
#include "work_orders/api/WorkOrderRoutePlan.h"
#include "work_orders/api/WorkOrderRouteViews.h"
#include "work_orders/documents/WorkOrderAttachmentActions.h"
#include "work_orders/lists/TripGpsActuals.h"
#include "work_orders/lists/TripTableStateController.h"
#include "work_orders/lists/ui/WorkOrderDetailSheet.h"
#include "work_orders/lists/ui/WorkOrderPdfActions.h"
#include "work_orders/lists/ui/WorkOrderPreviewPanel.h"
#include "work_orders/pdf/WorkOrderEmail.h"
#include "work_orders/pdf/WorkOrderSendController.h"
#include "work_orders/records/TripDerivedValues.h"
#include "work_orders/ui/DriverInstructionsSheet.h"
#include "work_orders/ui/UnassignedGoodsDialog.h"
#include "work_orders/ui/WorkOrderAttachActions.h"
#include "work_orders/ui/WorkOrderSendScreenHooks.h"

#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

// From the list the goods are asked about over the list.
class ListEmailServices : public AccountWorkOrderEmailServices {
public:
    // The base class gets its own guarded pointer to the list, as a test of whether the list still
    // exists; m_list serves the dialog below. The language is fixed when the object is made.
    ListEmailServices(QWidget* list, ProviderContainer& account, Language language)
        : AccountWorkOrderEmailServices(account, language, [list = QPointer<QWidget>(list)] { return !list.isNull(); }), m_list(list)
    {
    }

    // Puts the question about unassigned goods over the list and passes on the answer. The trip is
    // taken by value, so the coroutine owns its copy while the dialog is open.
    QCoro::Task<bool> confirmGoods(Trip asked) override
    {
        // The list can close while the sending is under way. Without it there is nothing to show
        // the dialog over, and the answer is no.
        if (!m_list)
            co_return false;
        co_return co_await confirmUnassignedGoods(m_list, language(), std::move(asked));
    }

private:
    QPointer<QWidget> m_list;
};

} // namespace

// Works out what the detail may show and offer for one work order. The narrow list's sheet and the
// panel beside the table both use it; the latter then sets its width and takes e-mail away. It is
// called again on redraws, so the offers follow the order's status, PDF and GPS figures.
TripDetailPanelSetup WorkOrderListPanel::detailSetupFor(const Trip& shown)
{
    TripDetailPanelSetup setup;
    setup.trip = shown;
    // These are offered for any work order. The ones added below depend on an installed extension
    // point, the order itself or the page context.
    setup.offers = TripDetailAction::close | TripDetailAction::edit | TripDetailAction::remove | TripDetailAction::generatePdf
        | TripDetailAction::copyDriverInstructions | TripDetailAction::deleteAttachment | TripDetailAction::email;
    if (m_account.read(workOrderInvoicingPoint))
        setup.offers |= TripDetailAction::invoice;
    if (shown.status != u"completed"_s)
        setup.offers |= TripDetailAction::markCompleted;
    if (m_account.read(workOrderDriverRoutePoint))
        setup.offers |= TripDetailAction::sendToDriver;
    // A missing address and an empty one both mean that there is no PDF to open.
    if (!shown.pdfUrl.value_or(QString()).isEmpty())
        setup.offers |= TripDetailAction::openPdf;
    if (m_context.chooser)
        setup.offers |= TripDetailAction::attachDocuments;
    if (m_account.read(workOrderRoutePagePoint))
        setup.offers |= TripDetailAction::showRoute;
    setup.showStopCompletionButtons = true;
    setup.allowQuickEdits = true;
    setup.showAttachments = true;
    const double planned = tripPlannedDistanceKm(shown);
    // Zero leaves the field unset, so the detail can tell "no planned distance" from a real
    // figure.
    if (planned > 0)
        setup.plannedDistanceKm = planned;
    // There are two levels here: a null pointer means that the provider has no value yet, while an
    // empty optional is a loaded answer without a result. Only the first leaves the setup
    // untouched.
    if (const std::optional<TripActualDistanceResult>* gps = m_account.read(tripGpsActualsProvider(shown.id)).valueOrNull())
        setup.gpsActualDistance = *gps;
    return setup;
}

// Call this once for each panel, right after it is created; a second call would run every answer
// twice. The PDF and e-mail tasks are started with the detail as owner. Completion, the driver's
// app and instructions, and the attachment tasks are started with the list as owner.
void WorkOrderListPanel::connectDetailActions(TripDetailPanel* panel)
{
    // Each answer acts on the copy the detail shows when asked; its tasks end with the detail.
    const auto shown = [panel] { return panel->setup().trip; };
    connect(panel, &TripDetailPanel::editRequested, this, [this, shown] {
        if (m_context.navigate)
            // The editor takes the list's place.
            m_context.navigate(u"/transport/work-orders/edit-trip/"_s + shown().id, false);
    });
    connect(panel, &TripDetailPanel::deleteRequested, this, [this, shown] { confirmDeleteOne(shown()); });
    // This request carries its own trip and GPS result, so it does not go through the shown copy.
    // The extension point is read again at the click and may be empty.
    connect(panel, &TripDetailPanel::routeRequested, this,
        [this](const Trip& trip, const std::optional<TripActualDistanceResult>& gps, bool openOnVariance) {
            if (const std::shared_ptr<WorkOrderRoutePage> page = m_account.read(workOrderRoutePagePoint))
                page->open(m_context, this, trip, gps, openOnVariance);
        });
    connect(panel, &TripDetailPanel::invoiceRequested, this, [this, shown] { invoiceTrips({shown()}); });
    connect(panel, &TripDetailPanel::markCompletedRequested, this, [this, shown] { markCompleted(shown().id); });
    connect(panel, &TripDetailPanel::sendToDriverRequested, this, [this, shown] { sendToDriverApp(shown().id); });
    connect(panel, &TripDetailPanel::copyDriverInstructionsRequested, this, [this, shown] { copyDriverInstructions(shown()); });
    connect(panel, &TripDetailPanel::attachmentDeletionRequested, this,
        [this, shown](const QString& attachmentId) { deleteAttachment(shown(), attachmentId); });
    connect(panel, &TripDetailPanel::attachDocumentsRequested, this, [this, shown] { attachToOne(shown()); });
    // Each request makes its own actions object. It is held by a shared pointer that the task's
    // lambdas capture, so neither the list nor the detail has to keep it.
    const auto pdfActions = [this] { return std::make_shared<WorkOrderPdfActions>(this, m_account, m_context.opener, m_services->pdfSeams()); };
    // The detail's PDF ends in the detail forgetting the copies that still point to the old file.
    connect(panel, &TripDetailPanel::generatePdfRequested, this, [panel, pdfActions] {
        // The detail's state runs the job and calls back for the actual PDF. Calling regeneratePdf
        // directly would leave that state out of it.
        startOwnedTask(panel, u"detailGeneratePdf"_s, [panel, actions = pdfActions()] {
            return panel->state().regenerateWorkOrderPdf([actions](Trip trip) { return actions->regeneratePdf(std::move(trip)); });
        });
    });
    connect(panel, &TripDetailPanel::openPdfRequested, this, [panel, shown, pdfActions] {
        // The trip is copied when the button is pressed, so a later setSetup() on the panel does
        // not change which PDF is opened.
        startOwnedTask(panel, u"detailOpenPdf"_s, [actions = pdfActions(), trip = shown()] { return actions->openPdf(trip); });
    });
    connect(panel, &TripDetailPanel::emailRequested, this, [this, panel, shown] {
        // The detail owns the task but emailTrip() belongs to the list, so the list is checked
        // before it is used.
        startOwnedTask(panel, u"detailEmail"_s, [self = QPointer<WorkOrderListPanel>(this), trip = shown()]() -> QCoro::Task<void> {
            if (self)
                co_await self->emailTrip(trip);
        });
    });
}

// Opens the narrow list's detail. The sheet receives a function and not a finished setup, so it
// can ask again for the trip it currently shows. The answers are connected after opening because
// the panel exists only then.
void WorkOrderListPanel::openDetailSheet(const Trip& trip)
{
    WorkOrderDetailSheetSetup setup;
    setup.opened = trip;
    setup.query = m_query;
    // Once the list is gone the sheet gets an empty setup, which offers no actions.
    setup.setupFor = [self = QPointer<WorkOrderListPanel>(this)](const Trip& shown) {
        return self ? self->detailSetupFor(shown) : TripDetailPanelSetup{};
    };
    WorkOrderDetailSheetContent* sheet = openWorkOrderDetailSheet(this, m_context, std::move(setup));
    connectDetailActions(sheet->panel());
}

// Brings the area beside the table into one of four states: closed, the table row standing in as a
// preview, a bare loading or error text, or the full detail. Each path removes or hides what the
// others show, so a new path has to do the same.
void WorkOrderListPanel::redrawDetailPanel(const TripTableState& state)
{
    // The narrow form has no such area and leaves this pointer null.
    if (!m_detailHost)
        return;
    // Both conditions are needed: past the closed branch the optional id is read without another
    // check.
    const bool open = state.isDetailPanelOpen && state.selectedTripIdForDetail;
    m_detailHost->setVisible(open);
    if (!open) {
        // The pointer is cleared along with the panel because the test further down decides by it
        // whether to create a new one. The GPS listener and its id go together; if the id stayed,
        // reopening the same work order would not listen again.
        delete m_detailPanel;
        m_detailPanel = nullptr;
        delete m_preview;
        m_detailGps.reset();
        m_detailGpsId.clear();
        return;
    }
    const AppStrings& strings = AppStrings::of(this);
    const QString id = *state.selectedTripIdForDetail;
    m_account.read(tripGpsActualsProvider(id));
    // Only a change of work order replaces the listener, so repeated redraws do not subscribe
    // anew.
    if (m_detailGpsId != id) {
        m_detailGpsId = id;
        // The redraw waits for the event loop and so does not run inside the provider's
        // notification, where it could replace this very listener. The timer is bound to the panel
        // and is dropped with it.
        m_detailGps = m_account.listen(tripGpsActualsProvider(id), [this] { QTimer::singleShot(0, this, [this] { redraw(); }); });
    }
    const AsyncValue<WorkOrderPageRecords>& records = m_account.read(workOrderListPageTripsProvider(m_query));
    const WorkOrderPageRecords* value = shownRecords();
    // Points into the loaded records and is valid only as long as they stand; detailSetupFor()
    // copies the trip before anything is kept. If an id occurred twice, the last one would win.
    const Trip* shown = nullptr;
    if (value)
        for (const Trip& trip : value->trips)
            if (trip.id == id)
                shown = &trip;
    if (!shown) {
        delete m_detailPanel;
        m_detailPanel = nullptr;
        // While the work order loads (or after it failed) its table row stands in for it.
        const TripTableRow* row = nullptr;
        // The table rows come from a provider of their own and can be there while the full records
        // are not.
        if (const WorkOrderListPage* page = m_account.read(workOrderListPageProvider(m_query)).valueOrNull())
            for (const TripTableRow& candidate : page->rows)
                if (candidate.id == id)
                    row = &candidate;
        if (row) {
            m_detailState->hide();
            // The bar is looked up by its object name and used without a check, so the wide form
            // has to create it under exactly this name.
            m_detailHost->findChild<QProgressBar*>(u"workOrderDetailLoading"_s)->hide();
            // The records came back without this one: it is gone, not loading.
            std::exception_ptr failure;
            // A load error is passed on as it is. Records that arrived and are not being reloaded,
            // yet lack this id, give "not found". In the remaining case the failure stays null and
            // the preview counts as loading.
            if (records.hasError())
                failure = records.error();
            else if (records.valueOrNull() && !records.isLoading())
                failure = std::make_exception_ptr(StateError(u"Work order not found"_s));
            // The key joins the id and the state, for example "42:loading" and then "42:failed".
            // The preview is rebuilt when the key changes and kept through other redraws, so until
            // then it shows the row and the failure it was built with.
            const QString key = id + (failure ? u":failed"_s : u":loading"_s);
            if (!m_preview || m_previewKey != key) {
                delete m_preview;
                ProviderContainer* account = &m_account;
                // The query is copied so that trying again reloads the records this preview was
                // made for, even if the panel's query has moved on. Neither callback captures the
                // panel.
                const WorkOrderListQuery query = m_query;
                m_preview = new WorkOrderPreviewPanel(*row, failure,
                    [account] { account->read(tripTableStateProvider).reset(); },
                    [account, query] { account->invalidate(workOrderListPageTripsProvider(query)); }, m_detailHost);
                m_previewKey = key;
                m_detailHost->layout()->addWidget(m_preview);
            }
            return;
        }
        // Neither the record nor a table row is there, so the plain label and the bar take over:
        // the bar while waiting, the text after an error.
        delete m_preview;
        m_detailState->show();
        if (records.hasError())
            m_detailState->setText(strings(commonTexts::errorLoadingTrips) + u"\n"_s + strings(commonTexts::errorPrefix) + failureText(records.error()));
        else
            m_detailState->setText({});
        m_detailHost->findChild<QProgressBar*>(u"workOrderDetailLoading"_s)->setVisible(!records.hasError());
        return;
    }
    delete m_preview;
    m_detailState->hide();
    m_detailHost->findChild<QProgressBar*>(u"workOrderDetailLoading"_s)->hide();
    TripDetailPanelSetup setup = detailSetupFor(*shown);
    setup.width = workOrderListParts::detailPanelWidth;
    // Beside the table the detail offers no e-mail.
    setup.offers.setFlag(TripDetailAction::email, false);
    // An open panel is kept and only given a new setup, so a redraw does not throw away the
    // widget. Its signals are connected in the creating branch alone, which keeps them from being
    // connected twice.
    if (!m_detailPanel) {
        m_detailPanel = new TripDetailPanel(m_context, std::move(setup), m_detailHost);
        m_detailPanel->setObjectName(u"workOrderDetailSidePanel"_s);
        connectDetailActions(m_detailPanel);
        // Closing is answered here and not in connectDetailActions() because it means resetting
        // the table state, which applies only beside the table.
        connect(m_detailPanel, &TripDetailPanel::closeRequested, this, [this] { m_account.read(tripTableStateProvider).reset(); });
        m_detailHost->layout()->addWidget(m_detailPanel);
    } else {
        m_detailPanel->setSetup(std::move(setup));
    }
}

// Sends one work order by e-mail, for the detail and for emailOne(). The trip is taken by value
// because the coroutine may go on after the caller's copy is gone. The controller is a local of
// the coroutine and lives until the sending has ended.
QCoro::Task<void> WorkOrderListPanel::emailTrip(Trip trip)
{
    const Language language = AppStrings::of(this).language();
    WorkOrderSendController controller(workOrderSendScreen(this, m_account));
    // From the list the work order is read again, its goods asked about and its PDF made afresh.
    auto services = std::make_shared<ListEmailServices>(this, m_account, language);
    QCoro::Task<void> sending = sendWorkOrderEmail(controller, services, std::move(trip));
    co_await std::move(sending);
}

// For callers that have only an id: the full trip is fetched first and the sending starts from
// there. Here the list owns the task, while an e-mail asked for in the detail belongs to the
// detail.
void WorkOrderListPanel::emailOne(const QString& id)
{
    withLoadedTrip(id, [this](const Trip& trip) {
        QPointer<WorkOrderListPanel> self(this);
        startOwnedTask(this, u"workOrderEmail"_s, [self, trip]() -> QCoro::Task<void> {
            if (self)
                co_await self->emailTrip(trip);
        });
    });
}

// The list is refreshed only after the repository has finished, so the reload can see the new
// status. If completing throws, the refresh is skipped.
void WorkOrderListPanel::markCompleted(const QString& id)
{
    TripsRepository* repository = &m_account.read(tripsRepositoryProvider);
    QPointer<WorkOrderListPanel> self(this);
    startOwnedTask(this, u"workOrderMarkCompleted"_s, [repository, id, self]() -> QCoro::Task<void> {
        co_await repository->completeTrip(id);
        // The panel may have closed during the wait, so it is checked after the await and not
        // before.
        if (self)
            self->refreshList();
    });
}

// Sends the work order's route to the driver's app and reports the outcome over the list.
void WorkOrderListPanel::sendToDriverApp(const QString& id)
{
    const std::shared_ptr<WorkOrderDriverRoute> route = m_account.read(workOrderDriverRoutePoint);
    // The detail offers this action only where the point is filled, but the point is read anew
    // here and can be empty.
    if (!route)
        return;
    ProviderContainer* account = &m_account;
    QPointer<WorkOrderListPanel> self(this);
    // Read before the task starts, because the panel may be gone by the time the message text is
    // chosen.
    const Language language = AppStrings::of(this).language();
    // The captured shared pointer keeps the route service alive until the sending has ended.
    startOwnedTask(this, u"workOrderSendToDriver"_s, [route, account, id, language, self]() -> QCoro::Task<void> {
        QCoro::Task<std::optional<QString>> sending = route->sendWorkOrder(*account, id, language);
        // An empty result means success; otherwise the string is the message to show.
        const std::optional<QString> failure = co_await std::move(sending);
        // Once the panel is gone, both the refresh and the message are left out, though the
        // sending itself has been completed.
        if (!self)
            co_return;
        // The driver's assignment and the live views of the work order follow the new route.
        if (!failure)
            bumpRefreshCounter(*account);
        MessageHost* host = MessageHost::of(self);
        if (!host)
            co_return;
        host->dismissCurrent();
        if (failure)
            host->showMessage(*failure, MessageHost::Tone::error, std::chrono::seconds(4));
        else
            host->showMessage(TextPair{"Order sent to the driver app.", "Заявката е изпратена в приложението на шофьора."}.pick(language),
                MessageHost::Tone::success, std::chrono::seconds(4));
    });
}

// The runner is made while the panel is known to exist; the task then works with copies of the
// runner and the trip. The trip it may return is not used here.
void WorkOrderListPanel::copyDriverInstructions(const Trip& trip)
{
    const auto run = driverInstructionsRunner(this, m_account, AppStrings::of(this).language());
    startOwnedTask(this, u"workOrderDriverInstructions"_s, [run, trip]() -> QCoro::Task<void> {
        QCoro::Task<std::optional<Trip>> running = run(trip);
        co_await std::move(running);
    });
}

// The shared deletion routine does the work. The hooks give it the two things it needs from this
// place: the document storage and a way to show messages.
void WorkOrderListPanel::deleteAttachment(const Trip& trip, const QString& attachmentId)
{
    QPointer<WorkOrderListPanel> self(this);
    ProviderContainer* account = &m_account;
    AttachmentDeletionHooks hooks;
    hooks.deleteDocument = [account](QString reference) -> QCoro::Task<void> {
        QCoro::Task<void> deleting = account->read(companyDocumentStorageProvider).deleteDocument(std::move(reference));
        co_await std::move(deleting);
    };
    hooks.showMessage = [self](const QString& text, bool error) {
        // A message is dropped silently when the list, or the message host around it, no longer
        // exists.
        if (MessageHost* host = self ? MessageHost::of(self) : nullptr)
            host->showMessage(text, error ? MessageHost::Tone::error : MessageHost::Tone::floating, std::chrono::seconds(4));
    };
    const Language language = AppStrings::of(this).language();
    startOwnedTask(this, u"workOrderDeleteAttachment"_s, [account, hooks, attachmentId, trip, language]() -> QCoro::Task<void> {
        // The returned flag is not needed, since the routine reports to the user through the
        // message hook.
        QCoro::Task<bool> deleting = deleteTripCustomAttachment(*account, hooks, attachmentId, trip, language);
        co_await std::move(deleting);
    });
}

// Lets the user attach documents to one work order. The detail offers this only when the page
// context has a chooser, which is copied into the task.
void WorkOrderListPanel::attachToOne(const Trip& trip)
{
    ProviderContainer* account = &m_account;
    QPointer<WorkOrderListPanel> self(this);
    const Language language = AppStrings::of(this).language();
    // The uploader is created while the panel exists and is shared with the task, which passes it
    // on by reference and so has to hold it for the whole run.
    auto uploader = std::make_shared<TripAttachmentUploader>(m_account, workOrderAttachmentScreen(this, m_account), language);
    startOwnedTask(this, u"workOrderAttachOne"_s, [account, self, uploader, trip, chooser = m_context.chooser]() -> QCoro::Task<void> {
        // The panel is handed on to the attaching routine, so the task ends here if it has already
        // gone.
        if (!self)
            co_return;
        QCoro::Task<bool> attaching = attachDocumentsToWorkOrder(*uploader, self, *account, chooser, trip);
        co_await attaching;
    });
}

} // namespace quorvane
