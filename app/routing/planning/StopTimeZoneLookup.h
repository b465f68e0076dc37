#pragma once

// The time zones of the editor rows that wait for one: their positions go to the backend's
// look-up in one call, and each answer is written only into a row that still stands at the same
// position and has no zone of its own meanwhile. A failed look-up ends the rows' waiting.

#include "partners/api/StopTimeZones.h"
#include "work_orders/api/RouteDraft.h"

#include <QObject>

#include <functional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class StopTimeZoneLookup : public QObject {
public:
    using Resolve = std::function<QCoro::Task<QList<StopTimeZoneResult>>(QList<StopTimeZoneRequest>)>;

    StopTimeZoneLookup(RouteDraftController& draft, Resolve resolve, QObject* parent = nullptr);

    // Starts the look-up of these rows (the draft's resolveTimeZones hook).
    void start(QList<int> rows);
    QCoro::Task<void> run(QList<int> rows);

private:
    RouteDraftController& m_draft;
    Resolve m_resolve;
};

} // namespace quorvane
