#include "work_orders/editor/ArrivalNotificationCheck.h"

#include "work_orders/api/WorkOrderArrivalGeofences.h"
#include "work_orders/editor/TripEditorForm.h"

#include <QRegularExpression>

namespace quorvane {

QCoro::Task<void> syncArrivalGeofencesAfterSave(ProviderContainer& account, Trip saved, Language language,
    std::function<void(const QString&)> show)
{
    const std::shared_ptr<WorkOrderArrivalGeofences> geofences = account.read(workOrderArrivalGeofencesPoint);
    if (!geofences)
        co_return;
    QString message;
    try {
        QCoro::Task<ArrivalGeofenceSyncResult> syncing = geofences->syncArrivalGeofences(std::move(saved));
        const ArrivalGeofenceSyncResult result = co_await std::move(syncing);
        if (result.removedForMissingGpsLink)
            message = kArrivalGeofencesRemovedForMissingLink.pick(language);
    } catch (const std::exception& error) {
        message = kArrivalGeofenceSyncFailed.pick(language) + QString::fromUtf8(error.what());
    }
    if (!message.isEmpty() && show)
        show(message);
}

QCoro::Task<bool> prepareArrivalNotificationSettingsForSave(ProviderContainer& container, QString signedInUserId,
    Language language, ArrivalNotificationCheckHooks hooks)
{
    toggleEditorSection(container, false);
    const TripArrivalGeofenceSettings settings = container.read(editorArrivalNotificationsProvider);
    if (!settings.enabled)
        co_return true;
    // A typed plate has no GPS link to check.
    const std::optional<Truck> truck = container.read(editorTruckProvider);
    if (!truck)
        co_return true;
    if (!co_await hooks.hasActiveTruckProviderLink(*truck))
        co_return true;
    const auto refuse = [&](const TextPair& text) {
        toggleEditorSection(container, true);
        hooks.showError(text.pick(language));
    };
    if (!settings.pushNotification && !settings.emailNotification) {
        refuse(kChooseArrivalChannel);
        co_return false;
    }
    if (!settings.emailNotification) {
        TripArrivalGeofenceSettings next = settings;
        next.emailSenderUserId.reset();
        container.set(editorArrivalNotificationsProvider, next);
        co_return true;
    }
    static const QRegularExpression email(QStringLiteral(R"(^[^\s@]+@[^\s@]+\.[^\s@]+$)"));
    QList<QString> cleaned;
    for (const QString& entry : settings.notifyEmails) {
        const QString address = entry.trimmed().toLower();
        if (address.isEmpty())
            continue;
        if (!email.match(address).hasMatch()) {
            refuse(kEnterValidEmail);
            co_return false;
        }
        if (!cleaned.contains(address))
            cleaned.append(address);
    }
    if (cleaned.isEmpty()) {
        refuse(kAddRecipientEmail);
        co_return false;
    }
    // The trips trigger takes only the signed-in user as the sender of the e-mails.
    if (!signedInUserId.isEmpty() && co_await hooks.gmailConnected()) {
        TripArrivalGeofenceSettings next = settings;
        next.notifyEmails = cleaned;
        next.emailSenderUserId = signedInUserId;
        container.set(editorArrivalNotificationsProvider, next);
        co_return true;
    }
    refuse(kConnectGmailForArrivals);
    co_return false;
}

} // namespace quorvane
