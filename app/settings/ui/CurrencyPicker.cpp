#include "settings/ui/CurrencyPicker.h"

#include "core/shell/AppStrings.h"
#include "settings/shell/BankAccountRules.h"

namespace quorvane {

CurrencyPicker::CurrencyPicker(const std::optional<QString>& value, QWidget* parent) : QComboBox(parent)
{
    setPlaceholderText(AppStrings::of(parent)({"Select a currency", "Изберете валута"}));
    for (const QString& option : currencyChoices()) {
        if (isCurrencySeparatorChoice(option))
            insertSeparator(count());
        else
            addItem(option, option);
    }
    const std::optional<QString> initial = initialCurrencyOption(value);
    setCurrentIndex(initial ? findData(*initial) : -1);
    connect(this, &QComboBox::activated, this, [this](int) {
        if (const std::optional<QString> code = currencyCode())
            emit currencyChosen(*code);
    });
}

std::optional<QString> CurrencyPicker::currencyCode() const
{
    const QVariant option = currentData();
    if (!option.isValid() || isCurrencySeparatorChoice(option.toString()))
        return std::nullopt;
    return option.toString().left(3);
}

} // namespace quorvane
