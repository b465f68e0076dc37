#pragma once

#include "core/format/TextFieldValue.h"

namespace quorvane {

// Turns whatever is typed into capitals (codes and identifiers), keeping the selection and ending
// any input-method composition.
class UpperCaseTextFormatter {
public:
    TextFieldValue format(const TextFieldValue& oldValue, const TextFieldValue& newValue) const;
};

} // namespace quorvane
