/*
 * Takes a geofence by value and keeps the edited one as an optional that starts empty, so the code
 * awaiting the dialog can tell a saved edit from none. editGeofenceWithDialog() opens it, copies
 * the result and then deletes the dialog.
 */
#pragma once

// The "Edit Geofence" dialog.

#ifndef Q_MOC_RUN
#include "core/runtime/AsyncValue.h"
#include "domain/catalogue/FleetRecords.h"
#include "domain/catalogue/GpsEnums.h"
#include "domain/catalogue/GpsRecords.h"
#include "gps/geofences/GeofenceWorkspace.h"
#include "gps/links/GeofenceAlertForm.h"
#endif

#include <QDialog>
#include <QWidget>

#include <optional>

#include <qcoro/qcorotask.h>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace quorvane {

class Clock;

// "Edit Geofence": the name, a circle's radius and the alert settings; accepted with the changed
// geofence (result()), which the caller stores.
class EditGeofenceDialog : public QDialog {
    Q_OBJECT
public:
    EditGeofenceDialog(Geofence geofence, bool gmailConnected, std::optional<QString> userId, const Clock& clock,
        QWidget* parent = nullptr);
    // A reference into the dialog: copy it before the dialog is deleted. Empty means there is
    // nothing to store.
    const std::optional<Geofence>& result() const { return m_result; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void save();
    void retranslate();
    void rebuildAlerts();

    GeofenceAlertForm m_form;
    // Held by reference and not owned, so the clock has to outlive the dialog.
    const Clock& m_clock;
    bool m_gmailConnected;
    bool m_circle;
    QLabel* m_heading = nullptr;
    QLabel* m_nameCaption = nullptr;
    QLabel* m_radiusCaption = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_save = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_radius = nullptr;
    QWidget* m_alerts = nullptr;
    QVBoxLayout* m_alertsLayout = nullptr;
    QLabel* m_error = nullptr;
    std::optional<Geofence> m_result;
};

} // namespace quorvane
