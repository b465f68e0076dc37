#pragma once

// A table's remembered columns: which are hidden and how wide each is.

#include "core/runtime/PreferenceStore.h"
#include "core/util/TableSettingsCodec.h"

#include <exception>
#include <qcoro/qcorotask.h>

namespace quorvane {



} // namespace quorvane
