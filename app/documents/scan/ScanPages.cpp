/*
 * Takes one photo from a file path to a page with proposed corners: the file is checked and read,
 * a HEIC photo is converted, the pixels are encoded as a full-size PNG and a preview, and corners
 * are sought on the preview. The steps report failure by throwing CmrCropException, and settlePage
 * alone turns that into an error page. Full-size PNGs are files in the folder of a shared
 * ScanImageStore, while previews stay in memory. The store must live as long as a page's pngPath
 * is needed, because its destructor deletes the folder.
 */
#include "documents/scan/ScanPages.h"

#include "core/runtime/SerializedBackground.h"
#include "core/util/PrivateFiles.h"
#include "documents/scan/PageDetection.h"

#include <QBuffer>
#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>
#include <QTransform>
#include <QUuid>

#include <array>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {

// Enough for the pixels of any photo of the largest accepted size (a 50 MiB file holds well under
// 250 million pixels of four bytes), far below what would exhaust the machine.
constexpr int kDecoderAllocationLimitMiB = 1024;

QString newUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Cuts at whichever separator comes last, slash or backslash, without asking the file system, so
// "C:\scans/a.png" gives "a.png". A path that ends in a separator gives an empty name.
QString lastPathComponent(const QString& path)
{
    QString name = path;
    const qsizetype slash = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
    return slash >= 0 ? name.mid(slash + 1) : name;
}

bool startsWith(const QByteArray& bytes, std::initializer_list<unsigned char> prefix)
{
    if (bytes.size() < qsizetype(prefix.size()))
        return false;
    qsizetype i = 0;
    for (unsigned char c : prefix) {
        // Where char is signed, the byte 0xFF would read as -1 and never equal 255 without this
        // cast.
        if (static_cast<unsigned char>(bytes[i++]) != c)
            return false;
    }
    return true;
}

// The length check comes first because the reads below reach up to byte 39. The big-endian size in
// the first four bytes must equal the real length, so a cut or padded profile fails: 00 00 02 0C
// declares 524 bytes and passes only with exactly 524.
bool validIccProfile(const QByteArray& profile)
{
    if (profile.size() < 128)
        return false;
    const auto* p = reinterpret_cast<const unsigned char*>(profile.constData());
    const quint64 declared = (quint64(p[0]) << 24) | (quint64(p[1]) << 16) | (quint64(p[2]) << 8) | quint64(p[3]);
    return declared == quint64(profile.size()) && profile.mid(36, 4) == "acsp";
}

// Qt's PNG writer takes a quality 0..100 for zlib's level 9..0: (100 − quality) × 9 / 91.
int pngQualityForLevel(int level)
{
    // Rounds the division up because Qt's own rounds down. Level 1 gives 100 - 99 / 9 = 89, which
    // Qt turns back into 11 × 9 / 91 = 1; rounding down here would give 90 and end at level 0.
    return 100 - (level * 91 + 8) / 9;
}

} // namespace

// Unlike the cv::Mat overload in ScanImageCodec, which returns empty bytes on failure, this one
// throws.
QByteArray encodeScanPng(const QImage& image, int level)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.setQuality(pngQualityForLevel(level));
    if (!writer.write(image))
        throw CmrCropException(CmrCropErrorCode::processingFailed);
    return out;
}


// Leaves pngPath and previewPng empty and the size 0, so code that reads a page's pictures has to
// look at `error` first.
ScanPage scanErrorPage(CmrCropErrorCode code, const QString& id, const QString& filePath)
{
    ScanPage page;
    page.id = id;
    page.name = lastPathComponent(filePath);
    page.edgesUncertain = true;
    page.error = code;
    return page;
}

QString scanFileExtension(const QString& fileName)
{
    const QString name = lastPathComponent(fileName);
    const qsizetype dot = name.lastIndexOf(u'.');
    // Covers both no dot (-1) and a leading dot (0): ".png" has no extension, while "a.b.PNG"
    // gives "png".
    if (dot <= 0)
        return {};
    return name.mid(dot + 1).toLower();
}

// Compares exactly, so the extension must come without its dot and in lower case, as
// scanFileExtension returns it.
bool isScanPhotoExtension(const QString& extension)
{
    static const std::array<QString, 9> accepted{u"jpg"_s, u"jpeg"_s, u"png"_s, u"webp"_s, u"bmp"_s, u"tif"_s, u"tiff"_s,
        u"heic"_s, u"heif"_s};
    return std::find(accepted.begin(), accepted.end(), extension) != accepted.end();
}

// The extension picks the one signature that is tested, so a PNG named "a.jpg" is refused even
// though it would decode. An extension outside the list gives false.
bool sniffImageFormat(const QByteArray& bytes, const QString& extension)
{
    const QString ext = extension.toLower();
    if (ext == u"jpg" || ext == u"jpeg")
        return startsWith(bytes, {0xFF, 0xD8, 0xFF});
    if (ext == u"png")
        return startsWith(bytes, {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A});
    if (ext == u"webp")
        return bytes.size() >= 12 && bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP";
    if (ext == u"bmp")
        return bytes.startsWith("BM");
    if (ext == u"tif" || ext == u"tiff")
        return startsWith(bytes, {0x49, 0x49, 0x2A, 0x00}) || startsWith(bytes, {0x4D, 0x4D, 0x00, 0x2A});
    if (ext == u"heic" || ext == u"heif")
        return isHeifContainer(bytes);
    return false;
}

bool isHeifContainer(const QByteArray& bytes)
{
    if (bytes.size() < 12 || bytes.mid(4, 4) != "ftyp")
        return false;
    static const std::array<QByteArray, 8> brands{"heic", "heix", "hevc", "hevx", "heim", "heis", "mif1", "msf1"};
    // Looks at four-byte slots from the major brand at offset 8 to offset 60 at the latest, so a
    // file whose major brand is unknown still passes when a listed brand follows among its
    // compatible ones. The box's own length is not consulted.
    for (qsizetype offset = 8; offset < 64 && offset + 4 <= bytes.size(); offset += 4) {
        const QByteArray code = bytes.mid(offset, 4);
        if (std::find(brands.begin(), brands.end(), code) != brands.end())
            return true;
    }
    return false;
}

std::optional<QByteArray> keptIccProfile(const QByteArray& profile)
{
    if (validIccProfile(profile))
        return profile;
    if (profile.size() >= 3 && startsWith(profile, {0x01, 0x01})) {
        const QByteArray rest = profile.mid(2);
        if (validIccProfile(rest))
            return rest;
    }
    return std::nullopt;
}

// Owns its copy of the bytes, which the reader uses through `buffer` until the image is decoded.
ScanImagePngs prepareScanImagePngs(QByteArray bytes)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Qt keeps this limit as a static setting, so it applies to image readers across the process,
    // not just to this one.
    reader.setAllocationLimit(kDecoderAllocationLimitMiB);
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull())
        throw CmrCropException(CmrCropErrorCode::corruptImage);
    const std::optional<QByteArray> profile = keptIccProfile(image.colorSpace().iccProfile());
    // Set before either encoding, so both PNGs carry the same profile; an invalid one is replaced
    // by no colour space at all.
    image.setColorSpace(profile ? QColorSpace::fromIccProfile(*profile) : QColorSpace());

    ScanImagePngs out;
    out.width = image.width();
    out.height = image.height();
    out.fullPng = encodeScanPng(image, kTemporaryPngLevel);
    const int longer = std::max(image.width(), image.height());
    // A photo within the limit is never enlarged: its preview has the full pixel size and differs
    // only in compression level.
    if (longer <= kScanPreviewLongerSide) {
        out.previewPng = encodeScanPng(image, 3);
        return out;
    }
    // The longer side becomes exactly 1400 and the other follows in proportion: 3000 × 2000 gives
    // 1400 × 933. For a strip of 3000 × 1 the short side rounds to 0, which expandedTo lifts to 1
    // so that the scaled image is not null.
    QSize scaled;
    if (image.width() >= image.height())
        scaled = QSize(kScanPreviewLongerSide, int(std::lround(double(image.height()) * kScanPreviewLongerSide / image.width())));
    else
        scaled = QSize(int(std::lround(double(image.width()) * kScanPreviewLongerSide / image.height())), kScanPreviewLongerSide);
    scaled = scaled.expandedTo(QSize(1, 1));
    out.previewPng = encodeScanPng(image.scaled(scaled, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), 3);
    return out;
}

ScanImageStore::ScanImageStore(QString temporaryRoot, HeicToPngConverter heicToPng)
    : m_root(std::move(temporaryRoot)), m_heicToPng(std::move(heicToPng))
{
}

ScanImageStore::~ScanImageStore()
{
    removeFolder();
}

// m_folder is set only once the folder exists, so after a failure the next call tries again.
QString ScanImageStore::scanFolder()
{
    if (m_folder)
        return *m_folder;
    // Every scan's photos go here: a folder another local user made first under the shared
    // temporary folder would see them all, so only the user's own closed folder is taken.
    try {
        const QString parent = privateTemporaryFolder(u"quorvane_cmr_crop"_s, m_root);
        m_folder = ensurePrivateFolder(QDir(parent).filePath(newUuid()));
    } catch (const PrivateFolderError&) {
        throw CmrCropException(CmrCropErrorCode::corruptImage);
    }
    return *m_folder;
}

void ScanImageStore::removeFolder()
{
    // Forgets the path before deleting, which makes a second call do nothing and lets scanFolder
    // start afresh under a new name.
    const std::optional<QString> folder = std::exchange(m_folder, std::nullopt);
    if (folder)
        QDir(*folder).removeRecursively();
}

QString ScanImageStore::writeFile(const QByteArray& bytes, const QString& extension)
{
    const QString path = QDir(scanFolder()).filePath(newUuid() + u'.' + extension);
    // QSaveFile puts the file under its final name only on commit, so a failed write leaves no
    // partial PNG at `path`.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw CmrCropException(CmrCropErrorCode::corruptImage);
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return path;
}

// Holds the store by value, so its folder and converter stay alive while the coroutine is
// suspended.
QCoro::Task<PreparedScanImage> normalizeScanImage(std::shared_ptr<ScanImageStore> store, QByteArray bytes, QString fileName,
    std::optional<QString> heicPath)
{
    const QString extension = scanFileExtension(fileName);
    if (!isScanPhotoExtension(extension))
        throw CmrCropException(CmrCropErrorCode::unsupportedFormat);
    if (!sniffImageFormat(bytes, extension))
        throw CmrCropException(CmrCropErrorCode::corruptImage);
    if (extension == u"heic" || extension == u"heif") {
        if (!heicPath || heicPath->isEmpty() || !store->heicToPng())
            throw CmrCropException(CmrCropErrorCode::heicUnavailable);
        bool converted = true;
        try {
            // The converter reads the file at heicPath, not `bytes`; those served only for the
            // signature check and are replaced here by the PNG. A CmrCropException keeps its code,
            // and any other failure or an empty result becomes heicUnavailable.
            QCoro::Task<QByteArray> converting = store->heicToPng()(*heicPath);
            bytes = co_await converting;
        } catch (const CmrCropException&) {
            throw;
        } catch (...) {
            converted = false;
        }
        if (!converted || bytes.isEmpty())
            throw CmrCropException(CmrCropErrorCode::heicUnavailable);
    }
    QCoro::Task<ScanImagePngs> preparing = runSerializedInBackground(prepareScanImagePngs, std::move(bytes));
    const ScanImagePngs pngs = co_await preparing;
    // A photo too small to hold a page (a 1 × 1 picture) has nothing to find or crop: it says so
    // at once instead of waiting as a page to confirm.
    if (pngs.width < kScanPageMinSide || pngs.height < kScanPageMinSide)
        throw CmrCropException(CmrCropErrorCode::processingFailed);
    PreparedScanImage prepared;
    prepared.name = lastPathComponent(fileName);
    // Written only after the size check above, so a refused photo leaves no file in the folder.
    prepared.pngPath = store->writeFile(pngs.fullPng, u"png"_s);
    prepared.previewPng = pngs.previewPng;
    prepared.width = pngs.width;
    prepared.height = pngs.height;
    co_return prepared;
}

QCoro::Task<PreparedScanImage> loadScanImageFile(std::shared_ptr<ScanImageStore> store, QString path)
{
    // Tested before the disk is touched, so a wrong type is reported as such even when the file
    // does not exist.
    if (!isScanPhotoExtension(scanFileExtension(path)))
        throw CmrCropException(CmrCropErrorCode::unsupportedFormat);
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        throw CmrCropException(CmrCropErrorCode::corruptImage);
    if (info.size() > kScanPhotoMaxBytes)
        throw CmrCropException(CmrCropErrorCode::fileTooLarge);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw CmrCropException(CmrCropErrorCode::corruptImage);
    // Read no more than the limit, should the file have grown since.
    QByteArray bytes = file.read(kScanPhotoMaxBytes + 1);
    // The one extra byte requested above reveals a file over the limit: exactly 52,428,800 bytes
    // pass, 52,428,801 do not.
    if (bytes.size() > kScanPhotoMaxBytes)
        throw CmrCropException(CmrCropErrorCode::fileTooLarge);
    QCoro::Task<PreparedScanImage> normalizing = normalizeScanImage(store, std::move(bytes), info.fileName(), path);
    co_return co_await normalizing;
}

// pageFrom runs outside settlePage's try block, so an exception from detection would escape the
// import. Catching it here keeps a readable photo as a page whose corners can still be set.
QuadDetectionResult detectOrWholeImage(const QByteArray& previewPng)
{
    try {
        return detectDocumentQuad(previewPng);
    } catch (...) {
        return {};
    }
}

namespace {

ScanPage pageFrom(const QString& id, const PreparedScanImage& prepared)
{
    const QuadDetectionResult detection = detectOrWholeImage(prepared.previewPng);
    ScanPage page;
    page.id = id;
    page.name = prepared.name;
    page.pngPath = prepared.pngPath;
    page.previewPng = prepared.previewPng;
    page.width = prepared.width;
    page.height = prepared.height;
    page.detectedQuad = detection.quad;
    // Both quads start equal; detectedQuad keeps the proposal apart from the quad that cropping
    // uses.
    page.quad = detection.quad;
    page.confidence = detection.confidence;
    page.edgesUncertain = !detection.detected;
    page.error.reset();
    return page;
}

// The prepared page, or the error page of the failure's code (corruptImage for any other failure).
QCoro::Task<ScanPage> settlePage(QString id, QString name, QCoro::Task<PreparedScanImage> preparing)
{
    std::optional<CmrCropErrorCode> failure;
    std::optional<PreparedScanImage> prepared;
    try {
        // An exception thrown inside the preparing coroutine is stored in its task and surfaces at
        // this co_await, hence its place inside the try.
        prepared = co_await preparing;
    } catch (const CmrCropException& e) {
        failure = e.code();
    } catch (...) {
        failure = CmrCropErrorCode::corruptImage;
    }
    if (failure)
        co_return scanErrorPage(*failure, id, name);
    co_return pageFrom(id, *prepared);
}

} // namespace

QCoro::Task<ScanPage> importScanFile(std::shared_ptr<ScanImageStore> store, QString path)
{
    const QString id = newUuid();
    // The full path serves as the name here; scanErrorPage shortens it, and a prepared page brings
    // its own name.
    QCoro::Task<ScanPage> settling = settlePage(id, path, loadScanImageFile(std::move(store), path));
    co_return co_await settling;
}

QByteArray rotateScanImage(QByteArray png, bool clockwise)
{
    // Accepts PNG data only, as the format is named. A turn to the left is 270 degrees clockwise,
    // and either turn swaps width and height.
    const QImage image = QImage::fromData(png, "png");
    if (image.isNull())
        throw CmrCropException(CmrCropErrorCode::corruptImage);
    return encodeScanPng(image.transformed(QTransform().rotate(clockwise ? 90 : 270)), kTemporaryPngLevel);
}

} // namespace quorvane
