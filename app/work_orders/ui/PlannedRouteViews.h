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
#include <optional>

class QLabel;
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

} // namespace quorvane
