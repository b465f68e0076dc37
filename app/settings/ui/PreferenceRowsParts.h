/*
 * Carries the common way for a preference row to start a save: a task owned by the row that runs
 * the given action through the save status.
 */
#pragma once

// What the PreferenceRows files share: their texts and small helpers.

#include "core/auth/CompanyMemberProviders.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/BackgroundTask.h"
#include "core/shell/AppStrings.h"
#include "core/ui/FlowLayout.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/util/RoutingCountries.h"
#include "settings/data/SettingsDataProviders.h"
#include "settings/prefs/PreferenceLabels.h"
#include "settings/prefs/PreferenceProviders.h"
#include "settings/ui/InvoiceReminderViews.h"
#include "settings/ui/PreferenceRows.h"
#include "settings/ui/SettingsWidgets.h"
#include "settings/ui/TwoLineMenuItemDelegate.h"

#include <QPointer>
#include <QProgressBar>

namespace quorvane {

namespace preferenceRowsParts {

// The weak pointer is tested when the task runs, so a status that has ended by then means no save
// and no error. The action is copied into the lambda, which must be kept until the task is done.
inline void startSave(QObject* owner, SettingsSaveStatusNotifier& status, SettingsSaveStatusNotifier::Action action)
{
    QPointer<SettingsSaveStatusNotifier> notifier(&status);
    startOwnedTask(owner, QStringLiteral("preferenceSave"), [notifier, action]() -> QCoro::Task<void> {
        if (notifier)
            co_await notifier->run(action);
    });
}

} // namespace preferenceRowsParts

} // namespace quorvane
