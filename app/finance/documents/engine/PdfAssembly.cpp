/*
 * Turns images into PDF pages, counts the pages of a PDF and joins several PDFs into one, all in
 * memory. A plain JPEG is embedded with its own bytes after its header has been read for size and
 * colour; other images are decoded and stored as RGB, one page per frame. Images that cannot be
 * used end in a FormatError, an unreadable PDF has no page count, and merging lets qpdf's
 * exceptions through. The functions are offered to callers as a table of pointers behind one C
 * symbol.
 */
#include "finance/documents/engine/PdfAssembly.h"

#include "core/runtime/AppErrors.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QPainter>

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <memory>

// libqpdf joins the pages: it imports a page with its resources as they are, so nothing is
// rendered again and signed or scanned pages keep their bytes; QtPdf can only render pages, and
// QPdfWriter only draw new ones. It also writes the image pages, because a PDF can carry JPEG bytes
// unchanged (DCTDecode) but no other image format: those are decoded and stored losslessly.

namespace quorvane {

namespace {

// PDF points, 72 to the inch: 210 mm / 25.4 * 72 is about 595.28.
constexpr double kA4Width = 595.275590551181;
constexpr double kA4Height = 841.8897637795275;
constexpr double kImageMargin = 24;
// A file of more frames is cut off there rather than filling a mail with pages.
constexpr int kMaxImageFrames = 200;

// The byte array makes its own copy, so it stays valid after the writer's buffer is gone. The
// writer must have finished writing to memory.
QByteArray toBytes(QPDFWriter& writer)
{
    auto buffer = writer.getBufferSharedPointer();
    return QByteArray(reinterpret_cast<const char*>(buffer->getBuffer()), qsizetype(buffer->getSize()));
}

QByteArray writePdf(QPDF& pdf)
{
    QPDFWriter writer(pdf);
    // The memory target has to be set before write.
    writer.setOutputMemory();
    writer.setStaticID(false);
    writer.write();
    return toBytes(writer);
}

// x' = a x + c y + e, y' = b x + d y + f, as PDF's cm operator takes it.
struct Affine {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
    // this after other: first `other`, then this.
    Affine after(const Affine& o) const
    {
        // The other map's shift also passes through this one's matrix: doubling after a shift of 1
        // in x gives a shift of 2.
        return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d, a * o.e + c * o.f + e,
            b * o.e + d * o.f + f};
    }
};

// The map of the image's unit square to its displayed unit square for an EXIF orientation: as
// Qt applies it, mirrored and flipped first, then turned a quarter clockwise.
Affine orientationMap(QImageIOHandler::Transformations t)
{
    Affine m;
    // This value is mirror, flip and quarter turn combined. The steps below would lead to the same
    // map: (x, y) -> (1 - x, 1 - y) -> (1 - y, x).
    if (t == QImageIOHandler::TransformationRotate270)
        return {0, 1, -1, 0, 1, 0}; // (x, y) -> (1 - y, x)
    // Negating x alone would move the square to the left of the origin; the shift of 1 brings it
    // back onto the unit square. The flip does the same for y.
    if (t & QImageIOHandler::TransformationMirror)
        m = Affine{-1, 0, 0, 1, 1, 0}.after(m);
    if (t & QImageIOHandler::TransformationFlip)
        m = Affine{1, 0, 0, -1, 0, 1}.after(m);
    if (t & QImageIOHandler::TransformationRotate90)
        m = Affine{0, -1, 1, 0, 0, 1}.after(m); // (x, y) -> (y, 1 - x)
    return m;
}

bool swapsSides(QImageIOHandler::Transformations t)
{
    // The 270 degree value contains this bit, so both quarter turns count, with or without
    // mirroring.
    return t & QImageIOHandler::TransformationRotate90;
}

struct JpegInfo {
    int width = 0;
    int height = 0;
    int components = 0;
    // Set when an Adobe APP14 segment comes before the frame header.
    bool adobe = false;
};

// Width, height and components from the frame header; none when the markers do not lead to one.
std::optional<JpegInfo> readJpegInfo(const QByteArray& bytes)
{
    // Plain char may be signed, and 0xFF would then compare as -1.
    const auto byte = [&](qsizetype i) { return quint8(bytes.at(i)); };
    if (bytes.size() < 4 || byte(0) != 0xFF || byte(1) != 0xD8)
        return std::nullopt;
    JpegInfo info;
    qsizetype i = 2;
    while (i + 4 <= bytes.size()) {
        if (byte(i) != 0xFF)
            return std::nullopt;
        const quint8 marker = byte(i + 1);
        // A marker may be preceded by extra 0xFF fill bytes, so move on by one and look again.
        if (marker == 0xFF) {
            ++i;
            continue;
        }
        // The big-endian length counts its own two bytes but not the marker's. Bytes 00 10 mean
        // 16, and the next marker is 18 bytes on. Checking the end here keeps the reads within the
        // segment inside the array.
        const int length = (byte(i + 2) << 8) | byte(i + 3);
        if (length < 2 || i + 2 + length > bytes.size())
            return std::nullopt;
        // Seven is the two length bytes plus the five letters, so the name lies wholly inside the
        // segment.
        if (marker == 0xEE && length >= 7 && bytes.mid(i + 4, 5) == "Adobe")
            info.adobe = true;
        // C0 to CF are frame headers except for C4 (Huffman tables), C8 (reserved) and CC
        // (arithmetic coding conditions).
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            // Two bytes of length, one of precision, two each of height and width and one of
            // component count make 8, which covers the reads up to i + 9.
            if (length < 8)
                return std::nullopt;
            info.height = (byte(i + 5) << 8) | byte(i + 6);
            info.width = (byte(i + 7) << 8) | byte(i + 8);
            info.components = byte(i + 9);
            // Sides of 0 would later be divided by, and only these component counts have a colour
            // space chosen for them below.
            if (info.width < 1 || info.height < 1 || (info.components != 1 && info.components != 3 && info.components != 4))
                return std::nullopt;
            return info;
        }
        i += 2 + length;
    }
    return std::nullopt;
}

// One A4 page holding the image centred inside 24-point margins with its aspect kept.
void addImagePage(QPDF& pdf, QPDFObjectHandle image, double displayedWidth, double displayedHeight, const Affine& orient)
{
    const double boxW = kA4Width - 2 * kImageMargin;
    const double boxH = kA4Height - 2 * kImageMargin;
    // The tighter side decides, and small images are enlarged too. An image of 1000 by 500 is
    // limited by its width: 547.28 / 1000 gives about 547.28 by 273.64 points.
    const double scale = std::min(boxW / displayedWidth, boxH / displayedHeight);
    const double w = displayedWidth * scale;
    const double h = displayedHeight * scale;
    const Affine place{w, 0, 0, h, (kA4Width - w) / 2, (kA4Height - h) / 2};
    // The orientation acts on the unit square before it is scaled and moved to the page. The
    // displayed sides must therefore already be swapped for a quarter turn.
    const Affine m = place.after(orient);
    // PDF numbers have no exponent form, hence the fixed notation.
    const std::string content = QStringLiteral("q %1 %2 %3 %4 %5 %6 cm /Im0 Do Q\n")
                                    .arg(m.a, 0, 'f', 6).arg(m.b, 0, 'f', 6).arg(m.c, 0, 'f', 6)
                                    .arg(m.d, 0, 'f', 6).arg(m.e, 0, 'f', 6).arg(m.f, 0, 'f', 6)
                                    .toStdString();
    QPDFObjectHandle contents = QPDFObjectHandle::newStream(&pdf, content);
    QPDFObjectHandle xobjects = QPDFObjectHandle::newDictionary();
    xobjects.replaceKey("/Im0", image);
    QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
    resources.replaceKey("/XObject", xobjects);
    QPDFObjectHandle page = QPDFObjectHandle::parse(
        QStringLiteral("<< /Type /Page /MediaBox [0 0 %1 %2] >>").arg(kA4Width, 0, 'f', 6).arg(kA4Height, 0, 'f', 6).toStdString());
    page.replaceKey("/Resources", resources);
    page.replaceKey("/Contents", contents);
    // False appends the page at the end, which keeps frames in reading order.
    QPDFPageDocumentHelper(pdf).addPage(QPDFPageObjectHelper(pdf.makeIndirectObject(page)), false);
}

QPDFObjectHandle imageStream(QPDF& pdf, int width, int height, const char* colorSpace, int bits, std::string data,
    const char* filter)
{
    QPDFObjectHandle stream = QPDFObjectHandle::newStream(&pdf);
    // A filter name declares that the data is already encoded that way; null means raw samples.
    stream.replaceStreamData(std::move(data), filter ? QPDFObjectHandle::newName(filter) : QPDFObjectHandle::newNull(),
        QPDFObjectHandle::newNull());
    QPDFObjectHandle dict = stream.getDict();
    dict.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
    dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Image"));
    dict.replaceKey("/Width", QPDFObjectHandle::newInteger(width));
    dict.replaceKey("/Height", QPDFObjectHandle::newInteger(height));
    dict.replaceKey("/ColorSpace", QPDFObjectHandle::newName(colorSpace));
    dict.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(bits));
    return stream;
}

// A decoded frame as 8-bit RGB on white: the writer compresses it losslessly.
QPDFObjectHandle losslessImage(QPDF& pdf, QImage frame)
{
    QImage flat(frame.size(), QImage::Format_RGB888);
    // The target has no alpha channel, so transparent areas need a colour to be painted over.
    flat.fill(Qt::white);
    {
        // The inner scope ends the painter before the pixels are read.
        QPainter painter(&flat);
        painter.drawImage(0, 0, frame);
    }
    std::string data;
    data.reserve(std::size_t(flat.width()) * std::size_t(flat.height()) * 3);
    // QImage pads its rows to four bytes but PDF expects them packed: a row 5 pixels wide holds 15
    // bytes of samples in 16. Copying row by row leaves the padding out.
    for (int y = 0; y < flat.height(); ++y)
        data.append(reinterpret_cast<const char*>(flat.constScanLine(y)), std::size_t(flat.width()) * 3);
    return imageStream(pdf, flat.width(), flat.height(), "/DeviceRGB", 8, std::move(data), nullptr);
}

// Being noreturn, it lets callers go on using a value they have just checked.
[[noreturn]] void cannotDecode(const QString& fileName)
{
    throw FormatError(u"Could not decode "_qs + fileName);
}

} // namespace

QByteArray imageBytesAsPdf(const QByteArray& bytes, const QString& fileName)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Four bytes per pixel in whole MiB, plus one for the remainder: 40,000,000 pixels would be
    // 152 whole MiB and give a limit of 153. The setting is static in Qt and so applies to the
    // other readers in the process.
    reader.setAllocationLimit(int(kMaxImagePixels * 4 / (1024 * 1024)) + 1);
    if (!reader.canRead())
        cannotDecode(fileName);
    const QSize size = reader.size();
    // The size is available before decoding, so a huge image is refused early. The product is
    // taken in 64 bits because two int sides can overflow.
    if (size.isValid() && qint64(size.width()) * size.height() > kMaxImagePixels)
        throw FormatError(u"The image is too large: "_qs + fileName);
    try {
        QPDF pdf;
        pdf.emptyPDF();
        const bool jpeg = reader.format() == "jpeg" || reader.format() == "jpg";
        if (jpeg && reader.imageCount() <= 1) {
            // The photo's own bytes: not decoded, not encoded again.
            const std::optional<JpegInfo> info = readJpegInfo(bytes);
            if (!info)
                cannotDecode(fileName);
            // The embedded bytes keep their stored orientation, so the page's matrix has to turn
            // the picture.
            const QImageIOHandler::Transformations orientation = reader.transformation();
            const char* space = info->components == 1 ? "/DeviceGray" : info->components == 3 ? "/DeviceRGB" : "/DeviceCMYK";
            QPDFObjectHandle image = imageStream(pdf, info->width, info->height, space, 8, bytes.toStdString(), "/DCTDecode");
            // Adobe CMYK JPEGs store their inks inverted; this array turns the four channels back.
            if (info->components == 4 && info->adobe)
                image.getDict().replaceKey("/Decode", QPDFObjectHandle::parse("[1 0 1 0 1 0 1 0]"));
            // A photo stored as 4000 by 3000 with a quarter turn is laid out as 3000 by 4000.
            const bool swap = swapsSides(orientation);
            addImagePage(pdf, image, swap ? info->height : info->width, swap ? info->width : info->height,
                orientationMap(orientation));
        } else {
            // Here the reader turns the decoded frames, which is why they are placed with the
            // identity map.
            reader.setAutoTransform(true);
            // Animations give their frames by reading on, multi-page files by jumping on.
            const int announced = reader.imageCount();
            int frames = 0;
            // A count of 0 or less means the number is unknown, and reading goes on until it
            // fails.
            while (frames < kMaxImageFrames && (announced <= 0 || frames < announced)) {
                const QImage frame = reader.read();
                // A frame that cannot be read ends the loop but keeps the pages made so far; the
                // call fails if there are none.
                if (frame.isNull())
                    break;
                ++frames;
                addImagePage(pdf, losslessImage(pdf, frame), frame.width(), frame.height(), Affine{});
                if (!reader.canRead() && !reader.jumpToNextImage())
                    break;
            }
            if (frames == 0)
                cannotDecode(fileName);
        }
        return writePdf(pdf);
    } catch (const AppError&) {
        // This clause stands before the general one so that such an error keeps its own message.
        throw;
    } catch (const std::exception&) {
        cannotDecode(fileName);
    }
}

// Makes one page per JPEG, exactly as large as the caller says and without margins. The pixel
// count does not affect the page size: 1700 by 2200 pixels on 612 by 792 points is 200 per inch.
QByteArray jpegPagesAsPdf(const QList<JpegPage>& pages)
{
    QPDF pdf;
    pdf.emptyPDF();
    for (const JpegPage& source : pages) {
        const std::optional<JpegInfo> info = readJpegInfo(source.jpeg);
        // One unusable page fails the whole call.
        if (!info || source.widthPoints <= 0 || source.heightPoints <= 0)
            throw FormatError(u"Not a JPEG page"_qs);
        const char* space = info->components == 1 ? "/DeviceGray" : info->components == 3 ? "/DeviceRGB" : "/DeviceCMYK";
        QPDFObjectHandle image = imageStream(pdf, info->width, info->height, space, 8, source.jpeg.toStdString(), "/DCTDecode");
        // Stretches the unit square over the whole page, so the proportions are those the caller
        // gives.
        const std::string content = QStringLiteral("q %1 0 0 %2 0 0 cm /Im0 Do Q\n")
                                        .arg(source.widthPoints, 0, 'f', 6)
                                        .arg(source.heightPoints, 0, 'f', 6)
                                        .toStdString();
        QPDFObjectHandle xobjects = QPDFObjectHandle::newDictionary();
        xobjects.replaceKey("/Im0", image);
        QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
        resources.replaceKey("/XObject", xobjects);
        QPDFObjectHandle page = QPDFObjectHandle::parse(QStringLiteral("<< /Type /Page /MediaBox [0 0 %1 %2] >>")
                                                            .arg(source.widthPoints, 0, 'f', 6)
                                                            .arg(source.heightPoints, 0, 'f', 6)
                                                            .toStdString());
        page.replaceKey("/Resources", resources);
        page.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, content));
        QPDFPageDocumentHelper(pdf).addPage(QPDFPageObjectHelper(pdf.makeIndirectObject(page)), false);
    }
    return writePdf(pdf);
}

// Gives no count, rather than an exception, when qpdf cannot open the bytes.
std::optional<int> pdfPageCount(const QByteArray& bytes)
{
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        // The name serves qpdf's messages. The bytes are not copied and must outlive the object.
        pdf.processMemoryFile("count", bytes.constData(), std::size_t(bytes.size()));
        return int(QPDFPageDocumentHelper(pdf).getAllPages().size());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Appends the pages in the order of the list. A part that cannot be read ends the call with qpdf's
// exception, without a partial result.
QByteArray mergePdfDocuments(const QList<QByteArray>& documents)
{
    // Imported pages can still draw their stream data from the source when the result is written,
    // so the sources are kept until then. The caller's bytes must stay in place as well.
    std::vector<std::unique_ptr<QPDF>> sources;
    QPDF merged;
    merged.emptyPDF();
    QPDFPageDocumentHelper pages(merged);
    for (const QByteArray& bytes : documents) {
        auto source = std::make_unique<QPDF>();
        source->setSuppressWarnings(true);
        source->processMemoryFile("part", bytes.constData(), std::size_t(bytes.size()));
        for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(*source).getAllPages())
            pages.addPage(page, false);
        sources.push_back(std::move(source));
    }
    return writePdf(merged);
}

} // namespace quorvane

// C linkage gives the symbol a plain name by which it can be looked up.
extern "C" const quorvane::PdfAssembly* quorvane_pdf_assembly()
{
    using namespace quorvane;
    // The entries are positional and must follow the order of the fields in PdfAssembly. Being
    // static, the table outlives the call that returns its address.
    static const PdfAssembly assembly{&imageBytesAsPdf, &pdfPageCount, &jpegPagesAsPdf, &mergePdfDocuments};
    return &assembly;
}
