/*
 * Builds a fresh value from the new input alone; the old value is ignored.
 */
#include "core/format/UpperCaseTextFormatter.h"

namespace quorvane {

TextFieldValue UpperCaseTextFormatter::format(const TextFieldValue&, const TextFieldValue& newValue) const
{
    return TextFieldValue{newValue.text.toUpper(), newValue.selection, TextRange{}};
}

} // namespace quorvane
