#pragma once

// "Driver App Account" of one worker: the company's driver-app switch (owners and admins), and,
// while it is on, the worker's link state with the invitation, the sign-in link and the removal
// of access. The server decides every request; the card shows its own state afterwards.

#ifndef Q_MOC_RUN
#include "core/shell/PageContext.h"
#include "domain/workers/Worker.h"
#endif

#include <QFrame>

#include <memory>

#include <qcoro/qcorotask.h>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace quorvane {

class ProviderSubscription;

// The field's check, run when an invitation is sent: none when the address is usable.
std::optional<TextPair> driverInviteEmailError(const QString& text);

class DriverAppAccountCard : public QFrame {
    Q_OBJECT
public:
    DriverAppAccountCard(PageContext context, Worker worker, QWidget* parent = nullptr);
    ~DriverAppAccountCard() override;

    QCoro::Task<void> sendInvitation();
    QCoro::Task<void> removeAccess();
    QCoro::Task<void> changeSwitch(bool enabled);

private:
    void takeStateFrom(const Worker& worker);
    void refresh();

    PageContext m_context;
    Worker m_worker;
    bool m_linked = false;
    std::optional<QString> m_invitedEmail;
    std::optional<Instant> m_inviteExpiresAt;
    bool m_sending = false;
    bool m_removing = false;
    bool m_updatingSetting = false;
    std::unique_ptr<ProviderSubscription> m_memberSubscription;

    QProgressBar* m_progress;
    QWidget* m_body;
    QCheckBox* m_switch;
    QLabel* m_offNote;
    QWidget* m_onBox;
    QLabel* m_status;
    QLabel* m_statusDetail;
    QLineEdit* m_email;
    QLabel* m_emailError;
    QPushButton* m_invite;
    QPushButton* m_signInLink;
    QPushButton* m_remove;
};

} // namespace quorvane
