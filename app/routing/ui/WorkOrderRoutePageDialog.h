#pragma once

// A work order's route page over the whole window: "Work Order" and its number beside a close
// button, then its planned route; a completed order also gets the choice between the planned
// route and its variance (the planned route against the driven one).

#ifndef Q_MOC_RUN
#include "domain/catalogue/WorkOrderRecords.h"
#include "work_orders/api/TripActualDistanceResult.h"
#endif
#include "core/shell/PageContext.h"

#include <QDialog>

#include <optional>

class QLabel;
class QStackedLayout;
class QToolButton;

namespace quorvane {

class WorkOrderRoutePageDialog : public QDialog {
    Q_OBJECT
public:
    // `openOnVariance` starts a completed order on its variance; any other order shows only its
    // planned route.
    WorkOrderRoutePageDialog(const PageContext& context, Trip workOrder, std::optional<TripActualDistanceResult> gps,
        bool openOnVariance, QWidget* parent);

    void setShowVariance(bool variance);

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void applyIcons();
    QWidget* planned();
    QWidget* variance();

    PageContext m_context;
    Trip m_trip;
    std::optional<TripActualDistanceResult> m_gps;
    bool m_showVariance = false;
    QStackedLayout* m_body = nullptr;
    QWidget* m_planned = nullptr;
    QWidget* m_variance = nullptr;
    QToolButton* m_plannedSegment = nullptr;
    QToolButton* m_varianceSegment = nullptr;
    QLabel* m_title = nullptr;
    QToolButton* m_close = nullptr;
};

} // namespace quorvane
