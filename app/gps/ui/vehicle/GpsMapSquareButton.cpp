#include "gps/ui/vehicle/GpsMapSquareButton.h"

#include "core/ui/MaterialIcons.h"
#include "core/ui/ThemeAccess.h"

#include <QEvent>
#include <QVariantAnimation>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {

QColor mixed(const QColor& from, const QColor& to, double t)
{
    const auto mix = [t](float a, float b) { return a + (b - a) * float(t); };
    return QColor::fromRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()), mix(from.blueF(), to.blueF()),
        mix(from.alphaF(), to.alphaF()));
}

} // namespace

namespace gpsMapControls {

bool restyles(QEvent* event)
{
    return event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange;
}

} // namespace gpsMapControls

GpsMapSquareButton::GpsMapSquareButton(QWidget* parent) : QToolButton(parent), m_fade(new QVariantAnimation(this))
{
    setIconSize(QSize(22, 22));
    setFixedSize(40, 40);
    m_fade->setDuration(kColourChangeMs);
    m_fade->setStartValue(0.0);
    m_fade->setEndValue(1.0);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) { paintColours(value.toDouble()); });
}

void GpsMapSquareButton::setOn(bool on)
{
    const bool changed = on != m_on;
    m_on = on;
    restyle(changed);
}

void GpsMapSquareButton::changeEvent(QEvent* event)
{
    QToolButton::changeEvent(event);
    // The button's own style sheet changes its palette: no new look is taken for that.
    if (gpsMapControls::restyles(event) && !m_painting)
        restyle(false);
}

void GpsMapSquareButton::showColours(const QColor& fill, const QColor& icon, char16_t glyph, bool glide)
{
    m_fade->stop();
    glide = glide && m_shownFill.isValid() && isVisible();
    m_fromFill = m_shownFill;
    m_fromIcon = m_shownIcon;
    m_fill = fill;
    m_icon = icon;
    m_glyph = glyph;
    if (glide)
        m_fade->start();
    else
        paintColours(1.0);
}

void GpsMapSquareButton::paintColours(double progress)
{
    const bool done = progress >= 1.0 || !m_fromFill.isValid();
    m_shownFill = done ? m_fill : mixed(m_fromFill, m_fill, progress);
    m_shownIcon = done ? m_icon : mixed(m_fromIcon, m_icon, progress);
    m_painting = true;
    setIcon(materialIconOf(m_glyph, m_shownIcon, 22));
    // A 40 px square with its border, in place of the padding and least size of the app's tool
    // buttons, which made it larger than the map's floating row that holds it.
    setStyleSheetIfChanged(this,
        u"QToolButton { background: %1; border: 1px solid %2; border-radius: 6px; %3 }"_s.arg(cssColor(m_shownFill),
            cssColor(withAlpha(themeOf(this).scheme.outlineVariant, 0.7)), toolButtonSizeRules(QSize(40, 40), 1)));
    m_painting = false;
}

} // namespace quorvane
