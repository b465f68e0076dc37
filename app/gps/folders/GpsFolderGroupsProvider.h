#pragma once

// The account's one folder state, loaded when first read.

#include "core/runtime/ProviderContainer.h"

namespace quorvane {

class GpsFolderGroupsNotifier;

extern const Provider<GpsFolderGroupsNotifier> gpsFolderGroupsProvider;

} // namespace quorvane
