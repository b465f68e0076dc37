/*
 * Asks for the time zones of several draft rows in one call and writes the answers back in one
 * update. The draft can change while the call is pending, so `run` remembers the position it asked
 * for per row index, reads the rows again afterwards and compares.
 */
#include "routing/planning/StopTimeZoneLookup.h"

#include "core/runtime/AsyncGuard.h"
#include "core/runtime/BackgroundTask.h"
#include "core/util/GeoMath.h"
#include "partners/api/StopResolution.h"

#include <QDebug>

namespace quorvane {

StopTimeZoneLookup::StopTimeZoneLookup(RouteDraftController& draft, Resolve resolve, QObject* parent)
    : QObject(parent), m_draft(draft), m_resolve(std::move(resolve))
{
}

void StopTimeZoneLookup::start(QList<int> rows)
{
    startOwnedTask(this, QStringLiteral("stopTimeZoneLookup"), [this, rows] { return run(rows); });
}

QCoro::Task<void> StopTimeZoneLookup::run(QList<int> indices)
{
    // Taken before the wait, so that afterwards it tells whether this object still exists;
    // `m_draft` must not be touched until it has been checked.
    const AsyncGuard::Ticket ticket = AsyncGuard::ticketFor(this);
    QList<StopTimeZoneRequest> requests;
    QHash<qint64, LatLng> asked;
    for (const int i : indices) {
        // `value` gives a default row for an index outside the list, so a stale index does no harm
        // before the size test.
        const ActivityFormRow row = m_draft.rows().value(i);
        if (i < m_draft.rows().size() && isValidLatLng(row.location)) {
            requests.append({.activityIndex = i, .lat = row.location->latitude, .lng = row.location->longitude});
            asked.insert(i, *row.location);
        }
    }
    if (requests.isEmpty())
        co_return;
    // Empty means the call failed, which differs from a successful call with no answers: only a
    // failure clears the pending flags of all requested rows.
    std::optional<QList<StopTimeZoneResult>> answers;
    try {
        auto lookup = m_resolve(requests);
        answers = co_await std::move(lookup);
    } catch (const std::exception& e) {
        qDebug().noquote() << QStringLiteral("Stop time-zone look-up failed (%1)").arg(QString::fromLatin1(typeid(e).name()));
    }
    if (!ticket)
        co_return;
    QList<ActivityFormRow> rows = m_draft.rows();
    if (!answers) {
        for (const StopTimeZoneRequest& request : requests) {
            // Rows may have been removed during the wait.
            if (request.activityIndex < rows.size())
                rows[request.activityIndex].timeZonePending = false;
        }
        m_draft.applyRowUpdates(rows);
        co_return;
    }
    for (const StopTimeZoneResult& answer : *answers) {
        // An answer is used only for an index that was asked about and still exists.
        if (answer.activityIndex < 0 || answer.activityIndex >= rows.size() || !asked.contains(answer.activityIndex))
            continue;
        ActivityFormRow& row = rows[answer.activityIndex];
        // The row moved or got a zone of its own meanwhile: the answer is for another place.
        if (!samePosition(row.location, asked.value(answer.activityIndex)) || row.timeZone)
            continue;
        row.timeZone = answer.timeZone;
        row.timeZoneSource = TripActivityTimeZoneSource::automatic;
        row.timeZonePending = false;
    }
    m_draft.applyRowUpdates(rows);
}

} // namespace quorvane
