/*
 * Draws a selectable option as a frame with a hand-painted radio mark beside real labels for the
 * text. A click or key press ends in `tapped` and changes nothing here; the owner answers by
 * calling setSelected, which also leaves the exclusive choice among several cards to the owner.
 * Colours come by two routes: restyle() pushes them into the labels' style sheets, and paintEvent
 * reads the theme afresh for the border, fill and mark.
 */
#include "core/ui/RadioOptionCard.h"

#include "core/shell/AppTheme.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {
constexpr int kMark = 18;
// Left margin that keeps the text clear of the mark: 12 before it, 18 for it and 10 after it make
// 40. paintEvent repeats the 12 as a literal, so the two must change together.
constexpr int kMarkSpace = 12 + kMark + 10;
} // namespace

RadioOptionCard::RadioOptionCard(const QString& title, const QString& description, QWidget* parent) : QFrame(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kMarkSpace, 10, 12, 10);
    column->setSpacing(2);
    m_title = plainTextLabel(title, this);
    m_title->setObjectName(u"radioOptionCardTitle"_s);
    m_title->setWordWrap(true);
    QFont semi = m_title->font();
    semi.setWeight(QFont::DemiBold);
    m_title->setFont(semi);
    column->addWidget(m_title);
    // Without a description m_description stays null, which restyle() has to check.
    if (!description.isEmpty()) {
        m_description = plainTextLabel(description, this);
        m_description->setObjectName(u"radioOptionCardDescription"_s);
        m_description->setWordWrap(true);
        column->addWidget(m_description);
    }
    restyle();
}

void RadioOptionCard::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    restyle();
}

QString RadioOptionCard::title() const
{
    return m_title->text();
}

void RadioOptionCard::restyle()
{
    // Sets style sheets on the labels and not on the card itself: a sheet on the card would send
    // it a StyleChange, and changeEvent would call this method again.
    const AppTheme& theme = themeOf(this);
    QColor disabled = theme.scheme.onSurface;
    disabled.setAlphaF(0.38);
    // HexArgb keeps the alpha in the colour's name. At 0.38 it is written as 61 in hex; without it
    // the disabled text would come out at full strength.
    m_title->setStyleSheet(u"color: %1;"_s.arg((isEnabled() ? theme.scheme.onSurface : disabled).name(QColor::HexArgb)));
    if (m_description)
        m_description->setStyleSheet(u"color: %1;"_s.arg((isEnabled() ? theme.scheme.onSurfaceVariant : disabled).name(QColor::HexArgb)));
    update();
}

void RadioOptionCard::paintEvent(QPaintEvent*)
{
    const AppTheme& theme = themeOf(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards puts a 1 px pen on whole pixels and keeps the outline from being cut at
    // the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor tint = theme.scheme.primary;
    tint.setAlphaF(0.06);
    painter.setPen(QPen(m_selected ? theme.scheme.primary : theme.scheme.outlineVariant, m_selected ? 1.5 : 1.0));
    painter.setBrush(m_selected ? tint : theme.scheme.surface);
    painter.drawRoundedRect(box, 10, 10);
    QColor mark = m_selected ? theme.scheme.primary : theme.scheme.onSurfaceVariant;
    if (!isEnabled()) {
        mark = theme.scheme.onSurface;
        mark.setAlphaF(0.38);
    }
    // Centred on the title, not on the card, so the mark stays by the title when a description
    // follows. QRect::center() works on whole pixels, hence the added 0.5: a title at y 10 with
    // height 17 has center 18, and the ring runs from 9.5 to 27.5, around the true middle of 18.5.
    const QRectF ring(12, m_title->geometry().center().y() - kMark / 2.0 + 0.5, kMark, kMark);
    painter.setPen(QPen(mark, 2));
    painter.setBrush(Qt::NoBrush);
    // Inset by half the 2 px pen, so the stroke's outer edge fills the 18 px box; the dot below is
    // inset by 5 and is 8 px across.
    painter.drawEllipse(ring.adjusted(1, 1, -1, -1));
    if (m_selected) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(mark);
        painter.drawEllipse(ring.adjusted(5, 5, -5, -5));
    }
    if (hasFocus()) {
        painter.setPen(QPen(theme.scheme.primary, 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box.adjusted(2, 2, -2, -2), 8, 8);
    }
}

void RadioOptionCard::mouseReleaseEvent(QMouseEvent* event)
{
    QFrame::mouseReleaseEvent(event);
    // The position test drops a press that was dragged off the card before the release.
    if (isEnabled() && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit tapped();
}

void RadioOptionCard::keyPressEvent(QKeyEvent* event)
{
    if (isEnabled() && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        emit tapped();
        // Handled keys stop here. The base class would ignore them and let them travel on to the
        // parent, where Return might trigger something else.
        return;
    }
    QFrame::keyPressEvent(event);
}

void RadioOptionCard::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        restyle();
}

} // namespace quorvane
