#pragma once

// "Geofencing Integrations": the company's backend GPS logins (add, edit, switch, delete, and
// import or sync an already connected login without typing it again) and its trucks' links to
// provider vehicles (link, edit, switch, switch off). Every change goes to the backend's login
// function and link table; the lists are read again afterwards.

#ifndef Q_MOC_RUN
#include "domain/catalogue/GpsRecords.h"
#endif

#include <QDialog>

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class QTabWidget;
class QVBoxLayout;

namespace quorvane {

class ProviderContainer;
class ProviderSubscription;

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
