#pragma once

// What the route status panel says while the editor calculates the truck route, loads
// alternatives or updates toll estimates: its visibility, title, detail line and notes.

#include "core/runtime/TextPair.h"
#include "domain/catalogue/RoutingEnums.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace quorvane {

// The panel's input, built from the route draft and the legs state.
struct RouteStatusInput {
    std::optional<RouteCalculationProgress> progress;
    bool calculating = false;
    bool loadingAlternatives = false;
    int tollEstimatesRunning = 0;
    bool routeShown = false;
    bool compact = false;
    int checkedLegs = 0;
    int totalLegs = 0;

    bool busy() const { return calculating || progress.has_value(); }
    bool visible() const { return busy() || loadingAlternatives || tollEstimatesRunning >= 1; }
    friend bool operator==(const RouteStatusInput&, const RouteStatusInput&) = default;
};

struct RouteStatusTexts {
    QString title;
    QString details; // the items joined with " · "; empty when there are none
    QStringList notes;
    bool checkIcon = false; // a route is shown and only alternatives or tolls are pending
    QString elapsed;        // "<n> s"
};
RouteStatusTexts routeStatusTexts(const RouteStatusInput& input, int elapsedSeconds, Language language);

} // namespace quorvane
