// The import's "Trip Documents" card over its state, offscreen by object name: "Import Work Order"
// opens the source sheet whose entries pick, the files are listed with symbol, name and size and
// can be removed, a refused file shows the error row; the small texts it shows; pictures of the
// card and the sheet in both themes and languages.

#include "core/tests/ui/CardFrameProbe.h"
#include "core/tests/ui/UiTestSupport.h"
#include "work_orders/documents/TripDocumentsPanel.h"
#include "work_orders/ui/TripDocumentsPanelView.h"

#include <QTextDocument>
#include <QDialog>
#include <QDir>
#include <QPushButton>
#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::StringLiterals;
using testing::child;
using testing::eventually;

TEST(TripDocumentsTexts, FileNamesSizesAndSymbols)
{
    const struct {
        qint64 bytes;
        const char* text;
    } sizes[] = {{0, "0 B"}, {-5, "0 B"}, {500, "500.0 B"}, {1023, "1023.0 B"}, {1536, "1.5 KB"}, {52428800, "50.0 MB"},
        {qint64(3) << 30, "3.0 GB"}};
    for (const auto& c : sizes)
        EXPECT_EQ(formatImportFileSize(c.bytes), QString::fromUtf8(c.text)) << c.bytes;
    const struct {
        const char* path;
        const char* symbol;
    } symbols[] = {{"/docs/scan.PDF", "\U0001F4C4"}, {"/docs/photo.jpeg", "\U0001F5BC\uFE0F"}, {"/docs/a.TIFF", "\U0001F5BC\uFE0F"},
        {"/docs/README", "\U0001F4CE"}, {"/docs/notes.txt", "\U0001F4CE"}};
    for (const auto& c : symbols)
        EXPECT_EQ(pickedFileSymbol(QString::fromUtf8(c.path)), QString::fromUtf8(c.symbol)) << c.path;
    EXPECT_EQ(pickedFileName(u"/home/ana/orders/CMR 42.pdf"_s), u"CMR 42.pdf"_s);
    EXPECT_EQ(pickedFileName(u"plain.pdf"_s), u"plain.pdf"_s);
}

QStringList filesOf(int from, int count)
{
    QStringList out;
    for (int i = from; i < from + count; ++i)
        out.append(u"/docs/order-"_s + QString::number(i) + (i % 2 ? u".pdf"_s : u".jpg"_s));
    return out;
}

TEST(TripDocumentsPanelViewTest, PicksListsRemovesAndShowsWhatWasRefused)
{
    testing::ensureFonts();
    UnavailableTripDocumentExtractor extractor;
    std::optional<QStringList> nextPick;
    QStringList editorFiles;
    // Picks what the test sets, sizes PDFs at 1.5 KB and the rest at nothing, imports nothing.
    class Host final : public TripDocumentsPanelHost {
    public:
        Host(std::optional<QStringList>& nextPick, QStringList& editorFiles) : m_nextPick(nextPick), m_editorFiles(editorFiles) {}
        QCoro::Task<std::optional<QStringList>> chooseFiles(QStringList) override { co_return m_nextPick; }
        qint64 fileSize(const QString& path) override { return path.endsWith(u".pdf"_s) ? 1536 : 0; }
        QByteArray readFile(const QString&) override { return QByteArray("%PDF-1.4"); }
        std::uint64_t sessionGeneration() override { return 0; }
        void setSelectedFiles(QStringList files) override { m_editorFiles = files; }
        QCoro::Task<void> applyQueuedImport(QueuedDocumentImport, QString) override { co_return; }
        void showProgress(const QString&) override {}
        void closeProgress() override {}

    private:
        std::optional<QStringList>& m_nextPick;
        QStringList& m_editorFiles;
    };
    TripDocumentsPanel panel(extractor, std::make_shared<Host>(nextPick, editorFiles), Language::english);
    auto window = testing::makeWindow(QSize(520, 1200));
    auto* layout = new QVBoxLayout(window.get());
    auto* view = new TripDocumentsPanelView(panel, window.get());
    layout->addWidget(view);
    layout->addStretch();
    window->show();
    // The card builds itself again on each change of the panel: looked at on the turn after each.
    testing::CardFrameProbe probe({view});
    const auto drawnWhole = [&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        return probe.faults.isEmpty() ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << probe.faults.join(u'\n').toStdString();
    };
    EXPECT_EQ(child<QLabel>(view, "tripDocumentsTitle")->text(), u"Trip Documents"_s);
    EXPECT_FALSE(view->findChild<QLabel*>(u"tripDocumentsSelectedCount"_s));

    // "Import Work Order" opens the sheet of the three sources; the files entry picks.
    const auto browse = [&] {
        auto* button = child<QPushButton>(view, "tripDocumentsImportButton");
        testing::click(button);
        QDialog* sheet = nullptr;
        EXPECT_TRUE(eventually([&] { return (sheet = view->findChild<QDialog*>(u"tripDocumentsSourceSheet"_s)) && sheet->isVisible(); }));
        testing::click(child<QPushButton>(sheet, "tripDocumentsSourceFiles"));
    };
    EXPECT_EQ(child<QPushButton>(view, "tripDocumentsImportButton")->text(), u"Import Work Order"_s);
    EXPECT_EQ(child<QLabel>(view, "tripDocumentsCaption")->text(),
        u"Allowed file formats: JPG, PNG, PDF, TIF · Maximum allowed file size: 50 MB"_s);
    nextPick = filesOf(1, 9);
    // A name that looks like markup is shown, and named in its tooltip, as it is.
    (*nextPick)[1] = u"/docs/<b>cmr & co.jpg"_s;
    // One too long for its tile: cut, it still says it is a PDF.
    const QString longName = u"Frachtbrief Sofia - Varna 2026-000123 signed by the receiver at the ramp in Varna port.pdf"_s;
    (*nextPick)[2] = u"/docs/"_s + longName;
    browse();
    ASSERT_TRUE(eventually([&] { return view->findChildren<QWidget*>(u"tripDocumentsFile"_s).size() == 9 && !panel.busy(); }));
    EXPECT_EQ(child<QPushButton>(view, "tripDocumentsImportButton")->text(), u"Add Document"_s);
    EXPECT_EQ(child<QLabel>(view, "tripDocumentsSelectedCount")->text(), u"Selected files (9)"_s);
    EXPECT_EQ(editorFiles.size(), 9);
    const QList<QLabel*> sizes = view->findChildren<QLabel*>(u"tripDocumentsFileSize"_s);
    EXPECT_EQ(sizes[0]->text(), u"1.5 KB"_s);
    EXPECT_EQ(sizes[1]->text(), u"0 B"_s);
    EXPECT_EQ(view->findChildren<QLabel*>(u"tripDocumentsFileName"_s)[0]->text(), u"order-1.pdf"_s);
    {
        QLabel* marked = view->findChildren<QLabel*>(u"tripDocumentsFileName"_s)[1];
        EXPECT_EQ(marked->text(), u"<b>cmr & co.jpg"_s);
        QTextDocument tip;
        tip.setHtml(marked->toolTip());
        EXPECT_TRUE(Qt::mightBeRichText(marked->toolTip()));
        EXPECT_EQ(tip.toPlainText(), u"<b>cmr & co.jpg"_s) << marked->toolTip().toStdString();
    }
    // The extraction stub reads nothing, so the error row says it in the extraction's words.
    ASSERT_TRUE(eventually([&] { return view->findChild<QWidget*>(u"tripDocumentsError"_s) != nullptr; }));
    EXPECT_TRUE(drawnWhole());
    EXPECT_TRUE(probe.seen.contains(u"tripDocumentsPanel"_s, u"tripDocumentsError"_s));

    // Two more would make eleven: the error row says so and the list keeps ten.
    nextPick = filesOf(20, 2);
    browse();
    ASSERT_TRUE(eventually([&] {
        auto* text = view->findChild<QLabel*>(u"tripDocumentsErrorText"_s);
        return text && text->text() == u"Maximum allowed file count: 10"_s && !panel.busy();
    }));
    EXPECT_EQ(view->findChildren<QWidget*>(u"tripDocumentsFile"_s).size(), 10);
    testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        {
            SCOPED_TRACE(suffix.toStdString());
            testing::expectLabelsWhole(view, "tripDocumentsFileName");
            QLabel* cut = view->findChildren<QLabel*>(u"tripDocumentsFileName"_s)[2];
            EXPECT_NE(cut->text(), longName);
            EXPECT_TRUE(cut->text().endsWith(u".pdf"_s)) << cut->text().toStdString();
            EXPECT_EQ(testing::toolTipText(cut), longName);
        }
        EXPECT_TRUE(view->grab().save(QDir(testing::screenshotDir()).filePath(u"trip-documents-panel-"_s + suffix + u".png"_s)));
        QDialog* sheet = view->showDocumentSourceSheet();
        ASSERT_NE(sheet, nullptr);
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        EXPECT_EQ(child<QPushButton>(sheet, "tripDocumentsSourceCamera")->text(),
            suffix.endsWith(u"bg"_s) ? u"Снимай\nЗаснемете документ с камерата"_s : u"Take photo\nCapture document with camera"_s);
        EXPECT_TRUE(sheet->grab().save(QDir(testing::screenshotDir()).filePath(u"trip-documents-source-sheet-"_s + suffix + u".png"_s)));
        sheet->close();
    });

    // The camera answers on a desktop that it is not there; the close button clears the row.
    testing::click(child<QToolButton>(view, "tripDocumentsErrorClose"));
    ASSERT_TRUE(eventually([&] { return view->findChild<QWidget*>(u"tripDocumentsError"_s) == nullptr; }));
    testing::click(child<QPushButton>(view, "tripDocumentsImportButton"));
    QDialog* sheet = nullptr;
    ASSERT_TRUE(eventually([&] { return (sheet = view->findChild<QDialog*>(u"tripDocumentsSourceSheet"_s)) && sheet->isVisible(); }));
    testing::click(child<QPushButton>(sheet, "tripDocumentsSourceCamera"));
    ASSERT_TRUE(eventually([&] {
        auto* text = view->findChild<QLabel*>(u"tripDocumentsErrorText"_s);
        return text && text->text() == u"Error picking files: Camera capture is only supported on mobile devices."_s;
    }));

    // Removing the second file clears the banner and hands the editor the rest.
    testing::click(view->findChildren<QToolButton*>(u"tripDocumentsRemove"_s)[1]);
    ASSERT_TRUE(eventually([&] { return view->findChildren<QWidget*>(u"tripDocumentsFile"_s).size() == 9; }));
    EXPECT_FALSE(view->findChild<QWidget*>(u"tripDocumentsError"_s));
    EXPECT_EQ(editorFiles.size(), 9);
    EXPECT_FALSE(editorFiles.contains(u"/docs/order-2.jpg"_s));
    EXPECT_TRUE(drawnWhole());
}

} // namespace
} // namespace quorvane
