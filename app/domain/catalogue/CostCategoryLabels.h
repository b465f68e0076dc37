#pragma once

#include "core/runtime/TextPair.h"

#include <QString>

#include <optional>

namespace quorvane {

// The label of a fixed cost category of invoice lines in the language; none for any other text
// (the match is exact, letter case and blanks included).
std::optional<QString> invoiceCategoryLabel(Language language, const QString& category);
// The label, or the category itself when it is not one of the fixed ones.
QString localizeCostCategoryName(Language language, const QString& category);

} // namespace quorvane
