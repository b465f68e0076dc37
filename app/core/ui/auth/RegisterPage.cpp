/*
 * Builds the sign-up form and keeps it in step with the shared sign-in state behind
 * m_context.auth. The constructor lays out the widgets and wires their signals, then retranslate
 * fills in texts and colours, and refreshState decides which widgets show. submit starts the
 * signUp task and takes no result from it directly: the outcome comes back through
 * authViewChanged, which runs refreshState again and leaves the page once the user is
 * authenticated. An invitation code given at construction is carried along to the login page or to
 * the location after sign-in.
 */
#include "core/ui/auth/RegisterPage.h"

#include "core/auth/AuthErrorMapping.h"
#include "core/runtime/BackgroundTask.h"
#include "core/shell/AppRouter.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/shell/RouteLocation.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/ui/auth/AuthFields.h"
#include "core/ui/auth/AuthScreenPorts.h"
#include "core/ui/auth/AuthWidgets.h"
#include "core/ui/auth/LoginPage.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace quorvane {

namespace {
namespace registerPageTexts {
// English comes first and Bulgarian second in these pairs. They are resolved through AppStrings in
// retranslate, so a change of language needs no new widgets.
constexpr TextPair heading{"Register", "Регистрация"};
constexpr TextPair firstName{"First Name", "Име"};
constexpr TextPair lastName{"Last Name", "Фамилия"};
constexpr TextPair confirmPassword{"Confirm Password", "Потвърди парола"};
constexpr TextPair createAccount{"Create Account", "Създай акаунт"};
constexpr TextPair mismatch{"Passwords do not match", "Паролите не съвпадат"};
constexpr TextPair success{"Account created successfully!\nPlease check your email for confirmation link",
                                  "Акаунтът е създаден успешно!\nМоля, проверете имейла си за линк за потвърждение"};
constexpr TextPair goToLogin{"Go to Login", "Към вход"};
constexpr TextPair haveAccount{"Already have an account? Login", "Вече имате акаунт? Влезте"};
} // namespace registerPageTexts

} // namespace

// A missing code and one made of spaces both give the bare path. For example " ab12 " adds
// inviteCode with the value ab12, while "   " adds no query at all.
QString loginLocation(const std::optional<QString>& inviteCode)
{
    RouteLocation location{QStringLiteral("/login"), {}};
    if (inviteCode && !inviteCode->trimmed().isEmpty())
        location.query.insert(QStringLiteral("inviteCode"), inviteCode->trimmed());
    return location.toString();
}

// Texts are left out here on purpose: retranslate sets them at the end, and it touches nearly all
// the widgets, so it must stay after the last one is created.
RegisterPage::RegisterPage(PageContext context, std::optional<QString> inviteCode, QWidget* parent)
    : QWidget(parent), m_context(context), m_inviteCode(std::move(inviteCode))
{
    setObjectName(QStringLiteral("registerPage"));
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(new AuthTitleBar(this));
    // centeredScrollColumn hands back the layout to fill through this pointer, so it has to run
    // before the first use of column.
    QVBoxLayout* column = nullptr;
    page->addWidget(centeredScrollColumn(this, 400, &column), 1);

    m_heading = new QLabel(this);
    m_heading->setObjectName(QStringLiteral("registerHeading"));
    m_heading->setAlignment(Qt::AlignCenter);
    column->addWidget(m_heading);
    m_inviteNote = plainTextLabel(QString(), this);
    m_inviteNote->setObjectName(QStringLiteral("registerInviteNote"));
    m_inviteNote->setAlignment(Qt::AlignCenter);
    m_inviteNote->setWordWrap(true);
    m_inviteNote->setContentsMargins(0, 12, 0, 0);
    column->addWidget(m_inviteNote);
    column->addSpacing(24);

    // Names the edit and wraps it with its label. The edits are created without a parent and go
    // straight into this helper.
    const auto field = [this](const char* name, QLineEdit* edit) {
        edit->setObjectName(QString::fromLatin1(name));
        return new LabeledField(edit, this);
    };
    m_firstName = new QLineEdit;
    m_lastName = new QLineEdit;
    m_email = new QLineEdit;
    m_password = new QLineEdit;
    m_confirm = new QLineEdit;
    m_password->setEchoMode(QLineEdit::Password);
    m_confirm->setEchoMode(QLineEdit::Password);
    m_firstNameField = field("registerFirstName", m_firstName);
    m_lastNameField = field("registerLastName", m_lastName);
    m_emailField = field("registerEmail", m_email);
    m_passwordField = field("registerPassword", m_password);
    m_confirmField = field("registerConfirmPassword", m_confirm);
    auto* names = new QHBoxLayout;
    names->setSpacing(16);
    names->addWidget(m_firstNameField, 1);
    names->addWidget(m_lastNameField, 1);
    column->addLayout(names);
    column->addSpacing(16);
    column->addWidget(m_emailField);
    column->addSpacing(16);
    column->addWidget(m_passwordField);
    column->addSpacing(16);
    column->addWidget(m_confirmField);
    column->addSpacing(24);

    // From here to the create button the widgets share one stretch of the column. refreshState
    // shows those that fit the current state, and a hidden widget takes no room in the layout.
    m_success = new QLabel(this);
    m_success->setObjectName(QStringLiteral("registerSuccess"));
    m_success->setAlignment(Qt::AlignCenter);
    m_success->setWordWrap(true);
    m_success->setContentsMargins(0, 0, 0, 12);
    column->addWidget(m_success);
    m_goToLogin = new QPushButton(this);
    m_goToLogin->setObjectName(QStringLiteral("registerGoToLogin"));
    m_goToLogin->setProperty("variant", "filled");
    m_goToLogin->setMinimumHeight(48);
    column->addWidget(m_goToLogin);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("registerProgress"));
    // An empty range turns QProgressBar into a busy indicator, since the sign-up reports no
    // percentage.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedSize(120, 4);
    column->addWidget(m_progress, 0, Qt::AlignHCenter);
    m_error = plainTextLabel(QString(), this);
    m_error->setObjectName(QStringLiteral("registerError"));
    m_error->setWordWrap(true);
    m_error->setContentsMargins(0, 0, 0, 12);
    column->addWidget(m_error);
    m_mismatch = new QLabel(this);
    m_mismatch->setObjectName(QStringLiteral("registerMismatch"));
    m_mismatch->setContentsMargins(0, 0, 0, 12);
    column->addWidget(m_mismatch);
    m_create = new QPushButton(this);
    m_create->setObjectName(QStringLiteral("registerCreateAccount"));
    m_create->setProperty("variant", "filled");
    m_create->setMinimumHeight(48);
    m_create->setCursor(Qt::PointingHandCursor);
    column->addWidget(m_create);
    column->addSpacing(8);
    m_loginLink = new QPushButton(this);
    m_loginLink->setObjectName(QStringLiteral("registerLoginLink"));
    m_loginLink->setProperty("variant", "text");
    column->addWidget(m_loginLink, 0, Qt::AlignHCenter);

    // Enter moves the focus from one field to the next: order[i] hands over to next[i], so the
    // arrays must stay the same length and in the visual order. qOverload picks the setFocus
    // without a reason argument.
    QLineEdit* order[] = {m_firstName, m_lastName, m_email, m_password};
    QLineEdit* next[] = {m_lastName, m_email, m_password, m_confirm};
    for (int i = 0; i < 4; ++i)
        connect(order[i], &QLineEdit::returnPressed, next[i], qOverload<>(&QWidget::setFocus));
    // Enter here reaches submit even while the create button is disabled, which is why submit
    // compares the passwords itself.
    connect(m_confirm, &QLineEdit::returnPressed, this, &RegisterPage::submit);
    connect(m_password, &QLineEdit::textChanged, this, &RegisterPage::refreshState);
    connect(m_confirm, &QLineEdit::textChanged, this, &RegisterPage::refreshState);
    connect(m_create, &QPushButton::clicked, this, &RegisterPage::submit);
    const auto toLogin = [this] { m_context.router->go(loginLocation(m_inviteCode)); };
    connect(m_goToLogin, &QPushButton::clicked, this, toLogin);
    connect(m_loginLink, &QPushButton::clicked, this, toLogin);
    // The refresh comes before the navigation, so the page is not updated after the router has
    // been told to leave it. Being authenticated leads away whether or not this page made the
    // attempt.
    connect(m_context.auth, &AuthPort::authViewChanged, this, [this] {
        refreshState();
        if (m_context.auth->authView().is(AuthView::Kind::authenticated))
            m_context.router->go(locationAfterSignIn(m_inviteCode));
    });
    retranslate();
}

void RegisterPage::retranslate()
{
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    QFont headingFont = theme.font(TextStyleRole::headlineMedium);
    headingFont.setWeight(QFont::Bold);
    m_heading->setFont(headingFont);
    m_heading->setText(strings(registerPageTexts::heading));
    // Trimmed by the same rule as in loginLocation, so the note shows exactly when the code would
    // be passed on. Upper case is for display alone: " ab12 " reads AB12 here, while m_inviteCode
    // keeps its spelling.
    const QString code = m_inviteCode.value_or(QString()).trimmed();
    m_inviteNote->setVisible(!code.isEmpty());
    m_inviteNote->setText(QStringLiteral("Create your account, then you will return to invitation ") + code.toUpper()
                          + QLatin1Char('.'));
    m_inviteNote->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(theme.scheme.primary)));
    m_firstNameField->setLabel(strings(registerPageTexts::firstName));
    m_lastNameField->setLabel(strings(registerPageTexts::lastName));
    m_emailField->setLabel(strings(commonTexts::email));
    m_passwordField->setLabel(strings(commonTexts::password));
    m_confirmField->setLabel(strings(registerPageTexts::confirmPassword));
    m_create->setText(strings(registerPageTexts::createAccount));
    m_mismatch->setText(strings(registerPageTexts::mismatch));
    m_mismatch->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(theme.scheme.error)));
    m_error->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(theme.scheme.error)));
    m_success->setText(strings(registerPageTexts::success));
    m_success->setStyleSheet(QStringLiteral("color: #2E7D32;"));
    m_goToLogin->setText(strings(registerPageTexts::goToLogin));
    m_loginLink->setText(strings(registerPageTexts::haveAccount));
    for (QLineEdit* edit : {m_firstName, m_lastName})
        edit->setInputMethodHints(Qt::ImhNone);
    // Must follow the texts above: the error message is worded in refreshState, and this call puts
    // it into the new language.
    refreshState();
}

// Derives visibility from the auth view and the two password fields, storing nothing, so it may be
// called at any time and repeatedly.
void RegisterPage::refreshState()
{
    const AuthView view = m_context.auth->authView();
    // Unlike the two outcomes below, loading does not depend on m_attempted: sign-in work begun
    // elsewhere also hides the create button and shows the progress bar.
    const bool loading = view.is(AuthView::Kind::loading);
    const bool confirmation = m_attempted && view.is(AuthView::Kind::confirmationNeeded);
    const bool error = m_attempted && view.is(AuthView::Kind::error);
    // An error leaves the button area in place, so the user can correct the form and try again.
    // Confirmation replaces it with the success text and the way to the login page.
    const bool buttonArea = !loading && !confirmation;
    // Two empty fields count as equal, so a fresh page shows no mismatch message.
    const bool match = m_password->text() == m_confirm->text();
    m_progress->setVisible(loading);
    m_success->setVisible(confirmation);
    m_goToLogin->setVisible(confirmation);
    m_error->setVisible(error);
    if (error)
        m_error->setText(authErrorDisplayTextForMessage(view.message, AppStrings::of(this).language()));
    m_mismatch->setVisible(buttonArea && !match);
    m_create->setVisible(buttonArea);
    m_create->setEnabled(match);
}

void RegisterPage::submit()
{
    if (m_password->text() != m_confirm->text())
        return;
    // Set before the task starts, because refreshState ignores an error or a confirmation until
    // this is true.
    m_attempted = true;
    // The field texts are copied into the task, so later typing does not change what is sent and
    // the task needs no access to the widgets.
    startOwnedTask(this, QStringLiteral("signUp"),
        [auth = m_context.auth, email = m_email->text(), first = m_firstName->text(), last = m_lastName->text(),
            password = m_password->text()] { return auth->signUp(email, first, last, password); });
}

void RegisterPage::changeEvent(QEvent* event)
{
    // Colours and fonts come from the theme, so a palette change needs the same pass as a change
    // of language.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        retranslate();
    QWidget::changeEvent(event);
}

} // namespace quorvane
