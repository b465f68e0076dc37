// A PDF's text layer read back through poppler: the words of every page with their boxes measured
// from the displayed page's top-left corner, Cyrillic kept, a turned page in its displayed
// orientation, and refusals of locked documents and of bytes that are no PDF.

#include "core/pdf/PdfText.h"
#include "testing/TextPdf.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace quorvane {
namespace {

const PdfTextWord* wordOf(const PdfPageText& page, const QString& text)
{
    for (const PdfTextWord& word : page.words)
        if (word.text == text)
            return &word;
    return nullptr;
}

TEST(PdfTextTest, WordsComeWithTheirBoxesFromTheTopOfEveryPage)
{
    const QByteArray pdf = testing::writeTextPdf(
        {{u"Total Sum 100,00 EUR"_s, u"Регистрационен номер СА1234ВХ"_s}, {}, {u"second page"_s}});
    const PdfTextDocument document(pdf);
    ASSERT_EQ(document.pageCount(), 3);

    const PdfPageText first = document.page(0);
    EXPECT_EQ(first.rotation, 0);
    EXPECT_NEAR(first.size.width(), 595.3, 0.5);
    const PdfTextWord* total = wordOf(first, u"Total"_s);
    const PdfTextWord* plate = wordOf(first, u"СА1234ВХ"_s);
    ASSERT_NE(total, nullptr);
    ASSERT_NE(plate, nullptr);
    // Lines written 12 pt apart, the first near the top: y grows downwards.
    EXPECT_NEAR(plate->box.center().y() - total->box.center().y(), 12, 0.5);
    EXPECT_LT(total->box.center().y(), 40);
    EXPECT_LT(total->box.left(), wordOf(first, u"Sum"_s)->box.left());
    EXPECT_NE(wordOf(first, u"Регистрационен"_s), nullptr);

    EXPECT_TRUE(document.page(1).plainText().trimmed().isEmpty());
    EXPECT_EQ(document.page(2).plainText(), u"second page"_s);
}

TEST(PdfTextTest, ATurnedPageIsReadAsDisplayed)
{
    // Two words on one unrotated line: turned by 90 degrees clockwise, the line runs downwards on
    // the displayed page, the first word above the second.
    const QByteArray pdf = testing::writeTurnedTextPdf(90, {{{100, 700}, "first"}, {{300, 700}, "second"}});
    const PdfPageText page = PdfTextDocument(pdf).page(0);
    EXPECT_EQ(page.rotation, 90);
    EXPECT_NEAR(page.size.width(), 800, 0.5);
    EXPECT_NEAR(page.size.height(), 600, 0.5);
    const PdfTextWord* first = wordOf(page, u"first"_s);
    const PdfTextWord* second = wordOf(page, u"second"_s);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NEAR(second->box.center().y() - first->box.center().y(), 200, 15);
    EXPECT_NEAR(first->box.center().x(), second->box.center().x(), 1);

    const PdfPageText upright = PdfTextDocument(testing::writeTurnedTextPdf(0, {{{100, 700}, "first"}})).page(0);
    EXPECT_NEAR(wordOf(upright, u"first"_s)->box.center().y(), 800 - 700 - 3.5, 3);
}

// The document encrypted with a user password (the test's own), as a locked statement arrives.
QByteArray lockedCopy(const QByteArray& bytes)
{
    QPDF pdf;
    pdf.processMemoryFile("plain.pdf", bytes.constData(), static_cast<size_t>(bytes.size()));
    QPDFWriter writer(pdf);
    writer.setOutputMemory();
    writer.setR6EncryptionParameters("test-user-word", "test-owner-word", true, true, true, true, true, true,
        qpdf_r3p_full, true);
    writer.write();
    const std::shared_ptr<Buffer> out = writer.getBufferSharedPointer();
    return QByteArray(reinterpret_cast<const char*>(out->getBuffer()), static_cast<qsizetype>(out->getSize()));
}

TEST(PdfTextTest, ALockedPdfIsRefusedAsLocked)
{
    const QByteArray plain = testing::writeTextPdf({{u"Total Sum 100,00 EUR"_s}});
    EXPECT_EQ(PdfTextDocument(plain).pageCount(), 1);
    try {
        PdfTextDocument document(lockedCopy(plain));
        ADD_FAILURE() << "a locked document was opened";
    } catch (const PdfTextError& error) {
        EXPECT_EQ(error.kind(), PdfTextError::Kind::locked);
    }
}

TEST(PdfTextTest, BytesThatAreNoPdfAreRefused)
{
    for (const QByteArray& bytes : {QByteArray(), QByteArray("%PDF-"), QByteArray("plain text, not a document")}) {
        SCOPED_TRACE(bytes.toStdString());
        try {
            PdfTextDocument document(bytes);
            ADD_FAILURE() << "opened, with " << document.pageCount() << " pages";
        } catch (const PdfTextError& error) {
            EXPECT_EQ(error.kind(), PdfTextError::Kind::damaged);
        }
    }
}

} // namespace
} // namespace quorvane
