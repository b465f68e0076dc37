/*
 * Downloads the release feed under a size and a time limit and turns it into at most one offered
 * release. fetchLatest gathers the body and hands it to parseFeed, which checks the tag, picks an
 * installer asset and decides whether the update is required. Both turn a standard exception into
 * an empty result, so the caller cannot tell a failed download from the absence of a newer
 * release. The isValid functions are the checks parseFeed applies to the tag and to each asset.
 */
#include "core/shell/ReleaseFeedClient.h"

#include "core/runtime/Json.h"
#include "core/runtime/JsonReader.h"
#include "core/shell/ReleaseVersion.h"
#include "core/shell/UpdateHttp.h"

#include <QRegularExpression>
#include <QUrl>

namespace quorvane {

namespace {

// hasMatch is also true for a match inside a longer text, so the whole-text guarantee comes from
// the \A and \z in the patterns. A pattern passed here needs both; "$" would still let a trailing
// newline through.
bool matchesWhole(const QRegularExpression& re, QStringView text)
{
    return re.match(text.toString()).hasMatch();
}

const QRegularExpression& tagPattern()
{
    // "v2.0.0+17" and "2.0.0" match, "2.0" does not: all three numbers are needed, the "v" and the
    // build suffix are not.
    static const QRegularExpression re(QStringLiteral("\\Av?[0-9]+\\.[0-9]+\\.[0-9]+(?:\\+[0-9A-Za-z.]+)?\\z"));
    return re;
}

const QRegularExpression& minimumPattern()
{
    static const QRegularExpression re(QStringLiteral("\\A[0-9]+\\.[0-9]+\\.[0-9]+\\z"));
    return re;
}

QString toQString(const nlohmann::ordered_json& value)
{
    return QString::fromStdString(value.get<std::string>());
}

} // namespace

bool isValidReleaseTag(QStringView tag)
{
    return matchesWhole(tagPattern(), tag);
}

bool isValidInstallerName(QStringView name)
{
    static const QRegularExpression re(QStringLiteral("\\A[A-Za-z0-9][A-Za-z0-9._-]{0,127}\\.exe\\z"));
    return matchesWhole(re, name);
}

bool isValidSha256(QStringView digest)
{
    static const QRegularExpression re(QStringLiteral("\\A[a-fA-F0-9]{64}\\z"));
    return matchesWhole(re, digest);
}

bool isValidInstallerSize(qint64 size)
{
    return size >= 1 && size <= ReleaseFeedClient::maxInstallerBytes;
}

bool isValidInstallerUrl(const ReleaseHost& host, const QString& url, QStringView version, QStringView installerName)
{
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || !host.isAllowedReleaseUrl(parsed) || parsed.hasQuery())
        return false;
    // The build suffix is not part of the path: version "2.0.0+17" with "Setup.exe" expects
    // "/releases/windows/2.0.0/Setup.exe". Comparing the fully encoded path means an escaped
    // spelling of the same characters is not taken as equal.
    const QString expected = QStringLiteral("/releases/windows/") + releaseVersionCore(version) + u'/' + installerName.toString();
    return parsed.path(QUrl::FullyEncoded) == expected;
}

ReleaseFeedClient::ReleaseFeedClient(ReleaseHost host, QString currentVersion, Clock& clock)
    : m_host(std::move(host)), m_currentVersion(std::move(currentVersion)), m_clock(clock)
{
}

std::optional<ReleaseInfo> ReleaseFeedClient::parseFeed(const QByteArray& body) const
{
    using nlohmann::ordered_json;
    try {
        // Strict UTF-8: the parser rejects invalid sequences.
        const ordered_json feed = ordered_json::parse(body.begin(), body.end());
        if (!feed.is_object())
            return std::nullopt;
        const auto tagIt = feed.find("tag_name");
        if (tagIt == feed.end() || !tagIt->is_string())
            return std::nullopt;
        const JsonReader feedFields(feed);
        if (feedFields.flagOr("draft", false) || feedFields.flagOr("prerelease", false))
            return std::nullopt;
        QString version = toQString(*tagIt);
        if (!isValidReleaseTag(version))
            return std::nullopt;
        // The "v" has to go before comparing, because a part that is not all digits counts as 0:
        // "v2.1.0" would be read as 0.1.0.
        if (version.startsWith(u'v'))
            version.remove(0, 1);
        const QString core = releaseVersionCore(version);
        // An equal version ends here too, so the running release is not offered again.
        if (!compareReleaseVersions(core, m_currentVersion))
            return std::nullopt;

        std::optional<QString> notes;
        // Missing or null notes are accepted and stay empty; notes of another type reject the
        // whole feed.
        if (const auto it = feed.find("body"); it != feed.end() && !it->is_null()) {
            if (!it->is_string())
                return std::nullopt;
            notes = toQString(*it);
        }

        // The first asset that passes all checks wins, in feed order. An unsuitable one is skipped
        // rather than failing the feed, so entries for other platforms may stand beside it.
        const ordered_json* chosen = nullptr;
        if (const auto assets = feed.find("assets"); assets != feed.end() && !assets->is_null()) {
            if (!assets->is_array())
                return std::nullopt;
            for (const ordered_json& asset : *assets) {
                if (!asset.is_object())
                    continue;
                const JsonReader file(asset);
                const auto name = file.text("name");
                const auto sha = file.text("sha256");
                const auto url = file.text("browser_download_url");
                const auto sizeIt = asset.find("size");
                if (file.text("platform") != u"windows" || file.text("architecture") != u"x64" || !name
                    || !isValidInstallerName(*name) || !sha || !isValidSha256(*sha) || sizeIt == asset.end()
                    || !sizeIt->is_number_integer() || !url)
                    continue;
                // An unsigned value above INT64_MAX does not fit the signed type, so it becomes
                // -1, which the range check below refuses.
                const qint64 size = sizeIt->is_number_unsigned() && sizeIt->get<std::uint64_t>() > std::uint64_t(INT64_MAX)
                                        ? -1
                                        : sizeIt->get<std::int64_t>();
                if (!isValidInstallerSize(size) || !isValidInstallerUrl(m_host, *url, version, *name))
                    continue;
                chosen = &asset;
                break;
            }
        }
        if (!chosen)
            return std::nullopt;

        bool required = false;
        if (const auto it = feed.find("minimum_windows_version"); it != feed.end() && it->is_string()) {
            const QString minimum = toQString(*it);
            // Required means the running version is below the minimum and the offered one reaches
            // it. With 1.9.0 running and 2.1.0 offered, a minimum of 2.0.0 gives true; a minimum
            // of 3.0.0 gives false, as this update would not satisfy it.
            if (matchesWhole(minimumPattern(), minimum))
                required = !compareReleaseVersions(minimum, core) && compareReleaseVersions(minimum, m_currentVersion);
        }

        ReleaseInfo release;
        release.version = version;
        release.notes = notes;
        release.downloadUrl = toQString((*chosen)["browser_download_url"]);
        // The digest is accepted in either letter case but handed on in lower case.
        release.sha256 = toQString((*chosen)["sha256"]).toLower();
        release.size = (*chosen)["size"].get<std::int64_t>();
        release.installerName = toQString((*chosen)["name"]);
        release.required = required;
        return release;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

QCoro::Task<std::optional<ReleaseInfo>> ReleaseFeedClient::fetchLatest()
{
    UpdateHttpClient client;
    auto abort = std::make_shared<UpdateCancelToken>();
    // One timer spans the redirects and the body together, while the limit passed to each call
    // below is given anew. The callback holds its own share of the token, so the token outlives
    // this frame if need be.
    TimerHandle timer = m_clock.startTimer(timeLimit, [abort] { abort->cancel(); });
    std::optional<ReleaseInfo> result;
    try {
        UpdateHeaders headers;
        headers.append({QByteArrayLiteral("Accept"), QByteArrayLiteral("application/json")});
        headers.append({QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("no-cache")});
        const QUrl feedUrl = m_host.feedUrl();
        auto fetch = fetchFollowingUpdateRedirects(client, m_host, feedUrl, abort, headers, m_clock, timeLimit);
        auto response = co_await std::move(fetch);
        // A missing content length counts as 0 and passes; the loop below then enforces the limit
        // on the bytes that really arrive.
        if (response->status() == 200 && response->contentLength().value_or(0) <= maxFeedBytes) {
            QByteArray body;
            bool oversized = false;
            while (auto chunk = co_await response->nextChunk(timeLimit)) {
                // Tested before appending, so the body never exceeds maxFeedBytes; a body of
                // exactly that size is still parsed. An oversized one is dropped whole, not cut.
                if (body.size() + chunk->size() > maxFeedBytes) {
                    oversized = true;
                    break;
                }
                body += *chunk;
            }
            if (!oversized)
                result = parseFeed(body);
        }
        response->discard();
    } catch (const std::exception&) {
        result.reset();
    }
    // Success and a caught exception both arrive here, so the timer, the token and the client are
    // wound down before the result is returned.
    timer.cancel();
    abort->cancel();
    client.close();
    co_return result;
}

} // namespace quorvane
