#pragma once

// Follows the signed-in user's own membership row over realtime, so that a member removed by an
// owner or admin is sent back to onboarding, and one who joined elsewhere goes on.

#include <QObject>
#include <QPointer>
#include <QString>

namespace quorvane {

class RealtimeChannel;
class RealtimeClient;

class MembershipWatch : public QObject {
    Q_OBJECT
public:
    MembershipWatch(RealtimeClient& realtime, const QString& userId, QObject* parent = nullptr);
    ~MembershipWatch() override;

    bool isSubscribed() const { return m_subscribed; }

signals:
    void subscribed();
    // The row was inserted or changed (`present`), or deleted.
    void membershipChanged(bool present);

private:
    QPointer<RealtimeClient> m_realtime;
    QPointer<RealtimeChannel> m_channel;
    bool m_subscribed = false;
};

} // namespace quorvane
