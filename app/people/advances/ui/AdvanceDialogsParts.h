#pragma once

// What the AdvanceDialogs files share: their texts and small helpers.

#include "core/backend/BackendErrors.h"
#include "core/format/DateTimeFormat.h"
#include "core/format/NumberFormat.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppStrings.h"
#include "core/ui/DateSelection.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/TextInputFormatterValidator.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "domain/workers/WorkerProviders.h"
#include "people/advances/ui/AdvanceDialogs.h"

namespace quorvane {

namespace advanceDialogsTexts {
inline constexpr TextPair newAdvance{"New advance", "Нов аванс"};
inline constexpr TextPair editSchedule{"Edit remaining schedule", "Промени оставащия план"};
inline constexpr TextPair driver{"Driver", "Шофьор"};
inline constexpr TextPair datePaidOut{"Date paid out", "Дата на изплащане"};
inline constexpr TextPair pastPayout{"You can record an advance paid out in the past.", "Можете да въведете аванс, изплатен на минала дата."};
inline constexpr TextPair onlyRemaining{"Only the remaining balance is rescheduled. Recorded deductions stay in history.",
    "Променя се само планът за остатъка. Записаните удръжки остават в историята."};
inline constexpr TextPair amountEur{"Amount (EUR)", "Сума (EUR)"};
inline constexpr TextPair remaining{"Remaining", "Остатък"};
inline constexpr TextPair amountCheck{"Enter a positive EUR amount with up to two decimal places.",
    "Въведете положителна сума в EUR с до два знака след десетичната запетая."};
inline constexpr TextPair firstMonth{"First salary month", "Първи месец на заплата"};
inline constexpr TextPair salaryFor{"Salary for ", "Заплатата за "};
inline constexpr TextPair paidBy{" is paid by ", " се изплаща до "};
inline constexpr TextPair startLater{". Repayments can start later than the advance date.", ". Вноските могат да започнат по-късно от датата на аванса."};
inline constexpr TextPair months{"Number of months", "Брой месеци"};
inline constexpr TextPair scheduleError{"Use 1–120 months. Each month must be unique, with a positive installment. The total must equal the remaining amount.",
    "Използвайте 1–120 месеца. Месеците трябва да са различни, с положителни вноски. Сборът трябва да е равен на остатъка."};
inline constexpr TextPair splitEvenly{"Split evenly", "Равни вноски"};
inline constexpr TextPair schedule{"Repayment schedule", "План за удръжки"};
inline constexpr TextPair paymentBy{"Payment by", "Плащане до"};
inline constexpr TextPair scheduleTotal{"Schedule total", "Общо по плана"};
inline constexpr TextPair note{"Note (optional)", "Бележка (по избор)"};
inline constexpr TextPair footer{"Salary is paid by the 5th of the following month. Unpaid installments carry forward after that date.",
    "Заплатата се изплаща до 5-о число на следващия месец. След тази дата непогасените вноски се прехвърлят."};
inline constexpr TextPair selectDriver{"Select an existing driver.", "Изберете съществуващ шофьор."};
inline constexpr TextPair changedElsewhere{"This advance changed elsewhere. Refresh and review the latest balance before trying again.",
    "Авансът е променен от друг потребител. Обновете и проверете актуалния остатък, преди да опитате отново."};
inline constexpr TextPair retained{"Could not complete the operation. Your changes are retained. Try again.",
    "Операцията не бе завършена. Промените са запазени във формата. Опитайте отново."};
inline constexpr TextPair cancel{"Cancel", "Отказ"};
inline constexpr TextPair close{"Close", "Затвори"};
inline constexpr TextPair searchDrivers{"Search drivers", "Търсене на шофьор"};
inline constexpr TextPair noDrivers{"No active drivers. Add or activate an employee in People first.",
    "Няма активни шофьори. Първо добавете или активирайте служител в Хора."};
inline constexpr TextPair save{"Save", "Запази"};
inline constexpr TextPair recordDeduction{"Record deduction", "Запиши удръжка"};
inline constexpr TextPair amountToDeduct{"Amount to deduct (EUR)", "Сума за удържане (EUR)"};
inline constexpr TextPair dateDeducted{"Date deducted", "Дата на удръжката"};
inline constexpr TextPair salaryMonth{"Salary month", "Месец на заплата"};
inline constexpr TextPair deductFrom{"Deduct from", "Удръжка от"};
inline constexpr TextPair oldestFirst{"Oldest installments are selected first. You can adjust the allocation.",
    "Първо се избират най-старите вноски. Можете да промените разпределението."};
inline constexpr TextPair confirmHere{"Confirm actual deductions here. These records do not change payroll.",
    "Записвайте действителните удръжки тук. Тези записи не променят ведомостите за заплати."};
inline constexpr TextPair allocationError{"The allocation must equal the deduction and cannot exceed an installment balance.",
    "Разпределението трябва да е равно на удръжката и да не надвишава остатъка по вноската."};
} // namespace advanceDialogsTexts

} // namespace quorvane
