#include "core/ui/ItemPainting.h"

#include "core/ui/MaterialIcons.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

namespace quorvane::itemPainting {

namespace {

// The lines of `text` at `width`, at most `maxLines`; the last of them holds the rest, elided.
QStringList wrappedTextLines(const QString& text, const QFont& font, int width, int maxLines)
{
    const QFontMetrics metrics(font);
    // Eliding measures a little wider than the advance does: a text that fits stays whole.
    if (maxLines <= 1 || width <= 0)
        return {metrics.horizontalAdvance(text) <= width ? text : metrics.elidedText(text, Qt::ElideRight, std::max(0, width))};
    QStringList lines;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (lines.size() == maxLines - 1) {
            lines << metrics.elidedText(text.mid(line.textStart()), Qt::ElideRight, width);
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    if (lines.isEmpty())
        lines << QString();
    return lines;
}

} // namespace

void paintAvatar(QPainter* painter, const QRectF& rect, const QString& text, const QColor& fill, const QColor& ink,
                 const QFont& font, const QColor& border, qreal borderWidth)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (border.isValid()) {
        painter->setPen(QPen(border, borderWidth));
        painter->setBrush(fill);
        painter->drawEllipse(rect.adjusted(1, 1, -1, -1));
    } else {
        painter->setPen(Qt::NoPen);
        painter->setBrush(fill);
        painter->drawEllipse(rect);
    }
    painter->setFont(font);
    painter->setPen(ink);
    painter->drawText(rect, Qt::AlignCenter, text);
    painter->restore();
}

QSize chipSize(const QString& text, const QFont& font, const QMargins& padding)
{
    const QFontMetrics metrics(font);
    return QSize(metrics.horizontalAdvance(text) + padding.left() + padding.right(),
                 metrics.height() + padding.top() + padding.bottom());
}

void paintChip(QPainter* painter, const QRect& rect, const QString& text, const QFont& font, const QColor& fill,
               const QColor& ink, qreal radius, const QColor& border)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(border.isValid() ? QPen(border, 1) : QPen(Qt::NoPen));
    painter->setBrush(fill);
    painter->drawRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    painter->setFont(font);
    painter->setPen(ink);
    painter->drawText(rect, Qt::AlignCenter, text);
    painter->restore();
}

QFont withWeight(QFont font, QFont::Weight weight)
{
    font.setWeight(weight);
    return font;
}

QFont underlined(QFont font)
{
    font.setUnderline(true);
    return font;
}

void paintIcon(QPainter* painter, const QRect& rect, char16_t glyph, const QColor& color, int size)
{
    const QRect square(rect.center().x() - size / 2 + 1, rect.center().y() - size / 2 + 1, size, size);
    materialIconOf(glyph, color, size).paint(painter, square);
}

int textHeight(const QString& text, const QFont& font, int width, int maxLines)
{
    return int(wrappedTextLines(text, font, width, maxLines).size()) * QFontMetrics(font).lineSpacing();
}

void paintText(QPainter* painter, const QRect& rect, const QString& text, const QFont& font, const QColor& color,
               int maxLines)
{
    const QFontMetrics metrics(font);
    painter->save();
    painter->setFont(font);
    painter->setPen(color);
    int top = rect.top();
    for (const QString& line : wrappedTextLines(text, font, rect.width(), maxLines)) {
        painter->drawText(QRect(rect.left(), top, rect.width(), metrics.height()), Qt::AlignLeft | Qt::AlignVCenter, line);
        top += metrics.lineSpacing();
    }
    painter->restore();
}

} // namespace quorvane::itemPainting
