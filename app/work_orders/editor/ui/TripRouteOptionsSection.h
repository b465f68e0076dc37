#pragma once
// The "Route configuration" card below the stops: the calculated route's tolls by country and how
// much traffic lengthens the travel time, read from the stop rows; the routing area's options (routing
// mode, countries to avoid, restrictions) of the editor's routing vehicle; a warning when a leg's toll
// estimate failed, shown collapsed or expanded. It makes no routing request of its own. The body
// opens and closes with a 220 ms size animation anchored at the top.
#include "core/shell/PageContext.h"

#include <QWidget>

class QLabel;
class QVariantAnimation;
class QVBoxLayout;

namespace quorvane {

class ProviderContainer;
class RouteDraftController;

class TripRouteOptionsSection : public QWidget {
public:
    // The routing area's option widgets are made through the work-order extensions with `context`;
    // without them the card holds its tolls and traffic alone.
    TripRouteOptionsSection(ProviderContainer& account, RouteDraftController& draft, QWidget* parent = nullptr,
        PageContext context = {});

    bool isExpanded() const { return m_expanded; }
    // True while the body opens or closes.
    bool isAnimating() const;
    ~TripRouteOptionsSection() override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void refreshCards();
    void toggle();
    QWidget* makeOptions();

    ProviderContainer& m_account;
    RouteDraftController& m_draft;
    PageContext m_context;
    int m_listener = -1;
    bool m_expanded = false;
    QLabel* m_arrow = nullptr;
    QLabel* m_subtitle = nullptr;
    QWidget* m_toggle = nullptr;
    QVBoxLayout* m_header = nullptr;
    QVBoxLayout* m_headerTexts = nullptr;
    QLabel* m_tollWarning = nullptr;
    QWidget* m_body = nullptr;
    QWidget* m_cards = nullptr;
    QVBoxLayout* m_cardsLayout = nullptr;
    QWidget* m_options = nullptr;
    QVariantAnimation* m_animation = nullptr;
};

} // namespace quorvane
