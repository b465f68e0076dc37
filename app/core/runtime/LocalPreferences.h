#pragma once

// The device's plain preferences, for the providers that keep a setting of their own.

#include "core/runtime/PreferenceStore.h"
#include "core/runtime/ProviderContainer.h"

namespace quorvane {

// The device's plain preferences; the start-up hands over its store.
extern const Provider<PreferenceStoreFactory> localPreferenceStoreProvider;

} // namespace quorvane
