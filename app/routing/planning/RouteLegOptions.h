#pragma once

// The choice of one leg between two consecutive located stops: the alternatives offered, the one
// chosen, the user's shaping, and whether the choice matches the geometry in the editor row.

#include "domain/catalogue/WorkOrderRecords.h"
#include "routing/api/RouteResult.h"
#include "routing/api/RouteGeometry.h"
#include "work_orders/api/RouteDraft.h"

#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace quorvane {

struct RouteLegOptions {
    int legIndex = 0;
    QList<RouteResult> alternatives;
    int selectedIndex = 0;
    // Written to the route snapshot instead of selectedIndex.
    std::optional<int> savedAlternativeIndex;
    QList<RouteManipulationPoint> shapePoints;
    // Waits for a recalculation after its shaping changed.
    bool busy = false;
    // The choice is known and matches the geometry stored in the editor row.
    bool complete = false;
    QList<RouteResult> preShapingRoutes;
    // Where the alternatives diverge, with the variants of each section.
    std::optional<RouteSectionAnalysis> sections;
    // Section key "<start>:<end>" to the chosen variant.
    QMap<QString, int> sectionChoices;

    const RouteResult* selectedRoute() const
    {
        return selectedIndex >= 0 && selectedIndex < alternatives.size() ? &alternatives[selectedIndex] : nullptr;
    }
};

} // namespace quorvane
