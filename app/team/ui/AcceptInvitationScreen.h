#pragma once

// "/accept-invitation": looks a pending invitation up by its code, shows its company, role and
// expiry, and joins the company. A signed-out visitor is sent to sign in or register with the code
// carried along. Only the server decides whether the signed-in user may accept (the invited
// address, pending, unexpired, no company yet); its refusal is shown with its own text.

#include "core/models/CompanyRecords.h"
#include "core/models/InvitationResults.h"
#include "core/runtime/AsyncGuard.h"
#include "core/runtime/Instant.h"

#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QProgressBar;

namespace quorvane {

class BusyButton;
class CompactPageScaffold;
class ErrorBanner;

// What the invitation screen reads and does beyond itself.
class AcceptInvitationPorts {
public:
    virtual ~AcceptInvitationPorts() = default;
    virtual bool signedIn() = 0;
    virtual QCoro::Task<std::optional<CompanyInvitation>> findInvitation(QString code) = 0;
    virtual QCoro::Task<AcceptInvitationResult> acceptInvitation(QString code) = 0;
    // After a join: the membership, team lists and profile reload.
    virtual void afterJoin() = 0;
    virtual void showMessage(QString text) = 0;
    virtual void navigate(QString location) = 0;
    virtual Instant now() = 0;
};

class AcceptInvitationScreen : public QWidget {
    Q_OBJECT
public:
    AcceptInvitationScreen(std::unique_ptr<AcceptInvitationPorts> ports, std::optional<QString> code, QWidget* parent = nullptr);

    void lookUpInvitationCode();
    void acceptEnteredInvitation();
    // `path` with "inviteCode" set to the field's code, or unchanged when the field is empty.
    QString withInviteCodeQuery(const QString& path) const;

    const std::optional<CompanyInvitation>& invitation() const { return m_invitation; }
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }
    bool isAccepting() const { return m_accepting; }

protected:
    void changeEvent(QEvent* event) override;

private:
    QCoro::Task<void> runLookUp(QString code);
    QCoro::Task<void> runAccept(QString code);
    void refresh();

    std::unique_ptr<AcceptInvitationPorts> m_ports;
    CompactPageScaffold* m_frame;
    QLabel* m_title;
    QLabel* m_subtitle;
    QLabel* m_codeLabel = nullptr;
    QLineEdit* m_code;
    QToolButton* m_search;
    QProgressBar* m_searching;
    ErrorBanner* m_error;
    QWidget* m_details;
    QLabel* m_detailsTitle;
    QLabel* m_company;
    QLabel* m_role;
    QLabel* m_expires;
    BusyButton* m_accept;
    QWidget* m_signInBox;
    QLabel* m_signInText;
    QPushButton* m_signIn;
    QPushButton* m_register;
    QPushButton* m_backToLogin;
    std::optional<CompanyInvitation> m_invitation;
    std::optional<QString> m_errorMessage;
    bool m_lookingUp = false;
    bool m_accepting = false;
    AsyncGuard m_guard;
};

} // namespace quorvane
