// The preview of a truck's document on the offscreen platform against the real local backend,
// driven by object name: the pages of a PDF, an image turned and zoomed within its bounds, the
// download, and what it shows for a file it cannot draw or has no preview for. The preview is
// pictured in both themes and both languages.

#include "fleet/logic/TruckDocuments.h"
#include "fleet/tests/FleetScreensFixture.h"
#include "testing/FileSizeLimit.h"
#include "testing/TempDir.h"

namespace quorvane {
namespace fleettest {
namespace {

TEST_F(FleetScreensTest, ThePreviewDrawsPdfsAndImagesAndShowsWhatItCannotDraw)
{
    const Truck truck = runTask(trucks().createTruck(vehicle(u"CB 5151 AB"_qs)));
    TruckDocumentEditor& editor = account().read(truckDocumentEditorProvider);
    const auto documentWith = [&](const QString& name, const QByteArray& content) {
        TruckDocumentValues values;
        values.title = name;
        values.expirationDate = QDate(2027, 3, 1);
        return runTask(editor.create(truck.id, values, PickedDocumentFile{name, content}));
    };
    QByteArray png;
    {
        QImage image(120, 60, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    QByteArray pdf;
    {
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        QPainter painter(&writer);
        painter.drawText(200, 200, u"Insurance policy, page 1"_qs);
        writer.newPage();
        painter.drawText(200, 200, u"Page 2"_qs);
    }
    const TruckDocument image = documentWith(u"scan.png"_qs, png);
    const TruckDocument policy = documentWith(u"policy.pdf"_qs, pdf);
    const TruckDocument broken = documentWith(u"broken.pdf"_qs, "%PDF-1.4 not really");
    const TruckDocument word = documentWith(u"contract.docx"_qs, "PK word");

    const auto preview = [&](const TruckDocument& document) {
        return new TruckDocumentPreview(&account(), document, false, [this] { opener->opened.append(QUrl(u"external:"_qs)); });
    };
    const auto message = [](QWidget* page) { return page->findChild<QLabel*>(u"truckDocumentPreviewMessage"_qs)->text(); };
    picture(u"truck-document-preview"_qs, [&] { return preview(policy); },
        [](QWidget* page) { return static_cast<TruckDocumentPreview*>(page)->pageCount() == 2; }, QSize(700, 640));

    auto* pdfPage = show(preview(policy), false, Language::english, QSize(700, 640));
    ASSERT_TRUE(eventually([&] { return pdfPage->pageCount() == 2; }));
    EXPECT_EQ(child<QLabel>(pdfPage, "truckDocumentPages")->text(), u"1 / 2"_qs);
    EXPECT_FALSE(child(pdfPage, "truckDocumentPrevious")->isEnabled());
    pdfPage->goToPage(2);
    EXPECT_EQ(child<QLabel>(pdfPage, "truckDocumentPages")->text(), u"2 / 2"_qs);
    EXPECT_FALSE(child(pdfPage, "truckDocumentNext")->isEnabled());
    EXPECT_TRUE(child(pdfPage, "truckDocumentPrevious")->isEnabled());
    // The download writes straight to the chosen file and nowhere else; cancelling writes nothing.
    testing::TempDir chosen;
    QFile::remove(QDir::temp().filePath(u"quorvane-downloads/policy.pdf"_qs));
    runTask(pdfPage->download());
    EXPECT_EQ(opener->saveDialogs, QStringList{u"Download|policy.pdf"_qs});
    EXPECT_TRUE(opener->offeredFiles.isEmpty());
    EXPECT_FALSE(QDir(QDir::tempPath()).exists(u"quorvane-downloads/policy.pdf"_qs));
    opener->savePath = chosen.write(u"policy.pdf"_qs, "the user's older copy");
    runTask(pdfPage->download());
    EXPECT_EQ(chosen.read(u"policy.pdf"_qs), pdf);
    EXPECT_TRUE(messages->currentText().isEmpty()) << "success says nothing";
    EXPECT_EQ(QDir(chosen.path()).entryList(QDir::Files), QStringList{u"policy.pdf"_qs});
#ifdef Q_OS_UNIX
    {
        // A full disk: the older copy stays whole, and the preview says it failed.
        chosen.write(u"policy.pdf"_qs, "the user's older copy");
        {
            const testing::FileSizeLimit full(64);
            runTask(pdfPage->download());
        }
        EXPECT_EQ(chosen.read(u"policy.pdf"_qs), "the user's older copy");
        EXPECT_EQ(messages->currentText(), u"The document could not be displayed. Retry or download the original."_qs);
        EXPECT_TRUE(child(pdfPage, "truckDocumentDownload")->isEnabled()) << "the busy state ends with the failure";
    }
#endif
    opener->savePath.reset();

    auto* imagePage = show(preview(image), false, Language::english, QSize(700, 640));
    ASSERT_TRUE(eventually([&] { return !child<QLabel>(imagePage, "truckDocumentImage")->pixmap().isNull(); }));
    imagePage->rotate();
    EXPECT_EQ(imagePage->quarterTurns(), 1);
    for (int i = 0; i < 10; ++i)
        imagePage->zoom(true);
    EXPECT_DOUBLE_EQ(imagePage->imageScale(), 8.0) << "zoom stops at 8";
    for (int i = 0; i < 20; ++i)
        imagePage->zoom(false);
    EXPECT_DOUBLE_EQ(imagePage->imageScale(), 1.0) << "and at 1";
    imagePage->fitPage();
    EXPECT_EQ(imagePage->quarterTurns(), 0);

    // A file that is no PDF at all: a message with Retry and Open externally, nothing fatal.
    auto* brokenPage = show(preview(broken), false, Language::english, QSize(700, 640));
    ASSERT_TRUE(eventually([&] { return message(brokenPage).startsWith(u"The document could not be displayed"_qs); }));
    EXPECT_TRUE(child(brokenPage, "truckDocumentRetry")->isVisible());
    EXPECT_TRUE(child(brokenPage, "truckDocumentOpenExternally")->isVisible());
    QTest::mouseClick(child<QAbstractButton>(brokenPage, "truckDocumentOpenExternally"), Qt::LeftButton);
    EXPECT_EQ(opener->opened.size(), 1);

    auto* wordPage = show(preview(word));
    EXPECT_TRUE(message(wordPage).startsWith(u"Preview is not available for this file type"_qs));
    EXPECT_FALSE(child(wordPage, "truckDocumentRetry")->isVisible());
    EXPECT_FALSE(child(wordPage, "truckDocumentZoomIn")->isVisible()) << "no tool bar without a preview";
}

} // namespace
} // namespace fleettest
} // namespace quorvane
