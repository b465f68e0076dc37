/*
 * Turns the editor's rows into the notices and items that explain where a truck route misses a
 * stop. The routable rows are walked as neighbouring pairs, each pair being one leg. A leg between
 * two stops at one place gives a notice; any other leg gives items from the approaches stored on
 * its first row. Nothing is calculated or requested here beyond the straight-line offset, so the
 * texts are only as current as those stored records.
 */
#include "routing/planning/TruckAccess.h"

#include "core/util/GeoMath.h"
#include "routing/api/RouteResult.h"
#include "routing/planning/RouteLegOptions.h"

#include <QSet>

#include <cmath>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {

bool bulgarian(Language language)
{
    return language == Language::bulgarian;
}

// A valid location is not enough: while the address still needs resolving, the row is left out and
// both legs touching it stay silent.
bool placed(const ActivityFormRow& row)
{
    return row.location && row.location->isValid() && !activityNeedsAddressResolution(row);
}

// Serves both as the endpoint text shown and as part of the duplicate key, so changing the
// precision also changes which approaches are merged.
QString coordinates(LatLng at)
{
    return QString::number(at.latitude, 'f', 6) + u", "_s + QString::number(at.longitude, 'f', 6);
}

} // namespace

// Rounding up keeps the distance from being understated: 100.2 m becomes 101, and any gap above
// zero gives at least 1.
qint64 truckAccessOffsetMetres(LatLng from, LatLng to)
{
    return qint64(std::ceil(vincentyDistanceMeters(from, to)));
}

TruckAccessContent truckAccessContent(const QList<ActivityFormRow>& rows, Language language)
{
    const bool bg = bulgarian(language);
    // Row indexes are kept instead of rows because the stop numbers shown count every row: with
    // rows 0 and 2 routable and row 1 not, the texts speak of stops 1 and 3.
    QList<int> located;
    for (int i = 0; i < rows.size(); ++i)
        if (isRoutableRow(rows[i]))
            located.append(i);
    TruckAccessContent content;
    QSet<QString> shown;
    for (int k = 0; k + 1 < located.size(); ++k) {
        const int a = located[k];
        const int b = located[k + 1];
        const ActivityFormRow& from = rows[a];
        const ActivityFormRow& to = rows[b];
        if (!placed(from) || !placed(to))
            continue;
        // Approaches stored on such a leg are not read; the notice replaces them.
        if (isNoDrivingLeg(from, to)) {
            TruckAccessNotice notice;
            notice.text = bg ? u"Спирки %1 и %2 са на едно и също място. Не се добавя разстояние за шофиране."_s.arg(a + 1).arg(b + 1)
                             : u"Stops %1 and %2 resolve to the same location. No driving distance is added."_s.arg(a + 1).arg(b + 1);
            if (from.isCityLevelLocation || to.isCityLevelLocation)
                notice.cityLine = bg ? u"Изберете точни адреси, за да изчислите придвижването в града."_s
                                     : u"Choose precise addresses to estimate travel within the city."_s;
            content.notices.append(notice);
            continue;
        }
        for (const Json& stored : from.routeAccessToNext) {
            WaypointApproach approach;
            try {
                approach = records::fromJson<WaypointApproach>(stored);
            } catch (...) {
                // A record this version cannot read says nothing about access.
                continue;
            }
            // Index 0 is the leg's start; every other value is taken as its end.
            const int stop = approach.waypointIndex == 0 ? a : b;
            const ActivityFormRow& row = rows[stop];
            const QString endpoint = coordinates(approach.approach);
            // A middle stop ends one leg and starts the next, so the same approach can be stored
            // twice. It is listed once per stop, kind and endpoint; a different endpoint on the
            // second leg gets its own item.
            const QString key = row.stopId + u'|' + enumName(approach.kind) + u'|' + endpoint;
            if (shown.contains(key))
                continue;
            shown.insert(key);
            const qint64 offset = truckAccessOffsetMetres(approach.requested, approach.approach);
            TruckAccessItem item;
            item.rowIndex = stop;
            item.identity = row.identity;
            item.addressRevision = row.addressRevision;
            const int number = stop + 1;
            if (approach.kind == TruckRouteAccessKind::suggestedApproach) {
                item.lines.append(bg ? u"Спирка %1: използва се потвърдена близка точка за подход на камион, на %2 м от заявения адрес (по права линия). Достъпът до адреса не е потвърден."_s.arg(number).arg(offset)
                                     : u"Stop %1: using a verified nearby truck approach, %2 m from the requested address (straight-line distance). Final access is unresolved."_s.arg(number).arg(offset));
            } else {
                item.lines.append(bg ? u"Спирка %1: приблизителен маршрут за камион до района на града. Изберете адрес за доставка преди изпращане към шофьора."_s.arg(number)
                                     : u"Stop %1: estimated truck route to the city area. Choose a delivery address before sending to the driver."_s.arg(number));
                // The offset is mentioned for a town only from 101 m on, as the value is already
                // rounded up.
                if (offset > 100)
                    item.lines.append(bg ? u"Използва се близка точка, достъпна за камион, на %1 м от избраното място (по права линия)."_s.arg(offset)
                                         : u"Using a nearby truck-accessible point, %1 m from the selected location (straight-line distance)."_s.arg(offset));
            }
            item.address = row.address;
            item.endpoint = (bg ? u"Крайна точка на маршрута за камион: "_s : u"Truck route endpoint: "_s) + endpoint;
            content.items.append(item);
        }
    }
    return content;
}

} // namespace quorvane
