/*
 * Pairs of fixed English and Bulgarian text, from which a screen picks one form by language. Some
 * are fragments that carry their own space or open bracket and are joined to a value, so trimming
 * one changes the composed text.
 */
#pragma once

#include "core/runtime/TextPair.h"

// The texts that several screens of partners show alike, each once with its English and Bulgarian form.
namespace quorvane::partnersSharedTexts {

inline constexpr TextPair addAddress{"Add Address", "Добави адрес"};
inline constexpr TextPair addCustomer{"Add Customer", "Добави клиент"};
inline constexpr TextPair addDriver{"Add driver", "Добави шофьор"};
inline constexpr TextPair addTrailer{"Add trailer", "Добави ремарке"};
inline constexpr TextPair contractors{"Contractors", "Контрагенти"};
inline constexpr TextPair createAnyway{"Create anyway", "Създай въпреки това"};
// The leading space separates it from the name put in front.
inline constexpr TextPair deletedSuffix{" deleted", " е изтрит"};
inline constexpr TextPair errorLoadingCustomers{"Error loading customers", "Грешка при зареждане на клиенти"};
inline constexpr TextPair external{"External", "Външен"};
inline constexpr TextPair loadingChip{"Loading (", "Товарене ("};
// Follows a number: the saved assets toggle reads "+ 3 more" for 7 rows with 4 shown.
inline constexpr TextPair more{" more", " още"};
inline constexpr TextPair noContractorsAddedYet{"No contractors added yet", "Все още няма добавени подизпълнители"};
inline constexpr TextPair openInMaps{"Open in Maps", "Отвори в карти"};
inline constexpr TextPair preferredLoadingTime{"Preferred Loading Time", "Предпочитано време за товарене"};
inline constexpr TextPair unloadingChip{"Unloading (", "Разтоварване ("};

} // namespace quorvane::partnersSharedTexts
