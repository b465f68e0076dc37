#pragma once
// The "Route configuration" card below the stops: the calculated route's tolls by country and how
// much traffic lengthens the travel time, read from the stop rows; a warning when a leg's toll
// estimate failed, shown collapsed or expanded. It makes no routing request of its own.
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace quorvane {

class RouteDraftController;

class TripRouteOptionsSection : public QWidget {
public:
    TripRouteOptionsSection(RouteDraftController& draft, QWidget* parent = nullptr);
    ~TripRouteOptionsSection() override;

private:
    void refresh();

    RouteDraftController& m_draft;
    int m_listener = -1;
    bool m_expanded = false;
    QLabel* m_arrow = nullptr;
    QLabel* m_tollWarning = nullptr;
    QWidget* m_body = nullptr;
    QVBoxLayout* m_bodyLayout = nullptr;
};

} // namespace quorvane
