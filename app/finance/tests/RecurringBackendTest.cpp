// Recurring invoices end to end on the real local backend with its clock hook: schedules saved
// through the procedures as real users of two companies, the server's "recurring-invoices" job run
// through its hook (alone, twice and overlapping), the filled PDF read back with QtPdf, and the
// e-mails delivered through the fake Gmail with no application running.

#include "core/backend/BackendErrors.h"
#include "core/backend/RestQuery.h"
#include "core/backend/StorageClient.h"
#include "core/encryption/BackendSeal.h"
#include "core/pdf/PdfResources.h"
#include "core/tests/auth/AccountTestBackend.h"
#include "core/tests/auth/BackendErrorCode.h"
#include "finance/pdf/InvoicePdfBuilder.h"
#include "finance/tests/RecurringTemplatePdf.h"
#include "testing/FakeHttpServer.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"
#include "testing/fakes/GoogleOAuthFake.h"

// Drives the recurring invoice job against one shared local backend, with the date moved by a
// clock hook and Google replaced by a fake server. A typical test saves a source invoice, uploads
// a PDF template, saves a schedule built from both and, where mail is wanted, stores the sealed
// sender and delivery copies; it then moves the clock to the billing day, runs the job and reads
// the run rows. The fixture creates a new company and user per test, but the backend and the fake
// Google are shared, so Gmail counts are compared with a value taken beforehand. Schedules are
// made with the clock before the billing day, as the first due date follows from it.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPdfDocument>
#include <QUuid>

#include <functional>
#include <iostream>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using testing::backendErrorCode;
using testing::runTask;
using Fake = testing::GoogleOAuthFake;

// Both are null until the environment's SetUp has run, so they can be used inside tests but not in
// static initialisers.
testing::FakeHttpServer* googleServer = nullptr;
Fake* google = nullptr;

// The fake Google must exist before the shared backend starts, which is told where it is.
class RecurringBackendEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        googleServer = new testing::FakeHttpServer();
        google = new Fake(*googleServer);
        // The client credentials go into the process environment before the backend is started, so
        // that it can find them there.
        qputenv("GMAIL_DESKTOP_CLIENT_ID", Fake::kClientId);
        qputenv("GMAIL_DESKTOP_CLIENT_SECRET", Fake::kClientSecret);
        backend::testing::BackendHarnessOptions options;
        // The 1500 ms Gmail timeout bounds how long a send that gets no answer can hold up a job,
        // which keeps the lost-answer cases short.
        options.serverArguments = {u"--recurring-interval-s"_qs, u"0"_qs, u"--gmail-timeout-ms"_qs, u"1500"_qs,
            u"--google-host"_qs, googleServer->baseUrl().toString() + QString::fromLatin1(Fake::kPrefix)};
        backend::testing::BackendHarness::shared(options);
    }
};
// Registering in a static initialiser makes googletest run SetUp before the first test; googletest
// also takes ownership of the object.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new RecurringBackendEnvironment);

QString newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Every reply of the job hook started at once, each answered while the event loop (and so the
// fake Google) keeps running.
QList<Json> runJobs(int count)
{
    // Posts `count` requests to the job hook before waiting for any of them, so that the runs can
    // overlap on the server, then collects the answers in the order of posting.
    QNetworkAccessManager network;
    const QByteArray key = testing::accountBackend().serviceKey();
    QList<QNetworkReply*> replies;
    for (int i = 0; i < count; ++i) {
        QNetworkRequest request(QUrl(testing::accountBackend().baseUrl() + u"/_standin/jobs/recurring-invoices"_qs));
        // The hook is called with the service key, not with a signed-in user's token.
        request.setRawHeader("apikey", key);
        request.setRawHeader("Authorization", "Bearer " + key);
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        replies << network.post(request, QByteArrayLiteral("{}"));
    }
    QList<Json> answers;
    for (QNetworkReply* reply : replies) {
        // A reply may finish while the loop is waiting for an earlier one. Its signal would not
        // come again, so entering a loop for it would wait for ever.
        if (!reply->isFinished()) {
            QEventLoop loop;
            QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
            loop.exec();
        }
        const QByteArray body = reply->readAll();
        EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200) << body.toStdString();
        // Parsing without exceptions turns a malformed body into a discarded value; an object
        // without "result" gives null.
        answers << Json::parse(body.toStdString(), nullptr, false).value("result", Json());
        reply->deleteLater();
    }
    return answers;
}

// Returns only after the job has answered, so callers can read the run rows straight away.
Json runJob()
{
    return runJobs(1).front();
}

Json line(double quantity, double price, int position)
{
    return Json{{"position", position}, {"description", "Transport Sofia - Milan"}, {"quantity", quantity},
        {"quantity_type", "count"}, {"unit_price", price}};
}

QByteArray templatePdf()
{
    // Built on first use and shared afterwards, so every default upload has the same bytes.
    static const QByteArray pdf = testing::recurringTemplatePdf();
    return pdf;
}

// The template with one thing past the server's default template limits.
enum class Excess { fields, pages, chainedFilters, expandingStream };

// Copies the normal template, adds one excess and writes it out in memory. Everything else stays a
// working template, so a refusal can be put down to that one addition.
QByteArray excessiveTemplate(Excess excess)
{
    QPDF pdf;
    // qpdf reads objects from this buffer when it needs them and does not copy it, so the string
    // has to stay alive until the writer is done.
    const std::string bytes = templatePdf().toStdString();
    pdf.processMemoryFile("template.pdf", bytes.data(), bytes.size());
    QPDFObjectHandle root = pdf.getRoot();
    QPDFPageDocumentHelper pages(pdf);
    QPDFObjectHandle page = pages.getAllPages().front().getObjectHandle();
    // qCompress puts a four-byte length before its zlib data; dropping it leaves what a
    // FlateDecode filter expects.
    const auto compressed = [](const QByteArray& plain) { return qCompress(plain, 9).mid(4).toStdString(); };
    switch (excess) {
    case Excess::fields: {
        QPDFObjectHandle fields = root.getKey("/AcroForm").getKey("/Fields");
        QPDFObjectHandle annots = page.getKey("/Annots");
        for (int i = 0; i < 250; ++i) {
            // Field and widget are merged in one object, so the same object has to be listed in
            // the form's fields and in the page's annotations.
            QPDFObjectHandle field = pdf.makeIndirectObject(QPDFObjectHandle::parse(
                "<< /FT /Tx /Type /Annot /Subtype /Widget /Rect [0 0 10 10] /T (extra_" + std::to_string(i) + ") >>"));
            field.replaceKey("/P", page);
            fields.appendItem(field);
            annots.appendItem(field);
        }
        break;
    }
    case Excess::pages:
        // The copies are shallow and share their page content, so a hundred more pages add little
        // to the file's size.
        for (int i = 0; i < 100; ++i)
            pages.addPage(pages.getAllPages().front().shallowCopyPage(), false);
        break;
    case Excess::chainedFilters: {
        // 64 KiB of one repeated character is compressed three times to match the three filters
        // named below. The plain data is small, so it is the length of the chain that stands out.
        const std::string data = compressed(QByteArray::fromStdString(compressed(QByteArray::fromStdString(
            compressed(QByteArray(64 * 1024, '0'))))));
        QPDFObjectHandle stream = QPDFObjectHandle::newStream(&pdf);
        stream.replaceStreamData(data, QPDFObjectHandle::parse("[/FlateDecode /FlateDecode /FlateDecode]"),
            QPDFObjectHandle::newNull());
        // The writer drops objects that nothing refers to, so the stream is hung on the document
        // catalog.
        root.replaceKey("/QvExtra", stream);
        break;
    }
    case Excess::expandingStream: {
        QPDFObjectHandle stream = QPDFObjectHandle::newStream(&pdf);
        // 40 MiB of a single character shrinks to a small fraction of that, so the file is small
        // while its decoded stream is large.
        stream.replaceStreamData(compressed(QByteArray(40 * 1024 * 1024, '0')), QPDFObjectHandle::newName("/FlateDecode"),
            QPDFObjectHandle::newNull());
        root.replaceKey("/QvExtra", stream);
        break;
    }
    }
    QPDFWriter writer(pdf);
    writer.setOutputMemory();
    // Both settings make the writer pass streams through as they are. Otherwise it could decode
    // them and write them back with a single filter, undoing the chain built above.
    writer.setCompressStreams(false);
    writer.setDecodeLevel(qpdf_dl_none);
    writer.write();
    // The std::shared_ptr type comes with the POINTERHOLDER_TRANSITION value, which has to be
    // defined before the first qpdf header.
    const std::shared_ptr<Buffer> out = writer.getBufferSharedPointer();
    return QByteArray(reinterpret_cast<const char*>(out->getBuffer()), static_cast<qsizetype>(out->getSize()));
}

QString pdfText(const QByteArray& bytes)
{
    // The document reads from the buffer while it is open; declared first, the buffer is destroyed
    // last. Bytes that do not load have no pages and give an empty text.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    QString text;
    for (int page = 0; page < document.pageCount(); ++page)
        text += document.getAllText(page).text() + u'\n';
    return text;
}

// The decoded HTML part of a raw message the fake Gmail received.
QString htmlPartOf(const QString& raw)
{
    // The Gmail API takes the whole message as URL-safe base64, so this gives back the MIME text.
    const QByteArray mime = QByteArray::fromBase64(raw.toLatin1(), QByteArray::Base64UrlEncoding);
    const QByteArray marker = "Content-Type: text/html; charset=UTF-8\r\nContent-Transfer-Encoding: base64\r\n\r\n";
    const qsizetype start = mime.indexOf(marker);
    // The marker matches the part's two header lines exactly and in this order. Any other form
    // gives an empty string, which makes the callers' checks for text fail.
    if (start < 0)
        return {};
    // The part's base64 ends where the next boundary line begins.
    const qsizetype end = mime.indexOf("\r\n--", start + marker.size());
    return QString::fromUtf8(QByteArray::fromBase64(mime.mid(start + marker.size(), end - start - marker.size())));
}

// Returns the top headers only, up to the first blank line, so text in a body part cannot satisfy
// a header check.
QByteArray headersOf(const QString& raw)
{
    const QByteArray mime = QByteArray::fromBase64(raw.toLatin1(), QByteArray::Base64UrlEncoding);
    return mime.left(mime.indexOf("\r\n\r\n"));
}

// Replaces the stored bytes of an uploaded template, as a template stored before the upload
// checks (or by another way than an upload) would be.
void overwriteStoredTemplate(testing::AccountSeed& seed, const QString& path, const QByteArray& bytes)
{
    // Stored files are named by object version, not by path, so the version has to be looked up
    // first.
    const QString version = *seed.value(u"select version::text from storage.objects where bucket_id = "
                                         "'recurring_invoice_templates' and name = $1"_qs,
        Json::array({path.toStdString()}));
    // The first two characters of the version are the folder: a version starting with 3f lies
    // under storage/objects/3f/ with its full name.
    QFile file(QDir(testing::accountBackend().dataDir()).filePath(u"storage/objects/"_qs + version.left(2) + u'/' + version));
    // A failed ASSERT leaves only this helper; the calling test is marked failed but runs on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

class RecurringBackendTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every test gets a company and a member of its own, so its schedules and invoice numbers
        // do not meet those of earlier tests in the shared database.
        companyId = seed.createCompany(u"Recurring Transport"_qs);
        userId = seed.signInMember(*client, companyId, u"recurring"_qs);
        // Five days before the usual billing day, the 10th, so a new schedule first falls due in
        // March.
        setToday(u"2026-03-05T10:00:00Z"_qs);
    }
    // The clock belongs to the shared backend; left alone, this test's date would carry over into
    // the next one.
    void TearDown() override { seed.hooks().resetClock(); }

    void setToday(const QString& instant)
    {
        const auto answer = seed.hooks().service().post("/_standin/clock", Json{{"now", instant.toStdString()}});
        ASSERT_EQ(answer.status, 200);
    }

    QString saveSource(BackendClient& c, const QString& user, const QString& number, const char* paymentType = "debit",
        const char* terms = "Net 30")
    {
        // The trip and the purchase order number are set so that a test can show they are not
        // carried over to the generated invoices.
        const Json header{{"invoice_number", number.toStdString()}, {"issue_date", "2026-02-10"},
            {"due_date", "2026-03-12"}, {"client_name", "Acme Logistics"}, {"status", "sent"},
            {"payment_type", paymentType}, {"payment_terms", terms}, {"tax_rate", 20.0}, {"currency", "EUR"},
            {"trip_ids", Json::array({"T-1"})}, {"purchase_order_number", "PO-7"}};
        const Json saved = runTask(c.rpc(u"save_finance_document"_qs,
                                       Json{{"p_kind", "invoice"}, {"p_header", header},
                                           {"p_items", Json::array({line(2, 100, 0), line(1, 50, 1)})},
                                           {"p_request_id", newId().toStdString()}, {"p_id", nullptr},
                                           {"p_expected_updated_at", nullptr}, {"p_expected_user_id", user.toStdString()},
                                           {"p_expected_company_id", nullptr}})
                                       .execute());
        // Remembers the version of the invoice saved last, whichever client saved it;
        // scheduleArguments sends it along.
        sourceUpdatedAt = QString::fromStdString(saved["updated_at"].get<std::string>());
        return QString::fromStdString(saved["id"].get<std::string>());
    }

    // The path has to be company/user/id.pdf, as a schedule is refused when its template lies in
    // another user's folder. The upload throws when the server refuses the bytes.
    QString uploadTemplate(BackendClient& c, const QString& company, const QString& user,
        const QByteArray& bytes = templatePdf())
    {
        const QString path = company + u'/' + user + u'/' + newId() + u".pdf"_qs;
        runTask(c.storage().from(u"recurring_invoice_templates"_qs).upload(path, bytes, u"application/pdf"_qs));
        return path;
    }

    // Builds a valid request for a new schedule, which tests then alter. It takes sourceUpdatedAt
    // from the latest saveSource, so call it before another source is saved, or the request counts
    // as stale. A null p_id means a new schedule. The blanks around the name are there to show
    // that the server trims it.
    Json scheduleArguments(const QString& sourceId, const QString& templatePath, int billingDay = 10,
        bool autoEmail = false)
    {
        return Json{{"p_name", " Monthly Acme "}, {"p_billing_day", billingDay}, {"p_start_date", "2026-03-01"},
            {"p_end_date", nullptr}, {"p_is_proforma", false}, {"p_auto_email", autoEmail}, {"p_language", "en"},
            {"p_recipient_email", "envelope:r"}, {"p_email_subject", "envelope:s"}, {"p_email_body", "envelope:b"},
            {"p_pdf_template_path", templatePath.toStdString()}, {"p_numbering_mode", "monthly"},
            {"p_minimum_number", 0}, {"p_source_invoice_id", sourceId.toStdString()},
            {"p_source_updated_at", sourceUpdatedAt.toStdString()}, {"p_id", nullptr},
            {"p_expected_updated_at", nullptr}};
    }

    // Throws when the server refuses the save; tests that expect a refusal call the procedure
    // through backendErrorCode instead.
    Json saveSchedule(BackendClient& c, Json arguments)
    {
        return runTask(c.rpc(u"save_recurring_invoice"_qs, std::move(arguments)).execute());
    }

    // A schedule of this company billing on day 10, made from a fresh source invoice.
    Json newSchedule(bool autoEmail = false, const char* paymentType = "debit")
    {
        // Part of a new id goes into the number, so repeated calls in one test do not reuse an
        // invoice number.
        const QString source = saveSource(*client, userId, u"SRC-"_qs + newId().left(8), paymentType);
        return saveSchedule(*client, scheduleArguments(source, uploadTemplate(*client, companyId, userId), 10, autoEmail));
    }

    // The signed-in user's Gmail as connected, with the sealed copies the job needs, each sealed for
    // this company and user as the application seals them; `alter` may change either copy first.
    using SealChange = std::function<void(Json& tokens, Json& delivery)>;
    // Connects the user's fake Gmail account and stores two sealed copies: the tokens for the
    // user, and the recipient, subject and body for one schedule. The schedule must exist already,
    // since the delivery copy is stored under its id. Calling it again for the same user stores
    // new copies and keeps the connection row.
    void connectSender(BackendClient& c, const QString& user, const QString& company, const QString& scheduleId,
        const QString& recipient = u"billing@acme.example"_qs, const QString& accessSuffix = {},
        const char* subject = "Invoice {{number}}", const SealChange& alter = {})
    {
        auto [access, refresh] = google->grant(u"dispatch@recurring.example"_qs);
        // The suffix is added after the grant, so the sealed token is a real one with extra text
        // behind it.
        access += accessSuffix;
        // The row's token columns hold placeholder text, so a send that works must have used the
        // sealed tokens. A second call for the same user leaves the existing row as it is.
        seed.exec(u"insert into public.gmail_connections (user_id, company_id, email, access_token, refresh_token, "
                  "expires_at) values ($1, $2, 'dispatch@recurring.example', 'envelope:a', 'envelope:r', "
                  "'2099-01-01T00:00:00Z') on conflict (user_id, company_id) do nothing"_qs,
            Json::array({user.toStdString(), company.toStdString()}));
        const QByteArray key = runTask(fetchBackendSealingKey(c));
        // The expiry lies far ahead, so the date alone gives no cause to refresh; a test that
        // wants a refresh expires the token at the fake. The company and user ids are what bind
        // the copy to its owner.
        Json tokens{{"email", "dispatch@recurring.example"}, {"access_token", access.toStdString()},
            {"refresh_token", refresh.toStdString()}, {"expires_at", "2099-01-01T00:00:00.000Z"},
            {"company_id", company.toStdString()}, {"user_id", user.toStdString()}};
        Json delivery{{"recipient_email", recipient.toStdString()}, {"email_subject", subject},
            {"email_body", "Dear Acme <Logistics>,\n\nPlease find attached your Invoice {{number}} for 240.00 EUR.\n"
                           "Payment due: {{due_date}}.\n\nKind regards,\nRecurring Transport"},
            {"company_id", company.toStdString()}, {"user_id", user.toStdString()}};
        // Changes have to be made before sealing, as nothing here can open or edit a copy once it
        // is sealed.
        if (alter)
            alter(tokens, delivery);
        runTask(c.rpc(u"store_gmail_sender_seal"_qs,
                     Json{{"p_sealed", sealForBackend(key, QByteArray::fromStdString(tokens.dump())).toStdString()}})
                    .execute());
        runTask(c.rpc(u"store_recurring_invoice_delivery_seal"_qs,
                     Json{{"p_id", scheduleId.toStdString()},
                         {"p_sealed", sealForBackend(key, QByteArray::fromStdString(delivery.dump())).toStdString()}})
                    .execute());
    }

    // One auto-emailed schedule with its sender connected, due and run once in March: its one run
    // and the sends Gmail saw for it.
    struct MarchDelivery {
        Json run;
        // Counts every send request that reached the fake during the job, including refused ones,
        // so 0 means that nothing was sent at all.
        int attempts;
    };
    MarchDelivery deliverInMarch(const QString& recipient = u"billing@acme.example"_qs, const QString& accessSuffix = {},
        const char* subject = "Invoice {{number}}", const SealChange& alter = {})
    {
        // Tests call this in a loop, and the clock still stands on the 10th from the round before.
        // Going back to the 5th makes the new schedule due on 10 March again.
        setToday(u"2026-03-05T10:00:00Z"_qs);
        const QString id = idOf(newSchedule(true));
        connectSender(*client, userId, companyId, id, recipient, accessSuffix, subject, alter);
        const int attemptsBefore = google->sendAttempts();
        setToday(u"2026-03-10T09:00:00Z"_qs);
        runJob();
        const Json result = runs(id);
        EXPECT_EQ(result.size(), 1u);
        // If no run was made, the expectation above has failed already; a null run keeps the
        // helper from indexing an empty array.
        return {result.empty() ? Json() : result[0], google->sendAttempts() - attemptsBefore};
    }

    // Returns the schedule's runs from the oldest date on, so index 0 is its first month and index
    // 2 its third. Dates and ids are cast to text, to be compared with plain strings.
    Json runs(const QString& scheduleId)
    {
        return seed.rows(u"select r.status, r.error_code, r.invoice_number, r.occurrence_date::text, r.emailed_at::text, "
                         "r.invoice_id::text, r.id::text from public.recurring_invoice_runs r "
                         "where r.recurring_invoice_id = $1 order by r.occurrence_date"_qs,
            Json::array({scheduleId.toStdString()}));
    }

    // A column name cannot be a bound parameter, so it is put into the SQL text and must be a
    // literal from the test. A null column and a missing schedule both read as an empty string.
    QString scheduleValue(const QString& scheduleId, const char* column)
    {
        return seed
            .value(u"select coalesce(%1::text, '') from public.recurring_invoices where id = $1"_qs.arg(QLatin1String(column)),
                Json::array({scheduleId.toStdString()}))
            .value_or(QString());
    }

    // Counts through the runs, so only invoices that this schedule generated are included.
    QString invoiceCount(const QString& scheduleId)
    {
        return *seed.value(u"select count(*)::text from public.invoices i join public.recurring_invoice_runs r "
                           "on r.invoice_id = i.id where r.recurring_invoice_id = $1"_qs,
            Json::array({scheduleId.toStdString()}));
    }

    static QString idOf(const Json& row) { return QString::fromStdString(row["id"].get<std::string>()); }

    testing::AccountSeed seed;
    std::unique_ptr<BackendClient> client = testing::newBackendClient();
    QString companyId;
    QString userId;
    // Holds one value for all sources; each saveSource overwrites it.
    QString sourceUpdatedAt;
};

TEST_F(RecurringBackendTest, TheBillingDayIssuesOneNumberedInvoiceWithItsFilledPdfHoweverOftenTheJobRuns)
{
    const Json schedule = newSchedule();
    EXPECT_EQ(schedule["name"], "Monthly Acme");
    // Counted from 5 March with billing day 10, the first occurrence falls in the same month.
    EXPECT_EQ(schedule["next_run_date"], "2026-03-10");
    EXPECT_TRUE(schedule["last_error_code"].is_null());
    EXPECT_FALSE(schedule.contains("sender_user_id")) << "the procedure answers the client's columns";
    const QString id = idOf(schedule);

    runJob();
    EXPECT_EQ(runs(id).size(), 0u) << "nothing is due before the billing day";

    setToday(u"2026-03-09T22:30:00Z"_qs); // already 10 March in Sofia
    // Two requests at once and one afterwards: the first pair tests the claim on the due date, the
    // third call that a finished occurrence is not issued again.
    const QList<Json> overlapping = runJobs(2);
    runJob();
    const Json issued = runs(id);
    ASSERT_EQ(issued.size(), 1u) << issued.dump();
    EXPECT_EQ(overlapping[0]["issued"].get<int>() + overlapping[1]["issued"].get<int>(), 1) << "two overlapping runs issue once";
    EXPECT_EQ(issued[0]["status"], "completed");
    EXPECT_TRUE(issued[0]["emailed_at"].is_null());
    EXPECT_EQ(issued[0]["occurrence_date"], "2026-03-10");
    // In monthly numbering this is the year 2026, the month 03 and the counter 0001.
    EXPECT_EQ(issued[0]["invoice_number"], "2026030001");
    EXPECT_EQ(scheduleValue(id, "next_run_date"), u"2026-04-10"_qs);

    // The second count also compares company_id, to show that the copied lines belong to the
    // invoice's own company.
    const Json invoice = seed.rows(u"select invoice_number, issue_date::text, due_date::text, status, is_auto_numbered, "
                                   "trip_ids, purchase_order_number, file_url, user_id::text, client_name, "
                                   "(select count(*) from public.invoice_line_items l where l.invoice_id = i.id) as lines, "
                                   "(select count(*) from public.invoice_line_items l where l.invoice_id = i.id "
                                   "and l.company_id = i.company_id) as own_lines "
                                   "from public.invoices i where id = $1"_qs,
        Json::array({issued[0]["invoice_id"]}))[0];
    EXPECT_EQ(invoice["issue_date"], "2026-03-10");
    // 21 days remain in March after the 10th, and 9 more lead to 9 April.
    EXPECT_EQ(invoice["due_date"], "2026-04-09") << "30 days of Net 30";
    EXPECT_EQ(invoice["status"], "draft");
    // The seed's rows give database values in text form, so a boolean reads "t" and an empty array
    // "{}".
    EXPECT_EQ(invoice["is_auto_numbered"], "t");
    // The source had a trip and a purchase order number; both belong to that one invoice and are
    // left out of the generated one.
    EXPECT_EQ(invoice["trip_ids"], "{}");
    EXPECT_TRUE(invoice["purchase_order_number"].is_null());
    EXPECT_EQ(invoice["user_id"], userId.toStdString());
    EXPECT_EQ(invoice["client_name"], "Acme Logistics");
    EXPECT_EQ(invoice["lines"], "2");
    EXPECT_EQ(invoice["own_lines"], "2");

    // The member reads the PDF the invoice names, with the number and dates in its text.
    const QString fileUrl = QString::fromStdString(invoice["file_url"].get<std::string>());
    const QString prefix = u"storage://invoice_files/"_qs + companyId + u"/invoices/"_qs;
    ASSERT_TRUE(fileUrl.startsWith(prefix)) << fileUrl.toStdString();
    const QByteArray pdf = runTask(client->storage().from(u"invoice_files"_qs).download(fileUrl.mid(24)));
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(u"2026030001"_qs)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"10.03.2026"_qs));
    EXPECT_TRUE(text.contains(u"09.04.2026"_qs));
    EXPECT_FALSE(pdf.contains("/AcroForm")) << "the fields are flattened into the page";

    // The member sees the run; the schedule cannot be written directly.
    const Json visible = runTask(client->from(u"recurring_invoice_runs"_qs)
                                     .select(u"id,invoice_number,status"_qs)
                                     .eq(u"recurring_invoice_id"_qs, id)
                                     .execute());
    EXPECT_EQ(visible.size(), 1u);
    // 42501 is PostgreSQL's code for insufficient privilege: members change schedules through the
    // procedures, not through the table.
    EXPECT_EQ(backendErrorCode(client->from(u"recurring_invoices"_qs).update(Json{{"is_active", false}}).eq(u"id"_qs, id).execute()),
        u"42501"_qs);
}

TEST_F(RecurringBackendTest, AServerThatWasOffCatchesUpEachMonthOnceAndAPausedScheduleSkipsItsMonths)
{
    const QString id = idOf(newSchedule());
    // One jump from 5 March to 20 May passes three billing days: 10 March, 10 April and 10 May.
    setToday(u"2026-05-20T09:00:00Z"_qs);
    const Json report = runJob();
    const Json caughtUp = runs(id);
    ASSERT_EQ(caughtUp.size(), 3u) << caughtUp.dump();
    // Each missed month is numbered for its own date, not for the day the job ran, so the counter
    // starts at 0001 again in April.
    EXPECT_EQ(caughtUp[0]["invoice_number"], "2026030001");
    EXPECT_EQ(caughtUp[1]["invoice_number"], "2026040001");
    EXPECT_EQ(caughtUp[2]["occurrence_date"], "2026-05-10");
    EXPECT_EQ(scheduleValue(id, "next_run_date"), u"2026-06-10"_qs);

    // Paused through June and July, resumed on 20 July: the next document is August's.
    runTask(client->rpc(u"set_recurring_invoice_active"_qs, Json{{"p_id", id.toStdString()}, {"p_active", false}}).execute());
    setToday(u"2026-07-20T09:00:00Z"_qs);
    runJob();
    EXPECT_EQ(runs(id).size(), 3u) << "a paused schedule issues nothing";
    runTask(client->rpc(u"set_recurring_invoice_active"_qs, Json{{"p_id", id.toStdString()}, {"p_active", true}}).execute());
    // 10 July has already passed on 20 July, so resuming moves the date on to 10 August instead of
    // leaving June and July due.
    EXPECT_EQ(scheduleValue(id, "next_run_date"), u"2026-08-10"_qs);
    // A run straight after resuming must not make up the paused months.
    runJob();
    EXPECT_EQ(runs(id).size(), 3u);
    setToday(u"2026-08-10T09:00:00Z"_qs);
    runJob();
    const Json after = runs(id);
    ASSERT_EQ(after.size(), 4u);
    EXPECT_EQ(after[3]["occurrence_date"], "2026-08-10");
}

TEST_F(RecurringBackendTest, NumbersFollowTheModeAndASupplierInvoiceGetsItsInternalReference)
{
    // The schedule is saved before the next source is, so it is sent with its own source's
    // version. "credit" is the payment type that makes it a supplier invoice here.
    const Json supplier = newSchedule(false, "credit");
    const QString source = saveSource(*client, userId, u"SRC-C"_qs);
    Json consecutive = scheduleArguments(source, uploadTemplate(*client, companyId, userId));
    consecutive["p_numbering_mode"] = "consecutive";
    // The next number is one above the minimum, so 41 gives 42, padded to ten digits.
    consecutive["p_minimum_number"] = 41;
    const QString consecutiveId = idOf(saveSchedule(*client, consecutive));
    setToday(u"2026-03-10T09:00:00Z"_qs);
    runJob();
    const Json supplierRuns = runs(idOf(supplier));
    ASSERT_EQ(supplierRuns.size(), 1u);
    // A supplier's invoice gets an R before the monthly number, and its status is "received" where
    // a customer invoice starts as "draft".
    EXPECT_EQ(supplierRuns[0]["invoice_number"], "R2026030001");
    EXPECT_EQ(*seed.value(u"select status from public.invoices where id = $1"_qs, Json::array({supplierRuns[0]["invoice_id"]})),
        u"received"_qs);
    EXPECT_EQ(runs(consecutiveId)[0]["invoice_number"], "0000000042");

    // A snapshot from before some columns existed still issues; the missing ones take defaults.
    setToday(u"2026-03-05T10:00:00Z"_qs);
    // Inserted directly because the save procedure would write a full snapshot. The snapshot lacks
    // most columns and names some that do not exist, so the job has to fill the gaps and pass over
    // the unknown keys.
    const QString sparse = *seed.value(u"insert into public.recurring_invoices (company_id, sender_user_id, "
                                       "source_invoice_number, name, billing_day, start_date, next_run_date, "
                                       "invoice_snapshot, items_snapshot, pdf_template_path) values ($1, $2, 'OLD', 'Old', "
                                       "10, '2026-03-01', '2026-03-10', '{\"client_name\": \"Acme\", \"unknown_key\": 1}', "
                                       "'[{\"description\": \"Transport\", \"quantity\": 1, \"unit_price\": 5, "
                                       "\"retired_column\": true}]', $3) returning id::text"_qs,
        Json::array({companyId.toStdString(), userId.toStdString(), uploadTemplate(*client, companyId, userId).toStdString()}));
    setToday(u"2026-03-10T09:00:00Z"_qs);
    runJob();
    const Json sparseRuns = runs(sparse);
    ASSERT_EQ(sparseRuns.size(), 1u);
    EXPECT_EQ(sparseRuns[0]["status"], "completed") << sparseRuns.dump();
    // Joins currency, tax rate and line count into one value: the snapshot names neither of the
    // first two, so BGN and 20 are defaults, and its one item became one line.
    EXPECT_EQ(*seed.value(u"select currency || ' ' || tax_rate || ' ' || (select count(*) from public.invoice_line_items l "
                          "where l.invoice_id = i.id) from public.invoices i where id = $1"_qs,
                  Json::array({sparseRuns[0]["invoice_id"]})),
        u"BGN 20 1"_qs);
}

TEST_F(RecurringBackendTest, SavesAreCheckedAndAStaleSourceOrScheduleGives40001)
{
    const QString source = saveSource(*client, userId, u"SRC-S"_qs);
    const QString path = uploadTemplate(*client, companyId, userId);
    // A case replaces one argument of a valid request, so the expected code can only be due to
    // that argument.
    struct Case {
        const char* what;
        const char* key;
        Json value;
        const char* code;
    };
    // 22023 is PostgreSQL's code for an invalid parameter value and marks a request that is wrong
    // in itself. 40001, its serialization failure, marks one that was right when the form was
    // read, so the client should load again.
    const std::vector<Case> cases = {
        {"blank name", "p_name", "   ", "22023"},
        {"day 32", "p_billing_day", 32, "22023"},
        {"day 0", "p_billing_day", 0, "22023"},
        {"end before start", "p_end_date", "2026-02-01", "22023"},
        {"language", "p_language", "de", "22023"},
        {"numbering", "p_numbering_mode", "yearly", "22023"},
        {"negative minimum", "p_minimum_number", -1, "22023"},
        {"template not stored", "p_pdf_template_path",
            (companyId + u'/' + userId + u'/' + newId() + u".pdf"_qs).toStdString(), "22023"},
        {"template of another user", "p_pdf_template_path",
            (companyId + u'/' + newId() + u'/' + newId() + u".pdf"_qs).toStdString(), "22023"},
        {"template outside the folder", "p_pdf_template_path", ("../" + path).toStdString(), "22023"},
        {"stale source", "p_source_updated_at", "2020-01-01T00:00:00Z", "40001"},
        {"no source for a new schedule", "p_source_invoice_id", nullptr, "22023"},
    };
    for (const Case& c : cases) {
        // Built anew in each round, so no change from an earlier case is left over.
        Json arguments = scheduleArguments(source, path);
        arguments[c.key] = c.value;
        EXPECT_EQ(backendErrorCode(client->rpc(u"save_recurring_invoice"_qs, arguments).execute()), QLatin1String(c.code)) << c.what;
    }
    // With automatic e-mail the schedule and the sealed copy of its delivery go together, or nothing.
    Json unsealed = scheduleArguments(source, path);
    // Automatic e-mail without a sealed delivery copy is refused, as the job would have nothing to
    // send from.
    unsealed["p_auto_email"] = true;
    unsealed["p_delivery_sealed"] = nullptr;
    EXPECT_EQ(backendErrorCode(client->rpc(u"save_recurring_invoice_sealed"_qs, unsealed).execute()), u"22023"_qs);

    const Json saved = saveSchedule(*client, scheduleArguments(source, path));
    // An edit without a source: both source fields are null, so the stored snapshot has to stay.
    // Day 31 makes a change in the due date visible.
    Json edit = scheduleArguments(source, path, 31);
    edit["p_source_invoice_id"] = nullptr;
    edit["p_source_updated_at"] = nullptr;
    edit["p_id"] = saved["id"];
    // First tried with an old version, then with the current one, so the refusal is due to the
    // version and not to the other edited values.
    edit["p_expected_updated_at"] = "2020-01-01T00:00:00Z";
    EXPECT_EQ(backendErrorCode(client->rpc(u"save_recurring_invoice"_qs, edit).execute()), u"40001"_qs) << "stale schedule";
    edit["p_expected_updated_at"] = saved["updated_at"];
    const Json edited = saveSchedule(*client, edit);
    EXPECT_EQ(edited["billing_day"], 31);
    // Today is still 5 March, so the new day falls in the same month, and March has a 31st.
    EXPECT_EQ(edited["next_run_date"], "2026-03-31");
    EXPECT_EQ(edited["invoice_snapshot"], saved["invoice_snapshot"]) << "no new source keeps the snapshot";
    EXPECT_EQ(edited["items_snapshot"].size(), 2u);

    // The source changed after the form read it.
    runTask(client->rpc(u"save_finance_document"_qs,
                      Json{{"p_kind", "invoice"}, {"p_header", Json{{"client_mol", "Ivan"}}}, {"p_items", Json::array({line(1, 1, 0)})},
                          {"p_request_id", newId().toStdString()}, {"p_id", source.toStdString()},
                          {"p_expected_updated_at", nullptr}, {"p_expected_user_id", userId.toStdString()},
                          {"p_expected_company_id", nullptr}})
                    .execute());
    // The source was just changed by a direct call and not through saveSource, so sourceUpdatedAt
    // still holds the version from before. The schedule's own version is current, which leaves the
    // source as the one stale part.
    Json resource = scheduleArguments(source, path);
    resource["p_id"] = edited["id"];
    resource["p_expected_updated_at"] = edited["updated_at"];
    EXPECT_EQ(backendErrorCode(client->rpc(u"save_recurring_invoice"_qs, resource).execute()), u"40001"_qs);
}

TEST_F(RecurringBackendTest, AnotherCompanySeesNothingAndCannotUseAnotherCompanysInvoiceOrTemplate)
{
    const Json schedule = newSchedule();
    const QString id = idOf(schedule);
    setToday(u"2026-03-10T09:00:00Z"_qs);
    // Creates a run, so the other company has a real id to try below.
    runJob();
    const QString runId = QString::fromStdString(runs(id)[0]["id"].get<std::string>());

    auto other = testing::newBackendClient();
    const QString otherCompany = seed.createCompany(u"Other Transport"_qs);
    const QString otherUser = seed.signInMember(*other, otherCompany, u"other"_qs);
    // Reading a table of another company is not an error; the rows are filtered out and the list
    // is empty.
    EXPECT_EQ(runTask(other->from(u"recurring_invoices"_qs).select(u"id"_qs).execute()).size(), 0u);
    EXPECT_EQ(runTask(other->from(u"recurring_invoice_runs"_qs).select(u"id"_qs).execute()).size(), 0u);
    EXPECT_EQ(runTask(other->from(u"backend_sealing_keys"_qs).select(u"name"_qs).execute()).size(), 1u)
        << "the public key is for everyone";

    const QString foreignSource = QString::fromStdString(schedule["source_invoice_id"].get<std::string>());
    const QString ownTemplate = uploadTemplate(*other, otherCompany, otherUser);
    Json withForeignSource = scheduleArguments(foreignSource, ownTemplate);
    // Without a source version the staleness check has nothing to compare, so the refusal must
    // come from whose invoice it is.
    withForeignSource["p_source_updated_at"] = nullptr;
    EXPECT_EQ(backendErrorCode(other->rpc(u"save_recurring_invoice"_qs, withForeignSource).execute()), u"22023"_qs);
    const QString ownSource = saveSource(*other, otherUser, u"OTHER-1"_qs);
    // ownSource was saved just before, so the source part is valid and the template is the only
    // thing that belongs to someone else.
    Json withForeignTemplate = scheduleArguments(ownSource, QString::fromStdString(schedule["pdf_template_path"].get<std::string>()));
    EXPECT_EQ(backendErrorCode(other->rpc(u"save_recurring_invoice"_qs, withForeignTemplate).execute()), u"22023"_qs);
    Json editForeign = scheduleArguments(ownSource, ownTemplate);
    editForeign["p_id"] = id.toStdString();
    editForeign["p_expected_updated_at"] = schedule["updated_at"];
    // P0002 means that no data was found. An id of another company is answered like one that does
    // not exist, so the answer does not reveal it.
    EXPECT_EQ(backendErrorCode(other->rpc(u"save_recurring_invoice"_qs, editForeign).execute()), u"P0002"_qs);
    EXPECT_EQ(backendErrorCode(other->rpc(u"set_recurring_invoice_active"_qs, Json{{"p_id", id.toStdString()}, {"p_active", false}}).execute()),
        u"P0002"_qs);
    // The run id is real and belongs to the first company; the answer is the same as for the
    // schedule.
    EXPECT_EQ(backendErrorCode(other->rpc(u"resolve_recurring_invoice_run"_qs,
                            Json{{"p_id", runId.toStdString()}, {"p_action", "confirm_sent"}}).execute()),
        u"P0002"_qs);
    EXPECT_EQ(backendErrorCode(other->rpc(u"store_recurring_invoice_delivery_seal"_qs,
                            Json{{"p_id", id.toStdString()}, {"p_sealed", "x"}}).execute()),
        u"P0002"_qs);
    EXPECT_EQ(QString::fromStdString(runTask(other->rpc(u"get_user_company_id"_qs).execute()).get<std::string>()), otherCompany);
    // The exact code does not matter here, only that the call does not succeed.
    EXPECT_NE(backendErrorCode(other->rpc(u"issue_due_recurring_invoices"_qs, Json{{"p_limit", 10}}).execute()), u"no error"_qs)
        << "the issuing procedure is not in the client's schema";

    // A driver of the company reads none of it.
    auto driver = testing::newBackendClient();
    // The driver belongs to the first company, so it is the role and not the company that keeps
    // the rows back.
    seed.signInMember(*driver, companyId, u"driver"_qs, u"Driver"_qs, u"driver"_qs);
    EXPECT_EQ(runTask(driver->from(u"recurring_invoices"_qs).select(u"id"_qs).execute()).size(), 0u);
    EXPECT_EQ(backendErrorCode(driver->rpc(u"get_user_company_id"_qs).execute()), u"42501"_qs);
}

TEST_F(RecurringBackendTest, AutoEmailIsDeliveredThroughGmailWithNoApplicationRunning)
{
    const Json schedule = newSchedule(true);
    const QString id = idOf(schedule);
    // Sealing goes through the signed-in client, so it must be done before the client is closed in
    // the next step.
    connectSender(*client, userId, companyId, id);
    client.reset(); // every application closed
    setToday(u"2026-03-10T09:00:00Z"_qs);
    // The fake keeps messages from earlier tests, so the check is on the difference.
    const int sentBefore = google->sentMessages().size();
    runJob();
    const Json delivered = runs(id);
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0]["status"], "completed") << delivered.dump();
    EXPECT_FALSE(delivered[0]["emailed_at"].is_null());
    // Stops the test if nothing was sent, because last() needs a non-empty list.
    ASSERT_EQ(google->sentMessages().size(), sentBefore + 1);
    const QString raw = google->sentMessages().last();
    const QByteArray headers = headersOf(raw);
    EXPECT_TRUE(headers.contains("To: billing@acme.example")) << headers.toStdString();
    EXPECT_TRUE(headers.contains("Subject: Invoice 2026030001"));
    EXPECT_TRUE(headers.contains("From: dispatch@recurring.example"));
    const QString html = htmlPartOf(raw);
    // The body is plain text placed into HTML, so the angle brackets around Logistics must be
    // escaped or they would be read as a tag.
    EXPECT_TRUE(html.contains(u"Dear Acme &lt;Logistics&gt;,"_qs)) << html.toStdString();
    EXPECT_TRUE(html.contains(u"Invoice 2026030001 for 240.00 EUR."_qs));
    // The placeholder is filled with the generated invoice's due date, 30 days after 10 March, in
    // the same day.month.year form as in the PDF.
    EXPECT_TRUE(html.contains(u"Payment due: 09.04.2026."_qs));
    // No placeholder may be left in the mail, known or not.
    EXPECT_FALSE(html.contains(u"{{"_qs));
    const QByteArray mime = QByteArray::fromBase64(raw.toLatin1(), QByteArray::Base64UrlEncoding);
    EXPECT_TRUE(mime.contains("Content-Disposition: attachment; filename=\"2026030001.pdf\""));
    runJob();
    EXPECT_EQ(google->sentMessages().size(), sentBefore + 1) << "a delivered document is not sent again";
}

// Gmail's answers to the first send, and what the run becomes.
TEST_F(RecurringBackendTest, GmailAnswersDecideTheRunAndNothingIsResentByItself)
{
    // `answers` are given by the fake in order, with the last field counting the sends expected in
    // one job run. An empty list leaves the fake to accept normally, and a null `error` means the
    // run carries no error code.
    struct Case {
        const char* what;
        QList<Fake::SendAnswer> answers;
        bool expireToken;
        const char* status;
        const char* error;
        int attempts;
    };
    // A clear refusal (401, 429 or 503) is tried once more in the same job, so two refusals in a
    // row fail the run after 2 attempts. A lost answer or a success without a message id may mean
    // the mail went out, so it stays at 1 attempt and becomes "delivery_unknown".
    const std::vector<Case> cases = {
        {"accepted", {}, false, "completed", nullptr, 1},
        {"401, refreshed, sent", {}, true, "completed", nullptr, 2},
        {"429 then sent", {Fake::SendAnswer::rateLimited}, false, "completed", nullptr, 2},
        {"503 twice", {Fake::SendAnswer::unavailable, Fake::SendAnswer::unavailable}, false, "failed", "gmail_unavailable", 2},
        {"429 twice", {Fake::SendAnswer::rateLimited, Fake::SendAnswer::rateLimited}, false, "failed", "gmail_rate_limited", 2},
        {"answer lost", {Fake::SendAnswer::stall}, false, "delivery_unknown", nullptr, 1},
        {"success that names no message", {Fake::SendAnswer::noMessageId}, false, "delivery_unknown", nullptr, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The round before left the clock on the 10th; the new schedule has to be made before its
        // billing day.
        setToday(u"2026-03-05T10:00:00Z"_qs);
        const QString id = idOf(newSchedule(true));
        connectSender(*client, userId, companyId, id);
        // Expiring comes after connectSender, which obtains a valid token; the other way round,
        // the new token would still be accepted.
        if (c.expireToken)
            google->expireAccessTokens();
        google->queueSendAnswers(c.answers);
        const int attemptsBefore = google->sendAttempts();
        setToday(u"2026-03-10T09:00:00Z"_qs);
        runJob();
        const Json result = runs(id);
        ASSERT_EQ(result.size(), 1u);
        EXPECT_EQ(result[0]["status"], c.status);
        // The column is null when there is no error, so the expectation has to be a JSON null and
        // not an empty string.
        EXPECT_EQ(result[0]["error_code"], c.error ? Json(c.error) : Json(nullptr));
        EXPECT_EQ(google->sendAttempts() - attemptsBefore, c.attempts);
        // A second job run on the same day leaves failed and unknown runs alone; only the user's
        // decision can set them going again.
        runJob();
        EXPECT_EQ(google->sendAttempts() - attemptsBefore, c.attempts) << "nothing is sent again without the user";
    }
}

// A line break in a sealed token, the recipient or the subject would write a header (or a second
// request) of its own: such a send is refused before anything reaches Gmail.
TEST_F(RecurringBackendTest, ControlCharactersInTheSealedTokenOrTheDeliveryFieldsSendNothing)
{
    struct Case {
        const char* what;
        QString accessSuffix;
        QString recipient;
        const char* subject;
        const char* error;
    };
    // The code tells which part was refused: anything wrong with the token counts as
    // "sender_unavailable", while the address and the subject have codes of their own. The last
    // case has no line break at all, so the rule covers control characters in general.
    const std::vector<Case> cases = {
        {"token with a header after it", u"\r\nX-Injected: yes"_qs, u"billing@acme.example"_qs, "Invoice {{number}}",
            "sender_unavailable"},
        {"token with a second request", u"\r\n\r\nPOST /gmail/v1/users/me/messages/send HTTP/1.1"_qs,
            u"billing@acme.example"_qs, "Invoice {{number}}", "sender_unavailable"},
        {"recipient with a header after it", {}, u"billing@acme.example\r\nBcc: spy@evil.example"_qs,
            "Invoice {{number}}", "recipient_invalid"},
        {"subject with a header after it", {}, u"billing@acme.example"_qs, "Invoice {{number}}\r\nBcc: spy@evil.example",
            "subject_invalid"},
        {"subject with another control character", {}, u"billing@acme.example"_qs, "Invoice\x01{{number}}",
            "subject_invalid"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The values are sealed just as they stand in the case, so it is the job that has to
        // notice them after opening the copy.
        const MarchDelivery d = deliverInMarch(c.recipient, c.accessSuffix, c.subject);
        EXPECT_EQ(d.run["status"], "failed");
        EXPECT_EQ(d.run["error_code"], c.error);
        EXPECT_TRUE(d.run["emailed_at"].is_null());
        EXPECT_EQ(d.attempts, 0) << "nothing reached Gmail";
    }
}

// A sealed copy opens only for the company and the user it was sealed for: a copy of another
// company or user (a leaked copy stored again), or one stored unbound now, sends nothing.
TEST_F(RecurringBackendTest, ASealedCopyOfAnotherCompanyOrUserOrOneStoredUnboundSendsNothing)
{
    // Random ids that belong to no one: it is enough that they differ from the ids of the row the
    // copy is stored in.
    const std::string otherCompany = newId().toStdString();
    const std::string otherUser = newId().toStdString();
    struct Case {
        const char* what;
        SealChange alter;
    };
    // Covers both copies, and both ids in each. Naming only the company is as good as naming
    // nobody, so the job needs both ids to match.
    const std::vector<Case> cases = {
        {"tokens of another company", [&](Json& tokens, Json&) { tokens["company_id"] = otherCompany; }},
        {"tokens of another user", [&](Json& tokens, Json&) { tokens["user_id"] = otherUser; }},
        {"delivery of another company", [&](Json&, Json& delivery) { delivery["company_id"] = otherCompany; }},
        {"delivery of another user", [&](Json&, Json& delivery) { delivery["user_id"] = otherUser; }},
        {"tokens naming the company only", [&](Json& tokens, Json&) { tokens.erase("user_id"); }},
        {"tokens stored unbound", [&](Json& tokens, Json&) { tokens.erase("user_id"); tokens.erase("company_id"); }},
        {"delivery stored unbound", [&](Json&, Json& delivery) { delivery.erase("user_id"); delivery.erase("company_id"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const MarchDelivery d = deliverInMarch(u"billing@acme.example"_qs, {}, "Invoice {{number}}", c.alter);
        EXPECT_EQ(d.run["status"], "failed");
        // Delivery copies fail with the same code as token copies, so the user sees one kind of
        // problem with the sender.
        EXPECT_EQ(d.run["error_code"], "sender_unavailable");
        EXPECT_EQ(d.attempts, 0) << "nothing reached Gmail";
    }
}

// Copies stored before copies were bound name no one: each is used from its own row, once, and
// sealed again bound; an unbound copy stored afterwards is refused again.
TEST_F(RecurringBackendTest, ACopyStoredBeforeCopiesWereBoundIsSentAndSealedAgainBound)
{
    // Removes both ids from both copies, which gives the form that carries no owner.
    const auto unbound = [](Json& tokens, Json& delivery) {
        for (Json* copy : {&tokens, &delivery}) {
            copy->erase("company_id");
            copy->erase("user_id");
        }
    };
    const QString id = idOf(newSchedule(true));
    connectSender(*client, userId, companyId, id, u"billing@acme.example"_qs, {}, "Invoice {{number}}", unbound);
    const Json ids = Json::array({id.toStdString(), userId.toStdString()});
    // No procedure used here sets this flag, so the test sets it directly in both tables. The flag
    // alone separates an old unbound copy, which is accepted once, from one stored now.
    seed.exec(u"update public.recurring_invoice_delivery_seals set legacy_unbound = true where recurring_invoice_id = $1"_qs,
        Json::array({id.toStdString()}));
    seed.exec(u"update public.gmail_sender_seals set legacy_unbound = true where user_id = $1"_qs,
        Json::array({userId.toStdString()}));
    // Both sealed texts are joined into one value, to be compared with the same join after the
    // job.
    const QString sealsBefore = *seed.value(u"select d.sealed || g.sealed from public.recurring_invoice_delivery_seals d, "
                                            "public.gmail_sender_seals g where d.recurring_invoice_id = $1 and g.user_id = $2"_qs,
        ids);
    setToday(u"2026-03-10T09:00:00Z"_qs);
    const int sentBefore = google->sentMessages().size();
    runJob();
    EXPECT_EQ(runs(id)[0]["status"], "completed") << runs(id).dump();
    EXPECT_EQ(google->sentMessages().size(), sentBefore + 1);
    // Yields two booleans as text. The first "false" says that neither row is still marked as
    // unbound, the second that the joined copies differ from those before the job.
    EXPECT_EQ(seed.value(u"select (d.legacy_unbound or g.legacy_unbound)::text || (d.sealed || g.sealed = $3)::text "
                         "from public.recurring_invoice_delivery_seals d, public.gmail_sender_seals g "
                         "where d.recurring_invoice_id = $1 and g.user_id = $2"_qs,
                  Json::array({id.toStdString(), userId.toStdString(), sealsBefore.toStdString()})),
        u"falsefalse"_qs)
        << "both copies are sealed again, bound";

    // Next month with the copies the job sealed: sent again. Stored unbound now: refused.
    setToday(u"2026-04-10T09:00:00Z"_qs);
    runJob();
    // Index 1 is the April run. It succeeds without the flag, so the copies the job wrote must
    // name their company and user.
    EXPECT_EQ(runs(id)[1]["status"], "completed") << runs(id).dump();
    // Stores unbound copies again, this time without setting the flag, so the May run at index 2
    // has no right to use them.
    connectSender(*client, userId, companyId, id, u"billing@acme.example"_qs, {}, "Invoice {{number}}", unbound);
    setToday(u"2026-05-10T09:00:00Z"_qs);
    runJob();
    EXPECT_EQ(runs(id)[2]["error_code"], "sender_unavailable") << runs(id).dump();
}

// Mail goes only from the address of the sender's own Gmail connection: a copy naming another
// address sends nothing; a copy naming none, or the same in other case, sends from the connection's.
TEST_F(RecurringBackendTest, MailGoesOnlyFromTheConnectedAccountsOwnAddress)
{
    // A null sealedEmail removes the address from the copy altogether instead of storing a null.
    struct Case {
        const char* what;
        Json sealedEmail;
        bool sent;
    };
    const std::vector<Case> cases = {
        {"another address", "ceo@elsewhere.example", false},
        {"the address with a display name", "Boss <ceo@elsewhere.example>", false},
        {"the connection's address in other case", "Dispatch@Recurring.Example", true},
        {"no address", nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int sentBefore = google->sentMessages().size();
        // The lambda refers to the loop's case, which is fine because deliverInMarch calls it
        // before it returns.
        const MarchDelivery d = deliverInMarch(u"billing@acme.example"_qs, {}, "Invoice {{number}}", [&](Json& tokens, Json&) {
            if (c.sealedEmail.is_null())
                tokens.erase("email");
            else
                tokens["email"] = c.sealedEmail;
        });
        EXPECT_EQ(d.run["status"], c.sent ? "completed" : "failed") << d.run.dump();
        if (c.sent) {
            // Stops before last() could return a message from an earlier case.
            ASSERT_EQ(google->sentMessages().size(), sentBefore + 1);
            const QByteArray headers = headersOf(google->sentMessages().last());
            // The header has the spelling of the stored connection even when the sealed copy
            // writes the address in other case.
            EXPECT_TRUE(headers.contains("From: dispatch@recurring.example")) << headers.toStdString();
        } else {
            EXPECT_EQ(d.run["error_code"], "sender_unavailable");
            EXPECT_EQ(d.attempts, 0);
        }
    }
}

// A company keeps at most max-recurring-schedules schedules (1000 by default); at the limit a new
// one is refused with its message while its schedules stay editable and another company saves.
TEST_F(RecurringBackendTest, ACompanyKeepsAtMostTheServersNumberOfSchedules)
{
    // The count goes 1 here, 998 rows copied below makes 999, and `last` is the 1000th, which is
    // still allowed.
    const Json first = newSchedule();
    // Written directly to the table to spare almost a thousand procedure calls. The copies are
    // inactive, which shows that paused schedules count towards the limit too.
    seed.exec(u"insert into public.recurring_invoices (company_id, sender_user_id, source_invoice_id, source_invoice_number, "
              "name, billing_day, start_date, next_run_date, is_active, invoice_snapshot, items_snapshot, pdf_template_path) "
              "select company_id, sender_user_id, source_invoice_id, source_invoice_number, name || n, billing_day, "
              "start_date, next_run_date, false, invoice_snapshot, items_snapshot, pdf_template_path "
              "from public.recurring_invoices, generate_series(1, 998) n where id = $1"_qs,
        Json::array({idOf(first).toStdString()}));
    const QString source = saveSource(*client, userId, u"SRC-LIMIT"_qs);
    const QString templatePath = uploadTemplate(*client, companyId, userId);
    const Json last = saveSchedule(*client, scheduleArguments(source, templatePath));
    try {
        // The same arguments were accepted a moment ago, so the refusal can come only from the
        // number of schedules.
        runTask(client->rpc(u"save_recurring_invoice"_qs, scheduleArguments(source, templatePath)).execute());
        ADD_FAILURE() << "the schedule past the limit was saved";
    } catch (const BackendException& error) {
        EXPECT_EQ(error.code(), u"22023"_qs);
        EXPECT_TRUE(error.message().contains(u"at most 1000 recurring schedules"_qs)) << error.message().toStdString();
    }
    // Confirms that the refused save left no row behind.
    EXPECT_EQ(seed.value(u"select count(*)::text from public.recurring_invoices where company_id = $1"_qs,
                  Json::array({companyId.toStdString()})),
        u"1000"_qs);
    // An edit adds no row, so it has to pass although the company is at its limit.
    Json edit = scheduleArguments(source, templatePath, 12);
    edit["p_id"] = last["id"];
    edit["p_expected_updated_at"] = last["updated_at"];
    EXPECT_EQ(saveSchedule(*client, edit)["billing_day"], 12);

    auto other = testing::newBackendClient();
    const QString otherCompany = seed.createCompany(u"Other Transport"_qs);
    const QString otherUser = seed.signInMember(*other, otherCompany, u"other"_qs);
    // Saves a new source, which also sets sourceUpdatedAt to the version the other company's
    // schedule needs.
    const QString otherSource = saveSource(*other, otherUser, u"OTHER-1"_qs);
    EXPECT_NO_THROW(saveSchedule(*other, scheduleArguments(otherSource, uploadTemplate(*other, otherCompany, otherUser))));
}

TEST_F(RecurringBackendTest, RetriedAndConfirmedDeliveriesKeepTheirInvoice)
{
    // A failed delivery, retried: sent with the same invoice.
    const QString failing = idOf(newSchedule(true));
    connectSender(*client, userId, companyId, failing);
    // Two refusals are needed to fail the run, because the job tries once more after the first.
    // Both are used up by then, so the retry below is accepted.
    google->queueSendAnswers({Fake::SendAnswer::unavailable, Fake::SendAnswer::unavailable});
    setToday(u"2026-03-10T09:00:00Z"_qs);
    runJob();
    const Json failed = runs(failing)[0];
    ASSERT_EQ(failed["status"], "failed");
    // Retrying only puts the run back to "pending"; the mail goes out with the next job run.
    runTask(client->rpc(u"resolve_recurring_invoice_run"_qs, Json{{"p_id", failed["id"]}, {"p_action", "retry"}}).execute());
    EXPECT_EQ(runs(failing)[0]["status"], "pending");
    runJob();
    const Json retried = runs(failing)[0];
    EXPECT_EQ(retried["status"], "completed");
    // The retry sends the invoice that was issued the first time, so its number and PDF stay as
    // they were.
    EXPECT_EQ(retried["invoice_id"], failed["invoice_id"]);
    EXPECT_EQ(invoiceCount(failing), u"1"_qs) << "a retry makes no second invoice";

    // A lost answer: "Check delivery", then confirmed by the user; it cannot be confirmed twice.
    setToday(u"2026-03-05T10:00:00Z"_qs);
    const QString lost = idOf(newSchedule(true));
    connectSender(*client, userId, companyId, lost);
    google->queueSendAnswers({Fake::SendAnswer::stall});
    setToday(u"2026-03-10T09:00:00Z"_qs);
    runJob();
    const Json unknown = runs(lost)[0];
    ASSERT_EQ(unknown["status"], "delivery_unknown");
    // The user has found the mail in Gmail, so the run is closed without a send, and emailed_at is
    // filled in at that moment.
    runTask(client->rpc(u"resolve_recurring_invoice_run"_qs, Json{{"p_id", unknown["id"]}, {"p_action", "confirm_sent"}}).execute());
    const Json confirmed = runs(lost)[0];
    EXPECT_EQ(confirmed["status"], "completed");
    EXPECT_FALSE(confirmed["emailed_at"].is_null());
    // 55000 means the object is not in the state the action needs: a completed run has nothing
    // left to confirm. An action name the procedure does not know is a bad argument instead, hence
    // 22023 below.
    EXPECT_EQ(backendErrorCode(client->rpc(u"resolve_recurring_invoice_run"_qs,
                            Json{{"p_id", unknown["id"]}, {"p_action", "confirm_sent"}}).execute()),
        u"55000"_qs);
    EXPECT_EQ(backendErrorCode(client->rpc(u"resolve_recurring_invoice_run"_qs,
                            Json{{"p_id", unknown["id"]}, {"p_action", "resend"}}).execute()),
        u"22023"_qs);
}

TEST_F(RecurringBackendTest, AnEditedInvoiceAMissingSenderAndABadTemplateFailTheirRuns)
{
    // No sealed sender: the run keeps its PDF and fails "sender_unavailable", on the schedule too.
    const Json schedule = newSchedule(true);
    const QString id = idOf(schedule);
    setToday(u"2026-03-10T09:00:00Z"_qs);
    // connectSender has not been called yet, so the job issues the invoice but finds nothing to
    // send it with.
    runJob();
    Json run = runs(id)[0];
    EXPECT_EQ(run["status"], "failed");
    EXPECT_EQ(run["error_code"], "sender_unavailable");
    EXPECT_EQ(scheduleValue(id, "last_error_code"), u"sender_unavailable"_qs);

    // The user edits the generated invoice, then retries: the run fails "invoice_changed" and
    // cannot be retried again.
    connectSender(*client, userId, companyId, id);
    // Any change to the generated invoice will do; here the member marks it as sent.
    runTask(client->from(u"invoices"_qs)
                .update(Json{{"status", "sent"}})
                .eq(u"id"_qs, QString::fromStdString(run["invoice_id"].get<std::string>()))
                .execute());
    runTask(client->rpc(u"resolve_recurring_invoice_run"_qs, Json{{"p_id", run["id"]}, {"p_action", "retry"}}).execute());
    // Asking for a retry clears the schedule's error at once, before the job has run again.
    EXPECT_EQ(scheduleValue(id, "last_error_code"), u""_qs);
    const int attempts = google->sendAttempts();
    runJob();
    run = runs(id)[0];
    EXPECT_EQ(run["status"], "failed");
    EXPECT_EQ(run["error_code"], "invoice_changed");
    EXPECT_EQ(google->sendAttempts(), attempts) << "an edited invoice is not sent";
    // The invoice will not change back by waiting, so this failure is final and another retry is
    // refused as a wrong state.
    EXPECT_EQ(backendErrorCode(client->rpc(u"resolve_recurring_invoice_run"_qs, Json{{"p_id", run["id"]}, {"p_action", "retry"}}).execute()),
        u"55000"_qs);

    // A template that is not a PDF.
    setToday(u"2026-03-05T10:00:00Z"_qs);
    const QString source = saveSource(*client, userId, u"SRC-T"_qs);
    EXPECT_ANY_THROW(uploadTemplate(*client, companyId, userId, QByteArrayLiteral("%PDF-1.7 not really")))
        << "refused at upload";
    // The order matters: a valid file passes the upload check, its bytes are replaced on disk, and
    // only then is the schedule saved, which shows that saving checks the path and not the
    // content.
    const QString stored = uploadTemplate(*client, companyId, userId);
    overwriteStoredTemplate(seed, stored, QByteArrayLiteral("%PDF-1.7 not really"));
    const QString bad = idOf(saveSchedule(*client, scheduleArguments(source, stored)));
    setToday(u"2026-03-10T09:00:00Z"_qs);
    runJob();
    EXPECT_EQ(runs(bad)[0]["error_code"], "template_invalid");
    // The error appears on the schedule as well as on the run, so it can be seen without opening
    // the list of runs.
    EXPECT_EQ(scheduleValue(bad, "last_error_code"), u"template_invalid"_qs);

    // A sender who left the company.
    setToday(u"2026-03-05T10:00:00Z"_qs);
    auto leaving = testing::newBackendClient();
    const QString leaver = seed.signInMember(*leaving, companyId, u"leaver"_qs);
    const QString leaverSource = saveSource(*leaving, leaver, u"SRC-L"_qs);
    Json arguments = scheduleArguments(leaverSource, uploadTemplate(*leaving, companyId, leaver), 10, true);
    const QString left = idOf(saveSchedule(*leaving, arguments));
    // Has to come while the user is still a member, as the sealing procedures run with that user's
    // own session.
    connectSender(*leaving, leaver, companyId, left);
    // The copies and the connection stay in place; only the membership goes, so that alone must
    // stop the send.
    seed.exec(u"delete from public.company_members where user_id = $1"_qs, Json::array({leaver.toStdString()}));
    setToday(u"2026-03-10T09:00:00Z"_qs);
    runJob();
    EXPECT_EQ(runs(left)[0]["error_code"], "sender_unavailable");
}

// A template past a limit (fields, pages, chained filters, a stream that expands past its
// bound) is refused at upload; one stored anyway fails its own run at once, and another company's
// run due the same day is filled in the same job run.
TEST_F(RecurringBackendTest, ATemplatePastALimitIsRefusedAtUploadAndFailsOnlyItsOwnRunQuickly)
{
    auto other = testing::newBackendClient();
    const QString otherCompany = seed.createCompany(u"Neighbour Transport"_qs);
    const QString otherUser = seed.signInMember(*other, otherCompany, u"neighbour"_qs);
    const std::vector<std::pair<const char*, Excess>> cases = {{"fields", Excess::fields}, {"pages", Excess::pages},
        {"chained filters", Excess::chainedFilters}, {"expanding stream", Excess::expandingStream}};
    for (const auto& [what, excess] : cases) {
        SCOPED_TRACE(what);
        setToday(u"2026-03-05T10:00:00Z"_qs);
        const QByteArray bad = excessiveTemplate(excess);
        // Keeps each template under 1 MiB, so a refusal cannot be put down to a plainly oversized
        // file.
        EXPECT_LT(bad.size(), 1024 * 1024);
        QElapsedTimer upload;
        upload.start();
        // Uploads directly instead of through uploadTemplate, so the timer covers little more than
        // the server's check.
        EXPECT_ANY_THROW(runTask(client->storage()
                                     .from(u"recurring_invoice_templates"_qs)
                                     .upload(companyId + u'/' + userId + u'/' + newId() + u".pdf"_qs, bad, u"application/pdf"_qs)))
            << "refused at upload";
        const qint64 uploadMs = upload.elapsed();

        // A good template takes the path first, since the server would not store the bad one; its
        // bytes are then exchanged on disk.
        const QString badPath = uploadTemplate(*client, companyId, userId);
        overwriteStoredTemplate(seed, badPath, bad);
        // The source is saved while the arguments are being prepared, so sourceUpdatedAt already
        // belongs to it when scheduleArguments reads it.
        const QString badSchedule =
            idOf(saveSchedule(*client, scheduleArguments(saveSource(*client, userId, u"SRC-X"_qs + newId().left(6)), badPath)));
        // Saved after the first schedule is finished, because this call replaces the remembered
        // source version.
        const QString otherSource = saveSource(*other, otherUser, u"SRC-N"_qs + newId().left(6));
        const QString otherSchedule = idOf(saveSchedule(*other, scheduleArguments(otherSource, uploadTemplate(*other, otherCompany, otherUser))));

        setToday(u"2026-03-10T09:00:00Z"_qs);
        QElapsedTimer job;
        job.start();
        // One job run takes both companies' due schedules, so a bad template that stopped the job
        // would leave the neighbour without its invoice.
        runJob();
        const qint64 jobMs = job.elapsed();
        EXPECT_EQ(runs(badSchedule)[0]["status"], "failed");
        EXPECT_EQ(runs(badSchedule)[0]["error_code"], "template_invalid");
        EXPECT_EQ(runs(otherSchedule)[0]["status"], "completed") << "another company's run is filled";
        // A generous bound for two fills; a template that was fully decoded or filled before being
        // refused would be likely to show up here.
        EXPECT_LT(jobMs, 5000);
        std::cout << "[ figures ] " << what << ": refused at upload in " << uploadMs << " ms; the job run with it and "
                  << "another company's fill took " << jobMs << " ms" << std::endl;
        // Pauses both schedules, so the rounds that follow measure only the pair they create
        // themselves.
        runTask(client->rpc(u"set_recurring_invoice_active"_qs, Json{{"p_id", badSchedule.toStdString()}, {"p_active", false}}).execute());
        runTask(other->rpc(u"set_recurring_invoice_active"_qs, Json{{"p_id", otherSchedule.toStdString()}, {"p_active", false}}).execute());
    }
}

// A fill that never ended (the server was killed under it) is not claimed again while its
// template is the one it was claimed with; a new template is filled.
TEST_F(RecurringBackendTest, AFillThatNeverEndedIsNotClaimedAgainUntilTheTemplateChanges)
{
    const Json schedule = newSchedule();
    const QString id = idOf(schedule);
    const QString path = QString::fromStdString(schedule["pdf_template_path"].get<std::string>());
    setToday(u"2026-03-10T09:00:00Z"_qs);
    // Completes the run normally first, so that the row, its invoice and its template version
    // exist before they are put into the stranded state.
    runJob();
    ASSERT_EQ(runs(id)[0]["status"], "completed");
    const auto strand = [&](const char* version) {
        // As a server killed mid-fill leaves it: claimed long ago, no PDF stored.
        seed.exec(u"delete from storage.objects where bucket_id = 'invoice_files' and name = (select pdf_path from "
                  "public.recurring_invoice_runs where recurring_invoice_id = $1)"_qs,
            Json::array({id.toStdString()}));
        // The claim is dated 08:00 while the clock stands at 09:00, so it is an hour old.
        // `version` is put in as an SQL expression, not as a value, which allows either a lookup
        // or a random id.
        seed.exec(u"update public.recurring_invoice_runs set status = 'processing', pdf_path = null, "
                  "claim_id = gen_random_uuid(), claimed_at = '2026-03-10T08:00:00Z', template_version = %1 "
                  "where recurring_invoice_id = $1"_qs.arg(QLatin1String(version)),
            Json::array({id.toStdString()}));
    };
    // Looks up the version the template has now. Its $1 is the schedule id already bound by the
    // update in strand().
    const char* current = "(select o.version from storage.objects o where o.bucket_id = 'recurring_invoice_templates' "
                          "and o.name = (select pdf_template_path from public.recurring_invoices where id = $1))";
    strand(current);
    runJob();
    EXPECT_EQ(runs(id)[0]["status"], "failed") << "the same template is not filled again";
    // Having been claimed once with this template and never finished, the run is closed as a
    // template failure rather than left in "processing".
    EXPECT_EQ(runs(id)[0]["error_code"], "template_invalid");

    // A random version cannot equal the stored one, which is the same to the job as a template
    // replaced since the claim.
    strand("gen_random_uuid()");
    runJob();
    EXPECT_EQ(runs(id)[0]["status"], "completed") << "a changed template is filled";
    EXPECT_FALSE(path.isEmpty());
}

} // namespace
} // namespace quorvane
