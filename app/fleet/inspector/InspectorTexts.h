#pragma once

// The vehicle inspector's texts: one table keyed by the exact English wording, read in the
// interface language.

#include "core/runtime/TextPair.h"

#include <QString>

namespace quorvane {

// The table's wording for `english` in `language`; a text not in the table (letter case counts)
// is the caller's own pair.
QString inspectorText(Language language, const QString& english, const QString& bulgarian);
// For texts that are keys of the table.
QString inspectorText(Language language, const QString& english);

} // namespace quorvane
