#pragma once

#include "core/runtime/TextPair.h"
#include "core/shell/PageContext.h"

#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QProgressBar;

namespace quorvane {

class LabeledField;

// "/login", with the trimmed invitation code as "inviteCode" when there is one.
QString loginLocation(const std::optional<QString>& inviteCode);

// A new account: names, e-mail and password twice; the names travel as user metadata.
class RegisterPage : public QWidget {
    Q_OBJECT
public:
    RegisterPage(PageContext context, std::optional<QString> inviteCode, QWidget* parent = nullptr);

    // Signs up when password and confirmation are equal; nothing is trimmed.
    void submit();

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void refreshState();

    PageContext m_context;
    std::optional<QString> m_inviteCode;
    // Set by this page's own submit: an outcome left in the shared sign-in state by the sign-in
    // page is not this page's to show.
    bool m_attempted = false;
    QLabel* m_heading;
    QLabel* m_inviteNote;
    LabeledField* m_firstNameField;
    LabeledField* m_lastNameField;
    LabeledField* m_emailField;
    LabeledField* m_passwordField;
    LabeledField* m_confirmField;
    QLineEdit* m_firstName;
    QLineEdit* m_lastName;
    QLineEdit* m_email;
    QLineEdit* m_password;
    QLineEdit* m_confirm;
    QLabel* m_mismatch;
    QLabel* m_error;
    QLabel* m_success;
    QPushButton* m_create;
    QPushButton* m_goToLogin;
    QProgressBar* m_progress;
    QPushButton* m_loginLink;
};

} // namespace quorvane
