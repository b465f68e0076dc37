/*
 * Being inline constexpr, each pair is a compile-time constant with one object shared by every
 * source that includes the header, so no source file has to define it.
 */
#pragma once

#include "core/runtime/TextPair.h"

// The texts that several screens of tachograph show alike, each once with its English and Bulgarian form.
namespace quorvane::tachographSharedTexts {

inline constexpr TextPair avail{"Avail.", "На разположение"};
inline constexpr TextPair createNew{"Create new", "Създай нов"};
// The capitals are stored in the text itself, in both languages, as they are for STALE and SYNC
// ERROR below.
inline constexpr TextPair current{"CURRENT", "АКТУАЛНО"};
inline constexpr TextPair deleteImport{"Delete import", "Изтрий импорта"};
// Drive and Driving differ in English but read the same in Bulgarian, so a Bulgarian text cannot
// be traced back to one of them.
inline constexpr TextPair drive{"Drive", "Шофиране"};
inline constexpr TextPair driving{"Driving", "Шофиране"};
inline constexpr TextPair exportExcel{"Export Excel", "Експортирай в Excel"};
inline constexpr TextPair linkExisting{"Link existing", "Свържи съществуващ"};
inline constexpr TextPair linkTruck{"Link truck", "Свържи камион"};
inline constexpr TextPair rest{"Rest", "Почивка"};
inline constexpr TextPair stale{"STALE", "СТАРО"};
inline constexpr TextPair syncError{"SYNC ERROR", "ГРЕШКА ПРИ СИНХРОНИЗАЦИЯ"};
inline constexpr TextPair unavailable{
    "Data health is unavailable until the tachograph database upgrade is applied.",
    "Състоянието на данните не е налично, докато не бъде приложена актуализацията на базата данни за тахографа."};
inline constexpr TextPair unknownDriver{"Unknown driver", "Неизвестен шофьор"};
inline constexpr TextPair weekLeft{"Week left", "Остава за седмицата"};
inline constexpr TextPair work{"Work", "Работа"};

} // namespace quorvane::tachographSharedTexts
