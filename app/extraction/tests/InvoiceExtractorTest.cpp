// The invoice and work-order extractions against GeminiFake on 127.0.0.1: PDFs, JPEGs and PNGs
// of both directions read into drafts, transport orders of three layouts read and corrected, the first page tried as an image, the repeat with the larger token
// budget, every failure with its reason; the prompt and schema as sent, byte for byte; the PDF
// text hint and the page rendering.

#include "extraction/DocumentPreparation.h"
#include "core/util/SofiaTime.h"
#include "extraction/GeminiInvoiceDocumentExtractor.h"
#include "extraction/GeminiTripDocumentExtractor.h"
#include "extraction/InvoicePrompt.h"
#include "extraction/TripPrompt.h"
#include "extraction/tests/ClockPump.h"
#include "testing/FakeHttpServer.h"
#include "testing/ManualClock.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"
#include "testing/TextPdf.h"
#include "testing/fakes/FakeTls.h"
#include "testing/fakes/GeminiFake.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace std::chrono_literals;
using testing::GeminiFake;
using Failure = GeminiFake::Failure;

// Drives the invoice and transport-order extractors end to end: a test scripts answers or failures
// into the fake, runs one extraction, then checks both the result and the requests the fake
// recorded. The fixtures hold the shared state, a manual clock, a local TLS server and the fake on
// top of it, and build a new extractor for each run. A pump timer moves the clock over retry
// pauses, so no test waits them out in real time. Scripted answers are used up in order, so they
// must be queued before the extraction starts, and a reset clears the recorded requests between
// runs. The remaining tests call the prompt, schema and PDF helpers directly.
const QString kCompany = u"Quorvane Sample Transport EOOD"_qs;
// The digits passed as the company number in extract(), with the country prefix in front; the
// request carries both forms.
const QString kVat = u"BG204567890"_qs;

// Encodes a small white picture in the named Qt format. The content does not matter, because the
// fake's scripted answer decides what is "read"; only the bytes and the type sent with them count.
QByteArray imageBytes(const char* format)
{
    QImage image(120, 80, QImage::Format_RGB32);
    image.fill(Qt::white);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// What the model was sent in one request.
struct Sent {
    QString prompt;
    QString mimeType;
    // Already decoded from base64, so it compares directly with the bytes given to the extractor.
    QByteArray document;
    int maxOutputTokens = 0;
    Json schema;
};

// Takes the recorded body apart by position: the prompt must be the first part and the document
// the second. Both must be there, since the lookups on a const Json do not create missing entries.
// Every value is copied out, so the result does not depend on the parsed body.
Sent sentOf(const testing::HttpRequest& request)
{
    const Json body = request.json();
    const Json& parts = body["contents"][0]["parts"];
    return Sent{QString::fromStdString(parts[0]["text"].get<std::string>()),
        QString::fromStdString(parts[1]["inline_data"]["mime_type"].get<std::string>()),
        QByteArray::fromBase64(QByteArray::fromStdString(parts[1]["inline_data"]["data"].get<std::string>())),
        body["generationConfig"]["maxOutputTokens"].get<int>(), body["generationConfig"]["responseSchema"]};
}

class InvoiceExtractorTest : public ::testing::Test {
protected:
    GeminiSettings settings() const
    {
        GeminiSettings settings;
        settings.host = server.baseUrl();
        settings.trustedRootsPem = testing::fakeCaPem();
        settings.apiKey = QString::fromLatin1(GeminiFake::kKey);
        // Far above the 10 s bound used by the pumps below, so moving the clock over a retry pause
        // can never run an attempt into its limit.
        settings.attemptLimit = 10min;
        return settings;
    }

    // Runs the extraction, moving the clock over the waits between attempts (never over the
    // hint's 10 s or an attempt's limit).
    InvoiceExtractionResult extract(QByteArray bytes, QString mimeType, PaymentType direction)
    {
        // The extractor must live until runTask returns, since the call runs inside it. The
        // categories are read through the fixture when the extractor asks for them, so a test can
        // change them before a run. The fixed 0.5 puts the jitter in its middle, which makes the
        // pauses after the first three failures exactly 1, 2 and 4 s.
        GeminiInvoiceDocumentExtractor extractor(settings(), clock,
            [this]() -> QCoro::Task<QList<QString>> { co_return userCategories; }, [] { return 0.5; });
        // The returned timer has to be kept in a variable: dropping it would stop the clock, and a
        // call pausing before its next attempt would never go on. A pause of 4 s passes the test;
        // a timer due in 10 s or more leaves the clock where it is.
        const auto pump = testing::pumpClock(clock, [](std::chrono::microseconds next) { return next < 10s; });
        InvoiceExtractionRequest request{std::move(bytes), std::move(mimeType), kCompany, u"204567890"_qs, kVat, direction};
        return testing::runTask(extractor.extract(std::move(request)), 60s);
    }

    // Decodes the requests recorded since the last reset, oldest first. Each call builds a new
    // list, so a result taken earlier does not show later requests.
    QList<Sent> sent() const
    {
        QList<Sent> out;
        for (const testing::HttpRequest& request : fake.requests())
            out << sentOf(request);
        return out;
    }

    testing::ManualClock clock;
    // Must be declared before the fake, which is constructed on it and, as members go in reverse
    // order, is destroyed first.
    testing::FakeHttpServer server{testing::fakeTlsServerOptions()};
    GeminiFake fake{server};
    QList<QString> userCategories{u"Ферибот"_qs};
    // One page with two lines of text. The hint joins them with a space, which is why the prompt
    // is expected to quote "Invoice 0000004512 Alpha Logistik GmbH" as one line.
    const QByteArray pdf = testing::writeTextPdf({{u"Invoice 0000004512"_qs, u"Alpha Logistik GmbH"_qs}});
};

// Debit is the outgoing direction: the client of the draft is the buyer and the status is sent,
// where an incoming invoice gives the supplier and a draft. The number is compared as text, so its
// leading zeros have to survive.
TEST_F(InvoiceExtractorTest, AnOutgoingPdfBecomesADraftForTheBuyer)
{
    fake.queueFixture(u"invoice-outgoing.json"_qs);
    const InvoiceExtractionResult result = extract(pdf, u"application/pdf"_qs, PaymentType::debit);
    // Stops the test here on failure, because the next line dereferences the data, which a failed
    // result need not hold.
    ASSERT_TRUE(result.success) << int(result.reason.value_or(OcrFailureReason::unknown));
    const Invoice& invoice = *result.data;
    EXPECT_EQ(invoice.invoiceNumber, u"0000004512"_qs);
    EXPECT_EQ(invoice.clientName, u"Alpha Logistik GmbH"_qs);
    EXPECT_EQ(invoice.clientVatNumber, u"DE811111111"_qs);
    EXPECT_EQ(invoice.status, InvoiceStatus::sent);
    EXPECT_EQ(invoice.paymentType, PaymentType::debit);
    EXPECT_EQ(invoice.currency, u"EUR"_qs);
    EXPECT_EQ(invoice.totalAmountOverride, 1850.0);
    ASSERT_EQ(invoice.items.size(), 1);
    EXPECT_EQ(invoice.items[0].itemType, u"Transport"_qs);
    EXPECT_EQ(invoice.items[0].vehicle, u"CA1234AB"_qs);
    EXPECT_TRUE(result.diagnostics.warnings.isEmpty()) << result.diagnostics.warnings.join(u" | "_qs).toStdString();
    EXPECT_EQ(result.diagnostics.attempts, 1);
    EXPECT_EQ(result.diagnostics.finishReason, u"STOP"_qs);

    const QList<Sent> requests = sent();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].mimeType, u"application/pdf"_qs);
    EXPECT_EQ(requests[0].document, pdf);
    EXPECT_EQ(requests[0].maxOutputTokens, 8192);
    EXPECT_TRUE(requests[0].prompt.contains(u"---\n\n[Page 1]\nInvoice 0000004512 Alpha Logistik GmbH\n\n---"_qs))
        << "the PDF's own text is quoted";
    EXPECT_TRUE(requests[0].prompt.contains(u"\"Transport\""_qs));
}

TEST_F(InvoiceExtractorTest, IncomingPhotosAndWrappedAnswersGiveTheSupplierDraft)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        QString mimeType;
        QString fixture;
    };
    // Each row pairs another kind of document with another form of answer: plain JSON, JSON in a
    // fence, JSON inside prose. All three must lead to the same draft, so the checks in the loop
    // are shared and only the mime type and the text hint differ by row.
    const Case cases[] = {
        {"a JPEG", imageBytes("JPEG"), u"image/jpeg"_qs, u"invoice-incoming.json"_qs},
        {"a PNG with a fenced answer", imageBytes("PNG"), u"image/png"_qs, u"invoice-fenced.txt"_qs},
        {"a PDF with an answer in prose", pdf, u"application/pdf"_qs, u"invoice-prose.txt"_qs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake.reset();
        fake.queueFixture(c.fixture);
        const InvoiceExtractionResult result = extract(c.bytes, c.mimeType, PaymentType::credit);
        ASSERT_TRUE(result.success);
        const Invoice& invoice = *result.data;
        EXPECT_EQ(invoice.clientName, u"Alpha Logistik GmbH"_qs);
        EXPECT_EQ(invoice.clientEmail, u"billing@alpha-logistik.example"_qs) << "the model's block names the same company";
        EXPECT_EQ(invoice.issueDate.toDateTime().date(), QDate(2024, 5, 3));
        EXPECT_EQ(invoice.taxRate, 19) << "from the VAT and net amounts";
        EXPECT_EQ(invoice.status, InvoiceStatus::draft);
        QStringList lines;
        // Flattens a line to description, type, vehicle and net amount. A missing type or vehicle
        // becomes empty text, so the toll line reads "Road Taxes /  / 85.5" with two spaces where
        // the vehicle would be. QString::number drops trailing zeros, hence "1200" and "80".
        for (const InvoiceLineItem& line : invoice.items)
            lines << line.description + u" / "_qs + line.itemType.value_or(QString()) + u" / "_qs
                    + line.vehicle.value_or(QString()) + u" / "_qs + QString::number(line.netAmount());
        EXPECT_EQ(lines, (QStringList{u"Transport Hagen - Sofia | Truck CA1234AB / Spedition / CA1234AB / 1200"_qs,
                             u"Maut Deutschland / Road Taxes /  / 85.5"_qs, u"Wartezeit / Other /  / 80"_qs}));
        EXPECT_TRUE(result.diagnostics.warnings.isEmpty()) << result.diagnostics.warnings.join(u" | "_qs).toStdString();
        ASSERT_EQ(fake.requests().size(), 1);
        const Sent request = sentOf(fake.requests()[0]);
        EXPECT_EQ(request.mimeType, c.mimeType);
        // The text reference belongs to PDFs alone: the comparison demands it for the PDF row and
        // forbids it for both photos.
        EXPECT_EQ(request.prompt.contains(u"DOCUMENT TEXT REFERENCE"_qs), c.mimeType == u"application/pdf"_qs);
        EXPECT_FALSE(request.prompt.contains(u"[\"Fuel\",\"Ad Blue\",\"Transport\""_qs)) << "no transport offered";
        EXPECT_TRUE(request.prompt.contains(u"\"Other\",\"Ферибот\"]"_qs)) << "the user's own category after the built-in ones";
    }
}

// One call makes four attempts, so four 503 answers use up the PDF call and the queued fixture is
// left for the fifth request. Requests 0 to 3 therefore carry the PDF and request 4 the rendered
// page, with the same prompt, text hint included.
TEST_F(InvoiceExtractorTest, APdfRefusedFourTimesIsTriedOnceMoreAsItsFirstPage)
{
    fake.failNext(Failure::status503, 4);
    fake.queueFixture(u"invoice-incoming.json"_qs);
    const InvoiceExtractionResult result = extract(pdf, u"application/pdf"_qs, PaymentType::credit);
    ASSERT_TRUE(result.success);
    const QList<Sent> requests = sent();
    ASSERT_EQ(requests.size(), 5);
    EXPECT_EQ(requests[3].mimeType, u"application/pdf"_qs);
    EXPECT_EQ(requests[4].mimeType, u"image/png"_qs);
    // An A4 page is about 595 by 842 points, and 180 dpi means 180 / 72 = 2.5 pixels for each
    // point: 1487.5 by 2105, rounded to 1488 by 2105.
    EXPECT_EQ(QImage::fromData(requests[4].document, "PNG").size(), QSize(1488, 2105)) << "page 1 at 180 dpi";
    EXPECT_EQ(requests[4].prompt, requests[0].prompt);
    EXPECT_EQ(result.diagnostics.attempts, 1) << "the attempts of the call whose answer was read";

    // When the image is refused too, its own error decides the reason.
    fake.reset();
    fake.failNext(Failure::status503, 4);
    // Failures queue up behind each other: the PDF call meets the four 503s and the image call the
    // four 429s, 8 requests in all. Using two kinds shows whose error is reported, as
    // quotaExceeded can only come from the second call.
    fake.failNext(Failure::status429, 4);
    const InvoiceExtractionResult refused = extract(pdf, u"application/pdf"_qs, PaymentType::credit);
    EXPECT_FALSE(refused.success);
    EXPECT_EQ(refused.reason, OcrFailureReason::quotaExceeded);
    EXPECT_EQ(refused.diagnostics, OcrDiagnostics{}) << "a failed call leaves the default diagnostics";
    EXPECT_EQ(fake.requests().size(), 8);
}

// The finish reason MAX_TOKENS sets off the repeat, which sends the same image with 32768 tokens
// in place of 8192.
TEST_F(InvoiceExtractorTest, ACutOffAnswerIsAskedAgainWithTheLargerBudget)
{
    fake.queueFixture(u"invoice-cut.txt"_qs, u"MAX_TOKENS"_qs);
    fake.queueFixture(u"invoice-incoming.json"_qs);
    const InvoiceExtractionResult result = extract(imageBytes("PNG"), u"image/png"_qs, PaymentType::credit);
    ASSERT_TRUE(result.success);
    const QList<Sent> requests = sent();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].maxOutputTokens, 8192);
    EXPECT_EQ(requests[1].maxOutputTokens, 32768);
    EXPECT_EQ(requests[1].mimeType, u"image/png"_qs);

    fake.reset();
    fake.queueFixture(u"invoice-cut.txt"_qs, u"MAX_TOKENS"_qs);
    fake.queueFixture(u"invoice-cut.txt"_qs, u"MAX_TOKENS"_qs);
    const InvoiceExtractionResult again = extract(imageBytes("PNG"), u"image/png"_qs, PaymentType::credit);
    EXPECT_EQ(again.reason, OcrFailureReason::jsonParseFailed);
    // Both calls were answered and only the reading failed, so the diagnostics of the last answer
    // are kept, unlike a call that ended in an error, which leaves the defaults.
    EXPECT_EQ(again.diagnostics.finishReason, u"MAX_TOKENS"_qs);
    EXPECT_EQ(fake.requests().size(), 2) << "asked again once only";
}

TEST_F(InvoiceExtractorTest, EveryFailureEndsWithItsReason)
{
    struct Case {
        const char* name;
        std::function<void(GeminiFake&)> script;
        QString mimeType;
        // Empty means the extraction is expected to succeed; the loop derives the expected success
        // from it.
        std::optional<OcrFailureReason> reason;
        QStringList unreadable;
    };
    // The rows fail at different stages: an answer that holds no invoice, an invoice that is read
    // but refused by the checks, and calls that bring no answer at all. The 504 needs four
    // failures, because a single one would be retried and then answered. The last row succeeds and
    // only reports the fields it could not read.
    const Case cases[] = {
        {"an error object", [](GeminiFake& f) { f.queueFixture(u"invoice-error.json"_qs); }, u"image/jpeg"_qs,
            OcrFailureReason::jsonParseFailed, {}},
        {"a lev invoice", [](GeminiFake& f) { f.queueFixture(u"invoice-bgn.json"_qs); }, u"image/jpeg"_qs,
            OcrFailureReason::validationFailed, {}},
        {"no candidates for a photo", [](GeminiFake& f) { f.failNext(Failure::noCandidates); }, u"image/jpeg"_qs,
            OcrFailureReason::apiError, {}},
        {"a gateway time-out on every attempt", [](GeminiFake& f) { f.failNext(Failure::status504, 4); }, u"image/png"_qs,
            OcrFailureReason::timeout, {}},
        {"an impossible issue date", [](GeminiFake& f) { f.queueFixture(u"invoice-impossible-date.json"_qs); },
            u"image/png"_qs, std::nullopt, {u"issueDate"_qs, u"dueDate"_qs}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake.reset();
        c.script(fake);
        const InvoiceExtractionResult result = extract(imageBytes("JPEG"), c.mimeType, PaymentType::credit);
        EXPECT_EQ(result.success, !c.reason);
        EXPECT_EQ(result.reason, c.reason);
        EXPECT_EQ(result.diagnostics.unreadableFields, c.unreadable);
    }

    fake.reset();
    fake.queueFixture(u"invoice-impossible-date.json"_qs);
    const InvoiceExtractionResult dated = extract(imageBytes("PNG"), u"image/png"_qs, PaymentType::credit);
    ASSERT_TRUE(dated.success);
    // Reading the clock after the run gives the same moment the extractor saw, because a call
    // answered at its first attempt has no pause for the pump to skip.
    EXPECT_EQ(dated.data->issueDate, utcToSofiaWallTime(clock.now())) << "31.02.2024 is no day: the draft keeps today for review";
    EXPECT_TRUE(dated.diagnostics.warnings.contains(u"The invoice issue date could not be read."_qs));
    // Both moments fall on the next day in Sofia: 23:30 UTC in January is 01:30 at UTC+2, and
    // 21:30 UTC in July is 00:30 at UTC+3. A draft dated by the UTC day would be one day early,
    // and a fixed offset would get one of the two rows wrong.
    EXPECT_TRUE(dated.diagnostics.warnings.contains(u"The invoice due date could not be read."_qs));
    // Today is the Sofia day and time, whatever the computer's zone.
    const struct {
        const char* now;
        const char* wall;
    } late[] = {{"2027-01-04T23:30:00Z", "2027-01-05T01:30:00"}, {"2026-07-10T21:30:00Z", "2026-07-11T00:30:00"}};
    for (const auto& c : late) {
        clock.setNow(*Instant::parseIso(QString::fromLatin1(c.now)));
        fake.reset();
        fake.queueFixture(u"invoice-impossible-date.json"_qs);
        const InvoiceExtractionResult result = extract(imageBytes("PNG"), u"image/png"_qs, PaymentType::credit);
        ASSERT_TRUE(result.success) << c.now;
        // The expected text has no zone suffix because the draft holds Sofia wall time, not the
        // UTC moment the clock was set to.
        EXPECT_EQ(result.data->issueDate, *Instant::parseIso(QString::fromLatin1(c.wall))) << c.now;
        EXPECT_EQ(sofiaCalendarDay(result.data->issueDate), sofiaCalendarDay(clock.now())) << c.now;
    }
}

// The two prompts take opposite ends of the optional input: the incoming one has a user category,
// a text hint and both company numbers, the outgoing one has none of them. A change of wording in
// the prompt or schema must therefore change the data files too.
TEST_F(InvoiceExtractorTest, PromptAndSchemaAreSentByteForByte)
{
    const QList<QString> incoming = allowedInvoiceCategories({u"Ферибот"_qs}, PaymentType::credit);
    EXPECT_EQ(invoiceExtractionPrompt(u"Трансбалкан ЕООД"_qs, incoming, PaymentType::credit,
                  u"\n[Page 1]\nФактура № 0000004512\n"_qs, u"204567890"_qs, u"BG204567890"_qs),
        testing::sourceFileText(u"app/extraction/tests/data/invoice-prompt-incoming.txt"_qs));
    EXPECT_EQ(invoiceExtractionPrompt(u"Transbalkan EOOD"_qs, allowedInvoiceCategories({}, PaymentType::debit),
                  PaymentType::debit, std::nullopt, QString(), std::nullopt),
        testing::sourceFileText(u"app/extraction/tests/data/invoice-prompt-outgoing.txt"_qs));
    // The incoming list made above is used again, so schema and prompt are checked against the
    // same categories. The line break is added because dump() ends without one and the data file
    // has it.
    EXPECT_EQ(QString::fromStdString(invoiceExtractionSchema(incoming).dump(2)) + u"\n"_qs,
        testing::sourceFileText(u"app/extraction/tests/data/invoice-schema-incoming.json"_qs));
    // Written as escapes so that the expected characters, including the invisible variation
    // selector U+FE0F, do not depend on how an editor shows or saves them. The check is on the
    // data file itself, against which the prompt was compared above.
    EXPECT_TRUE(testing::sourceFileText(u"app/extraction/tests/data/invoice-prompt-outgoing.txt"_qs)
                    .contains(u"\u26A0\uFE0F COMPANY IDENTIFICATION - CRITICAL \u26A0\uFE0F"_qs));
}

TEST(DocumentPreparationTest, TheHintReadsFiftyPagesAndFortyThousandCharactersAtMost)
{
    // Sixty pages with one short line each stay far below the character limit, so only the page
    // limit can cut the hint: page 50 is in it and page 51 is not.
    QList<QStringList> pages;
    for (int page = 1; page <= 60; ++page)
        pages << QStringList{u"Page text %1"_qs.arg(page)};
    const std::optional<QString> hint = readPdfTextHint(testing::writeTextPdf(pages));
    ASSERT_TRUE(hint.has_value());
    EXPECT_TRUE(hint->startsWith(u"\n[Page 1]\nPage text 1\n"_qs));
    EXPECT_TRUE(hint->contains(u"[Page 50]\nPage text 50\n"_qs));
    EXPECT_FALSE(hint->contains(u"[Page 51]"_qs));

    // The opposite case: 20 pages are well within the page limit, but 20 x 60 lines x 60 letters
    // make 72,000 characters. The hint must then have exactly the permitted length, page headings
    // included.
    QList<QStringList> long_;
    for (int page = 0; page < 20; ++page) {
        QStringList lines;
        for (int line = 0; line < 60; ++line)
            lines << QString(60, QChar(u'a' + page % 26));
        long_ << lines;
    }
    const std::optional<QString> capped = readPdfTextHint(testing::writeTextPdf(long_, 4));
    ASSERT_TRUE(capped.has_value());
    EXPECT_EQ(capped->size(), kPdfTextHintCharacters);

    // Without any text the result is no hint at all, not a row of bare page headings.
    EXPECT_EQ(readPdfTextHint(testing::writeTextPdf({{}, {}})), std::nullopt) << "pages without text give none";
    EXPECT_EQ(readPdfTextHint(QByteArray("%PD")), std::nullopt) << "under 4 bytes nothing is read";
    EXPECT_EQ(readPdfTextHint(imageBytes("PNG")), std::nullopt);
    EXPECT_EQ(readPdfTextHint(QByteArray("GIF89a not a pdf")), std::nullopt) << "offered to the reader, which fails quietly";

    const std::optional<QByteArray> png = renderFirstPdfPageAsPng(testing::writeTextPdf({{u"A4"_qs}}));
    ASSERT_TRUE(png.has_value());
    EXPECT_EQ(QImage::fromData(*png, "PNG").size(), QSize(1488, 2105));
    // A PDF header alone is not enough: when no page can be rendered the result is empty, with no
    // blank picture in its place.
    EXPECT_EQ(renderFirstPdfPageAsPng(QByteArray("%PDF-1.4 broken")), std::nullopt);
    // The leading bytes settle it even under a general mime type, while three bytes of the
    // signature under an image type do not.
    EXPECT_TRUE(looksLikePdf(u"application/octet-stream"_qs, QByteArray("%PDF-1.7")));
    EXPECT_FALSE(looksLikePdf(u"image/png"_qs, QByteArray("%PD")));
}

// The work-order reader against the same fake.
class TripExtractorTest : public InvoiceExtractorTest {
protected:
    // Works like extract(), with the same clock rule and fixed jitter, but a work order needs no
    // company, direction or categories, so only the document and its type go in.
    TripExtractionResult extractTrip(QByteArray bytes, QString mimeType)
    {
        GeminiTripDocumentExtractor extractor(settings(), clock, [] { return 0.5; });
        const auto pump = testing::pumpClock(clock, [](std::chrono::microseconds next) { return next < 10s; });
        return testing::runTask(extractor.extract(std::move(bytes), std::move(mimeType)), 60s);
    }

    // Gives one line per stop, in the order of the data, as type, address, company and reference.
    // A dash marks a missing company or reference, so a value that moved to another field shows up
    // in the comparison.
    static QStringList stopsOf(const TripOcrData& data)
    {
        QStringList out;
        for (const TripOcrActivity& stop : data.activities) {
            out << enumName(stop.type) + u" | "_qs + stop.address + u" | "_qs
                    + stop.companyName.value_or(u"-"_qs) + u" | "_qs + stop.reference.value_or(u"-"_qs);
        }
        return out;
    }
};

// The three runs share one fake without a reset. Each uses up the one answer queued just before
// it, and the request checks look at the last request because earlier ones are still recorded.
TEST_F(TripExtractorTest, TransportOrdersInThreeLayoutsGiveTheirCorrectedWorkOrders)
{
    // English: the model took the carrier for the issuer; the FROM/TO labels put it right.
    fake.queueFixture(u"trip-english.json"_qs);
    const TripExtractionResult english = extractTrip(imageBytes("JPEG"), u"image/jpeg"_qs);
    ASSERT_TRUE(english.success) << int(english.reason.value_or(OcrFailureReason::unknown));
    const TripOcrData& order = *english.data;
    EXPECT_EQ(order.tripNumber, u"TO-88231"_qs);
    EXPECT_EQ(order.supplierIssuerParty,
        (TripOcrParty{u"Alpha Logistik GmbH"_qs, u"Hans Weber"_qs, u"dispo@alpha-logistik.example"_qs,
            u"+49 2331 12345"_qs, u"Hafenstrasse 5, 58097 Hagen, Germany"_qs}))
        << "named by the label, its details given back from where the model had put them";
    EXPECT_EQ(order.shipperRecipientParty, TripOcrParty{.name = u"Quorvane Sample Transport EOOD"_qs});
    EXPECT_EQ(order.vehicle->plateNumber, u"CA1234AB"_qs);
    EXPECT_EQ(order.trailer->plateNumber, u"CB5678CD"_qs);
    EXPECT_EQ(order.goods->weight, 24000);
    EXPECT_EQ(order.paymentTerms->days, 45);
    EXPECT_EQ(order.orderMode, TripOcrOrderMode::carrier);
    EXPECT_EQ(order.pricing, (TripOcrPricing{std::nullopt, std::nullopt, 2400, u"EUR"_qs}));
    EXPECT_EQ(stopsOf(order), (QStringList{u"loading | Hafenstrasse 5, 58097 Hagen, Germany | - | REF-1"_qs,
                                  u"unloading | 12 Vitosha Blvd, Sofia, Bulgaria | Beta Retail OOD | -"_qs}));
    EXPECT_EQ(order.activities[1].slotEndTime, Instant::parseIso(u"2024-05-09T14:00:00"_qs));
    // Compares the whole list, so the order of the corrections counts and an extra warning fails
    // the test. The first entry explains the separate truck and trailer plates checked above.
    EXPECT_EQ(english.diagnostics.warnings,
        (QStringList{u"Combined truck/trailer plate was split into truck CA1234AB and trailer CB5678CD."_qs,
            u"English From/To labels indicate supplier-side party \"Alpha Logistik GmbH\"; using it instead of "
            "recipient-side \"Quorvane Sample Transport EOOD\"."_qs,
            u"OCR recipient party \"Alpha Logistik GmbH\" differs from explicit recipient label \"Quorvane Sample "
            "Transport EOOD\"; using explicit label value."_qs}));
    const Sent request = sentOf(fake.requests().last());
    // Work orders start with 16384 output tokens, twice the 8192 of an invoice; the repeat after a
    // cut-off answer uses 32768 for both.
    EXPECT_EQ(request.maxOutputTokens, 16384);
    EXPECT_EQ(request.prompt, tripExtractionPrompt(std::nullopt)) << "no hint for a photo";
    EXPECT_EQ(request.schema, tripExtractionSchema());

    // Bulgarian, fenced: ОТ/ДО decide the parties; a street as the company goes into the address.
    fake.queueFixture(u"trip-bulgarian.json"_qs);
    const TripExtractionResult bulgarian = extractTrip(imageBytes("PNG"), u"image/png"_qs);
    ASSERT_TRUE(bulgarian.success);
    EXPECT_EQ(bulgarian.data->supplierIssuerParty, TripOcrParty{.name = u"Алфа Транс ЕООД"_qs});
    EXPECT_EQ(bulgarian.data->shipperRecipientParty, TripOcrParty{.name = u"Бета Карго ООД"_qs});
    // The dash in the first stop is the company that turned out to be a street: it now stands in
    // the address, and the company is left empty.
    EXPECT_EQ(stopsOf(*bulgarian.data),
        (QStringList{u"loading | УЛ. НИКОЛА ГАБРОВСКИ 102, BG-1234 SAMPLE CITY, Bulgaria | - | 541231092"_qs,
            u"unloading | Am Landhagen 50, 59302 OELDE, Germany | DIZ Arudivevi | FR-PO-010068"_qs}));
    EXPECT_EQ(bulgarian.data->activities[0].dateTime, Instant::parseIso(u"2024-01-15T14:30:00"_qs));
    EXPECT_EQ(bulgarian.data->goods->weight, 22.5);

    // Dutch charter order of a forwarder: its letterhead names the issuer, a PDF's own text the number.
    fake.queueFixture(u"trip-dutch.json"_qs);
    // The trip number is written into the PDF's own text, and the last check of this test makes
    // sure that text reached the prompt. As in the invoice hint, the two lines of the page come
    // out as one.
    const QByteArray charter = testing::writeTextPdf({{u"CHARTER ORDER"_qs, u"Trip: 12345"_qs}});
    const TripExtractionResult dutch = extractTrip(charter, u"application/pdf"_qs);
    ASSERT_TRUE(dutch.success);
    const TripOcrData& forwarded = *dutch.data;
    EXPECT_EQ(forwarded.tripNumber, u"12345"_qs);
    EXPECT_EQ(forwarded.supplierIssuerParty,
        (TripOcrParty{u"Mainfreight Forwarding Netherlands B.V."_qs, u"Jan de Vries"_qs, u"planning@mainfreight.example"_qs,
            u"+31 10 123 4567"_qs, u"Havenweg 1, 3000 AB Rotterdam"_qs}))
        << "the issuer named by the letterhead, its details given back from the model's recipient";
    EXPECT_EQ(forwarded.shipperRecipientParty, TripOcrParty{.name = u"Quorvane Sample Transport EOOD"_qs});
    EXPECT_EQ(forwarded.orderMode, TripOcrOrderMode::forwarder);
    EXPECT_EQ(forwarded.vehicle->plateNumber, u"CA1234AB"_qs);
    EXPECT_EQ(forwarded.trailer->plateNumber, u"CB5678CD"_qs);
    EXPECT_EQ(forwarded.goods->loadingMeters, 13.6);
    EXPECT_EQ(forwarded.goods->quantity, 33);
    EXPECT_EQ(forwarded.goods->weight, std::nullopt);
    EXPECT_EQ(forwarded.goods->heightCm, 150);
    EXPECT_EQ(stopsOf(forwarded), (QStringList{u"loading | Havenweg 1, 3000 AB Rotterdam | - | -"_qs,
                                      u"custom | Industrieweg 7, Venlo | - | VL-7"_qs, u"unloading | ul. Sample 3, Sofia | - | -"_qs}));
    EXPECT_TRUE(forwarded.activities[2].dateTime->isUtc());
    // Fixes the number of warnings but the text of just one, so adding or dropping a correction
    // for this layout changes the count here.
    EXPECT_EQ(dutch.diagnostics.warnings.size(), 6) << dutch.diagnostics.warnings.join(u" | "_qs).toStdString();
    EXPECT_TRUE(dutch.diagnostics.warnings.contains(u"Work order currency is not a standard 3-letter ISO code."_qs));
    EXPECT_TRUE(sentOf(fake.requests().last()).prompt.contains(u"---\n\n[Page 1]\nCHARTER ORDER Trip: 12345\n\n---"_qs));
}

TEST_F(TripExtractorTest, ACutOffAnswerIsAskedAgainOnceWithTheLargerBudget)
{
    fake.queueFixture(u"trip-cut.txt"_qs, u"MAX_TOKENS"_qs);
    fake.queueFixture(u"trip-english.json"_qs);
    const TripExtractionResult repeated = extractTrip(imageBytes("JPEG"), u"image/jpeg"_qs);
    ASSERT_TRUE(repeated.success);
    EXPECT_EQ(repeated.data->tripNumber, u"TO-88231"_qs);
    ASSERT_EQ(sent().size(), 2);
    EXPECT_EQ(sent()[1].maxOutputTokens, 32768);
    EXPECT_EQ(repeated.diagnostics.finishReason, u"STOP"_qs);

    // Cut off twice: the second answer is repaired and read, and there is no third call.
    fake.reset();
    fake.queueFixture(u"trip-cut.txt"_qs, u"MAX_TOKENS"_qs);
    fake.queueFixture(u"trip-cut.txt"_qs, u"MAX_TOKENS"_qs);
    const TripExtractionResult cut = extractTrip(imageBytes("JPEG"), u"image/jpeg"_qs);
    ASSERT_TRUE(cut.success);
    EXPECT_EQ(sent().size(), 2);
    EXPECT_EQ(cut.data->additionalComments, u"Gate 4, call ahead"_qs);
    EXPECT_EQ(cut.diagnostics.warnings.first(),
        u"OCR response appears truncated and was auto-repaired; please verify extracted fields."_qs);

    // The repeat refused: the reason of its error, though the first answer had text.
    fake.reset();
    fake.queueFixture(u"trip-cut.txt"_qs, u"MAX_TOKENS"_qs);
    // The first request gets the cut answer and the repeat uses up all four attempts on 429. The
    // cut text of the first call is not repaired in its place: the extraction fails with the error
    // of the repeat.
    fake.failNext(Failure::status429, 4);
    const TripExtractionResult refused = extractTrip(imageBytes("JPEG"), u"image/jpeg"_qs);
    EXPECT_FALSE(refused.success);
    EXPECT_EQ(refused.reason, OcrFailureReason::quotaExceeded);
}

TEST_F(TripExtractorTest, UnreadableAndEmptyAnswersFailWithTheirReasons)
{
    fake.queue({u"the document shows a work order"_qs});
    const TripExtractionResult prose = extractTrip(imageBytes("JPEG"), u"image/jpeg"_qs);
    EXPECT_EQ(prose.reason, OcrFailureReason::jsonParseFailed);
    EXPECT_EQ(prose.diagnostics.finishReason, u"STOP"_qs) << "diagnostics of the call";

    // Valid JSON, so parsing succeeds, but a single goods length makes no work order. The refusal
    // comes from the check that follows, which is why the reason differs from the prose answer
    // above.
    fake.queue({u"{\"goods\": {\"lengthCm\": 120}}"_qs});
    const TripExtractionResult empty = extractTrip(imageBytes("JPEG"), u"image/jpeg"_qs);
    EXPECT_EQ(empty.reason, OcrFailureReason::validationFailed);
    EXPECT_EQ(empty.diagnostics.warnings.first(), u"No supplier/customer name was extracted."_qs)
        << "the check's warnings travel with the refusal";

    fake.failNext(Failure::status504, 4);
    const TripExtractionResult stalled = extractTrip(imageBytes("JPEG"), u"image/jpeg"_qs);
    EXPECT_EQ(stalled.reason, OcrFailureReason::timeout);
}

} // namespace
} // namespace quorvane
