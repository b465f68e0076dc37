/*
 * Converts HEIC files to PNG on one worker thread and answers the channel calls from the thread
 * the plugin lives on. HandleMethodCall checks the arguments and queues a job; WorkerLoop runs it,
 * and the job queues a reply that RunOneResult delivers through the event loop. The conversion is
 * a chain of free functions: the file is read whole, decoded by libheif, its Exif block patched to
 * match the decoded pixels, and encoded by libpng into a vector. Jobs and replies wait in two
 * queues, each under its own mutex.
 */
#include "MorvelixPlugin.h"

#include <QMetaObject>
#include <QRandomGenerator>

#include <libheif/heif.h>
#include <png.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <thread>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace morvelix {

using quorvane::ChannelValue;
using quorvane::MethodCall;
using quorvane::MethodResult;

namespace {

constexpr std::uint64_t kMaxInputBytes = 0x40000000; // 1 GiB

// Every bound is checked in 64 bits: offsets and counts come from the file and a crafted one
// must not wrap a sum past the block's end.
struct ExifLayout {
    bool littleEndian = false;
    // Index of the byte order mark in the block. Offsets stored inside the TIFF structure count
    // from here, not from the start of the vector.
    std::uint64_t tiff = 0;
    std::uint64_t ifd0 = 0;
    std::uint16_t count = 0;
};

// Does no bounds check: the caller makes sure that both bytes lie within the block. The bytes 01
// 12 give 0x0112 in big-endian order and 0x1201 in little-endian order.
std::uint16_t read16(const std::vector<std::uint8_t>& b, std::uint64_t at, bool little)
{
    return little ? std::uint16_t(b[at] | (b[at + 1] << 8)) : std::uint16_t((b[at] << 8) | b[at + 1]);
}

std::uint32_t read32(const std::vector<std::uint8_t>& b, std::uint64_t at, bool little)
{
    // Each byte is widened to unsigned first, as a byte of 0x80 or more shifted by 24 does not fit
    // a signed int.
    if (little)
        return std::uint32_t(b[at]) | (std::uint32_t(b[at + 1]) << 8) | (std::uint32_t(b[at + 2]) << 16) | (std::uint32_t(b[at + 3]) << 24);
    return (std::uint32_t(b[at]) << 24) | (std::uint32_t(b[at + 1]) << 16) | (std::uint32_t(b[at + 2]) << 8) | std::uint32_t(b[at + 3]);
}

void write16(std::vector<std::uint8_t>& b, std::uint64_t at, std::uint16_t v, bool little)
{
    b[at] = std::uint8_t(little ? v & 0xFF : v >> 8);
    b[at + 1] = std::uint8_t(little ? v >> 8 : v & 0xFF);
}

void write32(std::vector<std::uint8_t>& b, std::uint64_t at, std::uint32_t v, bool little)
{
    for (int i = 0; i < 4; ++i)
        b[at + std::uint64_t(i)] = std::uint8_t(little ? (v >> (8 * i)) & 0xFF : (v >> (8 * (3 - i))) & 0xFF);
}

// Finds the TIFF header and IFD0, or gives nothing when either would lie past the end. The entry
// count is returned as the file states it, so callers must check each entry against the size.
std::optional<ExifLayout> exifLayout(const std::vector<std::uint8_t>& b)
{
    const std::uint64_t size = b.size();
    if (size < 8)
        return std::nullopt;
    ExifLayout layout;
    // This first number is big-endian whatever order the TIFF part uses. A skip of 6 puts the TIFF
    // structure at 4 + 6 = 10.
    layout.tiff = 4 + std::uint64_t(read32(b, 0, false));
    if (layout.tiff + 8 > size)
        return std::nullopt;
    // 0x49 is the "I" of the little-endian mark "II"; any other byte is taken as big-endian.
    layout.littleEndian = b[layout.tiff] == 0x49;
    layout.ifd0 = layout.tiff + std::uint64_t(read32(b, layout.tiff + 4, layout.littleEndian));
    if (layout.ifd0 + 2 > size)
        return std::nullopt;
    layout.count = read16(b, layout.ifd0, layout.littleEndian);
    return layout;
}

// Keeps the entry's type and writes only into its value field, which starts 8 bytes into the
// entry. Type 3 (SHORT) takes the low 16 bits, so 70000 is stored as 4464; type 4 (LONG) takes the
// full value; other types stay untouched. The caller has checked that all 12 bytes of the entry
// exist.
void writeDimension(std::vector<std::uint8_t>& b, std::uint64_t entry, std::uint32_t value, bool little)
{
    const std::uint16_t type = read16(b, entry + 2, little);
    if (type == 3)
        write16(b, entry + 8, std::uint16_t(value & 0xFFFF), little);
    else if (type == 4)
        write32(b, entry + 8, value, little);
}

// State that libpng hands back to the write callback. The vector belongs to EncodePng's caller.
struct PngOutput {
    std::vector<std::uint8_t>* bytes = nullptr;
    bool failed = false;
};

// Appends what libpng has produced to the vector. An exception must not travel through libpng's C
// frames, so a failed allocation is only noted, and EncodePng raises the error once the libpng
// call has returned.
void PngWriteCallback(png_structp png, png_bytep data, png_size_t length)
{
    auto* output = static_cast<PngOutput*>(png_get_io_ptr(png));
    try {
        output->bytes->insert(output->bytes->end(), data, data + length);
    } catch (...) {
        output->failed = true;
    }
}

// Does nothing, as the bytes are already in memory. With a null pointer libpng would install its
// own flush, which takes the io pointer for a FILE.
void PngFlush(png_structp) {}

// Owns the libheif objects of one conversion, so that every early return in DecodeHeicToPng frees
// them. They go in the reverse order of their creation, and those never created are null and
// skipped.
struct HeifParts {
    heif_context* context = nullptr;
    heif_image_handle* handle = nullptr;
    heif_image* image = nullptr;
    ~HeifParts()
    {
        if (image)
            heif_image_release(image);
        if (handle)
            heif_image_handle_release(handle);
        if (context)
            heif_context_free(context);
    }
};

// Tells whether the whole file arrived; after a false the buffer may hold a part of it. Anything
// but a regular file of 1 byte to 1 GiB is refused before memory is taken for it.
bool readWholeFile(const std::string& path, std::vector<std::uint8_t>& buffer)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size >= 1 && std::uint64_t(info.st_size) <= kMaxInputBytes;
    if (ok) {
        buffer.resize(std::size_t(info.st_size));
        std::size_t done = 0;
        while (done < buffer.size()) {
            const ssize_t got = ::read(fd, buffer.data() + done, buffer.size() - done);
            if (got < 0 && errno == EINTR)
                continue;
            // A result of 0 means the file has become shorter since fstat. The loop ends and the
            // size comparison turns that into a failure.
            if (got <= 0)
                break;
            done += std::size_t(got);
        }
        ok = done == buffer.size();
    }
    ::close(fd);
    return ok;
}

// Metadata is optional to a conversion: whatever cannot be read leaves its vector empty, and the
// picture is still converted.
ImageMetadata metadataOf(heif_image_handle* handle)
{
    ImageMetadata metadata;
    const heif_color_profile_type type = heif_image_handle_get_color_profile_type(handle);
    if (type == heif_color_profile_type_prof || type == heif_color_profile_type_rICC) {
        const std::size_t size = heif_image_handle_get_raw_color_profile_size(handle);
        if (size > 0) {
            metadata.icc.resize(size);
            // The vector already has its full size here, so a failed copy must clear it, or zero
            // bytes would pass for a profile.
            if (heif_image_handle_get_raw_color_profile(handle, metadata.icc.data()).code != heif_error_Ok)
                metadata.icc.clear();
        }
    }
    heif_item_id id = 0;
    // There is room for one id only, so of several Exif blocks just one is taken.
    if (heif_image_handle_get_list_of_metadata_block_IDs(handle, "Exif", &id, 1) == 1) {
        const std::size_t size = heif_image_handle_get_metadata_size(handle, id);
        if (size > 0) {
            metadata.exif.resize(size);
            if (heif_image_handle_get_metadata(handle, id, metadata.exif.data()).code != heif_error_Ok)
                metadata.exif.clear();
        }
    }
    return metadata;
}

int clampLevel(std::int32_t level)
{
    return level < 1 ? 0 : (level > 9 ? 9 : int(level));
}

} // namespace

// Walks IFD0 to the Orientation tag 0x0112. Decoding has already turned the pixels, so a viewer
// obeying the old value would turn the picture a second time.
void ResetExifOrientation(std::vector<std::uint8_t>& exif)
{
    const std::optional<ExifLayout> layout = exifLayout(exif);
    if (!layout)
        return;
    const std::uint64_t size = exif.size();
    for (std::uint16_t i = 0; i < layout->count; ++i) {
        // Entries of 12 bytes follow the 2-byte count: with IFD0 at 18, entry 0 starts at 20 and
        // entry 1 at 32.
        const std::uint64_t entry = layout->ifd0 + 2 + 12 * std::uint64_t(i);
        if (entry + 12 > size)
            return;
        if (read16(exif, entry, layout->littleEndian) == 0x0112) {
            write16(exif, entry + 8, 1, layout->littleEndian);
            return;
        }
    }
}

// Works in two passes, as the second IFD is found through a pointer in the first. Only entries
// that exist are overwritten and none is added, so the block keeps its length and its inner
// offsets stay valid.
void PatchExifDimensions(std::vector<std::uint8_t>& exif, std::uint32_t width, std::uint32_t height)
{
    const std::optional<ExifLayout> layout = exifLayout(exif);
    if (!layout || layout->count == 0)
        return;
    const std::uint64_t size = exif.size();
    const bool little = layout->littleEndian;
    std::optional<std::uint64_t> exifIfd;
    for (std::uint16_t i = 0; i < layout->count; ++i) {
        const std::uint64_t entry = layout->ifd0 + 2 + 12 * std::uint64_t(i);
        // Ends this pass only: an Exif IFD pointer seen before the cut is still followed.
        if (entry + 12 > size)
            break;
        const std::uint16_t tag = read16(exif, entry, little);
        if (tag == 256)
            writeDimension(exif, entry, width, little);
        else if (tag == 257)
            writeDimension(exif, entry, height, little);
        else if (tag == 0x8769)
            exifIfd = layout->tiff + std::uint64_t(read32(exif, entry + 8, little));
    }
    // Covers both a missing pointer and one past the end. A pointer of 0xFFFFFFF0 stays that large
    // in the 64-bit sum and fails here.
    if (!exifIfd || *exifIfd + 2 > size)
        return;
    const std::uint16_t count = read16(exif, *exifIfd, little);
    for (std::uint16_t i = 0; i < count; ++i) {
        const std::uint64_t entry = *exifIfd + 2 + 12 * std::uint64_t(i);
        if (entry + 12 > size)
            break;
        const std::uint16_t tag = read16(exif, entry, little);
        if (tag == 0xA002)
            writeDimension(exif, entry, width, little);
        else if (tag == 0xA003)
            writeDimension(exif, entry, height, little);
    }
}

// Appends the PNG to `out` and returns false on any libpng error, in which case `out` may hold the
// part written so far. Rows are taken from `pixels` at steps of `stride` bytes, 4 bytes a pixel
// with alpha and 3 without.
bool EncodePng(std::vector<std::uint8_t>& out, std::uint32_t width, std::uint32_t height, int stride, const std::uint8_t* pixels,
    int level, const ImageMetadata* metadata, bool alpha)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    PngOutput output{&out, false};
    // A libpng error, or a png_error call below, comes back here with a nonzero result. The jump
    // runs no C++ destructors, so no object that needs one may be created between this line and
    // the end of the function.
    if (setjmp(*png_set_longjmp_fn(png, longjmp, sizeof(jmp_buf)))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    // A colour profile libpng finds fault with is left out with a warning, never failing the PNG.
    png_set_benign_errors(png, 1);
    png_set_write_fn(png, &output, PngWriteCallback, PngFlush);
    png_set_IHDR(png, info, width, height, 8, alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
        PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, level);
    // Filters only prepare rows for better compression, so at level 0, where data is stored
    // uncompressed, they would bring nothing.
    png_set_filter(png, 0, level != 0 ? PNG_ALL_FILTERS : PNG_FILTER_NONE);
    if (metadata) {
        if (!metadata->icc.empty())
            png_set_iCCP(png, info, "icc", 0, metadata->icc.data(), png_uint_32(metadata->icc.size()));
        // At least 5 bytes means the 4-byte skip and something after it, so the subtraction below
        // cannot wrap.
        if (metadata->exif.size() >= 5) {
            const std::uint64_t skip = read32(metadata->exif, 0, false);
            if (skip <= metadata->exif.size() - 4) {
                // The eXIf chunk holds the TIFF structure alone: with a skip of 6 the data starts
                // at byte 10, at the byte order mark.
                const std::uint64_t start = 4 + skip;
                png_set_eXIf_1(png, info, png_uint_32(metadata->exif.size() - start),
                    const_cast<png_bytep>(metadata->exif.data() + start));
            }
        }
    }
    png_write_info(png, info);
    // png_error does not return; it jumps to the setjmp branch, which frees both structures.
    if (output.failed)
        png_error(png, "memory allocation failed");
    for (std::uint32_t y = 0; y < height; ++y) {
        // The row offset is computed in ptrdiff_t, since row number times stride can exceed an int
        // in a large picture.
        png_write_row(png, pixels + std::ptrdiff_t(y) * stride);
        if (output.failed)
            png_error(png, "memory allocation failed");
    }
    png_write_end(png, nullptr);
    if (output.failed)
        png_error(png, "memory allocation failed");
    png_destroy_write_struct(&png, &info);
    return true;
}

// Each stage returns as soon as it fails, with its own code and message: reading, decoding, then
// encoding.
std::vector<std::uint8_t> DecodeHeicToPng(const std::string& inputPath, int level, bool preserveMetadata, std::string& code,
    std::string& message)
{
    std::vector<std::uint8_t> buffer;
    if (!readWholeFile(inputPath, buffer)) {
        code = "decode_failed";
        message = "Failed to read HEIC file";
        return {};
    }
    const auto decodeFailed = [&code, &message] {
        code = "decode_failed";
        message = "Failed to decode HEIC file";
        return std::vector<std::uint8_t>{};
    };
    HeifParts parts;
    parts.context = heif_context_alloc();
    if (!parts.context)
        return decodeFailed();
    // The library's own threads decode the image's tiles side by side (a phone's photo is a grid
    // of them), as many as the machine has processors.
    heif_context_set_max_decoding_threads(parts.context, int(std::max(1u, std::thread::hardware_concurrency())));
    if (heif_context_read_from_memory(parts.context, buffer.data(), buffer.size(), nullptr).code != heif_error_Ok)
        return decodeFailed();
    if (heif_context_get_primary_image_handle(parts.context, &parts.handle).code != heif_error_Ok)
        return decodeFailed();
    // This one flag picks both the decoded pixel layout and the PNG colour type. The two must
    // agree, or EncodePng would step through the rows with the wrong pixel size.
    const bool alpha = heif_image_handle_has_alpha_channel(parts.handle);
    // The container's rotation and mirror are applied to the pixels.
    if (heif_decode_image(parts.handle, &parts.image, heif_colorspace_RGB, alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB,
            nullptr).code != heif_error_Ok)
        return decodeFailed();
    int stride = 0;
    // The plane is memory of `parts.image`, so it must not be used after `parts` is gone. A row
    // may be longer than its pixels, hence the stride.
    const std::uint8_t* plane = heif_image_get_plane_readonly(parts.image, heif_channel_interleaved, &stride);
    if (!plane)
        return decodeFailed();
    // The decoded image's size: the handle's, turned with the pixels.
    const std::uint32_t width = std::uint32_t(heif_image_get_width(parts.image, heif_channel_interleaved));
    // A 96 by 64 photo with a quarter turn gives 64 by 96 here, and these numbers go into both the
    // PNG header and the Exif block.
    const std::uint32_t height = std::uint32_t(heif_image_get_height(parts.image, heif_channel_interleaved));
    std::optional<ImageMetadata> metadata;
    if (preserveMetadata) {
        metadata = metadataOf(parts.handle);
        if (!metadata->exif.empty()) {
            ResetExifOrientation(metadata->exif);
            PatchExifDimensions(metadata->exif, width, height);
        }
    }
    std::vector<std::uint8_t> png;
    const bool encoded = EncodePng(png, width, height, stride, plane, level, metadata ? &*metadata : nullptr, alpha);
    if (!encoded || png.empty()) {
        code = "encode_failed";
        message = "Failed to encode PNG";
        return {};
    }
    return png;
}

// Touches `outputPath` only with the final rename, so a failure at any step leaves an older file
// there as it was. Decoding errors pass through with the code and message that DecodeHeicToPng
// set.
bool ConvertHeicToPngFile(const std::string& inputPath, const std::string& outputPath, int level, bool preserveMetadata,
    std::string& code, std::string& message)
{
    const std::vector<std::uint8_t> png = DecodeHeicToPng(inputPath, level, preserveMetadata, code, message);
    if (png.empty())
        return false;
    const std::uint64_t random = (std::uint64_t(QRandomGenerator::system()->generate()) << 32) | QRandomGenerator::system()->generate();
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, ".%016llx.morvelix.tmp", static_cast<unsigned long long>(random));
    // The temporary name stays in the same folder because rename cannot move a file between file
    // systems.
    const std::string temporary = outputPath + suffix;
    // O_EXCL refuses a name that already exists instead of writing into that file. The rename
    // keeps the mode, so the finished PNG is accessible to its owner only.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        code = "encode_failed";
        message = "Failed to open output file for writing";
        return false;
    }
    std::size_t done = 0;
    while (done < png.size()) {
        // write may take fewer bytes than offered, so the loop goes on from `done`.
        const ssize_t put = ::write(fd, png.data() + done, png.size() - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            break;
        done += std::size_t(put);
    }
    // Some file systems report a write error only on close, so its result counts too.
    const bool closed = ::close(fd) == 0;
    if (done != png.size() || !closed) {
        ::unlink(temporary.c_str());
        code = "encode_failed";
        message = "Failed to write PNG file";
        return false;
    }
    if (::rename(temporary.c_str(), outputPath.c_str()) != 0) {
        ::unlink(temporary.c_str());
        code = "encode_failed";
        message = "Failed to move output file";
        return false;
    }
    return true;
}

MorvelixPlugin::MorvelixPlugin(quorvane::BinaryMessenger& messenger, QObject* registrar) : QObject(registrar)
{
    // Started in the body, when the mutex, condition variable and queue that the loop uses have
    // all been constructed.
    worker_ = std::thread([this] { WorkerLoop(); });
    heif_init(nullptr);
    channel_ = std::make_unique<quorvane::MethodChannel>(QStringLiteral("morvelix"), messenger);
    channel_->setMethodCallHandler([this](const MethodCall& call, MethodResult result) { HandleMethodCall(call, std::move(result)); });
}

MorvelixPlugin::~MorvelixPlugin()
{
    channel_.reset();
    {
        std::lock_guard lock(jobs_mutex_);
        // Set under the mutex so that the worker cannot miss it between testing its wait condition
        // and falling asleep.
        stopping_ = true;
    }
    jobs_cv_.notify_one();
    // The worker empties its queue before it returns, so this waits for the conversions still
    // queued.
    if (worker_.joinable())
        worker_.join();
    // Replies posted before the stop but not yet run are dropped here, unanswered.
    std::lock_guard lock(results_mutex_);
    results_.clear();
}

// Does not wait for the conversion. Unknown methods and bad arguments are answered at once, ahead
// of calls still in the queue.
void MorvelixPlugin::HandleMethodCall(const MethodCall& call, MethodResult result)
{
    const bool convert = call.method == u"convert";
    if (!convert && call.method != u"convertToBytes") {
        result.notImplemented();
        return;
    }
    const ChannelValue& arguments = call.arguments;
    // Arguments that are no map, a missing key and a value that is no string all give nothing, so
    // an outputPath of 5 counts as missing.
    const auto text = [&arguments](const char* key) -> std::optional<std::string> {
        const ChannelValue* value = arguments.is<ChannelValue::Map>() ? arguments.find(ChannelValue(key)) : nullptr;
        if (!value || !value->is<QString>())
            return std::nullopt;
        return value->get<QString>().toStdString();
    };
    const std::optional<std::string> input = text("inputPath");
    // convertToBytes has no output path; the empty string lets the shared check below pass.
    const std::optional<std::string> output = convert ? text("outputPath") : std::optional<std::string>(std::string());
    if (!input || !output) {
        result.error(QStringLiteral("invalid_arguments"),
            convert ? QStringLiteral("inputPath and outputPath are required") : QStringLiteral("inputPath is required"));
        return;
    }
    int level = 6;
    // Arguments are a map from here on, since inputPath was found in them. Any type but a 32-bit
    // integer keeps 6, so 5.0 does too.
    if (const ChannelValue* value = arguments.find(ChannelValue("compressionLevel")); value && value->is<std::int32_t>())
        level = clampLevel(value->get<std::int32_t>());
    bool preserve = true;
    if (const ChannelValue* value = arguments.find(ChannelValue("preserveMetadata")); value && value->is<bool>())
        preserve = value->get<bool>();
    // std::function needs a copyable callable. The shared pointer lets the job and its reply hold
    // the same result.
    auto answer = std::make_shared<MethodResult>(std::move(result));
    if (convert) {
        Enqueue([this, inputPath = *input, outputPath = *output, level, preserve, answer] {
            std::string code;
            std::string message;
            const bool ok = ConvertHeicToPngFile(inputPath, outputPath, level, preserve, code, message);
            PostResult([answer, ok, code, message] {
                if (ok)
                    answer->success(true);
                else
                    answer->error(QString::fromStdString(code), QString::fromStdString(message));
            });
        });
        return;
    }
    Enqueue([this, inputPath = *input, level, preserve, answer] {
        std::string code;
        std::string message;
        // Shared, so that copying the reply does not copy the whole PNG.
        auto png = std::make_shared<std::vector<std::uint8_t>>(DecodeHeicToPng(inputPath, level, preserve, code, message));
        PostResult([answer, png, code, message] {
            if (!png->empty())
                answer->success(QByteArray(reinterpret_cast<const char*>(png->data()), qsizetype(png->size())));
            else
                answer->error(QString::fromStdString(code), QString::fromStdString(message));
        });
    });
}

void MorvelixPlugin::Enqueue(std::function<void()> job)
{
    {
        std::lock_guard lock(jobs_mutex_);
        jobs_.push_back(std::move(job));
    }
    jobs_cv_.notify_one();
}

// Holds the mutex except while a job runs, so new calls can be queued during a conversion.
void MorvelixPlugin::WorkerLoop()
{
    std::unique_lock lock(jobs_mutex_);
    for (;;) {
        jobs_cv_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        // Empty after the wait can only mean stopping. Jobs still queued at the stop are therefore
        // run first.
        if (jobs_.empty())
            return;
        std::function<void()> job = std::move(jobs_.front());
        jobs_.pop_front();
        lock.unlock();
        job();
        // Frees the job's captures while the mutex is not held.
        job = nullptr;
        lock.lock();
    }
}

void MorvelixPlugin::PostResult(std::function<void()> reply)
{
    // Runs on the worker. A reply that gets past this check just before the flag is set is still
    // cleared by the destructor after the join.
    if (stopping_)
        return;
    {
        std::lock_guard lock(results_mutex_);
        results_.push_back(std::move(reply));
    }
    // One queued invocation per reply, each running the reply at the front: the answers keep the
    // order of the calls.
    QMetaObject::invokeMethod(this, [this] { RunOneResult(); }, Qt::QueuedConnection);
}

void MorvelixPlugin::RunOneResult()
{
    std::function<void()> reply;
    {
        std::lock_guard lock(results_mutex_);
        if (results_.empty())
            return;
        reply = std::move(results_.front());
        results_.pop_front();
    }
    // Called without the mutex, so a long reply does not hold up the worker in PostResult.
    reply();
}

} // namespace morvelix

extern "C" QObject* quorvane_create_morvelix(quorvane::BinaryMessenger& messenger, QObject* registrar)
{
    return new morvelix::MorvelixPlugin(messenger, registrar);
}
