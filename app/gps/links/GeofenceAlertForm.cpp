/*
 * Holds the edits of one geofence apart from the geofence itself, and save() checks them and
 * returns an updated copy. The constructor fills the fields from the stored settings or from
 * defaults. A failed check leaves its message as the error and all edits in place, so saving can
 * be tried again.
 */
#include "gps/links/GeofenceAlertForm.h"

#include "core/shell/CommonTexts.h"

namespace quorvane {

GeofenceAlertForm::GeofenceAlertForm(Geofence geofence, bool gmailConnected, std::optional<QString> senderUserId)
    : m_geofence(std::move(geofence)), m_gmailConnected(gmailConnected), m_sender(std::move(senderUserId))
{
    nameText = m_geofence.name;
    // A geofence without a radius starts at 500, shown without decimals.
    radiusText = QString::number(m_geofence.radius.value_or(500.0), 'f', 0);
    if (m_geofence.alertSettings) {
        m_stored = *m_geofence.alertSettings;
    } else {
        m_stored.alertOnEnter = true;
        m_stored.alertOnExit = true;
        m_stored.pushNotification = true;
        m_stored.emailNotification = false;
    }
    m_push = m_stored.pushNotification;
    m_email = m_stored.emailNotification;
    m_recipients = m_stored.notifyEmails;
}

void GeofenceAlertForm::setPushNotification(bool on)
{
    m_push = on;
    m_error.reset();
}

void GeofenceAlertForm::setEmailNotification(bool on)
{
    m_email = on;
    m_error.reset();
}

void GeofenceAlertForm::setRecipients(QList<QString> recipients)
{
    m_recipients = std::move(recipients);
    m_error.reset();
}

void GeofenceAlertForm::setError(TextPair message)
{
    m_error = message;
}

std::optional<Geofence> GeofenceAlertForm::save(const Clock& clock)
{
    const QString name = nameText.trimmed();
    if (name.isEmpty()) {
        m_error = kGeofenceNameRequired;
        return std::nullopt;
    }
    std::optional<double> radius = m_geofence.radius;
    if (m_geofence.type == GeofenceType::circle) {
        bool ok = false;
        // A decimal point only: "12,5" is no number.
        const double value = radiusText.trimmed().toDouble(&ok);
        // Written as a negated comparison so that NaN, for which every comparison is false, is
        // refused too.
        if (!ok || !(value > 0)) {
            m_error = kGeofenceRadiusInvalid;
            return std::nullopt;
        }
        radius = value;
    }
    if (m_email && !m_gmailConnected) {
        m_error = kGeofenceGmailRequired;
        return std::nullopt;
    }
    if (m_email && m_recipients.isEmpty()) {
        m_error = commonTexts::geofenceRecipientRequired;
        return std::nullopt;
    }
    // Starts from the stored settings, so those this form does not edit, such as alertOnEnter and
    // alertOnExit, are carried over.
    GeofenceAlertSettings settings = m_stored;
    settings.pushNotification = m_push;
    settings.emailNotification = m_email;
    // With email off, the sender and recipients are cleared in the result, while the form keeps
    // its own recipients.
    settings.emailSenderUserId = m_email ? m_sender : std::nullopt;
    settings.notifyEmails = m_email ? m_recipients : QList<QString>();
    Geofence updated = m_geofence;
    updated.name = name;
    updated.radius = radius;
    updated.alertSettings = settings;
    updated.updatedAt = clock.now();
    m_error.reset();
    return updated;
}

} // namespace quorvane
