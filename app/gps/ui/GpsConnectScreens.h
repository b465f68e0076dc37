#pragma once

// The pages and the dialog on which provider accounts are connected: the single-provider sign-in
// screen, the wizard of "/gps/multi-login" that connects several providers one after another,
// and the add-connection dialog. Each shows GpsSignInForm inside the onboarding layout (GpsConnectFrame.h: an
// introduction beside or above the form's card). The GPS pages' menu of the connect pages opens
// the accounts dialog and disconnects all.

#include "core/shell/PageContext.h"
#ifndef Q_MOC_RUN
#include "gps/ui/GpsSignInForm.h"
#endif

#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace quorvane {

class GpsLiveController;
class ProviderContainer;
class ProviderSubscription;

// The connect pages work in the page context's signed-in account and go on through its
// navigation: back to "/gps/dashboard", and the GPS pages' menu (handleGpsPageMenuAction) on their
// frame.

// The single-provider sign-in page; a connected account leads to "/gps/dashboard". `providers`
// (none: `provider` alone) are the ones the form offers, `provider` chosen first.
QWidget* makeGpsSignInScreen(const PageContext& context, GpsProvider provider, bool showBack,
    QList<GpsProvider> providers = {});

// "/gps": "Checking saved GPS connections…" until the live controller (started after the first
// frame) has checked the saved connections; then, with any account, enabled or not, it goes to
// "/gps/dashboard" once, and without one (or when the check failed) it offers the connection of
// RangeGPS, AdvanceGPS and Eurowag with `provider` chosen first.
class GpsEntryScreen : public QWidget {
    Q_OBJECT
public:
    GpsEntryScreen(ProviderContainer& account, const PageContext& context, GpsProvider provider, bool showBack,
        QWidget* parent = nullptr);
    ~GpsEntryScreen() override;

protected:
    void changeEvent(QEvent* event) override;

private:
    void update();

    PageContext m_context;
    GpsProvider m_provider;
    bool m_showBack = false;
    GpsLiveController* m_controller = nullptr;
    std::unique_ptr<ProviderSubscription> m_controllerHold;
    std::unique_ptr<ProviderSubscription> m_stateHold;
    QVBoxLayout* m_column = nullptr;
    QWidget* m_checking = nullptr;
    QLabel* m_checkingText = nullptr;
    QWidget* m_flow = nullptr;
    bool m_forwardScheduled = false;
};

// "/gps/multi-login": the providers named by `providerLabels` (display names, in declared order),
// the single sign-in screen when fewer than two are named.
class GpsConnectionWizardScreen : public QWidget {
    Q_OBJECT
public:
    GpsConnectionWizardScreen(const PageContext& context, QStringList providerLabels, QWidget* parent = nullptr);

    const QList<GpsAccount>& connected() const { return m_connected; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    void setSuccessTexts();

    PageContext m_context;
    QList<GpsProvider> m_selected;
    QList<GpsAccount> m_connected;
    QVBoxLayout* m_column = nullptr;
    QWidget* m_page = nullptr;
    // The lines of the accounts connected so far, inside m_page once there is one.
    QPointer<QWidget> m_success;
};

// The add-connection dialog over `dependencies`: the account connected, none when closed.
QCoro::Task<std::optional<GpsAccount>> showAddGpsConnectionDialog(QWidget* context, ProviderContainer& account);

// The bulk import of the live vehicles: the number of trucks created, none when closed before
// importing.
QCoro::Task<std::optional<int>> showImportToFleetDialog(QWidget* context, ProviderContainer& account);

// The GPS pages' overflow-menu values of the connect pages: "accounts" opens the accounts dialog
// (with enable/disable; "Add GPS" opens the add-connection dialog), "review" the GPS-to-Fleet match
// review, "import" the bulk import of the live vehicles, "logout" disconnects all; the account
// actions go to "/gps" when nothing is left.
void handleGpsPageMenuAction(QWidget* page, const QString& value, ProviderContainer& account,
    std::function<void(const QString& location)> go);

} // namespace quorvane
