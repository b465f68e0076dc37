#include "core/ui/ElidedLabel.h"

#include "core/ui/PlainToolTip.h"

#include <QFontMetrics>
#include <QResizeEvent>
#include <QStringList>
#include <QTextLayout>
#include <QTextOption>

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
    // The lines as word wrap breaks them at this width; the last one kept takes the rest of the
    // text, cut with an ellipsis. A word wider than the line ends the text there with an ellipsis
    // too, never cut off mid-word.
    QTextLayout layout(m_full, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    QStringList lines;
    bool cut = false;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        const QString shown = m_full.mid(line.textStart(), line.textLength()).trimmed();
        if (lines.size() + 1 == m_lines || metrics.horizontalAdvance(shown) > width) {
            const QString rest = m_full.mid(line.textStart()).simplified();
            const QString elided = metrics.elidedText(rest, Qt::ElideRight, width);
            cut = elided != rest;
            lines << elided;
            break;
        }
        lines << shown;
    }
    layout.endLayout();
    // What fits stays the text as it is; a cut one is what the lines showed, which word wrap
    // breaks again where they broke.
    setText(cut ? lines.join(u' ') : m_full);
    setMaximumHeight(metrics.lineSpacing() * m_lines + 2);
}

} // namespace quorvane
