#pragma once

// The form state of a geofence's "Edit Geofence" dialog: its name, radius (circles only) and
// alert settings, the one error line, and the checks "Save" runs in order.

#include "core/runtime/Clock.h"
#include "core/runtime/TextPair.h"
#include "domain/catalogue/GpsRecords.h"

#include <QList>
#include <QString>

#include <optional>

namespace quorvane {

inline constexpr TextPair kGeofenceNameRequired{"Geofence name is required", "Името на геозоната е задължително"};
inline constexpr TextPair kGeofenceRadiusInvalid{"Radius must be a valid number greater than zero",
    "Радиусът трябва да е валидно число, по-голямо от нула"};
inline constexpr TextPair kGeofenceGmailRequired{"Connect Gmail before enabling geofence email alerts",
    "Свържете Gmail преди да включите имейл известия за геозони"};

class GeofenceAlertForm {
public:
    GeofenceAlertForm(Geofence geofence, bool gmailConnected, std::optional<QString> senderUserId);

    QString nameText;
    QString radiusText;
    bool pushNotification() const { return m_push; }
    bool emailNotification() const { return m_email; }
    const QList<QString>& recipients() const { return m_recipients; }
    const std::optional<TextPair>& errorMessage() const { return m_error; }

    // Each clears the error line.
    void setPushNotification(bool on);
    void setEmailNotification(bool on);
    void setRecipients(QList<QString> recipients);
    // The recipient editor's own input errors.
    void setError(TextPair message);

    // The updated geofence, or none with the first failing check's message set.
    std::optional<Geofence> save(const Clock& clock);

private:
    Geofence m_geofence;
    bool m_gmailConnected = false;
    std::optional<QString> m_sender;
    GeofenceAlertSettings m_stored;
    bool m_push = true;
    bool m_email = false;
    QList<QString> m_recipients;
    std::optional<TextPair> m_error;
};

} // namespace quorvane
