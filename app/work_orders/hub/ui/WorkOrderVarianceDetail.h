#pragma once

// A work order's distance variance in detail: its facts, and the detail that follows the work order
// as it is read whole.

#ifndef Q_MOC_RUN
#include "core/models/DateTimeRange.h"
#include "core/runtime/ProviderContainer.h"
#include "work_orders/api/WorkOrderRouteViews.h"
#include "work_orders/hub/DistanceInsights.h"
#endif

#include "work_orders/hub/ui/DistanceVarianceExplorer.h"

#include <QDialog>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QToolButton;
class QVBoxLayout;

namespace quorvane {

class ProviderSubscription;

// One fact of a work order's distance: its caption and value, shown as a chip.
struct VarianceFact {
    QString caption;
    QString value;
    friend bool operator==(const VarianceFact&, const VarianceFact&) = default;
};

// The planned, actual and variance kilometres of one work order, with its GPS facts.
class WorkOrderVarianceDetail : public QWidget {
    Q_OBJECT
public:
    WorkOrderVarianceDetail(TripDistanceVariance row, OpenVarianceWorkOrder onOpen, std::function<void()> onBack,
        QWidget* parent = nullptr);
    // "Total planned", "Total actual" and "Total variance", or (`gps`) the GPS facts that exist.
    static QList<VarianceFact> facts(const TripDistanceVariance& row, bool gps, Language language);
    QDialog* openGpsDetails();

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void recolour();

    TripDistanceVariance m_row;
    QVBoxLayout* m_column = nullptr;
    QWidget* m_totals = nullptr;
    QToolButton* m_info = nullptr;
    QToolButton* m_open = nullptr;
};

// The detail of the work order as it is now: its newest record and GPS result; the row's own
// result while the record is unchanged; a progress indicator while a changed one's result loads.
class LiveWorkOrderVarianceDetail : public QWidget {
    Q_OBJECT
public:
    // `fullscreen`: the route comparison alone, its button running `onToggleFullscreen`.
    // `row`: the work order's row as the period has it, shown with its own result until the
    // record is read.
    LiveWorkOrderVarianceDetail(ProviderContainer& account, TripDistanceVariance row, OpenVarianceWorkOrder onOpen,
        std::function<void()> onBack, bool fullscreen, std::function<void()> onToggleFullscreen, QWidget* parent = nullptr);
    ~LiveWorkOrderVarianceDetail() override;
    // Into or out of the full screen, keeping the comparison card and what it loaded.
    void setFullscreen(bool fullscreen);

private:
    void redraw();
    ProviderContainer& m_account;
    TripDistanceVariance m_row;
    OpenVarianceWorkOrder m_onOpen;
    std::function<void()> m_onBack;
    bool m_fullscreen = false;
    std::function<void()> m_onToggleFullscreen;
    QVBoxLayout* m_layout = nullptr;
    std::unique_ptr<RouteComparisonEmbed> m_comparison;
    bool m_redrawQueued = false;
    std::vector<std::unique_ptr<ProviderSubscription>> m_subscriptions;
};

} // namespace quorvane
