#pragma once

#include "messaging/MessagingProviders.h"

namespace quorvane {

class AppModules;

// Starts the notification feed of every account that opens, and puts the notification bell at
// the foot of the side navigation.
void registerMessagingModule(AppModules& modules);

} // namespace quorvane
