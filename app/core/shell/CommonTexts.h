#pragma once

#include "core/runtime/TextPair.h"

// The texts that screens of several areas show alike, each once with its English and Bulgarian form.
namespace quorvane::commonTexts {

inline constexpr TextPair apply{"Apply", "Приложи"};
inline constexpr TextPair back{"Back", "Назад"};
inline constexpr TextPair call{"Call", "Обади се"};
inline constexpr TextPair cancel{"Cancel", "Отказ"};
inline constexpr TextPair clearAll{"Clear All", "Изчисти всичко"};
inline constexpr TextPair clearAllFilters{"Clear All Filters", "Изчисти всички филтри"};
inline constexpr TextPair close{"Close", "Затвори"};
inline constexpr TextPair confirm{"Confirm", "Потвърди"};
inline constexpr TextPair continueText{"Continue", "Продължи"};
inline constexpr TextPair deleteText{"Delete", "Изтрий"};
inline constexpr TextPair download{"Download", "Изтегли"};
inline constexpr TextPair edit{"Edit", "Редактирай"};
inline constexpr TextPair email{"Email", "Имейл"};
inline constexpr TextPair endDate{"End Date", "Крайна дата"};
inline constexpr TextPair errorLoadingData{"Error loading data", "Грешка при зареждане на данни"};
inline constexpr TextPair errorOpeningDocument{"Error opening document: ", "Грешка при отваряне на документ: "};
inline constexpr TextPair failed{"Something went wrong. Please try again.", "Възникна проблем. Моля, опитайте отново."};
inline constexpr TextPair filter{"Filter", "Филтър"};
inline constexpr TextPair hidePassword{"Hide password", "Скрий паролата"};
inline constexpr TextPair invalidEmail{"Enter a valid email address.", "Въведете валиден имейл адрес."};
inline constexpr TextPair invalidPassword{"Passwords do not match.", "Паролите не съвпадат."};
inline constexpr TextPair invalidSession{
    "This password reset link is invalid or has expired. Request a new link to continue.",
    "Тази връзка за възстановяване е невалидна или е изтекла. Поискайте нова връзка, за да продължите."};
inline constexpr TextPair loading{"Loading", "Зареждане"};
inline constexpr TextPair more{"More", "Още"};
inline constexpr TextPair newestFirst{"Newest first", "Най-новите първо"};
inline constexpr TextPair noResultsFound{"No results found", "Няма намерени резултати"};
inline constexpr TextPair ok{"OK", "ОК"};
inline constexpr TextPair openStreetView{"Open Street View", "Отвори изгледа от улицата"};
inline constexpr TextPair password{"Password", "Парола"};
inline constexpr TextPair pleaseEnterEmail{"Please enter email", "Моля, въведете имейл"};
inline constexpr TextPair reset{"Reset", "Нулирай"};
inline constexpr TextPair retry{"Retry", "Опитай отново"};
inline constexpr TextPair save{"Save", "Запази"};
inline constexpr TextPair search{"Search", "Търсене"};
inline constexpr TextPair selectAll{"Select All", "Избиране на всички"};
inline constexpr TextPair selectDate{"SELECT DATE", "ИЗБЕРЕТЕ ДАТА"};
inline constexpr TextPair selectDateRange{"Select Date Range", "Изберете период"};
inline constexpr TextPair showPassword{"Show password", "Покажи паролата"};
inline constexpr TextPair sort{"Sort", "Сортирай"};
inline constexpr TextPair startDate{"Start Date", "Начална дата"};
inline constexpr TextPair streetView{"Street View", "Изглед от улицата"};
inline constexpr TextPair tryAgain{"Try Again", "Опитай отново"};
inline constexpr TextPair tryAnother{"Try a different search term", "Опитайте с различна заявка"};
inline constexpr TextPair updateAvailable{"Update Available", "Налична актуализация"};
inline constexpr TextPair user{"User", "Потребител"};
inline constexpr TextPair version{"Version ", "Версия "};
inline constexpr TextPair viewSourceDocuments{"View source documents", "Преглед на изходните документи"};
inline constexpr TextPair year{"Year", "Година"};
inline constexpr TextPair zoom{"Zoom: ", "Мащаб: "};
inline constexpr TextPair zoomIn{"Zoom in", "Приближаване"};
inline constexpr TextPair zoomOut{"Zoom out", "Отдалечаване"};

} // namespace quorvane::commonTexts
