// The PDF view of the previews: its pages counted, a document replaced by the next one, bytes that
// are no PDF refused, the page scrolled to told, and its pages found by the view's name.

#include "core/ui/PdfPageView.h"
#include "testing/TextPdf.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvane {
namespace {

QByteArray pdfOfPages(int pages)
{
    QList<QStringList> lines;
    for (int page = 0; page < pages; ++page)
        lines.append({u"Page %1"_s.arg(page + 1)});
    return testing::writeTextPdf(lines);
}

TEST(PdfPageViewTest, ShowsDocumentsInTurnAndTellsThePageScrolledTo)
{
    QWidget window;
    auto* view = new PdfPageView(&window, PdfViewBackdrop::theme);
    view->setObjectName(u"previewPages"_s);
    window.resize(400, 500);
    window.show();

    ASSERT_TRUE(view->showPdf(pdfOfPages(3)));
    EXPECT_EQ(view->pageCount(), 3);
    QWidget* pages = window.findChild<QWidget*>(u"previewPages"_s, Qt::FindDirectChildrenOnly);
    EXPECT_EQ(pages, view);
    const QList<QWidget*> named = view->findChildren<QWidget*>(u"previewPages"_s);
    EXPECT_EQ(named.size(), 1) << "the pages inside carry the view's name";

    QSignalSpy scrolled(view, &PdfPageView::currentPageChanged);
    view->setZoom(PdfViewZoom::custom);
    view->setZoomFactor(2.0);
    EXPECT_DOUBLE_EQ(view->zoomFactor(), 2.0);
    view->jumpToPage(2);
    ASSERT_FALSE(scrolled.isEmpty());
    EXPECT_EQ(scrolled.first().first().toInt(), 2);
    EXPECT_DOUBLE_EQ(view->zoomFactor(), 2.0) << "the jump keeps the zoom";

    ASSERT_TRUE(view->showPdf(pdfOfPages(1)));
    EXPECT_EQ(view->pageCount(), 1);
    EXPECT_FALSE(view->showPdf(QByteArray("%PDF-1.4 not really")));
    EXPECT_EQ(view->pageCount(), 0);
    EXPECT_FALSE(view->showPdf({}));
}

// Counts the shows and hides of scroll bars; past `limit` it turns the bar off for good, so that a
// view whose bar comes and goes for ever lets the test go on and fail.
class ScrollBarFlips : public QObject {
public:
    static constexpr int limit = 50;
    int flips = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if ((event->type() == QEvent::Show || event->type() == QEvent::Hide) && watched->inherits("QScrollBar")) {
            if (++flips == limit)
                for (QObject* up = watched->parent(); up; up = up->parent())
                    if (auto* area = qobject_cast<QAbstractScrollArea*>(up)) {
                        area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
                        break;
                    }
        }
        return false;
    }
};

// A page fitted to the width that only just overflows the height: with its scroll bar the page is
// narrower and fits, without it wider and overflows. The bar stays, and the view settles, at every
// height around that edge (an editor's live preview froze the application at one of them).
TEST(PdfPageViewTest, APageFittedToTheWidthSettlesAtEveryHeightAroundItsOwn)
{
    QWidget window;
    auto* view = new PdfPageView(&window);
    window.resize(509, 700);
    window.show();
    ASSERT_TRUE(view->showPdf(pdfOfPages(1)));
    ScrollBarFlips counter;
    qApp->installEventFilter(&counter);
    for (int height = 640; height <= 760; height += 2) {
        SCOPED_TRACE(height);
        counter.flips = 0;
        view->resize(509, height);
        for (int turn = 0; turn < 20; ++turn)
            QCoreApplication::processEvents();
        EXPECT_LT(counter.flips, 4) << "the scroll bar came and went";
        if (counter.flips >= ScrollBarFlips::limit)
            break;
    }
    qApp->removeEventFilter(&counter);
}

} // namespace
} // namespace quorvane
