/*
 * Translates the fixed cost categories by a linear search of one constant table; the second
 * function wraps the first and falls back to the given text.
 */
#include "domain/catalogue/CostCategoryLabels.h"

#include <array>

namespace quorvane {

namespace {
struct CategoryLabel {
    const char* category;
    TextPair label;
};
const std::array<CategoryLabel, 8> kLabels{{
    {"Fuel", {"Fuel", "Гориво"}},
    {"Ad Blue", {"Ad Blue", "Добавка AdBlue"}},
    {"Transport", {"Transport", "Транспорт"}},
    {"Spedition", {"Spedition", "Спедиция"}},
    {"Road Taxes", {"Road Taxes", "Пътни такси"}},
    {"Other", {"Other", "Друго"}},
    {"Service", {"Service", "Сервиз"}},
    {"Full Service", {"Full Service", "Пълно обслужване"}},
}};
} // namespace

std::optional<QString> invoiceCategoryLabel(Language language, const QString& category)
{
    for (const CategoryLabel& entry : kLabels) {
        // The whole text must be equal, so "Full Service" never stops at "Service", and "fuel"
        // finds nothing. The keys are read as Latin-1, so a key must stay within that character
        // set.
        if (category == QLatin1String(entry.category))
            return entry.label.pick(language);
    }
    return std::nullopt;
}

QString localizeCostCategoryName(Language language, const QString& category)
{
    return invoiceCategoryLabel(language, category).value_or(category);
}

} // namespace quorvane
