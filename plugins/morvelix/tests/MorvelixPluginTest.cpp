// The HEIC conversion plugin over its channel, as the host registers it: the argument rules, the
// order of the answers behind a slow job, its end with jobs still queued, both methods' results and
// failures, and the PNG it writes (colour type, filters, colour profile and Exif block).

#include "MorvelixPlugin.h"
#include "core/runtime/ChannelErrors.h"
#include "core/runtime/InProcessMessenger.h"
#include "core/runtime/MethodChannel.h"
#include "testing/RunTask.h"
#include "testing/TempDir.h"
#include "testing/ExpectedWarnings.h"

#include <QDir>
#include <QFile>
#include <QColorSpace>
#include <QCoreApplication>
#include <QImage>

#include <gtest/gtest.h>
#include <libheif/heif.h>
#include <zlib.h>

#include <map>
#include <stdexcept>

using namespace quorvane;
using quorvane::testing::runTask;
using quorvane::testing::TempDir;

namespace {

// Filled by position in the tests, so the order of the fields matters: {64, 48, true} is a 64 by
// 48 picture with alpha and everything else at its default.
struct HeicPicture {
    int width = 64;
    int height = 48;
    bool alpha = false;
    std::vector<std::uint8_t> exif;
    std::vector<std::uint8_t> icc;
    bool nclx = false;
    // How the camera was turned: the container's rotation, applied when decoding.
    heif_orientation orientation = heif_orientation_normal;
};

// A HEIC file made with libheif's own encoder: a colour gradient, optionally with alpha, an Exif
// block and a colour profile.
void writeHeic(const QString& path, const HeicPicture& picture)
{
    heif_context* context = heif_context_alloc();
    heif_image* image = nullptr;
    const heif_chroma chroma = picture.alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB;
    heif_image_create(picture.width, picture.height, heif_colorspace_RGB, chroma, &image);
    heif_image_add_plane(image, heif_channel_interleaved, picture.width, picture.height, 8);
    int stride = 0;
    std::uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    const int channels = picture.alpha ? 4 : 3;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            // Rows lie `stride` bytes apart, which may be more than width times channels.
            std::uint8_t* p = plane + y * stride + x * channels;
            // Red on the left third, as the camera saw it.
            p[0] = x < picture.width / 3 ? 255 : std::uint8_t(x * 128 / picture.width);
            // Green grows from top to bottom: row 24 of 48 gets 24 * 255 / 48 = 127.
            p[1] = std::uint8_t(y * 255 / picture.height);
            p[2] = 128;
            // The left half is opaque and the right half partly transparent, so the alpha channel
            // carries real content.
            if (picture.alpha)
                p[3] = std::uint8_t(x < picture.width / 2 ? 255 : 80);
        }
    }
    if (!picture.icc.empty())
        heif_image_set_raw_color_profile(image, "prof", picture.icc.data(), picture.icc.size());
    if (picture.nclx) {
        heif_color_profile_nclx* nclx = heif_nclx_color_profile_alloc();
        heif_image_set_nclx_color_profile(image, nclx);
        heif_nclx_color_profile_free(nclx);
    }
    heif_encoder* encoder = nullptr;
    // libheif can be built without an HEVC encoder. The exception then fails the test here, with
    // the reason, and not later at a missing file.
    if (heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder).code != heif_error_Ok)
        throw std::runtime_error("no HEVC encoder");
    heif_encoder_set_lossy_quality(encoder, 90);
    heif_image_handle* handle = nullptr;
    heif_encoding_options* options = heif_encoding_options_alloc();
    options->image_orientation = picture.orientation;
    heif_context_encode_image(context, image, encoder, options, &handle);
    heif_encoding_options_free(options);
    // The block is attached to the encoded image's handle, so this has to come after the encoding
    // and before the file is written.
    if (!picture.exif.empty())
        heif_context_add_exif_metadata(context, handle, picture.exif.data(), int(picture.exif.size()));
    heif_context_write_to_file(context, path.toLocal8Bit().constData());
    heif_image_handle_release(handle);
    heif_encoder_release(encoder);
    heif_image_release(image);
    heif_context_free(context);
}

// The chunks of a PNG by type (the last of each type).
std::map<std::string, QByteArray> pngChunks(const QByteArray& png)
{
    std::map<std::string, QByteArray> chunks;
    // Skips the 8-byte PNG signature.
    qsizetype at = 8;
    QByteArray idat;
    // A chunk is a 4-byte length, a 4-byte type, the data and a 4-byte checksum, so 12 bytes is
    // the smallest one.
    while (at + 12 <= png.size()) {
        const auto* p = reinterpret_cast<const unsigned char*>(png.constData() + at);
        const qsizetype length = (qsizetype(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
        const std::string type(png.constData() + at + 4, 4);
        const QByteArray data = png.mid(at + 8, length);
        // The IDAT chunks are pieces of one zlib stream and only inflate when joined in file
        // order.
        if (type == "IDAT")
            idat += data;
        else
            chunks[type] = data;
        // IHDR has 13 bytes of data, so the step from 8 goes to 8 + 12 + 13 = 33.
        at += 12 + length;
    }
    chunks["IDAT"] = idat;
    return chunks;
}

// The filter type byte at the start of each row of the PNG's pixels.
std::vector<int> rowFilters(const QByteArray& png)
{
    const auto chunks = pngChunks(png);
    const QByteArray& header = chunks.at("IHDR");
    const auto* h = reinterpret_cast<const unsigned char*>(header.constData());
    // IHDR holds the width in bytes 0 to 3, the height in 4 to 7, the bit depth in 8 and the
    // colour type in 9, all numbers big-endian.
    const int width = (h[0] << 24) | (h[1] << 16) | (h[2] << 8) | h[3];
    const int height = (h[4] << 24) | (h[5] << 16) | (h[6] << 8) | h[7];
    // Colour type 6 is RGBA; anything else is counted as RGB, the other type the plugin writes.
    const int channels = h[9] == 6 ? 4 : 3;
    // Every row starts with its filter byte, so a 64 pixel wide RGB row inflates to 1 + 64 * 3 =
    // 193 bytes. This holds for 8-bit, non-interlaced pictures, as EncodePng makes them.
    const qsizetype rowBytes = 1 + qsizetype(width) * channels;
    QByteArray raw(rowBytes * height, '\0');
    uLongf size = uLongf(raw.size());
    const QByteArray& idat = chunks.at("IDAT");
    // The buffer has the exact size of the whole picture; a stream that inflates to more makes
    // uncompress fail, and the test with it.
    if (uncompress(reinterpret_cast<Bytef*>(raw.data()), &size, reinterpret_cast<const Bytef*>(idat.constData()), uLong(idat.size())) != Z_OK)
        throw std::runtime_error("IDAT does not inflate");
    std::vector<int> filters;
    for (int y = 0; y < height; ++y)
        filters.push_back(static_cast<unsigned char>(raw[y * rowBytes]));
    return filters;
}

int colourType(const QByteArray& png)
{
    // Byte 9 of IHDR: 2 for RGB, 6 for RGBA.
    return static_cast<unsigned char>(pngChunks(png).at("IHDR")[9]);
}

// A big-endian Exif block as the container keeps it: offset 6, "Exif\0\0", then the TIFF
// structure with IFD0 holding `ifd0` entries (tag, type, value) and, when given, an Exif IFD.
std::vector<std::uint8_t> exifBlock(const std::vector<std::array<std::uint32_t, 3>>& ifd0,
    const std::vector<std::array<std::uint32_t, 3>>& exifIfd = {})
{
    std::vector<std::uint8_t> b{0, 0, 0, 6, 'E', 'x', 'i', 'f', 0, 0};
    // The casts keep the low 16 bits, so 70000 (0x11170) is written as 0x1170, which is 4464.
    const auto put16 = [&b](std::uint32_t v) { b.push_back(std::uint8_t(v >> 8)); b.push_back(std::uint8_t(v)); };
    const auto put32 = [&b, &put16](std::uint32_t v) { put16(v >> 16); put16(v & 0xFFFF); };
    // An entry takes 12 bytes: tag, type, a count of 1 and a 4-byte value field. A SHORT fills the
    // first two bytes of that field and is padded with two zeros.
    const auto entry = [&](const std::array<std::uint32_t, 3>& e) {
        put16(e[0]);
        put16(e[1]);
        put32(1);
        if (e[1] == 3) {
            put16(e[2]);
            put16(0);
        } else {
            put32(e[2]);
        }
    };
    b.insert(b.end(), {'M', 'M', 0, 0x2A});
    // IFD0 follows the 8-byte TIFF header directly. In the whole block that is index 10 + 8 = 18.
    put32(8);
    // Counted from the TIFF start: header 8, entry count 2, 12 for each entry, next-IFD offset 4.
    // Three entries and the pointer give 8 + 2 + 48 + 4 = 62.
    const std::uint32_t exifOffset = 8 + 2 + 12 * std::uint32_t(ifd0.size() + (exifIfd.empty() ? 0 : 1)) + 4;
    put16(std::uint32_t(ifd0.size() + (exifIfd.empty() ? 0 : 1)));
    for (const auto& e : ifd0)
        entry(e);
    if (!exifIfd.empty())
        entry({0x8769, 4, exifOffset});
    // A next-IFD offset of 0 ends the chain of IFDs.
    put32(0);
    if (!exifIfd.empty()) {
        put16(std::uint32_t(exifIfd.size()));
        for (const auto& e : exifIfd)
            entry(e);
        put32(0);
    }
    return b;
}

// The value of `tag` in the IFD at `ifd` (from the TIFF start) of a big-endian TIFF structure.
std::uint32_t tiffValue(const QByteArray& tiff, std::uint32_t ifd, std::uint16_t tag)
{
    const auto* t = reinterpret_cast<const unsigned char*>(tiff.constData());
    const int count = (t[ifd] << 8) | t[ifd + 1];
    for (int i = 0; i < count; ++i) {
        const unsigned char* e = t + ifd + 2 + 12 * i;
        if (((e[0] << 8) | e[1]) != tag)
            continue;
        const int type = (e[2] << 8) | e[3];
        // Takes the value from bytes 8 and 9 for a SHORT and from 8 to 11 for any other type, as
        // exifBlock lays them out.
        return type == 3 ? std::uint32_t((e[8] << 8) | e[9]) : (std::uint32_t(e[8]) << 24) | (e[9] << 16) | (e[10] << 8) | e[11];
    }
    // No test expects this number, so a missing tag makes the comparison fail.
    return 0xFFFFFFFF;
}

// Joins a real plugin on the messenger's host side to a channel on its app side, so calls go
// through the channel layer both ways. Every test starts with a new plugin and an empty folder.
class MorvelixPluginTest : public ::testing::Test {
protected:
    // Builds the argument map with inputPath first; `extra` adds the optional keys or outputPath.
    ChannelValue arguments(const QString& input, std::vector<std::pair<const char*, ChannelValue>> extra = {})
    {
        ChannelValue::Map map{{ChannelValue("inputPath"), ChannelValue(input)}};
        for (auto& [key, value] : extra)
            map.emplace_back(ChannelValue(key), value);
        return ChannelValue(map);
    }

    // A call that fails throws here, so this is for calls expected to succeed.
    QByteArray toBytes(ChannelValue args) { return runTask(channel.invokeMethod("convertToBytes", std::move(args))).get<QByteArray>(); }

    // The error code and message of a call that fails.
    std::pair<QString, QString> failure(const QString& method, ChannelValue args)
    {
        try {
            runTask(channel.invokeMethod(method, std::move(args)));
        } catch (const PlatformError& e) {
            return {e.code(), e.message().value_or(QString())};
        }
        // The call has succeeded. The empty pair equals none of the expected errors, so the
        // comparison still fails.
        return {};
    }

    TempDir temp;
    InProcessMessenger messenger;
    QObject registrar;
    // A child of `registrar`, which deletes it. Members are destroyed in reverse order: the
    // channel first, then the registrar with the plugin, while the messenger it was made with
    // still exists.
    morvelix::MorvelixPlugin* plugin = new morvelix::MorvelixPlugin(messenger.hostSide(), &registrar);
    MethodChannel channel{QStringLiteral("morvelix"), messenger.appSide()};
};

TEST_F(MorvelixPluginTest, ArgumentsAreCheckedAtOnceAndTheLevelsFollowTheirRules)
{
    const QString heic = temp.filePath("g.heic");
    // A real, convertible file, so that the errors below can come only from the other arguments.
    writeHeic(heic, {});
    const ChannelValue::Map noOutput{{ChannelValue("inputPath"), ChannelValue(heic)}};
    const ChannelValue::Map numericOutput{{ChannelValue("inputPath"), ChannelValue(heic)}, {ChannelValue("outputPath"), ChannelValue(std::int32_t(5))}};
    const std::pair<QString, QString> convertRequired{"invalid_arguments", "inputPath and outputPath are required"};
    EXPECT_EQ(failure("convert", ChannelValue(ChannelValue::List{ChannelValue(heic)})), convertRequired) << "not a map";
    EXPECT_EQ(failure("convert", ChannelValue(noOutput)), convertRequired);
    EXPECT_EQ(failure("convert", ChannelValue(numericOutput)), convertRequired);
    EXPECT_EQ(failure("convertToBytes", ChannelValue(ChannelValue::Map{})), (std::pair<QString, QString>{"invalid_arguments", "inputPath is required"}));
    // Method names are compared exactly, so a different case is an unknown method.
    for (const char* method : {"Convert", "convertbytes", "decode"})
        EXPECT_THROW(runTask(channel.invokeMethod(method, arguments(heic))), MethodNotImplementedError) << method;

    // Level 0 writes the rows unfiltered; a level that is no 32-bit integer leaves 6.
    struct Case {
        const char* name;
        ChannelValue level;
        bool unfiltered;
    };
    const Case cases[] = {
        {"0", ChannelValue(std::int32_t(0)), true},
        {"-3 becomes 0", ChannelValue(std::int32_t(-3)), true},
        {"12 becomes 9", ChannelValue(std::int32_t(12)), false},
        {"the text 5", ChannelValue("5"), false},
        {"5.0", ChannelValue(5.0), false},
        {"a 64-bit 0", ChannelValue(std::int64_t(0)), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The level itself is not visible in the answer, so the test reads the filter bytes. Level
        // 0 turns filtering off and every row must show 0; at the other levels libpng is expected
        // to pick a filter for at least one row of the gradient.
        const std::vector<int> filters = rowFilters(toBytes(arguments(heic, {{"compressionLevel", c.level}})));
        const bool none = std::all_of(filters.begin(), filters.end(), [](int f) { return f == 0; });
        EXPECT_EQ(none, c.unfiltered);
    }
}

TEST_F(MorvelixPluginTest, AnswersKeepTheOrderOfTheCallsBehindASlowFirstJob)
{
    const QString big = temp.filePath("big.heic");
    const QString small = temp.filePath("small.heic");
    // This picture has 2500 times the pixels of the small one. If the jobs ran side by side, the
    // small ones would be ready first.
    writeHeic(big, {1600, 1200});
    writeHeic(small, {32, 24});
    std::vector<int> answered;
    // `path` is a parameter by value, so the coroutine keeps its own copy across the co_await. The
    // captures live in the lambda object, which therefore has to outlive the three tasks.
    const auto call = [&](QString path, int number) -> QCoro::Task<void> {
        QCoro::Task<ChannelValue> calling = channel.invokeMethod("convertToBytes", arguments(path));
        co_await calling;
        answered.push_back(number);
    };
    QCoro::Task<void> first = call(big, 1);
    QCoro::Task<void> second = call(small, 2);
    QCoro::Task<void> third = call(small, 3);
    // A QCoro task starts running when it is created, so the three calls are already made, in
    // order. Waiting for the last one first shows that the recorded order comes from the answers
    // and not from the waiting.
    runTask(std::move(third));
    runTask(std::move(second));
    runTask(std::move(first));
    EXPECT_EQ(answered, (std::vector<int>{1, 2, 3}));
}

TEST_F(MorvelixPluginTest, TheEndOfThePluginRunsTheQueuedJobsWithoutAnsweringThem)
{
    // The failures it drives are logged where they are handled.
    const quorvane::testing::ExpectedWarning expectedWarning(QStringLiteral("Method convert on channel morvelix was left unanswered"));
    const QString big = temp.filePath("big.heic");
    // Large enough that the conversion is expected to last beyond the delete below.
    writeHeic(big, {1600, 1200});
    const QString out1 = temp.filePath("out1.png");
    const QString out2 = temp.filePath("out2.png");
    const auto convert = [&](const QString& out) {
        return channel.invokeMethod("convert", arguments(big, {{"outputPath", ChannelValue(out)}}));
    };
    QCoro::Task<ChannelValue> a = convert(out1);
    QCoro::Task<ChannelValue> b = convert(out2);
    // Both calls reach the plugin; the first is still converting when it ends.
    QCoreApplication::processEvents();
    // The destructor joins the worker, which first works through its queue. Deleting the plugin
    // here also removes it from `registrar`, so the fixture does not delete it a second time.
    delete plugin;
    // Both jobs ran to their end before the plugin was gone.
    EXPECT_TRUE(QFileInfo(out1).size() > 0);
    EXPECT_TRUE(QFileInfo(out2).size() > 0);
    // The channel layer answers a call whose reply was dropped as not implemented.
    EXPECT_THROW(runTask(std::move(a)), MethodNotImplementedError);
    EXPECT_THROW(runTask(std::move(b)), MethodNotImplementedError);
}

TEST_F(MorvelixPluginTest, ConversionsAndTheirFailures)
{
    const QString heic = temp.filePath("photo.heic");
    writeHeic(heic, {80, 60});
    // The target exists beforehand, so the conversion has to replace a file and not just create
    // one.
    const QString output = temp.write("out/photo.png", "an older file");
    EXPECT_EQ(runTask(channel.invokeMethod("convert", arguments(heic, {{"outputPath", ChannelValue(output)}}))), ChannelValue(true));
    EXPECT_EQ(QImage(output).size(), QSize(80, 60));
    // A leftover temporary file would lie in this same folder and show up as a second name.
    EXPECT_EQ(QDir(temp.filePath("out")).entryList(QDir::Files), QStringList{"photo.png"}) << "the temporary file is gone";

    const QString empty = temp.write("empty.heic", "");
    const QString jpeg = temp.filePath("jpeg.heic");
    // A regular file that is not empty gets past the reading step, and libheif then rejects its
    // content. That is why its message differs from that of the empty and the missing file.
    QImage(8, 8, QImage::Format_RGB32).save(jpeg, "jpg");
    const std::pair<QString, QString> unreadable{"decode_failed", "Failed to read HEIC file"};
    EXPECT_EQ(failure("convertToBytes", arguments(empty)), unreadable);
    EXPECT_EQ(failure("convertToBytes", arguments(temp.filePath("missing.heic"))), unreadable);
    EXPECT_EQ(failure("convertToBytes", arguments(jpeg)), (std::pair<QString, QString>{"decode_failed", "Failed to decode HEIC file"}));
    // Decoding and encoding succeed here; only creating the temporary file in the missing folder
    // fails, hence encode_failed.
    EXPECT_EQ(failure("convert", arguments(heic, {{"outputPath", ChannelValue(temp.filePath("no/such/folder.png"))}})),
        (std::pair<QString, QString>{"encode_failed", "Failed to open output file for writing"}));
}

TEST_F(MorvelixPluginTest, ThePngCarriesAlphaTheProfileAndTheExifBlockMadeToMatch)
{
    const QByteArray icc = QColorSpace(QColorSpace::SRgb).iccProfile();
    const std::vector<std::uint8_t> profile(icc.begin(), icc.end());
    // Orientation 6 and a size of 4032 by 3024 disagree with the 64 by 48 picture on purpose, so
    // the values expected below can only come from patching. SHORT and LONG entries are mixed in
    // both IFDs to cover both ways of writing.
    const std::vector<std::uint8_t> exif = exifBlock({{0x0112, 3, 6}, {256, 3, 4032}, {257, 4, 3024}}, {{0xA002, 4, 4032}, {0xA003, 3, 3024}});
    const QString opaque = temp.filePath("opaque.heic");
    const QString alpha = temp.filePath("alpha.heic");
    const QString tagged = temp.filePath("tagged.heic");
    const QString nclx = temp.filePath("nclx.heic");
    writeHeic(opaque, {});
    writeHeic(alpha, {64, 48, true});
    writeHeic(tagged, {64, 48, false, exif, profile});
    writeHeic(nclx, {64, 48, false, {}, {}, true});

    EXPECT_EQ(colourType(toBytes(arguments(opaque))), 2);
    EXPECT_EQ(colourType(toBytes(arguments(alpha))), 6);

    const auto chunks = pngChunks(toBytes(arguments(tagged)));
    ASSERT_TRUE(chunks.count("iCCP"));
    // The chunk starts with the profile name "icc", its terminating zero and the compression
    // method 0. The length 5 is given because the literal contains zeros.
    EXPECT_TRUE(chunks.at("iCCP").startsWith(QByteArray("icc\0\0", 5)));
    ASSERT_TRUE(chunks.count("eXIf"));
    const QByteArray tiff = chunks.at("eXIf");
    // Starting with the byte order mark means that the container's 10 bytes in front of the TIFF
    // structure were left out.
    EXPECT_TRUE(tiff.startsWith("MM"));
    EXPECT_EQ(tiffValue(tiff, 8, 0x0112), 1u);
    EXPECT_EQ(tiffValue(tiff, 8, 256), 64u);
    EXPECT_EQ(tiffValue(tiff, 8, 257), 48u);
    // The pointer is followed as a reader of the PNG would do it, which also shows that patching
    // has not moved the Exif IFD.
    const std::uint32_t exifIfd = tiffValue(tiff, 8, 0x8769);
    EXPECT_EQ(tiffValue(tiff, exifIfd, 0xA002), 64u);
    EXPECT_EQ(tiffValue(tiff, exifIfd, 0xA003), 48u);

    // Same file as above, so the missing chunks are due to the option alone.
    const auto plain = pngChunks(toBytes(arguments(tagged, {{"preserveMetadata", ChannelValue(false)}})));
    EXPECT_FALSE(plain.count("iCCP"));
    EXPECT_FALSE(plain.count("eXIf"));
    // preserveMetadata given as 0 or "false" is no boolean: the metadata stays.
    EXPECT_TRUE(pngChunks(toBytes(arguments(tagged, {{"preserveMetadata", ChannelValue("false")}}))).count("eXIf"));
    EXPECT_FALSE(pngChunks(toBytes(arguments(nclx))).count("iCCP")) << "an nclx profile is no ICC profile";
}

// A photo taken with the camera turned arrives upright, its Exif block saying so.
TEST_F(MorvelixPluginTest, APortraitPhotoArrivesUpright)
{
    const QString heic = temp.filePath("portrait.heic");
    HeicPicture picture{96, 64};
    picture.orientation = heif_orientation_rotate_90_cw;
    // Describes the picture before its turn, as a camera does: 96 by 64 with orientation 6. After
    // decoding it has to say 64 by 96 and orientation 1.
    picture.exif = exifBlock({{0x0112, 3, 6}, {256, 4, 96}, {257, 4, 64}});
    writeHeic(heic, picture);
    const QByteArray png = toBytes(arguments(heic));
    const QImage image = QImage::fromData(png, "png");
    ASSERT_EQ(image.size(), QSize(64, 96));
    // A clockwise quarter turn makes scene column x the output row x. The red third, columns 0 to
    // 31, becomes rows 0 to 31, so row 5 is red.
    EXPECT_GT(qRed(image.pixel(32, 5)), 200) << "the left of the scene is at the top";
    // Row 90 was column 90, where red is 90 * 128 / 96 = 120.
    EXPECT_LT(qRed(image.pixel(32, 90)), 150);
    const QByteArray tiff = pngChunks(png).at("eXIf");
    EXPECT_EQ(tiffValue(tiff, 8, 0x0112), 1u);
    EXPECT_EQ(tiffValue(tiff, 8, 256), 64u);
    EXPECT_EQ(tiffValue(tiff, 8, 257), 96u);
}

TEST(MorvelixExif, OrientationAndDimensionsArePatchedWithinTheBlockOnly)
{
    // SHORT and LONG entries, and an Exif IFD.
    std::vector<std::uint8_t> block = exifBlock({{0x0112, 3, 6}, {256, 3, 70000}, {257, 4, 3024}}, {{0xA002, 3, 1}, {0xA003, 4, 1}});
    morvelix::ResetExifOrientation(block);
    morvelix::PatchExifDimensions(block, 70000, 4032);
    // Drops the 4-byte offset and the 6 bytes it skips, since tiffValue counts from the TIFF
    // start.
    const QByteArray tiff(reinterpret_cast<const char*>(block.data()) + 10, qsizetype(block.size()) - 10);
    EXPECT_EQ(tiffValue(tiff, 8, 0x0112), 1u);
    // 70000 - 65536 = 4464.
    EXPECT_EQ(tiffValue(tiff, 8, 256), 70000u & 0xFFFF) << "a SHORT keeps the low 16 bits";
    EXPECT_EQ(tiffValue(tiff, 8, 257), 4032u);
    const std::uint32_t exifIfd = tiffValue(tiff, 8, 0x8769);
    EXPECT_EQ(tiffValue(tiff, exifIfd, 0xA002), 70000u & 0xFFFF);
    EXPECT_EQ(tiffValue(tiff, exifIfd, 0xA003), 4032u);

    // The orientation only in the Exif IFD, not in IFD0: kept.
    std::vector<std::uint8_t> later = exifBlock({{256, 4, 10}}, {{0x0112, 3, 6}});
    morvelix::ResetExifOrientation(later);
    const QByteArray laterTiff(reinterpret_cast<const char*>(later.data()) + 10, qsizetype(later.size()) - 10);
    // The inner call reads the Exif IFD's offset out of IFD0, the outer one looks the orientation
    // up there.
    EXPECT_EQ(tiffValue(laterTiff, tiffValue(laterTiff, 8, 0x8769), 0x0112), 6u);

    // Offsets and counts that would wrap a 32-bit sum past the end leave the block as it is.
    struct Case {
        const char* name;
        std::vector<std::uint8_t> block;
    };
    std::vector<std::uint8_t> wrappingSkip = exifBlock({{0x0112, 3, 6}});
    // A skip of 0xFFFFFFFC plus 4 is 0 in 32 bits, which would put the TIFF structure at the start
    // of the block. In 64 bits it is 0x100000000 and fails the size check.
    wrappingSkip[0] = 0xFF, wrappingSkip[1] = 0xFF, wrappingSkip[2] = 0xFF, wrappingSkip[3] = 0xFC;
    std::vector<std::uint8_t> wrappingIfd = exifBlock({{0x0112, 3, 6}});
    // Bytes 14 to 17 are IFD0's offset. 0xFFFFFFF8 plus the TIFF start 10 would wrap to 2 in 32
    // bits, an index inside the block.
    wrappingIfd[14] = 0xFF, wrappingIfd[15] = 0xFF, wrappingIfd[16] = 0xFF, wrappingIfd[17] = 0xF8;
    // The pointer is the second entry of IFD0, so its value begins at 10 + 8 + 2 + 12 + 8 = 40.
    std::vector<std::uint8_t> wrappingExifIfd = exifBlock({{256, 4, 10}}, {{0xA002, 4, 10}});
    // The Exif IFD pointer's value: far beyond the block.
    wrappingExifIfd[10 + 8 + 2 + 12 + 8] = 0xFF, wrappingExifIfd[10 + 8 + 2 + 12 + 9] = 0xFF;
    wrappingExifIfd[10 + 8 + 2 + 12 + 10] = 0xFF, wrappingExifIfd[10 + 8 + 2 + 12 + 11] = 0xF0;
    std::vector<std::uint8_t> hugeCount = exifBlock({{0x0112, 3, 6}});
    // Bytes 18 and 19 are IFD0's entry count, now 65535.
    hugeCount[18] = 0xFF, hugeCount[19] = 0xFF;
    // The first entry would need 10 + 8 + 2 + 12 = 32 bytes, so both walks stop before they read
    // it.
    hugeCount.resize(31); // the first entry cut short by a byte
    const Case cases[] = {{"skip wraps", wrappingSkip}, {"IFD0 offset wraps", wrappingIfd}, {"Exif IFD offset wraps", wrappingExifIfd},
        {"count beyond the end", hugeCount}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A copy, so that the original remains for the comparison.
        std::vector<std::uint8_t> patched = c.block;
        morvelix::ResetExifOrientation(patched);
        morvelix::PatchExifDimensions(patched, 1, 1);
        if (std::string(c.name) == "Exif IFD offset wraps") {
            // IFD0's own width is still written; nothing outside the block is touched.
            EXPECT_EQ(patched.size(), c.block.size());
            continue;
        }
        // Each of these blocks is rejected before the first write, so not one byte may differ.
        EXPECT_EQ(patched, c.block);
    }
}

} // namespace
