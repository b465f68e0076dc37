#pragma once

// A driver's tachograph card (activity chips, allowances, notes and behaviour scores) and the
// allowances block inside a card.

#ifndef Q_MOC_RUN
#include "gps/logic/vehicle/GpsVehicleRules.h"
#endif
#include "gps/ui/vehicle/GpsVehicleTiles.h"

#include <optional>

namespace quorvane {

struct TachoCardOptions {
    bool flat = false;
    bool showDriverName = true;
    bool compact = false;
    bool showWorkToday = true;
    std::optional<qint64> drivingMinutes;
    std::optional<Instant> workPeriodStart;
};

// Key "gps-tacho-allowance-box"; the compact form is a two-column table
// ("gps-tacho-allowance-compact-table") of cells keyed "gps-tacho-allowance-<row key>".
class TachoAllowancesPanel : public GpsRebuildingView {
    Q_OBJECT
public:
    TachoAllowancesPanel(std::optional<GpsDriverRemainingTimes> allowances, TachoCardOptions options, QWidget* parent = nullptr);

protected:
    void build() override;

private:
    std::optional<GpsDriverRemainingTimes> m_allowances;
    TachoCardOptions m_options;
};

class TachoDriverCard : public GpsRebuildingView {
    Q_OBJECT
public:
    TachoDriverCard(TachoDriverCardModel model, TachoCardOptions options, QWidget* parent = nullptr);

protected:
    void build() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    TachoDriverCardModel m_model;
    TachoCardOptions m_options;
    bool m_twoPerRow = true;
    bool m_fourGauges = false;
};

} // namespace quorvane
