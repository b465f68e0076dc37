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

namespace {

constexpr char16_t kSatelliteGlyph = 0xe562;
constexpr char16_t kStreetViewGlyph = 0xe56e;
constexpr char16_t kMapGlyph = 0xe55b;

QColor mixed(const QColor& from, const QColor& to, double t)
{
    const auto mix = [t](float a, float b) { return a + (b - a) * float(t); };
    return QColor::fromRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()), mix(from.blueF(), to.blueF()),
        mix(from.alphaF(), to.alphaF()));
}

bool restyles(QEvent* event)
{
    return event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange;
}

} // namespace

GpsMapSquareButton::GpsMapSquareButton(QWidget* parent) : QToolButton(parent), m_fade(new QVariantAnimation(this))
{
    setIconSize(QSize(22, 22));
    setFixedSize(40, 40);
    m_fade->setDuration(kColourChangeMs);
    m_fade->setStartValue(0.0);
    m_fade->setEndValue(1.0);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) { paintColours(value.toDouble()); });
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
    setStyleSheetIfChanged(this, u"QToolButton { background: %1; border: 1px solid %2; border-radius: 6px; }"_s.arg(
        cssColor(m_shownFill), cssColor(withAlpha(themeOf(this).scheme.outlineVariant, 0.7))));
    m_painting = false;
}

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
    if (restyles(event) && !isPaintingColours())
        restyle();
}

void GpsSatelliteToggle::restyle(bool glide)
{
    const AppTheme& theme = themeOf(this);
    const AppStrings& s = AppStrings::of(this);
    if (m_on)
        showColours(theme.scheme.primary, theme.scheme.onPrimary, kSatelliteGlyph, glide);
    else
        showColours(theme.scheme.surface, theme.scheme.primary, kSatelliteGlyph, glide);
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
    if (restyles(event) && !isPaintingColours())
        restyle();
}

void GpsStreetViewToggle::restyle(bool glide)
{
    const AppTheme& theme = themeOf(this);
    const AppStrings& s = AppStrings::of(this);
    if (m_armed)
        showColours(QColor::fromRgba(0xFFFBBC04), QColor::fromRgba(0xDD000000), kStreetViewGlyph, glide);
    else
        showColours(theme.scheme.surface, theme.scheme.primary, kStreetViewGlyph, glide);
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
