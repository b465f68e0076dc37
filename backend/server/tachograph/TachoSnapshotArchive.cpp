/*
 * Runs the database's archiving of the live tachograph snapshots for the current Sofia date, and
 * works out how long to wait until the next 04:00 there.
 */
#include "tachograph/TachoSnapshotArchive.h"

#include "core/ServerServices.h"
#include "core/ServiceRoleCaller.h"
#include "db/CallerTransaction.h"
#include "db/PgConnection.h"
#include "db/PgParams.h"
#include "db/PgResult.h"

#include <QTimeZone>

namespace quorvane::backend {

namespace {
// Built once, on first use, and shared by both functions so that they agree on the time zone.
const QTimeZone &sofia()
{
    static const QTimeZone zone(QByteArrayLiteral("Europe/Sofia"));
    return zone;
}
} // namespace

nlohmann::json archiveTachoSnapshots(ServerServices &services, PgConnection &connection)
{
    // The date is the local one: at 22:30 UTC in winter it is already the next day in Sofia.
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(services.clock().nowMs(), sofia());
    CallerTransaction tx(connection, serviceRoleCaller(), services.transactionSettings());
    PgParams p;
    const QByteArray day = p.add(now.date().toString(Qt::ISODate).toUtf8(), PgOid::Text);
    const PgResult result = tx.execAndCommit("select app.archive_tacho_live_snapshots(" + day + "::date)", p);
    return nlohmann::json{{"day", now.date().toString(Qt::ISODate).toStdString()}, {"archived", result.toInt(0, 0)}};
}

std::chrono::milliseconds untilNextArchive(const QDateTime &now)
{
    const QDateTime local = now.toTimeZone(sofia());
    QDateTime next(local.date(), QTime(4, 0), sofia());
    // Adding a calendar day instead of 24 hours keeps the target at 04:00 when the clocks change
    // and the wait is 23 or 25 hours.
    if (next <= local)
        next = QDateTime(local.date().addDays(1), QTime(4, 0), sofia());
    return std::chrono::milliseconds(local.msecsTo(next));
}

} // namespace quorvane::backend
