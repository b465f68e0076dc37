#pragma once

// One work order, read-mostly, beside the lists and in the drivers' attention dialog: parties,
// vehicle, the stops with their completion toggles, planned against GPS kilometres, money, notes,
// the driver app's status and scans, a menu and an action bar. Every real change goes back to the
// owner through the signals of the actions it offers; the panel itself only toggles stops and
// opens the quick edits.

#include "core/shell/PageContext.h"
#ifndef Q_MOC_RUN
#include "work_orders/detail/WorkOrderDetailState.h"
#include "work_orders/api/WorkOrderDetailTexts.h"
#endif

#include <QFrame>
#include <QHash>
#include <QPointer>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class QDialog;
class QElapsedTimer;
class QMenu;
class QScrollArea;
class QTimer;
class QToolButton;
class QVBoxLayout;

namespace quorvane {

class FollowingDetailScroll;
class ProviderSubscription;

// The owner's actions a detail offers, each with its signal of TripDetailPanel.
enum class TripDetailAction : unsigned {
    close = 1u << 0,
    edit = 1u << 1,
    remove = 1u << 2,
    invoice = 1u << 3,
    copyDriverInstructions = 1u << 4,
    sendToDriver = 1u << 5,
    attachDocuments = 1u << 6,
    markCompleted = 1u << 7,
    // The attachments' Delete goes to the owner instead of the panel's own deletion.
    deleteAttachment = 1u << 8,
    generatePdf = 1u << 9,
    openPdf = 1u << 10,
    email = 1u << 11,
    // The planned route, or its variance.
    showRoute = 1u << 12,
};
Q_DECLARE_FLAGS(TripDetailActions, TripDetailAction)
Q_DECLARE_OPERATORS_FOR_FLAGS(TripDetailActions)

struct TripDetailPanelSetup {
    Trip trip{};
    // A control whose action is not offered is left out or shown disabled.
    TripDetailActions offers{};
    // Replaces the trip controller for the stop toggles.
    WorkOrderDetailState::StopToggle onToggleStopCompleted{};
    // Opens the quick-edit dialog; without it the panel opens its own over the trip controller.
    WorkOrderDetailState::QuickEditOpener openQuickEdit{};
    bool showStopCompletionButtons = false;
    bool allowQuickEdits = false;
    // The work order's generated documents and attached files under the notes.
    bool showAttachments = false;
    // Attached files offer Delete (asked first; the stored file, then the row) unless the owner
    // takes it over (TripDetailAction::deleteAttachment).
    bool allowAttachmentDeletion = false;
    std::optional<TripActualDistanceResult> gpsActualDistance{};
    std::optional<double> plannedDistanceKm{};
    // 0: as wide as its place.
    int width = 400;
};

class TripDetailPanel : public QFrame {
    Q_OBJECT
public:
    TripDetailPanel(PageContext context, TripDetailPanelSetup setup, QWidget* parent = nullptr);
    ~TripDetailPanel() override;

    // New parameters for the same place: another work order starts afresh, the same one keeps the
    // overrides its stored stops do not yet confirm.
    void setSetup(TripDetailPanelSetup setup);
    const TripDetailPanelSetup& setup() const { return m_setup; }
    WorkOrderDetailState& state() { return *m_state; }

    // The "More" menu as it would open now (its actions named by their values); null when the
    // panel has no menu.
    QMenu* buildMoreMenu(QWidget* parent);
    // Runs the menu entry of `value` as a choice would.
    void chooseMenuEntry(const QString& value);

    // False while the stops below the first screenful (and the sections under them) are still
    // being built, a slice per event-loop turn.
    bool bodyComplete() const { return m_pendingParts.empty(); }

signals:
    void closeRequested();
    void editRequested();
    void deleteRequested();
    void invoiceRequested();
    void copyDriverInstructionsRequested();
    void sendToDriverRequested();
    void attachDocumentsRequested();
    void markCompletedRequested();
    void attachmentDeletionRequested(const QString& attachmentId);
    void generatePdfRequested();
    void openPdfRequested();
    void emailRequested();
    // `trip` with the stops' progress shown, the GPS distance given in the setup.
    void routeRequested(const Trip& trip, const std::optional<TripActualDistanceResult>& gps, bool openOnVariance);

protected:
    void changeEvent(QEvent* event) override;

private:
    // `reuseBody`: the body shown takes the new state in its widgets where it can.
    void rebuild(bool anotherOrder = false, bool reuseBody = false);
    // The language and theme a build was made for.
    QString buildLook() const;
    void rebuildBody();
    QWidget* buildHeader();
    struct StopRowParts;
    struct BodyParts;
    // `belowFoldLater`: what the first screenful does not show is queued for later turns.
    QWidget* buildBody(bool belowFoldLater);
    // Shows the state in the body shown, reusing its widgets; false when there is none.
    bool refillBody(bool belowFoldLater);
    void fillBody(bool belowFoldLater);
    // Builds queued parts until the slice's time is used, then yields the turn.
    void continueBody();
    int firstScreenHeight() const;
    void retireBody(QWidget* body);
    // Hidden and nameless at once, deleted in the slices after the frame.
    void retireLater(QWidget* part);
    // True once every retired body is gone.
    bool takeApartRetired(const QElapsedTimer& slice);
    QWidget* buildActionBar();
    QWidget* buildPartiesBox(const Trip& shown, QWidget* parent);
    QWidget* buildVehicleRow(const Trip& shown, QWidget* parent);
    QWidget* buildTimeline(QWidget* parent);
    void fillTimeline(const std::shared_ptr<const Trip>& shown, int& used, int available);
    // What decides which widgets a stop row has: rows of one shape take each other's texts.
    QString stopRowShape(const Trip& shown, int index) const;
    // Shows stop `index` (and its leg) in its row, rebound or built anew. With `measure`, the
    // height the stop and its leg ask for; else 0.
    int placeStop(const Trip& shown, const QList<RouteLegSummary>& legs, int index, bool measure);
    void rebindStopRow(StopRowParts& row, const Trip& shown, const QList<RouteLegSummary>& legs, int index);
    StopRowParts buildStopRow(const Trip& shown, int index, QWidget* parent);
    QWidget* buildLegCard(const RouteLegSummary& leg, std::optional<int> number, QWidget* parent);
    QWidget* buildPlannedVsActual(const Trip& shown, QWidget* parent);
    QWidget* buildPricingPanel(const Trip& shown, QWidget* parent);
    QWidget* buildNotes(const Trip& shown, QWidget* parent);
    QWidget* buildOrderSection(const Trip& trip, QWidget* body);
    QWidget* buildDriverHoursSection(const Trip& trip, QWidget* body);
    QWidget* buildAttachmentsSection(const Trip& trip, QWidget* body);
    QToolButton* quickEditButton(const QString& objectName, const QString& tooltip, WorkOrderQuickEditSection section,
        std::optional<int> stopIndex, QWidget* parent);
    bool sectionExpanded(const QString& title, bool initially) const;
    void rememberSection(const QString& title, bool expanded);
    QCoro::Task<std::optional<Trip>> openOwnQuickEdit(Trip trip, WorkOrderQuickEditSection section, std::optional<int> stopIndex);
    void editAttachment(const TripCustomAttachment& attachment);
    QCoro::Task<void> deleteAttachment(QString attachmentId);
    bool offers(TripDetailAction action) const { return m_setup.offers.testFlag(action); }

    PageContext m_context;
    TripDetailPanelSetup m_setup;
    std::unique_ptr<WorkOrderDetailState> m_state;
    QVBoxLayout* m_layout = nullptr;
    QWidget* m_header = nullptr;
    FollowingDetailScroll* m_scroll = nullptr;
    QWidget* m_actionBar = nullptr;
    QString m_companyName;
    std::unique_ptr<ProviderSubscription> m_companySubscription;
    // Per (work order, section title); absent: the section's initial state.
    QHash<QString, bool> m_expanded;
    bool m_rebuilding = false;
    bool m_rebuildQueued = false;
    QString m_builtLook;
    // The look the body was built in.
    QString m_bodyLook;
    std::deque<std::function<void()>> m_pendingParts;
    QTimer* m_buildTimer = nullptr;
    std::deque<QPointer<QWidget>> m_retiring;
    std::unique_ptr<BodyParts> m_parts;
};

} // namespace quorvane

namespace quorvane {

// The read-only detail of `trip` in a dialog 640 wide and 85 % of the window high: its close
// rejects, its edit calls `onEdit` and accepts. Nothing else of the detail is offered.
QDialog* makeReadOnlyTripDetailDialog(const PageContext& context, Trip trip, std::function<void()> onEdit, QWidget* parent);

} // namespace quorvane
