/*
 * Fills one column with an icon, a title and a subtitle, and fills it anew whenever the language,
 * palette or parent changes. The constructor installs the layout once; rebuild() then only empties
 * and refills it.
 */
#include "gps/ui/vehicle/GpsMapPlaceholder.h"

#include "core/ui/ScreenState.h"
#include "gps/ui/vehicle/GpsMapSquareButton.h"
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

GpsMapPlaceholder::GpsMapPlaceholder(std::optional<QString> title, std::optional<QString> subtitle, QWidget* parent)
    : QFrame(parent), m_title(std::move(title)), m_subtitle(std::move(subtitle))
{
    setObjectName(u"gps-map-placeholder"_s);
    // The layout must exist before rebuild(), which fetches it through layout() and uses it
    // without a check.
    new QVBoxLayout(this);
    rebuild();
}

void GpsMapPlaceholder::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    if (gpsMapControls::restyles(event))
        rebuild();
}

void GpsMapPlaceholder::rebuild()
{
    // A change event that arrives while the column is being filled would start a second rebuild
    // inside the first; the flag turns it away.
    if (m_building)
        return;
    m_building = true;
    const AppStrings& s = AppStrings::of(this);
    QLayout* column = layout();
    clearLayoutLater(column);
    // The cast holds because the constructor installs a QVBoxLayout and nothing here replaces it.
    auto* box = static_cast<QVBoxLayout*>(column);
    // This stretch and its equal at the end keep the block in the middle of the height.
    box->addStretch(1);
    box->addWidget(gpsTiles::icon(materialIcon::map, 64, QColor(0x9E, 0x9E, 0x9E), this), 0, Qt::AlignHCenter);
    // A title from the caller stays as given in every language, while the default is looked up
    // again on each rebuild. An empty string counts as given, so it does not bring the default
    // back.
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
