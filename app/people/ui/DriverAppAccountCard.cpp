/*
 * Shows and changes a worker's access to the driver app: the company-wide switch, the invitation
 * by e-mail, the sign-in link and the removal of access. The constructor builds the widgets once,
 * takeStateFrom() copies the worker's account state into members, and refresh() derives the whole
 * display from those members, the busy flags, the company and the current member. The three
 * coroutines share one pattern: set a busy flag, refresh, wait for the backend, stop if the card
 * or the account has ended, then clear the flag, report and refresh again.
 */
#include "people/ui/DriverAppAccountCard.h"

#include "core/auth/AccountProviders.h"
#include "core/auth/AuthProviders.h"
#include "core/auth/CompanyController.h"
#include "core/auth/CompanyMemberProviders.h"
#include "core/backend/BackendClient.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/Dividers.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/util/Guards.h"
#include "core/util/SofiaTime.h"
#include "domain/catalogue/DomainErrors.h"
#include "people/data/DriverAppAccess.h"
#include "people/ui/WorkerViewPieces.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace quorvane {

namespace {
namespace driverAppAccountCardTexts {
constexpr TextPair title{"Driver App Account", "Акаунт в приложението за шофьори"};
constexpr TextPair switchTitle{"Driver app enabled", "Приложението за шофьори е включено"};
constexpr TextPair switchSubtitle{"Owner/admin setting. Enable only for an approved internal pilot company.",
    "Настройка за собственик/администратор. Включвайте я само за одобрена компания във вътрешния пилот."};
constexpr TextPair offNote{"Invitation controls stay unavailable until the driver app is enabled for this company.",
    "Поканите остават недостъпни, докато приложението за шофьори не бъде включено за тази компания."};
constexpr TextPair linked{"Account linked", "Акаунтът е свързан"};
constexpr TextPair invited{"Invitation sent", "Поканата е изпратена"};
// This text and the next are joined with the address and the date in refresh(), so their outer
// spaces are part of the sentence.
constexpr TextPair sentTo{"Sent to ", "Изпратена до "};
constexpr TextPair availableUntil{" · available until ", " · налична до "};
constexpr TextPair help{"Enter the email the driver will use. We will send a secure sign-in link and connect it to this worker profile.",
    "Въведете имейла, който водачът ще използва. Ще изпратим защитена връзка за вход и ще я свържем с този профил."};
constexpr TextPair emailLabel{"Driver email", "Имейл на водача"};
constexpr TextPair send{"Send invitation", "Изпрати покана"};
constexpr TextPair resend{"Resend invitation", "Изпрати отново"};
constexpr TextPair signInLink{"Send sign-in link", "Изпрати връзка за вход"};
constexpr TextPair removeAccess{"Remove access", "Премахни достъпа"};
constexpr TextPair emailInvalid{"Please enter a valid email address", "Моля, въведете валиден имейл адрес"};
constexpr TextPair inviteSent{"The driver invitation email was sent.", "Имейлът с поканата е изпратен."};
constexpr TextPair inviteFailed{"The invitation could not be sent. Please try again.",
    "Поканата не можа да бъде изпратена. Моля, опитайте отново."};
// The worker's name goes between this text and removeQuestionEnd, so this one must end in a space
// and the other must begin with the question mark.
constexpr TextPair removeQuestion{"Remove driver app access for ", "Да се премахне ли достъпът до приложението за "};
constexpr TextPair removeQuestionEnd{"? Access to this worker profile stops immediately; their authentication account is kept.",
    "? Достъпът до този профил спира веднага, а профилът за удостоверяване се запазва."};
constexpr TextPair removed{"Driver app access was removed.", "Достъпът до приложението е премахнат."};
constexpr TextPair removeFailed{"Driver app access could not be removed. Please try again.",
    "Достъпът не можа да бъде премахнат. Моля, опитайте отново."};
constexpr TextPair settingFailed{"The driver app setting could not be updated. Please try again.",
    "Настройката за приложението не можа да бъде обновена. Моля, опитайте отново."};
} // namespace driverAppAccountCardTexts
} // namespace

namespace {


// Dismisses the message on show first, so that the latest outcome takes its place instead of
// following it. If no host is found, the dismissal is skipped and the new message is still
// requested.
void replaceMessage(QWidget* context, const QString& text, bool error)
{
    if (MessageHost* host = MessageHost::of(context))
        host->dismissCurrent();
    if (error)
        showErrorSnackMessage(context, text);
    else
        showFloatingSnackMessage(context, text);
}

} // namespace

// Returns the text to show under the field, or nullopt when the address passes. Outer white space
// is ignored, so an entry of three spaces trims to empty and gets the request to enter an address,
// not the text for an invalid one.
std::optional<TextPair> driverInviteEmailError(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return commonTexts::pleaseEnterEmail;
    // Checks the shape, not the full address syntax: exactly one @, no white space, and after the
    // @ a dot with at least one character on either side. A host without a dot fails, while one
    // with a subdomain and two dots passes. Being static, the pattern is built once and reused.
    static const QRegularExpression pattern(QStringLiteral(R"(^[^\s@]+@[^\s@]+\.[^\s@]+$)"));
    if (!pattern.match(trimmed).hasMatch())
        return driverAppAccountCardTexts::emailInvalid;
    return std::nullopt;
}

DriverAppAccountCard::DriverAppAccountCard(PageContext context, Worker worker, QWidget* parent)
    : QFrame(parent), m_context(std::move(context)), m_worker(std::move(worker))
{
    setObjectName(QStringLiteral("driverAppAccountCard"));
    setProperty("card", true);
    setFrameShape(QFrame::StyledPanel);
    const AppStrings& strings = AppStrings::of(parent);
    const AppTheme& theme = themeOf(parent);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new DetailSectionHeader(strings(driverAppAccountCardTexts::title), materialIcon::phoneIphone, this));
    layout->addWidget(horizontalRule(this));
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("driverAppProgress"));
    // A range of 0 to 0 makes Qt draw a busy bar without a percentage; refresh() shows it while
    // there is no company to display.
    m_progress->setRange(0, 0);
    m_progress->setMaximumHeight(4);
    m_progress->setTextVisible(false);
    layout->addWidget(m_progress);

    m_body = new QWidget(this);
    auto* body = new QVBoxLayout(m_body);
    body->setContentsMargins(0, 0, 0, 0);
    m_switch = new QCheckBox(strings(driverAppAccountCardTexts::switchTitle), m_body);
    m_switch->setObjectName(QStringLiteral("driverAppSwitch"));
    body->addWidget(m_switch);
    auto* subtitle = plainTextLabel(strings(driverAppAccountCardTexts::switchSubtitle), m_body);
    subtitle->setWordWrap(true);
    subtitle->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(theme.palette.neutral500)));
    body->addWidget(subtitle);
    m_offNote = plainTextLabel(strings(driverAppAccountCardTexts::offNote), m_body);
    m_offNote->setObjectName(QStringLiteral("driverAppOffNote"));
    m_offNote->setWordWrap(true);
    body->addWidget(m_offNote);

    // Groups what makes sense only with the driver app enabled, so refresh() can hide it with one
    // call.
    m_onBox = new QWidget(m_body);
    auto* on = new QVBoxLayout(m_onBox);
    on->setContentsMargins(0, 0, 0, 0);
    m_status = new QLabel(m_onBox);
    m_status->setObjectName(QStringLiteral("driverAppStatus"));
    m_status->setTextFormat(Qt::PlainText);
    m_status->setWordWrap(true);
    on->addWidget(m_status);
    m_statusDetail = new QLabel(m_onBox);
    m_statusDetail->setObjectName(QStringLiteral("driverAppStatusDetail"));
    m_statusDetail->setTextFormat(Qt::PlainText);
    m_statusDetail->setWordWrap(true);
    on->addWidget(m_statusDetail);
    auto* emailCaption = plainTextLabel(strings(driverAppAccountCardTexts::emailLabel), m_onBox);
    // refresh() finds this caption by its object name, so the two strings must stay the same.
    emailCaption->setObjectName(QStringLiteral("driverEmailLabel"));
    on->addWidget(emailCaption);
    m_email = new QLineEdit(m_onBox);
    m_email->setObjectName(QStringLiteral("driverEmailField"));
    m_email->setPlaceholderText(QStringLiteral("driver@company.com"));
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    m_email->addAction(materialIconOf(materialIcon::mail, theme.scheme.onSurfaceVariant, 18), QLineEdit::LeadingPosition);
    on->addWidget(m_email);
    m_emailError = plainTextLabel(m_onBox);
    m_emailError->setObjectName(QStringLiteral("driverEmailError"));
    m_emailError->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(theme.scheme.error)));
    m_emailError->hide();
    on->addWidget(m_emailError);
    auto* buttons = new QHBoxLayout;
    // Created without text, because refresh() chooses between sending and resending.
    m_invite = variantButton(QStringLiteral("driverInviteButton"), QString(), "filled", m_onBox);
    m_signInLink = variantButton(QStringLiteral("driverSignInLinkButton"), strings(driverAppAccountCardTexts::signInLink), "outlined", m_onBox);
    m_remove = variantButton(QStringLiteral("driverRemoveAccessButton"), strings(driverAppAccountCardTexts::removeAccess), "outlined", m_onBox);
    m_remove->setStyleSheet(QStringLiteral("QPushButton { color: %1; }").arg(cssColor(theme.scheme.error)));
    buttons->addWidget(m_invite);
    buttons->addWidget(m_signInLink);
    buttons->addWidget(m_remove);
    buttons->addStretch(1);
    on->addLayout(buttons);
    body->addWidget(m_onBox);
    layout->addWidget(m_body);

    // Lets the void signal handlers start a coroutine as a named task that has this card as its
    // owner.
    const auto start = [this](const char* name, auto work) {
        startOwnedTask(this, QString::fromLatin1(name), std::move(work));
    };
    // The invite button, the sign-in link button and Enter in the field all run sendInvitation(),
    // which tells the cases apart by m_linked and not by who called it.
    connect(m_invite, &QPushButton::clicked, this, [this, start] { start("driverInvite", [this] { return sendInvitation(); }); });
    connect(m_signInLink, &QPushButton::clicked, this, [this, start] { start("driverSignInLink", [this] { return sendInvitation(); }); });
    connect(m_email, &QLineEdit::returnPressed, this, [this, start] { start("driverInvite", [this] { return sendInvitation(); }); });
    connect(m_remove, &QPushButton::clicked, this, [this, start] { start("driverRemoveAccess", [this] { return removeAccess(); }); });
    // The signal is clicked, not toggled: refresh() calls setChecked, which can emit toggled but
    // not clicked, so a repaint of the stored value never starts another update.
    connect(m_switch, &QCheckBox::clicked, this, [this, start](bool checked) {
        start("driverAppSwitch", [this, checked] { return changeSwitch(checked); });
    });

    CompanyController& company = m_context.account->read(companyControllerProvider);
    // The company and the member can change independently of each other, so both lead to
    // refresh(), which reads the two anew instead of relying on what a signal carries.
    connect(&company, &CompanyController::stateChanged, this, &DriverAppAccountCard::refresh);
    m_memberSubscription = m_context.account->listen(currentCompanyMemberProvider, [this] { refresh(); });
    // Must come before refresh(), which chooses the status and the visible controls from the
    // members set here.
    takeStateFrom(m_worker);
    refresh();
}

DriverAppAccountCard::~DriverAppAccountCard() = default;

// A worker with a user id counts as linked; one with just an account e-mail counts as invited. The
// field prefers that account e-mail, then the worker's contact e-mail, then stays empty. A worker
// with a contact e-mail alone is therefore shown as not invited, with the address already filled
// in.
void DriverAppAccountCard::takeStateFrom(const Worker& worker)
{
    m_linked = worker.userId.has_value();
    m_invitedEmail = worker.driverAccountEmail;
    m_inviteExpiresAt = worker.driverInviteExpiresAt;
    m_email->setText(worker.driverAccountEmail.value_or(worker.email.value_or(QString())));
}

// Can be called at any time and as often as needed, since it sets the display from current state
// and starts no request. Without a company it shows just the progress bar and leaves the body's
// widgets as they were, hidden.
void DriverAppAccountCard::refresh()
{
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    const std::optional<Company> company = m_context.account->read(companyControllerProvider).company();
    m_progress->setVisible(!company);
    m_body->setVisible(company.has_value());
    if (!company)
        return;
    // Two levels can be empty: the pointer when there is no value yet, and the optional inside
    // when the value holds no member. In both cases the switch stays disabled.
    const auto* member = m_context.account->read(currentCompanyMemberProvider).valueOrNull();
    const bool mayChange = member && member->has_value() && isOwnerOrAdmin(**member);
    // Takes the stored setting, not the user's last click, so an update that failed falls back to
    // the old position.
    m_switch->setChecked(company->driverAppEnabled);
    m_switch->setEnabled(mayChange && !m_updatingSetting);
    const bool on = company->driverAppEnabled;
    m_offNote->setVisible(!on);
    m_onBox->setVisible(on);
    // An invitation is pending only until the worker is linked. With an invited e-mail and no link
    // the worker is pending; with both, the linked branch wins and the e-mail becomes its detail
    // line.
    const bool pending = !m_linked && m_invitedEmail.has_value();
    if (m_linked) {
        m_status->setText(strings(driverAppAccountCardTexts::linked));
        m_status->setStyleSheet(QStringLiteral("color: %1; font-weight: 600;").arg(cssColor(theme.scheme.primary)));
        m_statusDetail->setText(m_invitedEmail.value_or(QString()));
        m_statusDetail->setVisible(m_invitedEmail.has_value());
    } else if (pending) {
        m_status->setText(strings(driverAppAccountCardTexts::invited));
        m_status->setStyleSheet(QStringLiteral("color: %1; font-weight: 600;").arg(cssColor(theme.scheme.tertiary)));
        QString detail = strings(driverAppAccountCardTexts::sentTo) + *m_invitedEmail;
        // The expiry is optional; without it the line ends after the address.
        if (m_inviteExpiresAt) {
            // The month name follows the app's language rather than the system locale; any
            // language other than English uses Bulgarian.
            const QLocale locale(strings.language() == Language::english ? QLocale::English : QLocale::Bulgarian);
            detail += strings(driverAppAccountCardTexts::availableUntil)
                + locale.toString(sofiaCalendarDay(*m_inviteExpiresAt), QStringLiteral("d MMM yyyy"));
        }
        m_statusDetail->setText(detail);
        m_statusDetail->show();
    } else {
        m_status->setText(strings(driverAppAccountCardTexts::help));
        // Clears the colour and weight that an earlier linked or pending state may have left on
        // the same label.
        m_status->setStyleSheet(QString());
        m_statusDetail->hide();
    }
    // The caption has no member of its own and is looked up by name. findChild gives null for an
    // unknown name, and the loop dereferences what it gets.
    for (QWidget* w : {static_cast<QWidget*>(m_email), findChild<QWidget*>(QStringLiteral("driverEmailLabel"))})
        w->setVisible(!m_linked);
    // The error belongs to the field, which is hidden for a linked worker. For others it stays as
    // the last check in sendInvitation() left it.
    if (m_linked)
        m_emailError->hide();
    m_email->setEnabled(!m_sending);
    m_invite->setVisible(!m_linked);
    m_invite->setText(strings(pending ? driverAppAccountCardTexts::resend : driverAppAccountCardTexts::send));
    m_invite->setEnabled(!m_sending);
    // A linked worker without a known account e-mail gets no sign-in link button, only the one for
    // removing access.
    m_signInLink->setVisible(m_linked && m_invitedEmail.has_value());
    m_signInLink->setEnabled(!m_sending);
    m_remove->setVisible(m_linked);
    m_remove->setEnabled(!m_removing);
}

// Serves both a first or repeated invitation and the sign-in link of a linked worker. For a linked
// worker the field is hidden and its text is used without a check, as it was filled by
// takeStateFrom().
QCoro::Task<void> DriverAppAccountCard::sendInvitation()
{
    if (!m_linked) {
        const std::optional<TextPair> error = driverInviteEmailError(m_email->text());
        m_emailError->setText(error ? AppStrings::of(this)(*error) : QString());
        m_emailError->setVisible(error.has_value());
        // Leaves before the busy flag is set, so the field stays enabled for correction.
        if (error)
            co_return;
    }
    // The card shows the account's company: after the wait it is refreshed only while both the
    // card and the account live.
    const AsyncGuard::Ticket alive = AsyncGuard::ticketFor(this) & m_context.account->lifetimeTicket();
    // Set and shown before the first wait: refresh() then disables the field and both sending
    // buttons, so neither a click nor Enter can start a second request from this card.
    m_sending = true;
    refresh();
    const QString typed = m_email->text();
    BackendClient& client = m_context.account->read(backendClientProvider);
    // Stays empty if the call throws, which turns an exception into the failure message below.
    std::optional<DriverInviteResult> result;
    try {
        result = co_await inviteDriverToApp(client, typed, m_worker.id);
    } catch (...) {
    }
    // Has to come before any member is touched, since after the wait this card may no longer
    // exist.
    if (!alive)
        co_return;
    m_sending = false;
    if (result) {
        // The address in the answer wins over the typed one. Either way the e-mail now has a
        // value, so an unlinked worker becomes pending and the button changes to resending.
        m_invitedEmail = result->email.value_or(typed.trimmed());
        m_inviteExpiresAt = result->expiresAt;
        replaceMessage(this, AppStrings::of(this)(driverAppAccountCardTexts::inviteSent), false);
    } else {
        // The server's own text stays out of sight.
        replaceMessage(this, AppStrings::of(this)(driverAppAccountCardTexts::inviteFailed), true);
    }
    refresh();
}

QCoro::Task<void> DriverAppAccountCard::removeAccess()
{
    // The account may end while the question is open or the removal waits: after a wait, it is
    // touched only while both the card and the account live.
    const AsyncGuard::Ticket alive = AsyncGuard::ticketFor(this) & m_context.account->lifetimeTicket();
    const AppStrings& strings = AppStrings::of(this);
    auto ask = showConfirmDialog(this, strings(driverAppAccountCardTexts::removeAccess),
        strings(driverAppAccountCardTexts::removeQuestion) + m_worker.name + strings(driverAppAccountCardTexts::removeQuestionEnd), strings(driverAppAccountCardTexts::removeAccess));
    // An empty answer counts as no. The liveness check follows in the same condition, before the
    // account is read again.
    const std::optional<bool> answer = co_await std::move(ask);
    if (!answer.value_or(false) || !alive)
        co_return;
    m_removing = true;
    refresh();
    BackendClient& client = m_context.account->read(backendClientProvider);
    // Set only after the call has returned without throwing, so the local state is cleared for a
    // completed removal alone.
    bool done = false;
    try {
        co_await revokeDriverAppAccess(client, m_worker.id);
        done = true;
    } catch (...) {
    }
    if (!alive)
        co_return;
    m_removing = false;
    if (done) {
        // With the link and the e-mail both cleared, refresh() falls to the help text and offers
        // the field and a first invitation again. The field's own text is not cleared, so the last
        // address can be used once more.
        m_linked = false;
        m_invitedEmail.reset();
        m_inviteExpiresAt.reset();
        replaceMessage(this, AppStrings::of(this)(driverAppAccountCardTexts::removed), false);
    } else {
        replaceMessage(this, AppStrings::of(this)(driverAppAccountCardTexts::removeFailed), true);
    }
    refresh();
}

// Receives the position the user clicked, which is the wanted value and not yet the stored one.
QCoro::Task<void> DriverAppAccountCard::changeSwitch(bool enabled)
{
    const AsyncGuard::Ticket alive = AsyncGuard::ticketFor(this) & m_context.account->lifetimeTicket();
    m_updatingSetting = true;
    // Puts the box back to the stored value and disables it for the wait. Switching on from off,
    // for example, shows off again until the company's state reports the change.
    refresh();
    CompanyController& company = m_context.account->read(companyControllerProvider);
    bool failed = false;
    try {
        co_await company.updateDriverAppEnabled(enabled);
    } catch (...) {
        // Only noted here, because the message needs the card and must wait for the liveness
        // check.
        failed = true;
    }
    if (!alive)
        co_return;
    m_updatingSetting = false;
    if (failed)
        replaceMessage(this, AppStrings::of(this)(driverAppAccountCardTexts::settingFailed), true);
    // Enables the switch again if the member may change it, and shows whichever value the company
    // now holds, after success or failure alike.
    refresh();
}

} // namespace quorvane
