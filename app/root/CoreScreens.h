#pragma once

#include "core/ui/auth/AuthScreenContext.h"

namespace quorvane {

class PageRegistry;

// Registers the screens of the start-up area: "/", "/login", "/register" and "/reset-password".
void registerCoreScreens(PageRegistry& pages, AuthScreenContext context);

} // namespace quorvane
