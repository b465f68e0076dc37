#pragma once

// How the work-order editor starts: adding (a new form over the forwarder default, then the
// company's default comment without counting as a change), importing (the queued document
// applied over a prepared form) or editing (loadTrip: the saved work order read fresh and written
// into every field), and Retry after a failed load. Every asynchronous step checks the editor's
// load generation, so an overtaken load or a closed editor writes nothing.

#include "core/runtime/TextPair.h"
#include "domain/catalogue/WorkOrderRecords.h"
#include "work_orders/editor/LoadedWorkOrder.h"
#include "work_orders/editor/TripEditorForm.h"

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class ForwarderDefaultNotifier;
class ProviderContainer;
class RouteDraftController;
class TripsRepository;

inline constexpr TextPair kWorkOrderCouldNotBeLoaded{"Work order could not be loaded", "Заявката не може да бъде заредена"};
inline constexpr TextPair kPreparingImportedDocument{"Preparing the imported document.", "Подготвяне на импортирания документ."};
inline constexpr TextPair kOpeningWorkOrder{"Opening work order…", "Отваряне на заявката…"};
inline constexpr TextPair kErrorLoadingWorkOrder{"Error loading work order: ", "Грешка при зареждане на заявката: "};
// A read document that could not be written into the form; what was written stays.
inline constexpr TextPair kImportApplyFailed{"Failed to apply OCR data. Please try again.",
    "OCR данните не могат да бъдат приложени. Опитайте отново."};

// What the start reads and calls beside the form. By default the account's comment templates,
// recent records and forwarder default; the editor page adds its route legs, saved plan, import
// and messages in a subclass.
class TripEditorStartServices {
public:
    // `lookups`: where the parties, vehicles and contacts of a loaded work order are read from.
    TripEditorStartServices(ProviderContainer& account, std::shared_ptr<LoadedRecordLookups> lookups);
    virtual ~TripEditorStartServices() = default;

    // A 4-second error message.
    virtual void showError(const QString& text) = 0;
    // Drops the route legs of an earlier work order; an editor without route legs has none.
    virtual void resetRouteLegs() {}
    // Restores the saved route plan of the loaded work order (and ends the pending restore); an
    // editor without route plans keeps the stops as loaded.
    virtual QCoro::Task<void> restoreSavedPlan(Trip trip);
    // Fills the prepared form from the extracted document of an import (the document
    // extraction's applier) as application `run` of the editor's applier; throws when it cannot.
    // False: nothing was applied (the editor applies no imports, or the run was overtaken).
    virtual QCoro::Task<bool> applyImport(int run);
    // The company's default comment template (none on any failure).
    virtual QCoro::Task<std::optional<CommentTemplate>> loadDefaultComment();
    // Counts one use of the template through the company's templates.
    virtual QCoro::Task<void> recordTemplateUse(QString templateId);
    // Remembers the opened work order among the account's recent records.
    virtual void rememberRecent(const QString& tripId);
    // The device's forwarder default of new work orders.
    virtual ForwarderDefaultNotifier& forwarderDefault();
    const std::shared_ptr<LoadedRecordLookups>& lookups() const { return m_lookups; }

protected:
    ProviderContainer& account() const { return m_account; }

private:
    ProviderContainer& m_account;
    std::shared_ptr<LoadedRecordLookups> m_lookups;
};

class TripEditorStart {
public:
    // `draft` may be null (no route draft: the stops are not loaded into one).
    TripEditorStart(TripEditorState& editor, TripsRepository& repository, RouteDraftController* draft, Language language,
        std::unique_ptr<TripEditorStartServices> services);

    // The three ways of the first frame.
    QCoro::Task<void> startAdding();
    QCoro::Task<void> startImporting(QueuedDocumentImport document);
    QCoro::Task<bool> startEditing(QString tripId);
    // The extracted work order into the form: importApplied once it went in, the busy flag
    // cleared at the end either way.
    QCoro::Task<bool> applyExtractedWorkOrder();
    // A document queued for import, applied while its file is still among the selected ones.
    QCoro::Task<bool> applyQueuedDocumentImport(QueuedDocumentImport document, QString sourcePath);
    // The failed load again, without remembering the work order among the recent records.
    QCoro::Task<bool> retry();

    // Reads the work order (fresh, so that its revision is the one the save expects) and fills the
    // form; true when this load applied it completely, false when it failed or was overtaken.
    QCoro::Task<bool> loadTrip(QString tripId);
    // The company's default comment into an untouched new form, taking the baseline again so that
    // it is no change.
    QCoro::Task<void> applyDefaultCommentIfPristine();

private:
    QCoro::Task<bool> loadSteps(QString tripId, int generation);
    QCoro::Task<bool> finishEditing(QString tripId, bool remember);
    QCoro::Task<std::optional<CommentTemplate>> defaultComment();
    QCoro::Task<void> recordUse(QString templateId);
    QCoro::Task<bool> prepareForm();

    TripEditorState& m_editor;
    TripsRepository& m_repository;
    RouteDraftController* m_draft;
    Language m_language;
    std::unique_ptr<TripEditorStartServices> m_services;
};

} // namespace quorvane
