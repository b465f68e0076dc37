/*
 * Answers whether a broadcast topic names a live tracking link. The token is cut from the topic,
 * one EXISTS query is built around it, narrowed to the publisher's companies when a user
 * publishes, and that query is run and committed in the transaction passed in.
 */
#include "realtime/TrackingLinks.h"

#include "core/Caller.h"
#include "db/CallerTransaction.h"
#include "db/PgParams.h"
#include "db/PgResult.h"
#include "realtime/RealtimeChannel.h"

namespace quorvane::backend::realtime {

bool isLiveTrackingTopic(CallerTransaction &transaction, const QString &topic, const Caller *publisher)
{
    if (!isBroadcastTopic(topic))
        return false;
    static const int prefix = int(QStringLiteral("realtime:tracking:").size());
    const QString token = topic.mid(prefix);
    PgParams params;
    const QByteArray tokenParam = params.add(token);
    QByteArray sql = "SELECT EXISTS (SELECT 1 FROM public.shared_tracking_sessions s WHERE s.share_token = " + tokenParam +
                     " AND app.is_live_share(s)";
    // A null publisher or the service role skips the membership test, so liveness alone decides.
    if (publisher && !publisher->isServiceRole()) {
        const QByteArray userParam = params.add(publisher->userId);
        sql += " AND EXISTS (SELECT 1 FROM public.company_members m WHERE m.company_id = s.company_id"
               " AND m.user_id::text = " + userParam + ")";
    }
    sql += ")";
    const PgResult result = transaction.execAndCommit(sql, params);
    return result.rows() == 1 && result.text(0, 0) == QLatin1String("t");
}

} // namespace quorvane::backend::realtime
