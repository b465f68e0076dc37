#pragma once

// A table's remembered sort and filter.

#include "core/runtime/PreferenceStore.h"
#include "core/util/TableSettingsCodec.h"

#include <exception>
#include <qcoro/qcorotask.h>

namespace quorvane {



} // namespace quorvane
