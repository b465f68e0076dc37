/*
 * Checks the profile fields rule by rule and returns the first failure as an English and Bulgarian
 * text pair.
 */
#include "settings/shell/PersonalProfileRules.h"

namespace quorvane {

std::optional<TextPair> validateProfileName(const QString& name)
{
    if (name.isEmpty())
        return TextPair{"Please enter your name", "Моля, въведете Вашето име"};
    if (name.trimmed().isEmpty())
        return TextPair{"Name cannot be only whitespace", "Името не може да съдържа само интервали"};
    // Counts UTF-16 units of the untrimmed text: 50 pass, 51 fail, outer spaces count, and an
    // emoji outside the basic plane counts as two.
    if (name.size() > 50)
        return TextPair{"Name cannot be longer than 50 characters", "Името не може да е по-дълго от 50 символа"};
    return std::nullopt;
}

std::optional<TextPair> validateProfilePhone(const QString& phone)
{
    if (phone.size() > 20)
        return TextPair{"Phone number cannot be longer than 20 characters",
            "Телефонният номер не може да е по-дълъг от 20 символа"};
    return std::nullopt;
}

} // namespace quorvane
