// One hundred document mails sent end to end through GmailService against the local backend (the
// stored connection read and decrypted for every mail) and the Gmail fake (MIME built, uploaded,
// decoded by the fake), beside bare base64 encoding and posting of the same bytes. Prints time and
// peak memory; run by hand:
//   build/app/settings/tests/settings_gmail_send_benchmark [attachment KiB, default 900]

#include "core/backend/NetworkHttpClient.h"
#include "core/encryption/EncryptionService.h"
#include "core/tests/auth/AccountTestBackend.h"
#include "core/tests/auth/CompanyKeySignIn.h"
#include "core/tests/encryption/TestEncryption.h"
#include "settings/api/GmailService.h"
#include "settings/tests/BareMailPosts.h"
#include "settings/tests/GmailBrowserFollower.h"
#include "testing/BenchTiming.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"
#include "testing/WaitUntil.h"
#include "testing/fakes/GoogleOAuthFake.h"

#include <QCoreApplication>
#include <QRandomGenerator>

#include <cstdio>

using namespace quorvane;
using quorvane::testing::ms;
using quorvane::testing::runTask;

namespace {

// Both passes send this many mails, so their per-mail times compare directly; it is also the
// divisor of those times, so it must stay above zero.
constexpr int kMails = 100;

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int kib = argc > 1 ? QByteArray(argv[1]).toInt() : 900;
    testing::AccountSeed seed;
    testing::TestEncryption encryption;
    auto client = testing::newBackendClient();
    const QString companyId = seed.createCompany(u"Gmail Benchmark"_qs);
    QString userId;
    // The company key has to be loaded before the connection is stored, since its tokens are
    // encrypted with it.
    if (!testing::signInMemberWithCompanyKey(seed, *client, encryption.service, companyId, u"gmailbench"_qs, userId, u"Bench"_qs)) {
        std::fprintf(stderr, "company key not loaded\n");
        return 1;
    }
    testing::FakeHttpServer server;
    testing::GoogleOAuthFake google{server};
    const GmailOAuthSettings settings = testing::fakeGmailSettings(server);
    GmailService gmail(*client, encryption.fields, settings, std::make_shared<NetworkHttpClient>(), BrowserOpener(),
        testing::systemClock());
    const auto [access, refresh] = google.grant(u"bench@gmail.com"_qs);
    // An hour of validity keeps token refreshes out of the timing: the service renews a token only
    // in its last five minutes, so a run has about 55 minutes.
    runTask(gmail.storeConnection({u"bench@gmail.com"_qs, access, refresh, testing::systemClock().now().toUtc().addSecs(3600), true}, {},
        companyId));

    // Compressed ZIPs are close to random bytes.
    QByteArray zip(qsizetype(kib) * 1024, Qt::Uninitialized);
    // The fixed seed gives every run the same bytes, so timings of different runs compare.
    QRandomGenerator generator(58);
    // Fills whole 4-byte words: 900 KiB is 921,600 bytes, or 230,400 words. A multiple of 1024
    // leaves no uninitialised tail.
    generator.fillRange(reinterpret_cast<quint32*>(zip.data()), zip.size() / 4);
    const QString body = u"<p>"_qs + QString(4000, u'ж') + u"</p>"_qs;
    // A peak never falls, so this reading, taken with the attachment already in memory, is the
    // floor for the later ones.
    const double before = quorvane::testing::peakResidentMegabytes();

    int sent = 0;
    // Each mail finishes before the next starts, and a refused one is not counted but its time is.
    const double service = ms([&] {
        for (int i = 0; i < kMails; ++i)
            sent += runTask(gmail.sendEmail({{zip, u"Документи %1.zip"_qs.arg(i + 1), u"application/zip"_qs}}, {}, body,
                u"Документи %1 от 100"_qs.arg(i + 1), u"buyer@example.bg"_qs))
                ? 1
                : 0;
    });
    // Read before the bare posts, whose memory would otherwise count towards the service.
    const double afterService = quorvane::testing::peakResidentMegabytes();

    // The list entries share one buffer through Qt's implicit sharing, so a hundred attachments
    // add almost no memory here.
    const double plain = testing::barePostsMs(server, QList<QByteArray>(kMails, zip), 60000);

    std::printf("%d mails of %d KiB each (%d accepted, %lld decoded by the fake)\n", kMails, kib, sent,
        qlonglong(google.receivedMails().size()));
    std::printf("GmailService.sendEmail end to end: %.0f ms (%.1f ms a mail)\n", service, service / kMails);
    std::printf("bare base64 and POST:              %.0f ms (%.1f ms a mail)\n", plain, plain / kMails);
    std::printf("peak memory: %.0f MB before, %.0f MB after the sends, %.0f MB at the end\n", before, afterService, quorvane::testing::peakResidentMegabytes());
    // Only refused mails fail the run; time and memory are not judged.
    return sent == kMails ? 0 : 1;
}
