/*
 * Runs the editor's actions: the plain save, the save for the driver, the save with a PDF and the
 * invoice from the work order on screen. Both save paths first let the price, the focused field
 * and the route settle, then take one snapshot of the inputs, validate it, ask the gates and the
 * dispatcher, and only then store. After storing, the editor takes over the saved work order and
 * an imported document is linked to it. Each wait may outlast the editor, so a ticket taken at the
 * start is checked after a wait before the editor or its screen is used again. Save failures are
 * shown, not thrown to the caller.
 */
#include "work_orders/editor/TripEditorActions.h"

#include "core/runtime/AppErrors.h"
#include "core/runtime/Clock.h"
#include "core/util/PlateNumbers.h"
#include "core/util/TextHelpers.h"
#include "work_orders/api/TripsRepository.h"
#include "work_orders/editor/InvoiceFromEditor.h"
#include "work_orders/editor/TripEditorForm.h"
#include "work_orders/records/TripDerivedValues.h"
#include "work_orders/views/WorkOrderSharedTexts.h"


namespace quorvane {

namespace {

constexpr TextPair kSelectDriver{"Select a driver before sending the work order.", "Изберете шофьор преди изпращане на заявката."};
constexpr TextPair kUnavailable{"This work order is unavailable or cancelled.", "Заявката е недостъпна или отменена."};
constexpr TextPair kSentToDriver{"Order sent to the driver app.", "Заявката е изпратена в приложението на шофьора."};

// The vehicle's plate when one is picked, else the typed one.
QString plateOf(const std::optional<Truck>& picked, const std::optional<QString>& typed)
{
    // A picked vehicle with a blank plate does not count, so the typed plate is used then.
    if (picked && !picked->plateNumber.trimmed().isEmpty())
        return picked->plateNumber.trimmed();
    return typed.value_or(QString()).trimmed();
}

// Runs `body` under the editor's saving flag, cleared also when it fails.
QCoro::Task<void> underSavingFlag(TripEditorState& editor, std::function<QCoro::Task<void>()> body)
{
    // The ticket is taken before the body runs, since the editor may end during it and its flag
    // must not be written then. Do not nest two of these: the inner one would clear the flag while
    // the outer is still working.
    const AsyncGuard::Ticket alive = editor.ticket();
    editor.isSaving = true;
    std::exception_ptr failure;
    try {
        co_await body();
    } catch (...) {
        failure = std::current_exception();
    }
    // The failure is held back until here so the flag is cleared first and the exception then goes
    // on to the caller.
    if (alive)
        editor.isSaving = false;
    if (failure)
        std::rethrow_exception(failure);
}

struct SaveInputs {
    std::optional<Truck> truck;
    std::optional<Truck> trailer;
    QList<ActivityFormRow> rows;
    std::optional<QString> typedTruckPlate;
    std::optional<QString> typedTrailerPlate;
};

// One snapshot for validation and request, so both see the same vehicle and rows even if the form
// changes during the dialogs between them. Call it after settleBeforeSave, because releasing the
// focus may still change these values.
SaveInputs readInputs(TripEditorActionContext& context)
{
    ProviderContainer& c = context.editor.container();
    return SaveInputs{c.read(editorTruckProvider), c.read(editorTrailerProvider), context.screen().routeRows(),
        c.read(editorTruckPlateProvider), c.read(editorTrailerPlateProvider)};
}

WorkOrderSaveRequest requestFor(TripEditorActionContext& context, const SaveInputs& in, QList<TripActivity> stops)
{
    TripEditorState& editor = context.editor;
    WorkOrderSaveRequest request;
    request.rows = std::move(stops);
    request.loadedTrip = editor.keptTrip;
    const QString trailerPlate = plateOf(in.trailer, in.typedTrailerPlate);
    // The ids are resolved against the loaded work order, so a plate left as it was keeps its
    // vehicle id although nothing was picked.
    request.trailerId = resolveTrailerId(editor.keptTrip, in.trailer, in.typedTrailerPlate.value_or(QString()).trimmed());
    request.trailerPlate = trailerPlate;
    request.editedTripId = editor.tripId;
    request.tripNumber = editor.tripNumberText;
    request.truckId = resolveTruckId(editor.keptTrip, in.truck, in.typedTruckPlate.value_or(QString()).trimmed());
    request.truckPlate = plateOf(in.truck, in.typedTruckPlate);
    return request;
}

// The failure as the editor shows it; none for a refusal that said so itself.
void showSaveFailure(TripEditorActionContext& context, const std::exception_ptr& failure)
{
    if (context.editor.mounted())
        context.screen().showMessage(workOrderSaveErrorMessage(failure, context.language), true);
}

struct SaveSettled {
    // False when the action must stop (a refused price, or the editor gone meanwhile).
    bool goOn = false;
    // The route was calculated (or needed no calculation): the save carries its estimate.
    bool routeEstimated = true;
};

// The price settled, the field being edited committed and the route calculated.
QCoro::Task<SaveSettled> settleBeforeSave(TripEditorActionContext& context)
{
    const AsyncGuard::Ticket alive = context.editor.ticket();
    // The price comes first: when it is refused, neither the focus nor the route is touched.
    if (!co_await context.gates().awaitTariffPrice())
        co_return SaveSettled{};
    if (!alive)
        co_return SaveSettled{};
    // Taking the focus away commits the field being edited; the short pause lets that commit
    // arrive before the route and the inputs are read.
    context.screen().releaseFocus();
    co_await context.clock.sleep(std::chrono::milliseconds(50));
    if (!alive || !context.editor.mounted())
        co_return SaveSettled{};
    // The committed field may have moved a stop: its route is asked for now, not after the pause.
    const bool routed = co_await context.gates().settleRouteEstimate();
    // A failed route does not stop the save. With the editor still there and routed false the
    // result is goOn true, routeEstimated false, and the plain save then shows a warning in place
    // of its success message.
    co_return SaveSettled{alive && context.editor.mounted(), routed};
}

// `alive` is the editor's: the gates end with it.
QCoro::Task<bool> notificationsAllowSave(TripEditorSaveGates& gates, AsyncGuard::Ticket alive)
{
    // The geofence check is asked only once the notification settings are ready; a refusal by
    // either ends the save.
    if (!co_await gates.prepareArrivalNotificationSettings())
        co_return false;
    if (!alive)
        co_return false;
    auto validating = gates.validateArrivalGeofenceSettings();
    const bool valid = co_await std::move(validating);
    co_return valid;
}

// The editor as the validator of one action sees it.
TripEditorValidatorContext validatorContext(TripEditorActionContext& context)
{
    TripEditorState* editor = &context.editor;
    const AsyncGuard::Ticket alive = editor->ticket();
    TripEditorValidatorContext v;
    v.signedInUserId = context.signedInUserId;
    v.language = context.language;
    // The ticket is tested before the pointer is used: once the editor is gone the pointer
    // dangles, and the short circuit keeps it from being followed.
    v.mounted = [editor, alive] { return alive && editor->mounted(); };
    // Shared ownership keeps the screen object alive for as long as the validator may still call
    // it, even if the context lets go of it.
    const std::shared_ptr<TripEditorActionScreen> screen = context.services;
    v.showMessage = [screen](const QString& text, bool error) { screen->showMessage(text, error); };
    v.incompleteActivitiesDialog = [screen](QList<IncompleteActivity> activities) {
        return screen->confirmIncompleteActivities(std::move(activities));
    };
    return v;
}

// The save, its work order handed to the editor and the imported document linked to it.
QCoro::Task<Trip> saveAndAttach(TripEditorActionContext& context, TripEditorValidator& validator, WorkOrderSaveRequest request)
{
    TripEditorState& editor = context.editor;
    const AsyncGuard::Ticket alive = editor.ticket();
    // The form is read before the first wait, so what is stored is what the editor showed when the
    // save began.
    const WorkOrderEditorForm form = editor.formValues();
    auto saving = validator.saveWorkOrderFromEditor(form, std::move(request));
    const Trip saved = co_await std::move(saving);
    // The imported document is the editor's: it goes with it.
    if (!alive)
        co_return saved;
    // Handed over before the document is linked: if the upload or the link fails, the editor
    // already holds the stored work order.
    editor.applySavedTrip(saved);
    auto attaching = attachImportedDocumentAfterSave(context, saved);
    Trip linked = co_await std::move(attaching);
    co_return linked;
}

// The plain save, which closes the editor when all went well. Unlike the save for the driver it
// accepts a missing truck and keeps partly filled rows without asking. It leaves the saving flag
// to its caller.
QCoro::Task<void> performSaveSteps(TripEditorActionContext& context)
{
    TripEditorState& editor = context.editor;
    TripEditorActionScreen& screen = context.screen();
    TripEditorSaveGates& gates = context.gates();
    TripEditorAfterSave& afterSave = context.afterSave();
    const AsyncGuard::Ticket alive = editor.ticket();
    const SaveSettled settled = co_await settleBeforeSave(context);
    if (!settled.goOn)
        co_return;
    // save() has asked this already, but a leg may have become busy during the waits above.
    if (gates.routeLegBusy()) {
        screen.showMessage(kFinishRouteBeforeSaving.pick(context.language), true);
        co_return;
    }
    const SaveInputs in = readInputs(context);
    TripEditorValidator validator(editor.container(), context.repository, validatorContext(context), context.save);
    const TripValidationResult checked = validator.validateVehicle(in.truck, in.rows, in.typedTruckPlate, false, screen.stopPlanIssueCodes());
    if (checked.error) {
        screen.showMessage(*checked.error, true);
        co_return;
    }
    // Named: GCC 12 destroys a temporary that an awaited call takes by value twice.
    auto allowing = notificationsAllowSave(gates, alive);
    if (!co_await std::move(allowing) || !alive)
        co_return;
    // Partly filled rows are kept with the work order, to be finished later.
    const std::optional<QList<Json>> storedRows = partlyFilledRowsToKeep(checked, in.rows);
    // Gathered from all form rows, not just the validated activities, so goods assigned in a
    // partly filled row count as well. Rows with g1, g2 and with g2 give the set g1, g2.
    QSet<QString> rowGoods;
    for (const ActivityFormRow& row : in.rows) {
        for (const QString& id : row.assignedGoodsIds.value_or(QList<QString>()))
            rowGoods.insert(id);
    }
    const QList<Goods> goods = editor.container().read(editorGoodsProvider);
    if (!co_await screen.confirmGoodsAssignment(checked.activities, goods, rowGoods))
        co_return;
    // The dialog may have stayed open for long; a closed editor must not start a save.
    if (!alive || !editor.mounted())
        co_return;

    std::exception_ptr failure;
    Trip saved;
    try {
        WorkOrderSaveRequest request = requestFor(context, in, checked.activities);
        // Set only here: the save for the driver leaves it at its default.
        request.allowMissingTruck = true;
        request.activityFormRowsJson = storedRows;
        auto saving = saveAndAttach(context, validator, request);
        saved = co_await std::move(saving);
    } catch (...) {
        failure = std::current_exception();
    }
    // This also covers a failure while linking the imported document. The failure ends here: the
    // baseline is not captured and the editor stays open.
    if (failure) {
        if (alive)
            showSaveFailure(context, failure);
        co_return;
    }
    // Saved, but the route settings were not: the editor stays open to save again.
    if (!alive || validator.routeSettingsSaveFailed())
        co_return;
    // Captured only after the work order and the route settings are stored, and before leaving, so
    // that the saved values are the ones later changes are measured against.
    editor.captureBaseline();
    afterSave.startRoutePriceHistory(saved);
    if (!editor.mounted())
        co_return;
    // The missing route estimate is the more important news and replaces the success text. A
    // carrier history warning already on screen is not covered by a success message either.
    if (!settled.routeEstimated)
        screen.showMessage(kSavedWithoutRouteEstimate.pick(context.language).arg(saved.tripNumber), true);
    else if (!validator.carrierHistoryWarningShown())
        screen.showMessage(context.language == Language::english ? u"Work order "_qs + saved.tripNumber + u" saved successfully"_qs
                                                                : u"Заявка "_qs + saved.tripNumber + u" е запазена успешно"_qs,
            false);
    auto leaving = editor.prepareLeaveAfterSave();
    co_await std::move(leaving);
    // Checked once more because preparing to leave is itself a wait.
    if (alive && editor.mounted())
        screen.leaveEditor();
}

// Stores the work order and then either publishes its route to the driver app or runs the driver
// instructions, depending on sendToDriverApp. It is stricter than the plain save about plate and
// activities, and it leaves the editor open.
QCoro::Task<void> saveForDriverSteps(TripEditorActionContext& context, bool sendToDriverApp)
{
    TripEditorState& editor = context.editor;
    TripEditorActionScreen& screen = context.screen();
    TripEditorSaveGates& gates = context.gates();
    TripEditorAfterSave& afterSave = context.afterSave();
    TripEditorDriverHandover& driverHandover = context.driver();
    const Language language = context.language;
    const AsyncGuard::Ticket alive = editor.ticket();
    const SaveSettled settled = co_await settleBeforeSave(context);
    if (!settled.goOn)
        co_return;
    const std::optional<Worker> driver = editor.container().read(editorDriverProvider);
    // These refusals come before validation and storing, so a work order that cannot be sent is
    // not saved by this action either.
    if (sendToDriverApp) {
        if (!driver) {
            screen.showMessage(kSelectDriver.pick(language), true);
            co_return;
        }
        // Being picked is not enough: the driver must be active and have a user id that is not
        // blank.
        if (!driver->isActive || !trimToNull(driver->userId)) {
            screen.showMessage(workOrderSharedTexts::selectLinkedDriver.pick(language), true);
            co_return;
        }
        // Only a loaded work order can be cancelled; a new one has no keptTrip and passes.
        if (editor.keptTrip && isTripCancelled(*editor.keptTrip)) {
            screen.showMessage(kUnavailable.pick(language), true);
            co_return;
        }
    }
    const SaveInputs in = readInputs(context);
    TripEditorValidator validator(editor.container(), context.repository, validatorContext(context), context.save);
    const QString plate = plateOf(in.truck, in.typedTruckPlate);
    // Refused here only when nothing at all was typed. A typed plate of two spaces also gives an
    // empty plate, but it passes this test because the raw text is not empty.
    if (plate.isEmpty() && !(in.typedTruckPlate && !in.typedTruckPlate->isEmpty())) {
        screen.showMessage(workOrderSharedTexts::plateRequired.pick(language), true);
        co_return;
    }
    const TripValidationResult checked = validator.validateVehicle(in.truck, in.rows, in.typedTruckPlate, true, screen.stopPlanIssueCodes());
    if (checked.error) {
        screen.showMessage(*checked.error, true);
        co_return;
    }
    // Named: GCC 12 destroys a temporary that an awaited call takes by value twice.
    auto allowing = notificationsAllowSave(gates, alive);
    if (!co_await std::move(allowing) || !alive)
        co_return;
    // With no complete activity there is nothing to store, so the missing parts are listed and the
    // save ends. With at least one, the dispatcher decides whether to go on: two complete rows and
    // one incomplete lead to the question.
    if (!checked.incompleteActivities.isEmpty()) {
        if (checked.activities.isEmpty()) {
            QStringList lines;
            for (const IncompleteActivity& a : checked.incompleteActivities)
                lines.append(incompleteActivityLine(a, language));
            screen.showMessage(workOrderSharedTexts::completeFollowing.pick(language) + lines.join(u'\n'), true);
            co_return;
        }
        auto asking = validator.confirmIncompleteActivities(checked.incompleteActivities);
        if (!co_await std::move(asking) || !alive)
            co_return;
    }
    // Reached with an empty list only when there were no incomplete activities either, for
    // instance with no rows at all.
    if (checked.activities.isEmpty()) {
        screen.showMessage(workOrderSharedTexts::addCompleteActivity.pick(language), true);
        co_return;
    }

    std::exception_ptr failure;
    Trip saved;
    try {
        WorkOrderSaveRequest request = requestFor(context, in, checked.activities);
        request.activityFormRowsJson = partlyFilledRowsToKeep(checked, in.rows);
        // A blank typed plate goes to the save as it is, which refuses it with its own text.
        if (!in.truck && in.typedTruckPlate)
            request.truckPlate = *in.typedTruckPlate;
        auto saving = saveAndAttach(context, validator, request);
        saved = co_await std::move(saving);
        // Started as soon as the work order is stored, so a later failure of the handover does not
        // hold it back.
        if (alive)
            afterSave.startRoutePriceHistory(saved);
        if (alive && editor.mounted()) {
            if (sendToDriverApp) {
                // When the route settings could not be stored, nothing is published to the driver.
                if (!validator.routeSettingsSaveFailed()) {
                    const QString notice = workOrderSharedTexts::updatedByDispatch.pick(language);
                    // The driver is known to be set in this branch: sending without one was
                    // refused above.
                    const QString workerId = driver->id;
                    // Publishing needs the id of the stored work order, so it cannot come before
                    // the save.
                    const bool published = co_await driverHandover.publishDriverRoute(notice, saved.id, workerId);
                    if (alive && editor.mounted()) {
                        if (published)
                            screen.showMessage(kSentToDriver.pick(language), false);
                        else
                            screen.showMessage(driverHandover.routePublishErrorText().value_or(workOrderSharedTexts::routeNotPublished.pick(language)), true);
                    }
                }
            } else {
                // The instructions may answer with a newer work order; without one the editor
                // keeps what saveAndAttach gave it.
                const std::optional<Trip> updated = co_await driverHandover.runDriverInstructions(saved);
                if (updated && alive)
                    editor.applySavedTrip(*updated);
            }
        }
    } catch (...) {
        // A failure of the handover lands here as well, although the work order is already stored;
        // it is shown like a failed save and the baseline is not captured.
        failure = std::current_exception();
    }
    if (failure) {
        if (alive)
            showSaveFailure(context, failure);
        co_return;
    }
    // Nothing was published when the route settings could not be stored: the baseline stays.
    if (alive && !(sendToDriverApp && validator.routeSettingsSaveFailed()))
        editor.captureBaseline();
}

} // namespace

namespace {

// Finds the vehicle id to store. A picked vehicle wins. Otherwise the loaded id is kept only while
// the typed plate still equals the loaded one: loaded id v1 with plate AB12 and typed AB12 gives
// v1, while typed CD34 gives none, so the old id is not stored beside another vehicle's plate. A
// blank id or plate counts as missing, and so does an empty typed plate.
std::optional<QString> loadedVehicleId(const std::optional<Truck>& picked, const QString& typedPlate,
    const std::optional<QString>& loadedId, const std::optional<QString>& loadedPlate)
{
    if (picked)
        return picked->id;
    const std::optional<QString> id = trimToNull(loadedId);
    const std::optional<QString> plate = trimToNull(loadedPlate);
    if (id && !typedPlate.isEmpty() && plate && platesEqual(*plate, typedPlate))
        return id;
    return std::nullopt;
}

} // namespace

std::optional<QString> resolveTruckId(const std::optional<Trip>& loaded, const std::optional<Truck>& picked, const QString& typedPlate)
{
    return loadedVehicleId(picked, typedPlate, loaded ? loaded->truckId : std::nullopt,
        loaded ? std::optional(loaded->truckPlateNumber) : std::nullopt);
}

std::optional<QString> resolveTrailerId(const std::optional<Trip>& loaded, const std::optional<Truck>& picked, const QString& typedPlate)
{
    return loadedVehicleId(picked, typedPlate, loaded ? loaded->trailerId : std::nullopt,
        loaded ? loaded->trailerPlateNumber : std::nullopt);
}

// A busy route leg is refused before the saving flag is raised and before any waiting. The task
// works on this object and its context, so both must outlive it.
QCoro::Task<void> TripEditorActions::save()
{
    if (m_context.gates().routeLegBusy()) {
        m_context.screen().showMessage(kFinishRouteBeforeSaving.pick(m_context.language), true);
        co_return;
    }
    // Named: GCC 12 destroys a temporary that an awaited call takes by value twice.
    const std::function<QCoro::Task<void>()> body = [this]() { return performSave(); };
    co_await underSavingFlag(m_context.editor, body);
}

// Sets no saving flag; save() puts it around this call.
QCoro::Task<void> TripEditorActions::performSave()
{
    return performSaveSteps(m_context);
}

QCoro::Task<void> TripEditorActions::runSaveFlow(bool sendToDriverApp)
{
    const std::function<QCoro::Task<void>()> body = [this, sendToDriverApp]() { return saveForDriver(sendToDriverApp); };
    co_await underSavingFlag(m_context.editor, body);
}

QCoro::Task<void> TripEditorActions::saveForDriver(bool sendToDriverApp)
{
    return saveForDriverSteps(m_context, sendToDriverApp);
}

// The handover receives these actions and decides the steps itself; the flag covers the whole of
// it, the PDF included.
QCoro::Task<void> TripEditorActions::saveAndGeneratePdf()
{
    const std::function<QCoro::Task<void>()> body = [this]() { return m_context.handovers().saveWorkOrderWithPdf(*this); };
    co_await underSavingFlag(m_context.editor, body);
}

// Stores nothing: the invoice editor opens on a work order built from the current form. The price
// is still awaited, so the invoice does not start from one that is being recalculated.
QCoro::Task<void> TripEditorActions::createInvoiceFromTrip()
{
    TripEditorState& editor = m_context.editor;
    const AsyncGuard::Ticket alive = editor.ticket();
    if (!co_await m_context.gates().awaitTariffPrice())
        co_return;
    if (!alive || !editor.mounted())
        co_return;
    const std::optional<QList<ActivityFormRow>> rows =
        invoiceSourceRows(editor, m_context.screen().routeRows(), m_context.language,
            [screen = std::shared_ptr<TripEditorActionScreen>(m_context.services)](const QString& text, bool error) {
                screen->showMessage(text, error);
            });
    // No rows means the invoice cannot be made from this form; any message went out through the
    // callback above.
    if (!rows)
        co_return;
    try {
        const Trip unsaved = buildUnsavedTripForInvoice(editor, *rows, m_context.clock);
        if (editor.mounted())
            m_context.handovers().openInvoiceEditor(unsaved);
    } catch (const std::exception& error) {
        m_context.screen().showMessage(kErrorProcessingInvoice.pick(m_context.language) + QString::fromUtf8(error.what()), true);
    }
}

// Without a pending import the saved work order comes back unchanged. Otherwise the document is
// uploaded and linked, and the linked work order is returned even when the editor ended meanwhile.
// A failure is thrown to the save that called it, and the pending import then stays for the next
// attempt.
QCoro::Task<Trip> attachImportedDocumentAfterSave(TripEditorActionContext& context, Trip saved)
{
    TripEditorState& editor = context.editor;
    if (!editor.pendingImport)
        co_return saved;
    // The attacher is kept between saves as long as it holds the same document; another import
    // gets a new one.
    if (!editor.importedDocumentAttacher || !editor.importedDocumentAttacher->holds(editor.pendingImport->documentBytes))
        editor.importedDocumentAttacher = std::make_shared<ImportedDocumentAttacher>(editor.pendingImport->documentBytes);
    // An own share, so the attacher lives through the upload even if the editor ends or replaces
    // it.
    const std::shared_ptr<ImportedDocumentAttacher> attacher = editor.importedDocumentAttacher;
    const AsyncGuard::Ticket alive = editor.ticket();
    TripsRepository* repository = &context.repository;
    const ImportedDocumentAttacher::Link link = [repository](QString id, QString url) { return repository->updateTripPdfUrl(id, url); };
    const ImportedDocumentAttacher::Upload upload = [afterSave = std::shared_ptr<TripEditorAfterSave>(context.services)](
                                                        QString number, QByteArray document) {
        return afterSave->uploadWorkOrderPdf(std::move(number), std::move(document));
    };
    const Trip linked = co_await attacher->attachTo(link, saved, upload);
    if (alive && editor.mounted()) {
        // Cleared only after the link succeeded, so the next save does not attach the same
        // document again.
        editor.pendingImport.reset();
        editor.primaryFile.reset();
        editor.applySavedTrip(linked);
        context.afterSave().replaceInLoadedLists(linked);
    }
    co_return linked;
}

} // namespace quorvane
