/*
 * Hosts the work order editor: it starts a new, stored or imported work order, shows an error,
 * loading or form view, and runs saving, e-mailing and leaving. Listeners ask for screen updates
 * through scheduleRefresh(), which merges requests into one refresh(); that picks the view,
 * rebuilds it only when needed and sets the busy states. Typed values are kept outside the view,
 * in TripEditorState and the account's providers, so the view can be thrown away and built again.
 * Work that waits runs in owned tasks, which test a QPointer before touching the page again. The
 * constructor subscribes and creates its helpers before it loads anything.
 */
#include "work_orders/editor/ui/TripEditorPage.h"

#include "core/shell/CommonTexts.h"
#include "work_orders/editor/ui/TripEditorPageParts.h"
#include "work_orders/editor/ui/TripEditorPageServices.h"
#include "core/auth/AccountProviders.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppRouter.h"
#include "core/shell/AppStrings.h"
#include "core/shell/ShellProviders.h"
#include "core/ui/SystemAttachmentChooser.h"
#include "core/ui/AppBackButton.h"
#include "core/ui/CompactWideSwitcher.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ProgressIndicators.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/ui/TileMapWidget.h"
#include "core/ui/UnsavedChangesGuard.h"
#include "domain/catalogue/TripState.h"
#include "extraction/api/TripDocumentExtractor.h"
#include "partners/api/ImportedStopValidation.h"
#include "work_orders/api/EditorScreenRules.h"
#include "work_orders/api/RouteDraftController.h"
#include "work_orders/api/TripsRepository.h"
#include "work_orders/api/TripsRepositoryProvider.h"
#include "work_orders/api/WorkOrderEditorProviders.h"
#include "work_orders/api/WorkOrderProviders.h"
#include "work_orders/api/WorkOrderRoutePlan.h"
#include "work_orders/documents/TripDocumentsPanel.h"
#include "work_orders/editor/EditorSmallRules.h"
#include "work_orders/editor/TripEditorActions.h"
#include "work_orders/editor/TripEditorForm.h"
#include "work_orders/editor/TripEditorStart.h"
#include "work_orders/editor/TripImportController.h"
#include "work_orders/editor/TruckPickController.h"
#include "work_orders/editor/WorkOrderNumberEntry.h"
#include "work_orders/editor/WorkOrderSave.h"
#include "work_orders/editor/ui/EditorHeading.h"
#include "work_orders/editor/ui/EditorTheme.h"
#include "work_orders/pdf/WorkOrderEmail.h"
#include "work_orders/pdf/WorkOrderSaveWithPdf.h"
#include "work_orders/pdf/WorkOrderSendController.h"
#include "work_orders/repository/TripController.h"
#include "work_orders/stops/RouteDraftStopImport.h"
#include "work_orders/ui/EditorFrameBlocks.h"
#include "work_orders/ui/WorkOrderPdfScreenHooks.h"
#include "work_orders/ui/WorkOrderSendScreenHooks.h"
#include "work_orders/views/WorkOrderSharedTexts.h"

#include <QAction>
#include <QEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace quorvane {

// context.account must not be null, as it is dereferenced here. The comma expression for m_draft
// first puts a listener into m_keep and only then reads the provider, so the draft is already
// listened to when the page takes hold of it. That needs m_keep declared before m_draft, since
// members are initialised in declaration order.
TripEditorPage::TripEditorPage(const PageContext& context, TripEditorPageParams params, QWidget* parent)
    : QWidget(parent),
      m_context(context),
      m_params(std::move(params)),
      m_account(*context.account),
      m_keep(),
      m_draft((m_keep.push_back(m_account.listen(routeDraftProvider)), m_account.read(routeDraftProvider)))
{
    setObjectName(u"work-order-editor"_qs);
    setAutoFillBackground(true);
    // The application's file chooser, as every other page that attaches documents uses it: its
    // dialog opens without holding up the caller in a loop of its own.
    m_chooseFiles = context.chooser ? context.chooser : systemAttachmentChooser();
    // A cancelled dialog returns an empty string; it becomes nullopt here, so a caller cannot take
    // it for a folder.
    m_chooseFolder = [](QWidget* context) -> std::optional<QString> {
        const QString folder = QFileDialog::getExistingDirectory(context);
        return folder.isEmpty() ? std::nullopt : std::optional<QString>(folder);
    };

    // The tariff price of the configured tariff company lives with the page; every save waits for it.
    m_keep.push_back(m_account.listen(tariffPricingControllerProvider));
    // Bound before the save steps are put together, because its settled hook is passed to them
    // further down.
    m_tariffGate = bindTariffPricingHooks(m_account.read(tariffPricingControllerProvider));
    // The editor's form lives while this page listens to it.
    m_keep.push_back(m_account.listen(editorIsForwarderProvider, [this] { scheduleRefresh(); }));
    m_keep.push_back(m_account.listen(importInProgressProvider, [this] { scheduleRefresh(); }));
    // Which sections are open is not part of the keys refresh() compares, so this listener asks
    // for the rebuild itself. Picking a first truck does change the keys, so the truck listener
    // below needs no flag.
    m_keep.push_back(m_account.listen(expandedEditorSectionsProvider, [this] { scheduleRefresh(true); }));
    m_keep.push_back(m_account.listen(editorTruckProvider, [this] { scheduleRefresh(); }));
    // A picked driver with a driver-app account makes "Send to Driver" available at once; the
    // form (and the field being typed in) stays.
    m_keep.push_back(m_account.listen(editorDriverProvider, [this] { driverChanged(); }));
    m_draftListener = m_draft.addListener([this] { updateMap(); });
    // A routing-profile change that changes the route recalculates it, except while a saved plan
    // is being restored.
    m_keep.push_back(m_account.listen(editorVehicleProfileProvider,
        [this, previous = std::optional<TruckVehicleProfile>(m_account.read(editorVehicleProfileProvider))]() mutable {
            const TruckVehicleProfile next = m_account.read(editorVehicleProfileProvider);
            // The new profile is remembered even when the callback returns early. If the profile
            // goes from A to B while a plan is being restored and later to C, the comparison is B
            // with C, and the restored change is not counted again.
            const std::optional<TruckVehicleProfile> before = std::exchange(previous, next);
            if (!before || m_account.read(routeRecalculationPendingProvider))
                return;
            if (vehicleProfileChangesRoute(*before, next))
                scheduleRouteRecalculation(m_draft);
        }));

    // The work-order controller's outcome while the editor is open: a failure as a message, a
    // changed work order into the company's list when that list is loaded.
    m_keep.push_back(m_account.listen(tripControllerProvider));
    connect(&m_account.read(tripControllerProvider), &TripController::stateChanged, this, [this] { tripStateChanged(); });

    m_editor = std::make_unique<TripEditorState>(m_account, m_params.tripId, tripEditorPageHost(*this));
    if (m_params.tripId)
        m_editor->tripId = m_params.tripId;

    const Language language = AppStrings::of(parent ? parent : this).language();
    const std::shared_ptr<WorkOrderRouteSettings> routeSettings = m_account.read(workOrderRouteSettingsPoint);
    m_start = std::make_unique<TripEditorStart>(*m_editor, m_account.read(tripsRepositoryProvider), &m_draft, language,
        tripEditorPageStart(*this, language));

    auto save = tripEditorPageSaveSteps(*this, m_account, routeSettings, m_tariffGate.settled, language);
    std::shared_ptr<WorkOrderPdfSaveScreen> pdfScreen;
    // Without an opener m_emailWorkOrder stays empty, which emailWorkOrder() answers with a
    // message, and the actions below receive a null PDF screen.
    if (m_context.opener) {
        pdfScreen = workOrderPdfSaveScreen(this, m_account, *m_context.opener, language);
        // Right after the save nothing is asked, reloaded or rendered again: the save did that.
        m_emailWorkOrder = [this, pdfScreen, language]() -> QCoro::Task<void> {
            const QPointer<TripEditorPage> page(this);
            // The services are shared with the send step, so they live as long as the sending
            // does, and the callback lets them ask whether the page still exists.
            auto emailServices = std::make_shared<AccountWorkOrderEmailServices>(m_account, language, [page] { return !page.isNull(); });
            SendWorkOrderEmail send = [emailServices](WorkOrderSendController& controller, Trip trip) -> QCoro::Task<void> {
                co_await sendWorkOrderEmail(controller, emailServices, std::move(trip), WorkOrderEmailOptions{false, false, false});
            };
            // m_actions is created further down. It is read only when this lambda runs, so the
            // lambda must not be called before the constructor is through.
            auto sending = saveAndSendWorkOrder(m_actions->context(), pdfScreen, workOrderSendScreen(this, m_account), send);
            co_await std::move(sending);
        };
    }
    const QString userId = m_account.read(signedInUserIdProvider).value_or(QString());
    Clock& clock = m_context.clock ? *m_context.clock : m_account.clock();
    m_actions = std::make_unique<TripEditorActions>(TripEditorActionContext{*m_editor, m_account.read(tripsRepositoryProvider), clock,
        userId, language, tripEditorPageActions(*this, language, pdfScreen), save});
    // Invoicing completes the work order on the backend: the editor takes that revision, so that
    // its next save is not refused as someone else's change.
    connect(&m_account.read(tripsRepositoryProvider), &TripsRepository::workOrdersRevised, this,
        [this](const QList<QString>& ids) { followRevision(ids); });
    // The truck's automatic fills outlive the form, which is made anew once a truck is picked.
    m_truckPick = std::make_unique<TruckPickController>(m_account);
    // An imported document's stops: their texts go into the stop fields (the form is built again
    // with them), an address that could not be placed is told for 4 s in orange.
    ImportedStopScreen importScreen;
    // The import callbacks can be called after the page has gone, so they capture this pointer
    // instead of the page and test it first.
    QPointer<TripEditorPage> alive(this);
    importScreen.isShown = [alive] { return alive && alive->isVisible(); };
    importScreen.replaceStopTexts = [alive](const QStringList& addresses, const QStringList& companyNames) {
        if (!alive)
            return;
        alive->m_editor->stopAddressTexts = addresses;
        alive->m_editor->stopCompanyNameTexts = companyNames;
        alive->scheduleRefresh(true);
    };
    importScreen.setAddressFieldText = [alive](qint64 index, const QString& text) {
        // An index outside the current texts is ignored instead of growing the list: with three
        // stops only 0 to 2 are accepted.
        if (!alive || index < 0 || index >= alive->m_editor->stopAddressTexts.size())
            return;
        alive->m_editor->stopAddressTexts[index] = text;
        alive->scheduleRefresh(true);
    };
    importScreen.showAddressNotValidated = [alive, language](const QString& address) {
        if (!alive)
            return;
        if (MessageHost* host = MessageHost::of(alive))
            // The message host has no orange tone; the error colour stands for it.
            host->showMessage(importedStopFailureMessage(address, language), MessageHost::Tone::error, std::chrono::seconds(4));
    };
    m_stopImport = std::make_unique<RouteDraftStopImport>(m_draft, std::move(importScreen));
    if (m_params.importMode && !m_params.hasImportPayload)
        createImportPanel(language);

    m_numberEntry = new WorkOrderNumberEntry(m_params.tripId.has_value(), this);
    // Carries typed text into the editor state; syncNumberEntry() carries a loaded number the
    // other way.
    connect(m_numberEntry, &WorkOrderNumberEntry::textChanged, this, [this](const QString& text) {
        m_editor->tripNumberText = text;
    });

    m_content = new QWidget(this);
    m_content->setObjectName(u"work-order-editor-content"_qs);
    m_contentLayout = new QVBoxLayout(m_content);
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    m_contentLayout->setSpacing(0);

    UnsavedChangesGuard::Callbacks callbacks;
    callbacks.hasUnsavedChanges = [this] { return m_editor->hasUnsavedChanges(); };
    callbacks.onSave = [this] { return saveBeforeLeave(); };
    // Reached once the guard has let the user go, so it calls goBack(), which asks nothing more.
    // requestLeave() is the way out that goes through the guard.
    callbacks.onLeave = [this]() -> QCoro::Task<> {
        goBack();
        co_return;
    };
    // An app-wide navigation (an opened notification) asks this editor first as well.
    NavigationGuardRegistry* guards = m_context.app ? &m_context.app->read(navigationGuardRegistryProvider) : nullptr;
    m_guard = new UnsavedChangesGuard(m_content, std::move(callbacks), guards, m_context.router, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_guard);

    // The overlay is a child of the page but in no layout, so placeOverlay() has to give it its
    // size. It stays hidden until refresh() shows it.
    m_overlay = new BusyOverlay(QString(), QString(), this);
    m_overlay->setObjectName(u"work-order-editor-loading-overlay"_qs);
    m_overlay->hide();

    // refresh() uses the guard, the overlay and the content layout without testing them, so it
    // must come after all three are made. It puts a first view on screen at once; start() rebuilds
    // it when the values have arrived.
    refresh();
    start();
}

TripEditorPage::~TripEditorPage()
{
    // Unmounted before anything is torn down, so that code which still asks mounted() gets the
    // right answer.
    m_editor->unmount();
    // The listener captures this and the draft comes from the account, so it has to be taken off
    // before the page is gone.
    m_draft.removeListener(m_draftListener);
    // The widgets that read the form go before the form's state.
    delete m_guard;
    m_guard = nullptr;
}

// Does nothing unless the work order held by the editor is among the revised ids.
void TripEditorPage::followRevision(const QList<QString>& ids)
{
    if (!m_editor->keptTrip || !ids.contains(m_editor->keptTrip->id))
        return;
    const QPointer<TripEditorPage> self(this);
    // Copied, because keptTrip can be replaced or cleared while the fetch is running.
    const QString id = m_editor->keptTrip->id;
    TripsRepository* trips = &m_account.read(tripsRepositoryProvider);
    startOwnedTask(this, u"followWorkOrderRevision"_qs, [self, trips, id]() -> QCoro::Task<void> {
        QCoro::Task<std::optional<Trip>> reading = trips->fetchTrip(id, true);
        const std::optional<Trip> stored = co_await std::move(reading);
        // After the wait the page may be gone, the fetch may have found nothing or the editor may
        // hold another work order. The id is compared again so that one work order's revision is
        // never written onto another.
        if (!self || !stored || !self->m_editor->keptTrip || self->m_editor->keptTrip->id != id)
            co_return;
        // The stored revision and what the backend changed of it; the form keeps what is typed.
        Trip& kept = *self->m_editor->keptTrip;
        kept.updatedAt = stored->updatedAt;
        kept.status = stored->status;
        kept.activities = stored->activities;
    });
}

// Chooses the way in by order: an id opens that work order, else an import result is opened, else
// a new work order is begun. An id therefore wins over an import result.
void TripEditorPage::start()
{
    const QPointer<TripEditorPage> self(this);
    // Set before the task is started, so that retryLoad() is refused from the beginning of the
    // first load.
    m_starting = true;
    startOwnedTask(this, u"openWorkOrderEditor"_qs, [self]() -> QCoro::Task<void> {
        if (!self)
            co_return;
        if (self->m_params.tripId) {
            co_await self->m_start->startEditing(*self->m_params.tripId);
        } else if (self->m_params.importResult) {
            // The exchange empties the parameter, so the document is handed over once although
            // m_params stays with the page.
            QueuedDocumentImport opened = *std::exchange(self->m_params.importResult, std::nullopt);
            auto importing = self->m_start->startImporting(std::move(opened));
            co_await std::move(importing);
        } else {
            co_await self->m_start->startAdding();
        }
        if (self) {
            self->m_starting = false;
            // The start steps write the number into the editor state, not into the entry, so it is
            // copied over here. The refresh below asks for a rebuild so that the fields are made
            // with the loaded values.
            self->syncNumberEntry();
            self->scheduleRefresh(true);
        }
    });
}

void TripEditorPage::retryLoad()
{
    // One load at a time: a second press while one runs changes nothing.
    if (!m_params.tripId || m_starting)
        return;
    const QPointer<TripEditorPage> self(this);
    startOwnedTask(this, u"retryWorkOrderLoad"_qs, [self]() -> QCoro::Task<void> {
        if (!self)
            co_return;
        self->m_starting = true;
        // The retry is called before the refresh is scheduled and awaited after it, so the screen
        // can follow the state the retry sets while it is still running.
        auto retrying = self->m_start->retry();
        self->scheduleRefresh();
        co_await std::move(retrying);
        if (self) {
            self->m_starting = false;
            self->syncNumberEntry();
            self->scheduleRefresh(true);
        }
    });
}

// An entry that already shows the stored number is left alone.
void TripEditorPage::syncNumberEntry()
{
    if (m_numberEntry->text() != m_editor->tripNumberText)
        m_numberEntry->setText(m_editor->tripNumberText);
}

// Either source is enough: the id the page was opened with or the one in the editor state.
// refresh() uses the answer to choose between the button texts for saving changes and for
// creating.
bool TripEditorPage::hasWorkOrderId() const
{
    return m_editor->tripId.has_value() || m_params.tripId.has_value();
}

// The task belongs to the guard and holds a weak pointer to it, so nothing is asked once the guard
// is deleted.
void TripEditorPage::requestLeave()
{
    if (!m_guard)
        return;
    startOwnedTask(m_guard, u"leaveWorkOrderEditor"_qs, [guard = QPointer<UnsavedChangesGuard>(m_guard)]() -> QCoro::Task<void> {
        if (guard)
            co_await guard->handleBack();
    });
}

void TripEditorPage::goBack()
{
    // Stops a second call after the page has left. Both conditions are needed: an editor that is
    // leaving but still mounted has yet to navigate.
    if (m_editor->isLeaving && !m_editor->mounted())
        return;
    // Unmounted before the navigation, which may remove this page. A pop is preferred; with
    // nothing to pop the page goes to the work order list, and without a router or a navigate
    // callback it stays where it is.
    m_editor->unmount();
    if (m_context.router && m_context.router->canPop())
        m_context.router->pop();
    else if (m_context.navigate)
        m_context.navigate(u"/transport/work-orders"_qs, false);
}

// Tells the guard whether the page is on its way out. True means the editor is leaving, is
// unmounted or no longer exists; false keeps the user on the page, as after a refused save.
QCoro::Task<bool> TripEditorPage::saveBeforeLeave()
{
    const QPointer<TripEditorPage> self(this);
    // Cleared so that a success left by an earlier save cannot be read as the result of this one.
    m_editor->saveSucceeded = false;
    // A QCoro task starts running when it is called, not when it is awaited. The save has
    // therefore begun when the refresh is scheduled, and that refresh can show it as busy.
    auto saving = m_actions->save();
    scheduleRefresh();
    co_await std::move(saving);
    if (!self)
        co_return true;
    // As after the page's own save button: the page, and the guard's busy flag with it, show that
    // the save has ended, so a refused save leaves an editor that takes back and close again.
    self->scheduleRefresh();
    // The save leaves the editor itself when it went through.
    co_return self->m_editor->isLeaving || !self->m_editor->mounted();
}

void TripEditorPage::emailWorkOrder()
{
    if (!m_emailWorkOrder) {
        showErrorSnackMessage(this, AppStrings::of(this)({"E-mail sending is not available", "Изпращането на имейл не е налично"}));
        return;
    }
    runAction("emailWorkOrder", m_emailWorkOrder);
}

// Wraps an action in two refreshes, one when it has started and one when it has ended, so the busy
// state appears and goes without the action's help. The second is skipped if the page was
// destroyed during the wait.
void TripEditorPage::runAction(const char* name, std::function<QCoro::Task<void>()> action)
{
    const QPointer<TripEditorPage> self(this);
    startOwnedTask(this, QString::fromLatin1(name), [self, action = std::move(action)]() -> QCoro::Task<void> {
        if (!self)
            co_return;
        auto running = action();
        self->scheduleRefresh();
        co_await std::move(running);
        if (self)
            self->scheduleRefresh();
    });
}

void TripEditorPage::tripStateChanged()
{
    const TripState& state = m_account.read(tripControllerProvider).state();
    // get_if gives null for every other state, so only an error produces a message.
    if (const auto* failed = std::get_if<TripStateError>(&state)) {
        showErrorSnackMessage(this, AppStrings::of(this)(commonTexts::errorPrefix) + failed->message);
        return;
    }
}

void TripEditorPage::scheduleRefresh(bool rebuildForm)
{
    // Merged before the early return. If a plain refresh is already waiting and a rebuild is asked
    // for next, the one refresh that runs still rebuilds.
    m_rebuildPending |= rebuildForm;
    if (m_refreshPending)
        return;
    m_refreshPending = true;
    // A zero timer runs when control returns to the event loop, so a burst of provider changes
    // costs one refresh. With the page as its context it does not fire after the page is
    // destroyed.
    QTimer::singleShot(0, this, [this] { refresh(); });
}

void TripEditorPage::refresh()
{
    // Cleared first, so that a change arriving during this refresh can schedule the next one.
    m_refreshPending = false;
    Phase phase = Phase::form;
    // A failure outranks loading. The loading view is for a page opened with an id; a new work
    // order that is still being prepared shows the form under the overlay.
    if (m_editor->loadFailureText)
        phase = Phase::failed;
    else if (m_editor->isInitializing && m_params.tripId)
        phase = Phase::loading;

    const bool forwarder = m_account.read(editorIsForwarderProvider);
    // The keys describe which sections the form has. The last entry is "truck" or an empty string,
    // so picking a first truck or removing it changes the list and forces a rebuild, while
    // swapping one truck for another leaves that entry as it is.
    const QStringList keys = editorSectionKeys(forwarder, m_params.importMode, m_params.hasImportPayload)
        + QStringList{m_account.read(editorTruckProvider) ? u"truck"_qs : QString()};
    // A rebuild asked for (a new language, theme or window) makes the error and loading views
    // again too: they read their texts and colours where they are made.
    if (phase != m_phase || m_rebuildPending || (phase == Phase::form && keys != m_formKeys)) {
        // Updated before the call, because rebuildForm() reads m_phase, and a rebuild asked for
        // while the view is being made must not be wiped out afterwards.
        m_phase = phase;
        m_formKeys = keys;
        m_rebuildPending = false;
        rebuildForm();
    }

    const bool importBusy = m_account.read(importInProgressProvider);
    // The wider sense of busy. The strip and the button text follow saving alone, while the guard
    // also counts an import and the preparation of the form.
    const bool busy = m_editor->isSaving || importBusy || m_editor->isInitializing;
    m_guard->setBusy(busy);
    if (m_strip)
        m_strip->setSaving(m_editor->isSaving);
    if (m_saveButton)
        m_saveButton->setText(AppStrings::of(this)(m_editor->isSaving ? kPageSavingChanges
                : hasWorkOrderId()                                     ? commonTexts::saveChanges
                                                                       : kPageCreateWorkOrder));
    // A save disables all of these controls. Those marked narrowBusy are also off during an import
    // or the first preparation, and those marked driverAppBlocked stay off even when nothing runs.
    // Deleted controls read as null and are skipped.
    for (const QPointer<QWidget>& control : std::as_const(m_busyControls)) {
        if (control)
            control->setEnabled(!m_editor->isSaving && !(control->property("narrowBusy").toBool() && busy)
                && !control->property("driverAppBlocked").toBool());
    }
    const AppStrings& strings = AppStrings::of(this);
    // The loading and error views stand on their own, so the overlay is limited to the form.
    const bool overlay = phase == Phase::form && (m_editor->isInitializing || importBusy);
    const QString title = m_editor->loadingStageTitle.isEmpty() ? strings(kPageLoadingWorkOrder) : m_editor->loadingStageTitle;
    const QString detail = m_editor->loadingStageDetail.value_or(strings(kPagePreparingForm));
    if (m_overlay->title() != title || m_overlay->subtitle() != detail)
        m_overlay->setTexts(title, detail);
    m_overlay->setVisible(overlay);
    if (overlay) {
        // resizeEvent() skips a hidden overlay, so its geometry may be out of date when it is
        // shown again.
        placeOverlay();
        m_overlay->raise();
    }
    updateMap();
}

// Changes only the send controls in place and does not go through refresh(). The strip and the
// compact button are tested because the current view may have neither.
void TripEditorPage::driverChanged()
{
    if (m_strip)
        m_strip->setActions(secondaryActions());
    if (m_compactSend) {
        const AppStrings& strings = AppStrings::of(this);
        // A hint becomes a second line under the label and keeps the button disabled. Without a
        // hint only a save or the preparation of the form disables it.
        const std::optional<TextPair> hint = driverAppHint(m_account.read(editorDriverProvider));
        m_compactSend->setText(hint ? strings(workOrderSharedTexts::sendToDriver) + u'\n' + strings(*hint) : strings(workOrderSharedTexts::sendToDriver));
        m_compactSend->setEnabled(!hint && !(m_editor->isSaving || m_editor->isInitializing));
    }
}

void TripEditorPage::placeOverlay()
{
    m_overlay->setGeometry(rect());
}

void TripEditorPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_overlay->isVisible())
        placeOverlay();
}

void TripEditorPage::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The parts read theme and language where they are made: a new window, theme or language
    // builds the form again (its values live in the form providers).
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange
        || event->type() == QEvent::ParentChange)
        scheduleRefresh(true);
}

void TripEditorPage::rebuildForm()
{
    // These refer to widgets of the old body, so they are dropped before it goes; building the new
    // form sets the switcher again.
    m_busyControls.clear();
    m_switcher = nullptr;
    if (m_body) {
        // Hidden at once because deleteLater() leaves it alive until the event loop runs, and the
        // old and new views would otherwise share the layout. A hidden widget takes no space
        // there.
        m_body->hide();
        m_body->deleteLater();
    }
    switch (m_phase) {
    case Phase::failed:
        m_body = buildErrorView();
        break;
    case Phase::loading:
        m_body = buildLoadingView();
        break;
    default:
        m_body = buildForm();
        break;
    }
    // Applied to each new body, since the previous one took its styling with it.
    applyEditorTheme(themeOf(this), m_body);
    m_contentLayout->addWidget(m_body);
}

// The caller decides what back means: the error view passes goBack(), the loading view passes
// requestLeave().
QWidget* TripEditorPage::buildAppBar(const QString& title, std::function<void()> onBack, QWidget* parent)
{
    auto* bar = new QWidget(parent);
    bar->setObjectName(u"work-order-editor-app-bar"_qs);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(8, 8, 16, 8);
    auto* back = new AppBackButton(std::move(onBack), bar);
    back->setObjectName(u"work-order-editor-back"_qs);
    layout->addWidget(back);
    QLabel* label = editorHeading(title, 4, bar);
    label->setObjectName(u"work-order-editor-title"_qs);
    layout->addWidget(label, 1);
    return bar;
}

QWidget* TripEditorPage::buildErrorView()
{
    const AppStrings& strings = AppStrings::of(this);
    auto* page = new QWidget(m_content);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    // The back buttons of this view leave directly, without the guard's question.
    layout->addWidget(buildAppBar(strings(m_params.tripId ? commonTexts::editWorkOrder : workOrderSharedTexts::addWorkOrder), [this] { goBack(); }, page));
    auto* box = new QWidget(page);
    box->setObjectName(u"work-order-load-error"_qs);
    box->setMaximumWidth(440);
    auto* boxLayout = new QVBoxLayout(box);
    QLabel* icon = editorIconLabel(materialIcon::cloudOff, 48, box);
    QPalette palette = icon->palette();
    palette.setColor(QPalette::WindowText, themeOf(this).scheme.error);
    icon->setPalette(palette);
    boxLayout->addWidget(icon, 0, Qt::AlignHCenter);
    QLabel* title = editorHeading(strings(kWorkOrderCouldNotBeLoaded), 3, box);
    title->setAlignment(Qt::AlignHCenter);
    boxLayout->addWidget(title);
    QLabel* text = plainTextLabel(m_editor->loadFailureText.value_or(QString()), box);
    text->setObjectName(u"work-order-load-error-text"_qs);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignHCenter);
    boxLayout->addWidget(text);
    auto* row = new QHBoxLayout();
    QPushButton* retry = variantButton(u"work-order-load-retry"_qs, strings(commonTexts::retry), "filled", box);
    QPushButton* back = variantButton(u"work-order-load-back"_qs, strings(commonTexts::back), "outlined", box);
    connect(retry, &QPushButton::clicked, this, [this] { retryLoad(); });
    connect(back, &QPushButton::clicked, this, [this] { goBack(); });
    row->addStretch(1);
    row->addWidget(retry);
    row->addWidget(back);
    row->addStretch(1);
    boxLayout->addLayout(row);
    // Centred, as wide as its widest line up to its maximum: given only its size hint, the wrapped
    // title and message were laid out narrower than they need and drawn cut.
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The box has ten of twelve shares of the width but stops at its 440 px maximum. On a page
    // 1200 px wide its share would be about 1000, so it is capped and the side stretches take
    // about 380 each; at 360 px it gets about 300.
    auto* centre = new QHBoxLayout();
    centre->addStretch(1);
    centre->addWidget(box, 10);
    centre->addStretch(1);
    // One share above and two below set the box over the middle: of 300 px left free, about 100 go
    // above it and 200 below.
    layout->addStretch(1);
    layout->addLayout(centre);
    layout->addStretch(2);
    return page;
}

QWidget* TripEditorPage::buildLoadingView()
{
    const AppStrings& strings = AppStrings::of(this);
    auto* page = new QWidget(m_content);
    page->setObjectName(u"work-order-editor-loading"_qs);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    // refresh() chooses this view only for a page opened with an id, so the title needs no case
    // for a new work order.
    layout->addWidget(buildAppBar(strings(commonTexts::editWorkOrder), [this] { requestLeave(); }, page));
    layout->addStretch(1);
    layout->addWidget(busyBar(u"work-order-editor-spinner"_qs, page), 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return page;
}

QWidget* TripEditorPage::buildForm()
{
    auto* host = new QWidget(m_content);
    host->setObjectName(u"work-order-editor-form"_qs);
    // An explicit minimum takes the place of the host's own minimum size hint in the parent
    // layout, so the form's contents do not limit how narrow the page can become.
    host->setMinimumSize(1, 1);
    // The switcher receives functions instead of finished widgets, so a form is built when the
    // switcher calls for it.
    CompactWideSwitcher::Forms forms;
    // Built inside the host, so that each part reads the window's theme and language as it is made.
    forms.makeWide = [this, host] { return buildWide(host); };
    forms.makeCompact = [this, host] { return buildCompact(host); };
    forms.wide = CompactWideSwitcher::WideForm::madeAnew;
    m_switcher = new CompactWideSwitcher(host, std::move(forms));
    return host;
}

} // namespace quorvane
