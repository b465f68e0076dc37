#pragma once

#include "fleet/ui/VehicleListView.h"

#include <QSet>

namespace quorvane {

// The compact fleet screen's Assignments: one collapsed card per truck that opens to the truck
// and its trailer, then the trailers no truck pulls. The expansion lives with the cards: other
// vehicles build the list afresh, collapsed.
class TractorTrailerList : public VehicleListView {
    Q_OBJECT
public:
    explicit TractorTrailerList(std::function<void(const Truck&)> onOpen, QWidget* parent = nullptr);

protected:
    void build(QWidget* content) override;
    void vehiclesChanged() override { m_expanded.clear(); }

private:
    // Kept across a build for a language or theme change only.
    QSet<QString> m_expanded;
};

} // namespace quorvane
