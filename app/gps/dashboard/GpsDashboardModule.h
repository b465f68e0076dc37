#pragma once

// The GPS dashboard's page "/gps/dashboard", added after the GPS area's module (whose connect
// pages, menu and accounts it uses, with the vehicle views it hosts).

namespace quorvane {

class AppModules;
struct PageContext;

void registerGpsDashboardModule(AppModules& modules);

} // namespace quorvane
