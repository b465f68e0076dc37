/*
 * Gives the two map buttons their looks. Each restyle() reads isOn(), the theme and the language
 * afresh and hands the colours to showColours() of the base, which fades to them or paints them at
 * once. The base calls restyle() again after setOn() and after a change of language, palette or
 * parent, so nothing is cached here.
 */
#include "gps/ui/vehicle/GpsMapControls.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ThemeAccess.h"
#include "gps/ui/vehicle/GpsVehicleTiles.h"

#include <QLabel>
#include <QVariantAnimation>
#include <QVBoxLayout>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

GpsSatelliteToggle::GpsSatelliteToggle(QWidget* parent) : GpsMapSquareButton(parent)
{
    setObjectName(u"gps-satellite-toggle"_s);
    // The base constructor could not reach this override, so the first look is taken here, without
    // a fade.
    restyle(false);
}

void GpsSatelliteToggle::restyle(bool glide)
{
    const AppTheme& theme = themeOf(this);
    const AppStrings& s = AppStrings::of(this);
    if (isOn())
        showColours(theme.scheme.primary, theme.scheme.onPrimary, materialIcon::satellite, glide);
    else
        showColours(theme.scheme.surface, theme.scheme.primary, materialIcon::satellite, glide);
    // The tooltip names what a tap leads to, not the present state: "Map" while satellite is on.
    setToolTip(isOn() ? s({"Map", "Карта"}) : s({"Satellite View", "Сателитен изглед"}));
}

GpsStreetViewToggle::GpsStreetViewToggle(QWidget* parent) : GpsMapSquareButton(parent)
{
    setObjectName(u"gps-street-view-toggle"_s);
    restyle(false);
}

void GpsStreetViewToggle::restyle(bool glide)
{
    const AppTheme& theme = themeOf(this);
    const AppStrings& s = AppStrings::of(this);
    // The armed colours are fixed, not taken from the theme. The icon's 0xDD alpha is 221 of 255,
    // black at about 87 %.
    if (isOn())
        showColours(QColor::fromRgba(0xFFFBBC04), QColor::fromRgba(0xDD000000), materialIcon::streetview, glide);
    else
        showColours(theme.scheme.surface, theme.scheme.primary, materialIcon::streetview, glide);
    setToolTip(isOn() ? s({"Cancel Street View", "Затвори Street View"})
                      : s({"Open Street View in Google Maps", "Отвори Street View в Google Maps"}));
}

} // namespace quorvane
