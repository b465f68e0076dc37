/*
 * Decodes the primary image of a HEIC file through libheif's C interface and encodes its pixels as
 * PNG. The C objects go into owning pointers as soon as they exist, so an exception from a later
 * step releases what was already acquired. Failures are thrown as exceptions, which the background
 * variant passes on to whoever awaits it.
 */
#include "documents/scan/HeicPhotos.h"

#include "core/runtime/SerializedBackground.h"
#include "documents/scan/ScanPages.h"

#include <QImage>

#include <libheif/heif.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace quorvane {

namespace {

struct ContextFree {
    void operator()(heif_context* c) const { heif_context_free(c); }
};
struct HandleFree {
    void operator()(heif_image_handle* h) const { heif_image_handle_release(h); }
};
struct ImageFree {
    void operator()(heif_image* i) const { heif_image_release(i); }
};

// Turns libheif's returned error value into an exception, so the calls below can follow one
// another without branches.
void check(heif_error error)
{
    if (error.code != heif_error_Ok)
        throw std::runtime_error(std::string("HEIC photo: ") + (error.message ? error.message : "unknown error"));
}

} // namespace

QByteArray heicFileToPng(QString inputPath)
{
    if (inputPath.isEmpty())
        throw std::invalid_argument("inputPath: Must not be empty");
    // The owners are declared in the order context, handle, image and therefore released in
    // reverse, the context last.
    std::unique_ptr<heif_context, ContextFree> context(heif_context_alloc());
    if (!context)
        throw std::runtime_error("HEIC photo: no decoder context");
    check(heif_context_read_from_file(context.get(), inputPath.toLocal8Bit().constData(), nullptr));
    heif_image_handle* rawHandle = nullptr;
    check(heif_context_get_primary_image_handle(context.get(), &rawHandle));
    std::unique_ptr<heif_image_handle, HandleFree> handle(rawHandle);
    const bool alpha = heif_image_handle_has_alpha_channel(handle.get());
    heif_image* rawImage = nullptr;
    // libheif applies the photo's own rotation and mirror while decoding.
    check(heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB,
        alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, nullptr));
    std::unique_ptr<heif_image, ImageFree> image(rawImage);
    int stride = 0;
    // Rows can be longer than their visible pixels, so the stride has to travel with the pointer.
    const uint8_t* plane = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    const int width = heif_image_get_width(image.get(), heif_channel_interleaved);
    const int height = heif_image_get_height(image.get(), heif_channel_interleaved);
    if (!plane || width <= 0 || height <= 0)
        throw std::runtime_error("HEIC photo: no pixels");
    // The QImage borrows the decoded pixels without copying them, so the encoding must finish
    // while the decoded image is still held. Its format has to match the chroma requested above,
    // with or without alpha.
    const QImage view(plane, width, height, stride, alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    return encodeScanPng(view, 6);
}

QCoro::Task<QByteArray> convertHeicFileInBackground(QString inputPath)
{
    // The path is taken by value because the coroutine can outlive the caller's string.
    QCoro::Task<QByteArray> converting = runSerializedInBackground(heicFileToPng, std::move(inputPath));
    co_return co_await converting;
}

} // namespace quorvane
