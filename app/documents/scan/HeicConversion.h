#pragma once

// HEIC/HEIF photos become PNG through the HEIC conversion plugin on the channel "morvelix".

#include "core/runtime/BinaryMessenger.h"
#include "documents/scan/ScanPages.h"

namespace quorvane {

// The converter that asks the plugin over `messenger` ("convertToBytes", compression level
// kTemporaryPngLevel, metadata kept): std::invalid_argument "inputPath: Must not be empty" for an empty path,
// PlatformError "conversion_failed" / "Platform returned null result" for an answer without bytes,
// and the plugin's own errors. Without a messenger every conversion fails.
HeicToPngConverter heicConverterOverChannel(BinaryMessenger* messenger);

} // namespace quorvane
