/*
 * Reduces the configured origin to scheme, host and port, builds the feed address from them and
 * measures other addresses against them. An origin that fails the checks leaves the object
 * invalid, and it then allows no address.
 */
#include "core/shell/ReleaseHost.h"

namespace quorvane {

ReleaseHost::ReleaseHost(const QString& origin)
{
    const QUrl url(origin, QUrl::StrictMode);
    const QString path = url.path();
    // Plain HTTP only for a server on this machine (the tests' fake release host).
    const bool loopback = url.host() == u"127.0.0.1" || url.host() == u"localhost" || url.host() == u"::1";
    m_valid = url.isValid() && !url.host().isEmpty() && (url.scheme() == u"https" || (url.scheme() == u"http" && loopback))
              && url.userInfo().isEmpty() && !url.hasQuery() && !url.hasFragment() && (path.isEmpty() || path == u"/");
    if (!m_valid)
        return;
    m_scheme = url.scheme();
    m_host = url.host();
    m_port = url.port();
}

QUrl ReleaseHost::feedUrl() const
{
    QUrl url;
    url.setScheme(m_scheme);
    url.setHost(m_host);
    url.setPort(m_port);
    url.setPath(QStringLiteral("/desktop-release.json"));
    return url;
}

bool ReleaseHost::isAllowedReleaseUrl(const QUrl& url) const
{
    // Ports are compared as written: with an origin that names none (-1), an address with an
    // explicit ":443" is refused even under https.
    return m_valid && url.isValid() && url.scheme() == m_scheme && url.host() == m_host && url.port() == m_port
           && url.userInfo().isEmpty() && !url.hasFragment();
}

} // namespace quorvane
