#pragma once

// The planned route's breakdown: the estimate tiles, the whole trip's card and the panel that holds
// them.

#ifndef Q_MOC_RUN
#include "work_orders/api/PlannedRouteBreakdown.h"
#include "work_orders/api/RouteLegTexts.h"
#include "work_orders/api/RouteDraftState.h"
#endif

#include <QFrame>
#include <QPointer>

class QPushButton;
class QVBoxLayout;

namespace quorvane {

// The whole-trip pop-up's content: the three totals, the tolls per country and the note.
class WholeTripBreakdownCard : public QFrame {
    Q_OBJECT
public:
    WholeTripBreakdownCard(const PlannedRouteBreakdown& breakdown, QWidget* parent = nullptr);
};

// The panel over the editor's route draft; rebuilt on every draft it is handed.
class PlannedRouteBreakdownPanel : public QFrame {
    Q_OBJECT
public:
    explicit PlannedRouteBreakdownPanel(QWidget* parent = nullptr);
    void setDraft(const RouteDraftState& draft);
    const PlannedRouteBreakdown& breakdown() const { return m_breakdown; }

    // Opens or closes the two pop-ups, as their buttons do.
    void toggleWholeTrip();
    void toggleLegs();
    QWidget* wholeTripPopup() const { return m_wholeTrip; }
    QWidget* legsPopup() const { return m_legs; }

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void arrangeTotals();

    PlannedRouteBreakdown m_breakdown;
    QVBoxLayout* m_column;
    QWidget* m_totals = nullptr;
    bool m_stacked = false;
    QPointer<QWidget> m_wholeTrip;
    QPointer<QWidget> m_legs;
    QPushButton* m_wholeTripButton = nullptr;
    QPushButton* m_legsButton = nullptr;
};

} // namespace quorvane
