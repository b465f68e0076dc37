/*
 * Draws a disabled line edit whose placeholder reports that a party list is loading or has failed.
 * The state is fixed at construction: loading starts a timer that turns a spinner arc, failure
 * paints a still error icon. Theme changes arrive through changeEvent and lead to a new style
 * sheet and height.
 */
#include "work_orders/ui/PartyListStateField.h"

#include "core/shell/AppTheme.h"
#include "core/ui/CompactBlocks.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "work_orders/ui/PartyPickerParts.h"
#include "work_orders/ui/PartyPickerShared.h"

#include <QEvent>
#include <QPainter>
#include <QTimerEvent>

namespace quorvane {

namespace {

using partyPickerShared::kLeadingIcon;
using partyPickerShared::restyles;

} // namespace

PartyListStateField::PartyListStateField(State state, const QString& plural, Language language, QWidget* parent)
    : QLineEdit(parent), m_state(state)
{
    setObjectName(state == State::loading ? u"party-list-loading"_qs : u"party-list-error"_qs);
    setEnabled(false);
    setPlaceholderText(state == State::loading ? partyListLoadingText(plural, language) : partyListErrorText(plural, language));
    // In the failed state no timer runs and the id stays 0.
    if (state == State::loading)
        m_spinTimer = startTimer(50);
    restyle();
}

void PartyListStateField::restyle()
{
    // Recorded before the style sheet is set, because setting it sends a change event back to
    // changeEvent, where this value is compared.
    m_styledDark = themeOf(this).isDark();
    // The muted fill of the editor's inputs, room in front for the mark.
    setStyleSheet(editorInputDecoration(this, false, true) + u" QLineEdit { padding-left: %1px; }"_qs.arg(12 + kLeadingIcon + 8));
    setFixedHeight(compactControlHeight(this));
}

void PartyListStateField::changeEvent(QEvent* event)
{
    QLineEdit::changeEvent(event);
    if (restyles(event, this, m_styledDark))
        restyle();
}

void PartyListStateField::timerEvent(QTimerEvent* event)
{
    // Timers of the line edit itself must still reach the base class.
    if (event->timerId() != m_spinTimer)
        return QLineEdit::timerEvent(event);
    // At 30 degrees every 50 ms a full turn takes 12 ticks, or 600 ms.
    m_angle = (m_angle + 30) % 360;
    update();
}

void PartyListStateField::paintEvent(QPaintEvent* event)
{
    QLineEdit::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppTheme& theme = themeOf(this);
    const QRect mark(12, (height() - kLeadingIcon) / 2, kLeadingIcon, kLeadingIcon);
    if (m_state == State::loading) {
        painter.setPen(QPen(theme.scheme.primary, 2, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arc angles in sixteenths of a degree, anticlockwise, so the negative start
        // turns the three-quarter arc clockwise. The one-pixel inset keeps the two-pixel pen
        // inside the mark.
        painter.drawArc(mark.adjusted(1, 1, -1, -1), -m_angle * 16, 270 * 16);
        return;
    }
    painter.setFont(materialIconFont(kLeadingIcon));
    painter.setPen(theme.scheme.error);
    painter.drawText(mark, Qt::AlignCenter, QString(QChar(materialIcon::errorOutline)));
}

} // namespace quorvane
