#pragma once

// The dialogs of the wide team layout (an alert confirmation, the invitation form, the dialog that
// shows a new invitation's code) and the bottom sheets of the compact one (the same form and code,
// and a member's actions). Each is awaited without a nested event loop.

#include <QList>
#include <QString>
#include <optional>
#include <utility>
#include <qcoro/qcorotask.h>

class QBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quorvane {

// Title, message, "Cancel" and a filled confirm button in the error colour; true only for the
// confirm button.
QCoro::Task<bool> askAlertConfirmation(QWidget* context, QString title, QString message, QString confirmLabel);

// The trimmed address when it can be sent (not empty, with an "@"); none otherwise.
std::optional<QString> usableInvitationEmail(const QString& typed);

// The form's state shared by the dialog and the sheet: the address field (with a mail icon) and the
// role, "member" (the default) or "admin", chosen with two buttons that name their value.
class InvitationForm : public QObject {
    Q_OBJECT
public:
    // Builds the address field, the role caption, the two role buttons (segments in the dialog,
    // option tiles in the sheet) and the role's description into `layout`; texts follow `context`.
    InvitationForm(QWidget* owner, QWidget* context, QBoxLayout* layout, bool tiles);
    QString role() const { return m_role; }
    // The pair to send, none while the address is not usable.
    std::optional<std::pair<QString, QString>> result() const;
    // The pair to send; while the address is not usable, none, and the field says why until it
    // is changed.
    std::optional<std::pair<QString, QString>> submit();

private:
    void showRole();
    QWidget* m_context;
    QLineEdit* m_email;
    QLabel* m_emailError;
    QList<QPushButton*> m_roles;
    QLabel* m_description;
    QString m_role = QStringLiteral("member");
};

QCoro::Task<std::optional<std::pair<QString, QString>>> askInviteTeamMember(QWidget* context);
QCoro::Task<std::optional<std::pair<QString, QString>>> askInviteTeamMemberSheet(QWidget* context);

// "Invitation Sent" with the address as typed and the code with its copy button: a dialog, or a
// bottom sheet in the compact layout.
QCoro::Task<void> showInvitationSentDialog(QWidget* context, QString code, QString email);
QCoro::Task<void> showInvitationSentSheet(QWidget* context, QString code, QString email);

// The compact layout's actions on a member with `role`: "admin" (promote, for a member), "member"
// (demote, for an admin) or "remove"; none when the sheet is closed.
QCoro::Task<std::optional<QString>> chooseMemberAction(QWidget* context, QString role);

} // namespace quorvane
