/*
 * Shared texts for the date pickers, each a pair of one English and one Bulgarian wording, held as
 * compile-time constants. Being inline, they can be included in several sources and still be one
 * object each.
 */
#pragma once

// What the date pickers' files share: their texts.

#include "core/runtime/TextPair.h"

namespace quorvane {

namespace dateSelectionTexts {
inline constexpr TextPair customRange{"Custom Date Range", "Персонализиран период"};
inline constexpr TextPair day{"Day", "Ден"};
inline constexpr TextPair month{"Month", "Месец"};
inline constexpr TextPair selectYear{"Select Year", "Изберете година"};
inline constexpr TextPair selectMonth{"Select Month", "Изберете месец"};
inline constexpr TextPair selectDay{"Select Day", "Изберете ден"};
inline constexpr TextPair clearDates{"Clear Dates", "Изчисти датите"};
// Indexed from 0, while QDate::month() counts from 1: March, month 3, is months[2].
inline constexpr TextPair months[12] = {
    {"Jan", "Яну"}, {"Feb", "Фев"}, {"Mar", "Мар"}, {"Apr", "Апр"}, {"May", "Май"}, {"Jun", "Юни"},
    {"Jul", "Юли"}, {"Aug", "Авг"}, {"Sep", "Сеп"}, {"Oct", "Окт"}, {"Nov", "Ное"}, {"Dec", "Дек"},
};
} // namespace dateSelectionTexts

} // namespace quorvane
