// Sending mail through the connected Gmail account: the MIME text read back by the fake Google
// service (Cyrillic subject and file names, line lengths, the size estimate against the real
// size), the two limits, the answers Gmail gives as a table (refresh and one retry on 401, what
// may be retried), both upload forms, the guard that stops a send before anything leaves, and a
// send whose service ends with the account while it waits.

#include "core/backend/AuthClient.h"
#include "core/backend/NetworkHttpClient.h"
#include "core/encryption/EncryptionService.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/WorkerThread.h"
#include "core/tests/auth/AccountTestBackend.h"
#include "core/tests/auth/CompanyKeySignIn.h"
#include "core/tests/auth/HeldHttpClient.h"
#include "core/tests/encryption/TestEncryption.h"
#include "settings/api/EmailHtml.h"
#include "settings/api/GmailMessage.h"
#include "settings/api/GmailService.h"
#include "settings/tests/GmailBrowserFollower.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"
#include "testing/WaitUntil.h"
#include "testing/fakes/GoogleOAuthFake.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string_view>

namespace quorvane {
namespace {

using testing::GoogleOAuthFake;
using testing::kTestPassword;
using testing::runTask;
using SendAnswer = GoogleOAuthFake::SendAnswer;

QByteArray patternBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 131 + 7) & 0xff);
    return bytes;
}

TEST(GmailMessageTest, TheMessageReadsBackWithItsNamesBodyAndLineLengths)
{
    const QString html = u"<p>Уважаеми клиенти, фактура №42 — "_qs + QString(200, u'я') + u"</p>"_qs;
    const QList<EmailAttachment> attachments{
        {patternBytes(1000), u"Фактура 0000000042.pdf"_qs, u"application/pdf"_qs},
        {QByteArray(), u"empty.txt"_qs, u"text/plain"_qs},
        {patternBytes(77), u"scan \"front\"\\back.jpg"_qs, u"image/jpeg"_qs},
    };
    const QByteArray raw = buildMimeMessage(attachments, html, u"Фактура №42 от Транс ЕООД"_qs, u"buyer@example.bg"_qs);
    const GoogleOAuthFake::ReceivedMail mail = GoogleOAuthFake::decodeMail(raw);
    EXPECT_EQ(mail.to, u"buyer@example.bg"_qs);
    EXPECT_EQ(mail.subject, u"Фактура №42 от Транс ЕООД"_qs);
    EXPECT_EQ(mail.html, html);
    ASSERT_EQ(mail.attachments.size(), 2);
    EXPECT_EQ(mail.attachments[0].fileName, u"Фактура 0000000042.pdf"_qs);
    EXPECT_EQ(mail.attachments[0].contentType, u"application/pdf"_qs);
    EXPECT_EQ(mail.attachments[0].bytes, attachments[0].bytes);
    EXPECT_EQ(mail.attachments[1].fileName, u"scan 'front'_back.jpg"_qs);
    EXPECT_EQ(mail.attachments[1].bytes, attachments[2].bytes);
    EXPECT_EQ(mail.longestAttachmentLine, 76);
    // Every header is one line of its own, the body's base64 one unbroken line.
    EXPECT_FALSE(raw.contains('\r'));
    EXPECT_TRUE(raw.contains("\n" + html.toUtf8().toBase64() + "\n"));
    EXPECT_TRUE(raw.contains("filename*=UTF-8''%D0%A4"));
    EXPECT_FALSE(raw.contains("empty.txt"));
    // The estimate before encoding stays below the real size and within what base64 adds to it.
    const qint64 estimate = estimateEmailSizeBytes({1000, 0, 77}, html);
    EXPECT_LT(raw.size(), estimate * 4 / 3 + 1024);
    EXPECT_GT(raw.size(), (estimate - 8192) * 4 / 3);
}

TEST(GmailMessageTest, HeaderTextCannotBreakTheMessage)
{
    for (const QString& recipient : {u"a@b.bg\nBcc: all@x.com"_qs, u"a@b.bg\r"_qs, u"a@b.bg"_qs + QChar(u'\0')}) {
        EXPECT_THROW(buildMimeMessage({}, u"x"_qs, u"s"_qs, recipient), FormatError);
    }
    EXPECT_THROW(buildMimeMessage({{"x", u"a"_qs, u"text/plain\nX-Evil: 1"_qs}}, u"x"_qs, u"s"_qs, u"a@b.bg"_qs), FormatError);
    // A subject with a line break stays inside its encoded word.
    const QByteArray raw = buildMimeMessage({}, u"x"_qs, u"Hello\r\nBcc: all@x.com"_qs, u"a@b.bg"_qs);
    EXPECT_FALSE(raw.contains("Bcc:"));
    const struct {
        const char* recipient;
        bool single;
    } addresses[] = {{"buyer@example.bg", true}, {"a@b", true}, {"", false}, {"@b.bg", false}, {"a@", false},
        {"a@b@c", false}, {"a b@c.bg", false}, {"a@b.bg, c@d.bg", false}, {"Name <a@b.bg>", false}};
    for (const auto& row : addresses)
        EXPECT_EQ(isSingleEmailAddress(QString::fromUtf8(row.recipient)), row.single) << row.recipient;
}

TEST(GmailMessageTest, RejectedAnswersAndFailuresReadAsTheirMessages)
{
    const struct {
        int status;
        const char* body;
        const char* message;
    } answers[] = {
        {401, "{}", "Gmail authorization expired or no longer permits sending. Reconnect Gmail in Settings and try again."},
        {403, R"({"error":{"message":"Rate Limit Exceeded"}})", "Gmail authorization expired or no longer permits sending. Reconnect Gmail in Settings and try again."},
        {413, "", "Gmail rejected the email because the encoded message is too large."},
        {400, R"({"error":{"message":"Message SIZE exceeds limit"}})", "Gmail rejected the email because the encoded message is too large."},
        {429, "{}", "Gmail temporarily rate-limited sending. Wait briefly and try again."},
        {503, "<html>", "Gmail is temporarily unavailable (HTTP 503)."},
        {400, R"({"error":{"message":"  Invalid To header  "}})", "Gmail rejected the email (HTTP 400): Invalid To header."},
        {400, "not json", "Gmail rejected the email (HTTP 400)."},
    };
    for (const auto& row : answers)
        EXPECT_EQ(describeRejectedSend(row.status, row.body), QString::fromUtf8(row.message)) << row.status << row.body;

    const auto described = [](auto failure) { return describeSendFailure(std::make_exception_ptr(failure)); };
    EXPECT_EQ(described(AppError(u"Gmail not connected"_qs)), u"Gmail is not connected. Reconnect Gmail in Settings and try again."_qs);
    EXPECT_EQ(described(AppError(u"Gmail authorization refresh failed"_qs)),
        u"Gmail authorization could not be refreshed. Reconnect Gmail in Settings and try again."_qs);
    EXPECT_EQ(described(AppError(u"Network is unreachable"_qs)),
        u"The Gmail request could not reach Google. Check the connection and try again."_qs);
    EXPECT_EQ(described(StateError(u"The account changed. Email sending was stopped."_qs)),
        u"Gmail could not send the email: Bad state: The account changed. Email sending was stopped."_qs);
    EXPECT_EQ(described(FormatError(u"Invalid email recipient header"_qs)),
        u"Gmail could not send the email: FormatException: Invalid email recipient header"_qs);
    EXPECT_EQ(formatMegabytes(24'000'001), u"24.0"_qs);
    EXPECT_EQ(formatMegabytes(36'750'000), u"36.8"_qs);
}

class GmailSendTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        seed.clearFaults();
        companyId = seed.createCompany(u"Send Haulage"_qs);
        userId = signIn(u"owner"_qs);
        ASSERT_TRUE(testing::loadCompanyKey(*client, encryption.service));
        settings = testing::fakeGmailSettings(server);
        settings.uploadWait = std::chrono::seconds(2);
        gmail = std::make_unique<GmailService>(*client, encryption.fields, settings, std::make_shared<NetworkHttpClient>(),
            BrowserOpener(), testing::systemClock(), [this](const QString& line) { logged << line; });
        connect(std::chrono::hours(1));
    }

    QString signIn(const QString& role)
    {
        return seed.signInMember(*client, companyId, u"gmail-send"_qs, u"Gergana"_qs, role);
    }

    // A stored connection with live tokens of the fake, its access token running out after `left`.
    void connect(std::chrono::seconds left)
    {
        const auto [access, refresh] = google.grant(u"dispatch.sofia@gmail.com"_qs);
        GmailConnection connection{u"dispatch.sofia@gmail.com"_qs, access, refresh,
            testing::systemClock().now().toUtc().addSecs(left.count()), true};
        runTask(gmail->storeConnection(connection, {}, companyId));
    }

    bool send(QList<EmailAttachment> attachments = {}, GmailGuard guard = {}, const QString& to = u"buyer@example.bg"_qs)
    {
        return runTask(gmail->sendEmail(std::move(attachments), std::move(guard), u"<p>Invoice</p>"_qs, u"Invoice 42"_qs, to));
    }

    testing::AccountSeed seed;
    testing::TestEncryption encryption;
    std::unique_ptr<BackendClient> client = testing::newBackendClient();
    testing::FakeHttpServer server;
    GoogleOAuthFake google{server};
    GmailOAuthSettings settings;
    std::unique_ptr<GmailService> gmail;
    QStringList logged;
    QString companyId;
    QString userId;
};

TEST_F(GmailSendTest, GmailsAnswersDecideTheOutcomeAndWhatMayBeRetried)
{
    const QString denied = u"Gmail authorization expired or no longer permits sending. Reconnect Gmail in Settings and try again."_qs;
    const QString unconfirmed = u"Gmail did not confirm delivery. Check the Sent folder before retrying."_qs;
    const struct {
        const char* name;
        QList<SendAnswer> answers;
        bool sent;
        QString error;
        bool retryable;
        int uploads;
    } cases[] = {
        {"accepted", {}, true, {}, false, 1},
        {"bad request", {SendAnswer::badRequest}, false, u"Gmail rejected the email (HTTP 400): Invalid To header."_qs, false, 1},
        {"401 then refreshed", {SendAnswer::expiredToken}, true, {}, false, 2},
        {"401 twice", {SendAnswer::expiredToken, SendAnswer::expiredToken}, false, denied, false, 2},
        {"403 rate limit", {SendAnswer::forbidden}, false, denied, false, 1},
        {"429", {SendAnswer::rateLimited}, false, u"Gmail temporarily rate-limited sending. Wait briefly and try again."_qs, true, 1},
        {"500", {SendAnswer::serverError}, false, u"Gmail is temporarily unavailable (HTTP 500)."_qs, true, 1},
        {"503", {SendAnswer::unavailable}, false, u"Gmail is temporarily unavailable (HTTP 503)."_qs, true, 1},
        // Qt sends a request once more by itself when a kept-alive connection closes unanswered.
        {"dropped once", {SendAnswer::drop}, true, {}, false, 2},
        {"dropped twice", {SendAnswer::drop, SendAnswer::drop}, false, unconfirmed, false, 2},
        {"time-out", {SendAnswer::stall}, false, unconfirmed, false, 1},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const int attemptsBefore = google.sendAttempts();
        const int tokensBefore = google.issuedAccessTokens().size();
        google.queueSendAnswers(row.answers);
        EXPECT_EQ(send(), row.sent);
        EXPECT_EQ(gmail->lastError().value_or(QString()), row.error);
        EXPECT_EQ(gmail->lastErrorRetryable(), row.retryable);
        // Only the 429 names a wait (Retry-After: 1).
        EXPECT_EQ(gmail->lastErrorRetryAfter(),
            std::string_view(row.name) == "429" ? std::optional(std::chrono::milliseconds(1000)) : std::nullopt);
        EXPECT_EQ(google.sendAttempts() - attemptsBefore, row.uploads);
        // A 401 forces one refresh; the refreshed token is stored and used from then on.
        const bool refused = !row.answers.isEmpty() && row.answers[0] == SendAnswer::expiredToken;
        EXPECT_EQ(google.issuedAccessTokens().size() - tokensBefore, refused ? 1 : 0);
    }
    EXPECT_EQ(google.receivedMails().size(), 3);
    // The log names failures only: no token, address or body.
    for (const QString& line : logged) {
        EXPECT_TRUE(line.startsWith(u"[GmailService] "_qs)) << line.toStdString();
        EXPECT_FALSE(line.contains(u"ya29"_qs) || line.contains(u"buyer@"_qs) || line.contains(u"<p>"_qs)) << line.toStdString();
    }
}

TEST_F(GmailSendTest, APerMinuteQuotaIsARetryableRateLimit)
{
    google.setSendQuotaPerMinute(2);
    EXPECT_TRUE(send());
    EXPECT_TRUE(send());
    EXPECT_FALSE(send());
    EXPECT_EQ(gmail->lastError(), u"Gmail temporarily rate-limited sending. Wait briefly and try again."_qs);
    EXPECT_TRUE(gmail->lastErrorRetryable());
    // The quota asks for the rest of its minute: longer than a send is held for.
    ASSERT_TRUE(gmail->lastErrorRetryAfter());
    EXPECT_GT(*gmail->lastErrorRetryAfter(), gmail->longestRetryWait());
    EXPECT_EQ(google.receivedMails().size(), 2);
    google.setSendQuotaPerMinute(0);
    EXPECT_TRUE(send());
}

TEST_F(GmailSendTest, LargeMessagesGoUpResumablyAndTheLimitsStopOversizedOnesBeforeUpload)
{
    // Above the simple-upload size: a session, and a PUT Google keeps only half of.
    const QByteArray scan = patternBytes(6 * 1024 * 1024);
    google.queueSendAnswers({SendAnswer::partial});
    ASSERT_TRUE(send({{scan, u"Скан на CMR.jpg"_qs, u"image/jpeg"_qs}})) << gmail->lastError().value_or(QString()).toStdString();
    ASSERT_EQ(google.receivedMails().size(), 1);
    const GoogleOAuthFake::ReceivedMail mail = google.receivedMails()[0];
    EXPECT_EQ(mail.uploadType, u"resumable"_qs);
    EXPECT_EQ(mail.attachments[0].fileName, u"Скан на CMR.jpg"_qs);
    EXPECT_EQ(mail.attachments[0].bytes, scan);

    // The estimate: 24,000,000 goes, one byte more does not (and nothing is uploaded).
    const int body = QByteArray("<p>Invoice</p>").size();
    const qint64 atLimit = kGmailMaxRawBytes - 8192 - body;
    const int attempts = google.sendAttempts();
    EXPECT_FALSE(send({{QByteArray(atLimit + 1, 'a'), u"big.pdf"_qs, u"application/pdf"_qs}}));
    EXPECT_EQ(gmail->lastError(),
        u"The email is too large for reliable Gmail delivery (24.0 MB before encoding). Deselect one or more attachments and try again."_qs);
    EXPECT_EQ(google.sendAttempts(), attempts);
    // 24,000,000 before encoding is about 32 MB encoded: within both limits, so it goes.
    EXPECT_TRUE(send({{QByteArray(atLimit, 'a'), u"big.pdf"_qs, u"application/pdf"_qs}}));
    EXPECT_EQ(google.sendAttempts(), attempts + 1);
}

TEST_F(GmailSendTest, TheGuardAndAnAccountChangeStopASendBeforeAnythingLeaves)
{
    const struct {
        const char* name;
        QString recipient;
        bool stopByGuard;
        QString error;
    } cases[] = {
        {"guard", u"buyer@example.bg"_qs, true, u"Gmail could not send the email: Bad state: Screen closed"_qs},
        {"header injection", u"buyer@example.bg\nBcc: all@x.com"_qs, false,
            u"Gmail could not send the email: FormatException: Invalid email recipient header"_qs},
        {"two addresses", u"a@b.bg,c@d.bg"_qs, false, u"Gmail could not send the email: FormatException: Invalid email recipient: expected one address"_qs},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const GmailGuard guard = [stop = row.stopByGuard] {
            if (stop)
                throw StateError(u"Screen closed"_qs);
        };
        EXPECT_FALSE(send({}, guard, row.recipient));
        EXPECT_EQ(gmail->lastError(), row.error);
        EXPECT_FALSE(gmail->lastErrorRetryable());
    }
    EXPECT_EQ(google.sendAttempts(), 0);

    // Another user signs in while the send waits for the token refresh: nothing of theirs or the
    // first user's leaves.
    connect(std::chrono::seconds(60));
    bool switched = false;
    const GmailGuard switchOnce = [&] {
        if (!switched) {
            switched = true;
            signIn(u"member"_qs);
        }
    };
    EXPECT_FALSE(send({}, switchOnce));
    EXPECT_EQ(gmail->lastError(), u"Gmail could not send the email: Bad state: The account changed. Email sending was stopped."_qs);
    EXPECT_EQ(google.sendAttempts(), 0);
}

TEST_F(GmailSendTest, ATokenAboutToRunOutIsRefreshedAndStoredBeforeTheUpload)
{
    connect(std::chrono::seconds(299));
    const GmailConnection before = *runTask(gmail->loadActiveConnection());
    ASSERT_TRUE(send());
    const GmailConnection after = *runTask(gmail->loadActiveConnection());
    EXPECT_NE(after.accessToken, before.accessToken);
    EXPECT_EQ(after.accessToken, google.issuedAccessTokens().last());
    EXPECT_EQ(after.refreshToken, before.refreshToken);
    EXPECT_TRUE(!gmailConnectionNeedsRefresh(after, testing::systemClock().now()));
    // Five minutes and one second left: used as it is.
    connect(std::chrono::seconds(301));
    const int tokens = google.issuedAccessTokens().size();
    ASSERT_TRUE(send());
    EXPECT_EQ(google.issuedAccessTokens().size(), tokens);

    // A revoked refresh token: the stored one is still tried, and no connection at all is named.
    runTask(gmail->revokeToken(*after.refreshToken));
    connect(std::chrono::seconds(10));
    EXPECT_TRUE(send());
    seed.exec(u"delete from public.gmail_connections where user_id = $1"_qs, Json::array({userId.toStdString()}));
    EXPECT_FALSE(send());
    EXPECT_EQ(gmail->lastError(), u"Gmail is not connected. Reconnect Gmail in Settings and try again."_qs);
}

// The service ends with the account (a sign-out) while a send waits for Google, on the token's
// refresh or on the upload; then Google answers. The send ends with OwnerGoneError and goes no
// further: nothing is uploaded after the refresh, and an upload Google took is not repeated.
TEST_F(GmailSendTest, ASendWhoseServiceEndsWhileItWaitsEndsWithOwnerGone)
{
    const struct {
        const char* what;
        std::chrono::seconds tokenLeft;
        QString path;
        int uploads;
    } waits[] = {
        {"token refresh", std::chrono::seconds(60), u"/token"_qs, 0},
        {"upload", std::chrono::hours(1), u"/messages/send"_qs, 1},
    };
    for (const auto& wait : waits) {
        SCOPED_TRACE(wait.what);
        connect(wait.tokenLeft);
        const QString path = wait.path;
        auto held = std::make_shared<testing::HeldHttpClient>(std::make_shared<NetworkHttpClient>(),
            [path](const BackendRequest& request) { return request.url.path().endsWith(path); });
        auto own = std::make_unique<GmailService>(*client, encryption.fields, settings, held, BrowserOpener(),
            testing::systemClock(), [this](const QString& line) { logged << line; });
        const int uploadsBefore = google.sendAttempts();
        QCoro::Task<bool> sending = own->sendEmail({}, {}, u"<p>Invoice</p>"_qs, u"Invoice 42"_qs, u"buyer@example.bg"_qs);
        ASSERT_TRUE(testing::waitUntil([&] { return held->answered.contains(0); }));
        own.reset();
        held->releaseBelow(1 << 20);
        EXPECT_THROW(runTask(std::move(sending)), OwnerGoneError);
        EXPECT_EQ(google.sendAttempts() - uploadsBefore, wait.uploads);
        EXPECT_EQ(held->sent, 1);
    }
}

} // namespace
} // namespace quorvane
