/*
 * Answers the requests of the share tracking dialog from one account's provider container, for one
 * vehicle. Creating a link takes the longest path: the live GPS state yields the account, the
 * repository finds the backend link for it, and the sessions controller stores the result. Most
 * other calls pass straight to the repository, the controller or the Gmail service. The services
 * hold the container by reference, so it must outlive them and any task still running.
 */
#include "gps/sharing/ui/ShareTrackingDialog.h"

#include "gps/sharing/ui/ShareTrackingDialogParts.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/Clock.h"
#include "core/runtime/FutureProvider.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/ProgressIndicators.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "gps/live/GpsLiveController.h"
#include "gps/live/GpsLiveProviders.h"
#include "gps/sharing/SharedTrackingProviders.h"
#include "gps/sharing/ui/SharedTrackingLinkSettingsDialog.h"
#include "settings/api/GmailProviders.h"
#include "settings/api/GmailService.h"
#include "core/backend/BackendErrorClassification.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDebug>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFontDatabase>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <typeinfo>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {

// Most methods are coroutines that take their arguments by value, so the arguments live in the
// coroutine frame across each wait. The object is reached through this, so it has to stay alive
// until its tasks have finished.
class AccountShareTrackingServices final : public ShareTrackingServices {
public:
    AccountShareTrackingServices(ProviderContainer& account, GpsVehicle vehicle) : m_account(account), m_vehicle(std::move(vehicle)) {}

    QCoro::Task<std::optional<VehicleWorkOrderMatch>> vehicleMatch() override
    {
        // Kept alive while the dialog waits for it.
        const auto subscription = m_account.listen(gpsVehicleWorkOrderMatchProvider(m_vehicle), [] {});
        auto reading = readFuture(m_account, gpsVehicleWorkOrderMatchProvider(m_vehicle));
        co_return co_await std::move(reading);
    }
    QCoro::Task<std::optional<SharingEmailConnection>> emailConnection() override
    {
        auto loading = m_account.read(gmailServiceProvider).loadActiveConnection();
        const std::optional<GmailConnection> connection = co_await std::move(loading);
        // No stored connection gives no value, which the dialog can tell apart from a connection
        // that exists with isConnected false.
        if (!connection)
            co_return std::nullopt;
        co_return SharingEmailConnection{connection->isConnected, connection->email};
    }
    QCoro::Task<QList<SharedTrackingSession>> vehicleLinks() override
    {
        auto reading = repository()->fetchActiveSessionsForVehicle(m_vehicle.id);
        co_return co_await std::move(reading);
    }
    QCoro::Task<QList<SharedTrackingDocumentChoice>> documentChoices(QString workOrderId) override
    {
        auto reading = repository()->fetchDocumentChoices(std::move(workOrderId));
        co_return co_await std::move(reading);
    }
    // There are two ways to fail. A refusal while resolving the GPS account leaves the task as an
    // exception, while a creation that yields no session returns no value and puts the reason in
    // failure. That pointer must not be null; being shared, it stays valid for the caller and the
    // coroutine alike.
    QCoro::Task<std::optional<SharedTrackingSession>> create(NewSharedTrackingLink share, std::optional<QString> truckId,
        std::shared_ptr<std::optional<QString>> failure) override
    {
        const GpsLiveController& live = m_account.read(gpsLiveControllerProvider);
        // Null while the live controller has no value. It is then passed on as an unknown account
        // list, which is refused as unavailable, unlike a known list without the account.
        const GpsLiveState* state = live.state().valueOrNull();
        // Kept as a copy made before the first wait, so neither the state pointer nor the live
        // list is used after the coroutine resumes.
        const GpsAccount account = resolveShareGpsAccount(share.vehicle,
            state ? std::optional<QList<GpsAccount>>(state->enabledAccounts) : std::nullopt);
        auto resolving = repository()->fetchGpsLinkCandidates(account, truckId, share.vehicle);
        share.link = co_await std::move(resolving);
        // An identity that came with the share is kept; only a missing one is filled from the link
        // just found. This has to happen before share is moved into the controller.
        if (!share.vehicleIdentityId)
            share.vehicleIdentityId = share.link.vehicleIdentityId;
        SharedTrackingSessionsController& controller = m_account.read(sharedTrackingSessionsControllerProvider);
        auto creating = controller.create(std::move(share));
        std::optional<SharedTrackingSession> created = co_await std::move(creating);
        // The controller's last error is read only when no session came back, so on success
        // failure is left untouched.
        if (!created)
            *failure = controller.state().lastError;
        co_return created;
    }
    QCoro::Task<bool> stop(QString sessionId) override
    {
        auto stopping = m_account.read(sharedTrackingSessionsControllerProvider).stop(std::move(sessionId));
        co_return co_await std::move(stopping);
    }
    // Goes directly to the repository, whereas create and stop go through the sessions controller.
    QCoro::Task<void> hideDocuments(QString sessionId) override
    {
        auto hiding = repository()->hideDocuments(std::move(sessionId));
        co_await std::move(hiding);
    }
    QCoro::Task<void> updateRecipient(QString sessionId, QString email, SharedTrackingRecipientEmailSource source) override
    {
        auto storing = repository()->updateRecipient(std::move(sessionId), std::move(email), source);
        co_await std::move(storing);
    }
    QCoro::Task<bool> sendEmail(QString address, SharedTrackingSession session, QString workOrderNumber, QString recipientName,
        Language language) override
    {
        // The session is passed without a move because session.vehicleName is read in the same
        // call, and the order in which arguments are evaluated is not fixed.
        auto sending = sendTrackingShareEmail(m_account.read(gmailServiceProvider), repository(),
            m_account.read(sharedTrackingPageSettingsProvider).pageAddress, std::move(address), session, std::move(workOrderNumber),
            session.vehicleName, std::move(recipientName), language);
        co_return co_await std::move(sending);
    }
    QString publicUrl(const SharedTrackingSession& session, Language language) const override
    {
        // Uses the same page address setting as sendEmail, so a copied link and an e-mailed one
        // lead to the same page.
        return sharedTrackingPublicUrl(m_account.read(sharedTrackingPageSettingsProvider).pageAddress, session, language);
    }
    std::shared_ptr<SharedTrackingRepository> linkSettingsStore() override { return repository(); }
    // Time comes from the container's clock, not the system's, so whoever supplies that clock
    // controls what the dialog sees as now.
    Instant now() const override { return m_account.clock().now(); }

private:
    // Read from the container at each use and not stored as a member, so the provider decides
    // which repository is current.
    std::shared_ptr<BackendSharedTrackingRepository> repository() const { return m_account.read(sharedTrackingRepositoryProvider); }

    ProviderContainer& m_account;
    GpsVehicle m_vehicle;
};

} // namespace

// The vehicle is moved into the services, but the account is only referenced: the caller must keep
// the container alive for as long as the returned pointer is held.
std::shared_ptr<ShareTrackingServices> accountShareTrackingServices(ProviderContainer& account, GpsVehicle vehicle)
{
    return std::make_shared<AccountShareTrackingServices>(account, std::move(vehicle));
}

} // namespace quorvane
