// One hundred invoices mailed end to end by the bulk e-mail run against the local backend and the
// Gmail fake: each re-read, its stored PDF and a 300 KiB scan fetched, bundled, packed into
// numbered ZIPs under the encoded limit, MIME built, uploaded and decoded by the fake; beside bare
// base64 encoding and posting of the same ZIP bytes. Prints time and peak memory; run by hand:
//   build/app/finance/tests/finance_email_benchmark

#include "documents/api/CompanyDocumentStorage.h"
#include "finance/api/InvoicePdfRenderer.h"
#include "finance/api/InvoiceRepository.h"
#include "finance/documents/BulkEmailRun.h"
#include "finance/lists/InvoicingProviders.h"
#include "finance/lists/InvoicingScreenModel.h"
#include "finance/tests/AnsweringCompanyDetailsCheck.h"
#include "finance/tests/FinanceTestMember.h"
#include "settings/api/GmailSending.h"
#include "settings/tests/BareMailPosts.h"
#include "settings/tests/GmailBrowserFollower.h"
#include "testing/BenchTiming.h"
#include "testing/SamplePdf.h"
#include "testing/TestSupport.h"
#include "testing/WaitUntil.h"
#include "testing/fakes/GoogleOAuthFake.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QRandomGenerator>

#include <cstdio>

using namespace quorvane;
using quorvane::testing::ms;
using quorvane::testing::runTask;

namespace {

// Sets up one company with a member, a connected Gmail account and stored invoices with
// attachments, then times one bulk run over them. The surface callbacks answer the options at once
// and keep the final overview, from which the printed counts and the exit code come. The ZIPs the
// fake received are afterwards posted bare to the same server as a yardstick. Preparation happens
// before the clock starts.
constexpr int kDocuments = 100;

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    testing::AccountSeed seed;
    const QString companyId = seed.createCompany(u"Mail Benchmark"_qs);
    testing::FakeHttpServer server;
    testing::GoogleOAuthFake google{server};
    // Declared empty and filled on the next line because the override callbacks refer to owner.
    // They must not run before the assignment is done.
    std::unique_ptr<testing::FinanceTestMember> owner;
    owner = std::make_unique<testing::FinanceTestMember>(seed, companyId, u"owner"_qs, testing::systemClock(),
        std::vector<ProviderOverride>{gmailServiceProvider.overrideWith(
            [&](Ref&) { return testing::fakeGmailService(*owner->client, owner->encryption.fields, server); })},
        std::vector<ProviderOverride>{documentSessionProvider.overrideWith([&](Ref&) {
            // A shared_ptr with an empty deleter: the session belongs to the member, and releasing
            // this pointer must not destroy it.
            return std::shared_ptr<DocumentSession>(&owner->session, [](DocumentSession*) {});
        })});
    ProviderContainer& account = *owner->account;
    const auto [access, refresh] = google.grant(u"bench@gmail.com"_qs);
    runTask(account.read(gmailServiceProvider)
                .storeConnection({u"bench@gmail.com"_qs, access, refresh, testing::systemClock().now().toUtc().addSecs(3600), true},
                    {}, companyId));

    // A fixed seed gives the same attachment bytes in each run.
    QRandomGenerator generator(58);
    QList<Invoice> rows;
    QSet<QString> ids;
    for (int i = 0; i < kDocuments; ++i) {
        Invoice invoice = testing::sampleInvoice(u"BM-%1"_qs.arg(i + 1), 1, 100, u"2099-03-31"_qs);
        invoice.status = InvoiceStatus::draft;
        // Assigned back, since the stored invoice carries the id that the attachment row and the
        // selection need.
        invoice = runTask(account.read(invoiceRepositoryProvider).createInvoice(invoice, testing::samplePdf(2, invoice.invoiceNumber)));
        QByteArray scan(300 * 1024, Qt::Uninitialized);
        // 300 × 1024 = 307'200 bytes are 76'800 whole 32-bit words, so no byte of the
        // uninitialized array is left unset. Random bytes hardly compress, so the ZIPs keep the
        // full size.
        generator.fillRange(reinterpret_cast<quint32*>(scan.data()), scan.size() / 4);
        StorageFileOptions options;
        const QString reference = runTask(owner->storage->uploadDocument(u"invoice_files"_qs, scan, options,
            u"bench/%1/scan.bin"_qs.arg(i + 1)));
        // Ties the uploaded file to its invoice; the upload alone leaves no link between them.
        Json row{{"invoice_id", invoice.id->toStdString()}, {"file_url", reference.toStdString()}, {"file_name", "scan.bin"},
            {"file_type", "bin"}, {"file_size", scan.size()}};
        runTask(owner->client->from(u"invoice_custom_attachments"_qs).insert(row).execute());
        rows << invoice;
        ids.insert(*invoice.id);
    }
    account.read(financeDocumentSelectionProvider).setSelection(ids);

    BulkEmailSurface surface;
    // Goes to stderr, so stdout carries just the figures.
    surface.screen.showMessage = [](QString text, FinanceRowActionSurface::Tone) {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
    };
    surface.showOptions = [](int) -> QCoro::Task<std::optional<BulkEmailOptionsAnswer>> {
        co_return BulkEmailOptionsAnswer{u"accounts@acme.bg"_qs, {true, false, true}};
    };
    // Stays empty when the run ends without an overview. The counts are then printed as -1 and the
    // program returns 1.
    std::optional<BulkEmailOverview> overview;
    surface.showOverview = [&](BulkEmailOverview shown) { overview = shown; };
    surface.companyDetails = std::make_shared<testing::AnsweringCompanyDetailsCheck>();
    // Includes what the setup took, so the run's own share is the difference from afterRun.
    const double before = quorvane::testing::peakResidentMegabytes();
    const double run = ms([&] {
        // Ten minutes is the limit runTask gets for the whole run, not for one mail.
        runTask(sendBulkDocumentEmail(account, surface, rows, std::make_shared<bool>(false)), std::chrono::minutes(10));
    });
    const double afterRun = quorvane::testing::peakResidentMegabytes();

    qint64 zipBytes = 0;
    QList<QByteArray> zips;
    // Collected from what arrived, outside the timed part, so the bare posts carry exactly the
    // bytes the run sent.
    for (const auto& mail : google.receivedMails())
        for (const auto& attachment : mail.attachments) {
            zipBytes += attachment.bytes.size();
            zips << attachment.bytes;
        }
    const double bare = testing::barePostsMs(server, zips, 120000);

    std::printf("%d invoices (2-page PDF + 300 KiB scan each): %lld mails, %.1f MiB of ZIPs; %d sent, %d failed\n", kDocuments,
        qlonglong(google.receivedMails().size()), double(zipBytes) / 1048576.0, overview ? overview->sentDocuments : -1,
        overview ? overview->failed : -1);
    // The average divides by all 100 documents, even when some of them failed.
    std::printf("bulk e-mail run end to end: %.0f ms (%.1f ms a document)\n", run, run / kDocuments);
    std::printf("bare base64 and POST of the same ZIPs: %.0f ms\n", bare);
    std::printf("peak memory: %.0f MB before, %.0f MB after the run, %.0f MB at the end\n", before, afterRun,
        quorvane::testing::peakResidentMegabytes());
    // Success needs an overview with all 100 documents sent, so a script can tell a broken run
    // from a slow one.
    return overview && overview->sentDocuments == kDocuments ? 0 : 1;
}
