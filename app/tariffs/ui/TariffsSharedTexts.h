/*
 * Holds interface texts as constants, each a TextPair with the English form first and the
 * Bulgarian one second. They are inline constexpr, so the sources that include them share one
 * object per text and nothing runs at start-up. The texts carry no placeholders and are shown
 * whole; the language is picked where they are shown. The screen tests compare several of them
 * word for word, so a new wording has to be changed there too.
 */
#pragma once

#include "core/runtime/TextPair.h"

// The texts that several screens of tariffs show alike, each once with its English and Bulgarian form.
namespace quorvane::tariffsSharedTexts {

inline constexpr TextPair applyTariff{"Apply tariff", "Приложи тарифата"};
inline constexpr TextPair austrotermExcel{"Austroterm Excel", "Аустротерм Excel"};
inline constexpr TextPair austrotermImportComplete{
    "Complete the factory, loading date, source values and price. Review any duplicate orders.",
    "Попълнете завода, датата на товарене, данните от източника и цената. Проверете дублиращите се поръчки."};
inline constexpr TextPair austrotermImportInvalidRow{
    "Review recipients, unreadable values, mixed volume units, total mismatches or fractional pallet counts. Save corrected source values to continue.",
    "Проверете получателите, нечетливите стойности, смесените единици за обем, разликите в сборовете или дробния брой палети. Запазете коригираните данни, за да продължите."};
// The three price columns end at two addresses, so a trip with three gets this text in place of a
// price.
inline constexpr TextPair austrotermImportNoTariff{
    "No applicable tariff. Select a tariff destination or enter the agreed net price. Trips with more than two addresses need a manual price.",
    "Няма приложима тарифа. Изберете дестинация по тарифа или въведете договорената цена без ДДС. За повече от два адреса въведете цена ръчно."};
inline constexpr TextPair austrotermImportOverride{"Tariff destination (optional override)",
                                                   "Дестинация по тарифа (по избор)"};
inline constexpr TextPair austrotermTariffs{"Austroterm tariffs", "Тарифи Аустротерм"};
inline constexpr TextPair automatic{"Automatic", "Автоматично"};
inline constexpr TextPair baumitExcel{"Baumit Excel", "Баумит Excel"};
inline constexpr TextPair baumitTariffs{"Baumit tariffs", "Тарифи Баумит"};
// Shown when a save is refused because the stored revision moved on after the form was opened. A
// retry would send the same old revision, so the text asks for closing.
inline constexpr TextPair changed{
    "Another user changed this tariff. Close this form, refresh the list and review the latest rate before saving.",
    "Друг потребител е променил тарифата. Затворете формата, обновете списъка и прегледайте последната цена преди запазване."};
inline constexpr TextPair editSourceRow{"Edit source row", "Редакция на реда"};
inline constexpr TextPair importLoadFailed{"Tariffs could not be loaded. Check the connection and retry.",
                                           "Тарифите не могат да се заредят. Проверете връзката и опитайте отново."};
// A blank means an unknown price and zero a known one, so neither is refused; -5, 12.505 and "1
// 234" are.
inline constexpr TextPair invalidAmount{"Enter a valid non-negative amount or leave it blank.",
                                        "Въведете валидна неотрицателна сума или оставете празно."};
inline constexpr TextPair loadingFactory{"Loading factory", "Завод / тарифа"};

} // namespace quorvane::tariffsSharedTexts
