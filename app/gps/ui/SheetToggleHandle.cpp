/*
 * Draws a one-tap strip, an arrow with a hint of up to two lines, and keeps its label in step with
 * the expanded state. The state enters through setExpanded(); relabel() then passes the matching
 * hint to the button text, the accessible name and the layout, and a language change takes the
 * same route. Painting doesn't read the button text back: paintEvent() asks shownHint() again and
 * breaks the result to the current width with hintLines(). The font comes from hintFont() both
 * when measuring and when drawing, so the size hint matches what is painted.
 */
#include "gps/ui/SheetToggleHandle.h"

#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ThemeAccess.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int kGap = 4;
constexpr int kSidePadding = 12;
constexpr int kMaxLines = 2;

QFont hintFont(const QWidget* widget)
{
    QFont font = themeOf(widget).font(TextStyleRole::labelMedium);
    font.setWeight(QFont::DemiBold);
    return font;
}

// The hint broken into at most two lines of `width`, the second cut with an ellipsis.
QStringList hintLines(const QString& text, const QFont& font, int width)
{
    // An empty list means there is no room or no text, and paintEvent() then centres the arrow
    // alone.
    QStringList lines;
    if (width <= 0 || text.isEmpty())
        return lines;
    QTextLayout layout(text, font);
    layout.beginLayout();
    while (lines.size() < kMaxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        if (lines.size() == kMaxLines - 1) {
            // The last permitted line takes the whole rest of the text, not just what the layout
            // put on it, so the ellipsis appears whenever something is left over. simplified()
            // turns line breaks in that rest into blanks, since it is drawn as one line.
            lines.append(QFontMetrics(font).elidedText(text.mid(line.textStart()).simplified(), Qt::ElideRight, width));
            break;
        }
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

} // namespace

// The handle starts collapsed, so the closing relabel() shows collapsedHint. Its width may grow,
// while its height stays at the size hint's kHeight.
SheetToggleHandle::SheetToggleHandle(const QString& key, TextPair collapsedHint, TextPair expandedHint, QWidget* parent)
    : QAbstractButton(parent), m_collapsedHint(collapsedHint), m_expandedHint(expandedHint)
{
    setObjectName(key);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
    relabel();
}

void SheetToggleHandle::setExpanded(bool expanded)
{
    // GpsHistoryDetailsSheet calls this for each step of a drag or an animation; leaving early on
    // an unchanged state spares a new layout and repaint per step.
    if (m_expanded == expanded)
        return;
    m_expanded = expanded;
    relabel();
    update();
}

QString SheetToggleHandle::shownHint() const
{
    return AppStrings::of(this)(m_expanded ? m_expandedHint : m_collapsedHint);
}

// The natural width holds the hint on a single line. Wrapping only begins when the layout grants
// less than this.
QSize SheetToggleHandle::sizeHint() const
{
    const QFontMetrics metrics(hintFont(this));
    return QSize(kSidePadding * 2 + kIconSize + kGap + metrics.horizontalAdvance(shownHint()), kHeight);
}

// Room for the arrow alone, without gap or text, so a long translation can't force the sheet to be
// wider than its parent.
QSize SheetToggleHandle::minimumSizeHint() const
{
    return QSize(kSidePadding * 2 + kIconSize, kHeight);
}

void SheetToggleHandle::relabel()
{
    const QString hint = shownHint();
    setText(hint);
    setAccessibleName(hint);
    // sizeHint() depends on the hint's length, so the layout must be told to ask again.
    updateGeometry();
}

void SheetToggleHandle::changeEvent(QEvent* event)
{
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        relabel();
    if (event->type() == QEvent::PaletteChange)
        update();
}

void SheetToggleHandle::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void SheetToggleHandle::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void SheetToggleHandle::paintEvent(QPaintEvent*)
{
    const AppTheme& theme = themeOf(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The press reaction: a veil of the text colour, stronger while pressed.
    if (isDown() || m_hovered || hasFocus()) {
        // Pressed wins over hover and focus, which share the weaker veil.
        const double alpha = isDown() ? 0.12 : 0.06;
        painter.fillRect(rect(), withAlpha(theme.scheme.onSurface, alpha));
    }

    const QFont font = hintFont(this);
    const QFontMetrics metrics(font);
    // At a width of 300 this leaves 300 - 24 - 22 - 4 = 250 px for the text.
    const int textRoom = width() - 2 * kSidePadding - kIconSize - kGap;
    const QStringList lines = hintLines(shownHint(), font, textRoom);
    int textWidth = 0;
    for (const QString& line : lines)
        textWidth = std::max(textWidth, metrics.horizontalAdvance(line));
    // Arrow and text are centred as one group. With a widest line of 180 px the row is 22 + 4 +
    // 180 = 206 px, so in a width of 300 it starts at 47 and the text at 73.
    const int rowWidth = kIconSize + (lines.isEmpty() ? 0 : kGap + textWidth);
    const int left = (width() - rowWidth) / 2;

    painter.setFont(materialIconFont(kIconSize));
    painter.setPen(theme.scheme.primary);
    painter.drawText(QRect(left, (height() - kIconSize) / 2, kIconSize, kIconSize), Qt::AlignCenter,
        QString(QChar(m_expanded ? materialIcon::keyboardArrowDown : materialIcon::keyboardArrowUp)));

    painter.setFont(font);
    painter.setPen(theme.scheme.onSurfaceVariant);
    const int lineHeight = metrics.height();
    // The block of lines is centred in the height: two lines of 16 px in 42 px start at 5, a
    // single one at 13.
    int top = (height() - lineHeight * int(lines.size())) / 2;
    for (const QString& line : lines) {
        painter.drawText(QRect(left + kIconSize + kGap, top, textWidth, lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
            line);
        top += lineHeight;
    }
}

} // namespace quorvane
