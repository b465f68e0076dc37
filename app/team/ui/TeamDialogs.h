#pragma once

// The dialogs of the wide team layout: an alert confirmation, the invitation form and the dialog
// that shows a new invitation's code. Each is awaited without a nested event loop.

#include <QDialog>
#include <QString>

#include <optional>
#include <utility>

#include <qcoro/qcorotask.h>

class QLineEdit;

namespace quorvane {

// Title, message, "Cancel" and a filled confirm button in the error colour; true only for the
// confirm button.
QCoro::Task<bool> askAlertConfirmation(QWidget* context, QString title, QString message, QString confirmLabel);

// "Invite Team Member": an e-mail address and the role "member" (the default) or "admin". Send
// does nothing while the trimmed address is empty or has no "@".
class InviteMemberDialog : public QDialog {
    Q_OBJECT
public:
    explicit InviteMemberDialog(QWidget* parent = nullptr);
    // The pair once sent, none before.
    const std::optional<std::pair<QString, QString>>& result() const { return m_result; }
    void send();

private:
    void showRole();
    QLineEdit* m_email;
    QString m_role = QStringLiteral("member");
    std::optional<std::pair<QString, QString>> m_result;
};

QCoro::Task<std::optional<std::pair<QString, QString>>> askInviteTeamMember(QWidget* context);

// "Invitation Sent" with the address as typed and the code with its copy button.
QCoro::Task<void> showInvitationSentDialog(QWidget* context, QString code, QString email);

} // namespace quorvane
