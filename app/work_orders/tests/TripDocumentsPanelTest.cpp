// The import's documents panel with a stand-in file dialog, file system and extraction: the limits
// of a pick, every accepted file extracted, the camera and picture sources, and results dropped
// once the files or the account moved.

#include "core/runtime/SerializedBackground.h"
#include "testing/RunTask.h"
#include "testing/WaitUntil.h"
#include "work_orders/documents/TripDocumentsPanel.h"
#include "core/runtime/SignalWait.h"

#include <QBuffer>
#include <QCoroSignal>
#include <QImage>

#include <gtest/gtest.h>

#include <future>

namespace quorvane {
namespace {

using testing::runTask;

// Answers when released (or at once), recording what it was asked.
class FakeExtractor final : public TripDocumentExtractor {
public:
    QCoro::Task<TripExtractionResult> extract(QByteArray bytes, QString mimeType) override
    {
        asked.append(QString::fromUtf8(bytes) + u' ' + mimeType);
        askedBytes.append(bytes);
        if (hold)
            co_await nextSignal(&gate, &QObject::objectNameChanged);
        // A copy: the promise moves from what it is given.
        TripExtractionResult copy = answer;
        co_return copy;
    }
    void release()
    {
        hold = false;
        gate.setObjectName(gate.objectName() + u'.');
    }

    QStringList asked;
    QList<QByteArray> askedBytes;
    bool hold = false;
    QObject gate;
    TripExtractionResult answer = TripExtractionResult::succeeded(read("X-1"), {});

    // A work order of that number whose only stop is a loading.
    static TripOcrData read(const char* number)
    {
        TripOcrData data;
        data.tripNumber = QString::fromLatin1(number);
        data.activities = {TripOcrActivity{.type = ActivityType::loading, .address = u"Sofia"_qs}};
        return data;
    }
};

// A small picture of one colour in the given format; empty when it cannot be written.
QByteArray encodedPicture(Qt::GlobalColor colour, const char* format)
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    return image.save(&buffer, format) ? bytes : QByteArray();
}

class TripDocumentsPanelTest : public ::testing::Test {
protected:
    // The editor's side, written down in the fixture.
    class Host final : public TripDocumentsPanelHost {
    public:
        explicit Host(TripDocumentsPanelTest& test) : t(test) {}
        QCoro::Task<std::optional<QStringList>> chooseFiles(QStringList extensions) override
        {
            t.askedExtensions = extensions;
            if (t.pickFails)
                throw std::runtime_error("portal gone");
            co_return t.nextPick;
        }
        qint64 fileSize(const QString& path) override { return t.sizes.value(path, 1000); }
        QByteArray readFile(const QString& path) override
        {
            t.read.append(path);
            if (t.contents.contains(path))
                return t.contents.value(path);
            // A TIFF by its own signature; the preparation types a document by its bytes first.
            if (path.endsWith(u".tif"_qs))
                return QByteArray("II*\0", 4) + path.toUtf8();
            return QByteArray("%PDF-1.4 ") + path.toUtf8();
        }
        std::uint64_t sessionGeneration() override { return t.session; }
        void setSelectedFiles(QStringList files) override { t.editorFiles = files; }
        QCoro::Task<void> applyQueuedImport(QueuedDocumentImport queued, QString path) override
        {
            t.applied.append(queued.documentFileName + u'@' + path + u'=' + queued.data.tripNumber.value_or(QString()));
            t.queued.append(std::move(queued));
            co_return;
        }
        void showProgress(const QString& text) override { t.progress.append(text); }
        void closeProgress() override { ++t.closed; }

    private:
        TripDocumentsPanelTest& t;
    };

    std::shared_ptr<TripDocumentsPanelHost> hooks() { return std::make_shared<Host>(*this); }

    static QStringList files(int from, int count, const char* extension = "pdf")
    {
        QStringList out;
        for (int i = from; i < from + count; ++i)
            out.append(u"/docs/order-"_qs + QString::number(i) + u'.' + QString::fromLatin1(extension));
        return out;
    }

    FakeExtractor extractor;
    std::optional<QStringList> nextPick;
    QHash<QString, qint64> sizes;
    QHash<QString, QByteArray> contents;
    bool pickFails = false;
    std::uint64_t session = 1;
    QStringList askedExtensions;
    QStringList read;
    QStringList editorFiles;
    QStringList applied;
    QList<QueuedDocumentImport> queued;
    QStringList progress;
    int closed = 0;
};

// Files come one at a time and every accepted one is read; several chosen at once are added one
// after the other, and the eleventh is refused.
TEST_F(TripDocumentsPanelTest, EveryAcceptedFileIsExtractedUpToTen)
{
    TripDocumentsPanel panel(extractor, hooks(), Language::english);
    nextPick = files(0, 1);
    runTask(panel.pickFiles());
    EXPECT_EQ(askedExtensions, TripDocumentsPanel::allowedExtensions());
    EXPECT_EQ(editorFiles, panel.selectedFiles());
    EXPECT_EQ(applied, QStringList{u"order-0.pdf@/docs/order-0.pdf=X-1"_qs});
    // The import names the stop the document lacks, also among the read work order's own issues.
    ASSERT_EQ(queued.size(), 1);
    EXPECT_EQ(queued[0].documentBytes, QByteArray("%PDF-1.4 /docs/order-0.pdf"));
    EXPECT_EQ(extractor.asked, QStringList{u"%PDF-1.4 /docs/order-0.pdf application/pdf"_qs}) << "the document as typed by its bytes";
    const QList<TripImportIssue> missing{{u"missing-unloading"_qs,
        u"OCR import is missing an unloading activity. Review before saving."_qs, true}};
    EXPECT_EQ(queued[0].issues, missing);
    EXPECT_EQ(queued[0].data.importIssues, missing);
    EXPECT_EQ(progress, QStringList{u"Extracting trip data from document...\nThis may take a minute."_qs});
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(panel.busy());

    nextPick = files(1, 8);
    runTask(panel.pickFiles());
    EXPECT_EQ(panel.selectedFiles().size(), 9);
    EXPECT_EQ(extractor.asked.size(), 9) << "a second document of the same work order is read too";

    nextPick = files(9, 2);
    runTask(panel.pickFiles());
    EXPECT_EQ(panel.errorText(), u"Maximum allowed file count: 10"_qs);
    EXPECT_EQ(panel.selectedFiles().size(), 10);
    EXPECT_EQ(extractor.asked.size(), 10);
    EXPECT_EQ(panel.selectionGeneration(), 10);

    // The picture folder offers pictures only; the camera is not there on a desktop.
    runTask(panel.chooseDocumentFromGallery());
    EXPECT_EQ(askedExtensions, (QStringList{u"jpg"_qs, u"jpeg"_qs, u"png"_qs}));
    runTask(panel.takeDocumentPhoto());
    EXPECT_EQ(panel.errorText(), u"Error picking files: Camera capture is only supported on mobile devices."_qs);
    panel.clearError();
    EXPECT_FALSE(panel.errorText());

    // Cancelled: nothing changes.
    nextPick.reset();
    runTask(panel.pickFiles());
    EXPECT_EQ(panel.selectedFiles().size(), 10);
    EXPECT_FALSE(panel.errorText());
    EXPECT_FALSE(panel.busy());
}

// A photo goes to the model as it was taken; the work order keeps its PDF copy under the PDF name.
// A picture that does not decode ends in the panel's error, in the panel's language.
TEST_F(TripDocumentsPanelTest, APhotoIsReadAsTakenAndKeptAsAPdf)
{
    const QByteArray jpeg = encodedPicture(Qt::darkGreen, "JPG");
    ASSERT_FALSE(jpeg.isEmpty());
    contents.insert(u"/docs/photo.final.jpg"_qs, jpeg);
    contents.insert(u"/docs/broken.png"_qs, QByteArray("\x89PNG\r\n\x1a\n not a picture"));

    TripDocumentsPanel panel(extractor, hooks(), Language::bulgarian);
    nextPick = QStringList{u"/docs/photo.final.jpg"_qs};
    runTask(panel.pickFiles());
    ASSERT_EQ(queued.size(), 1);
    EXPECT_TRUE(queued[0].documentBytes.startsWith("%PDF")) << "the kept copy is a PDF";
    EXPECT_EQ(queued[0].documentFileName, u"photo.final.pdf"_qs);
    ASSERT_EQ(extractor.askedBytes.size(), 1);
    EXPECT_EQ(extractor.askedBytes[0], jpeg) << "the model reads the photo itself";
    EXPECT_TRUE(extractor.asked[0].endsWith(u" image/jpeg"_qs));

    nextPick = QStringList{u"/docs/broken.png"_qs};
    runTask(panel.pickFiles());
    EXPECT_EQ(panel.selectedFiles().size(), 2) << "the file stays selected";
    EXPECT_EQ(panel.errorText(),
        QString::fromUtf8("Грешка при обработка на документа с OCR: Изображението не може да бъде декодирано"));
    EXPECT_EQ(extractor.askedBytes.size(), 1) << "nothing is sent for a picture that does not decode";
    EXPECT_EQ(queued.size(), 1);
    EXPECT_FALSE(panel.busy());
}

// A photo's PDF copy is made on the application's background runner: while the runner is taken by
// other work the screen goes on and nothing is sent to the model; a photo removed meanwhile is
// dropped once its copy is made.
TEST_F(TripDocumentsPanelTest, APhotosPdfCopyIsMadeOnTheBackgroundRunner)
{
    const QByteArray png = encodedPicture(Qt::darkBlue, "PNG");
    ASSERT_FALSE(png.isEmpty());
    contents.insert(u"/docs/first.png"_qs, png);
    contents.insert(u"/docs/second.png"_qs, png);

    // Holds the runner until released; released in any case before the test ends.
    struct Gate {
        std::promise<void> open;
        std::shared_future<void> opened = open.get_future().share();
        bool released = false;
        void release()
        {
            if (!std::exchange(released, true))
                open.set_value();
        }
        ~Gate() { release(); }
    };

    TripDocumentsPanel panel(extractor, hooks(), Language::english);
    for (const bool removed : {false, true}) {
        SCOPED_TRACE(removed ? "removed while its copy waits" : "kept");
        auto gate = std::make_shared<Gate>();
        QCoro::Task<int> holding = runSerializedInBackground([opened = gate->opened](int) { opened.wait(); return 0; }, 0);
        const int before = int(extractor.asked.size());
        nextPick = QStringList{removed ? u"/docs/second.png"_qs : u"/docs/first.png"_qs};
        QCoro::Task<void> picking = panel.pickFiles();
        EXPECT_TRUE(panel.busy());
        EXPECT_FALSE(testing::waitUntil([&] { return extractor.asked.size() > before; }, 150))
            << "the model waits for the copy";
        if (removed)
            panel.removeFileAt(int(panel.selectedFiles().size()) - 1);
        gate->release();
        EXPECT_EQ(runTask(std::move(holding)), 0);
        runTask(std::move(picking));
        EXPECT_FALSE(panel.busy());
        EXPECT_FALSE(panel.errorText());
        if (removed) {
            EXPECT_EQ(extractor.asked.size(), before) << "a removed photo is not sent";
            EXPECT_EQ(queued.size(), 1);
        } else {
            ASSERT_EQ(queued.size(), 1);
            EXPECT_TRUE(queued[0].documentBytes.startsWith("%PDF"));
            EXPECT_EQ(queued[0].documentFileName, u"first.pdf"_qs);
            EXPECT_EQ(extractor.askedBytes.value(before), png);
        }
    }
    EXPECT_EQ(closed, 2) << "each progress dialog closed";
}

TEST_F(TripDocumentsPanelTest, SizesAreCheckedBeforeAnyByteIsRead)
{
    const struct {
        qint64 bytes;
        std::optional<QString> error;
    } cases[] = {
        {52'428'800, std::nullopt},
        {52'428'801, QString::fromUtf8("Файлът \"order-1.pdf\" надвишава ограничението от 50 MB")},
    };
    for (const auto& c : cases) {
        read.clear();
        TripDocumentsPanel panel(extractor, hooks(), Language::bulgarian);
        nextPick = QStringList{u"/docs/order-1.pdf"_qs, u"/docs/order-2.pdf"_qs};
        sizes = {{u"/docs/order-1.pdf"_qs, c.bytes}, {u"/docs/order-2.pdf"_qs, 999'999'999}};
        runTask(panel.pickFiles());
        EXPECT_EQ(panel.errorText(), c.error.value_or(QString::fromUtf8("Файлът \"order-2.pdf\" надвишава ограничението от 50 MB")));
        EXPECT_EQ(panel.selectedFiles().size(), c.error ? 0 : 1) << "50 MiB is accepted, one byte more is not";
        if (c.error) {
            EXPECT_TRUE(read.isEmpty()) << "no byte of a refused file is read";
        }
    }

    TripDocumentsPanel failing(extractor, hooks(), Language::english);
    pickFails = true;
    runTask(failing.pickFiles());
    EXPECT_EQ(failing.errorText(), u"Error picking files: portal gone"_qs);
    EXPECT_FALSE(failing.busy());
}

TEST_F(TripDocumentsPanelTest, FailuresAndResultsThatAreNoLongerWanted)
{
    TripDocumentsPanel panel(extractor, hooks(), Language::english);
    // A TIF is kept among the files, but the extraction cannot read it.
    nextPick = files(0, 1, "tif");
    runTask(panel.pickFiles());
    EXPECT_EQ(panel.selectedFiles().size(), 1);
    EXPECT_EQ(panel.errorText(), u"Error processing document with OCR: Unsupported OCR file type (image/tiff). Please use PDF, JPG, or PNG."_qs);
    EXPECT_EQ(closed, 1);

    const struct {
        TripExtractionResult result;
        const char* text;
    } failures[] = {
        {TripExtractionResult::failure(OcrFailureReason::unknown),
            "Could not read enough work-order fields from this document. Please create the work order manually."},
        {TripExtractionResult::failure(OcrFailureReason::apiError),
            "Could not read enough work-order fields from this document. Please create the work order manually."},
        {TripExtractionResult::failure(OcrFailureReason::jsonParseFailed),
            "Could not read enough work-order fields from this document. Please create the work order manually."},
        {TripExtractionResult::failure(OcrFailureReason::validationFailed),
            "The work-order OCR result is missing required data. Please review the document and try again."},
        {TripExtractionResult::failure(OcrFailureReason::quotaExceeded),
            "The OCR service quota or rate limit has been reached. Please wait and try again, or use an API key with a "
            "higher quota."},
        {TripExtractionResult::failure(OcrFailureReason::timeout),
            "The OCR service timed out while reading the document. Please try again."},
        {TripExtractionResult{std::nullopt, true, std::nullopt, {}},
            "Could not read enough work-order fields from this document. Please create the work order manually."},
    };
    for (const auto& f : failures) {
        extractor.answer = f.result;
        nextPick = files(int(panel.selectedFiles().size()), 1);
        runTask(panel.pickFiles());
        EXPECT_EQ(panel.errorText(), QString::fromLatin1(f.text));
    }
    EXPECT_TRUE(applied.isEmpty());

    // The account changes while the extraction waits: no message, nothing applied.
    extractor.answer = TripExtractionResult::succeeded(FakeExtractor::read("X-2"), {});
    TripDocumentsPanel fresh(extractor, hooks(), Language::english);
    extractor.hold = true;
    nextPick = files(0, 1);
    QCoro::Task<void> running = fresh.pickFiles();
    ASSERT_TRUE(testing::waitUntil([&] { return extractor.asked.size() == 8; }));
    session = 2;
    extractor.release();
    runTask(std::move(running));
    EXPECT_FALSE(fresh.errorText());
    EXPECT_TRUE(applied.isEmpty());
    EXPECT_FALSE(fresh.busy());

    // A file removed while it is read: the result is dropped; the editor's files follow the panel.
    session = 1;
    TripDocumentsPanel removing(extractor, hooks(), Language::english);
    extractor.hold = true;
    nextPick = files(0, 2);
    QCoro::Task<void> again = removing.pickFiles();
    ASSERT_TRUE(testing::waitUntil([&] { return extractor.asked.size() == 9; }));
    removing.removeFileAt(0);
    EXPECT_TRUE(editorFiles.isEmpty());
    extractor.release();
    runTask(std::move(again));
    EXPECT_TRUE(applied.isEmpty());
    EXPECT_FALSE(removing.errorText());
    EXPECT_FALSE(removing.busy());
    EXPECT_TRUE(removing.selectedFiles().isEmpty()) << "the pick ends with the file that went";
}

} // namespace
} // namespace quorvane
