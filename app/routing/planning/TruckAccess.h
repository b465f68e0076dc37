#pragma once

// Where the calculated truck route does not start or end at a stop: two stops that resolve to
// one place, and stops reached through an approach point, with the distance to the address asked
// for. Read from the editor's rows alone. No widgets.

#include "core/enums/StartupEnums.h"
#include "core/models/LatLng.h"
#include "work_orders/api/RouteDraftMap.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace quorvane {

struct TruckAccessNotice {
    QString text;
    // Set when one of the two stops is only a town: how to get a distance within it.
    QString cityLine;
};

struct TruckAccessItem {
    // The stop the approach belongs to: its row, its identity and address revision when listed.
    int rowIndex = 0;
    QString identity;
    int addressRevision = 0;
    QStringList lines;
    QString address;
    QString endpoint;
};

struct TruckAccessContent {
    QList<TruckAccessNotice> notices;
    QList<TruckAccessItem> items;
};

// Geodesic metres between two points, rounded up.
qint64 truckAccessOffsetMetres(LatLng from, LatLng to);
TruckAccessContent truckAccessContent(const QList<ActivityFormRow>& rows, Language language);

} // namespace quorvane
