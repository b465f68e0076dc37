/*
 * Checks the editor's notification settings before a save and syncs the arrival geofences after
 * it. Both checks fold the section, read the settings and the truck, and hand over to one shared
 * channel check whose answer says whether the save may go on. They part over a missing truck or
 * GPS link: the arrival check lets the save pass, the predicted-arrival check refuses it. Settings
 * are written back only when the channel check succeeds.
 */
#include "work_orders/editor/ArrivalNotificationCheck.h"

#include "core/shell/CommonTexts.h"
#include "work_orders/api/WorkOrderArrivalGeofences.h"
#include "work_orders/editor/TripEditorForm.h"
#include "work_orders/views/WorkOrderSharedTexts.h"

#include <QRegularExpression>

namespace quorvane {

namespace {

// The e-mail part both checks share, from the channel check on: without e-mail the sender goes;
// with it the recipients are cleaned and the signed-in user's connected Gmail becomes the sender
// (the trips trigger takes only the caller as the sender). `refuse` opens the section and says why.
template <typename Settings, typename Field>
QCoro::Task<bool> checkNotificationChannels(ProviderContainer& container, const Field& field, Settings settings, bool otherChannel,
    QString signedInUserId, ArrivalNotificationCheckHooks hooks, std::function<void(const TextPair&)> refuse)
{
    // The other channel is push for arrivals and the in-app notification for predicted arrival
    // times.
    if (!otherChannel && !settings.emailNotification) {
        refuse(kChooseArrivalChannel);
        co_return false;
    }
    // The recipients are neither checked nor cleaned on this path, so a malformed one does not
    // block a save that sends no e-mail.
    if (!settings.emailNotification) {
        settings.emailSenderUserId.reset();
        container.set(field, settings);
        co_return true;
    }
    // No value and an empty list mean different things: "x@y" gives no value and the
    // invalid-address text, while a list of blanks gives an empty list and the text asking for a
    // recipient.
    const std::optional<QList<QString>> recipients = cleanNotificationRecipients(settings.notifyEmails);
    if (!recipients) {
        refuse(commonTexts::emailInvalid);
        co_return false;
    }
    if (recipients->isEmpty()) {
        refuse(commonTexts::geofenceRecipientRequired);
        co_return false;
    }
    // Without a signed-in user the Gmail hook is not asked at all, and the refusal below follows.
    if (!signedInUserId.isEmpty() && co_await hooks.gmailConnected()) {
        // `settings` is this coroutine's own copy; the field itself changes only through the `set`
        // below, so a refusal leaves it as it was.
        settings.notifyEmails = *recipients;
        settings.emailSenderUserId = signedInUserId;
        container.set(field, settings);
        co_return true;
    }
    refuse(kConnectGmailForArrivals);
    co_return false;
}

} // namespace

QCoro::Task<void> syncArrivalGeofencesAfterSave(ProviderContainer& account, Trip saved, Language language,
    std::function<void(const QString&)> show)
{
    // The shared pointer keeps the geofence object alive while the sync waits.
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
    // The message stays empty after an ordinary sync, and `show` may be an empty function.
    if (!message.isEmpty() && show)
        show(message);
}

QCoro::Task<bool> prepareArrivalNotificationSettingsForSave(ProviderContainer& container, QString signedInUserId,
    Language language, ArrivalNotificationCheckHooks hooks)
{
    // Folded before anything is checked, so the section ends up open only after a refusal.
    toggleEditorSection(container, false);
    const TripArrivalGeofenceSettings settings = container.read(editorArrivalNotificationsProvider);
    if (!settings.enabled)
        co_return true;
    // A typed plate has no GPS link to check.
    const std::optional<Truck> truck = container.read(editorTruckProvider);
    if (!truck)
        co_return true;
    // Without an active link the save goes on unchecked, even with no channel chosen or with bad
    // recipients.
    if (!co_await hooks.hasActiveTruckProviderLink(*truck))
        co_return true;
    // Captures by reference, which holds because the parameters live in this coroutine's frame and
    // the check using them is awaited before the frame ends.
    const auto refuse = [&](const TextPair& text) {
        toggleEditorSection(container, true);
        hooks.showError(text.pick(language));
    };
    // `hooks` is copied, not moved, because `refuse` still calls showError on this one.
    QCoro::Task<bool> checking = checkNotificationChannels(container, editorArrivalNotificationsProvider, settings,
        settings.pushNotification, std::move(signedInUserId), hooks, refuse);
    co_return co_await std::move(checking);
}

std::optional<QList<QString>> cleanNotificationRecipients(const QList<QString>& recipients)
{
    // Asks for one "@" with text on both sides, a dot in the part after it and no blanks anywhere.
    static const QRegularExpression email(QStringLiteral(R"(^[^\s@]+@[^\s@]+\.[^\s@]+$)"));
    QList<QString> cleaned;
    for (const QString& entry : recipients) {
        // Normalised before the duplicate test, so entries that differ only in letter case or
        // outer blanks count as one.
        const QString address = entry.trimmed().toLower();
        if (address.isEmpty())
            continue;
        // One malformed entry rejects the whole list; it is not skipped as an empty one is.
        if (!email.match(address).hasMatch())
            return std::nullopt;
        if (!cleaned.contains(address))
            cleaned.append(address);
    }
    return cleaned;
}

QCoro::Task<bool> validatePredictiveEtaSettings(ProviderContainer& container, QString signedInUserId, Language language,
    ArrivalNotificationCheckHooks hooks)
{
    toggleEditorSection(container, false);
    const TripPredictiveEtaSettings settings = container.read(editorPredictiveEtaProvider);
    if (!settings.enabled)
        co_return true;
    const auto refuse = [&](const TextPair& text) {
        toggleEditorSection(container, true);
        hooks.showError(text.pick(language));
    };
    const std::optional<Truck> truck = container.read(editorTruckProvider);
    // These notifications cannot be left on without a truck, so this is a refusal and not a pass
    // as in the arrival check.
    if (!truck) {
        refuse(workOrderSharedTexts::assignFleetTruckForEta);
        co_return false;
    }
    if (!co_await hooks.hasActiveTruckProviderLink(*truck)) {
        refuse(kTruckNeedsGpsLinkForEta);
        co_return false;
    }
    QCoro::Task<bool> checking = checkNotificationChannels(container, editorPredictiveEtaProvider, settings,
        settings.inAppNotification, std::move(signedInUserId), hooks, refuse);
    co_return co_await std::move(checking);
}

} // namespace quorvane
