#pragma once

// The small card that turns one point of a map into a new circular geofence: a name and one of
// the radius presets. It talks to no backend: the geofence it builds goes to its owner, which
// stores it.

#ifndef Q_MOC_RUN
#include "domain/catalogue/GpsEnums.h"
#include "domain/catalogue/GpsRecords.h"
#endif

#include <QFrame>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class QLabel;
class QLineEdit;
class QPushButton;

namespace quorvane {

class CreateGeofenceHereDialog : public QFrame {
    Q_OBJECT
public:
    CreateGeofenceHereDialog(double latitude, double longitude, std::function<void(Geofence)> onCreate,
        std::function<void()> onCancel, QWidget* parent = nullptr);

    RadiusPreset preset() const { return m_preset; }
    bool busy() const { return m_busy; }
    // The name check, then (once) the new geofence through on create; the controls stay disabled
    // after it, as the owner closes the card.
    void create();

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void retranslate();
    void choose(RadiusPreset preset);

    double m_latitude;
    double m_longitude;
    std::function<void(Geofence)> m_onCreate;
    std::function<void()> m_onCancel;
    RadiusPreset m_preset = RadiusPreset::km5;
    bool m_busy = false;
    bool m_nameRefused = false;
    QLabel* m_title = nullptr;
    QLabel* m_nameCaption = nullptr;
    QLineEdit* m_name = nullptr;
    QLabel* m_nameError = nullptr;
    QLabel* m_radiusCaption = nullptr;
    QList<QPushButton*> m_chips;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_create = nullptr;
};

// Shows the card centred over a transparent barrier across `context`'s window: the new geofence
// when the user creates one; none on Cancel, Escape or a tap outside the card.
QCoro::Task<std::optional<Geofence>> showCreateGeofenceHereDialog(QWidget* context, double latitude, double longitude);

} // namespace quorvane
