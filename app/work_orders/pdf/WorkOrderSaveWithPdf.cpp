/*
 * Runs the editor's save from its checks to a stored and linked PDF. The gates, the vehicle check
 * and the confirmations come first, and any of them can end the run before something is written.
 * Then the work order is saved, an imported document is attached, and the PDF is either kept or
 * generated through WorkOrderPdfService. Each await may outlast the editor, so its state is
 * updated only while its ticket holds. Failures after the progress display opens are collected and
 * reported in one place, once it has closed.
 */
#include "work_orders/pdf/WorkOrderSaveWithPdf.h"

#include "core/runtime/AsyncGuard.h"
#include "core/runtime/Clock.h"
#include "core/runtime/FailureText.h"
#include "work_orders/api/TripsRepositoryTypes.h"
#include "work_orders/editor/TripEditorForm.h"
#include "work_orders/api/TripSavePayload.h"
#include "work_orders/views/WorkOrderSharedTexts.h"

namespace quorvane {

namespace {


QString pdfSavedMessage(const QString& tripNumber, Language language)
{
    return language == Language::english ? u"Work order "_qs + tripNumber + u" saved and PDF generated"_qs
                                         : u"Заявка "_qs + tripNumber + u" е запазена и PDF файлът е генериран"_qs;
}

QString pdfSaveErrorMessage(const QString& text, Language language)
{
    return (language == Language::english ? u"Error saving work order: "_qs : u"Грешка при запазване на заявката: "_qs) + text;
}

// The plate of the picked vehicle (also when it is empty), else the typed one.
QString pickedOrTypedPlate(const std::optional<Truck>& picked, const std::optional<QString>& typed)
{
    // A picked vehicle wins even with a blank plate: picked " " and typed "CA 1234" give an empty
    // string, which the truck check below refuses.
    if (picked)
        return picked->plateNumber.trimmed();
    return typed.value_or(QString()).trimmed();
}

} // namespace

// Returns the work order when it ends with a PDF reference, kept or newly linked. An empty result
// does not mean that nothing was saved: a PDF step can fail after the save went through. `screen`
// is held by value and stays alive across the awaits, while `context` is a reference and has to
// outlive the task.
QCoro::Task<std::optional<Trip>> saveWorkOrderWithPdf(TripEditorActionContext& context, std::shared_ptr<WorkOrderPdfSaveScreen> screen,
    SaveWithPdfOptions options)
{
    WorkOrderPdfSaveScreen& pdfScreen = *screen;
    TripEditorState& editor = context.editor;
    TripEditorActionScreen& editorScreen = context.screen();
    TripEditorSaveGates& gates = context.gates();
    TripEditorAfterSave& afterSave = context.afterSave();
    const Language language = context.language;
    const AsyncGuard::Ticket alive = editor.ticket();
    // The ticket is tested first, because `editor` may no longer exist once it has lapsed. The
    // lambda refers to locals of this coroutine, so copies of it must not outlive the run.
    const auto mounted = [&] { return alive && editor.mounted(); };

    if (!co_await gates.awaitTariffPrice())
        co_return std::nullopt;
    editorScreen.releaseFocus();
    // The form is read after this pause, so a change made within it, as a field loses focus, is
    // still picked up.
    co_await context.clock.sleep(std::chrono::milliseconds(50));
    if (!mounted())
        co_return std::nullopt;
    // The document shows the route's estimate: a calculation waiting for its pause runs now.
    co_await gates.settleRouteEstimate();
    if (!mounted())
        co_return std::nullopt;

    ProviderContainer& form = editor.container();
    // Vehicles, plates and rows are read together with no await in between, and the checks and the
    // save request use this same snapshot. Goods, customer and driver are read later, at the step
    // that needs them.
    const std::optional<Truck> truck = form.read(editorTruckProvider);
    const std::optional<Truck> trailer = form.read(editorTrailerProvider);
    const std::optional<QString> typedTruckPlate = form.read(editorTruckPlateProvider);
    const std::optional<QString> typedTrailerPlate = form.read(editorTrailerPlateProvider);
    const QList<ActivityFormRow> rows = editorScreen.routeRows();
    if (pickedOrTypedPlate(truck, typedTruckPlate).isEmpty()) {
        editorScreen.showMessage(workOrderSharedTexts::plateRequired.pick(language), true);
        co_return std::nullopt;
    }

    TripEditorValidatorContext validatorContext;
    validatorContext.signedInUserId = context.signedInUserId;
    validatorContext.language = language;
    validatorContext.mounted = mounted;
    // The callbacks share ownership of the screen, so they can still show a message after an
    // await.
    const std::shared_ptr<TripEditorActionScreen> shownOn = context.services;
    validatorContext.showMessage = [shownOn](const QString& text, bool error) { shownOn->showMessage(text, error); };
    validatorContext.incompleteActivitiesDialog = [shownOn](QList<IncompleteActivity> activities) {
        return shownOn->confirmIncompleteActivities(std::move(activities));
    };
    TripEditorValidator validator(form, context.repository, validatorContext, context.save);
    const TripValidationResult checked = validator.validateVehicle(truck, rows, typedTruckPlate, true, editorScreen.stopPlanIssueCodes());
    if (checked.error) {
        editorScreen.showMessage(*checked.error, true);
        co_return std::nullopt;
    }
    if (!co_await gates.prepareArrivalNotificationSettings())
        co_return std::nullopt;
    if (!co_await gates.validateArrivalGeofenceSettings())
        co_return std::nullopt;
    if (!checked.incompleteActivities.isEmpty()) {
        // Three outcomes: with nothing complete the incomplete activities are listed and the run
        // ends; with 2 complete and 1 incomplete the user is asked first; with neither kind the
        // check after this block stops the run.
        if (checked.activities.isEmpty()) {
            QStringList lines;
            for (const IncompleteActivity& activity : checked.incompleteActivities)
                lines.append(incompleteActivityLine(activity, language));
            editorScreen.showMessage(workOrderSharedTexts::completeFollowing.pick(language) + lines.join(u'\n'), true);
            co_return std::nullopt;
        }
        if (!co_await validator.confirmIncompleteActivities(checked.incompleteActivities))
            co_return std::nullopt;
    }
    if (checked.activities.isEmpty()) {
        editorScreen.showMessage(workOrderSharedTexts::addCompleteActivity.pick(language), true);
        co_return std::nullopt;
    }
    const QList<Goods> goods = form.read(editorGoodsProvider);
    if (!co_await editorScreen.confirmGoodsAssignment(checked.activities, goods, {}))
        co_return std::nullopt;
    // The last point at which a closed editor ends the run. From here the save goes on without it,
    // and `alive` and `mounted` guard single steps.
    if (!mounted())
        co_return std::nullopt;

    // The try block below has no early return and catches everything, so closeProgress is reached
    // on every path from here.
    pdfScreen.showProgress();
    bool saved = false;
    std::exception_ptr failure;
    std::optional<Trip> result;
    try {
        // When a new PDF is certain, the service starts loading now and runs alongside the save.
        // If that load fails, the exception surfaces at the co_await further down, after the work
        // order is saved.
        std::optional<QCoro::Task<WorkOrderPdfService>> serviceLoad;
        if (options.regeneratePdf)
            serviceLoad.emplace(pdfScreen.pdfService());
        WorkOrderSaveRequest request;
        request.rows = checked.activities;
        request.activityFormRowsJson = partlyFilledRowsToKeep(checked, rows);
        request.loadedTrip = editor.keptTrip;
        request.editedTripId = editor.tripId;
        request.tripNumber = editor.tripNumberText;
        request.truckId = resolveTruckId(editor.keptTrip, truck, typedTruckPlate.value_or(QString()).trimmed());
        request.truckPlate = pickedOrTypedPlate(truck, typedTruckPlate);
        request.trailerId = resolveTrailerId(editor.keptTrip, trailer, typedTrailerPlate.value_or(QString()).trimmed());
        // Unlike the truck, a picked trailer with a blank plate falls back to the typed one:
        // picked " " and typed "T 55" give "T 55".
        request.trailerPlate = trailer && !trailer->plateNumber.trimmed().isEmpty() ? trailer->plateNumber.trimmed()
                                                                                    : typedTrailerPlate.value_or(QString()).trimmed();
        // Linking the PDF changes the record once more, so the lists are brought up to date
        // further down instead.
        request.skipListRefresh = true;
        Trip trip = co_await validator.saveWorkOrderFromEditor(editor.formValues(), std::move(request));
        // Set as soon as the save returns: a later failure then gets the other error text and
        // still refreshes the views.
        saved = true;
        if (alive)
            editor.applySavedTrip(trip);
        trip = co_await attachImportedDocumentAfterSave(context, trip);
        if (alive)
            editor.captureBaseline();
        afterSave.startRoutePriceHistory(trip);
        // An existing PDF is kept as it is and not opened. Without one, a PDF is generated even
        // though regeneratePdf is off, and the service is loaded only then.
        if (!options.regeneratePdf && trip.pdfUrl && !trip.pdfUrl->isEmpty()) {
            result = trip;
        } else {
            if (!serviceLoad)
                serviceLoad.emplace(pdfScreen.pdfService());
            WorkOrderPdfService service = co_await std::move(*serviceLoad);
            const std::optional<Customer> customer = form.read(editorCustomerProvider);
            const std::optional<Worker> driver = form.read(editorDriverProvider);
            const PricingConfiguration pricing = trip.pricingConfiguration.value_or(defaultWorkOrderPricing());
            const std::optional<StoredWorkOrderPdf> stored = co_await service.generateAndStore(customer, driver, pricing, trip, truck);
            // The work order stays saved here; `result` remains empty and no failure is recorded,
            // so the views are still refreshed at the end.
            if (!stored) {
                if (mounted())
                    editorScreen.showMessage(workOrderSharedTexts::workOrderPdfMissing.pick(language), true);
            } else {
                // The link's own answer: its updated_at is the one the next save is checked against.
                if (alive) {
                    editor.applySavedTrip(stored->trip);
                    editor.captureBaseline();
                }
                afterSave.replaceInLoadedLists(stored->trip);
                result = stored->trip;
                if (options.openPdf) {
                    const bool opened = co_await pdfScreen.openPdf(stored->reference);
                    if (opened && mounted() && !validator.carrierHistoryWarningShown())
                        editorScreen.showMessage(pdfSavedMessage(stored->trip.tripNumber, language), false);
                }
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    pdfScreen.closeProgress();
    if (failure) {
        // Rethrown to choose the message by type; the two specific handlers must stay ahead of the
        // catch-all.
        try {
            std::rethrow_exception(failure);
        } catch (const DuplicateTripNumberError&) {
            // The save has told the user already.
        } catch (const CompanyProfileUnavailable&) {
            // Raised by the rendering, which comes after the save, so the work order itself has
            // been stored.
            if (mounted())
                editorScreen.showMessage(kCompanyProfileNotLoaded.pick(language), true);
        } catch (...) {
            if (mounted())
                editorScreen.showMessage(saved ? pdfSaveErrorMessage(failureText(std::current_exception()), language)
                                              : workOrderSaveErrorMessage(failure, language),
                    true);
        }
        // The stored work order has changed even though the run failed, so the views must not keep
        // showing the old one.
        if (saved)
            pdfScreen.refreshWorkOrderViews();
        co_return std::nullopt;
    }
    pdfScreen.refreshWorkOrderViews();
    co_return result;
}

} // namespace quorvane
