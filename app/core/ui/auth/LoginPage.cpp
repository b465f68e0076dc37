/*
 * Builds the sign-in page and keeps it in step with the shared auth state, the locale and the
 * theme mode. An attempt goes from submit through validate to the auth port, and its outcome comes
 * back through authViewChanged, not through the started task. refreshState turns the current auth
 * view into enabled, visible and busy controls, while retranslate renews texts, icons and both
 * menus and ends in refreshState. The free functions build the locations the page goes to and the
 * icons it needs at opening.
 */
#include "core/ui/auth/LoginPage.h"

#include "core/auth/AuthErrorMapping.h"
#include "core/backend/AppErrorReporter.h"
#include "core/runtime/BackgroundTask.h"
#include "core/shell/AppLocaleController.h"
#include "core/shell/AppRouter.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/shell/CommonTexts.h"
#include "core/shell/RouteLocation.h"
#include "core/shell/ThemeModeController.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ThemeAccess.h"
#include "core/ui/auth/AppLogo.h"
#include "core/ui/auth/AuthFields.h"
#include "core/ui/auth/AuthScreenPorts.h"
#include "core/ui/auth/AuthWidgets.h"
#include "core/ui/auth/BusyButton.h"
#include "core/ui/auth/PasswordRecoveryController.h"
#include "core/util/TextHelpers.h"

#include <QAction>
#include <QCursor>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvane {

namespace {
namespace loginPageTexts {
constexpr TextPair heading{"Login", "Вход"};
constexpr TextPair forgot{"Forgot password?", "Забравена парола?"};
constexpr TextPair createAccount{"Create an account", "Създай акаунт"};
constexpr TextPair signIn{"Sign In", "Влез"};
constexpr TextPair signingIn{"Signing in…", "Влизане…"};
constexpr TextPair enterPassword{"Please enter your password", "Моля, въведете парола"};
constexpr TextPair confirmTitle{"Confirm your email", "Потвърдете имейла си"};
constexpr TextPair confirmMessage{"Your email address needs confirmation before you can sign in.",
                                         "Имейл адресът ви трябва да бъде потвърден, преди да влезете."};
constexpr TextPair confirmHint{
    "Check your inbox for the confirmation link, then return and sign in again. Check your spam folder if needed.",
    "Проверете входящата си поща за линка за потвърждение, след което се върнете и влезте отново. При нужда "
    "проверете папка „Спам“."};
constexpr TextPair language{"Language", "Език"};
constexpr TextPair theme{"Theme", "Тема"};
constexpr TextPair system{"System", "Системна"};
constexpr TextPair light{"Light", "Светла"};
constexpr TextPair dark{"Dark", "Тъмна"};
} // namespace loginPageTexts

// The menu is a child of the button and starts empty; retranslate fills it. InstantPopup opens it
// on press, so the button needs no click handler.
QToolButton* menuButton(QWidget* parent, const char* name)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setPopupMode(QToolButton::InstantPopup);
    button->setAutoRaise(true);
    button->setIconSize(QSize(24, 24));
    button->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    button->setMenu(new QMenu(button));
    // While its menu is open the button gets no leave event; without this it would keep its hover
    // highlight after the menu closes until the mouse passes over it again.
    QObject::connect(button->menu(), &QMenu::aboutToHide, button, [button] {
        button->setAttribute(Qt::WA_UnderMouse, button->rect().contains(button->mapFromGlobal(QCursor::pos())));
        button->update();
    });
    return button;
}

// A refused preference write leaves the menu's state as it was; nobody here can handle it, so it
// goes where unhandled errors go.
template<typename Action>
void runReportingFailures(Action action)
{
    // The actions run inside menu signal handlers, and Qt does not support exceptions leaving a
    // slot, so whatever is thrown has to stop here.
    try {
        action();
    } catch (...) {
        reportUnhandledError(std::current_exception());
    }
}
} // namespace

QString locationAfterSignIn(const std::optional<QString>& inviteCode)
{
    // The query carries the trimmed code: " AB12 " leads to /accept-invitation with "AB12".
    if (const auto code = trimToNull(inviteCode)) {
        RouteLocation location{QStringLiteral("/accept-invitation"), {{QStringLiteral("code"), *code}}};
        return location.toString();
    }
    return QStringLiteral("/onboarding");
}

QString registrationLocation(const std::optional<QString>& inviteCode)
{
    RouteLocation location{QStringLiteral("/register"), {}};
    if (const auto code = trimToNull(inviteCode))
        location.query.insert(QStringLiteral("inviteCode"), *code);
    return location.toString();
}

// Glyph, colour and size of the menu icons repeat what retranslate passes to materialIconOf.
// Change them together, or the icons drawn beforehand are not the ones the page asks for. All
// three mode glyphs are listed because only the brightness is known here, not the chosen mode.
std::vector<MaterialIconRequest> signInScreenIcons(ThemeBrightness brightness)
{
    const AppTheme theme = brightness == ThemeBrightness::dark ? buildDarkTheme() : buildLightTheme();
    std::vector<MaterialIconRequest> icons;
    // The title bar's menus, the mark of the chosen language, and the password's eye.
    for (const char16_t glyph : {materialIcon::language, materialIcon::brightnessAuto, materialIcon::lightMode,
                                 materialIcon::darkMode})
        icons.push_back({glyph, theme.scheme.onSurface, 24});
    icons.push_back({materialIcon::check, theme.scheme.onSurface, 18});
    icons.push_back({materialIcon::visibility, theme.scheme.onSurfaceVariant, 20});
    return icons;
}

// The widgets are made first, then connected. retranslate comes last because it writes to nearly
// all of them and gives the labels and buttons their first texts.
LoginPage::LoginPage(PageContext context, std::optional<QString> inviteCode, QWidget* parent)
    : QWidget(parent), m_context(context), m_inviteCode(std::move(inviteCode))
{
    setObjectName(QStringLiteral("loginPage"));
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    auto* titleBar = new AuthTitleBar(this);
    m_languageMenu = menuButton(titleBar, "languageMenu");
    m_themeMenu = menuButton(titleBar, "themeMenu");
    titleBar->addTool(m_languageMenu);
    titleBar->addTool(m_themeMenu);
    page->addWidget(titleBar);

    QVBoxLayout* column = nullptr;
    page->addWidget(centeredScrollColumn(this, 400, &column), 1);

    auto* logo = new AppLogo(this);
    column->addWidget(logo);
    column->addSpacing(24);
    m_heading = new QLabel(this);
    m_heading->setObjectName(QStringLiteral("loginHeading"));
    m_heading->setAlignment(Qt::AlignCenter);
    column->addWidget(m_heading);
    column->addSpacing(24);

    m_email = new QLineEdit;
    m_email->setObjectName(QStringLiteral("loginEmail"));
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    m_emailField = new LabeledField(m_email, this);
    column->addWidget(m_emailField);
    column->addSpacing(16);
    m_password = new PasswordField(QStringLiteral("loginPassword"));
    m_passwordField = new LabeledField(m_password, this);
    column->addWidget(m_passwordField);
    column->addSpacing(8);
    m_forgot = authLinkButton(this, "loginForgotPassword");
    column->addWidget(m_forgot, 0, Qt::AlignRight);
    column->addSpacing(16);

    // The panel and both buttons sit in the column together; refreshState decides which show, so a
    // failed attempt swaps Sign In for Try again in place.
    m_panel = new AuthStatusPanel(this);
    m_panel->setObjectName(QStringLiteral("loginStatusPanel"));
    column->addWidget(m_panel);
    m_signIn = new BusyButton(this);
    m_signIn->setObjectName(QStringLiteral("loginSignIn"));
    m_signIn->setProperty("variant", "filled");
    m_signIn->setMinimumHeight(52);
    column->addWidget(m_signIn);
    m_tryAgain = new QPushButton(this);
    m_tryAgain->setObjectName(QStringLiteral("loginTryAgain"));
    m_tryAgain->setProperty("variant", "filled");
    m_tryAgain->setMinimumHeight(52);
    column->addWidget(m_tryAgain);
    column->addSpacing(8);
    m_register = authLinkButton(this, "loginCreateAccount");
    column->addWidget(m_register, 0, Qt::AlignHCenter);

    connect(m_email, &QLineEdit::returnPressed, m_password, qOverload<>(&QWidget::setFocus));
    connect(m_password, &QLineEdit::returnPressed, this, &LoginPage::submit);
    connect(m_signIn, &QPushButton::clicked, this, &LoginPage::submit);
    connect(m_tryAgain, &QPushButton::clicked, this, &LoginPage::submit);
    connect(m_forgot, &QPushButton::clicked, this,
            [this] { m_context.router->go(QStringLiteral("/reset-password")); });
    connect(m_register, &QPushButton::clicked, this,
            [this] { m_context.router->go(registrationLocation(m_inviteCode)); });
    // The view is read before refreshState, so the later test is on the state as the signal found
    // it. Going on does not depend on m_attempted: a sign-in completed elsewhere also takes this
    // page onward.
    connect(m_context.auth, &AuthPort::authViewChanged, this, [this] {
        const AuthView view = m_context.auth->authView();
        refreshState();
        if (view.is(AuthView::Kind::authenticated))
            m_context.router->go(locationAfterSignIn(m_inviteCode));
    });
    connect(m_context.locale, &AppLocaleController::localeChanged, this, &LoginPage::retranslate);
    connect(m_context.themeMode, &ThemeModeController::modeChanged, this, &LoginPage::retranslate);
    retranslate();
}

// Runs at construction, on a change of locale or theme mode, and on language and palette events,
// so each step must bear repetition: texts are overwritten, and the menus are cleared and filled
// again.
void LoginPage::retranslate()
{
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    QFont headingFont = theme.font(TextStyleRole::headlineMedium);
    headingFont.setWeight(QFont::Bold);
    m_heading->setFont(headingFont);
    m_heading->setText(strings(loginPageTexts::heading));
    m_emailField->setLabel(strings(commonTexts::email));
    m_passwordField->setLabel(strings(commonTexts::password));
    m_forgot->setText(strings(loginPageTexts::forgot));
    m_register->setText(strings(loginPageTexts::createAccount));
    m_signIn->setText(strings(loginPageTexts::signIn));
    m_tryAgain->setText(strings(commonTexts::tryAgain));

    const QColor iconColor = theme.scheme.onSurface;
    m_languageMenu->setToolTip(strings(loginPageTexts::language));
    m_languageMenu->setIcon(materialIconOf(materialIcon::language, iconColor, 24));
    QMenu* languages = m_languageMenu->menu();
    languages->clear();
    const QString current = m_context.locale->localeName();
    // Each language by its own name, as the settings list them: a reader finds theirs whatever the
    // page speaks now.
    for (const auto& [code, label, name] : {std::tuple{"en", "English", "languageEnglish"},
                                            std::tuple{"bg", "Български", "languageBulgarian"}}) {
        const QString codeText = QString::fromLatin1(code);
        QAction* action = languages->addAction(QString::fromUtf8(label));
        action->setObjectName(QString::fromLatin1(name));
        // The mark is an icon on one entry, not a checked state: with locale "bg" the Bulgarian
        // entry gets the check and the English one an empty icon.
        action->setIcon(codeText == current ? materialIconOf(materialIcon::check, iconColor, 18) : QIcon());
        connect(action, &QAction::triggered, this, [this, codeText] { chooseLocale(codeText); });
    }

    const ThemeMode mode = m_context.themeMode->mode();
    // The button shows the chosen mode, not the resulting brightness: under system it keeps the
    // automatic glyph whether the page is light or dark.
    const char16_t modeIcon = mode == ThemeMode::system ? materialIcon::brightnessAuto
        : mode == ThemeMode::light                      ? materialIcon::lightMode
                                                        : materialIcon::darkMode;
    m_themeMenu->setToolTip(strings(loginPageTexts::theme));
    m_themeMenu->setIcon(materialIconOf(modeIcon, iconColor, 24));
    QMenu* themes = m_themeMenu->menu();
    themes->clear();
    for (const auto& [value, label, name] : {std::tuple{ThemeMode::system, loginPageTexts::system, "themeSystem"},
                                             std::tuple{ThemeMode::light, loginPageTexts::light, "themeLight"},
                                             std::tuple{ThemeMode::dark, loginPageTexts::dark, "themeDark"}}) {
        QAction* action = themes->addAction(strings(label));
        action->setObjectName(QString::fromLatin1(name));
        action->setCheckable(true);
        // setChecked does not emit triggered, so marking the current mode here cannot call
        // chooseTheme and write the preference again.
        action->setChecked(value == mode);
        const int modeValue = static_cast<int>(value);
        connect(action, &QAction::triggered, this, [this, modeValue] { chooseTheme(modeValue); });
    }
    // Errors are handed to the fields as finished text, so they are made anew here. Without the
    // test, a change of language would put errors under fields not yet filled in.
    if (m_validated)
        validate();
    m_lastKind = -1;
    refreshState();
}

void LoginPage::chooseLocale(const QString& code)
{
    // refreshState disables the menu button during a sign-in, and this reads that state, so a
    // choice arriving while the attempt runs is dropped. chooseTheme keeps the same rule.
    if (!isEnabled() || !m_languageMenu->isEnabled())
        return;
    runReportingFailures([&] { m_context.locale->setLocale(code); });
}

void LoginPage::chooseTheme(int mode)
{
    if (!m_themeMenu->isEnabled())
        return;
    runReportingFailures([&] { m_context.themeMode->setThemeMode(static_cast<ThemeMode>(mode)); });
}

// Works out the controls and the panel from the current auth view and m_attempted alone. With an
// error view and m_attempted false, the panel stays hidden and Sign In stays visible.
void LoginPage::refreshState()
{
    const AuthView view = m_context.auth->authView();
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    const bool loading = view.is(AuthView::Kind::loading);
    // m_signIn is absent from this list because setBusy enables or disables it itself; m_tryAgain
    // needs no entry, as it is hidden while loading.
    for (QWidget* w : std::initializer_list<QWidget*>{m_email, m_password, m_forgot, m_register, m_languageMenu,
                                                      m_themeMenu})
        w->setEnabled(!loading);
    m_signIn->setBusy(loading, strings(loginPageTexts::signingIn));
    const bool confirmation = m_attempted && view.is(AuthView::Kind::confirmationNeeded);
    const bool error = m_attempted && view.is(AuthView::Kind::error);
    m_panel->setVisible(confirmation || error);
    if (confirmation) {
        m_panel->setContent(strings(loginPageTexts::confirmTitle), strings(loginPageTexts::confirmMessage), strings(loginPageTexts::confirmHint),
                            theme.scheme.primary);
    } else if (error) {
        // Each cause keeps its own words: an unreachable service or a refused e-mail is not a
        // wrong password. Only an unexplained failure gets the general text.
        const QString text = authErrorDisplayTextForMessage(view.message, strings.language());
        m_panel->setContent(text, text, QString(), theme.scheme.error);
    }
    m_signIn->setVisible(!error);
    m_tryAgain->setVisible(error);
    m_lastKind = static_cast<int>(view.kind);
}

// Both fields are checked before the result is formed, so an empty form shows both errors at once.
// An empty string takes an earlier error away.
bool LoginPage::validate()
{
    m_validated = true;
    const AppStrings& strings = AppStrings::of(this);
    const bool emailOk = isPlausibleEmail(m_email->text().trimmed());
    // The password is not trimmed, here or in submit: a single space counts as a password and is
    // sent as typed.
    const bool passwordOk = !m_password->text().isEmpty();
    m_emailField->setError(emailOk ? QString() : strings(commonTexts::pleaseEnterEmail));
    m_passwordField->setError(passwordOk ? QString() : strings(loginPageTexts::enterPassword));
    return emailOk && passwordOk;
}

void LoginPage::submit()
{
    // The loading test comes first so that a second Enter or click during an attempt neither
    // starts another nor touches the field errors.
    if (m_context.auth->authView().is(AuthView::Kind::loading) || !validate())
        return;
    // Loading disables the fields, and Qt passes the focus of a disabled widget to the next one;
    // dropping it first keeps it from wandering through the page.
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
    // Must precede the task: signIn may change the auth view at once, and refreshState shows an
    // error or a confirmation request only when this is already set.
    m_attempted = true;
    // The task holds its own copies of the address and password, so later edits to the fields
    // cannot alter a running attempt.
    startOwnedTask(this, QStringLiteral("signIn"),
        [auth = m_context.auth, email = m_email->text().trimmed(), password = m_password->text()] {
            return auth->signIn(email, password);
        });
}

// The icon colours come from the theme, so a new palette calls for the full pass just as a new
// language does.
void LoginPage::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        retranslate();
    QWidget::changeEvent(event);
}

} // namespace quorvane
