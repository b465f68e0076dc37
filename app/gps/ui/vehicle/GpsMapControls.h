#pragma once

// The square buttons over the GPS maps (satellite imagery, Street View pick mode); their hosts
// decide what a tap does. The placeholder of a GPS map comes with them for their readers.

#include "gps/ui/vehicle/GpsMapPlaceholder.h"
#include "gps/ui/vehicle/GpsMapSquareButton.h"

namespace quorvane {

// Map or satellite imagery; filled with the primary colour while satellite is on.
class GpsSatelliteToggle : public GpsMapSquareButton {
    Q_OBJECT
public:
    explicit GpsSatelliteToggle(QWidget* parent = nullptr);
    void setSatelliteOn(bool on);

protected:
    void changeEvent(QEvent* event) override;

private:
    void restyle(bool glide = false);
    bool m_on = false;
};

// Arms the pick mode in which the next tap on the map opens Street View there; yellow while armed.
class GpsStreetViewToggle : public GpsMapSquareButton {
    Q_OBJECT
public:
    explicit GpsStreetViewToggle(QWidget* parent = nullptr);
    void setArmed(bool armed);

protected:
    void changeEvent(QEvent* event) override;

private:
    void restyle(bool glide = false);
    bool m_armed = false;
};

} // namespace quorvane
