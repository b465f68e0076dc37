/*
 * Defines the preference store's provider, which must be overridden before use.
 */
#include "core/runtime/LocalPreferences.h"

namespace quorvane {

const Provider<PreferenceStoreFactory> localPreferenceStoreProvider{"localPreferenceStore", mustOverride};

} // namespace quorvane
