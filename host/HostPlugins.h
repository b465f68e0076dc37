#pragma once

#include "core/runtime/BinaryMessenger.h"

#include <QObject>

namespace quorvane {

// The HEIC conversion plugin on `messenger`, from its module (loaded on the first call);
// EngineUnavailableError when the module is missing.
QObject* createHeicConversionPlugin(BinaryMessenger& messenger, QObject* owner);

} // namespace quorvane
