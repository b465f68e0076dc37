#pragma once

namespace quorvane {

class AppModules;

// "/cmr-crop", the standalone document scanner.
void registerDocumentsModule(AppModules& modules);

} // namespace quorvane
