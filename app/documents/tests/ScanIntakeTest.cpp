/*
 * Tests follow a scan from raw bytes to a saved PDF: content checks and image helpers first, then
 * page detection, then whole sessions driven through a CmrScanNotifier. Photos are drawn in
 * memory, and the relative corners used for drawing serve again as the expected result of
 * detection. The session tests share a fixture that gives each test its own temporary folder and
 * an in-process messenger with the HEIC plugin on its host side. Asynchronous calls run through
 * runTask, and their outcome is then read from the notifier's state. One test also needs the
 * heif-enc program on the machine.
 */
#include "core/runtime/AppErrors.h"
#include "documents/scan/CmrScanSession.h"
#include "MorvelixPlugin.h"
#include "core/runtime/InProcessMessenger.h"
#include "documents/scan/HeicConversion.h"
#include "documents/scan/DetectionSteps.h"
#include "documents/scan/PageDetection.h"
#include "documents/scan/ScanPages.h"
#include "documents/scan/ScanPdf.h"
#include "testing/RunTask.h"
#include "testing/TempDir.h"
#include "core/util/PrivateFiles.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPdfDocument>
#include <QPolygonF>
#include <QProcess>
#include <QTransform>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace quorvane;
using quorvane::testing::runTask;
using quorvane::testing::TempDir;

namespace {

// PNG is the default because it is lossless, so sizes and pixel values survive the round trip.
// With "jpg" the colours shift slightly, and tests that use it compare against thresholds instead
// of exact values.
QByteArray encoded(const QImage& image, const char* format = "png")
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return out;
}

// A photo of a sheet: `surface` all around, the white sheet with grey text lines at `corners`
// (relative to the photo, top-left first, clockwise).
QImage sheetPhoto(int width, int height, QColor surface, const std::array<QPointF, 4>& corners)
{
    // The format has no alpha channel, so the surface colour fills the photo completely and no
    // transparency reaches the encoders.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(surface);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPolygonF sheet;
    for (const QPointF& c : corners)
        sheet << QPointF(c.x() * width, c.y() * height);
    // Without a pen the polygon has no outline of its own; the only edge to detect is the step
    // from the surface colour to the near-white sheet.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(245, 245, 240));
    painter.drawPolygon(sheet);
    // A few printed lines inside the sheet.
    painter.setPen(QPen(QColor(70, 70, 70), 3));
    // Corners come in clockwise order from the top left. A different order would run the text
    // lines across the sheet instead of along it.
    const QPointF tl = sheet[0], tr = sheet[1], br = sheet[2], bl = sheet[3];
    for (int i = 1; i <= 6; ++i) {
        // The six lines lie at 25% to 75% of the way down the sheet. Both ends are interpolated
        // along the side edges, so the text tilts and narrows together with a skewed sheet.
        const double t = 0.15 + i * 0.1;
        const QPointF left = tl + (bl - tl) * t;
        const QPointF right = tr + (br - tr) * t;
        // Each line covers 15% to 70% of the sheet's width at its height, so the text never
        // touches the sheet's edges and cannot be mistaken for part of the outline.
        painter.drawLine(left + (right - left) * 0.15, left + (right - left) * 0.7);
    }
    // Painting has to be finished before the image is handed out, because the painter still refers
    // to the local image.
    painter.end();
    return image;
}

// Returns the distance of the worst corner, not an average, so one misplaced corner is enough to
// fail a check. Distances are in relative units: 0.02 is 24 px across a photo 1200 px wide.
// Corners are compared by position, so a quad with the right points in another order also counts
// as far off.
double cornerDistance(const DocumentQuad& quad, const std::array<QPointF, 4>& expected)
{
    const auto corners = quadCorners(quad);
    double worst = 0;
    for (std::size_t i = 0; i < 4; ++i)
        worst = std::max(worst, std::hypot(corners[i].x - expected[i].x(), corners[i].y - expected[i].y()));
    return worst;
}

// A JPEG whose Exif block says the camera was turned (orientation 6: the picture is to be turned
// a quarter clockwise).
QByteArray jpegWithOrientation6(const QImage& image)
{
    // The orientation block is added to the finished JPEG bytes, which leaves the stored pixels
    // unturned; only the metadata asks for the turn.
    const QByteArray jpeg = encoded(image, "jpg");
    // The length is given explicitly because the text ends in two NUL bytes that belong to the
    // block and would be lost if the literal were read as a C string.
    QByteArray exif("Exif\0\0", 6);
    exif += QByteArray::fromHex("4D4D002A00000008" "0001" "0112" "0003" "00000001" "00060000" "00000000");
    QByteArray segment = QByteArray::fromHex("FFE1");
    // A JPEG segment length counts its own two bytes but not the marker. The block here has 6 + 26
    // = 32 bytes, so 34 is written, high byte first.
    const int length = int(exif.size()) + 2;
    segment.append(char(length >> 8)).append(char(length & 0xFF)).append(exif);
    // The segment goes directly behind the two-byte start marker, where readers look for Exif
    // data; everything after it stays as encoded.
    return jpeg.left(2) + segment + jpeg.mid(2);
}

// Bytes that are not a readable PNG give a null image of size 0 × 0, so a size comparison on the
// result fails instead of crashing.
QImage fromPng(const QByteArray& png)
{
    return QImage::fromData(png, "png");
}

// Covers 0.58 × 0.78, about 45% of the photo, with surface visible on all four sides.
const std::array<QPointF, 4> kStraightSheet{QPointF(0.2, 0.12), QPointF(0.78, 0.12), QPointF(0.78, 0.9), QPointF(0.2, 0.9)};

} // namespace

TEST(ScanIntakeChecks, ContentMustMatchItsExtension)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        QString extension;
        bool accepted;
    };
    // These are only the first bytes of each format. The check has to decide from them without
    // decoding a picture.
    const QByteArray jpeg = QByteArray::fromHex("FFD8FFE0001049");
    const QByteArray png = QByteArray::fromHex("89504E470D0A1A0A0000");
    // Literals with NUL bytes that matter carry an explicit length. The GIF case is refused
    // although content and extension agree, because the format itself is not taken; the swapped
    // TIFF case shows that the magic number must follow the byte order announced before it.
    const Case cases[] = {
        {"JPEG upper case", jpeg, "JPG", true},
        {"JPEG named png", jpeg, "png", false},
        {"PNG", png, "png", true},
        {"PNG named jpg", png, "jpg", false},
        {"WebP", QByteArray("RIFF\0\0\0\0WEBPVP8 ", 16), "webp", true},
        {"RIFF without WEBP", QByteArray("RIFF\0\0\0\0WAVE", 12), "webp", false},
        {"BMP", QByteArray("BM\0\0"), "bmp", true},
        {"big-endian TIFF", QByteArray::fromHex("4D4D002A"), "tiff", true},
        {"TIFF with swapped magic", QByteArray::fromHex("4D4D2A00"), "tif", false},
        {"little-endian TIFF", QByteArray::fromHex("49492A00"), "tif", true},
        {"GIF", QByteArray("GIF89a"), "gif", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sniffImageFormat(c.bytes, c.extension), c.accepted);
    }
}

TEST(ScanIntakeChecks, HeifBrands)
{
    // The prefix takes 8 bytes, so the major brand sits at offset 8 and the compatible brands
    // start at 16, after the four-byte minor version. The stated box size stays 24 in every case,
    // even where the data is longer; the brand at offset 60 is still found.
    const auto box = [](const QByteArray& brands) { return QByteArray("\0\0\0\x18", 4) + "ftyp" + brands; };
    struct Case {
        const char* name;
        QByteArray bytes;
        bool heif;
    };
    const Case cases[] = {
        {"major heic", box("heic\0\0\0\0mif1"), true},
        {"major mif1, compatible heic", box(QByteArray("mif1\0\0\0\0heic", 12)), true},
        {"compatible msf1 only", box(QByteArray("isom\0\0\0\0msf1", 12)), true},
        {"MP4", box(QByteArray("isom\0\0\0\0isomavc1", 16)), false},
        {"11 bytes", box("hei"), false},
        {"no ftyp", QByteArray("\0\0\0\x18moovheic", 12), false},
        // The brand at offset 64 is not read.
        {"brand at 64", box(QByteArray(56, 'x') + "heic"), false},
        {"brand at 60", box(QByteArray(52, 'x') + "heic"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isHeifContainer(c.bytes), c.heif);
        // The general check must agree with the container check for each case, also when the
        // extension is written in capitals.
        EXPECT_EQ(sniffImageFormat(c.bytes, "HEIF"), c.heif);
    }
}

TEST(ScanIntakeChecks, ExtensionsAndColourProfiles)
{
    // Backslashes separate folders on every platform, because a name may come from Windows. Only
    // the last ending counts, and a leading dot alone starts no extension.
    EXPECT_EQ(scanFileExtension("C:\\scans\\note 1.HEIC"), "heic");
    EXPECT_EQ(scanFileExtension("/tmp/archive.tar.gz"), "gz");
    EXPECT_EQ(scanFileExtension("scan"), "");
    EXPECT_EQ(scanFileExtension(".hidden"), "");

    // The smallest profile this test needs: 200 bytes whose first four state the length, high byte
    // first, and the "acsp" signature at offset 36.
    QByteArray profile(200, '\0');
    profile[3] = char(200);
    profile.replace(36, 4, "acsp");
    EXPECT_EQ(keptIccProfile(profile), profile);
    // Two bytes in front of the profile are skipped, and what comes back is the profile without
    // them.
    EXPECT_EQ(keptIccProfile(QByteArray::fromHex("0101") + profile), profile);
    QByteArray wrongLength = profile;
    // The stated length must match exactly: 199 for 200 bytes is already refused, although the
    // signature is right.
    wrongLength[3] = char(199);
    EXPECT_FALSE(keptIccProfile(wrongLength).has_value());
    QByteArray noSignature = profile;
    noSignature.replace(36, 4, "xxxx");
    EXPECT_FALSE(keptIccProfile(noSignature).has_value());
    // 127 bytes are fewer than the 128-byte ICC header, and fewer than the 200 the profile states
    // for itself.
    EXPECT_FALSE(keptIccProfile(profile.left(127)).has_value());

    // An error page keeps the last part of the path as its name so the failed file can be
    // recognised, but has no size and only the default quad, marked as uncertain.
    const ScanPage failed = scanErrorPage(CmrCropErrorCode::heicUnavailable, "id-1", "C:\\scans\\note 1.heic");
    EXPECT_EQ(failed.name, "note 1.heic");
    EXPECT_EQ(failed.width, 0);
    EXPECT_EQ(failed.quad, DocumentQuad{});
    EXPECT_TRUE(failed.edgesUncertain);
}

TEST(ScanImagePreparation, PreviewSizesAndUprightPhotos)
{
    struct Case {
        int width;
        int height;
        QSize preview;
    };
    // The longer side of a preview is at most 1400 px. 4000 × 3000 shrinks by 0.35 to 1400 × 1050,
    // 1401 is the first size that shrinks, and a photo already at 1400 is left as it is. The full
    // image keeps its size throughout.
    for (const Case& c : {Case{4000, 3000, {1400, 1050}}, Case{1401, 1401, {1400, 1400}}, Case{1400, 900, {1400, 900}}}) {
        SCOPED_TRACE(c.width);
        QImage image(c.width, c.height, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        const ScanImagePngs out = prepareScanImagePngs(encoded(image));
        EXPECT_EQ(out.width, c.width);
        EXPECT_EQ(out.height, c.height);
        EXPECT_EQ(fromPng(out.previewPng).size(), c.preview);
        EXPECT_EQ(fromPng(out.fullPng).size(), QSize(c.width, c.height));
    }

    // Landscape pixels, red on the left: turned a quarter clockwise, red comes to the top.
    QImage landscape(300, 200, QImage::Format_RGB32);
    landscape.fill(Qt::blue);
    // The temporary painter ends with this statement, so the drawing is complete before the image
    // is encoded.
    QPainter(&landscape).fillRect(0, 0, 100, 200, Qt::red);
    // The 300 × 200 photo becomes 200 × 300, and the red left third ends up in the top 100 rows.
    // Sampling at rows 20 and 280 stays well away from the colour border, where JPEG blurs.
    const ScanImagePngs upright = prepareScanImagePngs(jpegWithOrientation6(landscape));
    EXPECT_EQ(upright.width, 200);
    EXPECT_EQ(upright.height, 300);
    const QImage full = fromPng(upright.fullPng);
    EXPECT_GT(qRed(full.pixel(100, 20)), 200);
    EXPECT_LT(qRed(full.pixel(100, 280)), 60);

    // A bare PNG signature passes for a PNG but cannot be decoded. Preparation reports that by
    // throwing, while detection further down answers unreadable bytes with an empty result.
    EXPECT_THROW(prepareScanImagePngs(QByteArray::fromHex("89504E470D0A1A0A00000000")), CmrCropException);
}

TEST(ScanPageDetection, SyntheticPhotos)
{
    struct Case {
        const char* name;
        int width;
        int height;
        QColor surface;
        std::array<QPointF, 4> sheet;
        bool detected;
    };
    // Besides ordinary sheets the cases cover the limits: sheets that touch one edge of the photo
    // are still found, a sheet that leaves no surface visible is not, and 1600 and 1601 px lie on
    // either side of the size at which the photo is reduced. The last sheet is under a pixel wide,
    // so only a speck is drawn.
    const Case cases[] = {
        {"on wood-brown, turned", 1200, 900, QColor(120, 78, 40),
            {QPointF(0.25, 0.08), QPointF(0.8, 0.16), QPointF(0.72, 0.93), QPointF(0.17, 0.85)}, true},
        {"on grey", 1000, 1400, QColor(80, 80, 85), kStraightSheet, true},
        {"skewed by the camera", 1400, 1050, QColor(60, 55, 50),
            {QPointF(0.26, 0.1), QPointF(0.72, 0.13), QPointF(0.8, 0.9), QPointF(0.2, 0.88)}, true},
        // Left and right edges 0.5 rad apart: no page shape.
        {"skewed too far", 1400, 1050, QColor(60, 55, 50),
            {QPointF(0.3, 0.1), QPointF(0.7, 0.1), QPointF(0.85, 0.9), QPointF(0.15, 0.9)}, false},
        {"off the bottom", 1200, 900, QColor(120, 78, 40),
            {QPointF(0.25, 0.2), QPointF(0.75, 0.2), QPointF(0.75, 1.0), QPointF(0.25, 1.0)}, true},
        {"touching the top", 1200, 900, QColor(80, 80, 85),
            {QPointF(0.25, 0.0), QPointF(0.75, 0.0), QPointF(0.75, 0.8), QPointF(0.25, 0.8)}, true},
        {"exactly 1600 px", 1600, 1200, QColor(70, 70, 70), kStraightSheet, true},
        {"1601 px, reduced first", 1601, 1200, QColor(70, 70, 70), kStraightSheet, true},
        {"filling the frame", 800, 600, QColor(20, 20, 20),
            {QPointF(0, 0), QPointF(1, 0), QPointF(1, 1), QPointF(0, 1)}, false},
        {"no page", 800, 600, QColor(90, 90, 90),
            {QPointF(0.5, 0.5), QPointF(0.5005, 0.5), QPointF(0.5005, 0.5005), QPointF(0.5, 0.5005)}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QuadDetectionResult result = detectDocumentQuad(encoded(sheetPhoto(c.width, c.height, c.surface, c.sheet)));
        EXPECT_EQ(result.detected, c.detected);
        if (c.detected) {
            // The bound is relative to the photo, so the same precision is asked of a photo that
            // was reduced before the search.
            EXPECT_LT(cornerDistance(result.quad, c.sheet), 0.02);
            EXPECT_GE(result.confidence, 0.55);
        } else {
            EXPECT_EQ(result.quad, DocumentQuad{});
        }
    }
    // Bytes that are no image must not throw here: the result is the same as for a photo without a
    // page, with zero confidence.
    const QuadDetectionResult garbage = detectDocumentQuad(QByteArray("not an image at all"));
    EXPECT_FALSE(garbage.detected);
    EXPECT_EQ(garbage.confidence, 0.0);
    EXPECT_EQ(garbage.quad, DocumentQuad{});
}

TEST(ScanPageDetection, ContourScoresKeepTheFirstOfEqualOnes)
{
    // The rectangle measures 800 × 600 in an image 1000 wide and 800 high. Its share is 480000 /
    // 800000 = 0.6, which gives a score of 0.544 + 0.32 = 0.864. The small square covers about
    // 0.3% and is too small to score.
    const std::vector<cv::Point> rectangle{{100, 100}, {900, 100}, {900, 700}, {100, 700}};
    const std::vector<cv::Point> small{{10, 10}, {60, 10}, {60, 60}, {10, 60}};
    // Height is passed before width. Swapped arguments would keep the area share the same, but the
    // corner checks below would fail.
    const QuadCandidate best = scoreContourQuads({small, rectangle, rectangle}, 800, 1000);
    ASSERT_TRUE(best.quad.has_value());
    // Area 0.6 of the image, right angles everywhere.
    EXPECT_NEAR(best.score, 0.68 * 0.6 / 0.75 + 0.32, 1e-9);
    // x is divided by the width, 100 / 1000.
    EXPECT_NEAR(best.quad->topLeft.x, 0.1, 1e-9);
    // Padded by 30 px: the margin comes off before normalising.
    const std::vector<cv::Point> padded{{130, 130}, {930, 130}, {930, 730}, {130, 730}};
    // The margin of 30 is taken off first: 130 - 30 = 100, and 100 / 800 = 0.125. Dividing first
    // would give 0.1625.
    EXPECT_NEAR(scoreContourQuads({padded}, 800, 1000, 30).quad->topLeft.y, 0.125, 1e-9);
    EXPECT_FALSE(scoreContourQuads({small}, 800, 1000).quad.has_value());
    // This contour covers 99.8% of the image. The default upper limit refuses it as the frame of
    // the photo itself, and a limit of 1.0 as last argument lets it through.
    const std::vector<cv::Point> whole{{0, 0}, {999, 0}, {999, 799}, {0, 799}};
    EXPECT_FALSE(scoreContourQuads({whole}, 800, 1000).quad.has_value());
    EXPECT_TRUE(scoreContourQuads({whole}, 800, 1000, 0, 1.0).quad.has_value()) << "the colour searches allow the whole frame";

    // 11% of a 1000 × 1000 image is never scored, 12% is.
    EXPECT_FALSE(scoreContourQuads({{{100, 100}, {375, 100}, {375, 500}, {100, 500}}}, 1000, 1000).quad.has_value());
    // The sides are 300 × 400, so 120000 of 1000000 pixels; the contour before has 275 × 400 =
    // 110000. The lower limit lies between the two.
    EXPECT_TRUE(scoreContourQuads({{{100, 100}, {400, 100}, {400, 500}, {100, 500}}}, 1000, 1000).quad.has_value());
    // A contour of 48% of a 100 × 100 image found in the 30 px padding of its mask: clamped to the
    // image its quad is flat and is ignored.
    EXPECT_FALSE(scoreContourQuads({{{0, 0}, {160, 0}, {160, 30}, {0, 30}}}, 100, 100, 30).quad.has_value());
}

// Each test gets a fresh fixture. Members are built in the order declared and destroyed in
// reverse, so the messenger and registrar exist before the plugin is given them, and the messenger
// outlives the registrar. A session made in a test is a local there and is gone before the folder
// and messenger it uses.
class ScanSessionTest : public ::testing::Test {
protected:
    // Only the folder name comes from the shared helper. The import test compares this path with
    // where the page files really land.
    QString scanRoot() const { return QDir(m_temp.path()).filePath(privateTemporaryFolderName("quorvane_cmr_crop")); }

    // Every call builds a new store and notifier on the same temporary folder. The caller owns the
    // notifier and can destroy it early to check what is cleaned up.
    std::unique_ptr<CmrScanNotifier> session()
    {
        return std::make_unique<CmrScanNotifier>(
            std::make_shared<ScanImageStore>(m_temp.path(), heicConverterOverChannel(&m_messenger.appSide())));
    }

    // A photo file in the test's folder.
    QString picked(const QString& name, const QByteArray& bytes) const { return m_temp.write("in/" + name, bytes); }

    // Always PNG bytes, whatever name they are later saved under, which is how a test gets a file
    // whose content does not match its extension.
    QByteArray sheet(int width = 600, int height = 800) const
    {
        return encoded(sheetPhoto(width, height, QColor(90, 60, 35), kStraightSheet));
    }

    TempDir m_temp;
    // The HEIC conversion plugin on the host's side of the messenger, as the host registers it.
    InProcessMessenger m_messenger;
    QObject m_registrar;
    morvelix::MorvelixPlugin* m_plugin = new morvelix::MorvelixPlugin(m_messenger.hostSide(), &m_registrar);
};

TEST_F(ScanSessionTest, ImportsGiveDetectedPagesAndErrorPagesInOrder)
{
    auto notifier = session();
    // One usable photo comes first, then files that fail for different reasons. photo.jpg holds
    // PNG bytes, broken.png has a valid signature and nothing to decode, and big.jpg is one byte
    // over the limit. A failure must not stop the files after it.
    const QStringList files{
        picked("front.PNG", sheet()),
        picked("photo.jpg", sheet()),
        picked("scan.gif", QByteArray("GIF89a")),
        picked("big.jpg", QByteArray(kScanPhotoMaxBytes + 1, '\xFF')),
        picked("broken.png", QByteArray::fromHex("89504E470D0A1A0A0000")),
        // Exactly the limit passes the size check; its content then does not decode.
        picked("limit.jpg", QByteArray(kScanPhotoMaxBytes, '\xFF')),
    };
    runTask(notifier->importFiles(files));
    const CmrScanState& state = notifier->state();
    ASSERT_EQ(state.pages.size(), 6);
    EXPECT_FALSE(state.importing);
    // After the first import the first page is selected.
    EXPECT_EQ(state.selectedPageId, state.pages[0].id);
    const ScanPage& first = state.pages[0];
    EXPECT_EQ(first.name, "front.PNG");
    EXPECT_EQ(first.error, std::nullopt);
    EXPECT_FALSE(first.edgesUncertain);
    EXPECT_EQ(first.quad, first.detectedQuad);
    EXPECT_EQ(QSize(first.width, first.height), QSize(600, 800));
    EXPECT_TRUE(QFileInfo(first.pngPath).isFile());
    EXPECT_EQ(state.pages[1].error, CmrCropErrorCode::corruptImage);
    // The extension decides this one: a real GIF is reported as unsupported, not as damaged.
    EXPECT_EQ(state.pages[2].error, CmrCropErrorCode::unsupportedFormat);
    // The size check answers before the content is looked at; the same filler bytes at exactly the
    // limit give corruptImage instead.
    EXPECT_EQ(state.pages[3].error, CmrCropErrorCode::fileTooLarge);
    EXPECT_EQ(state.pages[4].error, CmrCropErrorCode::corruptImage);
    EXPECT_EQ(state.pages[5].error, CmrCropErrorCode::corruptImage);
    EXPECT_EQ(state.errorPageCount(), 5);

    // The scan's files lie in its own owner-only folder, which goes with the session.
    const QString folder = QFileInfo(first.pngPath).absolutePath();
    EXPECT_EQ(QFileInfo(folder).absolutePath(), scanRoot());
    EXPECT_EQ(QFileInfo(folder).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::ExeOther), 0);
    EXPECT_EQ(QFileInfo(scanRoot()).permissions() & (QFileDevice::ReadOther | QFileDevice::ExeOther), 0);
    // This resets the pointer and so destroys the notifier; it is not the notifier's own reset
    // method, which another test covers.
    notifier.reset();
    EXPECT_FALSE(QFileInfo::exists(folder));
}

#ifdef Q_OS_UNIX
// A scan folder someone else made first under the shared temporary folder is never written into:
// the photo is an error page, and nothing of it lands there.
TEST_F(ScanSessionTest, AScanFolderThatIsNotTheUsersOwnIsRefused)
{
    // Giving a folder to another user needs root, so that case can be set up only when the tests
    // run as root.
    const bool root = ::geteuid() == 0;
    struct Case {
        const char* name;
        std::function<bool(const QString& path)> plant;
    };
    // mkdir applies the umask to its mode, so chmod is needed to open the folder to everyone for
    // certain. Each function reports whether its folder is really in place.
    const Case cases[] = {
        {"open to every local user", [](const QString& path) { return ::mkdir(QFile::encodeName(path).constData(), 0700) == 0
                                                                     && ::chmod(QFile::encodeName(path).constData(), 0777) == 0; }},
        {"a link to another folder", [this](const QString& path) {
             // Runs once for each planted path. mkpath also succeeds when the folder already
             // exists, so both links can point to the same target.
             return QDir().mkpath(m_temp.filePath("elsewhere")) && QFile::link(m_temp.filePath("elsewhere"), path);
         }},
        {"another user's folder", [root](const QString& path) {
             return root && ::mkdir(QFile::encodeName(path).constData(), 0700) == 0
                 && ::chown(QFile::encodeName(path).constData(), 65534, 65534) == 0;
         }},
    };
    // The user's folder and the one name every user once shared.
    const QStringList planted{scanRoot(), QDir(m_temp.path()).filePath("quorvane_cmr_crop")};
    for (const Case& c : cases) {
        bool plantedAll = true;
        for (const QString& path : planted) {
            // Clears what the previous case left: the first call removes a real folder, the second
            // a link. Otherwise mkdir or link would fail on the existing name.
            QDir(path).removeRecursively();
            QFile::remove(path);
            // The call stands before the && so that it runs for every path, even after an earlier
            // one failed.
            plantedAll = c.plant(path) && plantedAll;
        }
        // A case that could not be set up is skipped, as a check without the planted folder would
        // prove nothing.
        if (!plantedAll)
            continue;
        // The session is made after planting, so it meets the folder already in place.
        auto notifier = session();
        runTask(notifier->importFiles({picked("front.png", sheet())}));
        ASSERT_EQ(notifier->state().pages.size(), 1) << c.name;
        EXPECT_EQ(notifier->state().pages[0].error, CmrCropErrorCode::corruptImage) << c.name;
        // Hidden entries are listed as well, so a temporary file with a leading dot would be
        // noticed too.
        for (const QString& path : planted)
            EXPECT_TRUE(QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty()) << c.name;
        // For the link case the target is checked on its own, since anything written through the
        // link would land here.
        EXPECT_TRUE(QDir(m_temp.filePath("elsewhere")).isEmpty()) << c.name;
    }
}
#endif

TEST_F(ScanSessionTest, FilesChosenByPathAndHeicPhotos)
{
    const QString png = m_temp.write("chosen/note.png", sheet());
    const QString pdf = m_temp.write("chosen/scan.pdf", "%PDF-1.4");
    // A HEIC photo made here with libheif's encoder.
    const QString source = m_temp.write("chosen/source.png", sheet(640, 480));
    const QString heic = m_temp.filePath("chosen/photo.heic");
    QProcess encoder;
    encoder.start("heif-enc", {"-q", "80", "-o", heic, source});
    // Gives up after 60 seconds, and also fails when heif-enc cannot be started at all.
    ASSERT_TRUE(encoder.waitForFinished(60000));
    ASSERT_EQ(encoder.exitCode(), 0) << encoder.readAllStandardError().toStdString();
    // JPEG bytes under a HEIC name. They fail the content check and give corruptImage, while a
    // file that looks like HEIC but cannot be converted gives heicUnavailable.
    const QString fakeHeic = m_temp.write("chosen/fake.heic", encoded(QImage(10, 10, QImage::Format_RGB32), "jpg"));

    auto notifier = session();
    // Five paths give five pages in the same order; even the path that does not exist gets an
    // error page.
    runTask(notifier->importFiles({png, pdf, heic, fakeHeic, m_temp.filePath("chosen/missing.jpg")}));
    const auto& pages = notifier->state().pages;
    ASSERT_EQ(pages.size(), 5);
    EXPECT_EQ(pages[0].error, std::nullopt);
    EXPECT_EQ(pages[1].error, CmrCropErrorCode::unsupportedFormat);
    EXPECT_EQ(pages[2].error, std::nullopt);
    EXPECT_EQ(QSize(pages[2].width, pages[2].height), QSize(640, 480));
    EXPECT_FALSE(pages[2].edgesUncertain);
    EXPECT_EQ(pages[3].error, CmrCropErrorCode::corruptImage);
    EXPECT_EQ(pages[4].error, CmrCropErrorCode::corruptImage);

    // A HEIC file that libheif cannot read.
    const QString broken = m_temp.write("chosen/broken.heic", QByteArray("\0\0\0\x18" "ftypheic\0\0\0\0mif1heic", 24));
    runTask(notifier->importFiles({broken}));
    EXPECT_EQ(notifier->state().pages.last().error, CmrCropErrorCode::heicUnavailable);
}

TEST_F(ScanSessionTest, ConfirmRemoveReorderAndReadiness)
{
    auto notifier = session();
    runTask(notifier->importFiles({picked("1.png", sheet()), picked("2.png", sheet()), picked("3.png", sheet())}));
    // Gives the page names in their current order, which makes the expected orders below readable.
    const auto ids = [&notifier] {
        QStringList out;
        for (const ScanPage& p : notifier->state().pages)
            out << p.name;
        return out;
    };
    // Ids are kept as copies because the pages change position and disappear during the test.
    const QString id1 = notifier->state().pages[0].id;
    const QString id2 = notifier->state().pages[1].id;
    const QString id3 = notifier->state().pages[2].id;
    EXPECT_FALSE(notifier->state().canBuildPdf());
    EXPECT_EQ(notifier->state().pagesToReviewCount(), 3);

    // Confirming also moves the selection to the next page not yet reviewed, here from the first
    // to the second.
    notifier->confirmSelectedPage();
    EXPECT_EQ(notifier->selectedPage()->id, id2);
    notifier->selectPage(id3);
    notifier->confirmSelectedPage();
    // The search wraps around to the page still unreviewed.
    EXPECT_EQ(notifier->selectedPage()->id, id2);
    // No unreviewed page is left after this, so the selection stays where it is.
    notifier->confirmSelectedPage();
    EXPECT_EQ(notifier->selectedPage()->id, id2);
    EXPECT_TRUE(notifier->state().canBuildPdf());

    // A bow-tie cannot be confirmed, and changing corners unreviews the page.
    notifier->updateSelectedQuad({{0.1, 0.1}, {0.9, 0.1}, {0.1, 0.9}, {0.9, 0.9}});
    EXPECT_TRUE(notifier->selectedPage()->edgesUncertain);
    // The request has no effect on crossed edges: the page stays unreviewed and keeps the PDF from
    // being built.
    notifier->confirmSelectedPage();
    EXPECT_FALSE(notifier->selectedPage()->reviewed);
    EXPECT_FALSE(notifier->state().canBuildPdf());
    // Coordinates outside the image are pulled to its border, so (-0.2, 1.3) becomes (0, 1).
    notifier->updateSelectedQuad({{-0.2, 1.3}, {0.9, 0.1}, {0.9, 0.9}, {0.1, 0.9}});
    EXPECT_EQ(notifier->selectedPage()->quad.topLeft, (NormalizedPoint{0, 1}));
    notifier->resetSelectedCrop();
    EXPECT_EQ(notifier->selectedPage()->quad, DocumentQuad{});
    EXPECT_TRUE(notifier->selectedPage()->edgesUncertain);
    // Uncertain edges do not prevent confirming; the default quad is a valid crop. The other two
    // pages were still reviewed, so the PDF can be built again at once.
    notifier->confirmSelectedPage();
    EXPECT_TRUE(notifier->state().canBuildPdf());

    // Index 3 does not exist among three pages, so nothing moves.
    notifier->reorderPages(3, 0);
    EXPECT_EQ(ids(), (QStringList{"1.png", "2.png", "3.png"}));
    // A target past the end means the last place, in contrast to a source past the end.
    notifier->reorderPages(0, 10);
    EXPECT_EQ(ids(), (QStringList{"2.png", "3.png", "1.png"}));
    // Moves 1.png from the end back to the front and restores the order 1, 2, 3 for the removals.
    notifier->reorderPages(2, 0);

    notifier->selectPage(id3);
    // When the selected last page goes, the selection falls back to the page before it.
    notifier->removePage(id3);
    EXPECT_EQ(notifier->selectedPage()->id, id2);
    notifier->removePage("unknown");
    EXPECT_EQ(notifier->state().pages.size(), 2);
    notifier->removePage(id2);
    notifier->removePage(id1);
    // With no pages left nothing is selected, and an empty scan cannot be built even though no
    // page waits for review.
    EXPECT_FALSE(notifier->state().selectedPageId.has_value());
    EXPECT_FALSE(notifier->state().canBuildPdf());
}

TEST_F(ScanSessionTest, RotationAndDetectingAgain)
{
    auto notifier = session();
    runTask(notifier->importFiles({picked("tall.png", sheet(600, 800))}));
    // Taken as a copy, so it still holds the original corners after the page has been turned.
    const ScanPage before = *notifier->selectedPage();
    notifier->confirmSelectedPage();
    runTask(notifier->rotateSelectedPage(true));
    ScanPage turned = *notifier->selectedPage();
    EXPECT_EQ(QSize(turned.width, turned.height), QSize(800, 600));
    // Both sides are under the preview limit, so the preview has the same size as the page and
    // must be turned with it.
    EXPECT_EQ(fromPng(turned.previewPng).size(), QSize(800, 600));
    EXPECT_EQ(turned.rotationQuarterTurns, 1);
    EXPECT_FALSE(turned.reviewed);
    EXPECT_FALSE(turned.busy);
    // Together with the first turn this makes four, and the count returns to 0 rather than
    // reaching 4.
    for (int i = 0; i < 3; ++i)
        runTask(notifier->rotateSelectedPage(true));
    turned = *notifier->selectedPage();
    EXPECT_EQ(turned.rotationQuarterTurns, 0);
    EXPECT_EQ(QSize(turned.width, turned.height), QSize(600, 800));
    // Each turn must move the corners and also rename them, so that top left is top left again
    // after a full circle. The bound leaves room only for rounding.
    EXPECT_LT(cornerDistance(turned.quad, {QPointF(before.quad.topLeft.x, before.quad.topLeft.y),
        QPointF(before.quad.topRight.x, before.quad.topRight.y), QPointF(before.quad.bottomRight.x, before.quad.bottomRight.y),
        QPointF(before.quad.bottomLeft.x, before.quad.bottomLeft.y)}), 1e-9);
    // One turn to the left from 0 is stored as 3, so the count stays between 0 and 3.
    runTask(notifier->rotateSelectedPage(false));
    EXPECT_EQ(notifier->selectedPage()->rotationQuarterTurns, 3);

    // Puts the default quad back first, so the corners found below can only come from the new
    // search.
    notifier->resetSelectedCrop();
    runTask(notifier->detectSelectedPageAgain());
    const ScanPage again = *notifier->selectedPage();
    EXPECT_FALSE(again.edgesUncertain);
    EXPECT_EQ(again.quad, again.detectedQuad);
    EXPECT_NE(again.quad, DocumentQuad{});
}

TEST_F(ScanSessionTest, ThePdfHasOneA4PagePerScanPageAndIsSavedWhereChosen)
{
    auto notifier = session();
    runTask(notifier->importFiles({picked("1.png", sheet()), picked("2.png", sheet(900, 600))}));
    // Nothing is built while a page is unreviewed.
    EXPECT_FALSE(notifier->buildPdf("CMR.pdf").has_value());
    notifier->confirmSelectedPage();
    // The second call confirms the second page. No page is left to move on to, so the rotation
    // below acts on that one.
    notifier->confirmSelectedPage();
    // The second page is turned before it is cut: its full-size PNG is landscape.
    runTask(notifier->rotateSelectedPage(true));
    // Turning a page withdraws its review, so it has to be confirmed again before the PDF can be
    // built.
    notifier->confirmSelectedPage();
    const std::optional<PickedAttachmentFile> file = notifier->buildPdf("CMR.pdf");
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(file->name, "CMR.pdf");
    const QString built = m_temp.write("out/built.pdf", file->content);
    QPdfDocument document;
    ASSERT_EQ(document.load(built), QPdfDocument::Error::None);
    ASSERT_EQ(document.pageCount(), 2);
    // Every page is upright A4 whatever the shape of its scan: 210 mm / 25.4 × 72 = 595.2756
    // points wide and 297 mm, or 841.8898 points, high.
    for (int i = 0; i < 2; ++i) {
        // The PDF writer stores the page box in whole points.
        EXPECT_NEAR(document.pagePointSize(i).width(), 595.2756, 0.5);
        EXPECT_NEAR(document.pagePointSize(i).height(), 841.8898, 0.5);
    }

    const QString chosen = m_temp.filePath("out/Saved scan");
    // The chooser is a coroutine that reads its captured path from the lambda object, so that
    // object has to live until the task has finished. Running the task within the same statement
    // ensures this.
    runTask(notifier->saveScanPdf([chosen]() -> QCoro::Task<std::optional<QString>> { co_return chosen; }));
    EXPECT_EQ(notifier->state().savedPdfPath, chosen + ".pdf");
    EXPECT_TRUE(QFileInfo(chosen + ".pdf").size() > 0);
    EXPECT_FALSE(notifier->state().buildingPdf);
    // Selecting keeps the saved path; a change of a page clears it.
    notifier->selectPage(notifier->state().pages[0].id);
    EXPECT_TRUE(notifier->state().savedPdfPath.has_value());
    notifier->resetSelectedCrop();
    EXPECT_FALSE(notifier->state().savedPdfPath.has_value());

    // An empty answer means no place was chosen, and no saved path is recorded.
    runTask(notifier->saveScanPdf([]() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; }));
    EXPECT_FALSE(notifier->state().savedPdfPath.has_value());

    // The save itself: ".pdf" added only when missing, in any case; a folder that is not there fails.
    const struct {
        const char* chosen;
        const char* saved;
    } names[] = {{"out/report.PDF", "out/report.PDF"}, {"out/report", "out/report.pdf"}};
    // The text "%PDF-1.4 scan" has 13 bytes, so the size shows that exactly the given content was
    // written under the expected name.
    for (const auto& name : names) {
        const QString path = m_temp.filePath(name.chosen);
        const std::optional<QString> saved = runTask(saveScanPdfAs("%PDF-1.4 scan", [path]() -> QCoro::Task<std::optional<QString>> { co_return path; }));
        EXPECT_EQ(saved, m_temp.filePath(name.saved));
        EXPECT_EQ(QFileInfo(m_temp.filePath(name.saved)).size(), 13);
    }
    const QString missing = m_temp.filePath("no-such-folder/report");
    EXPECT_THROW(runTask(saveScanPdfAs("%PDF", [missing]() -> QCoro::Task<std::optional<QString>> { co_return missing; })), StateError);

    // The folder has to be read before the reset, which empties the page list.
    const QString folder = QFileInfo(notifier->state().pages[0].pngPath).absolutePath();
    // The notifier's own method: the object stays usable, but its pages and their folder are gone.
    notifier->reset();
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_TRUE(notifier->state().pages.isEmpty());
}
