/*
 * Shortens a file name in its middle so that the extension stays readable. The label keeps the
 * whole name in m_name and cuts from that on every resize or font change, so widening it brings
 * the text back.
 */
#include "core/ui/FileNameLabel.h"

#include "core/ui/PlainToolTip.h"

#include <QEvent>
#include <QFontMetrics>
#include <QResizeEvent>

namespace quorvane {

QString elideFileName(const QString& name, const QFontMetrics& metrics, int width)
{
    if (metrics.horizontalAdvance(name) <= width)
        return name;
    const qsizetype dot = name.lastIndexOf(u'.');
    // No dot gives -1 and a leading one, as in ".profile", gives 0; neither leaves a stem to cut
    // apart from an extension. For "a.tar.gz" the extension is ".gz".
    if (dot <= 0)
        return metrics.elidedText(name, Qt::ElideMiddle, width);
    const QString extension = name.mid(dot);
    const QString stem = name.left(dot);
    // Kerning across the join can make the pieces a pixel wider together than apart.
    for (int room = width - metrics.horizontalAdvance(extension); room > 0; --room) {
        const QString stemShown = metrics.elidedText(stem, Qt::ElideMiddle, room);
        if (stemShown.isEmpty())
            break;
        const QString shown = stemShown + extension;
        if (metrics.horizontalAdvance(shown) <= width)
            return shown;
    }
    // Reached when the extension leaves no usable room for a stem; cutting on the left keeps the
    // name's end.
    return metrics.elidedText(name, Qt::ElideLeft, width);
}

FileNameLabel::FileNameLabel(const QString& name, const QString& wholeName, QWidget* parent) : QLabel(parent), m_name(name)
{
    setTextFormat(Qt::PlainText);
    setMinimumWidth(1);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setToolTip(plainToolTip(wholeName.isEmpty() ? name : wholeName));
    refit();
}

void FileNameLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    refit();
}

void FileNameLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        refit();
}

void FileNameLabel::refit()
{
    // contentsRect() does not take off QLabel's own margin: 200 px with a margin of 4 leaves 192.
    setText(elideFileName(m_name, fontMetrics(), contentsRect().width() - 2 * margin()));
}

} // namespace quorvane
