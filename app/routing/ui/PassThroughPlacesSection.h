#pragma once

// The places a route passes through, as a section of the route editor.

#ifndef Q_MOC_RUN
#include "partners/api/StopSuggestions.h"
#include "work_orders/api/RouteDraft.h"
#endif

#include "routing/ui/EditorRoutePanels.h"

#include <optional>
#include <qcoro/qcorotask.h>
#include <functional>

class QVBoxLayout;

namespace quorvane {

class ProviderContainer;

// The places the legs are steered through (the shaping points without a section), with "Pass
// through a place" to add one through the picker and a delete action on each.
class PassThroughPlacesSection : public QWidget {
    Q_OBJECT
public:
    // The picker over `context`, given the rows as they are when it opens: (leg, place), or none.
    using ChoosePlace = std::function<QCoro::Task<std::optional<std::pair<int, AddressSelection>>>(
        QWidget* context, QList<ActivityFormRow> rows)>;
    PassThroughPlacesSection(ProviderContainer& account, ChoosePlace choosePlace, QWidget* parent = nullptr);

    void addPlace();
    void removePlace(int leg, const RouteManipulationPoint& point);

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    QCoro::Task<void> readyLegs();
    ProviderContainer& m_account;
    ChoosePlace m_choosePlace;
    EditorRouteWatch* m_watch;
    QVBoxLayout* m_column;
};

} // namespace quorvane
