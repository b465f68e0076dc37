#pragma once

#include "core/runtime/ProviderContainer.h"

namespace quorvane {

class AppModules;
class NotificationFeed;

// The signed-in account's notification feed, created when the account opens.
extern const Provider<NotificationFeed> notificationFeedProvider;

// Starts the notification feed of every account that opens.
void registerMessagingModule(AppModules& modules);

} // namespace quorvane
