#pragma once

namespace quorvane {

class AppModules;

// "/tacho" and "/tacho/detail/:importId", and the former "/tachograph" paths that lead to them.
void registerTachographModule(AppModules& modules);

} // namespace quorvane
