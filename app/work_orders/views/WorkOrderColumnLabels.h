#pragma once

// The headings of the work-order table's column ids, in the user's language.

#include "core/runtime/TextPair.h"

#include <QString>

namespace quorvane {

// Any id that is not a column of the table comes back unchanged.
QString workOrderColumnLabel(const QString& columnId, Language language);

} // namespace quorvane
