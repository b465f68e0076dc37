/*
 * Wraps plain text into a limited number of lines and paints it, along with icon-font glyphs and a
 * progress ring. Wrapping is a step of its own, so lines can be laid out once and painted later,
 * or both in one call. The painting functions save and restore the painter, which leaves the
 * caller's font and pen as they were.
 */
#include "work_orders/dispatch/ui/DispatchPainting.h"

#include "core/ui/MaterialIcons.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>
#include <QPixmap>
#include <QTextLayout>

#include <cmath>

namespace quorvane {

namespace {

// The zero-width space: it takes no room but allows a line to break. dispatchLayOutLines() removes
// it again from what it returns.
constexpr QChar kBreakHere(0x200B);

// `text` with a place to break after each hyphen inside a word: a number such as 202701-00002 has
// none of its own (a hyphen before digits reads as a minus), and was broken inside its digits.
QString withBreaksAfterInnerHyphens(const QString& text)
{
    QString out;
    out.reserve(text.size() + 4);
    for (qsizetype i = 0; i < text.size(); ++i) {
        out.append(text[i]);
        // The bounds are tested before the neighbours are read. A-1 gets a break after its hyphen;
        // -5, 5- and the spaced a - b do not.
        if (text[i] == u'-' && i > 0 && i + 1 < text.size() && text[i - 1].isLetterOrNumber() && text[i + 1].isLetterOrNumber())
            out.append(kBreakHere);
    }
    return out;
}

} // namespace

QStringList dispatchLayOutLines(const QString& original, const QFont& font, int width, int maxLines)
{
    if (width <= 0 || original.isEmpty())
        return {};
    const QString text = withBreaksAfterInnerHyphens(original);
    const QFontMetrics metrics(font);
    QTextLayout layout(text, font);
    QTextOption option;
    // A word wider than the line is broken inside instead of running past the width.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QList<std::pair<int, int>> lines;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        lines.append({line.textStart(), line.textLength()});
        // One line more than allowed is laid out, as the sign that the text goes on: with maxLines
        // 2, a third line stops the loop and the second is cut.
        if (lines.size() > maxLines)
            break;
    }
    layout.endLayout();
    QStringList shown;
    const int count = std::min<int>(int(lines.size()), maxLines);
    for (int i = 0; i < count; ++i) {
        QString part = text.mid(lines[i].first, lines[i].second);
        // Elides everything from the last line's start. That line's own part already fits the
        // width and would get no ellipsis.
        if (i == count - 1 && lines.size() > maxLines)
            part = metrics.elidedText(text.mid(lines[i].first), Qt::ElideRight, width);
        // The marks go only now, because the line positions count them. Trimming drops the space
        // left where a line wrapped.
        shown.append(part.remove(kBreakHere).trimmed());
    }
    return shown;
}

int dispatchPaintLines(QPainter& painter, const QRect& rect, const QString& text, const QFont& font, const QColor& color,
    int maxLines)
{
    return dispatchPaintLaidOut(painter, rect.topLeft(), dispatchLayOutLines(text, font, rect.width(), maxLines), font, color);
}

int dispatchPaintLaidOut(QPainter& painter, QPoint topLeft, const QStringList& lines, const QFont& font, const QColor& color)
{
    const QFontMetrics metrics(font);
    painter.save();
    painter.setFont(font);
    painter.setPen(color);
    int y = topLeft.y();
    for (const QString& line : lines) {
        // drawText() takes the baseline, so the ascent is added to the line's top.
        painter.drawText(QPoint(topLeft.x(), y + metrics.ascent()), line);
        y += metrics.height();
    }
    painter.restore();
    return y - topLeft.y();
}

void dispatchPaintIcon(QPainter& painter, QPoint topLeft, char16_t glyph, int size, const QColor& color)
{
    painter.save();
    QFont font(materialIconFamily());
    font.setPixelSize(size);
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(QRect(topLeft, QSize(size, size)), Qt::AlignCenter, QString(QChar(glyph)));
    painter.restore();
}

void dispatchPaintProgressRing(QPainter& painter, const QRect& rect, const QColor& color)
{
    painter.save();
    painter.setPen(QPen(color, 2));
    // Angles are in sixteenths of a degree and negative is clockwise: three quarters of a circle
    // from the top round to the left. The inset of 1 is half the pen's width and keeps the stroke
    // inside the rectangle.
    painter.drawArc(rect.adjusted(1, 1, -1, -1), 90 * 16, -270 * 16);
    painter.restore();
}

QIcon dispatchGlyphIcon(char16_t glyph, int size, const QColor& color)
{
    // Twice the pixels at a device pixel ratio of 2 keep the glyph sharp on dense screens, while
    // painting still counts in `size` units.
    QPixmap pixmap(size * 2, size * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    dispatchPaintIcon(painter, QPoint(0, 0), glyph, size, color);
    // Painting has to end before the icon takes its copy of the pixmap.
    painter.end();
    return QIcon(pixmap);
}

int dispatchTextWidth(const QFont& font, const QString& text)
{
    return int(std::ceil(QFontMetricsF(font).horizontalAdvance(text)));
}

QFont dispatchFont(QFont base, QFont::Weight weight)
{
    base.setWeight(weight);
    return base;
}

} // namespace quorvane
