// Related files as PDF pages and the combined PDF of a document, read back with qpdf and
// pdftotext: the routes, the text pieces, JPEG bytes embedded untouched and turned by their EXIF
// orientation, other formats decoded, frames as pages, originals kept beside the bundle.

#include "core/runtime/AppErrors.h"
#include "core/runtime/Clock.h"
#include "finance/documents/PdfBundling.h"
#include "testing/PdfReadBack.h"
#include "testing/RunTask.h"
#include "testing/SamplePdf.h"
#include "testing/TempDir.h"
#include "testing/TestSupport.h"
#include "testing/ExpectedWarnings.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using testing::runTask;

// Feeds small in-memory files to the PDF conversion functions and to DocumentBundler, then judges
// the result from outside. Helpers encode Qt images, add an EXIF block to a JPEG and assemble a
// GIF; sample PDFs with known page counts stand for the larger documents. Checks go from routing
// and text splitting, through single conversions, up to a whole bundle, where page order and the
// list of kept originals are compared. Page counts, raw byte searches, the qpdf program and text
// extraction do the reading, so qpdf has to be on the path when these tests run.
QByteArray encodedImage(const char* format, QSize size = {120, 80}, QColor color = Qt::red)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format)) << format;
    return bytes;
}

// A JPEG with an EXIF orientation: the APP1 segment goes right after the start marker.
QByteArray withExifOrientation(const QByteArray& jpeg, quint16 orientation)
{
    // The lengths are spelled out because the literals contain zero bytes, and a QByteArray made
    // from the bare literal would stop at the first of them.
    QByteArray tiff("MM\x00\x2a\x00\x00\x00\x08", 8);
    tiff += QByteArray("\x00\x01", 2);                 // one entry
    tiff += QByteArray("\x01\x12\x00\x03\x00\x00\x00\x01", 8); // Orientation, SHORT, 1 value
    // The "MM" header makes the block big-endian, so the high byte goes first: orientation 6 is
    // written as 00 06.
    tiff += char(orientation >> 8);
    tiff += char(orientation & 0xff);
    // An entry's value field is four bytes wide; the two-byte SHORT sits at its start and these
    // zeros fill the rest.
    tiff += QByteArray("\x00\x00", 2);
    tiff += QByteArray("\x00\x00\x00\x00", 4);         // no next directory
    const QByteArray payload = QByteArray("Exif\x00\x00", 6) + tiff;
    QByteArray segment("\xff\xe1", 2);
    // A JPEG segment length counts its own two bytes but not the marker. Here the TIFF part is 26
    // bytes and the payload 32, so the length is 34, written as 00 22.
    const int length = int(payload.size()) + 2;
    segment += char(length >> 8);
    segment += char(length & 0xff);
    segment += payload;
    return jpeg.left(2) + segment + jpeg.mid(2);
}

// A 3-frame animated GIF of 1x1 pixel frames.
QByteArray animatedGif()
{
    QByteArray gif = QByteArray::fromHex("47494638396101000100800000000000ffffff"
                                         "21ff0b4e45545343415045322e300301000000");
    const QByteArray frame = QByteArray::fromHex("21f904000a0000002c00000000010001000002024401");
    // Image data in a GIF ends with an empty block, which is the zero byte added after each copy
    // of the frame; leaving one out would run the frames together.
    gif += frame + QByteArray(1, '\0') + frame + QByteArray(1, '\0') + frame + QByteArray(1, '\0');
    gif += char(0x3b);
    return gif;
}

// Runs qpdf on the bytes and returns its trimmed standard output. Each call overwrites the same
// check.pdf in the temp directory, so calls on one directory must not overlap. If qpdf doesn't
// start the result is empty, and the callers' comparisons fail.
QString qpdfOutput(const QByteArray& pdf, const QStringList& arguments, const testing::TempDir& temp)
{
    const QString path = temp.filePath(u"check.pdf"_qs);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(pdf);
    file.close();
    QProcess qpdf;
    qpdf.start(u"qpdf"_qs, arguments + QStringList{path});
    qpdf.waitForFinished(30000);
    return QString::fromUtf8(qpdf.readAllStandardOutput()).trimmed();
}

TEST(PdfBundling, RoutesAndTextPieces)
{
    // Suffix and MIME type are both matched without regard to case, and either is enough. Only the
    // last suffix counts, so a.jpg.exe has no route, and a MIME type that merely starts with
    // "text/", such as text/csv, is not taken as plain text.
    const std::tuple<QString, QString, PdfConversionRoute> routes[] = {
        {u"scan.PDF"_qs, u"application/octet-stream"_qs, PdfConversionRoute::pdf},
        {u"x"_qs, u"Application/PDF"_qs, PdfConversionRoute::pdf},
        {u"photo.JPG"_qs, u""_qs, PdfConversionRoute::image},
        {u"a.jpeg"_qs, u""_qs, PdfConversionRoute::image},
        {u"a.tif"_qs, u""_qs, PdfConversionRoute::image},
        {u"a.webp"_qs, u""_qs, PdfConversionRoute::image},
        {u"a.bin"_qs, u"image/heic"_qs, PdfConversionRoute::image},
        {u"notes.TXT"_qs, u""_qs, PdfConversionRoute::text},
        {u"notes"_qs, u"text/plain"_qs, PdfConversionRoute::text},
        {u"notes.docx"_qs, u"application/vnd.openxmlformats-officedocument.wordprocessingml.document"_qs, PdfConversionRoute::none},
        {u"a.jpg.exe"_qs, u""_qs, PdfConversionRoute::none},
        {u"a.csv"_qs, u"text/csv"_qs, PdfConversionRoute::none},
    };
    // The content is the same single byte in every row, so the route can come only from the name
    // and the MIME type.
    for (const auto& [name, mime, route] : routes)
        EXPECT_EQ(pdfConversionRoute({QByteArray("x"), name, mime}), route) << name.toStdString();

    const QString emoji = u"😀"_qs; // one code point, two UTF-16 units
    // The limit is 500 code points while the sizes are UTF-16 units: 501 emoji split into 500 and
    // 1, which measure 1000 and 2. Counting units instead would cut at 250 emoji. An empty line
    // still gives one empty piece, so blank lines keep their place.
    const std::pair<QString, QList<qsizetype>> lines[] = {
        {u""_qs, {0}},
        {QString(1200, u'a'), {500, 500, 200}},
        {QString(500, u'b'), {500}},
        {QString(501, u'c'), {500, 1}},
        {emoji.repeated(501), {1000, 2}},
    };
    for (const auto& [line, sizes] : lines) {
        const QStringList pieces = splitTextIntoPieces(line);
        QList<qsizetype> got;
        for (const QString& p : pieces)
            got.append(p.size());
        EXPECT_EQ(got, sizes);
        // Joining the pieces must give the line back, so nothing is trimmed or added at a cut.
        EXPECT_EQ(pieces.join(QString()), line);
    }
}

TEST(PdfBundling, ImagesBecomeOnePagePerFrame)
{
    testing::TempDir temp;
    // A JPEG goes in as its own bytes.
    const QByteArray jpeg = encodedImage("JPEG", {300, 100});
    const QByteArray fromJpeg = renderImageFileAsPdf({jpeg, u"cmr.jpg"_qs, u"image/jpeg"_qs});
    EXPECT_EQ(pdfPageCount(fromJpeg), 1);
    EXPECT_TRUE(fromJpeg.contains(jpeg)) << "the photo is embedded untouched";
    EXPECT_TRUE(qpdfOutput(fromJpeg, {u"--check"_qs}, temp).contains(u"No syntax or stream encoding errors"_qs));

    // Turned a quarter (EXIF 6): still the same bytes, drawn with the sides swapped.
    const QByteArray turned = withExifOrientation(jpeg, 6);
    const QByteArray fromTurned = renderImageFileAsPdf({turned, u"turned.jpg"_qs, u"image/jpeg"_qs});
    EXPECT_TRUE(fromTurned.contains(turned));
    // Captures the six matrix operands a b c d e f of the first "cm" that directly follows a "q".
    const QRegularExpression cm(u"q (\\S+) (\\S+) (\\S+) (\\S+) (\\S+) (\\S+) cm"_qs);
    // Content streams may be compressed, so qpdf rewrites the file in its plain QDF form, without
    // object streams, and the drawing operators can then be searched as text.
    const QByteArray qdfTurned = [&] {
        const QString out = temp.filePath(u"turned-qdf.pdf"_qs);
        QFile in(temp.filePath(u"turned.pdf"_qs));
        in.open(QIODevice::WriteOnly);
        in.write(fromTurned);
        in.close();
        QProcess::execute(u"qpdf"_qs, {u"--qdf"_qs, u"--object-streams=disable"_qs, in.fileName(), out});
        QFile result(out);
        result.open(QIODevice::ReadOnly);
        return result.readAll();
    }();
    const QRegularExpressionMatch m = cm.match(QString::fromLatin1(qdfTurned));
    // This has to stop the test: without a match every captured group is empty and converts to 0,
    // so the two checks for zero below would pass on nothing.
    ASSERT_TRUE(m.hasMatch());
    // A quarter turn clockwise: the image's long rows run down the page, its top-left corner at
    // the top right.
    EXPECT_DOUBLE_EQ(m.captured(1).toDouble(), 0);
    EXPECT_DOUBLE_EQ(m.captured(4).toDouble(), 0);
    // The image's x axis maps to (a, b). With a = 0 and b negative, the 300-pixel rows run down
    // the page, and |b| exceeds |c| because c carries the 100-pixel side.
    EXPECT_LT(m.captured(2).toDouble(), 0);
    EXPECT_GT(std::abs(m.captured(2).toDouble()), std::abs(m.captured(3).toDouble()));

    // Formats a PDF cannot carry are decoded and stored losslessly, not as their own bytes.
    for (const char* format : {"PNG", "BMP", "TIFF", "WEBP"}) {
        const QByteArray bytes = encodedImage(format);
        // When Qt cannot write a format, encodedImage has already recorded the failure; skipping
        // the empty bytes lets the remaining formats still be tried.
        if (bytes.isEmpty())
            continue;
        const QByteArray pdf = renderImageFileAsPdf({bytes, u"scan."_qs + QString::fromLatin1(format).toLower(), QString()});
        EXPECT_EQ(pdfPageCount(pdf), 1) << format;
        // DCTDecode is the PDF filter for JPEG data, so its absence shows the pixels were not put
        // through lossy compression on the way.
        EXPECT_FALSE(pdf.contains("/DCTDecode")) << format;
        EXPECT_TRUE(qpdfOutput(pdf, {u"--check"_qs}, temp).contains(u"No syntax or stream encoding errors"_qs)) << format;
    }

    EXPECT_EQ(pdfPageCount(renderImageFileAsPdf({animatedGif(), u"anim.gif"_qs, u"image/gif"_qs})), 3);

    // Neither the .heic name nor the MIME type makes these bytes an image. The conversion throws
    // instead of returning an empty PDF, and the message carries the file name.
    try {
        renderImageFileAsPdf({QByteArray("not an image at all"), u"photo.heic"_qs, u"image/heic"_qs});
        FAIL();
    } catch (const FormatError& error) {
        EXPECT_EQ(error.message(), u"Could not decode photo.heic"_qs);
    }
}

TEST(PdfBundling, TextFilesFlowOverPages)
{
    testing::TempDir temp;
    PdfResources resources{PdfResourceSettings::defaults(), SystemClock::instance()};
    DocumentBundler bundler(resources);
    // One text covers Windows and Unix line ends, a blank line, Cyrillic in UTF-8 and an unbroken
    // run of 1200 letters, which splits into pieces of 500, 500 and 200.
    QByteArray text = "First line\r\n\r\nТретият ред\n";
    text += QByteArray(1200, 'x');
    const auto pdf = runTask(bundler.convertToPdf({text, u"Notes.txt"_qs, u"text/plain"_qs}));
    ASSERT_TRUE(pdf);
    const QString read = testing::pdfToText(*pdf, temp);
    EXPECT_TRUE(read.contains(u"Notes.txt"_qs)) << read.toStdString();
    EXPECT_TRUE(read.contains(u"First line"_qs));
    EXPECT_TRUE(read.contains(u"Третият ред"_qs));
    EXPECT_EQ(read.count(QLatin1Char('x')), 1200 + 1) << "every piece is there (and the x of .txt)";

    // Many lines flow onto further pages.
    QByteArray longText;
    for (int i = 0; i < 200; ++i)
        longText += "line " + QByteArray::number(i) + "\n";
    const auto longPdf = runTask(bundler.convertToPdf({longText, u"long.txt"_qs, QString()}));
    ASSERT_TRUE(longPdf);
    // An unreadable PDF gives no count, which value_or turns into 0, so it fails here as well.
    EXPECT_GT(pdfPageCount(*longPdf).value_or(0), 2);
    EXPECT_TRUE(testing::pdfToText(*longPdf, temp).contains(u"line 199"_qs));

    // These bytes are not valid UTF-8: 0xcf opens a two-byte sequence and 0xf0 cannot continue it.
    // The text is refused rather than shown with replacement characters.
    EXPECT_THROW(renderTextFileAsPdf({QByteArray("\xcf\xf0\xe8\xec\xe5\xf0"), u"cp1251.txt"_qs, QString()},
                     runTask(resources.loadPdfRegularFont())),
        FormatError);
    // A file without a route gives an empty optional, not an exception; that is how a caller
    // learns to keep the original.
    EXPECT_FALSE(runTask(bundler.convertToPdf({QByteArray("PK"), u"notes.docx"_qs, QString()})));
}

TEST(PdfBundling, OneBundleWithOriginalsBeside)
{
    // The failures it drives are logged where they are handled.
    const quorvane::testing::ExpectedWarning expectedWarning(QStringLiteral("Keeping original document broken.pdf:"));
    testing::TempDir temp;
    PdfResources resources{PdfResourceSettings::defaults(), SystemClock::instance()};
    DocumentBundler bundler(resources);
    const QByteArray invoice = testing::samplePdf(2, u"Invoice"_qs);
    const QList<InMemoryFile> files = {
        {testing::samplePdf(5, u"Work order"_qs), u"Work_Order_7.pdf"_qs, u"application/pdf"_qs},
        {encodedImage("JPEG"), u"7_cmr.jpg"_qs, u"image/jpeg"_qs},
        {QByteArray("Delivered at 14:00"), u"note.txt"_qs, u"text/plain"_qs},
        {QByteArray("PK\x03\x04 docx"), u"terms.docx"_qs, u"application/octet-stream"_qs},
        {QByteArray("%PDF-1.7 broken"), u"broken.pdf"_qs, u"application/pdf"_qs},
    };
    const CombinedPdfResult result = runTask(bundler.combineIntoPdf(files, invoice, u"Invoice_7_documents.pdf"_qs));
    ASSERT_TRUE(result.pdf);
    EXPECT_EQ(result.pdf->fileName, u"Invoice_7_documents.pdf"_qs);
    EXPECT_EQ(result.pdf->mimeType, u"application/pdf"_qs);
    // The count covers the invoice and all five files, including the two that stay originals, so
    // it is not the number of documents merged into the PDF.
    EXPECT_EQ(result.documents, 6);
    ASSERT_EQ(result.originals.size(), 2);
    EXPECT_EQ(result.originals[0].fileName, u"terms.docx"_qs);
    // broken.pdf has the PDF route but cannot be read, so it is set beside the bundle instead of
    // failing it. The originals keep the order in which the files were given.
    EXPECT_EQ(result.originals[1].fileName, u"broken.pdf"_qs);
    // Two invoice pages, five of the work order, one for the photo and one for the note make 9.
    EXPECT_EQ(qpdfOutput(result.pdf->bytes, {u"--show-npages"_qs}, temp), u"9"_qs);
    // pdftotext ends each page with a form feed, so list index is page index: 0 and 1 are the
    // invoice, 2 to 6 the work order, 7 the photo and 8 the note. value() gives an empty string
    // past the end instead of failing hard.
    const QStringList pages = testing::pdfToText(result.pdf->bytes, temp).split(QLatin1Char('\f'));
    EXPECT_TRUE(pages.value(0).contains(u"Invoice"_qs));
    EXPECT_TRUE(pages.value(2).contains(u"Work order"_qs)) << "the invoice pages first, then the work order's";
    EXPECT_TRUE(pages.value(8).contains(u"Delivered at 14:00"_qs));

    // Without the invoice PDF, a single convertible file is the bundle under the bundle's name.
    const CombinedPdfResult single = runTask(bundler.combineIntoPdf({files[1], files[3]}, std::nullopt, u"B.pdf"_qs));
    ASSERT_TRUE(single.pdf);
    EXPECT_EQ(single.pdf->fileName, u"B.pdf"_qs);
    EXPECT_EQ(pdfPageCount(single.pdf->bytes), 1);
    EXPECT_EQ(single.documents, 2);

    // Only originals: no PDF.
    EXPECT_FALSE(runTask(bundler.combineIntoPdf({files[3]}, std::nullopt, u"C.pdf"_qs)).pdf);

    // Returns the message of the AppError thrown, or an empty string when the call succeeds, so
    // comparing with a message also proves that something was thrown.
    const auto failure = [&](QList<InMemoryFile> given, std::optional<QByteArray> main) {
        try {
            runTask(bundler.combineIntoPdf(given, main, u"D.pdf"_qs));
        } catch (const AppError& error) {
            return error.message();
        }
        return QString();
    };
    EXPECT_EQ(failure({}, std::nullopt), u"No documents to bundle"_qs);
    // An empty file stops the whole bundle, unlike an unreadable PDF, which is only set aside.
    EXPECT_EQ(failure({{QByteArray(), u"empty.jpg"_qs, QString()}}, invoice), u"The document is empty: empty.jpg"_qs);
    // The invoice arrives as bare bytes without a name, so the message names the bundle that was
    // asked for.
    EXPECT_EQ(failure({}, QByteArray("garbage")), u"The invoice PDF has no pages: D.pdf"_qs);
}

} // namespace
} // namespace quorvane
