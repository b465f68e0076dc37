/*
 * Lays out figures with their labels and makes a figure tappable. A LabelValueRow picks its
 * direction again on each resize and font change, through one arrange() that asks
 * labelValueSideBySide(). SourceDocumentsLink wraps a given widget and runs a callback when it is
 * clicked.
 */
#include "core/ui/FigureRows.h"

#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"

#include <QApplication>
#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QResizeEvent>

namespace quorvane {

namespace {

QLabel* figureLabel(const QString& text, const char* name, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}
} // namespace

// At 400 px wide, text scaled to 24 px stays side by side and 25 px stacks; at 600 px, 25 px is
// side by side again. At 359 px it stacks whatever the text size.
bool labelValueSideBySide(double width, double scaledSixteenPx)
{
    return width >= 360 && (scaledSixteenPx <= 24 || width >= 600);
}

// ---------------------------------------------------------------------------------------------
LabelValueRow::LabelValueRow(const QString& label, const QString& value, std::optional<QFont> labelFont,
                             std::optional<QFont> valueFont, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("labelValueRow"));
    m_label = figureLabel(label, "labelValueLabel", this);
    m_value = figureLabel(value, "labelValueValue", this);
    if (labelFont)
        m_label->setFont(*labelFont);
    if (valueFont)
        m_value->setFont(*valueFont);
    m_value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Each part may shrink below its text's width; its height follows the lines its width wraps to.
    QSizePolicy shrinking(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Wrapped labels grow taller as they narrow, so the layout has to ask for the height at a
    // given width.
    shrinking.setHeightForWidth(true);
    for (QLabel* part : {m_label, m_value}) {
        part->setWordWrap(true);
        part->setSizePolicy(shrinking);
    }
    m_layout = new QBoxLayout(QBoxLayout::LeftToRight, this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    // Equal stretch on both parts, with their widths ignored as hints, splits a side-by-side row
    // in halves.
    m_layout->addWidget(m_label, 1);
    m_layout->addWidget(m_value, 1);
    // Sets direction and spacing once before any resize event arrives.
    arrange();
}

void LabelValueRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange();
}

void LabelValueRow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // A larger font can call for stacking though the width has not changed.
    if (event->type() == QEvent::FontChange)
        arrange();
}

void LabelValueRow::arrange()
{
    // What the user's text size makes of a 16 px font.
    const double scale = font().pointSizeF() / QApplication::font().pointSizeF();
    // A 15 pt row font under a 10 pt application font gives a scale of 1.5, thus 24 px, the
    // largest that still fits side by side below 600 px. Both fonts need a size in points, since
    // pointSizeF() is -1 for one set in pixels.
    m_sideBySide = labelValueSideBySide(width(), 16.0 * scale);
    m_layout->setDirection(m_sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    m_layout->setSpacing(m_sideBySide ? 8 : 4);
}

// ---------------------------------------------------------------------------------------------
SourceDocumentsLink::SourceDocumentsLink(std::function<void()> onTap, QWidget* child, QWidget* parent)
    : QWidget(parent), m_onTap(std::move(onTap))
{
    setObjectName(QStringLiteral("sourceDocumentsLink"));
    setCursor(Qt::PointingHandCursor);
    setToolTip(AppStrings::of(parent ? parent : this)(commonTexts::viewSourceDocuments));
    setMinimumHeight(44);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 0, 6, 0);
    // The link takes over the child, which must not be null, and deletes it along with itself.
    child->setParent(this);
    layout->addWidget(child, 0, Qt::AlignVCenter);
}

void SourceDocumentsLink::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    // A release outside the box does not count, so a press can be called off by dragging away. The
    // callback may be empty, and it runs last, with no member used after it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
        m_onTap();
}

} // namespace quorvane
