#include "gps/ui/vehicle/GpsMapControls.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ThemeAccess.h"
#include "gps/ui/vehicle/GpsVehicleTiles.h"

#include <QEvent>
#include <QLabel>
#include <QVariantAnimation>
#include <QVBoxLayout>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

GpsSatelliteToggle::GpsSatelliteToggle(QWidget* parent) : GpsMapSquareButton(parent)
{
    setObjectName(u"gps-satellite-toggle"_s);
    restyle();
}

void GpsSatelliteToggle::setSatelliteOn(bool on)
{
    const bool changed = on != m_on;
    m_on = on;
    restyle(changed);
}

void GpsSatelliteToggle::changeEvent(QEvent* event)
{
    QToolButton::changeEvent(event);
    if (gpsMapControls::restyles(event) && !isPaintingColours())
        restyle();
}

void GpsSatelliteToggle::restyle(bool glide)
{
    const AppTheme& theme = themeOf(this);
    const AppStrings& s = AppStrings::of(this);
    if (m_on)
        showColours(theme.scheme.primary, theme.scheme.onPrimary, materialIcon::satellite, glide);
    else
        showColours(theme.scheme.surface, theme.scheme.primary, materialIcon::satellite, glide);
    setToolTip(m_on ? s({"Map", "Карта"}) : s({"Satellite View", "Сателитен изглед"}));
}

GpsStreetViewToggle::GpsStreetViewToggle(QWidget* parent) : GpsMapSquareButton(parent)
{
    setObjectName(u"gps-street-view-toggle"_s);
    restyle();
}

void GpsStreetViewToggle::setArmed(bool armed)
{
    const bool changed = armed != m_armed;
    m_armed = armed;
    restyle(changed);
}

void GpsStreetViewToggle::changeEvent(QEvent* event)
{
    QToolButton::changeEvent(event);
    if (gpsMapControls::restyles(event) && !isPaintingColours())
        restyle();
}

void GpsStreetViewToggle::restyle(bool glide)
{
    const AppTheme& theme = themeOf(this);
    const AppStrings& s = AppStrings::of(this);
    if (m_armed)
        showColours(QColor::fromRgba(0xFFFBBC04), QColor::fromRgba(0xDD000000), materialIcon::streetview, glide);
    else
        showColours(theme.scheme.surface, theme.scheme.primary, materialIcon::streetview, glide);
    setToolTip(m_armed ? s({"Cancel Street View", "Затвори Street View"})
                       : s({"Open Street View in Google Maps", "Отвори Street View в Google Maps"}));
}

} // namespace quorvane
