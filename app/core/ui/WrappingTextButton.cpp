/*
 * Breaks a push button's text into lines at spaces, so that the button can be narrower than its
 * text. The same greedy line breaking serves the height reported to layouts and the painting, so
 * the lines drawn are those the height was worked out for. The stored text is left as it was set.
 */
#include "core/ui/WrappingTextButton.h"

#include <QFontMetrics>
#include <QStyleOptionButton>
#include <QStylePainter>

#include <algorithm>

namespace quorvane {

WrappingTextButton::WrappingTextButton(const QString& text, QWidget* parent) : QPushButton(text, parent)
{
    setFlat(true);
    // Preferred lets a layout shrink the button below its one-line hint, down to
    // minimumSizeHint().
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// What the style adds around the text, read off the one-line size it asks for.
int WrappingTextButton::padding() const
{
    return std::max(0, QPushButton::sizeHint().width() - fontMetrics().horizontalAdvance(text()));
}

QSize WrappingTextButton::sizeFor(const QString& lines) const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text = lines;
    // With flags of 0 a newline starts a new line, so the height covers the whole broken text.
    const QSize textSize = fontMetrics().size(0, lines);
    return style()->sizeFromContents(QStyle::CT_PushButton, &option, textSize, this);
}

QString WrappingTextButton::linesFor(int width) const
{
    const QFontMetrics metrics = fontMetrics();
    // A width smaller than the padding still leaves 1 px, which puts each word on its own line.
    const int room = std::max(1, width - padding());
    QStringList lines;
    QString line;
    // With 80 px of room, a 5 px space and words of 40, 30 and 50 px, the first two share a line
    // (75) and the third, which would make 130, starts the next.
    for (const QString& word : text().split(u' ', Qt::SkipEmptyParts)) {
        const QString longer = line.isEmpty() ? word : line + u' ' + word;
        if (!line.isEmpty() && metrics.horizontalAdvance(longer) > room) {
            lines.append(line);
            line = word;
        } else {
            line = longer;
        }
    }
    if (!line.isEmpty())
        lines.append(line);
    return lines.join(u'\n');
}

// As narrow as the longest word: the rest of the text goes onto further lines.
QSize WrappingTextButton::minimumSizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    int longest = 0;
    for (const QString& word : text().split(u' ', Qt::SkipEmptyParts))
        longest = std::max(longest, metrics.horizontalAdvance(word));
    const QSize whole = sizeHint();
    return {std::min(whole.width(), longest + padding()), whole.height()};
}

bool WrappingTextButton::hasHeightForWidth() const
{
    return true;
}

int WrappingTextButton::heightForWidth(int width) const
{
    return std::max(sizeHint().height(), sizeFor(linesFor(width)).height());
}

void WrappingTextButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text = linesFor(width());
    painter.drawControl(QStyle::CE_PushButton, option);
}

} // namespace quorvane
