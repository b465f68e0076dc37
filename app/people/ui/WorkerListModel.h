#pragma once

#ifndef Q_MOC_RUN
#include "domain/workers/Worker.h"
#include "people/logic/WorkerViewRules.h"
#endif

#include "core/ui/KeyedListModel.h"

#include <optional>

namespace quorvane {

// One row of the workers lists: a worker, or in the letter-grouped list the head of a letter's
// group with its size.
struct WorkerListEntry {
    std::optional<Worker> worker;
    QString groupKey;
    int groupCount = 0;

    bool operator==(const WorkerListEntry&) const = default;
};

// The workers a list shows, in the order given, with the selected one marked; grouped, each
// letter's group follows its head. The display role is the worker's name or the group's letter.
class WorkerListModel : public KeyedListModel<WorkerListEntry> {
    Q_OBJECT
public:
    enum class Kind { worker, groupHead };
    enum Role {
        kindRole = Qt::UserRole + 1,
        idRole,
        // The job title as stored: none when there is none (an empty title is a title).
        jobTitleRole,
        emailRole,
        phoneRole,
        activeRole,
        selectedRole,
        groupCountRole,
    };

    using KeyedListModel::KeyedListModel;

    void setWorkers(const QList<Worker>& workers);
    void setGroups(const QList<WorkerInitialGroup>& groups);
    void setSelectedId(const std::optional<QString>& id);

    // The worker of `row`; none for a group's head.
    const Worker* workerAt(int row) const;
    int rowOfWorker(const QString& id) const { return rowOfKey(workerKey(id)); }
    // Takes the worker's row out at once (a deletion the next list will confirm).
    bool removeWorker(const QString& id) { return removeKey(workerKey(id)); }

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

protected:
    QString keyOf(const WorkerListEntry& entry) const override;

private:
    static QString workerKey(const QString& id) { return u'w' + id; }
};

} // namespace quorvane
