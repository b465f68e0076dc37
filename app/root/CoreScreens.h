#pragma once

namespace quorvane {

class AppModules;

// The screens of the start-up area: "/", "/login", "/register" and "/reset-password".
void registerCoreScreens(AppModules& modules);

} // namespace quorvane
