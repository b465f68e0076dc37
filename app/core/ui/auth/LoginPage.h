#pragma once

#include "core/shell/AppTheme.h"
#include "core/shell/PageContext.h"
#include "core/ui/PreparedMaterialIcons.h"

#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace quorvane {

class AuthStatusPanel;
class BusyButton;
class LabeledField;
class PasswordField;

// The location after a sign-in: the invitation with the trimmed code as "code", else
// "/onboarding".
QString locationAfterSignIn(const std::optional<QString>& inviteCode);
// "/register", with the trimmed invitation code as "inviteCode" when there is one.
QString registrationLocation(const std::optional<QString>& inviteCode);

// The icons the sign-in screen shows as it opens in the theme of `brightness`, to be drawn
// beforehand.
std::vector<MaterialIconRequest> signInScreenIcons(ThemeBrightness brightness);

// E-mail and password sign-in with the links to the password reset and to registration, and the
// language and theme menus.
class LoginPage : public QWidget {
    Q_OBJECT
public:
    LoginPage(PageContext context, std::optional<QString> inviteCode, QWidget* parent = nullptr);

    // Validates, then signs in with the trimmed address and the password as typed.
    void submit();

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void refreshState();
    bool validate();
    void chooseLocale(const QString& code);
    void chooseTheme(int mode);

    PageContext m_context;
    std::optional<QString> m_inviteCode;
    int m_lastKind = -1;
    // Set by this page's own submit: the shared sign-in state may still carry the outcome of an
    // attempt made on another page, which is not this page's to show.
    bool m_attempted = false;
    // The field errors follow the language, so the page remembers that it validated.
    bool m_validated = false;

    QToolButton* m_languageMenu;
    QToolButton* m_themeMenu;
    QLabel* m_heading;
    LabeledField* m_emailField;
    QLineEdit* m_email;
    LabeledField* m_passwordField;
    PasswordField* m_password;
    QPushButton* m_forgot;
    QPushButton* m_register;
    BusyButton* m_signIn;
    AuthStatusPanel* m_panel;
    QPushButton* m_tryAgain;
};

} // namespace quorvane
