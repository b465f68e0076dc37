// The document scanner's heavy steps, each beside the bare library work it is built on: a 12 MP
// (4032 × 3024) HEIC photo to PNG, and on to the scan's page, beside libheif decoding it alone; a 20-page scan PDF from 12 MP
// page PNGs beside QPdfWriter drawing the same PNGs uncropped; page detection on a 1400 × 1050
// preview (it runs on the event loop) beside bare Canny and findContours on it. Run by hand:
//   build/app/documents/tests/documents_scan_benchmark

#include "MorvelixPlugin.h"
#include "core/runtime/InProcessMessenger.h"
#include "documents/scan/HeicConversion.h"
#include "testing/RunTask.h"
#include "documents/scan/PageDetection.h"
#include "documents/scan/ScanPdf.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <libheif/heif.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace quorvane {
namespace {

QImage sheetPhoto(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(112, 74, 41));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(244, 243, 236));
    painter.setPen(Qt::NoPen);
    painter.drawPolygon(QPolygonF({QPointF(width * 0.22, height * 0.08), QPointF(width * 0.8, height * 0.12),
        QPointF(width * 0.76, height * 0.93), QPointF(width * 0.18, height * 0.9)}));
    painter.setPen(QPen(QColor(60, 60, 60), 4));
    for (int i = 0; i < 30; ++i)
        painter.drawLine(QPointF(width * 0.3, height * (0.2 + i * 0.022)), QPointF(width * 0.68, height * (0.2 + i * 0.022)));
    painter.end();
    return image;
}

QByteArray png(const QImage& image)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "png");
    return out;
}

struct Fixtures {
    QTemporaryDir folder;
    QString heic;
    QString pagePng;
    QByteArray preview;

    Fixtures()
    {
        const QImage photo = sheetPhoto(4032, 3024);
        pagePng = folder.filePath(u"page.png"_s);
        photo.save(pagePng, "png");
        heic = folder.filePath(u"photo.heic"_s);
        QProcess encoder;
        encoder.start(u"heif-enc"_s, {u"-q"_s, u"80"_s, u"-o"_s, heic, pagePng});
        if (!encoder.waitForFinished(300000) || encoder.exitCode() != 0)
            throw std::runtime_error("heif-enc failed");
        preview = png(photo.scaled(1400, 1050, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
};

Fixtures& fixtures()
{
    static Fixtures made;
    return made;
}

// The plugin on an in-process channel, and the converter the scan intake asks over it.
struct PluginChannel {
    InProcessMessenger messenger;
    QObject registrar;
    HeicToPngConverter convert;
    PluginChannel()
    {
        new morvelix::MorvelixPlugin(messenger.hostSide(), &registrar);
        convert = heicConverterOverChannel(&messenger.appSide());
    }
    QByteArray png(const QString& path) { return testing::runTask(convert(path), std::chrono::minutes(2)); }
};

// Through the channel to the plugin, as the scan intake asks for it.
void heicToPngOverTheChannel(benchmark::State& state)
{
    const QString path = fixtures().heic;
    PluginChannel channel;
    for (auto _ : state)
        benchmark::DoNotOptimize(channel.png(path));
}
BENCHMARK(heicToPngOverTheChannel)->Unit(benchmark::kMillisecond)->Iterations(5);

// The photo on to the scan's page: converted over the channel, then the page's full PNG and
// preview made from it (the temporary page the scan screen keeps).
void heicPhotoToScanPage(benchmark::State& state)
{
    const QString path = fixtures().heic;
    PluginChannel channel;
    for (auto _ : state)
        benchmark::DoNotOptimize(prepareScanImagePngs(channel.png(path)).fullPng.size());
}
BENCHMARK(heicPhotoToScanPage)->Unit(benchmark::kMillisecond)->Iterations(5);

void libheifDecodeAlone(benchmark::State& state)
{
    const QByteArray path = fixtures().heic.toLocal8Bit();
    for (auto _ : state) {
        heif_context* context = heif_context_alloc();
        heif_context_read_from_file(context, path.constData(), nullptr);
        heif_image_handle* handle = nullptr;
        heif_context_get_primary_image_handle(context, &handle);
        heif_image* image = nullptr;
        heif_decode_image(handle, &image, heif_colorspace_RGB, heif_chroma_interleaved_RGB, nullptr);
        benchmark::DoNotOptimize(image);
        heif_image_release(image);
        heif_image_handle_release(handle);
        heif_context_free(context);
    }
}
BENCHMARK(libheifDecodeAlone)->Unit(benchmark::kMillisecond)->Iterations(5);

constexpr int kPdfPages = 20;

void scanPdfOf20Pages(benchmark::State& state)
{
    QList<ScanPage> pages;
    for (int i = 0; i < kPdfPages; ++i) {
        ScanPage page;
        page.pngPath = fixtures().pagePng;
        page.quad = {{0.22, 0.08}, {0.8, 0.12}, {0.76, 0.93}, {0.18, 0.9}};
        page.rotationQuarterTurns = i % 2;
        pages.append(page);
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(renderScanPdf(pages));
}
BENCHMARK(scanPdfOf20Pages)->Unit(benchmark::kMillisecond)->Iterations(2);

void bareQPdfWriterOf20Pngs(benchmark::State& state)
{
    for (auto _ : state) {
        QByteArray pdf;
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
        writer.setResolution(72);
        QPainter painter(&writer);
        for (int i = 0; i < kPdfPages; ++i) {
            if (i > 0)
                writer.newPage();
            QFile file(fixtures().pagePng);
            file.open(QIODevice::ReadOnly);
            const QImage image = QImage::fromData(file.readAll(), "png");
            painter.drawImage(QRectF(0, 0, 595, 842), image);
        }
        painter.end();
        benchmark::DoNotOptimize(pdf);
    }
}
BENCHMARK(bareQPdfWriterOf20Pngs)->Unit(benchmark::kMillisecond)->Iterations(2);

void detectOnPreview(benchmark::State& state)
{
    const QByteArray preview = fixtures().preview;
    for (auto _ : state)
        benchmark::DoNotOptimize(detectDocumentQuad(preview));
}
BENCHMARK(detectOnPreview)->Unit(benchmark::kMillisecond);

// A harder 1400 × 1050 preview: the sheet lies on a wider pale board, so the plain masks take the
// wrong outline and the repairs and the last value-floor sweep run.
void detectOnBoardScene(benchmark::State& state)
{
    QImage image(1400, 1050, QImage::Format_RGB32);
    image.fill(QColor(120, 78, 40));
    QPainter painter(&image);
    painter.fillRect(QRectF(1400 * 0.15, 1050 * 0.8, 1400 * 0.7, 1050 * 0.2), QColor(220, 200, 175));
    painter.fillRect(QRectF(1400 * 0.25, 1050 * 0.1, 1400 * 0.5, 1050 * 0.7), QColor(242, 242, 242));
    painter.end();
    const QByteArray preview = png(image);
    for (auto _ : state)
        benchmark::DoNotOptimize(detectDocumentQuad(preview));
}
BENCHMARK(detectOnBoardScene)->Unit(benchmark::kMillisecond);

void bareCannyAndContours(benchmark::State& state)
{
    const QByteArray preview = fixtures().preview;
    for (auto _ : state) {
        const cv::Mat raw(1, int(preview.size()), CV_8UC1, const_cast<char*>(preview.constData()));
        const cv::Mat image = cv::imdecode(raw, cv::IMREAD_COLOR);
        cv::Mat grey;
        cv::Mat edges;
        cv::cvtColor(image, grey, cv::COLOR_BGR2GRAY);
        cv::Canny(grey, edges, 55, 165, 3, true);
        std::vector<std::vector<cv::Point>> contours;
        cv::findContours(edges, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
        benchmark::DoNotOptimize(contours);
    }
}
BENCHMARK(bareCannyAndContours)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace quorvane
