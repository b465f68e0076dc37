/*
 * Turns a worker's active flag into colours and a text, and builds the badge and the count chip
 * from theme colours. The two free functions hold the choice and the badge only applies it, so
 * another painter of the same status can call them and match. Colours and texts are fixed at
 * construction; a changed status takes a new badge.
 */
#include "people/ui/WorkerStatusPieces.h"

#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/ItemPainting.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/SystemOpener.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "people/logic/WorkerViewRules.h"

#include <QHBoxLayout>
#include <QLabel>

namespace quorvane {


// An active worker looks the same in both forms. For an inactive one the form decides the fill:
// solid neutral200 on a sheet, neutral400 at 12 percent on a card.
WorkerStatusLook workerStatusLook(bool active, WorkerStatusBadge::Form form, const AppPalette& palette)
{
    if (active)
        return {palette.success, withAlpha(palette.success, 0.12), palette.success};
    return {palette.neutral400, form == WorkerStatusBadge::Form::sheet ? palette.neutral200 : withAlpha(palette.neutral400, 0.12),
            palette.neutral500};
}

QString workerStatusText(const AppStrings& strings, bool active)
{
    return strings(active ? commonTexts::active : commonTexts::inactive);
}

WorkerStatusBadge::WorkerStatusBadge(bool active, Form form, QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("workerStatusBadge"));
    const WorkerStatusLook look = workerStatusLook(active, form, themeOf(parent).palette);
    // The id selector keeps this background off the dot and the text, which are children of the
    // frame.
    setStyleSheet(QStringLiteral("#workerStatusBadge { background: %1; border-radius: 10px; }").arg(cssColor(look.fill)));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 2, 10, 2);
    layout->setSpacing(6);
    auto* mark = plainTextLabel(this);
    mark->setFixedSize(8, 8);
    // A radius of 4 on an 8 by 8 label makes a full circle.
    mark->setStyleSheet(QStringLiteral("background: %1; border-radius: 4px;").arg(cssColor(look.dot)));
    layout->addWidget(mark);
    auto* label = plainTextLabel(workerStatusText(AppStrings::of(parent), active), this);
    label->setObjectName(QStringLiteral("workerStatusText"));
    label->setStyleSheet(QStringLiteral("color: %1; font-weight: 600;").arg(cssColor(look.ink)));
    layout->addWidget(label);
    // Holds the badge at its size hint, so a wider layout cell does not stretch the pill.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

CountChip::CountChip(const QString& label, int count, const QColor& color, bool highlighted, QWidget* parent)
    : QLabel(label + u' ' + QString::number(count), parent)
{
    // A label that contains markup is shown as typed instead of being read as rich text.
    setTextFormat(Qt::PlainText);
    const AppTheme& theme = themeOf(parent);
    // Highlighted, one colour serves three times: at 12 percent as fill, at 35 percent as border
    // and in full as text.
    const QColor fill = highlighted ? withAlpha(color, 0.12) : theme.scheme.surfaceVariant;
    const QColor border = highlighted ? withAlpha(color, 0.35) : theme.scheme.outline;
    const QColor ink = highlighted ? color : theme.scheme.onSurface;
    setStyleSheet(QStringLiteral("QLabel { background: %1; border: 1px solid %2; color: %3; border-radius: 12px; "
                                 "padding: 3px 10px; font-weight: 600; }")
                      .arg(cssColor(fill), cssColor(border), cssColor(ink)));
}

} // namespace quorvane
