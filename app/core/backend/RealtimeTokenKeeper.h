#pragma once

#include <QObject>

namespace quorvane {

class BackendClient;

// Keeps the realtime connection's access token in step with the session: the session's access
// token after every event that carries one, the anonymous key after a sign-out.
class RealtimeTokenKeeper : public QObject {
    Q_OBJECT
public:
    explicit RealtimeTokenKeeper(QObject* parent = nullptr) : QObject(parent) {}

    // Follows the client's authentication events for as long as this object lives.
    void start(BackendClient& client);
};

} // namespace quorvane
