#pragma once

// The pages of a scan and the intake of one photo: the checks of its size, type and content, the
// HEIC conversion, the full-size PNG in the scan's own folder and the preview that detection reads.

#include "documents/scan/ScanPage.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

// The page that stands for a photo that could not be used: its name, the whole-image quad, the code.
ScanPage scanErrorPage(CmrCropErrorCode code, const QString& id, const QString& filePath);

struct PreparedScanImage {
    QString name;
    QString pngPath;
    QByteArray previewPng;
    int width = 0;
    int height = 0;
};

// What the background preparation of one photo gives.
struct ScanImagePngs {
    QByteArray fullPng;
    QByteArray previewPng;
    int width = 0;
    int height = 0;
};

inline constexpr qint64 kScanPhotoMaxBytes = 52'428'800;
inline constexpr int kScanPreviewLongerSide = 1400;
// The shortest side of a photo that can hold a page, in pixels: a smaller one cannot be cropped.
inline constexpr int kScanPageMinSide = 16;

// The lower-case text after the last dot of the name's last component; empty without one (and for
// a name that only starts with a dot).
QString scanFileExtension(const QString& fileName);
bool isScanPhotoExtension(const QString& extension);
// Whether the bytes start as files of that extension do.
bool sniffImageFormat(const QByteArray& bytes, const QString& extension);
bool isHeifContainer(const QByteArray& bytes);
// The embedded colour profile the preparation keeps: the profile itself when valid, it without a
// leading 01 01 when that is valid, else none.
std::optional<QByteArray> keptIccProfile(const QByteArray& profile);
// The zlib level of a PNG that lives only as long as the scan (a page's full image in the scan's
// temporary folder, a HEIC photo's PNG read back at once): the fastest that still compresses.
inline constexpr int kTemporaryPngLevel = 1;
// The image as PNG at zlib level `level` (0..9); CmrCropException processingFailed when it fails.
QByteArray encodeScanPng(const QImage& image, int level);
// The image turned by a quarter turn, PNG at kTemporaryPngLevel; CmrCropException corruptImage when
// it does not decode.
QByteArray rotateScanImage(QByteArray png, bool clockwise);
// Decodes (sniffed content only, upright by its Exif orientation), keeps a valid profile and
// encodes the full PNG and the preview; CmrCropException corruptImage when nothing decodes.
// Runs on the serialized background thread.
ScanImagePngs prepareScanImagePngs(QByteArray bytes);

// Turns HEIC/HEIF file at the path into PNG bytes; throws when it cannot.
using HeicToPngConverter = std::function<QCoro::Task<QByteArray>(QString inputPath)>;

// One scan's folder of files: "<uuid>" in the user's private "quorvane_cmr_crop" folder under the
// temporary folder (refused when that is not the user's own), made owner-only
// on first need and deleted with the scan.
class ScanImageStore {
public:
    explicit ScanImageStore(QString temporaryRoot, HeicToPngConverter heicToPng);
    ~ScanImageStore();
    ScanImageStore(const ScanImageStore&) = delete;
    ScanImageStore& operator=(const ScanImageStore&) = delete;

    // The folder, made now when there is none; throws CmrCropException corruptImage when it cannot be.
    QString scanFolder();
    // Deletes the folder with its files; the next import makes a new one.
    void removeFolder();
    // A new file `<uuid>.<extension>` in the folder holding `bytes`, flushed to disk.
    QString writeFile(const QByteArray& bytes, const QString& extension);
    const HeicToPngConverter& heicToPng() const { return m_heicToPng; }

private:
    QString m_root;
    HeicToPngConverter m_heicToPng;
    std::optional<QString> m_folder;
};

// The checks and preparation of a photo's bytes; a HEIC photo is converted from its file at
// `heicPath`.
QCoro::Task<PreparedScanImage> normalizeScanImage(std::shared_ptr<ScanImageStore> store, QByteArray bytes, QString fileName,
    std::optional<QString> heicPath);
// A file chosen by path: its extension, existence and size checked before it is read.
QCoro::Task<PreparedScanImage> loadScanImageFile(std::shared_ptr<ScanImageStore> store, QString path);

// One photo chosen or dropped as a page with detected corners; every failure becomes its error page.
QCoro::Task<ScanPage> importScanFile(std::shared_ptr<ScanImageStore> store, QString path);

// Detection for a page, with the whole image, confidence 0, when it throws.
QuadDetectionResult detectOrWholeImage(const QByteArray& previewPng);

} // namespace quorvane
