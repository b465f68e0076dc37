#pragma once

// The compact dashboard's Vehicles sheet over the bottom of the map: a drag handle, "Vehicles"
// with the number listed, and the vehicle cards below. Dragging the header resizes it at once
// between 0.12 and 0.7 of the map's height; released, it snaps (compactSheetSnapSize) in 180 ms.

#include <QElapsedTimer>
#include <QWidget>

class QLabel;
class QVariantAnimation;
class QVBoxLayout;

namespace quorvane {

class GpsCompactVehicleSheet : public QWidget {
    Q_OBJECT
public:
    explicit GpsCompactVehicleSheet(QWidget* parent = nullptr);

    // The content under the header (the vehicle cards); the sheet holds it until it is taken back.
    void setBody(QWidget* body);
    void setCount(int vehicles);
    // The height as a share of the parent's.
    double share() const { return m_share; }
    // At once (clamped to 0.12..0.7), or eased there (out-cubic) in `milliseconds`.
    void setShare(double share);
    void animateTo(double share, int milliseconds);
    // Over the bottom of the parent, as high as its share.
    void place();

signals:
    void shareChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    QWidget* m_header = nullptr;
    QWidget* m_handle = nullptr;
    QLabel* m_icon = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_count = nullptr;
    QVBoxLayout* m_column = nullptr;
    QWidget* m_body = nullptr;
    QVariantAnimation* m_animation = nullptr;
    double m_share = 0;
    int m_vehicles = 0;
    // The drag of the header: the last pointer height and when it was there, and the speed
    // (pixels per second, negative upwards) of the last move.
    bool m_dragging = false;
    double m_lastY = 0;
    QElapsedTimer m_sinceMove;
    double m_velocity = 0;
};

} // namespace quorvane
