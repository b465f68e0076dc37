/*
 * Holds the English and Bulgarian wording of the advance dialogs as compile-time pairs, from which
 * AppStrings picks one side when a widget is filled. Being inline, the constants can be included
 * by several source files and still have one definition.
 */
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
inline constexpr TextPair previousMonth{"Previous month", "Предишен месец"};
inline constexpr TextPair nextMonth{"Next month", "Следващ месец"};
inline constexpr TextPair pastPayout{"You can record an advance paid out in the past.", "Можете да въведете аванс, изплатен на минала дата."};
// Shown at the top of the editor when it reschedules an existing advance, in place of the driver
// and payout date.
inline constexpr TextPair onlyRemaining{"Only the remaining balance is rescheduled. Recorded deductions stay in history.",
    "Променя се само планът за остатъка. Записаните удръжки остават в историята."};
inline constexpr TextPair amountEur{"Amount (EUR)", "Сума (EUR)"};
inline constexpr TextPair amountCheck{"Enter a positive EUR amount with up to two decimal places.",
    "Въведете положителна сума в EUR с до два знака след десетичната запетая."};
inline constexpr TextPair firstMonth{"First salary month", "Първи месец на заплата"};
// This and the next two are pieces of one sentence that showFirstMonth joins around a month and a
// deadline. Their leading and trailing spaces and the final full stop are part of the joining, so
// they must change together.
inline constexpr TextPair salaryFor{"Salary for ", "Заплатата за "};
inline constexpr TextPair paidBy{" is paid by ", " се изплаща до "};
inline constexpr TextPair startLater{". Repayments can start later than the advance date.", ". Вноските могат да започнат по-късно от датата на аванса."};
inline constexpr TextPair months{"Number of months", "Брой месеци"};
// One message for several checks in the editor's save. The limit of 120 is also written out in
// save and rebuildEvenly, so a change must reach all three places.
inline constexpr TextPair scheduleError{"Use 1–120 months. Each month must be unique, with a positive installment. The total must equal the remaining amount.",
    "Използвайте 1–120 месеца. Месеците трябва да са различни, с положителни вноски. Сборът трябва да е равен на остатъка."};
inline constexpr TextPair splitEvenly{"Split evenly", "Равни вноски"};
inline constexpr TextPair scheduleTotal{"Schedule total", "Общо по плана"};
inline constexpr TextPair selectDriver{"Select an existing driver.", "Изберете съществуващ шофьор."};
// Chosen by advanceWriteFailure for error code 40001.
inline constexpr TextPair changedElsewhere{"This advance changed elsewhere. Refresh and review the latest balance before trying again.",
    "Авансът е променен от друг потребител. Обновете и проверете актуалния остатък, преди да опитате отново."};
// The editor hands the picker active workers only, so this also appears when drivers exist but are
// all inactive.
inline constexpr TextPair noDrivers{"No active drivers. Add or activate an employee in People first.",
    "Няма активни шофьори. Първо добавете или активирайте служител в Хора."};
inline constexpr TextPair amountToDeduct{"Amount to deduct (EUR)", "Сума за удържане (EUR)"};
inline constexpr TextPair dateDeducted{"Date deducted", "Дата на удръжката"};
// reallocate does this each time a valid total is typed, replacing amounts that were adjusted by
// hand.
inline constexpr TextPair oldestFirst{"Oldest installments are selected first. You can adjust the allocation.",
    "Първо се избират най-старите вноски. Можете да промените разпределението."};
// Also the answer to a total that is out of range or a date that lies before an advance was paid
// out.
inline constexpr TextPair allocationError{"The allocation must equal the deduction and cannot exceed an installment balance.",
    "Разпределението трябва да е равно на удръжката и да не надвишава остатъка по вноската."};
} // namespace advanceDialogsTexts

} // namespace quorvane
