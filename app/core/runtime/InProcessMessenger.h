#pragma once

#include "core/runtime/BinaryMessenger.h"

#include <QHash>
#include <QObject>

#include <memory>

namespace quorvane {

// Two connected messengers in one process: what one side sends is handled by the other side's
// handler for that channel. Deliveries and replies are queued on the event loop, and only bytes
// cross, so neither side can keep a reference into the other's values. Deliveries that are still
// queued when the messenger is destroyed are dropped.
class InProcessMessenger {
public:
    InProcessMessenger();
    ~InProcessMessenger();
    InProcessMessenger(const InProcessMessenger&) = delete;
    InProcessMessenger& operator=(const InProcessMessenger&) = delete;

    BinaryMessenger& hostSide();
    BinaryMessenger& appSide();

    class Endpoint;

private:
    QObject m_context;
    std::unique_ptr<Endpoint> m_host;
    std::unique_ptr<Endpoint> m_app;
};

} // namespace quorvane
