#pragma once

// The column of the drivers' tachograph cards.

#include "gps/ui/vehicle/GpsTachoViews.h"

#include <QList>

namespace quorvane {

// The cards of the drivers that have content; only the first gets the driving minutes and the
// work-period start. Nothing when no driver has content.
class GpsTachoDriverList : public GpsRebuildingView {
    Q_OBJECT
public:
    GpsTachoDriverList(QList<GpsDriverTachoState> drivers, TachoCardOptions options, QWidget* parent = nullptr);
    int cardCount() const { return m_cardCount; }

protected:
    void build() override;

private:
    QList<GpsDriverTachoState> m_drivers;
    TachoCardOptions m_options;
    int m_cardCount = 0;
};

} // namespace quorvane
