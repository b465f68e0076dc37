/*
 * Builds the page where a code is typed, the matching invitation is shown and the company is
 * joined, with all outside work going through AcceptInvitationPorts. The public methods check the
 * field and the sign-in state, set a busy flag and start a coroutine. runLookUp and runAccept
 * await the port and store the outcome in m_invitation or m_errorMessage; a successful join leaves
 * for the dashboard instead. Texts and visibility follow from that stored state only in refresh,
 * so a state change shows once refresh has run. Both coroutines take a ticket before their await
 * and stop if it has lapsed.
 */
#include "team/ui/AcceptInvitationScreen.h"

#include "core/auth/AccountError.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/FailureText.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/CompactPageScaffold.h"
#include "core/ui/FontSizes.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/ui/auth/BusyButton.h"
#include "team/logic/TeamFormat.h"
#include "team/ui/RoleBadge.h"
#include "team/ui/TeamSharedTexts.h"
#include "team/ui/TeamWidgets.h"

#include <QEvent>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QScrollArea>
#include <QToolButton>
#include <QUrlQuery>
#include <QVBoxLayout>

namespace quorvane {

namespace {
constexpr TextPair kTitle{"Join Company", "Присъединяване към компания"};
constexpr TextPair kHeading{"Enter Invitation Code", "Въведете код за покана"};
constexpr TextPair kSubtitle{"Enter the 8-character code from your invitation email", "Въведете 8-символния код от имейла с поканата"};
constexpr TextPair kDetails{"Invitation Details", "Данни за поканата"};
constexpr TextPair kCompany{"Company", "Фирма"};
constexpr TextPair kInvitationExpires{"Expires", "Изтича"};
constexpr TextPair kAccept{"Accept Invitation", "Приеми поканата"};
constexpr TextPair kJoining{"Joining...", "Присъединяване..."};
constexpr TextPair kSignInText{"Sign in or create an account to accept this invitation.",
    "Влезте или създайте акаунт, за да приемете тази покана."};
constexpr TextPair kSignIn{"Sign in to continue", "Влезте, за да продължите"};
constexpr TextPair kRegister{"Create account", "Създайте акаунт"};
constexpr TextPair kBack{"Back to Login", "Обратно към входа"};
constexpr TextPair kNotFound{"Invalid or expired invitation code", "Невалиден или изтекъл код за покана"};
// This text and kAcceptFailed end in a colon and a space because the failure's own text is
// appended directly.
constexpr TextPair kLookUpFailed{"Failed to look up invitation: ", "Поканата не може да бъде намерена: "};
constexpr TextPair kAcceptFailed{"Failed to accept invitation: ", "Поканата не може да бъде приета: "};
constexpr TextPair kJoinedAs{"Successfully joined the company as ", "Успешно се присъединихте към компанията като "};

QString failureOf(const std::exception_ptr& failure)
{
    return failureText(failure);
}
} // namespace

// Creates the widgets with most texts left empty and lets refresh fill them. That call has to stay
// behind the last widget, m_frame included, because refresh writes to all of them.
AcceptInvitationScreen::AcceptInvitationScreen(std::unique_ptr<AcceptInvitationPorts> ports, std::optional<QString> code, QWidget* parent)
    : QWidget(parent), m_ports(std::move(ports))
{
    setObjectName(QStringLiteral("acceptInvitationScreen"));
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* page = new QWidget;
    auto* outer = new QHBoxLayout(page);
    auto* column = new QWidget(page);
    // The column stops growing at 400 pixels; on a wider page the layout centres it in the
    // remaining space.
    column->setMaximumWidth(400);
    outer->addWidget(column);
    auto* layout = new QVBoxLayout(column);
    layout->setSpacing(12);
    layout->setContentsMargins(16, 24, 16, 24);
    auto* icon = new MaterialIconLabel(materialIcon::groupAdd, 64, column);
    icon->setColor(themeOf(this).scheme.primary);
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    m_title = plainTextLabel(column);
    QFont bold = m_title->font();
    bold.setBold(true);
    bold = scaledBy(bold, 1.3);
    m_title->setFont(bold);
    m_title->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_title);
    m_subtitle = plainTextLabel(column);
    m_subtitle->setAlignment(Qt::AlignCenter);
    m_subtitle->setWordWrap(true);
    layout->addWidget(m_subtitle);

    m_codeLabel = plainTextLabel(column);
    m_codeLabel->setObjectName(QStringLiteral("invitationCodeLabel"));
    layout->addWidget(m_codeLabel);
    auto* codeRow = new QHBoxLayout;
    m_code = new QLineEdit(column);
    m_code->setObjectName(QStringLiteral("invitationCode"));
    m_code->setMinimumHeight(40);
    m_code->addAction(materialIconOf(materialIcon::key, themeOf(this).scheme.onSurfaceVariant, 18), QLineEdit::LeadingPosition);
    // The 8 agrees with the length named in kSubtitle, so a change of code length has to touch
    // both.
    installCodeInputRules(m_code, 8);
    connect(m_code, &QLineEdit::returnPressed, this, &AcceptInvitationScreen::lookUpInvitationCode);
    codeRow->addWidget(m_code, 1);
    m_search = iconToolButton(QStringLiteral("invitationSearch"), materialIcon::search, themeOf(this).scheme.primary, QString(), column);
    connect(m_search, &QToolButton::clicked, this, &AcceptInvitationScreen::lookUpInvitationCode);
    codeRow->addWidget(m_search);
    m_searching = new QProgressBar(column);
    m_searching->setObjectName(QStringLiteral("invitationSearching"));
    // An equal minimum and maximum of 0 turns the bar into a busy indicator without a percentage.
    // It takes the place of the search button while a look-up runs.
    m_searching->setRange(0, 0);
    m_searching->setTextVisible(false);
    m_searching->setFixedWidth(32);
    codeRow->addWidget(m_searching);
    layout->addLayout(codeRow);

    m_error = new ErrorBanner(QStringLiteral("invitationError"), column);
    layout->addWidget(m_error);

    m_details = new QFrame(column);
    m_details->setObjectName(QStringLiteral("invitationDetails"));
    // The selector matches the object name set just above, which keeps the border off the divider
    // and the labels inside, as these are QFrames too. Renaming the object without the selector
    // would drop the border.
    m_details->setStyleSheet(QStringLiteral("#invitationDetails { border: 1px solid %1; border-radius: 12px; }")
                                 .arg(cssColor(themeOf(this).scheme.outlineVariant)));
    auto* details = new QVBoxLayout(m_details);
    m_detailsTitle = plainTextLabel(m_details);
    m_detailsTitle->setFont(bold);
    details->addWidget(m_detailsTitle);
    auto* divider = new QFrame(m_details);
    divider->setFrameShape(QFrame::HLine);
    details->addWidget(divider);
    // The loop goes over the addresses of the three member pointers, so it assigns the members
    // themselves and adds the rows in the order company, role, expiry.
    for (QLabel** row : {&m_company, &m_role, &m_expires}) {
        *row = plainTextLabel(m_details);
        (*row)->setWordWrap(true);
        details->addWidget(*row);
    }
    m_company->setObjectName(QStringLiteral("invitationCompany"));
    m_role->setObjectName(QStringLiteral("invitationRole"));
    m_expires->setObjectName(QStringLiteral("invitationExpires"));
    layout->addWidget(m_details);
    m_accept = new BusyButton(column);
    m_accept->setObjectName(QStringLiteral("acceptInvitation"));
    m_accept->setProperty("variant", "filled");
    m_accept->setIcon(materialIconOf(materialIcon::check, themeOf(this).scheme.onPrimary, 18));
    connect(m_accept, &QPushButton::clicked, this, &AcceptInvitationScreen::acceptEnteredInvitation);
    layout->addWidget(m_accept);

    m_signInBox = new QFrame(column);
    m_signInBox->setObjectName(QStringLiteral("invitationSignInPrompt"));
    m_signInBox->setStyleSheet(QStringLiteral("#invitationSignInPrompt { border: 1px solid %1; border-radius: 12px; background: %2; }")
                                   .arg(cssColor(themeOf(this).scheme.outlineVariant), cssColor(themeOf(this).scheme.surfaceVariant)));
    auto* signInLayout = new QVBoxLayout(m_signInBox);
    m_signInText = plainTextLabel(m_signInBox);
    m_signInText->setAlignment(Qt::AlignCenter);
    m_signInText->setWordWrap(true);
    signInLayout->addWidget(m_signInText);
    m_signIn = variantButton(QStringLiteral("invitationSignIn"), QString(), "filled", m_signInBox);
    // The path is put together at the click, not here, so the code carried along is the one in the
    // field at that moment.
    connect(m_signIn, &QPushButton::clicked, this, [this] { m_ports->navigate(withInviteCodeQuery(QStringLiteral("/login"))); });
    signInLayout->addWidget(m_signIn);
    m_register = variantButton(QStringLiteral("invitationRegister"), QString(), "outlined", m_signInBox);
    connect(m_register, &QPushButton::clicked, this, [this] { m_ports->navigate(withInviteCodeQuery(QStringLiteral("/register"))); });
    signInLayout->addWidget(m_register);
    layout->addWidget(m_signInBox);

    m_backToLogin = variantButton(QStringLiteral("invitationBackToLogin"), QString(), "text", column);
    connect(m_backToLogin, &QPushButton::clicked, this, [this] { m_ports->navigate(QStringLiteral("/")); });
    layout->addWidget(m_backToLogin, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    scroll->setWidget(page);

    CompactPageScaffold::Options options;
    options.body = scroll;
    options.onBack = [this] { m_ports->navigate(QStringLiteral("/")); };
    m_frame = new CompactPageScaffold(std::move(options), nullptr, nullptr, this);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(m_frame);

    // The code has to be in the field before the look-up below, since lookUpInvitationCode takes
    // no argument and reads the field.
    if (code)
        m_code->setText(*code);
    refresh();
    // With a code passed in, a signed-in user gets the invitation without pressing search. A
    // signed-out one keeps the prefilled field and the sign-in box that refresh has just shown.
    if (code && m_ports->signedIn())
        lookUpInvitationCode();
}

// Normalises the field as the look-up does, by trimming and upper-casing. With " ab12cd34 " in the
// field, "/login" becomes "/login?inviteCode=AB12CD34". The path must not hold a query yet,
// because a question mark is always added before the code.
QString AcceptInvitationScreen::withInviteCodeQuery(const QString& path) const
{
    const QString code = m_code->text().trimmed().toUpper();
    if (code.isEmpty())
        return path;
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("inviteCode"), code);
    return path + u'?' + query.toString(QUrl::FullyEncoded);
}

// Started by the search button, the return key and the constructor. A blank field leaves the page
// as it is, earlier result included.
void AcceptInvitationScreen::lookUpInvitationCode()
{
    const QString code = m_code->text().trimmed().toUpper();
    if (code.isEmpty())
        return;
    // The old result goes before the new request starts, so the details of one code are not shown
    // while another is being looked up.
    m_errorMessage.reset();
    m_invitation.reset();
    // Signed out, the port is not asked. The refresh shows the sign-in box and, with the flag
    // cleared, the search button in place of the spinner.
    if (!m_ports->signedIn()) {
        m_lookingUp = false;
        refresh();
        return;
    }
    m_lookingUp = true;
    refresh();
    startOwnedTask(m_guard.ticket(), QStringLiteral("invitationLookUp"), [this, code] { return runLookUp(code); });
}

// The code is taken by value, so it lives in the coroutine frame and later edits of the field do
// not change the running request.
QCoro::Task<void> AcceptInvitationScreen::runLookUp(QString code)
{
    const auto ticket = m_guard.ticket();
    std::exception_ptr failure;
    std::optional<CompanyInvitation> found;
    try {
        found = co_await m_ports->findInvitation(code);
    } catch (...) {
        // The exception is only kept here; it becomes a message after the ticket check, because
        // building that message uses this widget.
        failure = std::current_exception();
    }
    // The screen may have been destroyed during the await, so no member may be touched before this
    // test.
    if (!ticket)
        co_return;
    const AppStrings& s = AppStrings::of(this);
    m_lookingUp = false;
    if (failure)
        m_errorMessage = s(kLookUpFailed) + failureOf(failure);
    else {
        // An empty result is a normal answer and not a failure: it clears m_invitation, hides the
        // details and gives the not-found text without a prefix.
        m_invitation = found;
        if (!found)
            m_errorMessage = s(kNotFound);
    }
    refresh();
}

// Sends the code now in the field. While m_accepting is set, further calls return at once, so one
// join is requested at a time.
void AcceptInvitationScreen::acceptEnteredInvitation()
{
    const QString code = m_code->text().trimmed().toUpper();
    if (code.isEmpty() || m_accepting)
        return;
    // The accept button is hidden for signed-out users, but that was decided at the last refresh.
    // The session can have ended since, so the state is asked again.
    if (!m_ports->signedIn()) {
        m_ports->navigate(withInviteCodeQuery(QStringLiteral("/login")));
        return;
    }
    m_accepting = true;
    // Only the message is cleared. m_invitation stays, because the button that shows the busy text
    // is visible only while it is set.
    m_errorMessage.reset();
    refresh();
    startOwnedTask(m_guard.ticket(), QStringLiteral("invitationAccept"), [this, code] { return runAccept(code); });
}

QCoro::Task<void> AcceptInvitationScreen::runAccept(QString code)
{
    const auto ticket = m_guard.ticket();
    std::exception_ptr failure;
    std::optional<AcceptInvitationResult> result;
    try {
        result = co_await m_ports->acceptInvitation(code);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!ticket)
        co_return;
    const AppStrings& s = AppStrings::of(this);
    // Exactly one of result and failure is set here: the await either assigned a result or threw.
    if (result) {
        if (const auto* joined = std::get_if<AcceptInvitationResultSuccess>(&*result)) {
            // The reload is requested before the dashboard opens. m_accepting stays true on this
            // path, so another click cannot send the code again.
            m_ports->afterJoin();
            m_ports->showMessage(s(kJoinedAs) + joinedRoleLabel(joined->role, s.language()));
            m_ports->navigate(QStringLiteral("/dashboard"));
            co_return;
        }
        // A refusal returned as a value is shown as it came, while a thrown failure below gets the
        // kAcceptFailed prefix.
        m_errorMessage = std::get<AcceptInvitationResultError>(*result).error;
    } else {
        m_errorMessage = s(kAcceptFailed) + failureOf(failure);
    }
    m_accepting = false;
    refresh();
}

void AcceptInvitationScreen::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        refresh();
    QWidget::changeEvent(event);
}

// Derives the whole page from the stored state and the current language, so it can be called at
// any time after construction and repeated without effect on the state.
void AcceptInvitationScreen::refresh()
{
    const AppStrings& s = AppStrings::of(this);
    // Asked once per refresh, so the accept button and the sign-in box are decided by the same
    // answer and never show together.
    const bool signedIn = m_ports->signedIn();
    m_frame->setTitle(s(kTitle));
    m_title->setText(s(kHeading));
    m_subtitle->setText(s(kSubtitle));
    m_code->setPlaceholderText(s(teamSharedTexts::codeHint));
    m_codeLabel->setText(s(teamSharedTexts::invitationCode));
    m_search->setVisible(!m_lookingUp);
    m_searching->setVisible(m_lookingUp);
    m_error->setVisible(m_errorMessage.has_value());
    m_error->setText(m_errorMessage.value_or(QString()));
    m_details->setVisible(m_invitation.has_value());
    m_detailsTitle->setText(s(kDetails));
    // Without an invitation the rows keep their old text, which does not show because their parent
    // frame was hidden above.
    if (m_invitation) {
        m_company->setText(s(kCompany) + QStringLiteral(": ") + m_invitation->companyName.value_or(s(commonTexts::unknown)));
        m_role->setText(s(teamSharedTexts::role) + QStringLiteral(": ") + joinedRoleLabel(m_invitation->role, s.language()));
        // The expiry text is worked out against the time of this refresh and stays as it is until
        // the next one.
        m_expires->setText(s(kInvitationExpires) + QStringLiteral(": ")
            + formatInvitationExpiry(m_invitation->expiresAt, m_ports->now(), s.language()));
    }
    m_accept->setVisible(m_invitation.has_value() && signedIn);
    m_accept->setText(s(kAccept));
    m_accept->setBusy(m_accepting, s(kJoining));
    m_signInBox->setVisible(!signedIn);
    m_signInText->setText(s(kSignInText));
    m_signIn->setText(s(kSignIn));
    m_register->setText(s(kRegister));
    m_backToLogin->setText(s(kBack));
}

} // namespace quorvane
