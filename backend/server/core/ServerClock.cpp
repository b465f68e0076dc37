/*
 * Adds the stored offset to the wall clock and, while shifted, formats the sum as UTC text with
 * milliseconds.
 */
#include "core/ServerClock.h"

#include <QDateTime>

namespace quorvane::backend {

qint64 ServerClock::nowMs() const
{
    return QDateTime::currentMSecsSinceEpoch() + offsetMs();
}

QByteArray ServerClock::databaseNow() const
{
    if (offsetMs() == 0)
        return {};
    return QDateTime::fromMSecsSinceEpoch(nowMs(), Qt::UTC).toString(Qt::ISODateWithMs).toLatin1();
}

} // namespace quorvane::backend
