#pragma once

// The state of a work order's detail: the stored work order with an optimistic layer over its
// stops' completion, the stop toggles with their Undo, and the opening of the quick edits, which
// wait while a toggle is being saved so that an edit never starts from a work order about to change.

#ifndef Q_MOC_RUN
#include "domain/catalogue/WorkOrderEnums.h"
#include "domain/catalogue/WorkOrderRecords.h"
#endif
#include "core/runtime/AsyncGuard.h"
#include "core/runtime/TextPair.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class ProviderContainer;

namespace detailTexts {
inline constexpr TextPair completed{"Completed", "Завършено"};
inline constexpr TextPair markIncomplete{"Mark as Incomplete", "Маркирай като незавършен"};
inline constexpr TextPair savedSuffix{" saved successfully", " е запазена успешно"};
inline constexpr TextPair midpoint{"Midpoint", "Междинна точка"};
} // namespace detailTexts

QString stopKindLabel(TripActivityType type, Language language);

// A snack bar the detail asks for; the screen shows it.
struct DetailNotice {
    QString text;
    int durationMs = 4000;
    // Empty without an action.
    QString actionLabel;
    std::function<void()> action;
};

class WorkOrderDetailState : public QObject {
    Q_OBJECT
public:
    using StopToggle = std::function<QCoro::Task<bool>(int stopIndex, bool completed)>;
    // Makes the work order's PDF again and answers the work order that now points to it; none when
    // no PDF was made (the user declined, or the failure was said already).
    using PdfRegenerator = std::function<QCoro::Task<std::optional<Trip>>(Trip trip)>;
    using QuickEditOpener =
        std::function<QCoro::Task<std::optional<Trip>>(Trip trip, WorkOrderQuickEditSection section, std::optional<int> activityIndex)>;

    // `account` serves the trip controller (the toggle without a handler of its own) and the
    // published progress.
    WorkOrderDetailState(ProviderContainer& account, Trip trip, Language language, QObject* parent = nullptr);
    ~WorkOrderDetailState() override;

    const Trip& trip() const { return m_trip; }
    const QHash<int, bool>& completionOverrides() const { return m_overrides; }
    const QSet<int>& pendingStopToggles() const { return m_pending; }
    bool quickEditsEnabled() const { return m_pending.isEmpty(); }

    // The work order as the detail shows it: the overrides on its stops and the status they give.
    Trip tripWithActivityProgress() const;
    // A new work order from the screen: another one drops every override; the same one drops the
    // overrides its stored stops now agree with (or that lost their stop).
    void setTrip(Trip trip);

    // Replaces TripController.setActivityCompleted for the toggles.
    void setStopToggle(StopToggle toggle) { m_toggle = std::move(toggle); }
    void setQuickEditOpener(QuickEditOpener opener) { m_openQuickEdit = std::move(opener); }
    void setNoticeSink(std::function<void(DetailNotice)> show, std::function<void()> hide);

    // One change per stop at a time; the shown value changes at once and is kept after a success
    // until the refreshed work order agrees.
    QCoro::Task<void> toggleStopCompleted(int stopIndex, bool completed, bool showUndo = true);
    // Nothing while a toggle is being saved; a saved work order is announced.
    QCoro::Task<void> openQuickEdit(WorkOrderQuickEditSection section, std::optional<int> activityIndex = std::nullopt);
    void publishActivityProgress();

    // After a new PDF: the detail drops the copy it loaded and the stop changes it showed over it,
    // takes `regenerated` as its work order and puts it in the loaded lists, so no list or detail
    // keeps offering the old file.
    void forgetDetailTrip(Trip regenerated);
    // Regenerates the PDF of the shown work order, then forgets the old copies as above. A failure
    // or no PDF changes nothing (a failure is passed on); a detail closed meanwhile is left alone.
    QCoro::Task<void> regenerateWorkOrderPdf(PdfRegenerator regenerate);

signals:
    void changed();

private:
    ProviderContainer& m_account;
    Trip m_trip;
    Language m_language;
    QHash<int, bool> m_overrides;
    QSet<int> m_pending;
    StopToggle m_toggle;
    QuickEditOpener m_openQuickEdit;
    std::function<void(DetailNotice)> m_showNotice = [](DetailNotice) {};
    std::function<void()> m_hideNotice = [] {};
    AsyncGuard m_guard;
};

} // namespace quorvane
