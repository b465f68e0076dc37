#pragma once

// The editor's Save action and its two driver actions ("Send to Driver", "Copy instructions to
// driver") over the form model: the checks in their order, the one save, the hand-over of the
// saved work order to the editor, the imported document attached once, and what each action does
// afterwards. The screen, dialogs, route legs, tariff price, notification checks, goods question,
// driver route and instructions are other features'; they enter through TripEditorActionHooks,
// whose defaults let the action go on.

#include "core/runtime/AppErrors.h"
#include "core/runtime/TextPair.h"
#include "domain/catalogue/FleetRecords.h"
#include "domain/catalogue/WorkOrderRecords.h"
#include "work_orders/editor/ImportedDocumentAttacher.h"
#include "work_orders/editor/TripEditorValidator.h"
#include "work_orders/editor/WorkOrderSave.h"
#include "work_orders/records/ActivityFormRow.h"

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>
#include <QTime>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class Clock;
class TripEditorState;
class TripsRepository;

// The fleet vehicle id to save: the picked vehicle's, else the loaded work order's when the typed
// plate still names its plate, else none.
std::optional<QString> resolveTruckId(const std::optional<Trip>& loaded, const std::optional<Truck>& picked, const QString& typedPlate);
std::optional<QString> resolveTrailerId(const std::optional<Trip>& loaded, const std::optional<Truck>& picked, const QString& typedPlate);

class TripEditorActions;

struct TripEditorActionHooks {
    // Waits for a tariff price being worked out; false stops the action (it says why itself).
    std::function<QCoro::Task<bool>()> awaitBaumitPriceBeforeSave = []() -> QCoro::Task<bool> { co_return true; };
    // Commits the field being edited.
    std::function<void()> releaseFocus = [] {};
    // Whether a route leg is being recalculated.
    std::function<bool()> routeLegBusy = [] { return false; };
    // The route draft's rows and the codes of open stop-plan issues of a document import.
    std::function<QList<ActivityFormRow>()> routeRows = [] { return QList<ActivityFormRow>(); };
    std::function<QStringList()> stopPlanIssueCodes = [] { return QStringList(); };
    // The two notification checks; false stops (they show their own messages).
    std::function<QCoro::Task<bool>()> prepareArrivalNotificationSettings = []() -> QCoro::Task<bool> { co_return true; };
    std::function<QCoro::Task<bool>()> validateArrivalGeofenceSettings = []() -> QCoro::Task<bool> { co_return true; };
    // Whether goods not assigned to any stop may be saved so (ids the rows carry are ignored).
    std::function<QCoro::Task<bool>(QList<TripActivity>, QList<Goods>, QSet<QString>)> confirmGoodsAssignment =
        [](QList<TripActivity>, QList<Goods>, QSet<QString>) -> QCoro::Task<bool> { co_return true; };
    // The "Save anyway" question about partly filled stops.
    std::function<QCoro::Task<bool>(QList<IncompleteActivity>)> confirmIncompleteActivities =
        [](QList<IncompleteActivity>) -> QCoro::Task<bool> { co_return true; };
    // Stores the imported document for the work-order number; its address or none.
    ImportedDocumentAttacher::Upload uploadWorkOrderPdf = [](QString, QByteArray) -> QCoro::Task<std::optional<QString>> {
        co_return std::nullopt;
    };
    // Puts a work order changed after the save into the loaded lists.
    std::function<void(const Trip&)> replaceInLoadedLists = [](const Trip&) {};
    // Records the route price in the background.
    std::function<void(const Trip&)> startRoutePriceHistory = [](const Trip&) {};
    // A 4-second message, as an error or plain.
    std::function<void(const QString& text, bool error)> showMessage = [](const QString&, bool) {};
    // Back in the router, or to "/transport/work-orders" when there is nothing to go back to.
    std::function<void()> leaveEditor = [] {};
    // Publishes the saved route to the driver's app; false with the route error's text, if any.
    std::function<QCoro::Task<bool>(QString notice, QString tripId, QString workerId)> publishDriverRoute =
        [](QString, QString, QString) -> QCoro::Task<bool> { co_return false; };
    std::function<std::optional<QString>()> routePublishErrorText = [] { return std::optional<QString>(); };
    // Prepares the driver instructions; an updated work order when they changed it.
    std::function<QCoro::Task<std::optional<Trip>>(Trip)> runDriverInstructions =
        [](Trip) -> QCoro::Task<std::optional<Trip>> { co_return std::nullopt; };
    // The save with the transport-order PDF: its checks, the save, the PDF stored and opened. The
    // default refuses, so that nothing claims a PDF that was never made.
    std::function<QCoro::Task<void>(TripEditorActions&)> saveWorkOrderWithPdf = [](TripEditorActions&) -> QCoro::Task<void> {
        throw StateError(QStringLiteral("Work-order PDFs are not available"));
        co_return;
    };
    // Opens the invoice editor for a new outgoing invoice of this one (unsaved) work order; throws
    // when no invoice editor is there.
    std::function<void(const Trip&)> openInvoiceEditor = [](const Trip&) {
        throw StateError(QStringLiteral("The invoice editor is not available"));
    };
    // The steps of the save itself that other features own.
    WorkOrderSaveHooks save;
};

struct TripEditorActionContext {
    TripEditorState& editor;
    TripsRepository& repository;
    Clock& clock;
    QString signedInUserId;
    Language language = Language::english;
    TripEditorActionHooks hooks;
};

// The editor's save actions, each through a TripEditorValidator of its own. The object must
// outlive the task of the action it runs.
class TripEditorActions {
public:
    explicit TripEditorActions(TripEditorActionContext context) : m_context(std::move(context)) {}

    // The Save action: refused while a route leg is busy, otherwise performSave under the editor's
    // saving flag.
    QCoro::Task<void> save();
    QCoro::Task<void> performSave();
    // "Send to Driver" (true) or "Copy instructions to driver" (false): saveForDriver under the
    // saving flag.
    QCoro::Task<void> runSaveFlow(bool sendToDriverApp);
    QCoro::Task<void> saveForDriver(bool sendToDriverApp);
    // "Generate PDF": the save with the PDF under the saving flag.
    QCoro::Task<void> saveAndGeneratePdf();
    // "Generate Invoice": the price settled, the form checked for invoicing and the invoice editor
    // opened with the work order as typed. Nothing is saved.
    QCoro::Task<void> createInvoiceFromTrip();

    TripEditorActionContext& context() { return m_context; }

private:
    TripEditorActionContext m_context;
};

// The pending imported document of the editor stored once and linked as the saved work order's
// PDF; the saved work order unchanged when there is none.
QCoro::Task<Trip> attachImportedDocumentAfterSave(TripEditorActionContext& context, Trip saved);

inline constexpr TextPair kFinishRouteBeforeSaving{"Finish recalculating the route or discard pending route edits before saving.",
    "Изчакайте преизчисляването на маршрута или отхвърлете чакащите промени преди запис."};

} // namespace quorvane
