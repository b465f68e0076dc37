#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace quorvane {

// The one host the self-update talks to: the maker's release server, a deployment setting. Its
// origin is "https://<host>"; only a server on this machine (a test's fake release host) may be
// plain "http" and name a port.
class ReleaseHost {
public:
    // "https://releases.example.org" (no path, query, user information or fragment), or
    // "http://127.0.0.1:<port>". Anything else gives an invalid host that accepts nothing.
    explicit ReleaseHost(const QString& origin);

    bool isValid() const { return m_valid; }
    // The feed: the origin followed by "/desktop-release.json".
    QUrl feedUrl() const;

    // Whether the self-update may send a request to `url`: its scheme and host are the release
    // host's, it names no other port (and no port at all unless the origin does), and it has no
    // user information and no fragment.
    bool isAllowedReleaseUrl(const QUrl& url) const;

private:
    bool m_valid = false;
    QString m_scheme;
    QString m_host;
    int m_port = -1;
};

} // namespace quorvane
