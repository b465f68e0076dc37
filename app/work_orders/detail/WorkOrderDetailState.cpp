/*
 * Holds the shown completion of a work order's stops as overrides on top of the stored work order,
 * and tells the account's providers about it. A toggle writes its override and pending mark first,
 * then announces and publishes, then awaits the save and settles both. setTrip later drops the
 * overrides that the stored stops have caught up with. Anything that runs after an await checks a
 * ticket taken before it, because the detail may have been closed while it waited. Pending toggles
 * also hold back the quick edits.
 */
#include "work_orders/detail/WorkOrderDetailState.h"

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/CommonTexts.h"
#include "work_orders/api/WorkOrderActivityProgress.h"
#include "work_orders/api/WorkOrderProviders.h"
#include "work_orders/repository/TripController.h"
#include "work_orders/views/WorkOrderSharedTexts.h"

#include <QTimer>

namespace quorvane {

// Keyed by work order id and empty until a detail publishes; empty again when a detail closed
// during a save, so the row's own values count.
const ProviderFamily<std::optional<WorkOrderActivityProgress>, QString> workOrderActivityProgressProvider{
    "workOrderActivityProgress", ProviderScope::account,
    [](Ref&, const QString&) { return std::optional<WorkOrderActivityProgress>(); }};

// Progress still being saved wins over any row. Once settled it wins only until the row is newer
// than the work order it was computed from; equal times still favour the progress.
bool preferActivityProgress(const std::optional<WorkOrderActivityProgress>& progress, Instant rowUpdatedAt)
{
    return progress && (progress->syncing || rowUpdatedAt <= progress->tripUpdatedAt);
}

QString stopKindLabel(TripActivityType type, Language language)
{
    switch (type) {
    case TripActivityType::loading:
        return workOrderSharedTexts::loading.pick(language);
    case TripActivityType::unloading:
        return workOrderSharedTexts::unloading.pick(language);
    case TripActivityType::midpoint:
        return detailTexts::midpoint.pick(language);
    default:
        return commonTexts::custom.pick(language);
    }
}

WorkOrderDetailState::WorkOrderDetailState(ProviderContainer& account, Trip trip, Language language, QObject* parent)
    : QObject(parent)
    , m_account(account)
    , m_trip(std::move(trip))
    , m_language(language)
{
}

WorkOrderDetailState::~WorkOrderDetailState() = default;

// Without overrides the stored status is passed on untouched. With them it is counted afresh from
// the stops: of three stops, none completed gives "active", one or two "in_progress", three
// "completed".
Trip WorkOrderDetailState::tripWithActivityProgress() const
{
    if (m_overrides.isEmpty())
        return m_trip;
    Trip shown = m_trip;
    int completed = 0;
    for (int i = 0; i < shown.activities.size(); ++i) {
        TripActivity& stop = shown.activities[i];
        const auto found = m_overrides.constFind(i);
        if (found != m_overrides.constEnd()) {
            stop.isCompleted = *found;
            // Reopening a stop drops its completion time in the shown copy only; m_trip keeps what
            // was stored.
            if (!*found)
                stop.completedAt.reset();
        }
        if (stop.isCompleted)
            ++completed;
    }
    const int stops = int(shown.activities.size());
    shown.status = completed == 0 ? u"active"_qs : completed == stops ? u"completed"_qs : u"in_progress"_qs;
    return shown;
}

void WorkOrderDetailState::setTrip(Trip trip)
{
    if (trip.id != m_trip.id) {
        m_overrides.clear();
        m_pending.clear();
    } else {
        // The loop walks a copy of the keys, since removing from the hash while iterating it would
        // invalidate the iterator.
        const QList<int> indices = m_overrides.keys();
        for (const int index : indices) {
            if (index >= trip.activities.size() || trip.activities.at(index).isCompleted == m_overrides.value(index))
                m_overrides.remove(index);
        }
    }
    m_trip = std::move(trip);
    emit changed();
}

// Both functions are called later without a check, so neither may be empty; the defaults do
// nothing.
void WorkOrderDetailState::setNoticeSink(std::function<void(DetailNotice)> show, std::function<void()> hide)
{
    m_showNotice = std::move(show);
    m_hideNotice = std::move(hide);
}

void WorkOrderDetailState::publishActivityProgress()
{
    const Trip shown = tripWithActivityProgress();
    int completed = 0;
    for (const TripActivity& stop : shown.activities)
        completed += stop.isCompleted ? 1 : 0;
    // The stored work order's updatedAt goes along because preferActivityProgress compares rows
    // with it.
    m_account.set(workOrderActivityProgressProvider(m_trip.id),
        std::optional<WorkOrderActivityProgress>(WorkOrderActivityProgress{
            completed, !m_pending.isEmpty(), m_trip.updatedAt, int(shown.activities.size())}));
}

QCoro::Task<void> WorkOrderDetailState::toggleStopCompleted(int stopIndex, bool completed, bool showUndo)
{
    // Only the same stop is blocked while its save runs; other stops may be saved side by side.
    if (m_pending.contains(stopIndex) || stopIndex < 0 || stopIndex >= m_trip.activities.size())
        co_return;
    m_overrides.insert(stopIndex, completed);
    m_pending.insert(stopIndex);
    emit changed();
    publishActivityProgress();

    // Everything needed after the await is copied to locals here, since `this` may be gone by then
    // and even the account may have ended.
    const auto ticket = m_guard.ticket();
    const auto accountAlive = m_account.lifetimeTicket();
    ProviderContainer* account = &m_account;
    const QString id = m_trip.id;
    const TripActivityType kind = m_trip.activities.at(stopIndex).type;
    bool saved = false;
    try {
        if (m_toggle)
            saved = co_await m_toggle(stopIndex, completed);
        else
            saved = co_await m_account.read(tripControllerProvider).setActivityCompleted(id, stopIndex, completed);
    } catch (...) {
        saved = false;
    }
    if (!ticket) {
        // The detail closed meanwhile: the lists read their own rows again.
        if (accountAlive && account->exists(workOrderActivityProgressProvider(id)))
            account->set(workOrderActivityProgressProvider(id), std::optional<WorkOrderActivityProgress>());
        co_return;
    }
    m_pending.remove(stopIndex);
    // The work order may have been replaced during the save, so the index is checked again.
    const bool storedDisagrees = stopIndex < m_trip.activities.size() && m_trip.activities.at(stopIndex).isCompleted != completed;
    // A failed save drops the override and the stop falls back to its stored value. After a
    // success it stays only while the stored stop still has the old value, which avoids a flicker
    // back until setTrip brings the new one.
    if (!(saved && storedDisagrees))
        m_overrides.remove(stopIndex);
    emit changed();
    publishActivityProgress();
    m_hideNotice();
    if (!saved) {
        m_showNotice(DetailNotice{commonTexts::operationFailed.pick(m_language), 4000, {}, {}});
        co_return;
    }
    if (!showUndo)
        co_return;
    QPointer<WorkOrderDetailState> self(this);
    DetailNotice notice;
    notice.text = stopKindLabel(kind, m_language) + u": "_qs
        + (completed ? detailTexts::completed : detailTexts::markIncomplete).pick(m_language);
    notice.durationMs = 3000;
    notice.actionLabel = commonTexts::undo.pick(m_language);
    // The notice can outlive the detail, hence the guarded pointer. The undo passes showUndo as
    // false, so it offers no undo of itself.
    notice.action = [self, stopIndex, completed] {
        if (self)
            startOwnedTask(self.data(), QStringLiteral("workOrderStopUndo"),
                [self, stopIndex, completed] { return self->toggleStopCompleted(stopIndex, !completed, false); });
    };
    m_showNotice(std::move(notice));
}

void WorkOrderDetailState::forgetDetailTrip(Trip regenerated)
{
    // Read before m_trip changes, because the provider is keyed by its id. Progress is published
    // again only where some was already shown.
    const bool progressShown = m_account.exists(workOrderActivityProgressProvider(m_trip.id))
        && m_account.read(workOrderActivityProgressProvider(m_trip.id)).has_value();
    m_overrides.clear();
    m_trip = std::move(regenerated);
    emit changed();
    if (progressShown)
        publishActivityProgress();
    m_account.read(tripControllerProvider).applySavedTrip(m_trip);
}

QCoro::Task<void> WorkOrderDetailState::regenerateWorkOrderPdf(PdfRegenerator regenerate)
{
    const auto ticket = m_guard.ticket();
    std::optional<Trip> regenerated = co_await regenerate(m_trip);
    if (!ticket || !regenerated)
        co_return;
    forgetDetailTrip(std::move(*regenerated));
}

QCoro::Task<void> WorkOrderDetailState::openQuickEdit(WorkOrderQuickEditSection section, std::optional<int> activityIndex)
{
    // Also does nothing without an opener. The saved work order is only announced here; m_trip
    // stays as it is until setTrip.
    if (!m_pending.isEmpty() || !m_openQuickEdit)
        co_return;
    const auto ticket = m_guard.ticket();
    const std::optional<Trip> saved = co_await m_openQuickEdit(m_trip, section, activityIndex);
    if (!ticket || !saved)
        co_return;
    m_showNotice(DetailNotice{
        commonTexts::workOrderPrefix.pick(m_language) + saved->tripNumber + detailTexts::savedSuffix.pick(m_language), 4000, {}, {}});
}

} // namespace quorvane
