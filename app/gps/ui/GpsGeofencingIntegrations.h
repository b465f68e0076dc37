#pragma once

// "Geofencing Integrations": the company's backend GPS logins (add, edit, switch, delete, and
// import or sync an already connected login without typing it again) and its trucks' links to
// provider vehicles (link, edit, switch, switch off). Every change goes to the backend's login
// function and link table; the lists are read again afterwards.

#ifndef Q_MOC_RUN
#include "domain/catalogue/FleetRecords.h"
#include "domain/catalogue/GpsRecords.h"
#include "gps/links/GpsFleetLinkRecords.h"
#endif

#include <QDialog>

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QVBoxLayout;

namespace quorvane {

class ProviderContainer;
class ProviderSubscription;

// Add or edit one backend login; closes itself after a successful save.
class GeofenceAccountEditorDialog : public QDialog {
    Q_OBJECT
public:
    GeofenceAccountEditorDialog(ProviderContainer& account, std::optional<GeofenceAccount> login, QWidget* parent = nullptr);
    ~GeofenceAccountEditorDialog() override;
    bool saving() const { return m_saving; }
    void save();

private:
    void providerChanged();
    void retranslate();

    ProviderContainer& m_account;
    std::optional<GeofenceAccount> m_login;
    bool m_saving = false;
    QComboBox* m_provider = nullptr;
    QLineEdit* m_label = nullptr;
    QLineEdit* m_username = nullptr;
    QLineEdit* m_password = nullptr;
    QLabel* m_passwordCaption = nullptr;
    QLabel* m_labelError = nullptr;
    QLabel* m_usernameError = nullptr;
    QLabel* m_passwordError = nullptr;
    QCheckBox* m_active = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_save = nullptr;
};

// Link a truck to a provider vehicle of a backend login, or edit a link; closes after a save.
class TruckGpsLinkEditorDialog : public QDialog {
    Q_OBJECT
public:
    TruckGpsLinkEditorDialog(ProviderContainer& account, std::optional<GpsTruckProviderLink> link, QList<GeofenceAccount> logins,
        QList<Truck> trucks, QWidget* parent = nullptr);
    bool saving() const { return m_saving; }
    void save();

private:
    void loadVehicles();

    ProviderContainer& m_account;
    std::optional<GpsTruckProviderLink> m_link;
    QList<ProviderVehicleOption> m_options;
    int m_loadGeneration = 0;
    bool m_saving = false;
    QComboBox* m_truck = nullptr;
    QComboBox* m_login = nullptr;
    QComboBox* m_vehicle = nullptr;
    QLabel* m_vehicleState = nullptr;
    QLabel* m_error = nullptr;
    QCheckBox* m_active = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_cancel = nullptr;
    std::optional<QString> m_wantedVehicle;
};

class GeofencingIntegrationsDialog : public QDialog {
    Q_OBJECT
public:
    explicit GeofencingIntegrationsDialog(ProviderContainer& account, QWidget* parent = nullptr);
    ~GeofencingIntegrationsDialog() override;

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    void rebuildAccounts();
    void rebuildLinks();
    void syncLogin(GpsAccount login, std::optional<QString> matchId);

    ProviderContainer& m_account;
    QTabWidget* m_tabs = nullptr;
    QVBoxLayout* m_accountsColumn = nullptr;
    QVBoxLayout* m_linksColumn = nullptr;
    std::unique_ptr<ProviderSubscription> m_accountsHold;
    std::unique_ptr<ProviderSubscription> m_linksHold;
    bool m_rebuildQueued = false;
};

QCoro::Task<void> showGeofencingIntegrationsDialog(QWidget* context, ProviderContainer& account);

} // namespace quorvane
