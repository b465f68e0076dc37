/*
 * Opens the work-order editor in one of three ways: blank, filled from a read document, or loaded
 * from a stored work order. Adding and importing prepare the form first and offer it a default
 * comment; editing and its retry go through finishEditing, loadTrip and loadSteps. Waiting steps
 * take a ticket beforehand and test it afterwards, because the editor can be gone by then, and a
 * load generation tells an overtaken load to stop. The unsaved-changes baseline is taken at a
 * different moment in each way, which decides what later counts as a change.
 */
#include "work_orders/editor/TripEditorStart.h"

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/FailureText.h"
#include "domain/home/HomeDashboardProviders.h"
#include "work_orders/api/TripsRepository.h"
#include "work_orders/api/WorkOrderProviders.h"
#include "work_orders/comments/CommentTemplateController.h"
#include "work_orders/editor/ForwarderDefaultForm.h"
#include "work_orders/editor/TripEditorOperations.h"
#include "work_orders/records/TripDerivedValues.h"
#include "work_orders/api/RouteDraftController.h"

#include <QDebug>
#include <QUuid>

namespace quorvane {

namespace {

QString freshStopId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QList<QList<LatLng>> legPositions(const QList<QList<QList<double>>>& legs)
{
    QList<QList<LatLng>> out;
    out.reserve(legs.size());
    for (const auto& leg : legs) {
        QList<LatLng> points;
        points.reserve(leg.size());
        for (const auto& point : leg) {
            // A point with fewer than two numbers is skipped and numbers after the second are
            // ignored. A leg left without points still yields an empty list, so leg 2 stays at
            // index 2.
            if (point.size() >= 2)
                points.append(LatLng{point[0], point[1]});
        }
        out.append(points);
    }
    return out;
}

// The pricing of a loaded work order: its block (or the default) with the record's forwarder
// values, recalculated.
PricingConfiguration loadedPricing(const Trip& trip)
{
    const std::optional<PricingConfiguration>& block = trip.pricingConfiguration;
    PricingConfiguration base = block.value_or(PricingConfiguration::jsonDefaults());
    // Either source is enough to make this a forwarder order; a false in the record does not
    // override a true in the block.
    base.isForwarder = trip.isForwarder || (block && block->isForwarder);
    base.supplierOrderNumber = trip.supplierOrderNumber ? trip.supplierOrderNumber : (block ? block->supplierOrderNumber : std::nullopt);
    // Presence decides, not size: a record price of 0 stays 0 even if the block says 120, and the
    // 120 is used only when the record has none.
    base.supplierPrice = trip.supplierPrice.value_or(block ? block->supplierPrice : 0.0);
    // Client price and profit come from the work order and replace the block's figures before the
    // recalculation, which therefore sees the merged values.
    base.clientPrice = tripCarrierCost(trip);
    base.profit = tripProfit(trip);
    return pricingRecalculated(base);
}

} // namespace

TripEditorStartServices::TripEditorStartServices(ProviderContainer& account, std::shared_ptr<LoadedRecordLookups> lookups)
    : m_account(account), m_lookups(std::move(lookups))
{
}

QCoro::Task<void> TripEditorStartServices::restoreSavedPlan(Trip)
{
    // Finishes at once, so loadSteps goes straight on to lower the pending flag.
    co_return;
}

QCoro::Task<bool> TripEditorStartServices::applyImport(int)
{
    // Reports that nothing was applied, which leaves importApplied as it was.
    co_return false;
}

QCoro::Task<std::optional<CommentTemplate>> TripEditorStartServices::loadDefaultComment()
{
    co_return co_await loadDefaultWorkOrderComment(m_account);
}

QCoro::Task<void> TripEditorStartServices::recordTemplateUse(QString templateId)
{
    CommentTemplateController& controller = m_account.read(commentTemplateControllerProvider);
    co_await controller.recordCommentTemplateUsageQuietly(templateId);
}

void TripEditorStartServices::rememberRecent(const QString& tripId)
{
    rememberRecentRecord(m_account, HomeRecordType::workOrder, tripId);
}

ForwarderDefaultNotifier& TripEditorStartServices::forwarderDefault()
{
    return m_account.read(forwarderDefaultProvider);
}

TripEditorStart::TripEditorStart(TripEditorState& editor, TripsRepository& repository, RouteDraftController* draft,
    Language language, std::unique_ptr<TripEditorStartServices> services)
    : m_editor(editor), m_repository(repository), m_draft(draft), m_language(language), m_services(std::move(services))
{
}

QCoro::Task<std::optional<CommentTemplate>> TripEditorStart::defaultComment()
{
    auto loading = m_services->loadDefaultComment();
    co_return co_await std::move(loading);
}

QCoro::Task<void> TripEditorStart::recordUse(QString templateId)
{
    // Standard exceptions end here, so a failed count cannot disturb the form that already holds
    // the comment.
    try {
        co_await m_services->recordTemplateUse(templateId);
    } catch (const std::exception& error) {
        // A lost count is not worth a message.
        qDebug().noquote() << u"Comment template usage was not recorded: "_qs + QString::fromUtf8(error.what());
    }
}

QCoro::Task<bool> TripEditorStart::prepareForm()
{
    co_return co_await prepareNewWorkOrderForm(m_editor, m_services->forwarderDefault());
}

QCoro::Task<void> TripEditorStart::startAdding()
{
    const AsyncGuard::Ticket alive = m_editor.ticket();
    // The form is prepared before the ticket is tested; a false result or a vanished editor ends
    // the start with no baseline taken.
    if (!co_await prepareForm() || !alive)
        co_return;
    // This has to come before the default comment, which is only inserted when a baseline exists
    // and initializing is over.
    m_editor.markPristine();
    auto applying = applyDefaultCommentIfPristine();
    co_await std::move(applying);
}

QCoro::Task<void> TripEditorStart::startImporting(QueuedDocumentImport document)
{
    const AsyncGuard::Ticket alive = m_editor.ticket();
    ProviderContainer& c = m_editor.container();
    m_editor.pendingImport = std::move(document);
    m_editor.setLoadingStage(kPreparingImportedDocument.pick(m_language), kOpeningWorkOrder.pick(m_language));
    c.set(importInProgressProvider, true);
    if (!co_await prepareForm() || !alive) {
        // This exit never reaches applyExtractedWorkOrder, which otherwise lowers the flag, so it
        // is lowered here while the editor still exists.
        if (alive)
            c.set(importInProgressProvider, false);
        co_return;
    }
    // Read after the preparation, so that a load begun while the default comment is fetched is
    // noticed below.
    const int generation = m_editor.loadGeneration();
    // The default comment goes into the blank comment of the prepared form before the import fills it.
    if (!storedText(c.read(editorCommentsProvider))) {
        const std::optional<CommentTemplate> comment = co_await defaultComment();
        if (!alive || !m_editor.isCurrentLoad(generation)) {
            if (alive)
                c.set(importInProgressProvider, false);
            co_return;
        }
        // The comment is tested again because it may have been filled during the wait, and that
        // text must win over the template.
        if (comment && !storedText(c.read(editorCommentsProvider))) {
            c.set(editorCommentsProvider, std::optional<QString>(comment->content));
            // The count runs beside the import instead of delaying it. The id is copied into the
            // task because the local template ends with its block.
            startOwnedTask(m_editor.ticket(), u"commentTemplateUsage"_qs, [this, id = comment->id] { return recordUse(id); });
        }
    }
    // The baseline is taken before the import, so what the document changes in the snapshot counts
    // as unsaved. Passing false keeps the editor initializing until the import has ended.
    if (m_editor.mounted())
        m_editor.markPristine(false);
    co_await applyExtractedWorkOrder();
    if (!alive)
        co_return;
    // Reached after a failed import too, since applyExtractedWorkOrder reports failures itself:
    // the editor then opens with the prepared form.
    m_editor.isInitializing = false;
    m_editor.setLoadingStage(std::nullopt, QString());
}

QCoro::Task<bool> TripEditorStart::applyExtractedWorkOrder()
{
    const AsyncGuard::Ticket alive = m_editor.ticket();
    ProviderContainer& c = m_editor.container();
    // Raised here as well because applyQueuedDocumentImport comes in directly, without passing
    // through startImporting.
    c.set(importInProgressProvider, true);
    std::exception_ptr failure;
    bool applied = false;
    try {
        const int run = m_editor.importApplier.beginApplication();
        applied = co_await m_services->applyImport(run);
    } catch (...) {
        // The exception is kept rather than handled here, so that success and failure share the
        // steps below and the flag is lowered before any message appears.
        failure = std::current_exception();
    }
    if (!alive)
        co_return false;
    if (applied)
        m_editor.importApplied = true;
    c.set(importInProgressProvider, false);
    // The editor can outlive its screen: the flag is lowered in either case, but the message needs
    // a mounted screen.
    if (failure && m_editor.mounted()) {
        qWarning().noquote() << "Applying an extracted work order failed:" << failureText(failure);
        m_services->showError(kImportApplyFailed.pick(m_language));
    }
    m_editor.requestRebuild();
    co_return applied;
}

QCoro::Task<bool> TripEditorStart::applyQueuedDocumentImport(QueuedDocumentImport document, QString sourcePath)
{
    // A document whose file has left the selection is turned away before it can replace the
    // pending import or the primary file.
    if (!m_editor.selectedFiles.contains(sourcePath))
        co_return false;
    m_editor.pendingImport = std::move(document);
    m_editor.primaryFile = sourcePath;
    co_return co_await applyExtractedWorkOrder();
}

QCoro::Task<bool> TripEditorStart::startEditing(QString tripId)
{
    return finishEditing(std::move(tripId), true);
}

QCoro::Task<bool> TripEditorStart::retry()
{
    // Puts the editor back into its loading condition: the old failure text goes, and without a
    // baseline nothing is compared until the new load succeeds.
    m_editor.isInitializing = true;
    m_editor.loadFailureText.reset();
    m_editor.baselineSnapshot.reset();
    m_editor.setLoadingStage(m_editor.loadingStageDetail, m_editor.loadingStageTitle);
    return finishEditing(m_editor.tripId.value_or(QString()), false);
}

QCoro::Task<bool> TripEditorStart::finishEditing(QString tripId, bool remember)
{
    const AsyncGuard::Ticket alive = m_editor.ticket();
    // A QCoro task starts running when it is called, so loadTrip has passed beginLoad by the time
    // it returns here. If the generation was 3, the next line reads 4; reading it before the call
    // would make this load look overtaken.
    QCoro::Task<bool> loading = loadTrip(tripId);
    // The load has begun: a newer one that overtakes it answers for the form.
    const int generation = m_editor.loadGeneration();
    const bool loaded = co_await std::move(loading);
    // An overtaken load leaves the baseline, the stage and the failure text alone, because they
    // now belong to the newer load.
    if (!alive || !m_editor.isCurrentLoad(generation))
        co_return false;
    if (loaded) {
        if (remember)
            m_services->rememberRecent(tripId);
        m_editor.markPristine();
    } else {
        m_editor.isInitializing = false;
        // loadTrip sets the message when a step threw; the general text covers a load that
        // returned false without one.
        m_editor.loadFailureText = m_editor.loadErrorMessage.value_or(kWorkOrderCouldNotBeLoaded.pick(m_language));
        m_editor.setLoadingStage(std::nullopt, QString());
    }
    co_return loaded;
}

QCoro::Task<bool> TripEditorStart::loadTrip(QString tripId)
{
    const AsyncGuard::Ticket alive = m_editor.ticket();
    const int generation = m_editor.beginLoad();
    m_editor.loadErrorMessage.reset();
    std::exception_ptr failure;
    bool loaded = false;
    try {
        loaded = co_await loadSteps(tripId, generation);
    } catch (...) {
        failure = std::current_exception();
    }
    // Only the current load may report: a late failure of an overtaken one would otherwise put its
    // error over the newer form.
    if (failure && alive && m_editor.isCurrentLoad(generation)) {
        m_editor.loadErrorMessage = kErrorLoadingWorkOrder.pick(m_language) + failureText(failure);
        m_services->showError(*m_editor.loadErrorMessage);
    }
    co_return loaded && !failure;
}

QCoro::Task<bool> TripEditorStart::loadSteps(QString tripId, int generation)
{
    const AsyncGuard::Ticket alive = m_editor.ticket();
    // The ticket is tested first, since isCurrentLoad reads the editor and must not be called once
    // that is gone. Each wait below is followed by this check before the form is written again.
    const auto current = [&] { return alive && m_editor.isCurrentLoad(generation); };
    ProviderContainer& c = m_editor.container();
    m_editor.resetForm();
    // Raised before the first wait and lowered only after the saved plan is restored, so the route
    // rows put in meanwhile are written while it is set.
    c.set(routeRecalculationPendingProvider, true);
    m_services->resetRouteLegs();
    c.set(editorLoadedForEditProvider, true);

    // Read fresh: a copy from the by-id cache could be older than the row, and its revision would
    // fail the save's check.
    const std::optional<Trip> found = co_await m_repository.fetchTrip(tripId, true);
    if (!current())
        co_return false;
    // Throwing sends a missing work order through loadTrip's handler, so it gets a message like
    // other load failures.
    if (!found)
        throw StateError(u"Trip not found"_qs);
    const Trip trip = *found;
    m_editor.applySavedTrip(trip);
    m_editor.tripNumberText = trip.tripNumber;

    // The editor can run without a route draft; the rows are then skipped and the rest of the work
    // order still loads.
    if (m_draft) {
        const RestoredRoute route = restoreFromSavedStops(trip.activities, trip.activityFormRows, freshStopId);
        m_draft->restoreFromSavedStops(route.rows, route.routeUsable, route.markers, legPositions(route.legs));
    }

    const PricingConfiguration pricing = loadedPricing(trip);
    c.set(editorPricingProvider, pricing);
    // Taken from the merged pricing, not from the record, so these two form values agree with the
    // pricing block even where only the block held them.
    c.set(editorIsForwarderProvider, pricing.isForwarder);
    c.set(editorSupplierOrderNumberProvider, pricing.supplierOrderNumber);
    c.set(editorCommentsProvider, storedText(trip.additionalComments));
    // Absent or empty goods write nothing and leave the list as the reset left it.
    if (trip.goods && !trip.goods->isEmpty())
        c.set(editorGoodsProvider, *trip.goods);
    c.set(editorArrivalNotificationsProvider, trip.arrivalGeofenceSettings.value_or(TripArrivalGeofenceSettings::jsonDefaults()));
    c.set(editorPredictiveEtaProvider, trip.predictiveEtaSettings.value_or(TripPredictiveEtaSettings::jsonDefaults()));

    // Done before the next wait, so picks from another work order are gone and the stored plates
    // and driver name are in place while the parties are still loading.
    syncVehicleFieldsWithTrip(m_editor, trip);

    auto parties = applyLoadedPartiesAndTerms(m_editor, trip, generation, m_services->lookups());
    co_await std::move(parties);
    if (!current())
        co_return false;
    co_await m_services->restoreSavedPlan(trip);
    if (!current())
        co_return false;
    c.set(routeRecalculationPendingProvider, false);
    // The stop texts are built from the draft's rows, so this follows both the rows and the saved
    // plan.
    m_editor.rebuildStopFieldControllers();
    co_return true;
}

QCoro::Task<void> TripEditorStart::applyDefaultCommentIfPristine()
{
    const AsyncGuard::Ticket alive = m_editor.ticket();
    const std::optional<CommentTemplate> comment = co_await defaultComment();
    // Besides a missing template, a form still initializing or without a baseline is left alone,
    // as there is nothing to prove it untouched.
    if (!alive || !m_editor.mounted() || !comment || m_editor.isInitializing || !m_editor.baselineSnapshot)
        co_return;
    ProviderContainer& c = m_editor.container();
    // Any edit made during the wait makes the snapshot differ from the baseline, and the template
    // then stays out.
    if (m_editor.buildDraftSnapshot() != *m_editor.baselineSnapshot || storedText(c.read(editorCommentsProvider)))
        co_return;
    c.set(editorCommentsProvider, std::optional<QString>(comment->content));
    // Taking the baseline again makes the inserted comment part of the untouched form; otherwise
    // leaving at once could count it as an unsaved change.
    m_editor.captureBaseline();
    startOwnedTask(m_editor.ticket(), u"commentTemplateUsage"_qs, [this, id = comment->id] { return recordUse(id); });
}

} // namespace quorvane
