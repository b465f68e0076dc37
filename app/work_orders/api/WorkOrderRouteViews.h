#pragma once

// What the work-order screens show of the routing area's own widgets. Optional: without them the
// editor draws its own plain map, shows no route options and leaves the other route panels out, and the
// transport hub shows no traffic-ban outlook and no route comparison.

#include "core/runtime/MeetingPoint.h"
#include "core/shell/PageContext.h"
#include "domain/catalogue/WorkOrderRecords.h"
#include "partners/api/StopSuggestions.h"
#include "work_orders/api/ActivityFormRow.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

#include <qcoro/qcorotask.h>

class QDialog;
class QWidget;

namespace quorvane {

class ProviderContainer;
struct TripActualDistanceResult;

// The editor's route panels; each gives none while no account is open.
class WorkOrderEditorRouteViews {
public:
    using ChooseEntrance = std::function<QCoro::Task<std::optional<AddressSelection>>(QWidget* context)>;
    using EntranceChosen = std::function<void(int rowIndex, const AddressSelection& entrance)>;
    using ChoosePlace = std::function<QCoro::Task<std::optional<std::pair<int, AddressSelection>>>(QWidget* context, QList<ActivityFormRow> rows)>;

    virtual ~WorkOrderEditorRouteViews() = default;
    // The route map of the account's route draft, which it follows by itself, binding its actions
    // (alternatives, shaping, Retry) to the route's leg choices, with a button that opens the same
    // map over the whole window: `compact`, the 220 px map under the compact layout's stop list (a
    // one-line placeholder while the stops cannot be drawn); else the wide layout's rail.
    virtual QWidget* routeMap(const PageContext& context, bool compact, QWidget* parent) const = 0;
    // The status of the running route calculation, alternatives load or toll update (hidden while
    // nothing runs; `compact`: the short texts of the map page).
    virtual QWidget* routeStatus(const PageContext& context, bool compact, QWidget* parent) const = 0;
    // The routing provider panel of the stops section with the failed calculation's Retry.
    virtual QWidget* routingProvider(const PageContext& context, QWidget* parent) const = 0;
    // The route options' routing mode as four radio cards (one line under the comparison engine).
    virtual QWidget* routingMode(const PageContext& context, QWidget* parent) const = 0;
    // The countries to avoid: the field with a chip per country and "Clear All"; the field runs
    // `pickCountries` (the editor's country choice over chooseAvoidedCountries).
    virtual QWidget* avoidCountries(const PageContext& context, std::function<void(QWidget* context)> pickCountries, QWidget* parent) const = 0;
    // The dialog that picks the countries to avoid: the codes in the order chosen, none when it
    // was closed without applying.
    virtual QCoro::Task<std::optional<QList<QString>>> chooseAvoidedCountries(QWidget* context, QList<QString> current) const = 0;
    // The ADR tunnel code and, under PTV, the low-emission-zone badges of the editor's truck.
    virtual QWidget* routeRestrictions(const PageContext& context, QWidget* parent) const = 0;
    // The truck access panel under the stop list: same-place notices and the approach points of
    // the route with their distances; an approach's button runs `chooseEntrance` and hands a place
    // to `entranceChosen` with the stop's row as it is now (none when the stop moved meanwhile).
    virtual QWidget* truckAccess(const PageContext& context, ChooseEntrance chooseEntrance, EntranceChosen entranceChosen,
        QWidget* parent) const = 0;
    // The pass-through places of the route's legs with "Pass through a place": `choosePlace` runs
    // over the rows as they are when it opens.
    virtual QWidget* passThroughPlaces(const PageContext& context, ChoosePlace choosePlace, QWidget* parent) const = 0;
};

inline const OptionalPoint<WorkOrderEditorRouteViews> workOrderEditorRouteViewsPoint{"workOrderEditorRouteViews"};

// The planned route against the driven one in the distance explorer's detail: the card and the
// setter of its work order and GPS result (a new record or window compares again), whether it
// fills the explorer, and the card's button that switches that.
class RouteComparisonEmbed {
public:
    virtual ~RouteComparisonEmbed() = default;
    virtual QWidget* card() const = 0;
    virtual void setInputs(const Trip& workOrder, const std::optional<TripActualDistanceResult>& gps, bool fullscreen,
        std::function<void()> onToggleFullscreen) = 0;
};

// The transport hub's parts of the routing area.
class TransportHubRouteViews {
public:
    virtual ~TransportHubRouteViews() = default;
    // The traffic-ban outlook (its "View All" opens the traffic-ban page, a warning opens the work
    // order); none while no account is open.
    virtual QWidget* trafficBans(const PageContext& context, QWidget* parent) const = 0;
    // What the hub's refresh reloads of the traffic-ban calendar and its warnings.
    virtual void invalidateTrafficBans(ProviderContainer& account) const = 0;
    // The route comparison of the distance explorer's detail, made once for the detail's life.
    virtual std::unique_ptr<RouteComparisonEmbed> routeComparison(ProviderContainer& account, QWidget* parent) const = 0;
};

inline const OptionalPoint<TransportHubRouteViews> transportHubRouteViewsPoint{"transportHubRouteViews"};

// The route page a work order's detail opens: its planned route and, for a completed order, the
// planned route against the driven one.
class WorkOrderRoutePage {
public:
    virtual ~WorkOrderRoutePage() = default;
    // Opened over `parent`'s window (the caller does not wait); `openOnVariance` starts a completed
    // order on its variance.
    virtual QDialog* open(const PageContext& context, QWidget* parent, const Trip& workOrder,
        const std::optional<TripActualDistanceResult>& gps, bool openOnVariance) const = 0;
};

inline const OptionalPoint<WorkOrderRoutePage> workOrderRoutePagePoint{"workOrderRoutePage"};

} // namespace quorvane
