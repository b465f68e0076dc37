/*
 * Supplies bilingual text constants and inline helpers that hang their layouts and lines on Qt
 * parents, whose ownership then deletes them.
 */
#pragma once

// What the parts of "Share Location" share: its texts and small widget builders.

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/Clock.h"
#include "core/runtime/FutureProvider.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/ProgressIndicators.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "gps/live/GpsLiveController.h"
#include "gps/live/GpsLiveProviders.h"
#include "gps/sharing/SharedTrackingProviders.h"
#include "gps/sharing/ui/SharedTrackingLinkSettingsDialog.h"
#include "settings/api/GmailProviders.h"
#include "settings/api/GmailService.h"
#include "core/backend/BackendErrorClassification.h"

#include <QFrame>
#include <QVBoxLayout>

namespace quorvane::shareTrackingDialog {

using namespace Qt::Literals::StringLiterals;



// Belongs to the form's recipient field, before a link exists; rebuild() sets it again in the
// current language.
inline constexpr TextPair kRecipientHelper{"The link will be created first. You can review or change this address before sending.",
    "Първо ще бъде създадена връзката. Можете да прегледате или промените адреса преди изпращане."};

// The counterpart on the created page, where the address stays editable until an email has been
// sent.
inline constexpr TextPair kRecipientReview{"Review or change the address, then select Send by email.",
    "Прегледайте или променете адреса, след което изберете „Изпрати по имейл“."};



inline constexpr TextPair kCreate{"Create Share Link", "Създай линк за споделяне"};


inline constexpr TextPair kDocumentsHidden{"Documents hidden", "Документите са скрити"};

// The widget must not have a layout yet, since Qt refuses a second one. Zero margins keep nested
// sections flush with their parent.
inline QVBoxLayout* columnOf(QWidget* widget, int spacing = 8)
{
    auto* column = new QVBoxLayout(widget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return column;
}

// Only the parent is set here, so the caller still has to add the line to a layout.
inline QFrame* rule(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace quorvane::shareTrackingDialog
