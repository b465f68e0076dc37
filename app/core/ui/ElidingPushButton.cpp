/*
 * Draws a push button with a shortened copy of its text, while text() keeps the whole. Painting
 * and the tooltip both go through shownText(), so they agree on whether anything was cut.
 */
#include "core/ui/ElidingPushButton.h"

#include <QFontMetrics>
#include <QResizeEvent>
#include <QStyleOptionButton>
#include <QStylePainter>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quorvane {

ElidingPushButton::ElidingPushButton(const QString& text, QWidget* parent) : ElidingPushButton(QIcon(), text, parent)
{
}

ElidingPushButton::ElidingPushButton(const QIcon& icon, const QString& text, QWidget* parent) : QPushButton(icon, text, parent)
{
    // QPushButton's own horizontal policy, Minimum, would hold it at its size hint; Preferred lets
    // a layout shrink it.
    setSizePolicy(QSizePolicy::Preferred, sizePolicy().verticalPolicy());
}

QSize ElidingPushButton::minimumSizeHint() const
{
    QSize size = QPushButton::minimumSizeHint();
    // The floor is an ellipsis plus 8 px; a hint already smaller than that stays.
    size.setWidth(std::min(size.width(), fontMetrics().horizontalAdvance(u"…"_s) + 8));
    return size;
}

QString ElidingPushButton::shownText() const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    return shownText(option);
}

QString ElidingPushButton::shownText(const QStyleOptionButton& option) const
{
    int room = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this).width();
    // The style draws the icon before the text with a gap of 4.
    if (!option.icon.isNull())
        room -= option.iconSize.width() + 4;
    // With 100 px of contents and a 16 px icon, 80 px are left for text. The max keeps the width
    // from going negative on a very narrow button.
    return fontMetrics().elidedText(text(), Qt::ElideRight, std::max(0, room));
}

void ElidingPushButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text = shownText(option);
    painter.drawControl(QStyle::CE_PushButton, option);
}

void ElidingPushButton::resizeEvent(QResizeEvent* event)
{
    QPushButton::resizeEvent(event);
    setToolTip(shownText() == text() ? QString() : text());
}

} // namespace quorvane
