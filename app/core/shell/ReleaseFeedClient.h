#pragma once

#include "core/runtime/Clock.h"
#include "core/shell/AppUpdateTypes.h"
#include "core/shell/ReleaseHost.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

// Where the update controller learns of newer releases.
class ReleaseFeed {
public:
    virtual ~ReleaseFeed() = default;
    // A newer release for this installation, or none. Never fails.
    virtual QCoro::Task<std::optional<ReleaseInfo>> fetchLatest() = 0;
};

// The release feed at "/desktop-release.json" on the release host: a newer 64-bit Windows release
// with its installer asset, and whether the running version is below the supported minimum.
class ReleaseFeedClient final : public ReleaseFeed {
public:
    static constexpr qint64 maxFeedBytes = 262144;
    static constexpr std::chrono::milliseconds timeLimit{5000};
    static constexpr qint64 maxInstallerBytes = 536870912;

    ReleaseFeedClient(ReleaseHost host, QString currentVersion, Clock& clock);

    QCoro::Task<std::optional<ReleaseInfo>> fetchLatest() override;

    // The release a feed document offers to this installation, or none (the rules of the feed).
    std::optional<ReleaseInfo> parseFeed(const QByteArray& body) const;

    const ReleaseHost& host() const { return m_host; }

private:
    ReleaseHost m_host;
    QString m_currentVersion;
    Clock& m_clock;
};

// The shared checks of an offered installer: its name, digest and size, and an address on the
// release host, without a query, whose path is "/releases/windows/<version>/<name>".
bool isValidReleaseTag(QStringView tag);
bool isValidInstallerName(QStringView name);
bool isValidSha256(QStringView digest);
bool isValidInstallerSize(qint64 size);
bool isValidInstallerUrl(const ReleaseHost& host, const QString& url, QStringView version, QStringView installerName);

} // namespace quorvane
