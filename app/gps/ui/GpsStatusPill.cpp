/*
 * Draws the pill with a style sheet built from the theme's colours, once at construction and again
 * upon each palette change.
 */
#include "gps/ui/GpsStatusPill.h"

#include "core/shell/AppTheme.h"
#include "core/ui/ThemeAccess.h"

#include <QEvent>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

GpsStatusPill::GpsStatusPill(const QString& text, QWidget* parent) : QLabel(parent)
{
    setObjectName(u"gps-status-pill"_s);
    setTextFormat(Qt::PlainText);
    setText(text);
    setAlignment(Qt::AlignCenter);
    restyle();
}

void GpsStatusPill::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (!m_restyling && event->type() == QEvent::PaletteChange)
        restyle();
}

void GpsStatusPill::restyle()
{
    // Setting a style sheet can itself raise a PaletteChange; the flag keeps changeEvent() from
    // calling back in here.
    m_restyling = true;
    const AppTheme& theme = themeOf(this);
    // A font height of 16 gives 24, hence a radius of 12.
    const int height = fontMetrics().height() + 8;
    setStyleSheet(u"QLabel { color: %1; background: %2; border: 1px solid %3; border-radius: %4px; padding: 2px 8px; }"_s.arg(
        cssColor(theme.scheme.onSurface), cssColor(theme.scheme.surface), cssColor(theme.scheme.outlineVariant)).arg(height / 2));
    m_restyling = false;
}

} // namespace quorvane
