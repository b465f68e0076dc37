#pragma once

// What another client's change of a work order does here: the repository's realtime feed has
// emptied its page caches; this empties the rest, moves the refresh and revision counters (so the
// loaded lists read again) and then tells those who follow it. The lists keep it alive.

#include <QObject>

#include <functional>

namespace quorvane {

class TripsRepository;

class WorkOrderListInvalidation : public QObject {
    Q_OBJECT
public:
    // `invalidateAll` empties every cache and moves the counters.
    WorkOrderListInvalidation(TripsRepository& repository, std::function<void()> invalidateAll, QObject* parent = nullptr);

signals:
    void invalidated();
};

} // namespace quorvane
