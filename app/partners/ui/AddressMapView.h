#pragma once

#include "domain/catalogue/AddressRecords.h"

#include <QHash>
#include <QList>
#include <QWidget>

class QStackedLayout;

namespace quorvane {

class MapTileSource;
class TileMapWidget;

// The compact address book's map mode: the shown entries that have a position as markers on the
// tile map, or a note when none has one. The camera is set when the map first shows after
// startNewCamera(), centred on the entries' mean position at zoom 6; later lists (a search, a
// reload) change only the markers and leave the camera where the user moved it.
class AddressMapView : public QWidget {
    Q_OBJECT
public:
    static constexpr double kInitialZoom = 6;

    explicit AddressMapView(MapTileSource& tiles, QWidget* parent = nullptr);

    void setAddresses(const QList<Address>& shown);
    // The next list with a mapped entry places the camera anew (map mode was entered).
    void startNewCamera() { m_cameraPending = true; }

    TileMapWidget* map() const { return m_map; }
    bool showsMap() const;

signals:
    void addressTapped(const quorvane::Address& address);

private:
    QStackedLayout* m_pages;
    TileMapWidget* m_map;
    QWidget* m_noCoordinates;
    QHash<QString, Address> m_byMarker;
    bool m_cameraPending = true;
};

// "No addresses with coordinates", with its hint, centred under a crossed-out location icon.
QWidget* buildNoMappedAddressesView(QWidget* parent);

} // namespace quorvane
