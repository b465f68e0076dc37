// Order tables read from screenshots through the hosted model's fake: the sample replies of both
// shippers, a cut-off reply, a reply that is no JSON object, a file that is no image, and the
// pixel test of a whole-height note column on generated pictures.

#include "extraction/api/GeminiOcrClient.h"
#include "tariffs/data/TableScreenshotReaders.h"
#include "tariffs/logic/TableScreenshots.h"
#include "tariffs/tests/TariffTestSupport.h"
#include "testing/FakeHttpServer.h"
#include "testing/PngBytes.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"
#include "testing/fakes/FakeTls.h"
#include "testing/fakes/GeminiFake.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using testing::GeminiFake;
using testing::runTask;
using testing::tariffFailureOf;

// A table of `rows` order rules on the left and a note column on the right; `crossing` draws a
// rule through the note column too.
QByteArray tablePicture(int rows, bool crossing, QSize size = QSize(400, 300))
{
    // At the default 400 x 300 the frame runs from x 20 to 380 and from y 20 to 280, and the note
    // column begins at x 300.
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(QPen(Qt::black, 1));
    const int top = 20;
    const int bottom = size.height() - 20;
    const int noteLeft = size.width() - 100;
    const int right = size.width() - 20;
    painter.drawLine(20, top, 20, bottom);
    painter.drawLine(noteLeft, top, noteLeft, bottom);
    painter.drawLine(right, top, right, bottom);
    painter.drawLine(20, top, right, top);
    painter.drawLine(20, bottom, right, bottom);
    for (int i = 1; i < rows; ++i) {
        // Multiplying before the integer division keeps the rules evenly spaced: four rows of the
        // default picture give y 85, 150 and 215. With one row the loop draws nothing. Of the
        // rules, the first alone can reach into the note column.
        const int y = top + (bottom - top) * i / rows;
        painter.drawLine(20, y, crossing && i == 1 ? right : noteLeft, y);
    }
    // Painting has to be finished before the image is read for encoding.
    painter.end();
    return testing::pngBytes(image);
}

class TableScreenshotTest : public ::testing::Test {
protected:
    GeminiSettings settings() const
    {
        GeminiSettings settings;
        settings.host = server.baseUrl();
        settings.trustedRootsPem = testing::fakeCaPem();
        settings.apiKey = QString::fromLatin1(GeminiFake::kKey);
        return settings;
    }

    // Members are built in this order: the fake attaches to the server, and settings() asks the
    // running server for its address when the model is built. Moving the model up would read a
    // server that does not exist yet.
    testing::FakeHttpServer server{testing::fakeTlsServerOptions()};
    GeminiFake fake{server};
    GeminiOcrClient model{settings(), testing::systemClock()};
};

TEST_F(TableScreenshotTest, ReadsBothShippersTablesAndRefusesCutOffOrMalformedReplies)
{
    const QByteArray picture = tablePicture(4, false);
    const QList<AustrotermSourceRow> austroterm = runTask(readAustrotermScreenshot(model, picture));
    ASSERT_EQ(austroterm.size(), 2);
    EXPECT_EQ(austroterm.first().orderNumber, u"004711"_qs);
    EXPECT_EQ(austroterm.first().volume, 12.5);
    EXPECT_TRUE(austroterm.first().issues.isEmpty());
    // The one note covers every row once the picture shows a whole-height note column.
    EXPECT_TRUE(austroterm.at(0).deliveryText.endsWith(u"Заедно"_qs));
    EXPECT_TRUE(austroterm.at(1).deliveryText.endsWith(u"Заедно"_qs));
    // Taken before the next read, since last() means the newest request the fake has seen.
    const Json sent = parseJson(fake.requests().last().body);
    EXPECT_EQ(sent["generationConfig"]["maxOutputTokens"], 20000);
    EXPECT_EQ(sent["contents"][0]["parts"][0]["text"], kAustrotermScreenshotPrompt);

    // With the note column split, the note stays with the row it was read for and is not spread to
    // the second one.
    const QList<AustrotermSourceRow> split = runTask(readAustrotermScreenshot(model, tablePicture(4, true)));
    EXPECT_FALSE(split.at(1).deliveryText.contains(u"Заедно"_qs)) << "a rule splits the note column";

    const QList<BaumitSourceRow> baumit = runTask(readBaumitScreenshot(model, picture));
    ASSERT_EQ(baumit.size(), 3);
    EXPECT_EQ(baumit.first().city, u"Русе"_qs) << "rows in their sourceRow order";
    EXPECT_EQ(baumit.at(2).groupKey(), u"2026-03-04|elinPelin|0458"_qs);
    EXPECT_EQ(parseJson(fake.requests().last().body)["generationConfig"]["maxOutputTokens"], 16384);

    // A queued answer is used for the next request. Both cut-off replies carry a sample table, so
    // it is the finish reason MAX_TOKENS that gets them refused; each shipper's reader reports it
    // under its own code.
    fake.queue(GeminiFake::Answer{GeminiFake::fixture(u"austroterm-table.json"_qs), u"MAX_TOKENS"_qs});
    EXPECT_EQ(tariffFailureOf([&] { runTask(readAustrotermScreenshot(model, picture)); }), u"email-extraction-failed"_qs);
    fake.queue(GeminiFake::Answer{GeminiFake::fixture(u"baumit-table.json"_qs), u"MAX_TOKENS"_qs});
    EXPECT_EQ(tariffFailureOf([&] { runTask(readBaumitScreenshot(model, picture)); }), u"screenshot-extraction-failed"_qs);
    // Three kinds of malformed reply: valid JSON that is an array, text that holds no JSON, and
    // two rows that both claim sourceRow 1, which leaves their order undecided.
    fake.queue(GeminiFake::Answer{u"[1, 2]"_qs});
    EXPECT_EQ(tariffFailureOf([&] { runTask(readAustrotermScreenshot(model, picture)); }), u"invalid-email-response"_qs);
    fake.queue(GeminiFake::Answer{u"no table here"_qs});
    EXPECT_EQ(tariffFailureOf([&] { runTask(readBaumitScreenshot(model, picture)); }), u"invalid-ocr-table"_qs);
    fake.queue(GeminiFake::Answer{u"{\"rows\":[{\"sourceRow\":1},{\"sourceRow\":1}]}"_qs});
    EXPECT_EQ(tariffFailureOf([&] { runTask(readBaumitScreenshot(model, picture)); }), u"invalid-ocr-source-order"_qs);
    // The count before the call shows that the picture check comes ahead of the request.
    const qsizetype sentSoFar = fake.requests().size();
    EXPECT_EQ(tariffFailureOf([&] { runTask(readBaumitScreenshot(model, QByteArrayLiteral("%PDF-1.4 x"))); }),
        u"screenshot-required"_qs);
    EXPECT_EQ(fake.requests().size(), sentSoFar) << "nothing is sent for a file that is no picture";
    for (const testing::HttpRequest& request : fake.requests())
        EXPECT_FALSE(request.header("x-goog-api-key").contains("FAKE")) << "the key is never recorded";
}

TEST(TableScreenshotPixels, FindsAWholeHeightNoteColumn)
{
    EXPECT_TRUE(rightColumnIsOneCell(tablePicture(4, false)));
    EXPECT_FALSE(rightColumnIsOneCell(tablePicture(4, true))) << "a rule crosses the note column";
    EXPECT_FALSE(rightColumnIsOneCell(tablePicture(1, false))) << "no order rules on the left";
    // 2001 x 2000 is 4,002,000 pixels, one column of pixels above the limit, while the drawing
    // would otherwise pass.
    EXPECT_FALSE(rightColumnIsOneCell(tablePicture(4, false, QSize(2001, 2000)))) << "above 4,000,000 pixels";
    // A correct PNG signature followed by rubbish, and then no bytes at all: what cannot be
    // decoded answers false instead of throwing.
    EXPECT_FALSE(rightColumnIsOneCell(QByteArrayLiteral("\x89PNG\r\n\x1a\nbroken")));
    EXPECT_FALSE(rightColumnIsOneCell(QByteArray()));
}

} // namespace
} // namespace quorvane
