#pragma once

// What the list delegates draw their items with: round avatars, chips, icons and text that is cut
// to its room. Text from data is drawn as it is, never as markup.

#include <QColor>
#include <QFont>
#include <QMargins>
#include <QRect>
#include <QString>

class QPainter;

namespace quorvane::itemPainting {

// A circle in `fill` (outlined in `border` when it is valid) with `text` centred in `ink`.
void paintAvatar(QPainter* painter, const QRectF& rect, const QString& text, const QColor& fill, const QColor& ink,
                 const QFont& font, const QColor& border = {}, qreal borderWidth = 1.5);

// The size of a chip holding `text` with `padding` around it.
QSize chipSize(const QString& text, const QFont& font, const QMargins& padding);
// A rounded rectangle in `fill` (outlined in `border` when it is valid) with `text` centred in `ink`.
void paintChip(QPainter* painter, const QRect& rect, const QString& text, const QFont& font, const QColor& fill,
               const QColor& ink, qreal radius, const QColor& border = {});

// The font at another weight, or underlined (as a link).
QFont withWeight(QFont font, QFont::Weight weight);
QFont underlined(QFont font);

// The icon glyph, `size` pixels, centred in `rect`.
void paintIcon(QPainter* painter, const QRect& rect, char16_t glyph, const QColor& color, int size);

// How tall `text` stands at `width`, wrapped on words to at most `maxLines` lines.
int textHeight(const QString& text, const QFont& font, int width, int maxLines = 1);
// `text` from the top left of `rect`, wrapped to at most `maxLines` lines; what does not fit ends
// in an ellipsis.
void paintText(QPainter* painter, const QRect& rect, const QString& text, const QFont& font, const QColor& color,
               int maxLines = 1);

} // namespace quorvane::itemPainting
