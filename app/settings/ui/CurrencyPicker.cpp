/*
 * Fills a combo box from currencyChoices() and answers with three-letter codes. A selectable row
 * has two sides: the text in the user's language, made by shownChoice, and the untouched option
 * kept as the item's data. Lookups and answers go by the data, so the language of the text does
 * not affect them.
 */
#include "settings/ui/CurrencyPicker.h"

#include "core/shell/AppStrings.h"
#include "settings/shell/BankAccountRules.h"

#include <utility>

namespace quorvane {

namespace {

// The currencies' names as the picker shows them; the entry itself ("EUR - Euro") stays the value.
constexpr std::pair<const char*, TextPair> kCurrencyNames[] = {
    {"EUR", {"Euro", "Евро"}},
    {"AED", {"UAE Dirham", "Дирхам на ОАЕ"}},
    {"AUD", {"Australian Dollar", "Австралийски долар"}},
    {"BRL", {"Brazilian Real", "Бразилски реал"}},
    {"CAD", {"Canadian Dollar", "Канадски долар"}},
    {"CHF", {"Swiss Franc", "Швейцарски франк"}},
    {"CNY", {"Chinese Yuan", "Китайски юан"}},
    {"CZK", {"Czech Koruna", "Чешка крона"}},
    {"DKK", {"Danish Krone", "Датска крона"}},
    {"GBP", {"British Pound", "Британска лира"}},
    {"HKD", {"Hong Kong Dollar", "Хонконгски долар"}},
    {"HRK", {"Croatian Kuna", "Хърватска куна"}},
    {"HUF", {"Hungarian Forint", "Унгарски форинт"}},
    {"IDR", {"Indonesian Rupiah", "Индонезийска рупия"}},
    {"ILS", {"Israeli New Shekel", "Израелски нов шекел"}},
    {"INR", {"Indian Rupee", "Индийска рупия"}},
    {"JPY", {"Japanese Yen", "Японска йена"}},
    {"KRW", {"South Korean Won", "Южнокорейски вон"}},
    {"MXN", {"Mexican Peso", "Мексиканско песо"}},
    {"MYR", {"Malaysian Ringgit", "Малайзийски рингит"}},
    {"NOK", {"Norwegian Krone", "Норвежка крона"}},
    {"NZD", {"New Zealand Dollar", "Новозеландски долар"}},
    {"PHP", {"Philippine Peso", "Филипинско песо"}},
    {"PLN", {"Polish Zloty", "Полска злота"}},
    {"RON", {"Romanian Leu", "Румънска лея"}},
    {"RUB", {"Russian Ruble", "Руска рубла"}},
    {"SEK", {"Swedish Krona", "Шведска крона"}},
    {"SGD", {"Singapore Dollar", "Сингапурски долар"}},
    {"THB", {"Thai Baht", "Тайландски бат"}},
    {"TRY", {"Turkish Lira", "Турска лира"}},
    {"USD", {"US Dollar", "Щатски долар"}},
    {"ZAR", {"South African Rand", "Южноафрикански ранд"}},
};

// Takes the first three characters as the code and replaces the rest with the localized name:
// under Bulgarian strings "EUR - Euro" is shown as "EUR - Евро". An option whose code is not in
// the table is shown as it is.
QString shownChoice(const QString& option, const AppStrings& strings)
{
    const QString code = option.left(3);
    for (const auto& [known, name] : kCurrencyNames)
        if (code == QLatin1String(known))
            return code + QStringLiteral(" - ") + strings(name);
    return option;
}

} // namespace

CurrencyPicker::CurrencyPicker(const std::optional<QString>& value, QWidget* parent) : QComboBox(parent)
{
    const AppStrings& strings = AppStrings::of(parent);
    setPlaceholderText(strings({"Select a currency", "Изберете валута"}));
    for (const QString& option : currencyChoices()) {
        // A separator takes up a row index too. Inserting it at count() appends it, so the rows
        // keep the order of currencyChoices().
        if (isCurrencySeparatorChoice(option))
            insertSeparator(count());
        else
            addItem(shownChoice(option, strings), option);
    }
    const std::optional<QString> initial = initialCurrencyOption(value);
    // Without an initial option the index is -1, which leaves no row current and lets the
    // placeholder show.
    setCurrentIndex(initial ? findData(*initial) : -1);
    // activated comes from a choice by the user, unlike currentIndexChanged, so setting the index
    // in code does not emit currencyChosen.
    connect(this, &QComboBox::activated, this, [this](int) {
        if (const std::optional<QString> code = currencyCode())
            emit currencyChosen(*code);
    });
}

std::optional<QString> CurrencyPicker::currencyCode() const
{
    const QVariant option = currentData();
    // With no current row, currentData() is an invalid QVariant; that case must yield none and not
    // an empty code.
    if (!option.isValid() || isCurrencySeparatorChoice(option.toString()))
        return std::nullopt;
    return option.toString().left(3);
}

} // namespace quorvane
