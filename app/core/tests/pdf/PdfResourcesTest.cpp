// The fonts and pictures of documents: every picture answer the profile addresses may give
// (PNG, JPEG, 404, no picture, empty, too large, too slow, not http) and one download shared by
// concurrent requests; the font chains with damaged files and downloads, the bold chain included.

#include "core/pdf/PdfResources.h"
#include "core/runtime/Clock.h"
#include "testing/RunTask.h"
#include "testing/TempDir.h"
#include "testing/fakes/DocumentAssetsFake.h"

#include <QFile>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using testing::runTask;

class PdfResourcesTest : public ::testing::Test {
protected:
    PdfResourcesTest() : assets(server, std::chrono::milliseconds(3000), 2 * 1024 * 1024)
    {
        PdfResourceSettings settings;
        settings.maxImageBytes = 1024 * 1024;
        settings.downloadTimeout = std::chrono::milliseconds(500);
        resources = std::make_unique<PdfResources>(settings, SystemClock::instance());
    }
    QString image(const char* name) const { return assets.url(u"images/"_qs + QString::fromLatin1(name)).toString(); }
    qsizetype requestsFor(const char* name) const
    {
        return server.requestsTo("GET", u"/assets/images/"_qs + QString::fromLatin1(name)).size();
    }

    testing::FakeHttpServer server;
    testing::DocumentAssetsFake assets;
    std::unique_ptr<PdfResources> resources;
};

// A picture answered from the cache (a load that never waits) is the picture itself, not an empty
// image: every document after the first prints the logo too.
TEST_F(PdfResourcesTest, CachedPictureKeepsItsPixels)
{
    const std::optional<QImage> first = runTask(resources->loadPdfImage(image("logo.png")));
    const std::optional<QImage> cached = runTask(resources->loadPdfImage(image("logo.png")));
    ASSERT_TRUE(first && cached);
    EXPECT_FALSE(cached->isNull());
    EXPECT_EQ(cached->size(), first->size());
    EXPECT_EQ(requestsFor("logo.png"), 1);
}

TEST_F(PdfResourcesTest, PicturesLoadOnceAndFailuresAreForgotten)
{
    EXPECT_FALSE(runTask(resources->loadPdfImage(std::nullopt)));
    EXPECT_FALSE(runTask(resources->loadPdfImage(QString())));
    EXPECT_FALSE(resources->hasCachedImage(QString()));
    EXPECT_FALSE(runTask(resources->loadPdfImage(u"file:///etc/hostname"_qs))) << "only http and https";
    EXPECT_EQ(server.requests().size(), 0);

    // Two documents at once ask for one logo: one download.
    auto first = resources->loadPdfImage(image("logo.png"));
    auto second = resources->loadPdfImage(image("logo.png"));
    const std::optional<QImage> a = runTask(std::move(first));
    const std::optional<QImage> b = runTask(std::move(second));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->size(), QSize(120, 40));
    EXPECT_TRUE(runTask(resources->loadPdfImage(image("logo.png"))));
    EXPECT_EQ(requestsFor("logo.png"), 1);
    EXPECT_TRUE(runTask(resources->loadPdfImage(image("signature.jpg"))));

    for (const char* failing : {"missing.png", "not-image.png", "empty.png", "huge.png", "stalled.png"}) {
        EXPECT_FALSE(runTask(resources->loadPdfImage(image(failing)))) << failing;
        EXPECT_FALSE(resources->hasCachedImage(image(failing))) << failing;
    }
    EXPECT_FALSE(runTask(resources->loadPdfImage(image("missing.png"))));
    EXPECT_EQ(requestsFor("missing.png"), 2) << "a failed picture is tried again";
}

TEST_F(PdfResourcesTest, FontChainsSkipDamagedFilesAndDownloads)
{
    testing::TempDir temp;
    const QString damaged = temp.write(u"damaged.ttf"_qs, QByteArray(64, 'x'));
    const QString shortFile = temp.write(u"short.ttf"_qs, QByteArray("OTTO", 4));
    const QString good = u"/usr/share/fonts/truetype/noto/NotoSans-Bold.ttf"_qs;

    PdfResourceSettings settings;
    settings.regularFontFiles = {damaged, shortFile, temp.filePath(u"absent.ttf"_qs)};
    settings.regularFontDownloads = {assets.url(u"fonts/missing.ttf"_qs), assets.url(u"fonts/damaged.ttf"_qs),
        assets.url(u"fonts/regular.ttf"_qs)};
    settings.boldFontFiles = {damaged, good};
    PdfResources fonts(settings, SystemClock::instance());
    const PdfFont regular = runTask(fonts.loadPdfRegularFont());
    EXPECT_EQ(regular.source, u"download"_qs);
    EXPECT_FALSE(regular.builtIn);
    const PdfFont bold = runTask(fonts.loadPdfBoldFont());
    EXPECT_EQ(bold.source, u"NotoSans-Bold.ttf"_qs) << "a damaged bold file is skipped too";

    PdfResourceSettings nothing;
    nothing.regularFontFiles = {damaged};
    nothing.boldFontFiles = {damaged};
    nothing.regularFontDownloads = {assets.url(u"fonts/missing.ttf"_qs)};
    PdfResources bare(nothing, SystemClock::instance());
    EXPECT_EQ(runTask(bare.loadPdfRegularFont()).source, u"Times-Roman"_qs);
    EXPECT_EQ(runTask(bare.loadPdfBoldFont()).source, u"Helvetica"_qs);
}

} // namespace
} // namespace quorvane
