/*
 * Shows the password reset as a card with four stacked views: asking for a link, link sent, new
 * password, and a notice shared by three outcomes. User actions start tasks on the recovery
 * controller; its stateChanged signal and the intent's changed signal lead back to refresh, which
 * works out m_view from both and fills in the matching view. Field checks are done on the page
 * before a task starts, and their messages appear at the fields, apart from the controller's
 * errors. The resend countdown is the page's own state, driven by a one-second timer, so it calls
 * refresh itself. retranslate sets the fixed texts and ends in refresh for those that depend on
 * state.
 */
#include "core/ui/auth/ResetPasswordPage.h"

#include "core/runtime/BackgroundTask.h"
#include "core/shell/AppRouter.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/NavigationState.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/ui/auth/AuthFields.h"
#include "core/ui/auth/AuthScreenPorts.h"
#include "core/ui/auth/AuthWidgets.h"
#include "core/ui/auth/BusyButton.h"
#include "core/ui/auth/PasswordRecoveryController.h"

#include <QEvent>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace quorvane {

namespace {
namespace resetPasswordPageTexts {
// English comes first and Bulgarian second in these pairs. AppStrings resolves them whenever
// retranslate, refresh or a check runs.
constexpr TextPair requestTitle{"Reset your password", "Възстановяване на парола"};
constexpr TextPair requestText{
    "Enter your email address and we'll send you a secure link to reset your password.",
    "Въведете имейл адреса си и ще ви изпратим защитена връзка за възстановяване на паролата."};
constexpr TextPair emailLabel{"Email address", "Имейл адрес"};
constexpr TextPair emailHint{"Enter your email address", "Въведете имейл адреса си"};
constexpr TextPair send{"Send reset link", "Изпрати връзка"};
constexpr TextPair sending{"Sending password reset link", "Изпращане на връзка за възстановяване"};
constexpr TextPair back{"Back to login", "Обратно към входа"};
constexpr TextPair emptyEmail{"Enter your email address.", "Въведете имейл адреса си."};
constexpr TextPair sentTitle{"Check your email", "Проверете имейла си"};
constexpr TextPair sentText{
    "If an account exists for this email, we've sent a password reset link. Check your inbox and spam folder.",
    "Ако съществува акаунт с този имейл, изпратихме връзка за възстановяване на паролата. Проверете входящата си "
    "поща и папката за нежелана поща."};
// The number goes between this text and resendUnit, and the spaces at the joins belong to the
// strings: with 30 left it reads "Resend in 30 seconds".
constexpr TextPair resendIn{"Resend in ", "Изпращане след "};
constexpr TextPair resendUnit{" seconds", " сек."};
constexpr TextPair resend{"Resend link", "Изпрати отново"};
constexpr TextPair invalidTitle{"Invalid or expired link", "Невалидна или изтекла връзка"};
constexpr TextPair tryAgain{"Try again", "Опитайте отново"};
constexpr TextPair newTitle{"Create a new password", "Създайте нова парола"};
constexpr TextPair newText{"Choose a new password for your account.", "Изберете нова парола за акаунта си."};
constexpr TextPair newPassword{"New password", "Нова парола"};
// The 6 here and in tooShort repeats the limit tested in checkPasswords. Change them together, or
// the page will announce one rule and apply another.
constexpr TextPair requirements{"Password requirements\nAt least 6 characters",
                                       "Изисквания към паролата\nПоне 6 знака"};
constexpr TextPair confirmNew{"Confirm new password", "Потвърдете новата парола"};
constexpr TextPair update{"Update password", "Актуализирай паролата"};
constexpr TextPair updating{"Updating password", "Актуализиране на паролата"};
constexpr TextPair enterPassword{"Enter a password.", "Въведете парола."};
constexpr TextPair tooShort{"Password must be at least 6 characters.", "Паролата трябва да съдържа поне 6 знака."};
constexpr TextPair updatedTitle{"Password updated", "Паролата е актуализирана"};
constexpr TextPair successMessage{
    "Your password has been updated. You can now sign in with your new password.",
    "Паролата ви е променена. Вече можете да влезете с новата си парола."};
} // namespace resetPasswordPageTexts

// Starts empty: the text comes later from retranslate or refresh. Wrapping is on by default
// because the messages are longer than the narrow card is wide.
QLabel* label(QWidget* parent, const char* name, bool wrap = true)
{
    QLabel* l = plainTextLabel(QString(), parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setWordWrap(wrap);
    return l;
}

// The caption is left empty, as with label, since some of these buttons change their text with the
// state.
BusyButton* filledButton(QWidget* parent, const char* name)
{
    auto* b = new BusyButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setProperty("variant", "filled");
    b->setMinimumHeight(48);
    return b;
}

// One view of the card: its rows top to bottom, each with the gap above it.
struct Row {
    // Pixels between this row and the one above; 0 adds no spacer.
    int gapBefore;
    QWidget* widget;
    // A centred row keeps its own width in the middle, as the link buttons do; other rows fill the
    // width of the view.
    bool centred = false;
};
// Gives the view its layout, so it is to be called once for a view. Adding a widget to the layout
// also makes it a child of the view.
void fillView(QWidget* view, std::initializer_list<Row> rows)
{
    auto* v = new QVBoxLayout(view);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    for (const Row& row : rows) {
        // The layout's own spacing is 0, so this spacer is the whole gap. It stays when its row is
        // hidden: with m_requestError hidden, 12 and 12 still leave 24 pixels between the e-mail
        // field and the send button.
        if (row.gapBefore > 0)
            v->addSpacing(row.gapBefore);
        v->addWidget(row.widget, 0, row.centred ? Qt::AlignHCenter : Qt::Alignment());
    }
    // Room the view does not need stays below its rows, never between them.
    v->addStretch(1);
}

// The views' wrapping texts make the stack's height one for its width, which Qt's stacked layout
// asks of every view, shown or not, and takes the tallest: the card kept the new-password form's
// height under the short views. A view waiting hidden in the stack has no say in it.
class StackedView : public QWidget {
public:
    using QWidget::QWidget;
    // isHidden reads the view's own flag, not whether it is on screen. The current view therefore
    // reports its real height even before the page itself is shown.
    int heightForWidth(int width) const override { return isHidden() ? 0 : QWidget::heightForWidth(width); }
};

// A stacked widget is as tall as its tallest view; the card should be as tall as the one shown,
// so the hidden views give up their say in its size.
void showView(QStackedWidget* views, QWidget* shown)
{
    // Runs over the whole stack, not just the view being left, so the result does not depend on
    // which view was shown before. Qt's stacked layout counts an Ignored direction as zero in its
    // size hint.
    for (int i = 0; i < views->count(); ++i) {
        QWidget* view = views->widget(i);
        const auto policy = view == shown ? QSizePolicy::Preferred : QSizePolicy::Ignored;
        view->setSizePolicy(policy, policy);
    }
    views->setCurrentWidget(shown);
    // Makes the card's layout ask for the size again, so the card shrinks or grows with the view.
    views->updateGeometry();
}

} // namespace

// Builds the four views, connects them, and calls retranslate last. That call reaches into the
// views and, through refresh, picks the one to show, so the widgets it uses must exist by then.
ResetPasswordPage::ResetPasswordPage(PageContext context, QWidget* parent)
    : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("resetPasswordPage"));

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(new AuthTitleBar(this));
    // Filled in by centeredScrollColumn on the next line; the card cannot be added before that.
    QVBoxLayout* column = nullptr;
    page->addWidget(centeredScrollColumn(this, 400, &column, 24, 24), 1);
    auto* card = new QFrame(this);
    // retranslate looks the card up by this name and its style sheet selects it by the same name.
    // Renaming it in one place alone would break the lookup or lose the border.
    card->setObjectName(QStringLiteral("resetPasswordCard"));
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(32, 32, 32, 32);
    m_views = new QStackedWidget(card);
    cardLayout->addWidget(m_views);
    column->addWidget(card);

    // Request view.
    m_requestView = new StackedView;
    m_requestTitle = label(m_requestView, "resetRequestTitle");
    m_requestText = label(m_requestView, "resetRequestText");
    m_email = new QLineEdit;
    m_email->setObjectName(QStringLiteral("resetEmail"));
    m_emailField = new LabeledField(m_email, m_requestView);
    m_requestError = label(m_requestView, "resetRequestError");
    m_send = filledButton(m_requestView, "resetSendLink");
    m_requestBack = authLinkButton(m_requestView, "resetRequestBack");
    fillView(m_requestView, {{0, m_requestTitle}, {8, m_requestText}, {24, m_emailField}, {12, m_requestError},
                             {12, m_send}, {8, m_requestBack, true}});
    // Link-sent view.
    m_sentView = new StackedView;
    m_sentTitle = label(m_sentView, "resetSentTitle");
    m_sentText = label(m_sentView, "resetSentText");
    m_sentAddress = label(m_sentView, "resetSentAddress");
    m_sentAddress->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_resend = filledButton(m_sentView, "resetResend");
    m_sentBack = authLinkButton(m_sentView, "resetSentBack");
    fillView(m_sentView, {{0, m_sentTitle}, {12, m_sentText}, {16, m_sentAddress}, {24, m_resend},
                          {8, m_sentBack, true}});
    // New-password view.
    m_newView = new StackedView;
    m_newTitle = label(m_newView, "resetNewTitle");
    m_newText = label(m_newView, "resetNewText");
    m_newPassword = new PasswordField(QStringLiteral("resetNewPassword"));
    m_newPasswordField = new LabeledField(m_newPassword, m_newView);
    m_requirements = label(m_newView, "resetRequirements");
    m_confirm = new PasswordField(QStringLiteral("resetConfirmPassword"));
    m_confirmField = new LabeledField(m_confirm, m_newView);
    m_newError = label(m_newView, "resetNewError");
    m_update = filledButton(m_newView, "resetUpdatePassword");
    m_newBack = authLinkButton(m_newView, "resetNewBack");
    fillView(m_newView, {{0, m_newTitle}, {8, m_newText}, {24, m_newPasswordField}, {8, m_requirements},
                         {16, m_confirmField}, {12, m_newError}, {12, m_update}, {8, m_newBack, true}});
    // Notice panel: invalid link, clean-up and success.
    m_noticeView = new StackedView;
    m_noticeTitle = label(m_noticeView, "resetNoticeTitle");
    m_noticeMessage = label(m_noticeView, "resetNoticeMessage");
    m_noticeAction = filledButton(m_noticeView, "resetNoticeAction");
    // The notice has no field: Enter goes to its one action, which holds the focus.
    m_noticeAction->setAutoDefault(true);
    m_noticeBack = authLinkButton(m_noticeView, "resetNoticeBack");
    fillView(m_noticeView, {{0, m_noticeTitle}, {12, m_noticeMessage}, {24, m_noticeAction}, {8, m_noticeBack, true}});
    // showView selects by pointer, so the order of the views in the stack carries no meaning.
    for (QWidget* view : {m_requestView, m_sentView, m_newView, m_noticeView})
        m_views->addWidget(view);

    connect(m_email, &QLineEdit::returnPressed, this, &ResetPasswordPage::sendResetLink);
    connect(m_send, &QPushButton::clicked, this, &ResetPasswordPage::sendResetLink);
    connect(m_resend, &QPushButton::clicked, this, &ResetPasswordPage::resendResetLink);
    // Enter in the first password field only moves on; Enter in the second one submits.
    connect(m_newPassword, &QLineEdit::returnPressed, m_confirm, qOverload<>(&QWidget::setFocus));
    connect(m_confirm, &QLineEdit::returnPressed, this, &ResetPasswordPage::submitNewPassword);
    connect(m_update, &QPushButton::clicked, this, &ResetPasswordPage::submitNewPassword);
    // The request and link-sent views go straight to the login page. The new-password and notice
    // views go back through cancelRecovery instead, which ends the recovery in the controller
    // before leaving.
    const auto toLogin = [this] { m_context.router->go(QStringLiteral("/login")); };
    connect(m_requestBack, &QPushButton::clicked, this, toLogin);
    connect(m_sentBack, &QPushButton::clicked, this, toLogin);
    connect(m_newBack, &QPushButton::clicked, this, &ResetPasswordPage::cancelRecovery);
    connect(m_noticeBack, &QPushButton::clicked, this, &ResetPasswordPage::cancelRecovery);
    // One button serves three notices, so its action is chosen at the moment of the click from
    // m_view, which refresh keeps in step with the text on the button.
    connect(m_noticeAction, &QPushButton::clicked, this, [this] {
        switch (m_view) {
        case View::invalidLink: cancelRecovery(); break;
        case View::cleanup: retryFinish(); break;
        // A signed-in user (a stale success seen again) goes on to the application, not to a
        // sign-in page the router would turn away.
        case View::success:
            // Without a navigation object the signed-in user is sent to the root path.
            if (!m_context.auth->authView().is(AuthView::Kind::authenticated))
                m_context.router->go(QStringLiteral("/login"));
            else
                m_context.router->go(m_context.navigation ? m_context.navigation->entries().homeLocation() : QStringLiteral("/"));
            break;
        default: break;
        }
    });
    // refresh combines the controller's state with the intent's status, and either can change
    // without the other, so both signals are needed.
    connect(m_context.recovery, &PasswordRecoveryController::stateChanged, this, &ResetPasswordPage::refresh);
    connect(&m_context.recovery->intent(), &RecoveryIntentPort::changed, this, &ResetPasswordPage::refresh);
    retranslate();
}

// Sets the texts that depend on the language alone. The resend button, the notice panel and the
// controller's errors also depend on the state and are left to refresh.
void ResetPasswordPage::retranslate()
{
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    const QFont headline = theme.font(TextStyleRole::headlineMedium);
    for (QLabel* title : {m_requestTitle, m_sentTitle, m_newTitle, m_noticeTitle})
        title->setFont(headline);
    for (QLabel* error : {m_requestError, m_newError})
        error->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(theme.scheme.error)));
    m_requestTitle->setText(strings(resetPasswordPageTexts::requestTitle));
    m_requestText->setText(strings(resetPasswordPageTexts::requestText));
    m_emailField->setLabel(strings(resetPasswordPageTexts::emailLabel));
    m_email->setPlaceholderText(strings(resetPasswordPageTexts::emailHint));
    m_send->setText(strings(resetPasswordPageTexts::send));
    m_requestBack->setText(strings(resetPasswordPageTexts::back));
    m_sentTitle->setText(strings(resetPasswordPageTexts::sentTitle));
    m_sentText->setText(strings(resetPasswordPageTexts::sentText));
    m_sentBack->setText(strings(resetPasswordPageTexts::back));
    m_newTitle->setText(strings(resetPasswordPageTexts::newTitle));
    m_newText->setText(strings(resetPasswordPageTexts::newText));
    m_newPasswordField->setLabel(strings(resetPasswordPageTexts::newPassword));
    m_requirements->setText(strings(resetPasswordPageTexts::requirements));
    m_confirmField->setLabel(strings(resetPasswordPageTexts::confirmNew));
    m_update->setText(strings(resetPasswordPageTexts::update));
    m_newBack->setText(strings(resetPasswordPageTexts::back));
    m_noticeBack->setText(strings(resetPasswordPageTexts::back));
    auto* card = findChild<QFrame*>(QStringLiteral("resetPasswordCard"));
    card->setStyleSheet(QStringLiteral("QFrame#resetPasswordCard { border: 1px solid %1; border-radius: 12px; }")
                            .arg(cssColor(theme.scheme.outlineVariant)));
    // Runs a check again only if it has run before: a change of language rewords the messages but
    // puts none on a form the user has not tried to send. The check reads the fields as they are
    // now, so the message may also change with what was typed since.
    if (m_emailChecked)
        checkEmail();
    if (m_passwordsChecked)
        checkPasswords();
    // Last, so that the wording that depends on the state follows the new language too.
    refresh();
}

// Works out the view from scratch on each call, then updates the widgets of that view alone. The
// others keep old contents until they are shown.
void ResetPasswordPage::refresh()
{
    const AppStrings& strings = AppStrings::of(this);
    const PasswordRecoveryState& state = m_context.recovery->state();
    const bool busy = state.isBusy();
    // A link handed over after an earlier reset succeeded starts a new recovery: the intent is no
    // longer idle, and the stale success must not hide it. A link the backend refused (invalid,
    // expired or already used) is said so at once instead of asking for a password first.
    const AuthRecoveryIntentStatus intent = m_context.recovery->intent().status();
    // The order of the tests decides. Cleanup wins over whatever the intent says, and a refused
    // link over the remaining states. With status sent and an idle intent the link-sent view
    // shows; once a link arrives, the intent is no longer idle and the same status gives the
    // new-password view, or the invalid-link notice if the session was refused.
    if (state.status == PasswordRecoveryStatus::cleanupRequired)
        m_view = View::cleanup;
    else if (intent == AuthRecoveryIntentStatus::failed)
        m_view = View::invalidLink;
    else if (intent != AuthRecoveryIntentStatus::idle)
        m_view = state.error == PasswordRecoveryErrorCategory::invalidRecoverySession ? View::invalidLink : View::newPassword;
    else if (state.status == PasswordRecoveryStatus::success)
        m_view = View::success;
    else if (state.status == PasswordRecoveryStatus::sent)
        m_view = View::linkSent;
    else
        m_view = View::request;

    // Used by the request and new-password views, where an empty text hides the error label.
    const QString errorText = passwordRecoveryErrorText(state.error, strings.language());
    switch (m_view) {
    case View::request:
        showView(m_views, m_requestView);
        m_email->setEnabled(!busy);
        m_requestBack->setEnabled(!busy);
        m_send->setBusy(busy, strings(resetPasswordPageTexts::sending));
        m_requestError->setText(errorText);
        m_requestError->setVisible(!errorText.isEmpty());
        break;
    case View::linkSent:
        showView(m_views, m_sentView);
        // The address is not stored apart: it is read from the field in the request view, which
        // must keep its text while this view is shown.
        m_sentAddress->setText(maskEmailForDisplay(m_email->text()));
        // A countdown of 30 gives "Resend in 30 seconds"; 0 gives "Resend link".
        m_resend->setText(m_countdown > 0
                              ? strings(resetPasswordPageTexts::resendIn) + QString::number(m_countdown) + strings(resetPasswordPageTexts::resendUnit)
                              : strings(resetPasswordPageTexts::resend));
        // Two separate locks: the countdown holds the button back after a link was sent, and busy
        // while a request is under way.
        m_resend->setEnabled(m_countdown == 0 && !busy);
        break;
    case View::newPassword:
        showView(m_views, m_newView);
        // The fields are locked while the controller works, so what the user sees stays what was
        // submitted.
        m_newPassword->setEnabled(!busy);
        m_confirm->setEnabled(!busy);
        m_newBack->setEnabled(!busy);
        m_update->setBusy(busy, strings(resetPasswordPageTexts::updating));
        m_newError->setText(errorText);
        m_newError->setVisible(!errorText.isEmpty());
        break;
    case View::invalidLink:
    case View::cleanup:
    case View::success:
        showView(m_views, m_noticeView);
        // refresh also runs from the constructor and on changes while the page is hidden, when
        // taking the focus would be pointless. The second test avoids setting it again on a button
        // that already has it.
        if (isVisible() && !m_noticeAction->hasFocus())
            m_noticeAction->setFocus();
        // Cleanup shares its title with success and differs in the message below, in its action,
        // which is to try again, and in having a back link.
        m_noticeTitle->setText(strings(m_view == View::invalidLink ? resetPasswordPageTexts::invalidTitle : resetPasswordPageTexts::updatedTitle));
        m_noticeMessage->setText(strings(m_view == View::invalidLink ? commonTexts::invalidSession
                                             : m_view == View::cleanup ? commonTexts::failed
                                                                       : resetPasswordPageTexts::successMessage));
        m_noticeAction->setText(strings(m_view == View::success ? commonTexts::continueText : resetPasswordPageTexts::tryAgain));
        // The other two notices need no second way out: their one action already leaves the page
        // or cancels the recovery.
        m_noticeBack->setVisible(m_view == View::cleanup);
        break;
    }
}

bool ResetPasswordPage::checkEmail()
{
    m_emailChecked = true;
    const AppStrings& strings = AppStrings::of(this);
    // Trimmed for the check, so a field holding only spaces gets the message for an empty address,
    // not the one for an invalid address.
    const QString trimmed = m_email->text().trimmed();
    const QString error = trimmed.isEmpty() ? strings(resetPasswordPageTexts::emptyEmail)
        : !isPlausibleEmail(trimmed)        ? strings(commonTexts::invalidEmail)
                                            : QString();
    // Set on success as well: the empty text replaces a message from an earlier check.
    m_emailField->setError(error);
    return error.isEmpty();
}

void ResetPasswordPage::sendResetLink()
{
    // A failed check stops here, with its message at the field; the controller is not called and
    // its state does not change.
    if (checkEmail())
        requestLink();
}

void ResetPasswordPage::resendResetLink()
{
    // The button is disabled during the countdown, but this method is public and can be called
    // without it.
    if (m_countdown != 0)
        return;
    // The link-sent view has no form: the address sent before is still in the field.
    requestLink();
}

void ResetPasswordPage::requestLink()
{
    // The page may be gone when the coroutine resumes after the request, so it is reached through
    // a QPointer. The address is copied when the task is created, so the widgets are not read
    // after the wait.
    QPointer<ResetPasswordPage> self(this);
    startOwnedTask(this, QStringLiteral("passwordResetRequest"),
        [self, controller = m_context.recovery, email = m_email->text()]() -> QCoro::Task<void> {
        co_await controller->requestReset(email);
        // The countdown starts only for a link that was sent. After a failure the user can try
        // again at once. self is tested first, since the page may no longer exist.
        if (self && controller->state().status == PasswordRecoveryStatus::sent)
            self->startResendCountdown();
    });
}

// Used after the first link and after a resend, so each sent link starts a full wait.
void ResetPasswordPage::startResendCountdown()
{
    m_countdown = 30;
    scheduleTick();
    // The countdown is not part of the controller's state and sends no signal, so the page has to
    // redraw itself.
    refresh();
}

// Arms a single tick. tick calls this again while seconds remain, and the countdown ends simply by
// not arming another.
void ResetPasswordPage::scheduleTick()
{
    // The handle is a member: the timer ends with the page.
    m_timer = m_context.clock->startTimer(std::chrono::seconds(1), [this] { tick(); });
}

void ResetPasswordPage::tick()
{
    // From 30, the first 29 ticks bring the count down to 1 and the 30th sets it to 0 without a
    // new timer, so the button opens after about 30 seconds.
    if (m_countdown > 1) {
        --m_countdown;
        scheduleTick();
    } else {
        m_countdown = 0;
    }
    // Runs on the last tick too, which is what enables the resend button and gives it back its
    // plain caption.
    refresh();
}

// Judges both fields before returning, so the user sees both messages at once.
bool ResetPasswordPage::checkPasswords()
{
    m_passwordsChecked = true;
    const AppStrings& strings = AppStrings::of(this);
    const QString password = m_newPassword->text();
    const QString confirmation = m_confirm->text();
    // Empty is tested before length to give it a message of its own. Five characters are too short
    // and six pass; spaces count, as nothing is trimmed.
    const QString passwordError = password.isEmpty() ? strings(resetPasswordPageTexts::enterPassword)
        : password.size() < 6                        ? strings(resetPasswordPageTexts::tooShort)
                                                     : QString();
    // Compared with the password as typed, even if that one is itself refused: "abcde" in both
    // fields puts an error on the first field only, and the form is still not sent.
    const QString confirmError = confirmation.isEmpty() ? strings(resetPasswordPageTexts::enterPassword)
        : confirmation != password                      ? strings(commonTexts::invalidPassword)
                                                        : QString();
    // Both errors are written even when empty, which clears the messages of an earlier check.
    m_newPasswordField->setError(passwordError);
    m_confirmField->setError(confirmError);
    return passwordError.isEmpty() && confirmError.isEmpty();
}

void ResetPasswordPage::submitNewPassword()
{
    if (!checkPasswords())
        return;
    // Copied before the task starts, so it works on the values just checked and does not touch the
    // fields.
    const QString password = m_newPassword->text();
    const QString confirmation = m_confirm->text();
    // Nothing is shown from here: progress and outcome arrive through stateChanged, and refresh
    // picks the view.
    startOwnedTask(this, QStringLiteral("passwordUpdate"), [controller = m_context.recovery, confirmation, password] {
        return controller->updatePassword(confirmation, password);
    });
}

// Leaves for the login page only when the controller reports the recovery as cancelled. Otherwise
// the page stays, and refresh shows the state it is in.
void ResetPasswordPage::cancelRecovery()
{
    QPointer<ResetPasswordPage> self(this);
    startOwnedTask(this, QStringLiteral("passwordResetCancel"),
        [self, controller = m_context.recovery, router = m_context.router]() -> QCoro::Task<void> {
        co_await controller->cancel();
        // If the page was closed during the wait, the user is already somewhere else and must not
        // be pulled to the login page.
        if (self && controller->state().status == PasswordRecoveryStatus::cancelled)
            router->go(QStringLiteral("/login"));
    });
}

// Asks the controller to finish again from the cleanup notice, without the password being typed
// anew. The page is not captured; the new state reaches it through stateChanged.
void ResetPasswordPage::retryFinish()
{
    startOwnedTask(this, QStringLiteral("passwordResetFinish"),
        [controller = m_context.recovery] { return controller->retryFinish(); });
}

void ResetPasswordPage::changeEvent(QEvent* event)
{
    // The error colour, the headline font and the card's border come from the theme, so a palette
    // change takes the same path as a change of language.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        retranslate();
    QWidget::changeEvent(event);
}

} // namespace quorvane
