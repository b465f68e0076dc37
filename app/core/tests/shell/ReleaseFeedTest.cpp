/*
 * Drives the update check from a JSON release feed to an optional offer, first on plain documents
 * and then over local HTTP servers. The helpers asset() and feed() build a document that is
 * offered to a running 1.9.9; the table tests break one part of it and look at whether an offer
 * remains. parse() goes straight to parseFeed, while FeedOnServer sends the same kind of document
 * through fetchLatest. Time is a ManualClock, so the five-second limit is reached by advancing it,
 * not by waiting. A refusal shows as an empty optional.
 */
#include "UpdateTestSupport.h"

#include "core/shell/ReleaseVersion.h"
#include "core/shell/UpdateHttp.h"
#include "testing/FakeHttpServer.h"
#include "testing/ManualClock.h"
#include "testing/RunTask.h"

#include <QNetworkReply>
#include <QPointer>

#include <gtest/gtest.h>

using namespace quorvane;
using namespace quorvane::testing;
using namespace std::chrono_literals;

namespace {

const QString kHost = QStringLiteral("https://releases.quorvane.test");
// Upper case on purpose: the parser hands the digest out in lower case, which a lower-case sample
// could not show.
const QString kDigest = QString(64, u'A');

// The address is built from the same version and name as the other fields, because the parser
// refuses an asset whose address does not match them.
Json asset(const QString& version = QStringLiteral("2.0.0"), const QString& name = QStringLiteral("QuorvaneSetup.exe"))
{
    return Json{{"platform", "windows"},
                {"architecture", "x64"},
                {"name", name.toStdString()},
                {"sha256", kDigest.toStdString()},
                {"size", 1024},
                {"browser_download_url", (kHost + "/releases/windows/" + version + "/" + name).toStdString()}};
}

// The asset stays at 2.0.0 whatever the tag says. A caller that passes a tag with another version
// must replace the assets too, or the address no longer fits the release.
Json feed(const std::string& tag = "v2.0.0")
{
    return Json{{"tag_name", tag}, {"draft", false}, {"prerelease", false}, {"body", "Faster start."}, {"assets", Json::array({asset()})}};
}

// Runs the parser alone, with no server. The default running version, 1.9.9, is older than the
// 2.0.0 of feed(), so an unchanged document gives an offer.
std::optional<ReleaseInfo> parse(const Json& document, const char* current = "1.9.9")
{
    ManualClock clock;
    const ReleaseFeedClient client(ReleaseHost(kHost), QString::fromLatin1(current), clock);
    return client.parseFeed(QByteArray::fromStdString(document.dump()));
}

} // namespace

TEST(ReleaseVersion, NumericPartsNotTextOrder)
{
    // True means that the first version is strictly newer. Parts compare as numbers: 10 is above 9
    // here, while text order would put "1.10.0" before "1.9.0".
    EXPECT_TRUE(compareReleaseVersions(u"1.10.0", u"1.9.0"));
    EXPECT_FALSE(compareReleaseVersions(u"1.9.0", u"1.10.0"));
    // A missing part counts as 0, so 1.2 equals 1.2.0, and equal versions are not newer.
    EXPECT_FALSE(compareReleaseVersions(u"1.2", u"1.2.0"));
    EXPECT_FALSE(compareReleaseVersions(u"1.2.0", u"1.2.0"));
    EXPECT_TRUE(compareReleaseVersions(u"2.0.0", u"1.99.99"));
    // Parsing does not fail on odd input: the part "x" becomes 0, and a fourth part is dropped.
    // The strict check of a tag's form is a separate rule of the feed, covered in ValidationRules.
    EXPECT_EQ(parseReleaseVersion(u"1.x.3"), (std::array<qint64, 3>{1, 0, 3}));
    EXPECT_EQ(parseReleaseVersion(u"4.5.6.7"), (std::array<qint64, 3>{4, 5, 6}));
    EXPECT_EQ(releaseVersionCore(u"2.0.0+17"), "2.0.0");
}

TEST(ReleaseHost, AcceptsOnlyItsOwnOrigin)
{
    const ReleaseHost host(kHost);
    struct Case {
        const char* url;
        bool allowed;
    };
    // Scheme, host and port must all match, and user information or a fragment is refused too.
    // Port 443 is the https default, yet writing it out is enough for a refusal. The last address
    // merely begins with the host's name, so a prefix compare would wrongly accept it.
    const Case cases[] = {
        {"https://releases.quorvane.test/desktop-release.json", true},
        {"https://RELEASES.quorvane.test/x", true}, // host names compare without case
        {"http://releases.quorvane.test/x", false},
        {"https://releases.quorvane.test:443/x", false},
        {"https://releases.quorvane.test:8443/x", false},
        {"https://user@releases.quorvane.test/x", false},
        {"https://releases.quorvane.test/x#top", false},
        {"https://other.quorvane.test/x", false},
        {"https://releases.quorvane.test.evil.test/x", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(host.isAllowedReleaseUrl(QUrl(QString::fromLatin1(c.url))), c.allowed) << c.url;
    EXPECT_EQ(host.feedUrl().toString(), kHost + "/desktop-release.json");
    EXPECT_FALSE(ReleaseHost("https://releases.quorvane.test/path").isValid());
    EXPECT_FALSE(ReleaseHost("ftp://releases.quorvane.test").isValid());
    EXPECT_FALSE(ReleaseHost("http://releases.quorvane.test").isValid());
    EXPECT_TRUE(ReleaseHost("http://127.0.0.1:8080").isValid());
}

TEST(ReleaseFeed, OffersANewerWindowsRelease)
{
    const auto release = parse(feed());
    ASSERT_TRUE(release);
    EXPECT_EQ(release->version, "2.0.0");
    EXPECT_EQ(release->notes, "Faster start.");
    // The document carries 64 times "A"; the offer must carry 64 times "a".
    EXPECT_EQ(release->sha256, kDigest.toLower());
    EXPECT_EQ(release->size, 1024);
    EXPECT_EQ(release->installerName, "QuorvaneSetup.exe");
    EXPECT_EQ(release->downloadUrl, kHost + "/releases/windows/2.0.0/QuorvaneSetup.exe");
    // The document has no minimum version, and without one an update is optional.
    EXPECT_FALSE(release->required);

    // A build suffix stays in the offered version but not in the comparison or the path.
    Json withBuild = feed("2.0.0+17");
    // The asset's path says 2.0.0 while the tag says 2.0.0+17; the offer shows that the path is
    // matched against the part before the plus sign.
    const auto built = parse(withBuild);
    ASSERT_TRUE(built);
    EXPECT_EQ(built->version, "2.0.0+17");
    // With 2.0.0 running, 2.0.0+17 compares as 2.0.0 against 2.0.0, which is not newer.
    EXPECT_FALSE(parse(feed("2.0.0+17"), "2.0.0"));
}

// Every rule of the feed: the base document is offered; each case breaks one thing.
TEST(ReleaseFeed, ValidationRules)
{
    struct Case {
        const char* label;
        std::function<void(Json&)> change;
        bool offered;
    };
    // Turns an edit of one asset into an edit of the whole document, so that asset cases fit the
    // same table. The edit is captured by value because the returned function outlives the
    // parameter f.
    auto firstAsset = [](std::function<void(Json&)> f) { return [f](Json& d) { f(d["assets"][0]); }; };
    // Pairs of rows fix the limits: 536870912 bytes (512 * 1024 * 1024) is accepted and one byte
    // more is refused. Types are strict as well: 1024.0 and "1024" are no sizes, and a draft flag
    // of "true" as text does not count as set. Notes may be null, but a number in their place
    // refuses the feed.
    const Case cases[] = {
        {"base", [](Json&) {}, true},
        {"tag missing", [](Json& d) { d.erase("tag_name"); }, false},
        {"tag not text", [](Json& d) { d["tag_name"] = 2; }, false},
        {"tag with two parts", [](Json& d) { d["tag_name"] = "2.0"; }, false},
        {"tag with a pre-release", [](Json& d) { d["tag_name"] = "2.0.0-beta"; }, false},
        {"tag with a line break", [](Json& d) { d["tag_name"] = "2.0.0\n"; }, false},
        {"tag with two v", [](Json& d) { d["tag_name"] = "vv2.0.0"; }, false},
        {"draft", [](Json& d) { d["draft"] = true; }, false},
        {"prerelease", [](Json& d) { d["prerelease"] = true; }, false},
        {"draft as text is not a draft", [](Json& d) { d["draft"] = "true"; }, true},
        {"same version", [](Json& d) { d["tag_name"] = "1.9.9"; }, false},
        {"older version", [](Json& d) { d["tag_name"] = "1.9.8"; }, false},
        {"notes not text", [](Json& d) { d["body"] = 5; }, false},
        {"notes null", [](Json& d) { d["body"] = nullptr; }, true},
        {"assets missing", [](Json& d) { d.erase("assets"); }, false},
        {"assets not a list", [](Json& d) { d["assets"] = Json::object(); }, false},
        {"other platform", firstAsset([](Json& a) { a["platform"] = "linux"; }), false},
        {"other architecture", firstAsset([](Json& a) { a["architecture"] = "arm64"; }), false},
        {"name without a leading letter or digit", firstAsset([](Json& a) { a["name"] = "-Setup.exe"; }), false},
        {"name with a blank", firstAsset([](Json& a) { a["name"] = "Quorvane Setup.exe"; }), false},
        {"name not an exe", firstAsset([](Json& a) { a["name"] = "QuorvaneSetup.msi"; }), false},
        {"name of 129 characters before .exe",
         firstAsset([](Json& a) { a["name"] = QString(129, u'a').append(".exe").toStdString(); }), false},
        {"digest of 63 digits", firstAsset([](Json& a) { a["sha256"] = std::string(63, 'a'); }), false},
        {"digest not hexadecimal", firstAsset([](Json& a) { a["sha256"] = std::string(64, 'g'); }), false},
        {"size zero", firstAsset([](Json& a) { a["size"] = 0; }), false},
        {"size above 512 MiB", firstAsset([](Json& a) { a["size"] = 536870913; }), false},
        {"size of 512 MiB", firstAsset([](Json& a) { a["size"] = 536870912; }), true},
        {"size as a real", firstAsset([](Json& a) { a["size"] = 1024.0; }), false},
        {"size as text", firstAsset([](Json& a) { a["size"] = "1024"; }), false},
        {"address with a query", firstAsset([](Json& a) { a["browser_download_url"] = a["browser_download_url"].get<std::string>() + "?x=1"; }), false},
        {"address with a port", firstAsset([](Json& a) { a["browser_download_url"] = "https://releases.quorvane.test:443/releases/windows/2.0.0/QuorvaneSetup.exe"; }), false},
        {"address with user information", firstAsset([](Json& a) { a["browser_download_url"] = "https://u@releases.quorvane.test/releases/windows/2.0.0/QuorvaneSetup.exe"; }), false},
        {"address with a fragment", firstAsset([](Json& a) { a["browser_download_url"] = a["browser_download_url"].get<std::string>() + "#x"; }), false},
        {"address on another host", firstAsset([](Json& a) { a["browser_download_url"] = "https://cdn.quorvane.test/releases/windows/2.0.0/QuorvaneSetup.exe"; }), false},
        {"address over http", firstAsset([](Json& a) { a["browser_download_url"] = "http://releases.quorvane.test/releases/windows/2.0.0/QuorvaneSetup.exe"; }), false},
        {"address of another version", firstAsset([](Json& a) { a["browser_download_url"] = "https://releases.quorvane.test/releases/windows/1.0.0/QuorvaneSetup.exe"; }), false},
        {"address of another name", firstAsset([](Json& a) { a["browser_download_url"] = "https://releases.quorvane.test/releases/windows/2.0.0/Other.exe"; }), false},
        {"a broken asset, then a good one",
         [](Json& d) {
             // A bad asset is skipped and does not spoil the feed. The first entry is no object,
             // the second has a bad digest, and the third is still found.
             Json broken = asset();
             broken["sha256"] = "nope";
             d["assets"] = Json::array({"not an object", broken, asset()});
         },
         true},
        {"not an object", [](Json& d) { d = Json::array({feed()}); }, false},
    };
    for (const Case& c : cases) {
        // Built anew for each case, since the change edits the document in place and must not
        // reach the next row.
        Json document = feed();
        c.change(document);
        EXPECT_EQ(parse(document).has_value(), c.offered) << c.label;
    }

    ManualClock clock;
    const ReleaseFeedClient client(ReleaseHost(kHost), "1.9.9", clock);
    // Raw bytes go in here, past the Json helper. 0xC3 opens a two-byte UTF-8 sequence that 0x28
    // cannot continue, so the notes are not valid UTF-8.
    EXPECT_FALSE(client.parseFeed("{\"tag_name\": \"2.0.0\", \"body\": \"\xC3\x28\"}"));
    EXPECT_FALSE(client.parseFeed("not json"));
}

TEST(ReleaseFeed, RequiredByTheMinimumVersion)
{
    struct Case {
        const char* minimum;
        const char* release;
        const char* current;
        bool required;
    };
    // An update is required when the running version is below the minimum and the minimum is not
    // above the release. With minimum 3.0.0 and release 3.1.0, a running 2.9.9 must update, but
    // 3.0.0 need not. A minimum that does not parse as three parts is ignored and leaves the offer
    // standing.
    const Case cases[] = {
        {"3.0.0", "2.5.0", "2.0.0", false}, // the minimum lies beyond the release itself
        {"3.0.0", "3.1.0", "2.9.9", true},
        {"3.0.0", "3.1.0", "3.0.0", false}, // the running version is supported
        {"3.0", "3.1.0", "2.9.9", false},   // not a valid minimum
        {"", "3.1.0", "2.9.9", false},
    };
    for (const Case& c : cases) {
        Json document = feed(c.release);
        // The asset follows the release's version, as its path has to contain it; the default
        // asset would be refused for 3.1.0.
        document["assets"] = Json::array({asset(QString::fromLatin1(c.release))});
        // The field is written for a non-empty minimum only, so the last row tests a feed that
        // lacks it.
        if (*c.minimum)
            document["minimum_windows_version"] = c.minimum;
        const auto release = parse(document, c.current);
        // Each row must be offered, whether required or not. The assertion also stops the test
        // before an empty optional is read.
        ASSERT_TRUE(release) << c.minimum << " " << c.release;
        EXPECT_EQ(release->required, c.required) << c.minimum << " " << c.release << " " << c.current;
    }
}

namespace {

// The order of the members matters: the constructor calls origin(), which needs the server, and
// passes on the clock. Members are destroyed in reverse, so the client goes before both.
struct FeedOnServer {
    FakeHttpServer server;
    ManualClock clock;
    std::unique_ptr<ReleaseFeedClient> client;

    FeedOnServer() : client(std::make_unique<ReleaseFeedClient>(ReleaseHost(origin()), "1.9.9", clock)) {}
    QString origin() const { return server.baseUrl().toString(); }

    // The feed document of a release served by this server.
    QByteArray document() const
    {
        Json a = asset();
        // The address has to lie on this server's own origin, since an asset on another host is
        // refused.
        a["browser_download_url"] = (origin() + "/releases/windows/2.0.0/QuorvaneSetup.exe").toStdString();
        Json d = feed();
        d["assets"] = Json::array({a});
        return QByteArray::fromStdString(d.dump());
    }
    std::optional<ReleaseInfo> fetch() { return runTask(client->fetchLatest()); }
};

} // namespace

TEST(ReleaseFeedClient, FetchesTheFeedWithItsHeaders)
{
    FeedOnServer f;
    f.server.on("GET", "/desktop-release.json", HttpAnswer::text(f.document(), 200, "application/json"));
    const auto release = f.fetch();
    ASSERT_TRUE(release);
    EXPECT_EQ(release->version, "2.0.0");
    const HttpRequest& request = f.server.lastRequest();
    EXPECT_EQ(request.header("Accept"), "application/json");
    // By the HTTP standard, no-cache makes a cache check with the server before it reuses a stored
    // answer, so a new release is not hidden behind an old feed.
    EXPECT_EQ(request.header("Cache-Control"), "no-cache");
}

TEST(ReleaseFeedClient, OffersNothingWhenTheFeedMisbehaves)
{
    struct Case {
        const char* label;
        std::function<void(FeedOnServer&)> script;
        bool offered;
    };
    // Blanks after a JSON document are still valid JSON, so the padded bodies differ in size
    // alone. The size must not be below the body's length, or the count of blanks turns negative.
    const auto padded = [](const QByteArray& body, qsizetype size) { return body + QByteArray(size - body.size(), ' '); };
    // The size limit is 262144 bytes (256 * 1024), and that size itself still passes. Nearly all
    // the refused rows serve a good document, so the refusal comes from the transport rule under
    // test and not from the parser.
    const Case cases[] = {
        {"not found", [](FeedOnServer& f) { f.server.on("GET", "/desktop-release.json", HttpAnswer::text(f.document(), 404)); }, false},
        {"exactly 262144 bytes", [&](FeedOnServer& f) { f.server.on("GET", "/desktop-release.json", HttpAnswer::bytes(padded(f.document(), 262144))); }, true},
        {"262145 bytes", [&](FeedOnServer& f) { f.server.on("GET", "/desktop-release.json", HttpAnswer::bytes(padded(f.document(), 262145))); }, false},
        {"three redirects", [](FeedOnServer& f) {
             // Each hop writes its target in another form: a path, a full address, and the
             // relative "r3", which resolves against /r2 to /r3.
             f.server.on("GET", "/desktop-release.json", HttpAnswer::redirect("/r1"));
             f.server.on("GET", "/r1", HttpAnswer::redirect(f.origin() + "/r2", 301));
             f.server.on("GET", "/r2", HttpAnswer::redirect("r3", 307));
             f.server.on("GET", "/r3", HttpAnswer::bytes(f.document()));
         }, true},
        {"four redirects", [](FeedOnServer& f) {
             // Three redirects are followed, and the fourth ends the fetch although /r4 would
             // serve a good feed.
             f.server.on("GET", "/desktop-release.json", HttpAnswer::redirect("/r1"));
             f.server.on("GET", "/r1", HttpAnswer::redirect("/r2"));
             f.server.on("GET", "/r2", HttpAnswer::redirect("/r3"));
             f.server.on("GET", "/r3", HttpAnswer::redirect("/r4"));
             f.server.on("GET", "/r4", HttpAnswer::bytes(f.document()));
         }, false},
        {"redirect without a location", [](FeedOnServer& f) { f.server.on("GET", "/desktop-release.json", HttpAnswer::empty(302)); }, false},
        {"redirect to another host", [](FeedOnServer& f) {
             // The port is that of the same server, so /r1 could be reached; the different host
             // name alone makes the redirect leave the origin.
             f.server.on("GET", "/desktop-release.json",
                         HttpAnswer::redirect(QStringLiteral("http://localhost:%1/r1").arg(f.server.port())));
             f.server.on("GET", "/r1", HttpAnswer::bytes(f.document()));
         }, false},
        {"connection closed", [](FeedOnServer& f) { f.server.on("GET", "/desktop-release.json", HttpAnswer::closeConnection()); }, false},
    };
    for (const Case& c : cases) {
        // A new server for each case keeps one script's answers out of the next.
        FeedOnServer f;
        c.script(f);
        EXPECT_EQ(f.fetch().has_value(), c.offered) << c.label;
    }
}

TEST(ReleaseFeedClient, UndeclaredOversizedBodyIsCutOff)
{
    ManualClock clock;
    // The end of this body is marked by closing the connection, so no length is announced. The
    // limit therefore has to act on the bytes received: 300000 is above 262144.
    RawHttpServer raw(RawHttpServer::closeDelimited(QByteArray(300000, ' ')));
    ReleaseFeedClient client(ReleaseHost(raw.origin()), "1.9.9", clock);
    EXPECT_FALSE(runTask(client.fetchLatest()));
    // Qt's HTTP layer may send a GET once more when it sees the close before it has read the
    // answer's head (a busy machine); the client itself asks once.
    EXPECT_GE(raw.requests(), 1);
    EXPECT_LE(raw.requests(), 2);
}

TEST(ReleaseFeedClient, GivesUpAfterFiveSeconds)
{
    FeedOnServer f;
    // The answer is held back for 60 seconds, far beyond the limit, so the fetch can end only by
    // its timeout.
    f.server.on("GET", "/desktop-release.json", HttpAnswer::bytes(f.document()).after(60s));
    auto task = f.client->fetchLatest();
    // The request has to be under way before the clock moves, so that the advance falls into a
    // running fetch.
    ASSERT_TRUE(f.server.waitForRequests(1));
    f.clock.advance(4999ms);
    // Lets pending events run first; otherwise an end that came too early might still sit in the
    // queue and go unseen.
    QCoreApplication::processEvents();
    EXPECT_FALSE(task.isReady());
    // Together with the 4999 ms before, this makes exactly 5000 ms, the moment at which the task
    // must be done.
    f.clock.advance(1ms);
    EXPECT_TRUE(task.isReady());
    EXPECT_FALSE(runTask(std::move(task), 2s));
}

TEST(UpdateHttpClient, ClosingOneClientEndsItsOwnRequestsOnly)
{
    FakeHttpServer server;
    // The delay keeps both requests open, so that close() meets replies that are still unfinished.
    server.on("GET", "/installer.exe", HttpAnswer::bytes("MZ").after(60s));
    UpdateHttpClient first;
    UpdateHttpClient second;
    // A QPointer turns null when its reply is deleted, so the checks after close() can tell a
    // cancelled reply from a deleted one.
    const QPointer<QNetworkReply> mine = first.get(server.url("/installer.exe"), {});
    const QPointer<QNetworkReply> theirs = second.get(server.url("/installer.exe"), {});
    ASSERT_TRUE(server.waitForRequests(2));
    first.close();
    // The reply must still exist after close(): it is finished with the cancel error, but its
    // owner can go on to read that error.
    ASSERT_TRUE(mine);
    EXPECT_TRUE(mine->isFinished());
    EXPECT_EQ(mine->error(), QNetworkReply::OperationCanceledError);
    EXPECT_FALSE(theirs->isFinished()) << "the other client shares the network manager, not its fate";
    // Closing is final for a client: a later get() throws and does not start a new request.
    EXPECT_THROW(first.get(server.url("/installer.exe"), {}), UpdateTransportError);
    second.close();
    EXPECT_TRUE(theirs->isFinished());
}
