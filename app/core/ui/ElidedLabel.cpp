#include "core/ui/ElidedLabel.h"

#include "core/ui/PlainToolTip.h"

#include <QFontMetrics>
#include <QResizeEvent>

#include <algorithm>

namespace quorvane {

ElidedLabel::ElidedLabel(const QString& text, int lines, QWidget* parent) : QLabel(parent), m_full(text), m_lines(lines)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(lines > 1);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setToolTip(plainToolTip(text));
    refit();
}

void ElidedLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    refit();
}

void ElidedLabel::refit()
{
    const int width = std::max(40, contentsRect().width());
    const QFontMetrics metrics(font());
    if (m_lines <= 1) {
        setText(metrics.elidedText(m_full, Qt::ElideRight, width));
        return;
    }
    // Word wrap does the lines; the text is cut to about what they hold.
    const int room = width * m_lines - metrics.averageCharWidth() * 6 * (m_lines - 1);
    setText(metrics.elidedText(m_full, Qt::ElideRight, room));
    setMaximumHeight(metrics.lineSpacing() * m_lines + 2);
}

} // namespace quorvane
