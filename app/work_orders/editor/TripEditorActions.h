#pragma once

// The editor's Save action and its two driver actions ("Send to Driver", "Copy instructions to
// driver") over the form model: the checks in their order, the one save, the hand-over of the
// saved work order to the editor, the imported document attached once, and what each action does
// afterwards. The screen, dialogs, route legs, tariff price, notification checks, goods question,
// driver route and instructions are other features'; they enter through the parts of the
// screen's TripEditorActionServices.

#include "core/runtime/AppErrors.h"
#include "core/runtime/TextPair.h"
#include "domain/catalogue/FleetRecords.h"
#include "domain/catalogue/WorkOrderRecords.h"
#include "work_orders/editor/ImportedDocumentAttacher.h"
#include "work_orders/editor/TripEditorValidator.h"
#include "work_orders/editor/WorkOrderSave.h"
#include "work_orders/api/ActivityFormRow.h"

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>
#include <QTime>

#include <functional>
#include <memory>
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

// The screen's part of the editor's actions, cut by what each step asks of it: the screen itself
// (its rows, messages and questions), the gates a save waits at (route legs, tariff price,
// notification checks), what follows a save (the imported document, the loaded lists, the route
// price), the driver's part (route and instructions) and the hand-overs (the PDF save, the invoice
// editor). A step takes only the parts it calls; the screen implements them all at once.

// The screen the actions run on.
class TripEditorActionScreen {
public:
    virtual ~TripEditorActionScreen() = default;

    // The route draft's rows and the codes of open stop-plan issues of a document import.
    virtual QList<ActivityFormRow> routeRows() = 0;
    virtual QStringList stopPlanIssueCodes() = 0;
    // Commits the field being edited.
    virtual void releaseFocus() = 0;
    // A 4-second message, as an error or plain.
    virtual void showMessage(const QString& text, bool error) = 0;
    // Back in the router, or to "/transport/work-orders" when there is nothing to go back to.
    virtual void leaveEditor() = 0;
    // Whether goods not assigned to any stop may be saved so (ids the rows carry are ignored).
    virtual QCoro::Task<bool> confirmGoodsAssignment(QList<TripActivity> stops, QList<Goods> goods, QSet<QString> rowGoodsIds) = 0;
    // The "Save anyway" question about partly filled stops.
    virtual QCoro::Task<bool> confirmIncompleteActivities(QList<IncompleteActivity> activities) = 0;
};

// What a save waits for, or asks first, before it goes on.
class TripEditorSaveGates {
public:
    virtual ~TripEditorSaveGates() = default;

    // Whether a route leg is being recalculated.
    virtual bool routeLegBusy() = 0;
    // Waits for a tariff price being worked out; false stops the action (it says why itself).
    virtual QCoro::Task<bool> awaitTariffPrice() = 0;
    // Starts at once a route calculation still waiting for its pause and waits for the route to be
    // calculated, so that the save carries its estimate; false when the route could not be
    // calculated (the save goes on with the estimate left empty).
    virtual QCoro::Task<bool> settleRouteEstimate() = 0;
    // The two notification checks; false stops (they show their own messages).
    virtual QCoro::Task<bool> prepareArrivalNotificationSettings() = 0;
    virtual QCoro::Task<bool> validateArrivalGeofenceSettings() = 0;
};

// What follows a save.
class TripEditorAfterSave {
public:
    virtual ~TripEditorAfterSave() = default;

    // Stores the imported document for the work-order number; its address or none.
    virtual QCoro::Task<std::optional<QString>> uploadWorkOrderPdf(QString tripNumber, QByteArray document) = 0;
    // Puts a work order changed after the save into the loaded lists.
    virtual void replaceInLoadedLists(const Trip& trip) = 0;
    // Records the route price in the background.
    virtual void startRoutePriceHistory(const Trip& saved) = 0;
};

// The saved work order handed to its driver.
class TripEditorDriverHandover {
public:
    virtual ~TripEditorDriverHandover() = default;

    // Publishes the saved route to the driver's app; false with the route error's text, if any.
    virtual QCoro::Task<bool> publishDriverRoute(QString notice, QString tripId, QString workerId) = 0;
    virtual std::optional<QString> routePublishErrorText() = 0;
    // Prepares the driver instructions; an updated work order when they changed it.
    virtual QCoro::Task<std::optional<Trip>> runDriverInstructions(Trip trip) = 0;
};

// The actions that other features carry out.
class TripEditorHandovers {
public:
    virtual ~TripEditorHandovers() = default;

    // The save with the transport-order PDF: its checks, the save, the PDF stored and opened.
    virtual QCoro::Task<void> saveWorkOrderWithPdf(TripEditorActions& actions) = 0;
    // Opens the invoice editor for a new outgoing invoice of this one (unsaved) work order;
    // throws when no invoice editor is there.
    virtual void openInvoiceEditor(const Trip& trip) = 0;
};

// Every part at once: what a screen gives its editor's actions.
class TripEditorActionServices : public TripEditorActionScreen,
                                 public TripEditorSaveGates,
                                 public TripEditorAfterSave,
                                 public TripEditorDriverHandover,
                                 public TripEditorHandovers {
};

struct TripEditorActionContext {
    TripEditorState& editor;
    TripsRepository& repository;
    Clock& clock;
    QString signedInUserId;
    Language language = Language::english;
    std::shared_ptr<TripEditorActionServices> services;
    // The steps of the save itself that other features own.
    std::shared_ptr<WorkOrderSaveSteps> save;

    // The parts of `services` each step calls.
    TripEditorActionScreen& screen() const { return *services; }
    TripEditorSaveGates& gates() const { return *services; }
    TripEditorAfterSave& afterSave() const { return *services; }
    TripEditorDriverHandover& driver() const { return *services; }
    TripEditorHandovers& handovers() const { return *services; }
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

// "%1" is the work order's number.
inline constexpr TextPair kSavedWithoutRouteEstimate{"Work order %1 saved without a route estimate: the route could not be calculated.",
    "Заявка %1 е запазена без оценка на маршрута: маршрутът не можа да бъде изчислен."};
inline constexpr TextPair kFinishRouteBeforeSaving{"Finish recalculating the route or discard pending route edits before saving.",
    "Изчакайте преизчисляването на маршрута или отхвърлете чакащите промени преди запис."};

} // namespace quorvane
