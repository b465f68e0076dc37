#pragma once

// The create tab's form of the GPS dashboard's geofence workspace: the centre pin, the optional
// name, the alert channels with the Gmail state and the recipients, the coverage, and what is
// still missing. It keeps nothing: the owner holds the draft, hears the signals and builds the
// form again with the new values.

#ifndef Q_MOC_RUN
#include "core/runtime/TextPair.h"
#include "gps/geofences/GeofenceWorkspace.h"
#endif

#include <QColor>
#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace quorvane {

struct GeofenceCreateFormValues {
    // The GPS vehicles chosen, and the distinct fleet trucks they are linked to.
    int selectedVehicles = 0;
    int matchedVehicles = 0;
    double radius = kDefaultGeofenceRadius;
    bool push = true;
    bool email = false;
    QList<QString> recipients;
    bool gmailConnected = false;
    bool gmailLoading = false;
    std::optional<QString> gmailAddress;
    QString name;
    std::optional<QPair<double, double>> centre;
    std::optional<QString> errorText;
    // Whether the coverage section is opened (it starts closed).
    bool coverageOpen = false;
};

// At least one vehicle chosen and a centre placed.
bool isGeofenceCreateFormReady(const GeofenceCreateFormValues& values);

// "0 vehicles selected", "3 vehicles selected", "3 vehicles selected (2 matched)" and their
// Bulgarian forms.
QString geofenceVehicleCountText(int selected, int matched, Language language);

// A chip of a choice: filled while chosen, outlined else.
QPushButton* geofenceChipButton(const QString& objectName, const QString& text, bool selected, QWidget* parent);
// A wrapped line of text in one colour.
QLabel* geofenceColouredLine(const QString& text, const QString& objectName, const QColor& colour, QWidget* parent);

class GeofenceCreateForm : public QWidget {
    Q_OBJECT
public:
    // Built inside `parent` (its language and theme).
    GeofenceCreateForm(const GeofenceCreateFormValues& values, QWidget* parent);

    const GeofenceCreateFormValues& values() const { return m_values; }
    QLineEdit* nameField() const { return m_name; }

signals:
    void radiusChosen(double meters);
    void pushChanged(bool on);
    void emailChanged(bool on);
    void recipientsChanged(const QList<QString>& recipients);
    void recipientError(const QString& message);
    void removePinRequested();
    void nameEdited(const QString& text);
    void coverageToggled();

private:
    GeofenceCreateFormValues m_values;
    QLineEdit* m_name = nullptr;
};

} // namespace quorvane
