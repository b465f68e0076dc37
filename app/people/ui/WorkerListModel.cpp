/*
 * Turns workers or letter groups into one flat list of rows and answers the view's role queries
 * from it. Both setters build the full list and pass it to setRows, while keyOf gives the base
 * class the key that identifies a row.
 */
#include "people/ui/WorkerListModel.h"

namespace quorvane {

namespace {

// A missing text becomes an invalid QVariant, while an empty one stays a valid string.
QVariant textOrEmptyVariant(const std::optional<QString>& text)
{
    return text ? QVariant(*text) : QVariant();
}

} // namespace

void WorkerListModel::setWorkers(const QList<Worker>& workers)
{
    QList<WorkerListEntry> entries;
    entries.reserve(workers.size());
    for (const Worker& worker : workers)
        entries.append({worker, {}, 0});
    setRows(std::move(entries));
}

void WorkerListModel::setGroups(const QList<WorkerInitialGroup>& groups)
{
    QList<WorkerListEntry> entries;
    for (const WorkerInitialGroup& group : groups) {
        // The head precedes its workers, so a group of two fills three rows and its head carries
        // the count 2.
        entries.append({std::nullopt, group.key, int(group.workers.size())});
        for (const Worker& worker : group.workers)
            entries.append({worker, {}, 0});
    }
    setRows(std::move(entries));
}

void WorkerListModel::setSelectedId(const std::optional<QString>& id)
{
    // No id gives an empty key, which matches no row because row keys start with w or g.
    setSelectedKey(id ? workerKey(*id) : QString(), selectedRole);
}

const Worker* WorkerListModel::workerAt(int row) const
{
    if (row < 0 || row >= rowCount())
        return nullptr;
    const std::optional<Worker>& worker = at(row).worker;
    // Points into the model's own row, so do not keep it after the rows change.
    return worker ? &*worker : nullptr;
}

QString WorkerListModel::keyOf(const WorkerListEntry& entry) const
{
    // The prefixes keep a worker with id "A" ("wA") apart from the group "A" ("gA").
    return entry.worker ? workerKey(entry.worker->id) : u'g' + entry.groupKey;
}

QVariant WorkerListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const WorkerListEntry& entry = at(index.row());
    // Answered before the split below, since both kinds of row have it.
    if (role == kindRole)
        return int(entry.worker ? Kind::worker : Kind::groupHead);
    if (!entry.worker) {
        if (role == Qt::DisplayRole)
            return entry.groupKey;
        if (role == groupCountRole)
            return entry.groupCount;
        return {};
    }
    const Worker& worker = *entry.worker;
    switch (role) {
    case Qt::DisplayRole:
        return worker.name;
    case idRole:
        return worker.id;
    case jobTitleRole:
        return textOrEmptyVariant(worker.jobTitle);
    case emailRole:
        return textOrEmptyVariant(worker.email);
    case phoneRole:
        return textOrEmptyVariant(worker.phone);
    case activeRole:
        return worker.isActive;
    case selectedRole:
        return isSelected(index.row());
    default:
        return {};
    }
}

QHash<int, QByteArray> WorkerListModel::roleNames() const
{
    QHash<int, QByteArray> names = KeyedListModel::roleNames();
    // Adds to the base class's names, so those stay available.
    names.insert({{kindRole, "kind"}, {idRole, "id"}, {jobTitleRole, "jobTitle"}, {emailRole, "email"},
                  {phoneRole, "phone"}, {activeRole, "active"}, {selectedRole, "selected"}, {groupCountRole, "groupCount"}});
    return names;
}

} // namespace quorvane
