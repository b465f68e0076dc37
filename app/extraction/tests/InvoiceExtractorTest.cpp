// The invoice extraction against GeminiFake on 127.0.0.1: PDFs, JPEGs and PNGs of both
// directions read into drafts, the first page tried as an image, the repeat with the larger token
// budget, every failure with its reason; the prompt and schema as sent, byte for byte; the PDF
// text hint and the page rendering.

#include "extraction/DocumentPreparation.h"
#include "extraction/GeminiInvoiceDocumentExtractor.h"
#include "extraction/InvoicePrompt.h"
#include "extraction/tests/ClockPump.h"
#include "testing/FakeHttpServer.h"
#include "testing/ManualClock.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"
#include "testing/TextPdf.h"
#include "testing/fakes/FakeTls.h"
#include "testing/fakes/GeminiFake.h"

#include <QBuffer>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace std::chrono_literals;
using testing::GeminiFake;
using Failure = GeminiFake::Failure;

const QString kCompany = u"Quorvane Sample Transport EOOD"_qs;
const QString kVat = u"BG204567890"_qs;

QString readSourceFile(const QString& relative)
{
    QFile file(testing::sourceDir() + u"/"_qs + relative);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + relative.toStdString());
    return QString::fromUtf8(file.readAll());
}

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
    QByteArray document;
    int maxOutputTokens = 0;
    Json schema;
};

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
        settings.attemptLimit = 10min;
        return settings;
    }

    // Runs the extraction, moving the clock over the waits between attempts (never over the
    // hint's 10 s or an attempt's limit).
    InvoiceExtractionResult extract(QByteArray bytes, QString mimeType, PaymentType direction)
    {
        GeminiInvoiceDocumentExtractor extractor(settings(), clock,
            [this]() -> QCoro::Task<QList<QString>> { co_return userCategories; }, [] { return 0.5; });
        const auto pump = testing::pumpClock(clock, [](std::chrono::microseconds next) { return next < 10s; });
        InvoiceExtractionRequest request{std::move(bytes), std::move(mimeType), kCompany, u"204567890"_qs, kVat, direction};
        return testing::runTask(extractor.extract(std::move(request)), 60s);
    }

    QList<Sent> sent() const
    {
        QList<Sent> out;
        for (const testing::HttpRequest& request : fake.requests())
            out << sentOf(request);
        return out;
    }

    testing::ManualClock clock;
    testing::FakeHttpServer server{[] {
        testing::FakeServerOptions options;
        options.tls = testing::fakeServerTls();
        return options;
    }()};
    GeminiFake fake{server};
    QList<QString> userCategories{u"Ферибот"_qs};
    const QByteArray pdf = testing::writeTextPdf({{u"Invoice 0000004512"_qs, u"Alpha Logistik GmbH"_qs}});
};

TEST_F(InvoiceExtractorTest, AnOutgoingPdfBecomesADraftForTheBuyer)
{
    fake.queueFixture(u"invoice-outgoing.json"_qs);
    const InvoiceExtractionResult result = extract(pdf, u"application/pdf"_qs, PaymentType::debit);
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
        for (const InvoiceLineItem& line : invoice.items)
            lines << line.description + u" / "_qs + line.itemType.value_or(QString()) + u" / "_qs
                    + line.vehicle.value_or(QString()) + u" / "_qs + QString::number(line.netAmount());
        EXPECT_EQ(lines, (QStringList{u"Transport Hagen - Sofia | Truck CA1234AB / Spedition / CA1234AB / 1200"_qs,
                             u"Maut Deutschland / Road Taxes /  / 85.5"_qs, u"Wartezeit / Other /  / 80"_qs}));
        EXPECT_TRUE(result.diagnostics.warnings.isEmpty()) << result.diagnostics.warnings.join(u" | "_qs).toStdString();
        ASSERT_EQ(fake.requests().size(), 1);
        const Sent request = sentOf(fake.requests()[0]);
        EXPECT_EQ(request.mimeType, c.mimeType);
        EXPECT_EQ(request.prompt.contains(u"DOCUMENT TEXT REFERENCE"_qs), c.mimeType == u"application/pdf"_qs);
        EXPECT_FALSE(request.prompt.contains(u"[\"Fuel\",\"Ad Blue\",\"Transport\""_qs)) << "no transport offered";
        EXPECT_TRUE(request.prompt.contains(u"\"Other\",\"Ферибот\"]"_qs)) << "the user's own category after the built-in ones";
    }
}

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
    EXPECT_EQ(QImage::fromData(requests[4].document, "PNG").size(), QSize(1488, 2105)) << "page 1 at 180 dpi";
    EXPECT_EQ(requests[4].prompt, requests[0].prompt);
    EXPECT_EQ(result.diagnostics.attempts, 1) << "the attempts of the call whose answer was read";

    // When the image is refused too, its own error decides the reason.
    fake.reset();
    fake.failNext(Failure::status503, 4);
    fake.failNext(Failure::status429, 4);
    const InvoiceExtractionResult refused = extract(pdf, u"application/pdf"_qs, PaymentType::credit);
    EXPECT_FALSE(refused.success);
    EXPECT_EQ(refused.reason, OcrFailureReason::quotaExceeded);
    EXPECT_EQ(refused.diagnostics, OcrDiagnostics{}) << "a failed call leaves the default diagnostics";
    EXPECT_EQ(fake.requests().size(), 8);
}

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
    EXPECT_EQ(again.diagnostics.finishReason, u"MAX_TOKENS"_qs);
    EXPECT_EQ(fake.requests().size(), 2) << "asked again once only";
}

TEST_F(InvoiceExtractorTest, EveryFailureEndsWithItsReason)
{
    struct Case {
        const char* name;
        std::function<void(GeminiFake&)> script;
        QString mimeType;
        std::optional<OcrFailureReason> reason;
        QStringList unreadable;
    };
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
    EXPECT_EQ(dated.data->issueDate, clock.now().toLocal()) << "31.02.2024 is no day: the draft keeps today for review";
    EXPECT_TRUE(dated.diagnostics.warnings.contains(u"The invoice issue date could not be read."_qs));
    EXPECT_TRUE(dated.diagnostics.warnings.contains(u"The invoice due date could not be read."_qs));
}

TEST_F(InvoiceExtractorTest, PromptAndSchemaAreSentByteForByte)
{
    const QList<QString> incoming = allowedInvoiceCategories({u"Ферибот"_qs}, PaymentType::credit);
    EXPECT_EQ(invoiceExtractionPrompt(u"Трансбалкан ЕООД"_qs, incoming, PaymentType::credit,
                  u"\n[Page 1]\nФактура № 0000004512\n"_qs, u"204567890"_qs, u"BG204567890"_qs),
        readSourceFile(u"app/extraction/tests/data/invoice-prompt-incoming.txt"_qs));
    EXPECT_EQ(invoiceExtractionPrompt(u"Transbalkan EOOD"_qs, allowedInvoiceCategories({}, PaymentType::debit),
                  PaymentType::debit, std::nullopt, QString(), std::nullopt),
        readSourceFile(u"app/extraction/tests/data/invoice-prompt-outgoing.txt"_qs));
    EXPECT_EQ(QString::fromStdString(invoiceExtractionSchema(incoming).dump(2)) + u"\n"_qs,
        readSourceFile(u"app/extraction/tests/data/invoice-schema-incoming.json"_qs));
    EXPECT_TRUE(readSourceFile(u"app/extraction/tests/data/invoice-prompt-outgoing.txt"_qs)
                    .contains(u"\u26A0\uFE0F COMPANY IDENTIFICATION - CRITICAL \u26A0\uFE0F"_qs));
}

TEST(DocumentPreparationTest, TheHintReadsFiftyPagesAndFortyThousandCharactersAtMost)
{
    QList<QStringList> pages;
    for (int page = 1; page <= 60; ++page)
        pages << QStringList{u"Page text %1"_qs.arg(page)};
    const std::optional<QString> hint = readPdfTextHint(testing::writeTextPdf(pages));
    ASSERT_TRUE(hint.has_value());
    EXPECT_TRUE(hint->startsWith(u"\n[Page 1]\nPage text 1\n"_qs));
    EXPECT_TRUE(hint->contains(u"[Page 50]\nPage text 50\n"_qs));
    EXPECT_FALSE(hint->contains(u"[Page 51]"_qs));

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

    EXPECT_EQ(readPdfTextHint(testing::writeTextPdf({{}, {}})), std::nullopt) << "pages without text give none";
    EXPECT_EQ(readPdfTextHint(QByteArray("%PD")), std::nullopt) << "under 4 bytes nothing is read";
    EXPECT_EQ(readPdfTextHint(imageBytes("PNG")), std::nullopt);
    EXPECT_EQ(readPdfTextHint(QByteArray("GIF89a not a pdf")), std::nullopt) << "offered to the reader, which fails quietly";

    const std::optional<QByteArray> png = renderFirstPdfPageAsPng(testing::writeTextPdf({{u"A4"_qs}}));
    ASSERT_TRUE(png.has_value());
    EXPECT_EQ(QImage::fromData(*png, "PNG").size(), QSize(1488, 2105));
    EXPECT_EQ(renderFirstPdfPageAsPng(QByteArray("%PDF-1.4 broken")), std::nullopt);
    EXPECT_TRUE(looksLikePdf(u"application/octet-stream"_qs, QByteArray("%PDF-1.7")));
    EXPECT_FALSE(looksLikePdf(u"image/png"_qs, QByteArray("%PD")));
}

} // namespace
} // namespace quorvane
