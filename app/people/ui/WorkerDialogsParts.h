/*
 * Supplies the worker dialogs' English and Bulgarian texts as compile-time pairs, from which
 * AppStrings picks the string for a widget's language. Being `inline`, each pair has a single
 * definition however many source files include the header.
 */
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
inline constexpr TextPair editTitle{"Edit Worker", "Редактирай служител"};
// Used by both the create and the edit form, as is the job title hint.
inline constexpr TextPair nameHint{"Enter worker name", "Въведете име на служител"};
inline constexpr TextPair jobTitleHint{"Enter job title", "Въведете длъжност"};
inline constexpr TextPair email{"Email (Optional)", "Имейл (незадължително)"};
// The fallback for a failed create whose state carries no message of its own.
inline constexpr TextPair unknownFailure{"Failed to create worker: Unknown error",
    "Неуспешно създаване на служител: Unknown error"};
inline constexpr TextPair payment{"Payment Settings", "Настройки за заплащане"};
inline constexpr TextPair perDropoff{"Per Dropoff", "На разтоварване"};
inline constexpr TextPair deleteTitle{"Delete Worker", "Изтрий служител"};
} // namespace workerDialogsTexts

} // namespace quorvane
