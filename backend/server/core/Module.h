#pragma once

namespace quorvane::backend {

class Router;
class ServerServices;

// What a module gets at start-up to plug into the server. Each area of the server lives in its
// own folder (auth/, storage/, functions/, admin/, realtime/) and exposes one function,
//
//     void register<Name>Module(ModuleContext &module);   // e.g. registerAuthModule
//
// declared in <folder>/<Name>Module.h. Modules.cpp calls every one of them once, on the main
// thread, before the server accepts connections. Routes go into module.router (see
// http/Router.h); long-lived work (listeners, schedulers) starts from
// module.services.onStarted() and ends in onStopping(); a job run at an interval is
// registered with module.services.jobs().every().
struct ModuleContext
{
    Router &router;
    ServerServices &services;
};

// Registers the REST engine and every module present in this build.
void registerModules(ModuleContext &module);

} // namespace quorvane::backend
