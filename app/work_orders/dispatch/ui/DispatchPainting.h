#pragma once

// Text and icons as the dispatch board's cards and chips paint them: plain text only, wrapped
// into at most a number of lines with an ellipsis at the end.

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

class QPainter;

namespace quorvane {

// `text` wrapped into `width` in at most `maxLines` lines, the last one cut with an ellipsis when
// the text goes on; a hyphen inside a word (a work order's number) is a place to break.
QStringList dispatchLayOutLines(const QString& text, const QFont& font, int width, int maxLines);
// Paints `text` in `rect`'s width from its top, in at most `maxLines` lines; the height used.
int dispatchPaintLines(QPainter& painter, const QRect& rect, const QString& text, const QFont& font, const QColor& color,
    int maxLines);
// Paints lines laid out before, one under the other from `topLeft`; the height used.
int dispatchPaintLaidOut(QPainter& painter, QPoint topLeft, const QStringList& lines, const QFont& font, const QColor& color);
void dispatchPaintIcon(QPainter& painter, QPoint topLeft, char16_t glyph, int size, const QColor& color);
void dispatchPaintProgressRing(QPainter& painter, const QRect& rect, const QColor& color);
QFont dispatchFont(QFont base, QFont::Weight weight);
// The room a one-line `text` takes in `font`, rounded up: the rounded-down width would wrap and
// cut the text's last letters.
int dispatchTextWidth(const QFont& font, const QString& text);
// An icon of the icon font's glyph, for buttons and chips whose text is in the text font.
QIcon dispatchGlyphIcon(char16_t glyph, int size, const QColor& color);

} // namespace quorvane
