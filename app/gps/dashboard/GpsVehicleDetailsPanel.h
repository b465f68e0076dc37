#pragma once

// The selected vehicle's figures on the GPS dashboard: its name and plate, motion, speed, place,
// last report, odometer, fuel and driver, with the close and collapse actions.

#ifndef Q_MOC_RUN
#include "domain/catalogue/GpsProviderRecords.h"
#endif

#include <QFrame>

#include <optional>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace quorvane {

class GpsVehicleDetailsPanel : public QFrame {
    Q_OBJECT
public:
    explicit GpsVehicleDetailsPanel(QWidget* parent = nullptr);

    void setVehicle(const GpsVehicle& vehicle, Instant now);
    void setCollapsed(bool collapsed);
    bool isCollapsed() const { return m_collapsed; }

Q_SIGNALS:
    void closeRequested();
    void collapseToggled();

protected:
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void rebuild();

    std::optional<GpsVehicle> m_vehicle;
    Instant m_now;
    bool m_collapsed = false;
    QLabel* m_name = nullptr;
    QLabel* m_plate = nullptr;
    QToolButton* m_collapse = nullptr;
    QToolButton* m_close = nullptr;
    QWidget* m_figures = nullptr;
    QVBoxLayout* m_figuresLayout = nullptr;
};

} // namespace quorvane
