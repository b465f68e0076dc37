#pragma once

// The planned route as the editor's stops section shows it: a panel with the trip's distance,
// driving time and tolls, the legs in a drop-down list and the whole trip's tolls per country in a
// pop-up; each leg as a tile with its values, its toll details and its access warnings. The views
// only read the route draft: they never start a calculation.

// moc cannot read the record macros.
#ifndef Q_MOC_RUN
#include "work_orders/api/PlannedRouteBreakdown.h"
#include "work_orders/api/RouteLegTexts.h"
#include "work_orders/api/RouteDraftState.h"
#endif

#include <QFrame>
#include <QMap>
#include <QPointer>

#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace quorvane {

// The toll amounts of one leg per country, in the map's order, and the leg's total as given.
void showTollDetailsDialog(QWidget* context, const QMap<QString, double>& tollsByCountry, std::optional<double> total);
// The restrictions of a leg, with the stop each one is at and a tip.
void showAccessWarningsDialog(QWidget* context, const QList<LegAccessWarning>& warnings);

// The tinted line under a leg with restrictions: the one message, or the count; a click opens the
// warnings dialog.
class AccessWarningBanner : public QFrame {
    Q_OBJECT
public:
    AccessWarningBanner(QList<LegAccessWarning> warnings, QWidget* parent = nullptr);
    QString text() const;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QList<LegAccessWarning> m_warnings;
    QLabel* m_text;
};

// One leg: "Route 1 → 2", the stop names, its distance, driving time and toll (tappable for the
// countries when there are any) and its access warnings.
class RouteLegTile : public QFrame {
    Q_OBJECT
public:
    explicit RouteLegTile(RouteLegSummary leg, QWidget* parent = nullptr);
    // Whether the toll value opens the per-country details.
    bool hasTollDetails() const;
    void openTollDetails();

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();

    RouteLegSummary m_leg;
    QVBoxLayout* m_column;
};

// A compact estimate of the whole route (no from-stop) or of one leg: title, distance and driving
// time, and the toll when it is known.
class RouteEstimateTile : public QFrame {
    Q_OBJECT
public:
    struct Estimate {
        std::optional<double> distanceMeters;
        std::optional<qint64> drivingSeconds;
        std::optional<double> tollEuro;
        friend bool operator==(const Estimate&, const Estimate&) = default;
    };
    RouteEstimateTile(Estimate estimate, std::optional<int> fromStop, QWidget* parent = nullptr);
    // Shows another estimate of the same leg (or of the whole route); an equal one changes nothing.
    void setEstimate(Estimate estimate);

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();

    Estimate m_estimate;
    std::optional<int> m_fromStop;
    QWidget* m_body = nullptr;
};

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
