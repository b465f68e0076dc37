#pragma once

#include <memory>

namespace quorvane {

class AppModules;
class BinaryMessenger;
class WorkOrderPhotoScanner;

// "/cmr-crop", the standalone document scanner, and the scanner that work orders crop their
// photos with.
void registerDocumentsModule(AppModules& modules);

// The scan screen in attach mode over the whole window: the work orders' photo scanner; HEIC
// photos go to the conversion plugin over `platformMessenger` (none: they cannot be read).
std::shared_ptr<WorkOrderPhotoScanner> makeScanScreenPhotoScanner(BinaryMessenger* platformMessenger);

} // namespace quorvane
