// A PDF's pages drawn as images: sizes in points per page, drawings at the asked size that keep
// what the page shows, the text of each page, a document that outlives the bytes it was given, and
// bytes that are no PDF.

#include "core/pdf/PdfPageRenderer.h"

#include <QBuffer>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

// An A4 page with a black square in its top-left corner and no text, then an A5 landscape page
// with one line of text.
QByteArray twoPagePdf()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(72);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins({});
    QPainter painter(&writer);
    painter.fillRect(QRect(0, 0, 200, 200), Qt::black);
    writer.setPageSize(QPageSize(QSizeF(210, 148), QPageSize::Millimeter));
    writer.newPage();
    painter.drawText(100, 100, QStringLiteral("Second page"));
    painter.end();
    return bytes;
}

TEST(PdfPageRendererTest, PagesAreMeasuredAndDrawnAtTheAskedSize)
{
    // The renderer keeps its own copy: the bytes it was made from are gone before it draws.
    std::unique_ptr<PdfPageRenderer> document;
    {
        QByteArray bytes = twoPagePdf();
        document = std::make_unique<PdfPageRenderer>(bytes);
        bytes.fill('x');
    }
    ASSERT_TRUE(document->isReady());
    ASSERT_EQ(document->pageCount(), 2);
    EXPECT_NEAR(document->pagePointSize(0).width(), 595.3, 0.5);
    EXPECT_NEAR(document->pagePointSize(0).height(), 841.9, 0.5);
    EXPECT_NEAR(document->pagePointSize(1).width(), 595.3, 0.5);
    EXPECT_NEAR(document->pagePointSize(1).height(), 419.5, 0.5);

    const QImage first = document->render(0, QSize(298, 421));
    ASSERT_EQ(first.size(), QSize(298, 421));
    // The square covers the top-left third of the width at half scale; the rest is no ink.
    EXPECT_LT(qGray(first.pixel(20, 20)), 40);
    EXPECT_TRUE(qAlpha(first.pixel(250, 380)) == 0 || qGray(first.pixel(250, 380)) > 200);
    EXPECT_EQ(document->render(1, QSize(100, 70)).size(), QSize(100, 70));
    EXPECT_TRUE(document->pageText(0).trimmed().isEmpty());
    EXPECT_EQ(document->pageText(1).trimmed(), QStringLiteral("Second page"));
}

TEST(PdfPageRendererTest, WhatCannotBeReadOrDrawnGivesNothing)
{
    const QByteArray pdf = twoPagePdf();
    const struct {
        const char* name;
        QByteArray bytes;
    } unreadable[] = {
        {"empty", QByteArray()},
        {"no PDF", QByteArray("%PDF-1.4 not really")},
        {"cut short", pdf.left(pdf.size() / 3)},
    };
    for (const auto& bytes : unreadable) {
        SCOPED_TRACE(bytes.name);
        const PdfPageRenderer document(bytes.bytes);
        EXPECT_FALSE(document.isReady());
        EXPECT_EQ(document.pageCount(), 0);
        EXPECT_TRUE(document.pagePointSize(0).isEmpty());
        EXPECT_TRUE(document.render(0, QSize(10, 10)).isNull());
        EXPECT_TRUE(document.pageText(0).isEmpty());
    }

    const PdfPageRenderer document(pdf);
    ASSERT_TRUE(document.isReady());
    for (int page : {-1, 2}) {
        SCOPED_TRACE(page);
        EXPECT_TRUE(document.pagePointSize(page).isEmpty());
        EXPECT_TRUE(document.render(page, QSize(10, 10)).isNull());
        EXPECT_TRUE(document.pageText(page).isEmpty());
    }
    EXPECT_TRUE(document.render(0, QSize()).isNull()) << "an empty size draws nothing";
}

} // namespace
} // namespace quorvane
