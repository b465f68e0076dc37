#pragma once

// Who may use a tracking channel ("realtime:tracking:<share token>"): a viewer joins only the
// channel of a live link (active, location shared, not expired), and a publisher broadcasts only
// on a live link of a company it is a member of. The share token is the secret a viewer holds;
// the channel of a stopped or unknown link carries nothing.

#include <QString>

namespace quorvane::backend {
class CallerTransaction;
struct Caller;
} // namespace quorvane::backend

namespace quorvane::backend::realtime {

inline constexpr const char *kNoLiveTrackingLink = "no live tracking link";
inline constexpr const char *kNotTheLinksCompany = "only a member of the link's company may broadcast";

// The topic's link is live; with `publisher` (not the service role), also one of the publisher's
// company. Asked in `transaction`, which is the service role's. Throws PgError.
bool isLiveTrackingTopic(CallerTransaction &transaction, const QString &topic, const Caller *publisher);

} // namespace quorvane::backend::realtime
