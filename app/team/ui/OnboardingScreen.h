#pragma once

// "/onboarding": holds a signed-in user until the backend confirms a company membership, and
// offers a user without one to join with an invitation code or to create a company from its EU
// VAT number (checked against VIES, created pending verification, evidence to the audit trail).

#include "core/runtime/AsyncGuard.h"
#include "partners/api/VatCheckResult.h"
#include "team/logic/CompanyAccessGate.h"

#include <QString>
#include <QWidget>

#include <memory>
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

// What the onboarding screen does beyond itself: the account's membership and the company's
// creation, the VIES check, the evidence, the new owner's profile, and where it goes next.
class OnboardingPorts {
public:
    virtual ~OnboardingPorts() = default;
    virtual QCoro::Task<bool> hasCompanyMembership() = 0;
    // Invalidates the membership and reloads the account state (the profile).
    virtual QCoro::Task<void> refreshAccount() = 0;
    // The VIES check: a valid result, or a VatCheckException / VatServiceBusyException.
    virtual QCoro::Task<VatCheckResult> checkVat(QString countryCode, QString number) = 0;
    // The new company's id.
    virtual QCoro::Task<QString> createCompanyFromVat(QString address, QString name, QString vat) = 0;
    // Started without waiting; its failures are its own.
    virtual void recordVatEvidence(VatCheckResult result, QString companyId) = 0;
    // Stores the new owner's company profile from the details VIES confirmed, once the account is
    // open. Its failure leaves the company created; Settings then asks for the number again.
    virtual QCoro::Task<void> storeCompanyProfile(VatCheckResult verified, QString vat, QString name, QString address) = 0;
    virtual void navigate(QString location) = 0;
    virtual void signOut() = 0;
};

class OnboardingScreen : public QWidget {
    Q_OBJECT
public:
    OnboardingScreen(std::unique_ptr<OnboardingPorts> ports, std::optional<QString> inviteCode, QWidget* parent = nullptr);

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

    std::unique_ptr<OnboardingPorts> m_ports;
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
