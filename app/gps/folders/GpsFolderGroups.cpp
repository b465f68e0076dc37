/*
 * Keeps the folder list shown on screen in step with the backend's. Moves and reorders become
 * steps of the write queue: when its turn comes, a step shows its result ahead of the write if it
 * can and puts the earlier list back if the write fails. A collapse is shown before it queues,
 * while creating, updating and deleting skip the queue and read the list again afterwards. State
 * changes pass through publish(). A coroutine can resume after its notifier is gone, so those that
 * use members after an await take a lifetime ticket first and check it on resuming.
 */
#include "gps/folders/GpsFolderGroups.h"

#include "core/runtime/AppErrors.h"
#include "core/runtime/OwnerGone.h"

#include <QSet>

#include <algorithm>

#include <qcoro/qcorosignal.h>

namespace quorvane {

// Works on its own copy of the groups. A group that lists the vehicle by bare id 42 loses 42, and
// the target gains the key instead. A move to the group it is already in puts the vehicle at that
// group's end, still listed once; a target that matches no group leaves it in none.
QList<GpsFolderWithVehicles> applyFolderMove(QList<GpsFolderWithVehicles> groups, const std::optional<QString>& target,
    const FolderVehicleRef& vehicle)
{
    for (GpsFolderWithVehicles& group : groups) {
        group.vehicleKeys.removeIf(
            [&vehicle](const QString& key) { return key == vehicle.vehicleKey || key == vehicle.vehicleId; });
        if (target && group.folder.id == *target)
            group.vehicleKeys.append(vehicle.vehicleKey);
    }
    return groups;
}

// A call draws the next number and waits until m_serving reaches it: with m_next at 3 and
// m_serving at 1, it gets 3 and starts once steps 1 and 2 have ended. The step is taken by value,
// so the captures of a lambda coroutine stay alive in this frame until it finishes.
QCoro::Task<void> SerialWriteQueue::run(std::function<QCoro::Task<void>()> step)
{
    const AsyncGuard::Ticket alive = AsyncGuard::ticketFor(this);
    const quint64 ticket = m_next++;
    // The signal can wake several waiting calls, so the number is checked again after each wake.
    while (m_serving != ticket)
        co_await qCoro(this, &SerialWriteQueue::advanced);
    // The failure is held until the queue has moved on. Thrown at once, it would leave m_serving
    // behind and the later calls waiting forever.
    std::exception_ptr failure;
    try {
        auto running = step();
        co_await std::move(running);
    } catch (...) {
        failure = std::current_exception();
    }
    // The queue went with its notifier while the step ran: nothing is left to serve.
    if (!alive)
        throw OwnerGoneError();
    // Raised before the signal, because the woken calls compare m_serving with their own number.
    ++m_serving;
    Q_EMIT advanced();
    if (failure)
        std::rethrow_exception(failure);
}

void GpsFolderGroupsNotifier::publish(AsyncValue<QList<GpsFolderWithVehicles>> state)
{
    // Stored before anyone is told, so a listener that reads state() gets the new value.
    m_state = std::move(state);
    if (m_changed)
        m_changed();
    Q_EMIT m_changes.changed();
}

// A failed load becomes the state and is not thrown, so a caller that reloads after a successful
// write does not see that write as failed.
QCoro::Task<void> GpsFolderGroupsNotifier::reload()
{
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    publish(AsyncValue<QList<GpsFolderWithVehicles>>::reloading(m_state));
    std::optional<QList<GpsFolderWithVehicles>> groups;
    std::exception_ptr failure;
    try {
        auto loading = m_load();
        groups = co_await std::move(loading);
    } catch (...) {
        failure = std::current_exception();
    }
    // The state ended meanwhile: no one is left to show the answer to.
    if (!alive)
        co_return;
    if (failure)
        publish(AsyncValue<QList<GpsFolderWithVehicles>>::failure(failure));
    else
        publish(AsyncValue<QList<GpsFolderWithVehicles>>::data(std::move(*groups)));
}

// The write went through; the state shows it once read again, unless it ended meanwhile.
QCoro::Task<GpsFolder> GpsFolderGroupsNotifier::createFolder(QString name, std::optional<QString> color)
{
    // The ticket is taken before the write suspends. If the state ends meanwhile, the reload is
    // skipped but the created folder is still returned.
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    auto creating = m_writes.createFolder(std::move(name), std::move(color));
    GpsFolder created = co_await std::move(creating);
    if (alive)
        co_await reload();
    co_return created;
}

// The list shows the old values until the reload, so a refused write has nothing to take back: its
// exception leaves before reload() is reached.
QCoro::Task<void> GpsFolderGroupsNotifier::updateFolder(GpsFolder folder)
{
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    auto updating = m_writes.updateFolder(std::move(folder));
    co_await std::move(updating);
    if (alive)
        co_await reload();
}

QCoro::Task<void> GpsFolderGroupsNotifier::deleteFolder(QString folderId)
{
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    auto deleting = m_writes.deleteFolder(std::move(folderId));
    co_await std::move(deleting);
    if (alive)
        co_await reload();
}

void GpsFolderGroupsNotifier::tellWritten(const QList<FolderVehicleRef>& vehicles)
{
    if (!m_written)
        return;
    // An empty list still reaches the callback, since an order or collapse write changes the
    // folders without moving a vehicle.
    QList<QString> ids;
    for (const FolderVehicleRef& vehicle : vehicles)
        ids.append(vehicle.vehicleId);
    m_written(ids);
}

QCoro::Task<void> GpsFolderGroupsNotifier::moveVehicles(std::optional<QString> target, QList<FolderVehicleRef> vehicles)
{
    // Returns before a queue number is drawn. A list of one still goes through the list
    // procedures, as single is false here.
    if (vehicles.isEmpty())
        co_return;
    auto moving = queueMove(std::move(target), std::move(vehicles), false);
    co_await std::move(moving);
}

QCoro::Task<void> GpsFolderGroupsNotifier::moveVehicle(std::optional<QString> target, FolderVehicleRef vehicle)
{
    QList<FolderVehicleRef> vehicles;
    vehicles.append(std::move(vehicle));
    auto moving = queueMove(std::move(target), std::move(vehicles), true);
    co_await std::move(moving);
}

QCoro::Task<void> GpsFolderGroupsNotifier::queueMove(std::optional<QString> target, QList<FolderVehicleRef> vehicles, bool single)
{
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    auto queued = m_queue.run([this, alive, target, vehicles, single]() -> QCoro::Task<void> {
        // Read when the step starts, not when the move was asked for, so it already holds what
        // earlier steps showed. It also owns the list that shown points into, which must last
        // across the awaits below.
        const AsyncValue<QList<GpsFolderWithVehicles>> previous = m_state;
        const QList<GpsFolderWithVehicles>* shown = previous.valueOrNull();
        if (shown) {
            QList<GpsFolderWithVehicles> moved = *shown;
            for (const FolderVehicleRef& vehicle : vehicles)
                moved = applyFolderMove(std::move(moved), target, vehicle);
            publish(AsyncValue<QList<GpsFolderWithVehicles>>::data(std::move(moved)));
        }
        try {
            // first() needs a vehicle in the list: moveVehicle() passes exactly one, and
            // moveVehicles() turns an empty list away.
            if (single && target) {
                auto moving = m_writes.moveVehicleToFolder(*target, vehicles.first());
                co_await std::move(moving);
            } else if (single) {
                auto unassigning = m_writes.unassignVehicle(vehicles.first());
                co_await std::move(unassigning);
            } else if (target) {
                auto moving = m_writes.moveVehiclesToFolder(*target, vehicles);
                co_await std::move(moving);
            } else {
                auto unassigning = m_writes.unassignVehicles(vehicles);
                co_await std::move(unassigning);
            }
        } catch (...) {
            // Checked before publish(), which would touch a notifier that is gone; the caller then
            // gets OwnerGoneError in place of the write's own failure.
            if (!alive)
                throw OwnerGoneError();
            publish(previous);
            throw;
        }
        if (!alive)
            throw OwnerGoneError();
        tellWritten(vehicles);
        // With a list on screen the move is already shown. Without one nothing was published, so
        // the result has to be read.
        if (!shown)
            co_await reload();
    });
    co_await std::move(queued);
}

QCoro::Task<void> GpsFolderGroupsNotifier::reorderFolders(QList<QString> ids)
{
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    auto queued = m_queue.run([this, alive, ids]() -> QCoro::Task<void> {
        const AsyncValue<QList<GpsFolderWithVehicles>> previous = m_state;
        const QList<GpsFolderWithVehicles>* shown = previous.valueOrNull();
        // With no list shown, or one of another length, there is no order to show ahead: the write
        // goes first and the reload brings the result.
        if (!shown || shown->size() != ids.size()) {
            auto writing = m_writes.reorderFolders(ids);
            co_await std::move(writing);
            if (!alive)
                throw OwnerGoneError();
            tellWritten({});
            co_await reload();
            co_return;
        }
        QHash<QString, GpsFolderWithVehicles> byId;
        for (const GpsFolderWithVehicles& group : *shown)
            byId.insert(group.folder.id, group);
        // The lengths are equal here, so distinct and known ids make a complete reordering. For
        // folders A, B, C the ids A, A, B give a set of 2 against 3 and are refused, before
        // anything is published or sent.
        if (QSet<QString>(ids.cbegin(), ids.cend()).size() != ids.size()
            || std::any_of(ids.cbegin(), ids.cend(), [&byId](const QString& id) { return !byId.contains(id); }))
            throw ArgumentError(QStringLiteral("Folder order must contain every folder once."));
        QList<GpsFolderWithVehicles> ordered;
        for (qsizetype i = 0; i < ids.size(); ++i) {
            GpsFolderWithVehicles group = byId.value(ids[i]);
            // The shown folders get the same numbers the backend gives them by position, starting
            // at 0.
            group.folder.sortOrder = i;
            ordered.append(std::move(group));
        }
        publish(AsyncValue<QList<GpsFolderWithVehicles>>::data(std::move(ordered)));
        try {
            auto writing = m_writes.reorderFolders(ids);
            co_await std::move(writing);
            if (alive)
                tellWritten({});
        } catch (...) {
            if (!alive)
                throw OwnerGoneError();
            // Taken back only while this order is still what is shown.
            QList<QString> current;
            // Other changes can be published while the write runs, such as a reload after a folder
            // was created. With ids B, A and a list now showing A, B, C, the orders differ and the
            // newer list stays.
            if (const QList<GpsFolderWithVehicles>* now = m_state.valueOrNull())
                for (const GpsFolderWithVehicles& group : *now)
                    current.append(group.folder.id);
            if (current == ids)
                publish(previous);
            throw;
        }
    });
    co_await std::move(queued);
}

QCoro::Task<void> GpsFolderGroupsNotifier::setFolderCollapsed(QString folderId, bool collapsed)
{
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    const AsyncValue<QList<GpsFolderWithVehicles>> previous = m_state;
    if (const QList<GpsFolderWithVehicles>* shown = previous.valueOrNull()) {
        QList<GpsFolderWithVehicles> toggled = *shown;
        for (GpsFolderWithVehicles& group : toggled) {
            if (group.folder.id == folderId)
                group.folder.isCollapsed = collapsed;
        }
        // Published outside the queue, so the folder reacts at once even while earlier writes are
        // still waiting.
        publish(AsyncValue<QList<GpsFolderWithVehicles>>::data(std::move(toggled)));
    }
    auto queued = m_queue.run([this, alive, folderId, collapsed]() -> QCoro::Task<void> {
        auto writing = m_writes.setFolderCollapsed(folderId, collapsed);
        co_await std::move(writing);
        if (alive)
            tellWritten({});
    });
    try {
        co_await std::move(queued);
    } catch (...) {
        if (!alive)
            throw OwnerGoneError();
        // A later toggle may have replaced this one. If collapsing fails after the user has opened
        // the folder again, isCollapsed is false against the true asked for here, and the newer
        // choice stays.
        bool stillShown = false;
        if (const QList<GpsFolderWithVehicles>* now = m_state.valueOrNull())
            for (const GpsFolderWithVehicles& group : *now)
                stillShown = stillShown || (group.folder.id == folderId && group.folder.isCollapsed == collapsed);
        if (stillShown)
            publish(previous);
        throw;
    }
}

} // namespace quorvane
