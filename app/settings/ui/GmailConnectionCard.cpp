/*
 * Shows the state of the Gmail connection and runs connecting and disconnecting as coroutines. The
 * controller's state drives the view: stateChanged calls refresh(), which rebuilds the body for
 * loading, error, connected or not connected. m_connecting is the card's own addition to that
 * state and spans connectGmail() from its start to its end. Both actions hold a ticket across
 * their waits, test it before they use the card or the controller again, and then report the
 * outcome from the controller's state.
 */
#include "settings/ui/GmailConnectionCard.h"

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/FailureText.h"
#include "core/shell/AppStrings.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "settings/api/GmailProviders.h"
#include "settings/ui/SettingsWidgets.h"

#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvane {

namespace {

// Without a message host for the context the text is dropped silently, so callers need no check of
// their own.
void showGmailMessage(QWidget* context, const QString& text, MessageHost::Tone tone,
    std::chrono::milliseconds duration = MessageHost::displayTime)
{
    if (MessageHost* host = MessageHost::of(context))
        host->showMessage(text, tone, duration);
}

// The controller's error already names what failed; the prefix is added only where it does not.
QString withPrefix(const QString& prefix, QString text)
{
    // "Exception: " is 11 characters long. It goes first, since the prefix test below looks at the
    // very start: "Exception: Failed to connect to Gmail: timeout" becomes "Failed to connect to
    // Gmail: timeout" and gets no second prefix, while a bare "timeout" gets one.
    if (text.startsWith(QStringLiteral("Exception: ")))
        text.remove(0, 11);
    return text.startsWith(prefix) ? text : prefix + text;
}

} // namespace

GmailConnectionCard::GmailConnectionCard(ProviderContainer& account, QWidget* parent) : QFrame(parent), m_account(account)
{
    setObjectName(QStringLiteral("gmailConnectionCard"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    GmailConnectionController& controller = account.read(gmailConnectionControllerProvider);
    connect(&controller, &GmailConnectionController::stateChanged, this, [this] { refresh(); });
    refresh();
}

// Builds the whole body anew from the controller's state and m_connecting, so a change to either
// needs a call here. Widgets of the earlier body must not be kept across it.
void GmailConnectionCard::refresh()
{
    QVBoxLayout* column = replaceSettingsBody(this, m_body);
    const AppStrings& strings = AppStrings::of(this);
    QFrame* card = settingsCard(m_body);
    column->addWidget(card);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(8);
    layout->addWidget(settingsMutedLabel(strings({"Connect Gmail to send invoices directly", "Свържете Gmail за директно изпращане на фактури"}), card));
    const GmailConnectionState& state = m_account.read(gmailConnectionControllerProvider).state();
    // Shared by the error and the not connected cases, so a failed connection can be tried again
    // from the same button. It is disabled while connectGmail() runs.
    const auto connectButton = [&] {
        auto* button = variantButton(QStringLiteral("gmailConnect"),
            m_connecting ? strings({"Connecting...", "Свързване..."}) : strings({"Connect Gmail", "Свържи Gmail"}), "filled", card);
        button->setEnabled(!m_connecting);
        connect(button, &QPushButton::clicked, this,
            [this] { startOwnedTask(this, QStringLiteral("gmailConnect"), [this] { return connectGmail(); }); });
        layout->addWidget(button, 0, Qt::AlignLeft);
    };
    // The branches below each set this label, which lets the one object name at the end serve
    // whichever state is shown.
    QLabel* status = nullptr;
    if (state.isLoading) {
        status = settingsMutedLabel(strings({"Loading", "Зареждане"}), card);
        layout->addWidget(status);
    } else if (state.error) {
        // The error is tested before the connection: a state that holds both shows the error and
        // Connect Gmail, not the address with Disconnect.
        status = plainTextLabel(strings({"Connection error: ", "Грешка при свързване: "}) + *state.error, card);
        status->setWordWrap(true);
        status->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(themeOf(this).scheme.error)));
        layout->addWidget(status);
        connectButton();
    } else if (state.connection) {
        status = settingsTitleLabel(strings({"Gmail connected", "Gmail е свързан"}), 14, card);
        layout->addWidget(status);
        QLabel* email = settingsMutedLabel(state.connection->email, card);
        email->setObjectName(QStringLiteral("gmailEmail"));
        layout->addWidget(email);
        auto* disconnectButton = variantButton(QStringLiteral("gmailDisconnect"), strings({"Disconnect", "Прекъсни връзката"}), "outlined", card);
        connect(disconnectButton, &QPushButton::clicked, this,
            [this] { startOwnedTask(this, QStringLiteral("gmailDisconnect"), [this] { return disconnectGmail(); }); });
        layout->addWidget(disconnectButton, 0, Qt::AlignLeft);
    } else {
        status = settingsTitleLabel(strings({"Gmail not connected", "Gmail не е свързан"}), 14, card);
        layout->addWidget(status);
        connectButton();
    }
    status->setObjectName(QStringLiteral("gmailStatus"));
}

QCoro::Task<void> GmailConnectionCard::connectGmail()
{
    if (m_connecting)
        co_return;
    // Set before the first wait, so a second call returns at the check above, and before
    // refresh(), so the button is drawn disabled.
    m_connecting = true;
    refresh();
    // The account may end (a sign-out) while the sign-in waits: the card, which shows the
    // account's controller, goes on only while both it and the account live.
    const AsyncGuard::Ticket alive = AsyncGuard::ticketFor(this) & m_account.lifetimeTicket();
    const AppStrings& strings = AppStrings::of(this);
    GmailConnectionController& controller = m_account.read(gmailConnectionControllerProvider);
    // The dialog belongs to the window, not to the card, and deletes itself on close. The QPointer
    // turns null if it goes during the wait, so closeDialog can run whether or not the card still
    // lives.
    QPointer<QDialog> dialog = new QDialog(window());
    dialog->setObjectName(QStringLiteral("gmailConnectingDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(true);
    // Only the sign-in's end closes it: a tap outside or Escape must not leave it half done.
    dialog->setWindowFlag(Qt::WindowCloseButtonHint, false);
    auto* dialogLayout = new QVBoxLayout(dialog);
    dialogLayout->addWidget(settingsTitleLabel(strings({"Connecting to Gmail...", "Свързване с Gmail..."}), 15, dialog));
    dialogLayout->addWidget(settingsMutedLabel(
        strings({"You will be redirected to Google to sign in.", "Ще бъдете пренасочени към Google за вход."}), dialog));
    // Escape makes QDialog hide itself and emit rejected; showing it again from there keeps it up
    // for the rest of the wait.
    QObject::connect(dialog.data(), &QDialog::rejected, dialog.data(), [dialog] {
        if (dialog)
            dialog->show();
    });
    dialog->open();
    const auto closeDialog = [dialog] {
        if (dialog) {
            // Closing a QDialog also rejects it. The handler above has to be disconnected first,
            // or it would show the dialog again.
            dialog->disconnect();
            dialog->close();
        }
    };
    try {
        auto connect = controller.connect();
        co_await std::move(connect);
    } catch (...) {
        // The controller reports its own failures in its state; anything else still ends the wait.
        closeDialog();
        if (alive) {
            showGmailMessage(this, strings({"Error connecting to Gmail: ", "Грешка при свързване с Gmail: "}) + failureText(std::current_exception()),
                MessageHost::Tone::error);
            m_connecting = false;
            refresh();
        }
        co_return;
    }
    closeDialog();
    // The card and the controller may both be gone by now, so nothing below may run without this
    // check.
    if (!alive)
        co_return;
    // A state with neither an error nor a connection gives no message; the card just returns to
    // its idle look.
    const GmailConnectionState& state = controller.state();
    if (state.error)
        showGmailMessage(this, withPrefix(strings({"Failed to connect to Gmail: ", "Неуспешно свързване с Gmail: "}), *state.error),
            MessageHost::Tone::error);
    else if (state.connection)
        showGmailMessage(this, strings({"Successfully connected to Gmail: ", "Успешно свързване с Gmail: "}) + state.connection->email,
            MessageHost::Tone::primary, std::chrono::seconds(3));
    // Redraws made by stateChanged during the sign-in still saw m_connecting as true. Only this
    // last refresh() brings a usable button back.
    m_connecting = false;
    refresh();
}

QCoro::Task<void> GmailConnectionCard::disconnectGmail()
{
    const AsyncGuard::Ticket alive = AsyncGuard::ticketFor(this) & m_account.lifetimeTicket();
    const AppStrings& strings = AppStrings::of(this);
    auto ask = showConfirmDialog(this, strings({"Disconnect Gmail", "Прекъсни връзката с Gmail"}),
        strings({"Are you sure you want to disconnect your Gmail account? You will no longer be able to send invoices via email "
                 "until you reconnect.",
            "Сигурни ли сте, че искате да прекъснете връзката с вашия Gmail акаунт? Няма да можете да изпращате фактури по "
            "имейл, докато не се свържете отново."}),
        strings({"Disconnect", "Прекъсни връзката"}));
    const std::optional<bool> confirmed = co_await std::move(ask);
    // The ticket comes first because the question may outlive the card. An empty answer counts
    // like a "no": only an explicit true goes on.
    if (!alive || confirmed != true)
        co_return;
    // Read after the wait and the ticket check, not before the question, so no reference to the
    // controller is held while the dialog is open.
    GmailConnectionController& controller = m_account.read(gmailConnectionControllerProvider);
    auto disconnect = controller.disconnect();
    co_await std::move(disconnect);
    if (!alive)
        co_return;
    // There is no refresh() here: the connected view gives way through the controller's
    // stateChanged signal.
    const GmailConnectionState& state = controller.state();
    if (state.error)
        showGmailMessage(this, withPrefix(strings({"Error disconnecting Gmail: ", "Грешка при прекъсване на връзката с Gmail: "}), *state.error),
            MessageHost::Tone::error);
    else
        showGmailMessage(this, strings({"Gmail disconnected successfully", "Gmail е изключен успешно"}), MessageHost::Tone::primary,
            std::chrono::seconds(2));
}

} // namespace quorvane
