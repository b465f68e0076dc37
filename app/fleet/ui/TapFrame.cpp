/*
 * Implements a frame that acts as a single tap target, and a list row built on it. The row adds
 * only layout and themed labels in its constructor, so clicks take the path of the base class: the
 * mouse release is checked, passed on to QFrame and then reported through tapped().
 */
#include "fleet/ui/TapFrame.h"

#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace quorvane {

TapFrame::TapFrame(QWidget* parent) : QFrame(parent)
{
    setCursor(Qt::PointingHandCursor);
}

void TapFrame::mouseReleaseEvent(QMouseEvent* event)
{
    // Judged before the base class handles the event. The position is relative to the frame, so
    // dragging off before releasing cancels the tap: on a frame 300 wide, a release at x = 310
    // emits nothing.
    const bool tapped = event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    QFrame::mouseReleaseEvent(event);
    // Last: the receiver may rebuild the list this frame belongs to.
    if (tapped)
        emit this->tapped();
}

TapRow::TapRow(const QString& objectName, char16_t icon, const QString& title, const QString& subtitle, char16_t trailing,
    QWidget* parent)
    : TapFrame(parent)
{
    setObjectName(objectName);
    setMinimumHeight(48);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 6, 12, 6);
    layout->setSpacing(16);
    const AppTheme& theme = themeOf(parent ? parent : this);
    auto* leading = new MaterialIconLabel(icon, 22);
    leading->setColor(theme.scheme.onSurfaceVariant);
    layout->addWidget(leading);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* titleLabel = plainTextLabel(title);
    titleLabel->setObjectName(QStringLiteral("tapRowTitle"));
    titleLabel->setFont(theme.font(TextStyleRole::bodyLarge));
    texts->addWidget(titleLabel);
    if (!subtitle.isEmpty()) {
        auto* second = plainTextLabel(subtitle);
        second->setObjectName(QStringLiteral("tapRowSubtitle"));
        second->setFont(theme.font(TextStyleRole::bodyMedium));
        second->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(theme.scheme.onSurfaceVariant)));
        texts->addWidget(second);
    }
    layout->addLayout(texts, 1);
    // Zero means no trailing icon; the stretch of 1 on the texts keeps a given icon at the right
    // edge.
    if (trailing) {
        auto* end = new MaterialIconLabel(trailing, 20);
        end->setColor(theme.scheme.onSurfaceVariant);
        layout->addWidget(end);
    }
}

} // namespace quorvane
