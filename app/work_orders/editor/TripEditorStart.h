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

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class ForwarderDefaultNotifier;
class RouteDraftController;
class TripsRepository;

inline constexpr TextPair kWorkOrderCouldNotBeLoaded{"Work order could not be loaded", "Заявката не може да бъде заредена"};
inline constexpr TextPair kPreparingImportedDocument{"Preparing the imported document.", "Подготвяне на импортирания документ."};
inline constexpr TextPair kOpeningWorkOrder{"Opening work order…", "Отваряне на заявката…"};
inline constexpr TextPair kErrorLoadingWorkOrder{"Error loading work order: ", "Грешка при зареждане на заявката: "};

struct TripEditorStartHooks {
    // Drops the route legs of an earlier work order.
    std::function<void()> resetRouteLegs = [] {};
    // Restores the saved route plan of the loaded work order (and ends the pending restore).
    std::function<QCoro::Task<void>(Trip)> restoreSavedPlan;
    // A 4-second error message.
    std::function<void(const QString&)> showError = [](const QString&) {};
    // The default comment template; empty: the company's own (none on any failure).
    std::function<QCoro::Task<std::optional<CommentTemplate>>()> loadDefaultComment;
    // Counts one use of the template; empty: through the company's templates.
    std::function<QCoro::Task<void>(QString templateId)> recordTemplateUse;
    // Fills the prepared form from the extracted document of an import (the document extraction's
    // applier); throws when it cannot. Empty: nothing is applied.
    std::function<QCoro::Task<void>(int generation)> applyImport;
    // Remembers the opened work order among the recent records; empty: the account's list.
    std::function<void(const QString& tripId)> rememberRecent;
    // The device's forwarder default of new work orders; empty: the account's.
    std::function<ForwarderDefaultNotifier&()> forwarderDefault;
    // Where the parties, vehicles and contacts of a loaded work order are read from.
    LoadedRecordLookups lookups;
};

class TripEditorStart {
public:
    // `draft` may be null (no route draft: the stops are not loaded into one).
    TripEditorStart(TripEditorState& editor, TripsRepository& repository, RouteDraftController* draft, Language language,
        TripEditorStartHooks hooks = {});

    // The three ways of the first frame.
    QCoro::Task<void> startAdding();
    QCoro::Task<void> startImporting(PendingImport document);
    QCoro::Task<bool> startEditing(QString tripId);
    // The extracted work order into the form: importApplied once it went in, the busy flag
    // cleared at the end either way.
    QCoro::Task<bool> applyExtractedWorkOrder();
    // A document queued for import, applied while its file is still among the selected ones.
    QCoro::Task<bool> applyQueuedDocumentImport(PendingImport document, QString sourcePath);
    // The failed load again, without remembering the work order among the recent records.
    QCoro::Task<bool> retry();

    // Reads the work order (fresh, so that its revision is the one the save expects) and fills the
    // form; true when this load applied it completely, false when it failed or was overtaken.
    QCoro::Task<bool> loadTrip(QString tripId);
    // The company's default comment into an untouched new form, taking the baseline again so that
    // it is no change.
    QCoro::Task<void> applyDefaultCommentIfPristine();
    // What the comments section runs after its first frame for a work order that is not being
    // edited: the default comment into a blank comment, without a new baseline. Never fails.
    QCoro::Task<void> applyDefaultWorkOrderComment();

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
    TripEditorStartHooks m_hooks;
};

} // namespace quorvane
