#pragma once

#include "core/runtime/Clock.h"
#include "core/shell/PageContext.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace quorvane {

class BusyButton;
class LabeledField;
class PasswordField;

// Both halves of a password reset: asking for the link (with a resend countdown) and, once the
// link has been opened, setting the new password. The logic is the app-wide
// PasswordRecoveryController; the page shows its state and calls it.
class ResetPasswordPage : public QWidget {
    Q_OBJECT
public:
    enum class View { request, linkSent, newPassword, invalidLink, cleanup, success };

    explicit ResetPasswordPage(PageContext context, QWidget* parent = nullptr);

    View currentView() const { return m_view; }
    int resendCountdown() const { return m_countdown; }

    void sendResetLink();
    void resendResetLink();
    void submitNewPassword();
    void cancelRecovery();
    void retryFinish();

protected:
    void changeEvent(QEvent* event) override;

private:
    // Shows the form's messages; true when the form may be sent.
    bool checkEmail();
    bool checkPasswords();
    void retranslate();
    void refresh();
    void requestLink();
    void startResendCountdown();
    void tick();
    void scheduleTick();

    PageContext m_context;
    View m_view = View::request;
    int m_countdown = 0;
    // Which forms were checked, so that their messages follow a change of language.
    bool m_emailChecked = false;
    bool m_passwordsChecked = false;
    TimerHandle m_timer;

    QStackedWidget* m_views;
    QWidget* m_requestView;
    QWidget* m_sentView;
    QWidget* m_newView;
    QWidget* m_noticeView;

    QLabel* m_requestTitle;
    QLabel* m_requestText;
    LabeledField* m_emailField;
    QLineEdit* m_email;
    QLabel* m_requestError;
    BusyButton* m_send;
    QPushButton* m_requestBack;

    QLabel* m_sentTitle;
    QLabel* m_sentText;
    QLabel* m_sentAddress;
    QPushButton* m_resend;
    QPushButton* m_sentBack;

    QLabel* m_newTitle;
    QLabel* m_newText;
    LabeledField* m_newPasswordField;
    PasswordField* m_newPassword;
    QLabel* m_requirements;
    LabeledField* m_confirmField;
    PasswordField* m_confirm;
    QLabel* m_newError;
    BusyButton* m_update;
    QPushButton* m_newBack;

    QLabel* m_noticeTitle;
    QLabel* m_noticeMessage;
    QPushButton* m_noticeAction;
    QPushButton* m_noticeBack;
};

} // namespace quorvane
