#include "gps/ui/vehicle/GpsMapControls.h"

#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ThemeAccess.h"
#include "gps/ui/vehicle/GpsVehicleTiles.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr char16_t kSatelliteGlyph = 0xe562;
constexpr char16_t kStreetViewGlyph = 0xe56e;
constexpr char16_t kMapGlyph = 0xe55b;

void styleSquare(QToolButton* button, const QColor& fill, const QColor& iconColor, char16_t glyph, const AppTheme& theme)
{
    button->setIcon(materialIconOf(glyph, iconColor, 22));
    button->setIconSize(QSize(22, 22));
    button->setFixedSize(40, 40);
    setStyleSheetIfChanged(button, u"QToolButton { background: %1; border: 1px solid %2; border-radius: 6px; }"_s.arg(cssColor(fill),
        cssColor(withAlpha(theme.scheme.outlineVariant, 0.7))));
}

bool restyles(QEvent* event)
{
    return event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange;
}

} // namespace

GpsSatelliteToggle::GpsSatelliteToggle(QWidget* parent) : QToolButton(parent)
{
    setObjectName(u"gps-satellite-toggle"_s);
    restyle();
}

void GpsSatelliteToggle::setSatelliteOn(bool on)
{
    m_on = on;
    restyle();
}

void GpsSatelliteToggle::changeEvent(QEvent* event)
{
    QToolButton::changeEvent(event);
    if (restyles(event))
        restyle();
}

void GpsSatelliteToggle::restyle()
{
    const AppTheme& theme = themeOf(this);
    const AppStrings& s = AppStrings::of(this);
    if (m_on)
        styleSquare(this, theme.scheme.primary, theme.scheme.onPrimary, kSatelliteGlyph, theme);
    else
        styleSquare(this, theme.scheme.surface, theme.scheme.primary, kSatelliteGlyph, theme);
    setToolTip(m_on ? s({"Map", "Карта"}) : s({"Satellite View", "Сателитен изглед"}));
}

GpsStreetViewToggle::GpsStreetViewToggle(QWidget* parent) : QToolButton(parent)
{
    setObjectName(u"gps-street-view-toggle"_s);
    restyle();
}

void GpsStreetViewToggle::setArmed(bool armed)
{
    m_armed = armed;
    restyle();
}

void GpsStreetViewToggle::changeEvent(QEvent* event)
{
    QToolButton::changeEvent(event);
    if (restyles(event))
        restyle();
}

void GpsStreetViewToggle::restyle()
{
    const AppTheme& theme = themeOf(this);
    const AppStrings& s = AppStrings::of(this);
    if (m_armed)
        styleSquare(this, QColor::fromRgba(0xFFFBBC04), QColor::fromRgba(0xDD000000), kStreetViewGlyph, theme);
    else
        styleSquare(this, theme.scheme.surface, theme.scheme.primary, kStreetViewGlyph, theme);
    setToolTip(m_armed ? s({"Cancel Street View", "Затвори Street View"})
                       : s({"Open Street View in Google Maps", "Отвори Street View в Google Maps"}));
}

GpsMapPlaceholder::GpsMapPlaceholder(std::optional<QString> title, std::optional<QString> subtitle, QWidget* parent)
    : QFrame(parent), m_title(std::move(title)), m_subtitle(std::move(subtitle))
{
    setObjectName(u"gps-map-placeholder"_s);
    new QVBoxLayout(this);
    rebuild();
}

void GpsMapPlaceholder::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    if (restyles(event))
        rebuild();
}

void GpsMapPlaceholder::rebuild()
{
    if (m_building)
        return;
    m_building = true;
    const AppStrings& s = AppStrings::of(this);
    QLayout* column = layout();
    while (QLayoutItem* item = column->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    auto* box = static_cast<QVBoxLayout*>(column);
    box->addStretch(1);
    box->addWidget(gpsTiles::icon(kMapGlyph, 64, QColor(0x9E, 0x9E, 0x9E), this), 0, Qt::AlignHCenter);
    QLabel* title = gpsTiles::text(m_title.value_or(s({"No vehicles available", "Няма налични превозни средства"})), this,
        u"gpsMapPlaceholderTitle"_s);
    title->setAlignment(Qt::AlignHCenter);
    gpsTiles::styleText(title, 20, QFont::Medium, QColor(0x75, 0x75, 0x75));
    box->addWidget(title);
    QLabel* subtitle = gpsTiles::text(m_subtitle.value_or(s({"Vehicles from connected providers will appear here",
                                          "Превозните средства от свързаните доставчици ще се покажат тук"})),
        this, u"gpsMapPlaceholderSubtitle"_s);
    subtitle->setAlignment(Qt::AlignHCenter);
    gpsTiles::styleText(subtitle, 14, QFont::Normal, QColor(0x9E, 0x9E, 0x9E));
    box->addWidget(subtitle);
    box->addStretch(1);
    m_building = false;
}

} // namespace quorvane
