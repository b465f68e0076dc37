/*
 * Hands messenger and owner straight to the factory entry that QUORVANE_ENGINE_ENTRY names,
 * keeping nothing here.
 */
#include "HostPlugins.h"

#include "MorvelixPlugin.h"
#include "core/runtime/EngineModule.h"

namespace quorvane {

QObject* createHeicConversionPlugin(BinaryMessenger& messenger, QObject* owner)
{
    return QUORVANE_ENGINE_ENTRY("quorvane_morvelix", quorvane_create_morvelix)(messenger, owner);
}

} // namespace quorvane
