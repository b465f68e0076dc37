/*
 * Exchanges password-reset links for a session. The start link and later ones go through
 * handleLink into a queue, and a drain task hands them one after another to process, which reports
 * to the intent and by signal. Since the listener may be destroyed or disposed during a wait, the
 * coroutines check a QPointer or the disposed flag before touching members again.
 */
#include "core/auth/PasswordRecoveryListener.h"

#include "core/auth/AuthRecoveryIntent.h"
#include "core/backend/AuthClient.h"
#include "core/backend/BackendClient.h"
#include "core/runtime/BackgroundTask.h"

#include <QUrl>

namespace quorvane {

bool parsePasswordResetLink(const QString& link)
{
    const QUrl url(link);
    // A path of /reset-password/ fails because of its trailing slash, whereas
    // /reset-password?code=1 passes, since path() leaves the query out.
    return url.isValid() && url.scheme() == u"quorvane" && url.host() == u"auth"
        && url.path(QUrl::FullyEncoded) == u"/reset-password";
}

PasswordRecoveryListener::PasswordRecoveryListener(BackendClient& client, AuthRecoveryIntent& intent,
    IncomingLinkSource* links, QObject* parent)
    : QObject(parent), m_client(client), m_intent(intent), m_links(links)
{
}

PasswordRecoveryListener::~PasswordRecoveryListener() = default;

QCoro::Task<void> PasswordRecoveryListener::start()
{
    if (m_started || m_disposed)
        co_return;
    m_started = true;
    if (!m_links)
        co_return;
    // Connected before the wait below, so a link that arrives while the start link is being
    // fetched is still queued.
    m_linkConnection = connect(m_links.data(), &IncomingLinkSource::linkReceived, this,
        &PasswordRecoveryListener::handleLink);
    QPointer<PasswordRecoveryListener> self(this);
    std::optional<QString> initial;
    try {
        initial = co_await m_links->initialLink();
    } catch (...) {
        // A source that cannot tell its start link has none to give.
    }
    if (self && !m_disposed && initial)
        handleLink(*initial);
}

void PasswordRecoveryListener::handleLink(const QString& link)
{
    if (m_disposed)
        return;
    m_pending.append(link);
    if (!m_draining)
        startOwnedTask(this, QStringLiteral("passwordRecoveryLinks"), [this] { return drain(); });
}

QCoro::Task<void> PasswordRecoveryListener::drain()
{
    QPointer<PasswordRecoveryListener> self(this);
    m_draining = true;
    while (self && !m_pending.isEmpty()) {
        const QString link = m_pending.takeFirst();
        co_await process(link);
    }
    if (self)
        m_draining = false;
}

QCoro::Task<void> PasswordRecoveryListener::process(QString link)
{
    if (m_disposed || !parsePasswordResetLink(link) || m_handledLinks.contains(link))
        co_return;
    // Entered before the exchange, so the same link arriving again is skipped whether the first is
    // still running, succeeded or failed.
    m_handledLinks.insert(link);
    m_intent.markProvisional();
    m_recoverySession.reset();

    QPointer<PasswordRecoveryListener> self(this);
    std::optional<AuthSession> session;
    bool failed = false;
    try {
        session = co_await m_client.auth().getSessionFromUrl(QUrl(link));
    } catch (...) {
        failed = true;
    }
    if (!self || m_disposed)
        co_return;
    if (failed || !session) {
        m_intent.markFailed();
        emit recoveryOutcome(false, std::nullopt);
        co_return;
    }
    // The session and the intent are set before the signal, so receivers that query them see the
    // new state.
    m_recoverySession = session;
    m_intent.confirm(session->user.id);
    emit recoveryOutcome(true, session);
}

void PasswordRecoveryListener::clearRecoverySession()
{
    m_recoverySession.reset();
    m_intent.reset();
}

void PasswordRecoveryListener::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    disconnect(m_linkConnection);
    m_pending.clear();
    m_recoverySession.reset();
    m_intent.reset();
}

} // namespace quorvane
