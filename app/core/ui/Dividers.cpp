/*
 * Makes thin separator lines as plain QFrames, which belong to the parent passed in.
 */
#include "core/ui/Dividers.h"

#include "core/ui/ThemeAccess.h"

#include <QColor>
#include <QFrame>

namespace quorvane {

QFrame* horizontalRule(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    return line;
}

QFrame* horizontalRule(QWidget* parent, const QColor& color)
{
    QFrame* line = horizontalRule(parent);
    // A style sheet's `color` sets the foreground, with which a plain HLine is drawn.
    line->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(color)));
    return line;
}

QFrame* hairline(QWidget* parent, const QColor& color)
{
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    // Without a border, the background fills the whole one-pixel height.
    line->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(cssColor(color)));
    return line;
}

} // namespace quorvane
