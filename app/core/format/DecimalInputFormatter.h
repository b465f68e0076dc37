#pragma once

#include "core/format/TextFieldValue.h"

#include <QRegularExpression>
#include <QStringView>
#include <optional>

namespace quorvane {

// Lets only well-formed decimal numbers into a field (amounts, prices, quantities, rates): an edit
// whose text does not match `decimalInputPattern` (or its unlimited form) is refused and the old
// value stays. It only filters; a typed "," stays a "," for `parseDecimalText` to read.
class DecimalInputFormatter {
public:
    // `decimals`: at most that many digits after the separator; none for any number.
    explicit DecimalInputFormatter(std::optional<int> decimals = std::nullopt, bool allowNegative = false);

    TextFieldValue format(const TextFieldValue& oldValue, const TextFieldValue& newValue) const;
    // Whether a field may hold `text`.
    bool accepts(QStringView text) const;

private:
    QRegularExpression m_pattern;
};

} // namespace quorvane
