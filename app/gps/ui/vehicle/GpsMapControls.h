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
    void setSatelliteOn(bool on) { setOn(on); }

protected:
    void restyle(bool glide) override;
};

// Arms the pick mode in which the next tap on the map opens Street View there; yellow while armed.
class GpsStreetViewToggle : public GpsMapSquareButton {
    Q_OBJECT
public:
    explicit GpsStreetViewToggle(QWidget* parent = nullptr);
    void setArmed(bool armed) { setOn(armed); }

protected:
    void restyle(bool glide) override;
};

} // namespace quorvane
