#pragma once

// The heavy libraries (PDF reading and merging, image processing, spreadsheets, HEIC decoding) stay
// out of the application's start: each one's user calls a small interface whose implementation
// lives in an engine module, a shared library installed in `../lib/quorvane` beside the executable
// and loaded on the first call. The test build links the modules instead; there the file naming an
// entry compiles with QUORVANE_ENGINES_LINKED and takes the function's address directly.

#include "core/runtime/AppErrors.h"

#include <QFunctionPointer>
#include <QString>

namespace quorvane {

// An engine module that is missing, cannot be loaded or lacks its entry.
class EngineUnavailableError : public StateError {
public:
    using StateError::StateError;
};

// Where engine modules are looked for: `../lib/quorvane` from the executable's own folder, never
// the current folder or the loader's search path.
QString engineModuleFolder();

// The entry `symbol` of the engine module `module` (its base name, without "lib" and suffix),
// loaded once per process and kept loaded. Thread-safe. Throws EngineUnavailableError.
QFunctionPointer engineEntry(const char* module, const char* symbol);

} // namespace quorvane

#if defined(QUORVANE_ENGINES_LINKED)
#define QUORVANE_ENGINE_ENTRY(module, symbol) (&symbol)
#else
#define QUORVANE_ENGINE_ENTRY(module, symbol) \
    (reinterpret_cast<decltype(&symbol)>(::quorvane::engineEntry(module, #symbol)))
#endif
