#pragma once

// The HEIC conversion plugin on the channel "morvelix": "convert" writes the PNG of a HEIC/HEIF
// file to a path, "convertToBytes" answers with the PNG's bytes. The calls are converted one after
// another on the plugin's own worker thread and answered on the thread that made them (the main
// thread), in the order they were made.

#include "core/runtime/MethodChannel.h"

#include <QObject>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace morvelix {

// What a conversion keeps of the photo: the ICC profile and the Exif block, either may be empty.
struct ImageMetadata {
    std::vector<std::uint8_t> icc;
    std::vector<std::uint8_t> exif;
};

// The Exif block as the HEIF container gives it (a 4-byte big-endian offset, the bytes it skips,
// then the TIFF structure), changed in place: IFD0's Orientation set to 1, and the image's width and
// height written into IFD0's ImageWidth/ImageLength and the Exif IFD's PixelX/YDimension. A block
// too short or malformed for these rules is left as it is.
void ResetExifOrientation(std::vector<std::uint8_t>& exif);
void PatchExifDimensions(std::vector<std::uint8_t>& exif, std::uint32_t width, std::uint32_t height);

// 8-bit RGB or RGBA rows as PNG at `level` (0..9; 0 without filtering), with the profile as iCCP and
// the Exif block's TIFF structure as eXIf when `metadata` is given.
bool EncodePng(std::vector<std::uint8_t>& out, std::uint32_t width, std::uint32_t height, int stride, const std::uint8_t* pixels,
    int level, const ImageMetadata* metadata, bool alpha);

// The PNG of the file's primary image, upright; empty with `code` and `message` set on failure.
std::vector<std::uint8_t> DecodeHeicToPng(const std::string& inputPath, int level, bool preserveMetadata, std::string& code,
    std::string& message);
// The PNG written to `outputPath` through a temporary file beside it that then replaces it.
bool ConvertHeicToPngFile(const std::string& inputPath, const std::string& outputPath, int level, bool preserveMetadata,
    std::string& code, std::string& message);

class MorvelixPlugin : public QObject {
public:
    // Answers the channel "morvelix" on `messenger`; owned by `registrar`, which it answers through.
    MorvelixPlugin(quorvane::BinaryMessenger& messenger, QObject* registrar);
    ~MorvelixPlugin() override;

    void HandleMethodCall(const quorvane::MethodCall& call, quorvane::MethodResult result);

private:
    void WorkerLoop();
    void Enqueue(std::function<void()> job);
    void PostResult(std::function<void()> reply);
    void RunOneResult();

    std::thread worker_;
    std::mutex jobs_mutex_;
    std::condition_variable jobs_cv_;
    std::deque<std::function<void()>> jobs_;
    std::atomic<bool> stopping_{false};
    std::mutex results_mutex_;
    std::deque<std::function<void()>> results_;
    std::unique_ptr<quorvane::MethodChannel> channel_;
};

} // namespace morvelix

// How the host makes the plugin: the one entry of its module, which the host loads on the channel's
// first call. The plugin answers "morvelix" on `messenger` and is owned by `registrar`.
extern "C" Q_DECL_EXPORT QObject* quorvane_create_morvelix(quorvane::BinaryMessenger& messenger, QObject* registrar);
