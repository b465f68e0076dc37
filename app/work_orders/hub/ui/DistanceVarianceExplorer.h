#pragma once

// The distance variance explorer: the period's trucks with their compared kilometres, one truck's
// work orders (searched and sorted) and the detail of the chosen one. The live body follows the
// period's rows and GPS results while it is open; the live detail follows one work order.

#ifndef Q_MOC_RUN
#include "core/models/DateTimeRange.h"
#include "core/runtime/ProviderContainer.h"
#include "work_orders/api/WorkOrderRouteViews.h"
#include "work_orders/hub/DistanceInsights.h"
#endif

#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QVBoxLayout;

namespace quorvane {

class ProviderSubscription;

using OpenVarianceWorkOrder = std::function<void(const TripDistanceVariance& row)>;

class DistanceVarianceExplorer : public QWidget {
    Q_OBJECT
public:
    // Below this width the list and the detail take turns.
    static constexpr int narrowBelow = 900;
    // The header: below this width the truck drop-down takes a line of its own; from the wide
    // width the truck's summary stands in the header's row.
    static constexpr int headerNarrowBelow = 600;
    static constexpr int headerWideFrom = 1280;
    // The detail of `row`: `onBack` only on narrow widths; `fullscreen` with the toggle that leaves it.
    using DetailFactory = std::function<QWidget*(const TripDistanceVariance& row, std::function<void()> onBack,
        bool fullscreen, std::function<void()> onToggleFullscreen, QWidget* parent)>;

    DistanceVarianceExplorer(QList<TruckDistanceVarianceSummary> groups, QString initialTruckKey, DateTimeRange period,
        OpenVarianceWorkOrder onOpenWorkOrder, QWidget* parent = nullptr);
    // Groups computed anew while the explorer is open: the truck and order stay chosen while they exist.
    void setGroups(QList<TruckDistanceVarianceSummary> groups);
    // `refit` switches a detail the factory made into or out of the full screen: the selected
    // order keeps its detail (and its route comparison) over rebuilds of the same layout.
    using DetailRefit = std::function<void(QWidget* detail, bool fullscreen)>;
    void setDetailFactory(DetailFactory factory, DetailRefit refit = {});
    void chooseTruck(const QString& key);
    void setSort(VarianceOrderSort sort);
    void chooseOrder(const QString& workOrderId);
    // The route comparison filling the explorer, or back to the header, list and detail.
    void toggleRouteFullscreen();
    // The system back: leaves the full-screen comparison and says so; false when it was not on.
    bool leaveRouteFullscreen();
    // Full screen while an order is selected.
    bool isRouteFullscreen() const;

    QString selectedTruckKey() const { return m_selectedTruckKey; }
    std::optional<QString> selectedOrderId() const { return m_selectedOrderId; }
    QList<TripDistanceVariance> visibleOrders() const;

signals:
    void closeRequested();

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void queueRebuild();
    const TruckDistanceVarianceSummary* selectedGroup() const;
    QWidget* makeHeader();
    QWidget* makeSummary(const TruckDistanceVarianceSummary& group);
    QWidget* makeList(const QList<TripDistanceVariance>& visible, const std::optional<TripDistanceVariance>& selected);
    QWidget* makeDetail(const std::optional<TripDistanceVariance>& selected, bool narrow, bool fullscreen);
    std::optional<TripDistanceVariance> selectedOrder(const QList<TripDistanceVariance>& visible) const;
    // The wide layout's list column: 23 % of the width, from 265 to 345 px.
    int listWidth() const;
    enum class HeaderForm { narrow, regular, wide };
    HeaderForm headerForm() const;

    QList<TruckDistanceVarianceSummary> m_groups;
    DateTimeRange m_period;
    OpenVarianceWorkOrder m_onOpen;
    DetailFactory m_detailFactory;
    DetailRefit m_detailRefit;
    QPointer<QWidget> m_detail;
    QString m_detailOrderId;
    bool m_detailNarrow = false;
    QString m_selectedTruckKey;
    std::optional<QString> m_selectedOrderId;
    QString m_search;
    VarianceOrderSort m_sort = VarianceOrderSort::largestVariance;
    bool m_showingDetailOnNarrow = false;
    bool m_routeFullscreen = false;
    bool m_narrowBuilt = false;
    HeaderForm m_headerBuilt = HeaderForm::regular;
    bool m_rebuildQueued = false;
    QVBoxLayout* m_layout = nullptr;
    QPointer<QWidget> m_list;
};

// The explorer kept live: the period's rows with the newest GPS results regrouped by truck, the
// groups the hub had until they arrive; "No work orders found in the selected scope." with a close
// button once no group is left.
class DistanceVarianceExplorerBody : public QWidget {
    Q_OBJECT
public:
    DistanceVarianceExplorerBody(ProviderContainer& account, QList<TruckDistanceVarianceSummary> initialGroups,
        QString selectedTruckKey, DateTimeRange period, OpenVarianceWorkOrder onOpenWorkOrder, QWidget* parent = nullptr);
    ~DistanceVarianceExplorerBody() override;

    // The explorer while there is a group; none otherwise.
    DistanceVarianceExplorer* explorer() const { return m_explorer; }
    // The groups computed from the providers now (the hub's until the rows are known).
    QList<TruckDistanceVarianceSummary> currentGroups() const;

signals:
    void closeRequested();

private:
    void follow();
    ProviderContainer& m_account;
    QList<TruckDistanceVarianceSummary> m_initialGroups;
    QString m_selectedTruckKey;
    DateTimeRange m_period;
    OpenVarianceWorkOrder m_onOpen;
    DistanceVarianceExplorer* m_explorer = nullptr;
    QWidget* m_empty = nullptr;
    QVBoxLayout* m_layout = nullptr;
    bool m_followQueued = false;
    std::vector<std::unique_ptr<ProviderSubscription>> m_subscriptions;
};

// The explorer over the window (a full-window dialog when `fullWindow`); opening a work order closes
// it first and then hands the row on.
QDialog* openDistanceVarianceExplorer(ProviderContainer& account, QWidget* over, QList<TruckDistanceVarianceSummary> groups,
    QString selectedTruckKey, DateTimeRange period, OpenVarianceWorkOrder onOpenWorkOrder, bool fullWindow);

} // namespace quorvane
