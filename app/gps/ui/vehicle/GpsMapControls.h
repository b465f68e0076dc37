#pragma once

// The square buttons over the GPS maps (satellite imagery, Street View pick mode) and the
// placeholder shown in place of a GPS map. Their hosts decide what a tap does.

#include <QFrame>
#include <QToolButton>

#include <optional>

namespace quorvane {

// Map or satellite imagery; filled with the primary colour while satellite is on.
class GpsSatelliteToggle : public QToolButton {
    Q_OBJECT
public:
    explicit GpsSatelliteToggle(QWidget* parent = nullptr);
    void setSatelliteOn(bool on);

protected:
    void changeEvent(QEvent* event) override;

private:
    void restyle();
    bool m_on = false;
};

// Arms the pick mode in which the next tap on the map opens Street View there; yellow while armed.
class GpsStreetViewToggle : public QToolButton {
    Q_OBJECT
public:
    explicit GpsStreetViewToggle(QWidget* parent = nullptr);
    void setArmed(bool armed);

protected:
    void changeEvent(QEvent* event) override;

private:
    void restyle();
    bool m_armed = false;
};

// A large grey map icon over a title and a subtitle; by default "No vehicles available".
class GpsMapPlaceholder : public QFrame {
    Q_OBJECT
public:
    explicit GpsMapPlaceholder(std::optional<QString> title = std::nullopt, std::optional<QString> subtitle = std::nullopt,
        QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    std::optional<QString> m_title;
    std::optional<QString> m_subtitle;
    bool m_building = false;
};

} // namespace quorvane
