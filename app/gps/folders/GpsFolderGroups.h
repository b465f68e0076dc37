#pragma once

// The company's GPS folders with their members for the screens: loaded through the folder reads,
// changed at once on screen (optimistically) and taken back when the backend refuses. Moves,
// reorders and collapse writes run one at a time, in the order they were asked for, through one
// write queue; a refused step does not stop the later ones.

#ifndef Q_MOC_RUN
#include "core/runtime/AsyncGuard.h"
#include "core/runtime/AsyncValue.h"
#include "domain/gps/GpsFolders.h"
#include "gps/folders/GpsFolderWrites.h"
#endif

#include <QObject>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

// Every group loses the vehicle (its key and its bare id); the target's group gains the key at
// its end. No target: the vehicle is in no group.
QList<GpsFolderWithVehicles> applyFolderMove(QList<GpsFolderWithVehicles> groups, const std::optional<QString>& target,
    const FolderVehicleRef& vehicle);

// Runs its steps one after another in the order given.
class SerialWriteQueue : public QObject {
    Q_OBJECT
public:
    QCoro::Task<void> run(std::function<QCoro::Task<void>()> step);

Q_SIGNALS:
    void advanced();

private:
    quint64 m_next = 0;
    quint64 m_serving = 0;
};

// Tells the screens that show the folder state of each of its changes.
class GpsFolderStateChanges : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void changed();
};

class GpsFolderGroupsNotifier {
public:
    using Load = std::function<QCoro::Task<QList<GpsFolderWithVehicles>>()>;
    // Told after each write that went through, with the provider vehicle ids whose folder it
    // changed (none for an order or collapse write): the reads of the folders go stale.
    using Written = std::function<void(const QList<QString>& vehicleIds)>;
    // `changed` is told of every change of the state.
    GpsFolderGroupsNotifier(GpsFolderWrites& writes, Load load, std::function<void()> changed = {}, Written written = {})
        : m_writes(writes), m_load(std::move(load)), m_changed(std::move(changed)), m_written(std::move(written))
    {
    }

    const AsyncValue<QList<GpsFolderWithVehicles>>& state() const { return m_state; }
    GpsFolderStateChanges& changes() { return m_changes; }

    QCoro::Task<void> reload();
    QCoro::Task<GpsFolder> createFolder(QString name, std::optional<QString> color);
    QCoro::Task<void> updateFolder(GpsFolder folder);
    QCoro::Task<void> deleteFolder(QString folderId);
    // Queued. No target: Unassigned. An empty list changes and sends nothing.
    QCoro::Task<void> moveVehicles(std::optional<QString> target, QList<FolderVehicleRef> vehicles);
    // Queued: one vehicle, through the single-vehicle writes.
    QCoro::Task<void> moveVehicle(std::optional<QString> target, FolderVehicleRef vehicle);
    // Queued. Fails with "Folder order must contain every folder once." for an id that is not a
    // folder or is given twice, changing nothing.
    QCoro::Task<void> reorderFolders(QList<QString> ids);
    // Shown at once, written in the queue; taken back on a refusal only while still shown.
    QCoro::Task<void> setFolderCollapsed(QString folderId, bool collapsed);

private:
    void publish(AsyncValue<QList<GpsFolderWithVehicles>> state);
    void tellWritten(const QList<FolderVehicleRef>& vehicles);
    // The queued move of `vehicles`, shown at once and taken back on a refusal; `single` writes
    // through the one-vehicle procedures.
    QCoro::Task<void> queueMove(std::optional<QString> target, QList<FolderVehicleRef> vehicles, bool single);

    GpsFolderWrites& m_writes;
    Load m_load;
    std::function<void()> m_changed;
    Written m_written;
    AsyncValue<QList<GpsFolderWithVehicles>> m_state = AsyncValue<QList<GpsFolderWithVehicles>>::loading();
    SerialWriteQueue m_queue;
    GpsFolderStateChanges m_changes;
    // Ends with the account's folder state: what resumes after that touches nothing of it.
    AsyncGuard m_lifetime;
};

} // namespace quorvane
