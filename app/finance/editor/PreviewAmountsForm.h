#pragma once

#include "core/util/NumberText.h"

#include <QString>

#include <optional>

namespace quorvane {

// The amounts as typed and the currency: what a live preview reads of an invoice's or a note's
// editor. Their editors' states implement it; tests give their own.
class PreviewAmountsForm {
public:
    virtual ~PreviewAmountsForm() = default;
    virtual QString taxRateText() const = 0;
    virtual QString taxAmountText() const = 0;
    virtual QString totalAmountText() const = 0;
    virtual std::optional<double> sourceTotalAmount() const = 0;
    virtual QString currency() const = 0;
};

// The typed amounts into a preview's data: the tax rate as a number (0 when blank or unreadable),
// the tax and the total as overrides only where they read as numbers, "," or "." as separator.
template <typename PreviewData>
void readPreviewAmounts(const PreviewAmountsForm& form, PreviewData& d)
{
    d.taxRate = parseDecimalOrZero(form.taxRateText()).value_or(0);
    d.taxAmountOverride = parseDecimalText(form.taxAmountText());
    d.totalAmountOverride = parseDecimalText(form.totalAmountText());
    d.sourceTotalAmount = form.sourceTotalAmount();
    d.currency = form.currency();
}

} // namespace quorvane
