// The document scanner's screen on the offscreen platform, by object name: the layouts, the
// corner editor's zoom, keys and drags, drops, the page tiles and the status bar, saving and
// attaching, and pictures in both themes and languages.

#include "core/shell/AppRouter.h"
#include "core/shell/AppStrings.h"
#include "core/runtime/BackgroundTask.h"
#include "core/tests/ui/UiTestSupport.h"
#include "documents/DocumentsModule.h"
#include "documents/scan/CmrScanSession.h"
#include "documents/ui/CmrScanScreen.h"
#include "documents/ui/ScanCornerCanvas.h"
#include "documents/ui/ScanPageEditor.h"
#include "documents/ui/ScanTexts.h"
#include "testing/RunTask.h"
#include "testing/RouterAuthStub.h"
#include "testing/TempDir.h"
#include "work_orders/api/WorkOrderFollowUps.h"
#include "core/runtime/SignalWait.h"
#include "testing/PngBytes.h"

#include <QBuffer>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPdfDocument>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QTimer>
#include <QVariantAnimation>
#include <QWheelEvent>
#include <QToolButton>

#include <gtest/gtest.h>

#include <qcoro/qcorosignal.h>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;
using testing::child;
using testing::eventually;

// Encodes a made-up photo as PNG: a light sheet with six dark lines on a brown ground. The sheet
// covers 0.2 to 0.8 of the width and 0.1 to 0.9 of the height, so 600 × 800 gives a 360 × 640
// sheet at (120, 80). The strong contrast at its border is what the edge detection has to find.
QByteArray sheetPng(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(110, 72, 40));
    QPainter painter(&image);
    painter.fillRect(QRectF(width * 0.2, height * 0.1, width * 0.6, height * 0.8), QColor(245, 244, 238));
    painter.setPen(QPen(QColor(60, 60, 60), 3));
    // The lines lie at 0.25 to 0.25 + 5 × 0.08 = 0.65 of the height, well inside the sheet, so
    // that they do not touch its border.
    for (int i = 0; i < 6; ++i)
        painter.drawLine(QPointF(width * 0.3, height * (0.25 + i * 0.08)), QPointF(width * 0.65, height * (0.25 + i * 0.08)));
    // The painter has to let go of the image before it is encoded.
    painter.end();
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "png");
    return out;
}

// Holds one window and at most one scan screen. open() ties the screen's outside calls (image
// chooser, save dialog, clock, router) to the members below. `chosen` and `savePath` are read when
// a call comes, so a test may set them after open(); `router` is copied into the options and must
// be set before it.
class CmrScanScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = testing::makeWindow(QSize(1200, 800));
        window->show();
    }

    CmrScanScreen* open(std::optional<CmrScanAttachTarget> target = std::nullopt)
    {
        // A test may open several screens in turn; the old one goes first. Null is fine here, but
        // a test that deletes the screen itself must set the pointer to null, or this would delete
        // it twice.
        delete screen;
        CmrScanScreenOptions options;
        options.attachTarget = std::move(target);
        options.temporaryRoot = temp.path();
        options.chooseImages = [this](QStringList, bool) -> QCoro::Task<QStringList> { co_return chosen; };
        // Stands in for the save dialog: it notes the title and the suggested name, waits if the
        // test holds it, then answers with `savePath`. An empty answer is a cancelled dialog.
        options.choosePdfPath = [this](QWidget*, QString title, QString suggested) -> QCoro::Task<std::optional<QString>> {
            dialogTitle = title;
            suggestedName = suggested;
            if (holdSaveDialog) {
                dialogOpen = true;
                // Suspends here, and the screen stays in its saving state, until the test starts
                // the timer.
                co_await nextSignal(&closeSaveDialog, &QTimer::timeout);
                dialogOpen = false;
            }
            co_return savePath;
        };
        // A fixed clock, so that the suggested name is known: 30 December 2026, 9:07 gives
        // CMR_20261230_0907.pdf.
        options.localNow = [] { return QDateTime(QDate(2026, 12, 30), QTime(9, 7)); };
        options.router = router;
        screen = new CmrScanScreen(std::move(options), window.get());
        QObject::connect(screen, &CmrScanScreen::finished, [this](bool attached) { finishedWith = attached; });
        screen->resize(window->size());
        screen->show();
        QCoreApplication::processEvents();
        return screen;
    }

    // Images are read in the background, so tests wait here before they look at the pages. Both
    // conditions are needed: `importing` alone is also false before an import has begun. Files
    // that fail count as well, since they become pages with an error.
    bool importsEnded(int pages)
    {
        return eventually([&] { return !screen->notifier().state().importing && screen->notifier().state().pages.size() == pages; }, 20000);
    }

    // Read from the label's property and not from its text(), so that the checks do not depend on
    // how much of the message is displayed.
    QString statusText() { return child<QLabel>(screen, "cmrScanStatus")->property("fullText").toString(); }

    std::unique_ptr<QWidget> window;
    testing::TempDir temp;
    // Owned by the window as its Qt parent; this is only a pointer to it.
    CmrScanScreen* screen = nullptr;
    QStringList chosen;
    std::optional<QString> savePath;
    QString dialogTitle;
    QString suggestedName;
    // Empty until the screen reports its end, then whether the files were attached.
    std::optional<bool> finishedWith;
    AppRouter* router = nullptr;
    // The save dialog stays open until closeSaveDialog fires.
    bool holdSaveDialog = false;
    bool dialogOpen = false;
    QTimer closeSaveDialog;
};

TEST(CmrScanLayout, CompactWideAndCanvasSizes)
{
    // The wide layout needs at least 900 of width and 600 of height together: 1000 × 599 fails by
    // the height, 899 × 800 by the width, and 900 × 600 just passes.
    EXPECT_TRUE(isCompactScanLayout(QSize(1000, 599)));
    EXPECT_FALSE(isCompactScanLayout(QSize(900, 600)));
    EXPECT_TRUE(isCompactScanLayout(QSize(899, 800)));
    // The image keeps its proportions at a height of 600, so its width is 600 × 3000 / 4000 = 450.
    // The canvas is 48 larger each way: 498 × 648.
    const CornerCanvasLayout layout = cornerCanvasLayout(3000, 4000, QSize(648, 704));
    EXPECT_EQ(layout.image, QSize(450, 600));
    EXPECT_EQ(layout.canvas, QSize(498, 648));
    // Without a known image size there are no proportions to keep, and a square is used instead of
    // dividing by zero.
    EXPECT_EQ(cornerCanvasLayout(0, 0, QSize(648, 704)).image, QSize(600, 600));
    // Each part is padded with zeros and the hour runs to 24: 9:07 becomes 0907 and 21:30 becomes
    // 2130.
    EXPECT_EQ(cmrPdfFileName(QDateTime(QDate(2026, 3, 4), QTime(9, 7))), u"CMR_20260304_0907.pdf"_s);
    EXPECT_EQ(cmrPdfFileName(QDateTime(QDate(2026, 3, 4), QTime(21, 30))), u"CMR_20260304_2130.pdf"_s);
}

TEST_F(CmrScanScreenTest, TheCornerCanvasZoomsAndMovesCornersByKeysAndDrags)
{
    auto* canvas = new ScanCornerCanvas(sheetPng(400, 300), 400, 300, window.get());
    // Leaves a page area of exactly 400 × 300, so at scale 1 one pixel is 1/400 of a corner's x
    // and 1/300 of its y. The numbers below depend on this.
    canvas->resize(448, 404);
    canvas->show();
    QCoreApplication::processEvents();
    std::optional<DocumentQuad> handed;
    // Keeps the last quad the canvas handed out. It is reset before actions that must move no
    // corner, so that a stray call would show.
    canvas->quadChanged = [&](const DocumentQuad& quad) { handed = quad; };

    // More clicks than the way to the limit needs, so the scale has to stop at 5.
    for (int i = 0; i < 11; ++i)
        child<QToolButton>(canvas, "scanZoomIn")->click();
    EXPECT_DOUBLE_EQ(canvas->scale(), 5.0);
    child<QToolButton>(canvas, "scanZoomReset")->click();
    child<QToolButton>(canvas, "scanZoomOut")->click();
    EXPECT_DOUBLE_EQ(canvas->scale(), 1.0);
    // A touch-pad pinch on the page zooms within the same limits.
    const auto pinch = [&](QWidget* target, double value) {
        const QPointF at = QRectF(target->rect()).center();
        QNativeGestureEvent event(Qt::ZoomNativeGesture, QPointingDevice::primaryPointingDevice(), 2, at, at, target->mapToGlobal(at),
            value, QPointF());
        QCoreApplication::sendEvent(target, &event);
    };
    QWidget* surface = child<QWidget>(canvas, "scanCornerSurface");
    // The gesture's value is a relative change: the scale is multiplied by 1 + value, so 1.0
    // doubles it from 1 to 2.
    pinch(surface, 1.0);
    EXPECT_DOUBLE_EQ(canvas->scale(), 2.0);
    // Doubling from 2 gives 4 and then 8, which is held at 5.
    for (int i = 0; i < 4; ++i)
        pinch(surface, 1.0);
    EXPECT_DOUBLE_EQ(canvas->scale(), 5.0);
    // 5 × (1 − 0.9) = 0.5, raised to the lower limit of 1.
    pinch(surface, -0.9);
    EXPECT_DOUBLE_EQ(canvas->scale(), 1.0);

    // Arrow Right on handle 2 at x 0.999 of a 400 px area stops at 1.
    canvas->setQuad({{0.1, 0.1}, {0.999, 0.1}, {0.9, 0.9}, {0.1, 0.9}});
    // Handles are indexed from 0 but named from 1; index 1 is the top right corner, since the quad
    // runs clockwise from the top left.
    ScanCornerHandle* second = canvas->handle(1);
    EXPECT_EQ(second->accessibleName(), u"Document corner 2"_s);
    // A step is two canvas pixels, as Down shows below: 2/400 = 0.005 would bring x to 1.004,
    // outside the image, so it is held at 1.
    QTest::keyClick(second, Qt::Key_Right);
    ASSERT_TRUE(handed.has_value());
    EXPECT_DOUBLE_EQ(handed->topRight.x, 1.0);
    QTest::keyClick(second, Qt::Key_Down);
    EXPECT_NEAR(handed->topRight.y, 0.1 + 2.0 / 300, 1e-9);

    // At zoom 2 a 10 px drag moves the corner by 5 canvas pixels.
    canvas->zoomBy(1.25);
    // The factors multiply: 1.25 × 1.6 = 2.
    canvas->zoomBy(1.6);
    ASSERT_DOUBLE_EQ(canvas->scale(), 2.0);
    ScanCornerHandle* first = canvas->handle(0);
    const QPoint start = first->rect().center();
    const QPoint panned = canvas->panOffset();
    QTest::mousePress(first, Qt::LeftButton, Qt::NoModifier, start);
    // Built by hand so that it carries the left button as held; the handle must see it as part of
    // a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(10, 0)), first->mapToGlobal(QPointF(start + QPoint(10, 0))), Qt::LeftButton,
        Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(first, &move);
    QTest::mouseRelease(first, Qt::LeftButton, Qt::NoModifier, start + QPoint(10, 0));
    // 10 px on screen are 10 / 2 = 5 canvas pixels, and 5 / 400 = 0.0125, so x goes from 0.1 to
    // 0.1125.
    EXPECT_NEAR(handed->topLeft.x, 0.1 + 5.0 / 400, 1e-9);
    EXPECT_EQ(canvas->panOffset(), panned) << "a held handle does not pan the view";

    // A drag on the page itself pans the zoomed view and moves no corner.
    const QPoint middle = surface->rect().center();
    handed.reset();
    QTest::mousePress(surface, Qt::LeftButton, Qt::NoModifier, middle);
    QMouseEvent pan(QEvent::MouseMove, QPointF(middle - QPoint(30, 20)), surface->mapToGlobal(QPointF(middle - QPoint(30, 20))), Qt::LeftButton,
        Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(surface, &pan);
    QTest::mouseRelease(surface, Qt::LeftButton, Qt::NoModifier, middle - QPoint(30, 20));
    // The offset counts like a scroll bar, against the drag: pulling the page 30 left and 20 up
    // raises it by 30 and 20.
    EXPECT_EQ(canvas->panOffset(), panned + QPoint(30, 20));
    EXPECT_FALSE(handed.has_value());
    // At scale 1 the canvas pans at most 48 px past its edges.
    child<QToolButton>(canvas, "scanZoomReset")->click();
    // The middle of the range 0 to 96, with 48 px of slack on either side. Large pans end at its
    // two ends, and a positive panBy lowers the offset.
    EXPECT_EQ(canvas->panOffset(), QPoint(48, 48));
    canvas->panBy(QPointF(500, 500));
    EXPECT_EQ(canvas->panOffset(), QPoint(0, 0));
    canvas->panBy(QPointF(-500, -500));
    EXPECT_EQ(canvas->panOffset(), QPoint(96, 96));

    // A busy page: the handles ignore the keys.
    canvas->setInteractive(false);
    handed.reset();
    QTest::keyClick(first, Qt::Key_Left);
    EXPECT_FALSE(handed.has_value());
    delete canvas;
}

// A photo of one pixel has no page to find or crop: its tile says so as soon as it is read.
TEST_F(CmrScanScreenTest, AOnePixelPhotoGetsItsErrorAtOnce)
{
    open();
    QImage pixel(1, 1, QImage::Format_RGB32);
    pixel.fill(Qt::white);
    testing::dropLocalFiles(screen, {temp.write("drop/pixel.png", testing::pngBytes(pixel))});
    ASSERT_TRUE(importsEnded(1));
    const auto& pages = screen->notifier().state().pages;
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(pages[0].error, CmrCropErrorCode::processingFailed);
    // Tiles use the same names for their inner widgets, so the status is looked up inside its own
    // tile.
    EXPECT_EQ(child<QLabel>(child<QWidget>(screen, "cmrScanTile1"), "cmrScanTileStatus")->text(), u"The page could not be cropped."_s);
    EXPECT_FALSE(child<QPushButton>(screen, "cmrScanPdfButton")->isEnabled());
}

TEST_F(CmrScanScreenTest, DroppedPhotosBecomeTilesAndAPageWithAnErrorBlocksThePdf)
{
    open();
    EXPECT_TRUE(child<QWidget>(screen, "cmrScanDropZone")->isVisible());
    EXPECT_FALSE(child<QPushButton>(screen, "cmrScanAddImages")->isVisible()) << "the wide title bar has no buttons without pages";
    const QString first = temp.write("drop/first.png", sheetPng(600, 800));
    const QString second = temp.write("drop/second.JPG", sheetPng(500, 700));
    const QString wrong = temp.write("drop/notes.txt", "not a photo");
    // A folder named like an image. It gives no page, which is why four dropped paths make three
    // pages; the text file does get one, with an error, so the user sees that it was not taken.
    QDir(temp.path()).mkpath("drop/folder.png");
    testing::dropLocalFiles(screen, {first, temp.filePath("drop/folder.png"), wrong, second});
    ASSERT_TRUE(importsEnded(3));
    const auto& pages = screen->notifier().state().pages;
    EXPECT_EQ(pages[0].name, u"first.png"_s);
    EXPECT_EQ(pages[1].error, CmrCropErrorCode::unsupportedFormat);
    EXPECT_EQ(pages[2].name, u"second.JPG"_s);
    EXPECT_EQ(pages[2].error, CmrCropErrorCode::corruptImage) << "a PNG named .JPG";
    EXPECT_TRUE(child<QPushButton>(screen, "cmrScanAddImages")->isVisible());
    EXPECT_TRUE(child<QPushButton>(screen, "cmrScanClearAll")->isVisible());
    EXPECT_EQ(child<QLabel>(screen, "cmrScanPagesHeading")->text(), u"Pages (3)"_s);
    auto* errorTile = child<QWidget>(screen, "cmrScanTile2");
    EXPECT_EQ(child<QLabel>(errorTile, "cmrScanTileStatus")->text(), u"This file format is not supported."_s);
    // The two are the text file and the PNG named .JPG; each kind of failure holds the PDF back in
    // the same way.
    EXPECT_EQ(statusText(), u"Remove the pages with errors before creating the PDF. Files with errors: 2."_s);
    EXPECT_FALSE(child<QPushButton>(screen, "cmrScanPdfButton")->isEnabled());
    // The disabled filled button's icon fades with its label.
    EXPECT_LE(testing::disabledIconOffOnSurface(child<QPushButton>(screen, "cmrScanPdfButton")), 9);

    // The failing page shows only its error in the editor.
    testing::click(errorTile);
    EXPECT_TRUE(child<QWidget>(screen, "scanFailedPage")->isVisible());
    EXPECT_EQ(child<QLabel>(screen, "scanFailedText")->text(), u"This file format is not supported."_s);
    const auto removeSecond = [&] {
        // Tiles are rebuilt when the pages change, and the old ones wait for deletion. Without
        // this the lookup could meet a tile that is on its way out.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        child<QToolButton>(child<QWidget>(screen->findChild<QScrollArea*>(u"cmrScanTileScroll"_s)->widget(), "cmrScanTile2"),
            "cmrScanTileRemove")->click();
    };
    removeSecond();
    // After the first removal the next page moves up and becomes tile 2, so the same call removes
    // the second failed page and leaves only first.png.
    removeSecond();
    EXPECT_EQ(statusText(), u"Pages still to confirm: 1. Select each page and click Confirm this page."_s);

    child<QPushButton>(screen, "cmrScanClearAll")->click();
    EXPECT_TRUE(screen->notifier().state().pages.isEmpty());
    EXPECT_TRUE(child<QWidget>(screen, "cmrScanDropZone")->isVisible());
}

TEST_F(CmrScanScreenTest, PagesAreRotatedCorrectedConfirmedAndSavedAsOnePdf)
{
    open();
    // One portrait and one landscape image, so that a change of order or a quarter turn shows in
    // the sizes.
    chosen = {temp.write("in/a.png", sheetPng(600, 800)), temp.write("in/b.png", sheetPng(800, 600))};
    child<QPushButton>(screen, "cmrScanChooseImages")->click();
    ASSERT_TRUE(importsEnded(2));
    // The second page's handle dragged onto the first tile: it goes first; the selection stays.
    const QString selected = screen->notifier().selectedPage()->id;
    auto* tiles = screen->findChild<QScrollArea*>(u"cmrScanTileScroll"_s)->widget();
    auto* firstTile = child<QWidget>(tiles, "cmrScanTile1");
    auto* handle = child<QWidget>(child<QWidget>(tiles, "cmrScanTile2"), "cmrScanTileHandle");
    QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, handle->rect().center());
    // The release point is expressed in the handle's own coordinates, though it lies over another
    // tile. No move is sent between press and release, so the release point alone decides where
    // the page goes.
    QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, handle->mapFromGlobal(firstTile->mapToGlobal(firstTile->rect().center())));
    EXPECT_EQ(screen->notifier().state().pages[0].name, u"b.png"_s);
    // The selection follows the page's id and not its place in the list, which has just changed.
    EXPECT_EQ(screen->notifier().selectedPage()->id, selected);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ScanPageEditor* editor = screen->editor();
    EXPECT_EQ(child<QLabel>(editor, "scanEditorTitle")->text(), u"Document preview"_s);
    EXPECT_EQ(child<QLabel>(editor, "scanEditorBadge")->text(), u"Paper edges detected — review and confirm"_s);
    // The editor opens on the cropped preview; the turning tools appear only after the switch to
    // the corners.
    EXPECT_FALSE(child<QToolButton>(editor, "scanRotateRight")->isVisible());

    child<QPushButton>(editor, "scanEditorModeSwitch")->click();
    EXPECT_EQ(child<QLabel>(editor, "scanEditorTitle")->text(), u"Review the four document corners"_s);
    ASSERT_NE(editor->canvas(), nullptr);
    child<QToolButton>(editor, "scanRotateRight")->click();
    // While the page turns it is busy: the editor's buttons and handles wait.
    ASSERT_TRUE(screen->notifier().selectedPage()->busy);
    // No event has been processed since the click, so the busy state must already be set by the
    // click itself and not by the work that follows.
    for (const char* name : {"scanEditorModeSwitch", "scanConfirmPage"})
        EXPECT_FALSE(child<QPushButton>(editor, name)->isEnabled()) << name;
    for (const char* name : {"scanRotateLeft", "scanRotateRight", "scanDetectAgain", "scanWholeImage"})
        EXPECT_FALSE(child<QToolButton>(editor, name)->isEnabled()) << name;
    // Both are awaited: the new turn count and the end of the busy state, without which the
    // buttons below would still be off.
    ASSERT_TRUE(eventually([&] { return screen->notifier().selectedPage()->rotationQuarterTurns == 1 && !screen->notifier().selectedPage()->busy; }));
    // The selected page is a.png, 600 × 800; a quarter turn swaps its sides.
    EXPECT_EQ(screen->notifier().selectedPage()->width, 800);
    child<QToolButton>(editor, "scanWholeImage")->click();
    EXPECT_EQ(child<QLabel>(editor, "scanEditorBadge")->text(), u"Paper edges were uncertain — adjust the corners manually"_s);
    child<QToolButton>(editor, "scanDetectAgain")->click();
    // Checked straight after the click, so finding the edges again must take effect without a
    // wait.
    EXPECT_FALSE(screen->notifier().selectedPage()->edgesUncertain);
    QTest::keyClick(editor->canvas()->handle(2), Qt::Key_Up);
    EXPECT_FALSE(screen->notifier().selectedPage()->reviewed);

    // A bow-tie: the confirm button goes off and the preview says why.
    screen->notifier().updateSelectedQuad({{0.1, 0.1}, {0.9, 0.1}, {0.1, 0.9}, {0.9, 0.9}});
    // The last two corners are swapped, so the side from (0.9, 0.1) to (0.1, 0.9) crosses the one
    // from (0.9, 0.9) to (0.1, 0.1) at (0.5, 0.5). Such a quad has no inside to straighten.
    EXPECT_FALSE(child<QPushButton>(editor, "scanConfirmPage")->isEnabled());
    EXPECT_LE(testing::disabledIconOffOnSurface(child<QPushButton>(editor, "scanConfirmPage")), 9);
    child<QPushButton>(editor, "scanEditorModeSwitch")->click();
    EXPECT_EQ(child<QLabel>(editor, "scanCropPreview")->text(),
        u"Move the corners into a valid four-sided shape to preview the result."_s);
    // Puts a usable quad back; the preview checks and the confirmation below need one.
    screen->notifier().resetSelectedCrop();
    // The cropped page zooms with the wheel from 1 to 4 times about the pointer and pans while zoomed.
    auto* preview = child<ScanCropPreview>(editor, "scanCropPreview");
    EXPECT_TRUE(preview->text().isEmpty());
    const QPointF centre = QRectF(preview->rect()).center();
    const auto wheel = [&](int steps) {
        // 120 is one notch of an ordinary wheel in Qt's units; a negative count turns it back.
        QWheelEvent event(centre, preview->mapToGlobal(centre), QPoint(), QPoint(0, 120 * steps), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(preview, &event);
    };
    {
        QNativeGestureEvent pinch(Qt::ZoomNativeGesture, QPointingDevice::primaryPointingDevice(), 2, centre, centre,
            preview->mapToGlobal(centre), 0.5, QPointF());
        QCoreApplication::sendEvent(preview, &pinch);
        EXPECT_DOUBLE_EQ(preview->scale(), 1.5) << "a touch-pad pinch zooms the page";
    }
    // Starts from the 1.5 that the pinch left and turns further than needed, so the scale must
    // stop at 4.
    for (int i = 0; i < 8; ++i)
        wheel(1);
    EXPECT_DOUBLE_EQ(preview->scale(), 4.0);
    // Zooming by s about a point c from offset 0 moves the page to c × (1 − s), which is −3 × c at
    // scale 4. The steps all share one point, so their number does not matter.
    EXPECT_NEAR(preview->offset().x(), -3 * centre.x(), 1e-6) << "the point under the pointer stays";
    const auto drag = [&](QPoint by) {
        const QPoint from = preview->rect().center();
        QTest::mousePress(preview, Qt::LeftButton, Qt::NoModifier, from);
        QMouseEvent move(QEvent::MouseMove, QPointF(from + by), preview->mapToGlobal(QPointF(from + by)), Qt::LeftButton, Qt::LeftButton,
            Qt::NoModifier);
        QCoreApplication::sendEvent(preview, &move);
        QTest::mouseRelease(preview, Qt::LeftButton, Qt::NoModifier, from + by);
    };
    const QPointF before = preview->offset();
    drag(QPoint(20, 10));
    EXPECT_EQ(preview->offset(), before + QPointF(20, 10));
    drag(QPoint(100000, 100000));
    EXPECT_EQ(preview->offset(), QPointF(0, 0)) << "the page's corner stops at the view's";
    for (int i = 0; i < 8; ++i)
        wheel(-1);
    EXPECT_DOUBLE_EQ(preview->scale(), 1.0);
    // Two clicks on one button confirm two pages: after the first, the selection has to move on to
    // the page still open.
    child<QPushButton>(editor, "scanConfirmPage")->click();
    child<QPushButton>(editor, "scanConfirmPage")->click();
    EXPECT_EQ(statusText(), u"All pages are confirmed. The PDF is ready."_s);
    auto* pdfButton = child<QPushButton>(screen, "cmrScanPdfButton");
    EXPECT_EQ(pdfButton->text(), u"Save PDF"_s);
    ASSERT_TRUE(pdfButton->isEnabled());

    QDir(temp.path()).mkpath("out");
    // Given without an ending; the screen adds ".pdf", as the status and the file loaded below
    // show. Its folder is made first, since a missing one makes the save fail.
    savePath = temp.filePath("out/CMR scan");
    pdfButton->click();
    ASSERT_TRUE(eventually([&] { return screen->notifier().state().savedPdfPath.has_value(); }));
    EXPECT_EQ(dialogTitle, u"Save cropped CMR PDF"_s);
    EXPECT_EQ(suggestedName, u"CMR_20261230_0907.pdf"_s);
    EXPECT_EQ(statusText(), u"PDF saved to "_s + savePath.value() + u".pdf"_s);
    QPdfDocument pdf;
    ASSERT_EQ(pdf.load(savePath.value() + u".pdf"_s), QPdfDocument::Error::None);
    EXPECT_EQ(pdf.pageCount(), 2);

    // Moving a corner takes the saved message away.
    child<QPushButton>(editor, "scanEditorModeSwitch")->click();
    // Only the page whose corner moved loses its confirmation, so one is left to confirm out of
    // two.
    QTest::keyClick(editor->canvas()->handle(0), Qt::Key_Right);
    EXPECT_TRUE(statusText().startsWith(u"Pages still to confirm: 1."_s));

    // The scan's folder goes with the screen.
    const QString folder = QFileInfo(screen->notifier().state().pages[0].pngPath).absolutePath();
    // Checked before the delete, or the last expectation would also pass for a folder that never
    // existed.
    ASSERT_TRUE(QFileInfo::exists(folder));
    delete screen;
    screen = nullptr;
    EXPECT_FALSE(QFileInfo::exists(folder));
}

namespace {


} // namespace

// Below 600 px of height: the pages, the editor and the status in one column (the tiles 112 px
// high at the default text size, the editor's content 320 px, the button under the message across
// the screen), and the selected tile blends into its accent look over 200 ms.
TEST_F(CmrScanScreenTest, TheCompactLayoutStacksTheWorkspaceAndTheSelectionIsAnimated)
{
    // Before open(), which gives the screen the window's size.
    window->resize(1000, 599);
    open();
    chosen = {temp.write("in/a.png", sheetPng(600, 800)), temp.write("in/b.png", sheetPng(800, 600))};
    child<QPushButton>(screen, "cmrScanChooseImages")->click();
    ASSERT_TRUE(importsEnded(2));
    // Starts from the first page, so that choosing the second one below is a real change with
    // something to animate.
    screen->notifier().selectPage(screen->notifier().state().pages[0].id);
    QCoreApplication::processEvents();
    auto* tiles = screen->findChild<QScrollArea*>(u"cmrScanTileScroll"_s);
    EXPECT_GE(tiles->height(), 112);
    EXPECT_LE(tiles->height(), 112 + 8);
    EXPECT_EQ(child<QWidget>(screen->editor(), "scanEditorContent")->height(), 320);
    auto* message = child<QLabel>(screen, "cmrScanStatus");
    auto* button = child<QPushButton>(screen, "cmrScanPdfButton");
    EXPECT_GT(button->y(), message->y()) << "the button stands under the message";
    EXPECT_GT(button->width(), screen->width() / 2);
    EXPECT_GT(child<QWidget>(screen, "cmrScanWorkspace")->minimumSizeHint().height(),
        child<QWidget>(screen, "cmrScanWorkspaceScroll")->height() - 1) << "the column scrolls";

    const auto tile = [&](int n) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // child() takes a plain C string; the temporary that holds the name lives until this
        // expression ends, which is long enough.
        return child<QWidget>(tiles->widget(), QString(u"cmrScanTile"_s + QString::number(n)).toUtf8().constData());
    };
    screen->notifier().selectPage(screen->notifier().state().pages[1].id);
    // Looked up on the tile as it is after the selection, since the earlier one may have been
    // replaced.
    auto* blend = tile(2)->findChild<QVariantAnimation*>(u"cmrScanTileSelection"_s);
    ASSERT_NE(blend, nullptr);
    EXPECT_EQ(blend->duration(), 200);
    EXPECT_EQ(blend->state(), QAbstractAnimation::Running);
    EXPECT_LT(tile(2)->property("selection").toDouble(), 1.0);
    // Both ends are awaited: the newly selected tile reaches 1 while the one left behind goes back
    // to 0.
    EXPECT_TRUE(eventually([&] { return tile(2)->property("selection").toDouble() == 1.0 && tile(1)->property("selection").toDouble() == 0.0; }));

    window->resize(1200, 800);
    // The screen does not follow the window by itself, as open() sets its size by hand too.
    screen->resize(window->size());
    QCoreApplication::processEvents();
    EXPECT_EQ(child<QWidget>(screen, "cmrScanPagePanel")->width(), 210);
    EXPECT_LE(std::abs(button->geometry().center().y() - message->geometry().center().y()), 4) << "one row in the wide layout";
}

TEST_F(CmrScanScreenTest, ThePageIsNotLeftWhileItsPdfIsMade)
{
    const RouteTable table({pageRoute(u"/cmr-crop"_s, u"cmrCrop"_s, RouteAccess::signedIn),
                            pageRoute(u"/home"_s, u"home"_s, RouteAccess::signedIn)});
    const testing::RouterAuthStub auth{u"user-1"_s};
    AppRouter appRouter(table, auth);
    appRouter.go(u"/cmr-crop"_s);
    // Has to come before open(), which copies the pointer into the screen's options.
    router = &appRouter;
    open();
    chosen = {temp.write("in/a.png", sheetPng(600, 800))};
    child<QPushButton>(screen, "cmrScanChooseImages")->click();
    ASSERT_TRUE(importsEnded(1));
    child<QPushButton>(screen->editor(), "scanConfirmPage")->click();
    holdSaveDialog = true;
    // The held dialog will end as cancelled, so no file is written and only the waiting is tested.
    savePath = std::nullopt;
    closeSaveDialog.setSingleShot(true);
    child<QPushButton>(screen, "cmrScanPdfButton")->click();
    // From here the build is known to stand at the save dialog, and stays there until the timer is
    // started.
    ASSERT_TRUE(eventually([&] { return dialogOpen; }));
    ASSERT_TRUE(screen->notifier().state().buildingPdf);
    EXPECT_EQ(child<QPushButton>(screen, "cmrScanPdfButton")->text(), u"Creating PDF..."_s);
    EXPECT_TRUE(child<QWidget>(screen, "cmrScanPdfBusy")->isVisible());
    EXPECT_FALSE(child<QPushButton>(screen, "cmrScanClearAll")->isEnabled());
    appRouter.go(u"/home"_s);
    EXPECT_EQ(appRouter.current().state.location.path, u"/cmr-crop"_s) << "left while the PDF was made";

    // Fires on the next turn of the event loop and lets the held dialog answer. Once the build has
    // ended, the same navigation must go through.
    closeSaveDialog.start(0);
    ASSERT_TRUE(eventually([&] { return !screen->notifier().state().buildingPdf; }));
    appRouter.go(u"/home"_s);
    EXPECT_EQ(appRouter.current().state.location.path, u"/home"_s);
    // The router is local to this test, while the fixture's window would keep the screen alive
    // beyond it; so the screen goes first.
    delete screen;
    screen = nullptr;
    router = nullptr;
}

// The work orders' scanner: its chooser is titled for the photos, and its dialog is not closed
// while the PDF is attached.
TEST_F(CmrScanScreenTest, TheAttachDialogChoosesCmrImagesAndStaysWhileAttaching)
{
    const std::shared_ptr<WorkOrderPhotoScanner> scanner = makeScanScreenPhotoScanner(nullptr);
    QTimer answerUpload;
    answerUpload.setSingleShot(true);
    bool uploading = false;
    std::optional<bool> closedWith;
    startOwnedTask(window.get(), u"cropAndAttach"_s, [&]() -> QCoro::Task<void> {
        // cropAndAttach ends only when its dialog closes. It therefore runs as a task beside the
        // test, which works the dialog meanwhile and reads the outcome from `closedWith`.
        QCoro::Task<bool> showing = scanner->cropAndAttach(window.get(), {temp.write("wo/page.png", sheetPng(600, 800))}, {},
            u"W-17_CMR.pdf"_s, [&](QStringList) -> QCoro::Task<bool> {
                // Marks that the upload has begun, then holds it until `answerUpload` fires, so
                // that the dialog can be tested in between.
                uploading = true;
                co_await nextSignal(&answerUpload, &QTimer::timeout);
                co_return true;
            });
        closedWith = co_await showing;
    });
    QDialog* dialog = nullptr;
    ASSERT_TRUE(eventually([&] { return (dialog = window->findChild<QDialog*>(u"cropAndAttachScreen"_s)) != nullptr; }));
    auto* scan = dialog->findChild<CmrScanScreen*>(u"cmrScanScreen"_s);
    ASSERT_TRUE(eventually([&] { return !scan->notifier().state().importing && scan->notifier().state().pages.size() == 1; }, 20000));

    child<QPushButton>(scan, "cmrScanAddImages")->click();
    QFileDialog* chooser = nullptr;
    ASSERT_TRUE(eventually([&] { return (chooser = dialog->findChild<QFileDialog*>()) != nullptr && chooser->isVisible(); }));
    EXPECT_EQ(chooser->windowTitle(), u"Choose CMR images"_s);
    static_cast<QDialog*>(chooser)->reject();
    // A cancelled chooser must not leave the screen importing; the page is confirmed only after
    // that.
    ASSERT_TRUE(eventually([&] { return !scan->notifier().state().importing; }));

    child<QPushButton>(scan->editor(), "scanConfirmPage")->click();
    child<QPushButton>(scan, "cmrScanPdfButton")->click();
    ASSERT_TRUE(eventually([&] { return uploading; }));
    ASSERT_TRUE(scan->attaching());
    // Two ways out are tried, the Escape key and closing the window. Events are then processed, so
    // that a close put off to the event loop would show as well.
    QTest::keyClick(dialog, Qt::Key_Escape);
    dialog->close();
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialog->isVisible()) << "closed while attaching";
    EXPECT_FALSE(closedWith.has_value());

    // The held upload now answers true, which closes the dialog and becomes the result of
    // cropAndAttach.
    answerUpload.start(0);
    ASSERT_TRUE(eventually([&] { return closedWith.has_value(); }));
    EXPECT_TRUE(*closedWith);
}

TEST_F(CmrScanScreenTest, AttachModeSendsThePdfWithTheOtherFilesAndCloses)
{
    QStringList received;
    // Captured by reference, so the same target first refuses and, once this is set to true,
    // accepts.
    bool answer = false;
    CmrScanAttachTarget target;
    target.initialImages = {temp.write("wo/page.png", sheetPng(600, 800))};
    target.furtherFiles = {temp.write("wo/pod.pdf", "%PDF-1.4 proof")};
    target.pdfName = u"W-17_CMR.pdf"_s;
    target.attach = [&](QStringList files) -> QCoro::Task<bool> {
        received = files;
        // The files must exist and have content while the callback runs; the scan's folder is
        // removed only after a successful attach.
        for (const QString& file : files)
            EXPECT_TRUE(QFileInfo(file).size() > 0) << file.toStdString();
        co_return answer;
    };
    // Passed by value, so `target` keeps its lists for the comparison below.
    open(target);
    EXPECT_EQ(child<QLabel>(screen, "cmrScanTitle")->text(), u"Crop document & attach"_s);
    ASSERT_TRUE(importsEnded(1));
    auto* attach = child<QPushButton>(screen, "cmrScanPdfButton");
    EXPECT_EQ(attach->text(), u"Attach PDF"_s);
    EXPECT_FALSE(attach->isEnabled());
    child<QPushButton>(screen->editor(), "scanConfirmPage")->click();
    attach->click();
    // `received` is filled inside the callback, before the attach is over, so the end of attaching
    // is awaited too.
    ASSERT_TRUE(eventually([&] { return !received.isEmpty() && !screen->attaching(); }));
    EXPECT_EQ(QFileInfo(received[0]).fileName(), u"W-17_CMR.pdf"_s);
    // The scan's PDF comes first and the further files follow it.
    EXPECT_EQ(received[1], target.furtherFiles[0]);
    EXPECT_FALSE(finishedWith.has_value()) << "a refused attach keeps the scan";
    EXPECT_EQ(screen->notifier().state().pages.size(), 1);

    answer = true;
    // Emptied so that the path checked at the end comes from the second attach.
    received.clear();
    attach->click();
    ASSERT_TRUE(eventually([&] { return finishedWith.has_value(); }));
    EXPECT_TRUE(*finishedWith);
    EXPECT_FALSE(QFileInfo::exists(received[0])) << "the scan's folder is gone after the attach";
}

TEST_F(CmrScanScreenTest, Pictures)
{
    testing::ensureFonts();
    const QString good = temp.write("pic/cmr-1.png", sheetPng(900, 1200));
    // This type is not accepted, which gives the second tile an error to show.
    const QString bad = temp.write("pic/cmr-2.gif", "GIF89a");
    testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        const auto shoot = [&](const QString& name) {
            // The rebuilt tiles lay out on the next turns of the event loop.
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
            EXPECT_TRUE(screen->grab().save(QDir(testing::screenshotDir()).filePath(name + suffix + u".png"_s)));
        };
        // Replaces the screen of the round before, so each theme and language starts without
        // pages.
        open();
        shoot(u"cmr-scan-empty-"_s);
        testing::dropLocalFiles(screen, {good, bad});
        ASSERT_TRUE(importsEnded(2));
        screen->notifier().selectPage(screen->notifier().state().pages[0].id);
        shoot(u"cmr-scan-preview-"_s);
        // Every word of a page tile's texts stands whole in the wide page list, in either language.
        int checked = 0;
        for (QLabel* label : screen->findChildren<QLabel*>()) {
            const QString name = label->objectName();
            // Only labels that show text in a tile are measured: hidden ones, those elsewhere and
            // the thumbnail are passed over.
            if (!label->isVisible() || !name.startsWith(u"cmrScanTile"_s) || name == u"cmrScanTileThumbnail"_s)
                continue;
            const QFontMetrics metrics(label->font());
            // A label that wraps can break at its spaces, so each word has to fit by itself; one
            // that does not wrap must fit as a whole.
            const QStringList words = label->wordWrap() ? label->text().split(u' ', Qt::SkipEmptyParts) : QStringList{label->text()};
            for (const QString& word : words)
                EXPECT_LE(metrics.horizontalAdvance(word), label->contentsRect().width())
                    << name.toStdString() << ": " << word.toStdString() << " in " << suffix.toStdString();
            ++checked;
        }
        // Three labels on each of two tiles make 6. Without this the loop would also pass if it
        // found no label at all.
        EXPECT_GE(checked, 6) << "the number, name and status of both tiles";
        child<QPushButton>(screen->editor(), "scanEditorModeSwitch")->click();
        shoot(u"cmr-scan-corners-"_s);
        for (int i = 0; i < 3; ++i)
            child<QToolButton>(screen->editor()->canvas(), "scanZoomIn")->click();
        shoot(u"cmr-scan-corners-zoomed-"_s);
        child<QPushButton>(screen->editor(), "scanEditorModeSwitch")->click();
        auto* preview = child<ScanCropPreview>(screen->editor(), "scanCropPreview");
        preview->zoomBy(2.5, QRectF(preview->rect()).center());
        shoot(u"cmr-scan-preview-zoomed-"_s);
        // Around the page lies the theme's field colour: a fixed white lit up the dark screen.
        const QImage drawn = preview->grab().toImage();
        // The pixel is 2 px from the left edge at half the height, outside the drawn page, so it
        // shows the view's background.
        EXPECT_EQ(QColor(drawn.pixel(2, drawn.height() / 2)), themeOf(preview).inputFill) << suffix.toStdString();
        screen->notifier().selectPage(screen->notifier().state().pages[1].id);
        shoot(u"cmr-scan-error-page-"_s);
        // A save that fails: the banner above the pages.
        screen->notifier().removePage(screen->notifier().state().pages[1].id);
        // The page with the error is already gone, as it would block the PDF; with the last page
        // confirmed the button is on.
        screen->notifier().confirmSelectedPage();
        // The folder does not exist, so writing the PDF fails after the save dialog has answered.
        savePath = temp.filePath(u"no-such-folder/scan"_s);
        child<QPushButton>(screen, "cmrScanPdfButton")->click();
        ASSERT_TRUE(eventually([&] { return screen->notifier().state().error.has_value(); }));
        // The expected text goes through the screen's own language, so one line serves every
        // round.
        EXPECT_EQ(child<QLabel>(screen, "cmrScanErrorBanner")->text(), AppStrings::of(screen)(cmrCropErrorText(CmrCropErrorCode::saveFailed)));
        shoot(u"cmr-scan-error-banner-"_s);
    });
    delete screen;
    screen = nullptr;
}

} // namespace
} // namespace quorvane
