/*
 * Opens a realtime channel for one user's `company_members` rows and turns its callbacks into Qt
 * signals until the object is destroyed.
 */
#include "team/data/MembershipWatch.h"

#include "core/backend/RealtimeClient.h"

namespace quorvane {

MembershipWatch::MembershipWatch(RealtimeClient& realtime, const QString& userId, QObject* parent)
    : QObject(parent), m_realtime(&realtime)
{
    m_channel = realtime.channel(QStringLiteral("company-membership-") + userId);
    m_channel
        ->onPostgresChanges(QStringLiteral("*"), QStringLiteral("company_members"),
            [this](const Json& change) {
                const auto type = change.find("type");
                // Only the text "DELETE" reports an absent row; a change without a text "type"
                // counts as present.
                const bool deleted = type != change.end() && type->is_string() && type->get<std::string>() == "DELETE";
                emit membershipChanged(!deleted);
            },
            QStringLiteral("user_id=eq.") + userId)
        .subscribe([this](RealtimeSubscribeStatus status, const QString&) {
            // Another status clears the flag again, and `subscribed` is emitted each time the
            // subscribed status is reported.
            m_subscribed = status == RealtimeSubscribeStatus::subscribed;
            if (m_subscribed)
                emit subscribed();
        });
}

MembershipWatch::~MembershipWatch()
{
    // The channel's callbacks capture this object, so the channel is given up here. The pointers
    // are null if the client or channel was destroyed first.
    if (m_realtime && m_channel)
        m_realtime->removeChannel(m_channel);
}

} // namespace quorvane
