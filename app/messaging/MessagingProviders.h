#pragma once

#include "core/runtime/ProviderContainer.h"

namespace quorvane {

class NotificationFeed;
class NotificationTapRouter;
class NotificationTargetSource;

// The signed-in account's notification feed, created when the account opens.
extern const Provider<NotificationFeed> notificationFeedProvider;

// The backend look-ups that decide where a notification leads, in the account's company.
extern const Provider<NotificationTargetSource> notificationTargetSourceProvider;

// The one router that opens the account's notifications (the bell, the banner, the desktop).
extern const Provider<NotificationTapRouter> notificationTapRouterProvider;

} // namespace quorvane
