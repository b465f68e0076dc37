#pragma once

// What the WorkerDialogs files share: their texts and small helpers.

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/ProviderContainer.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/TextInputFormatterValidator.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/util/NumberText.h"
#include "people/api/PeopleProviders.h"
#include "people/logic/WorkerViewRules.h"
#include "people/ui/WorkerDialogs.h"

namespace quorvane {

namespace workerDialogsTexts {
inline constexpr TextPair addTitle{"Add Worker", "Добави служител"};
inline constexpr TextPair editTitle{"Edit Worker", "Редактирай служител"};
inline constexpr TextPair name{"Name", "Име"};
inline constexpr TextPair nameHint{"Enter worker name", "Въведете име на служител"};
inline constexpr TextPair jobTitle{"Job Title", "Длъжност"};
inline constexpr TextPair jobTitleHint{"Enter job title", "Въведете длъжност"};
inline constexpr TextPair phone{"Phone", "Телефон"};
inline constexpr TextPair phoneHint{"Enter phone number", "Въведете телефонен номер"};
inline constexpr TextPair email{"Email (Optional)", "Имейл (незадължително)"};
inline constexpr TextPair emailHint{"Enter email address", "Въведете имейл адрес"};
inline constexpr TextPair cancel{"Cancel", "Отказ"};
inline constexpr TextPair add{"Add", "Добави"};
inline constexpr TextPair save{"Save", "Запази"};
inline constexpr TextPair unknownFailure{"Failed to create worker: Unknown error",
    "Неуспешно създаване на служител: Unknown error"};
inline constexpr TextPair payment{"Payment Settings", "Настройки за заплащане"};
inline constexpr TextPair perKm{"Per Kilometer Rate", "Ставка на км"};
inline constexpr TextPair perDropoff{"Per Dropoff", "На разтоварване"};
inline constexpr TextPair perDay{"Per Day Rate", "Ставка на ден"};
inline constexpr TextPair deleteTitle{"Delete Worker", "Изтрий служител"};
inline constexpr TextPair deleteQuestion{"Are you sure you want to delete ", "Сигурни ли сте, че искате да изтриете "};
inline constexpr TextPair remove{"Delete", "Изтрий"};
} // namespace workerDialogsTexts

} // namespace quorvane
