/*
 * Filters edits to a number field by matching the complete new text against a pattern chosen once,
 * at construction.
 */
#include "core/format/DecimalInputFormatter.h"

#include "core/format/NumberFormat.h"

namespace quorvane {

namespace {

// Digits are optional on both sides of the separator, so half-typed input such as "-" or ","
// passes.
QString unlimitedPattern(bool allowNegative)
{
    return QStringLiteral("^") + (allowNegative ? QStringLiteral("-?") : QString())
        + QStringLiteral(R"(\d*(?:[.,]\d*)?$)");
}

} // namespace

DecimalInputFormatter::DecimalInputFormatter(std::optional<int> decimals, bool allowNegative)
    : m_pattern(decimals ? decimalInputPattern(*decimals, allowNegative) : unlimitedPattern(allowNegative))
{
}

bool DecimalInputFormatter::accepts(QStringView text) const
{
    // Accepted before the pattern is consulted, so a field can be cleared whatever the pattern
    // demands.
    if (text.isEmpty())
        return true;
    // "$" also matches before a final line break, which a number never ends with.
    const auto m = m_pattern.match(text);
    return m.hasMatch() && m.capturedEnd(0) == text.size();
}

TextFieldValue DecimalInputFormatter::format(const TextFieldValue& oldValue, const TextFieldValue& newValue) const
{
    return accepts(newValue.text) ? newValue : oldValue;
}

} // namespace quorvane
