/*
 * Shows addresses as markers on a tile map, or a note page when the list has no entry with
 * coordinates. setAddresses() filters the list, rebuilds the markers together with the table that
 * leads from a marker's id back to its entry, and then picks the page. A click on a marker is
 * looked up in that table and passed on as addressTapped. The camera moves only while a placement
 * is pending, which is so at the start and after startNewCamera().
 */
#include "partners/ui/AddressMapView.h"

#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/ui/TileMapWidget.h"
#include "partners/addresses/AddressBookRules.h"

#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace quorvane {

namespace {
namespace addressMapViewTexts {
constexpr TextPair noCoordinates{"No addresses with coordinates", "Няма адреси с координати"};
constexpr TextPair noCoordinatesHint{"Add coordinates when creating addresses to see them on the map",
                                            "Добавете координати при създаване на адреси, за да ги видите на картата"};
} // namespace addressMapViewTexts

} // namespace

QWidget* buildNoMappedAddressesView(QWidget* parent)
{
    const AppStrings& strings = AppStrings::of(parent);
    const AppTheme& theme = themeOf(parent);
    auto* page = new QWidget(parent);
    page->setObjectName(QStringLiteral("noMappedAddressesView"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(8);
    column->addStretch(1);
    auto* icon = new MaterialIconLabel(materialIcon::locationOff, 64, page);
    icon->setColor(theme.scheme.outline);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    auto* title = plainTextLabel(strings(addressMapViewTexts::noCoordinates), page);
    title->setObjectName(QStringLiteral("noMappedAddressesTitle"));
    title->setFont(theme.font(TextStyleRole::titleMedium));
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    auto* hint = plainTextLabel(strings(addressMapViewTexts::noCoordinatesHint), page);
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    QPalette muted = hint->palette();
    muted.setColor(QPalette::WindowText, theme.scheme.onSurfaceVariant);
    hint->setPalette(muted);
    column->addWidget(hint);
    column->addStretch(1);
    return page;
}

AddressMapView::AddressMapView(MapTileSource& tiles, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("addressMapView"));
    m_pages = new QStackedLayout(this);
    m_map = new TileMapWidget(tiles, this);
    m_map->setObjectName(QStringLiteral("addressMap"));
    m_noCoordinates = buildNoMappedAddressesView(this);
    m_pages->addWidget(m_map);
    m_pages->addWidget(m_noCoordinates);
    connect(m_map, &TileMapWidget::markerClicked, this, [this](const QString& id) {
        // An id that is not in the table is ignored, so a click emits nothing unless the current
        // list has that marker.
        if (const auto found = m_byMarker.constFind(id); found != m_byMarker.cend())
            emit addressTapped(*found);
    });
}

bool AddressMapView::showsMap() const
{
    return m_pages->currentWidget() == m_map;
}

void AddressMapView::setAddresses(const QList<Address>& shown)
{
    QList<Address> mapped;
    for (const Address& address : shown) {
        // The filter comes first because lat and lng are dereferenced without a check further
        // down.
        if (addressHasCoordinates(address))
            mapped.append(address);
    }
    m_byMarker.clear();
    if (mapped.isEmpty()) {
        // The early return leaves m_cameraPending as it is, so an empty first list does not use up
        // the placement: the next list with a position still centres the map.
        m_map->setMarkers({});
        m_pages->setCurrentWidget(m_noCoordinates);
        return;
    }
    QList<MapMarker> markers;
    for (qsizetype i = 0; i < mapped.size(); ++i) {
        const Address& address = mapped[i];
        MapMarker marker;
        // Entries without an id get one from their place among the mapped entries, so they don't
        // share a key in the table: the third mapped entry becomes "#2". Entries with the same
        // non-empty id do share a key, and the last of them is the one a click finds.
        marker.id = address.id.isEmpty() ? QStringLiteral("#%1").arg(i) : address.id;
        marker.position = {*address.lat, *address.lng};
        marker.tooltip = address.companyName;
        marker.glyph = materialIcon::locationOn;
        marker.size = 40;
        marker.glyphSize = 24;
        m_byMarker.insert(marker.id, address);
        markers.append(std::move(marker));
    }
    m_map->setMarkers(std::move(markers));
    // The mean is dereferenced directly because the list is known to hold at least one mapped
    // entry here. Clearing the flag keeps later lists from moving the camera.
    if (m_cameraPending) {
        m_cameraPending = false;
        const GoogleLatLng mean = *meanAddressPosition(mapped);
        m_map->setCamera({mean.lat, mean.lng}, kInitialZoom);
    }
    m_pages->setCurrentWidget(m_map);
}

} // namespace quorvane
