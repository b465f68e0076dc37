#pragma once

// The route settings a save stores are built once per route: while the rows' stops, times,
// shaping points and chosen alternatives stay as they were (and each leg's points are the very
// same list), the memo hands back the snapshot it built before, so that an unchanged route is one
// snapshot object and a save that compares by identity sees no change.

#include "core/runtime/Json.h"
#include "work_orders/api/ActivityFormRow.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace quorvane {

// The choice made on one leg of the route: which alternative is selected (its position and id).
struct RouteLegChoice {
    qint64 legIndex = 0;
    std::optional<qint64> selectedAlternative;
    std::optional<qint64> alternativeIndex;
    std::optional<QString> selectedAlternativeId;
};

// The text that stands for everything a route snapshot is built from: the vehicle's JSON, per row
// its city flag, shaping points, stop id, position, time and access entries, per leg its choice.
QString routeSnapshotInputKey(const QList<ActivityFormRow>& rows, const Json& vehicleProfileJson, const QList<RouteLegChoice>& options);

// The first choice of each leg (rows - 1 legs), none where a leg has none.
QList<std::optional<RouteLegChoice>> routeLegChoices(qsizetype rowCount, const QList<RouteLegChoice>& options);

template <typename Snapshot>
class RouteSnapshotMemo {
public:
    using Build = std::function<Snapshot()>;

    std::shared_ptr<const Snapshot> snapshotFor(const QList<ActivityFormRow>& rows, const Json& vehicleProfileJson,
        const QList<RouteLegChoice>& options, const Build& build)
    {
        QString key = routeSnapshotInputKey(rows, vehicleProfileJson, options);
        QList<std::optional<QList<QList<double>>>> points;
        points.reserve(rows.size());
        for (const ActivityFormRow& row : rows)
            points.append(row.routePointsToNext);
        QList<std::optional<QString>> selected;
        for (const auto& choice : routeLegChoices(rows.size(), options))
            selected.append(choice ? choice->selectedAlternativeId : std::nullopt);
        if (m_snapshot && key == m_key && sameLists(points) && selected == m_selected)
            return m_snapshot;
        m_key = std::move(key);
        m_points = std::move(points);
        m_selected = std::move(selected);
        m_snapshot = std::make_shared<const Snapshot>(build());
        return m_snapshot;
    }

private:
    bool sameLists(const QList<std::optional<QList<QList<double>>>>& points) const
    {
        if (points.size() != m_points.size())
            return false;
        for (qsizetype i = 0; i < points.size(); ++i) {
            if (points[i].has_value() != m_points[i].has_value())
                return false;
            if (points[i] && !points[i]->isSharedWith(*m_points[i]))
                return false;
        }
        return true;
    }

    QString m_key;
    QList<std::optional<QList<QList<double>>>> m_points;
    QList<std::optional<QString>> m_selected;
    std::shared_ptr<const Snapshot> m_snapshot;
};

} // namespace quorvane
