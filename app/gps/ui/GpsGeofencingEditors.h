#pragma once

// The editors of the geofencing integrations: one backend GPS login, and one truck's link to a
// provider vehicle of such a login.

#ifndef Q_MOC_RUN
#include "domain/catalogue/FleetRecords.h"
#include "domain/catalogue/GpsRecords.h"
#include "gps/links/GpsFleetLinkRecords.h"
#endif

#include <QDialog>
#include <QList>
#include <QString>

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quorvane {

class ProviderContainer;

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

} // namespace quorvane
