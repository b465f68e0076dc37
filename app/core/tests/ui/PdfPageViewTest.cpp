// The PDF view of the previews: its pages counted, a document replaced by the next one, bytes that
// are no PDF refused, the page scrolled to told, and its pages found by the view's name.

#include "core/ui/PdfPageView.h"
#include "testing/TextPdf.h"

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

} // namespace
} // namespace quorvane
