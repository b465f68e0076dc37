#pragma once

// Stands in for the user's browser in the Gmail tests: opens the consent page without following
// its redirect, then calls the address it redirects to (the application's loopback port), as a
// browser would once the user approved.

#include "settings/api/GmailOAuth.h"
#include "testing/fakes/GoogleOAuthFake.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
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
        QObject::connect(reply, &QNetworkReply::finished, reply, [network, reply] {
            reply->deleteLater();
            const QUrl back = reply->header(QNetworkRequest::LocationHeader).toUrl();
            if (!back.isValid() || back.isEmpty())
                return;
            QNetworkReply* redirect = network->get(QNetworkRequest(back));
            QObject::connect(redirect, &QNetworkReply::finished, redirect, &QObject::deleteLater);
        });
    };
}

// The fake Google service's OAuth client and hosts on `server`, with a free callback port.
inline GmailOAuthSettings fakeGmailSettings(const FakeHttpServer& server);

// A loopback port that nothing listens on right now.
inline int freeLoopbackPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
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

} // namespace quorvane::testing
