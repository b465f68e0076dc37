#pragma once

// "/onboarding": holds a signed-in user until the backend confirms a company membership, and
// offers a user without one to join with an invitation code or to create a company from its EU
// VAT number (checked against VIES, created pending verification, evidence to the audit trail).

#include "core/runtime/AsyncGuard.h"
#include "partners/api/VatCheckResult.h"
#include "team/logic/CompanyAccessGate.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;

namespace quorvane {

class BusyButton;
class CompactPageScaffold;
class ErrorBanner;
class OnboardingChoiceCard;

struct OnboardingPorts {
    std::function<QCoro::Task<bool>()> hasCompanyMembership;
    // Invalidates the membership and reloads the account state (the profile).
    std::function<QCoro::Task<void>()> refreshAccount;
    // The VIES check: a valid result, or a VatCheckException / VatServiceBusyException.
    std::function<QCoro::Task<VatCheckResult>(QString countryCode, QString number)> checkVat;
    // The new company's id.
    std::function<QCoro::Task<QString>(QString address, QString name, QString vat)> createCompanyFromVat;
    // Started without waiting; its failures are its own.
    std::function<void(VatCheckResult result, QString companyId)> recordVatEvidence;
    // Stores the new owner's company profile from the details VIES confirmed, once the account is
    // open. Its failure leaves the company created; Settings then asks for the number again.
    std::function<QCoro::Task<void>(VatCheckResult verified, QString vat, QString name, QString address)> storeCompanyProfile;
    std::function<void(QString location)> navigate;
    std::function<void()> signOut;
};

class OnboardingScreen : public QWidget {
    Q_OBJECT
public:
    OnboardingScreen(OnboardingPorts ports, std::optional<QString> inviteCode, QWidget* parent = nullptr);

    CompanyAccessGate& gate() { return *m_gate; }
    bool showsManualCompanyFields() const { return m_showManualFields; }
    bool isCreatingCompany() const { return m_creating; }

    void openAcceptInvitation();
    void validateAndCreateCompany();

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildChecking();
    QWidget* buildFailed();
    QWidget* buildChoice();
    void retranslate();
    void showState();
    void arrangeCards();
    void setCreating(bool creating);
    QCoro::Task<void> runCreate();

    OnboardingPorts m_ports;
    CompanyAccessGate* m_gate;
    CompactPageScaffold* m_frame;
    QPushButton* m_signOut;
    QStackedWidget* m_stack;
    QLabel* m_checkingTitle;
    QLabel* m_checkingNote;
    QLabel* m_failedTitle;
    QLabel* m_failedMessage;
    QPushButton* m_tryAgain;
    QLabel* m_heading;
    QLabel* m_intro;
    QWidget* m_cards = nullptr;
    OnboardingChoiceCard* m_joinCard;
    OnboardingChoiceCard* m_createCard;
    QLineEdit* m_code;
    QPushButton* m_join;
    QLineEdit* m_vat;
    QWidget* m_manualFields;
    QLineEdit* m_companyName;
    QLineEdit* m_address;
    QLabel* m_viesNote;
    BusyButton* m_create;
    ErrorBanner* m_banner;
    bool m_showManualFields = false;
    bool m_creating = false;
    bool m_wide = true;
    AsyncGuard m_guard;
};

} // namespace quorvane
