#pragma once

// "Share Location": a dispatcher creates a public tracking link of one GPS vehicle, optionally tied
// to one of its running work orders, chooses what the customer sees and how long the link lives,
// and hands the link over (copy, share, or e-mail from their Gmail). The vehicle's links still in
// force are listed, each with its settings, copy, documents-off and stop actions.

#ifndef Q_MOC_RUN
#include "core/runtime/Instant.h"
#include "gps/sharing/SharedTrackingShares.h"
#include "gps/sharing/ui/SharingOptionsPanel.h"
#include "work_orders/api/ShareLocationContext.h"
#endif

#include <QDialog>
#include <QPointer>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>

class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace quorvane {

class ProviderContainer;

// What the dialog reads and changes, given the vehicle's account.
class ShareTrackingServices {
public:
    virtual ~ShareTrackingServices() = default;
    virtual QCoro::Task<std::optional<VehicleWorkOrderMatch>> vehicleMatch() = 0;
    virtual QCoro::Task<std::optional<SharingEmailConnection>> emailConnection() = 0;
    // The vehicle's active links, newest first.
    virtual QCoro::Task<QList<SharedTrackingSession>> vehicleLinks() = 0;
    virtual QCoro::Task<QList<SharedTrackingDocumentChoice>> documentChoices(QString workOrderId) = 0;
    // Fills in the vehicle's backend GPS link (throws StateError when there is none to use), then
    // creates. None after a refused creation, with its text in `failure`.
    virtual QCoro::Task<std::optional<SharedTrackingSession>> create(NewSharedTrackingLink share, std::optional<QString> truckId,
        std::shared_ptr<std::optional<QString>> failure) = 0;
    virtual QCoro::Task<bool> stop(QString sessionId) = 0;
    virtual QCoro::Task<void> hideDocuments(QString sessionId) = 0;
    virtual QCoro::Task<void> updateRecipient(QString sessionId, QString email, SharedTrackingRecipientEmailSource source) = 0;
    virtual QCoro::Task<bool> sendEmail(QString address, SharedTrackingSession session, QString workOrderNumber,
        QString recipientName, Language language) = 0;
    virtual QString publicUrl(const SharedTrackingSession& session, Language language) const = 0;
    // The store the link settings dialog saves through.
    virtual std::shared_ptr<SharedTrackingRepository> linkSettingsStore() = 0;
    virtual Instant now() const = 0;
};

// The dialog's form as the user left it.
struct ShareTrackingDialogState {
    ShareExpirationType expirationType = ShareExpirationType::duration;
    std::optional<int> durationHours = 3;
    std::optional<Instant> customExpiry;
    QSet<QString> busyLinks;
    std::optional<QString> selectedWorkOrderId;
    QList<Trip> activeWorkOrders;
    bool attachWorkOrder = false;
    SharedTrackingPreset preset = SharedTrackingPreset::location;
    QList<SharedTrackingDocumentChoice> documentChoices;
    QList<QString> selectedDocumentIds;
    bool documentsLoading = false;
    std::optional<QString> documentsError;
    int documentsGeneration = 0;
    bool teamArrivalAlerts = false;
    bool customerArrivalAlerts = false;
    bool customerArrivalEmail = false;
    bool sendByEmail = false;
    bool shareDocuments = true;
    bool notifyOnDocumentUpload = false;
    std::optional<SharedTrackingRecipientEmailSource> recipientEmailSource;
    bool gmailConnected = false;
    std::optional<QString> gmailAddress;
    bool loadingContext = false;
    std::optional<SharedTrackingSession> createdLink;
    bool creating = false;
    bool sendingEmail = false;
    std::optional<bool> emailResult;
    std::optional<QString> emailedAddress;
    std::optional<QString> workOrderNumber;
    std::optional<QString> errorMessage;

    const Trip* selectedWorkOrder() const;
    // A pending stop with coordinates that is not a custom one, on the attached work order.
    bool arrivalAlertsAvailable() const;
    // "Create Share Link" may run (`recipient` is the field's text).
    bool canCreate(const QString& recipient, const Instant& now) const;
};

class ShareTrackingDialog : public QDialog {
    Q_OBJECT
public:
    ShareTrackingDialog(GpsVehicle vehicle, std::shared_ptr<ShareTrackingServices> services, QWidget* parent = nullptr);
    ~ShareTrackingDialog() override;

    const ShareTrackingDialogState& state() const { return m_state; }
    bool canCreate() const { return m_state.canCreate(recipientText(), m_services->now()); }
    // The created link once "Done" closed the dialog.
    const std::optional<SharedTrackingSession>& result() const { return m_result; }

    void loadContext();
    void loadLinks();
    void createShare();
    void sendShareEmail();
    void stopShare(const SharedTrackingSession& link);
    void hideDocuments(const SharedTrackingSession& link);
    void openLinkSettings(const SharedTrackingSession& link);

protected:
    void changeEvent(QEvent* event) override;
    void reject() override;
    void done(int result) override;

private:
    enum class LinksState { loading, failed, loaded };

    QString recipientText() const;
    QString audienceLabel() const;
    std::optional<QString> validRecipientEmail() const;
    void applyRecipient(bool force);
    void reloadDocuments();
    void choosePreset(SharedTrackingPreset preset);
    void setAttach(bool on);
    void chooseWorkOrder(const QString& id);
    void chooseExpiration(ShareExpirationType type);
    void pickCustomExpiry();
    void copyLink(const QString& text);
    void showMessage(const QString& text);
    void refreshLinks();
    void runLinkAction(const QString& id, const QString& failureLog, std::function<QCoro::Task<bool>()> action,
        std::function<void(bool)> finished);
    void rebuild();
    void replace(QWidget*& slot, QWidget* fresh);
    QWidget* linksSection();
    QWidget* linkActions(const SharedTrackingSession& link, QWidget* parent);
    QWidget* workOrderSection();
    QWidget* expirySection();
    QWidget* audienceSection();
    QWidget* summarySection(QWidget* parent);
    QWidget* errorSection();
    QWidget* createdTop();
    QWidget* createdBottom();

    GpsVehicle m_vehicle;
    std::shared_ptr<ShareTrackingServices> m_services;
    ShareTrackingDialogState m_state;
    std::optional<SharedTrackingSession> m_result;
    LinksState m_linksState = LinksState::loading;
    QList<SharedTrackingSession> m_links;
    int m_linksGeneration = 0;
    bool m_restyling = false;
    bool m_closed = false;

    QWidget* m_form = nullptr;
    QWidget* m_created = nullptr;
    QWidget* m_links_ = nullptr;
    QWidget* m_presets = nullptr;
    QWidget* m_workOrder = nullptr;
    QWidget* m_recipientBlock = nullptr;
    QLineEdit* m_recipient = nullptr;
    QWidget* m_recipientInvalid = nullptr;
    QWidget* m_gmail = nullptr;
    QWidget* m_expiry = nullptr;
    QLineEdit* m_audienceName = nullptr;
    QWidget* m_audience = nullptr;
    QWidget* m_summary = nullptr;
    QWidget* m_error = nullptr;
    QWidget* m_createdTop = nullptr;
    QWidget* m_emailBlock = nullptr;
    QLineEdit* m_emailRecipient = nullptr;
    QWidget* m_createdBottom = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_create = nullptr;
    QPushButton* m_done = nullptr;
};

// The dialog's services over the account: the vehicle's work-order match, the user's Gmail, the
// company's tracking links, the live accounts and the publisher.
std::shared_ptr<ShareTrackingServices> accountShareTrackingServices(ProviderContainer& account, GpsVehicle vehicle);

// Shows "Share Location" for `vehicle` over the account; the created link after "Done", else none.
QCoro::Task<std::optional<SharedTrackingSession>> showShareTrackingDialog(QWidget* context, ProviderContainer& account,
    GpsVehicle vehicle);
QCoro::Task<std::optional<SharedTrackingSession>> showShareTrackingDialog(QWidget* context, GpsVehicle vehicle,
    std::shared_ptr<ShareTrackingServices> services);

} // namespace quorvane
