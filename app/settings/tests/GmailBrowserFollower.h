#pragma once

// Stands in for the user's browser in the Gmail tests: opens the consent page without following
// its redirect, then calls the address it redirects to (the application's loopback port), as a
// browser would once the user approved. Beside it, the Gmail settings and service on the fakes.

#include "settings/api/GmailOAuth.h"
#include "settings/api/GmailService.h"
#include "testing/TestSupport.h"
#include "testing/fakes/GoogleOAuthFake.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QTcpServer>

#include <memory>

namespace quorvane::testing {

inline BrowserOpener browserFollower(std::shared_ptr<QNetworkAccessManager> network, std::shared_ptr<int> opened = {})
{
    return [network, opened](const QUrl& url) {
        if (opened)
            ++*opened;
        QNetworkRequest consent(url);
        consent.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        QNetworkReply* reply = network->get(consent);
        // The reply is the manager's child: a slot that held the manager itself would, as the reply
        // goes, destroy the manager, which deletes the reply a second time.
        QObject::connect(reply, &QNetworkReply::finished, reply, [weak = std::weak_ptr(network), reply] {
            reply->deleteLater();
            const QUrl back = reply->header(QNetworkRequest::LocationHeader).toUrl();
            const std::shared_ptr<QNetworkAccessManager> network = weak.lock();
            if (!network || !back.isValid() || back.isEmpty())
                return;
            QNetworkReply* redirect = network->get(QNetworkRequest(back));
            QObject::connect(redirect, &QNetworkReply::finished, redirect, &QObject::deleteLater);
        });
    };
}

// The fake Google service's OAuth client and hosts on `server`, with a free callback port.
inline GmailOAuthSettings fakeGmailSettings(const FakeHttpServer& server);

// A loopback port that nothing listens on right now. It is taken below the system's range of
// ephemeral ports (32768 on): a port from that range is free only until some other process's
// outgoing connection takes it as its own end, and the sign-in listens on it later, twice.
inline int freeLoopbackPort()
{
    for (;;) {
        const int port = 20000 + int(QRandomGenerator::global()->bounded(12768));
        QTcpServer probe;
        if (probe.listen(QHostAddress::LocalHost, quint16(port)))
            return port;
    }
}

inline GmailOAuthSettings fakeGmailSettings(const FakeHttpServer& server)
{
    GmailOAuthSettings settings;
    settings.clientId = QString::fromLatin1(GoogleOAuthFake::kClientId);
    settings.clientSecret = QString::fromLatin1(GoogleOAuthFake::kClientSecret);
    settings.redirectPort = QString::number(freeLoopbackPort());
    const QUrl host = server.url(QString::fromLatin1(GoogleOAuthFake::kPrefix));
    settings.accountsHost = host;
    settings.oauthHost = host;
    settings.apiHost = host;
    return settings;
}

// The Gmail service of an account over `client` and `encryption`, calling the Google fakes on
// `server` through the thread's network manager, with no browser, on the system clock.
inline std::unique_ptr<GmailService> fakeGmailService(BackendClient& client, FieldEncryption& encryption,
    const FakeHttpServer& server)
{
    return std::make_unique<GmailService>(client, encryption, fakeGmailSettings(server), nullptr, BrowserOpener(), systemClock());
}

} // namespace quorvane::testing
