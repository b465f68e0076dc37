/*
 * Supplies the text label, the icon cache and the heading row that the detail's larger blocks are
 * put together from. The label keeps layout passes cheap by giving rough size hints for wrapped
 * text and remembering the exact heights it has measured, until its text, font, style or margins
 * change. Icons come from one cache shared by all callers.
 */
#include "work_orders/detail/ui/DetailBlocks.h"

#include "core/shell/AppTheme.h"
#include "core/ui/FontSizes.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>

namespace quorvane {

DetailTextLabel::DetailTextLabel(const QString& text, QWidget* parent) : QLabel(parent)
{
    setLabelText(this, text);
}

QSize DetailTextLabel::sizeHint() const
{
    if (!wordWrap())
        return QLabel::sizeHint();
    // The layout gives a wrapped text the width there is and asks its height for it.
    const QMargins margins = contentsMargins();
    const QFontMetrics metrics = fontMetrics();
    // Room for 16 average characters and one line: at 7 px a character and no margins the hint is
    // 112 px wide. The real height comes from heightForWidth.
    return QSize(metrics.averageCharWidth() * 16 + margins.left() + margins.right(), metrics.height() + margins.top() + margins.bottom());
}

QSize DetailTextLabel::minimumSizeHint() const
{
    if (!wordWrap())
        return QLabel::minimumSizeHint();
    const QMargins margins = contentsMargins();
    // Only the margins count as the minimum width, so a long wrapped text never keeps its row from
    // narrowing.
    return QSize(margins.left() + margins.right(), fontMetrics().height() + margins.top() + margins.bottom());
}

int DetailTextLabel::heightForWidth(int width) const
{
    if (!wordWrap())
        return QLabel::heightForWidth(width);
    // Kept heights belong to one text. The comparison is made here, on the next question, so a
    // text set by any route is noticed.
    if (text() != m_keptText) {
        m_kept.fill(KeptHeight{});
        m_keptText = text();
    }
    for (const KeptHeight& kept : m_kept) {
        if (kept.width == width)
            return kept.height;
    }
    const int height = QLabel::heightForWidth(width);
    // The slots are filled in a ring: after four different widths, a fifth overwrites the oldest,
    // while a width still held is answered by the loop above without measuring.
    m_kept[size_t(m_nextKept)] = KeptHeight{width, height};
    m_nextKept = (m_nextKept + 1) % int(m_kept.size());
    return height;
}

void DetailTextLabel::changeEvent(QEvent* event)
{
    // Cleared before the base class handles the event, since that may lead to new height
    // questions, which must not get heights of the old font or margins.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange || event->type() == QEvent::ContentsRectChange)
        m_kept.fill(KeptHeight{});
    QLabel::changeEvent(event);
}

QLabel* detailTextLabel(const QString& text, QWidget* parent)
{
    return new DetailTextLabel(text, parent);
}

QIcon detailIcon(char16_t glyph, const QColor& color, int pixelSize)
{
    static QHash<QString, QIcon> cache;
    // The key joins glyph, colour with alpha, and size: glyph 65 in opaque black at 20 px gives
    // "65/4278190080/20".
    const QString key = QStringLiteral("%1/%2/%3").arg(int(glyph)).arg(color.rgba()).arg(pixelSize);
    auto found = cache.constFind(key);
    if (found != cache.constEnd())
        return *found;
    // The size is checked before inserting, so the cache holds at most 513 icons and then starts
    // afresh. Icons already handed out stay valid, because a QIcon shares its data by reference
    // count.
    if (cache.size() > 512)
        cache.clear();
    return *cache.insert(key, materialIconOf(glyph, color, pixelSize));
}

QWidget* detailSectionHeading(const QString& objectName, const QString& title, QWidget* trailing, QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setObjectName(objectName);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    QLabel* label = detailTextLabel(title, row);
    QFont font = label->font();
    font = enlargedBy(font, 1);
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    layout->addWidget(label, 1);
    if (trailing) {
        // The row takes ownership of `trailing`, so a caller may create it without a parent.
        trailing->setParent(row);
        layout->addWidget(trailing);
    }
    return row;
}

} // namespace quorvane
