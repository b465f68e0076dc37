#pragma once

// The host's desktop in the test's own process: the notifications it was asked to show, with the
// click of each, which a test runs to click it.

#include "core/shell/DesktopNotifier.h"

#include <QList>

#include <functional>
#include <vector>

namespace quorvane::testing {

struct RecordingNotificationSink final : DesktopNotificationSink {
    QList<DesktopNotification> shown;
    std::vector<std::function<void()>> clicks;
    void checkAvailable(std::function<void(bool)> done) override { done(true); }
    void show(const DesktopNotification& notification, std::function<void()> activated) override
    {
        shown.append(notification);
        clicks.push_back(std::move(activated));
    }
};

} // namespace quorvane::testing
