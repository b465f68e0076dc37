// The driver-document preview over a real PDF, its refusals and its closing guard, with pictures
// in both themes and languages.

#include "core/tests/ui/UiTestSupport.h"
#include "testing/RunTask.h"
#include "testing/SamplePdf.h"
#include "work_orders/ui/DriverDocumentPreviewDialog.h"

#include <QApplication>
#include <QBuffer>
#include <QLabel>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

// Opens the preview dialog on PDFs made in memory, with a download hook in place of the storage.
// Loading is a coroutine that each test runs to its end before reading the page count, the zoom
// and the child widgets, which are found by object name. A document whose place is refused never
// reaches the hook, while one that is too long is refused after its bytes have arrived. While the
// dialog is busy it also ignores requests to close.
QByteArray makePdf(int pages)
{
    return testing::samplePdf(pages, u"CMR"_qs);
}

// The accepted paths start with this id as their first folder; the dialog gets it separately and
// compares the two.
const QString kCompany = u"11111111-2222-3333-4444-555555555555"_qs;

DriverDocument document(const QString& path)
{
    return DriverDocument{u"CMR 2026-12-17.pdf"_qs, u"driver_documents"_qs, path};
}

// The list of references is optional and is held by pointer, so it must outlive the dialog that
// keeps these hooks.
DriverDocumentHooks serving(QByteArray bytes, QStringList* asked = nullptr)
{
    DriverDocumentHooks hooks;
    // The captured bytes and pointer live in the lambda object and not in the coroutine's frame,
    // so the hooks must stay alive while a download is running.
    hooks.download = [bytes, asked](QString reference) -> QCoro::Task<QByteArray> {
        if (asked)
            asked->append(reference);
        co_return bytes;
    };
    return hooks;
}

TEST(DriverDocumentPreviewTest, ShowsTheRenderedPagesOfARealPdf)
{
    testing::ensureFonts();
    // Declared before the dialog so that it is destroyed after it.
    QStringList asked;
    DriverDocumentPreviewDialog dialog(document(kCompany + u"/driver/cmr.pdf"_qs), kCompany, serving(makePdf(2), &asked));
    dialog.show();
    testing::runTask(dialog.load());
    // The hook is asked once, for a reference made of the bucket and the path.
    EXPECT_EQ(asked, QStringList{u"storage://driver_documents/"_qs + kCompany + u"/driver/cmr.pdf"_qs});
    EXPECT_EQ(dialog.pageCount(), 2);
    auto* page = dialog.findChild<QLabel*>(u"driver-document-page-0"_qs);
    ASSERT_NE(page, nullptr);
    // The expected width is for an A4 page of 595 points at 72 to the inch: 595 * 110 / 72 = 909
    // pixels, with 2 allowed for rounding.
    EXPECT_NEAR(page->pixmap().width(), 595 * 110 / 72, 2) << "rendered at 110 dpi";
    EXPECT_EQ(page->width(), 720) << "shown at most 720 px wide";
    // A zoom above the limit is cut to 4, which makes the label 4 * 720 = 2880 wide. Its height
    // follows the proportions of the rendered picture.
    dialog.setZoom(9);
    EXPECT_EQ(dialog.zoom(), 4);
    EXPECT_EQ(page->width(), 2880);
    EXPECT_EQ(page->height(), 2880 * page->pixmap().height() / page->pixmap().width());
    // One click takes off half a step: 4 becomes 3.5.
    dialog.findChild<QPushButton*>(u"driver-document-zoom-out"_qs)->click();
    EXPECT_EQ(dialog.zoom(), 3.5);
    // The lower end is limited too: 0 brings the page back to its width at zoom 1 and does not
    // make it vanish.
    dialog.setZoom(0);
    EXPECT_EQ(page->width(), 720);
    EXPECT_FALSE(dialog.findChild<QLabel*>(u"driver-document-status"_qs)->isVisible());

    for (bool dark : {false, true}) {
        for (Language language : {Language::english, Language::bulgarian}) {
            const AppTheme theme = dark ? buildDarkTheme() : buildLightTheme();
            QApplication::setPalette(theme.qpalette());
            applyTheme(theme, &dialog);
            AppStrings::setScope(&dialog, language);
            dialog.resize(800, 600);
            // Lets the resize and the theme change take effect before the picture is taken.
            QCoreApplication::processEvents();
            EXPECT_TRUE(testing::saveThemedPicture(&dialog, u"driver-document-preview"_qs, dark, language));
        }
    }
    // The palette belongs to the whole application, so the last dark one would carry over into
    // later tests.
    QApplication::setPalette(buildLightTheme().qpalette());
}

TEST(DriverDocumentPreviewTest, RefusesOtherPlacesAndLongDocuments)
{
    // The dot-dot path begins with the right company's folder, so comparing the start of the path
    // is not enough to refuse it. The long document has 21 pages, one over the limit.
    const struct {
        const char* name;
        DriverDocument document;
        int pages;
        const char* message;
    } cases[] = {
        {"another company's folder", document(u"99999999-2222-3333-4444-555555555555/cmr.pdf"_qs), 1, "Unsupported document location"},
        {"a dot-dot segment", document(kCompany + u"/../x/cmr.pdf"_qs), 1, "Unsupported document location"},
        {"an unknown bucket", DriverDocument{u"x"_qs, u"avatars"_qs, kCompany + u"/a.pdf"_qs}, 1, "Unsupported document location"},
        {"more than 20 pages", document(kCompany + u"/long.pdf"_qs), 21, "Too many scan pages"},
    };
    for (const auto& c : cases) {
        QStringList asked;
        DriverDocumentPreviewDialog dialog(c.document, kCompany, serving(makePdf(c.pages), &asked));
        testing::runTask(dialog.load());
        EXPECT_EQ(dialog.pageCount(), 0) << c.name;
        EXPECT_TRUE(dialog.findChild<QLabel*>(u"driver-document-status"_qs)->text().endsWith(QString::fromLatin1(c.message)))
            << c.name;
        // The page limit is left out because the pages can be counted only after the download.
        // Wrapping the message in a byte array compares its text and not its address.
        if (QByteArray(c.message) == "Unsupported document location") {
            EXPECT_TRUE(asked.isEmpty()) << c.name << ": nothing is downloaded";
        }
    }
    // Unreadable bytes end the load without an exception and leave the dialog with no pages.
    DriverDocumentPreviewDialog notPdf(document(kCompany + u"/x.pdf"_qs), kCompany, serving("not a pdf"));
    testing::runTask(notPdf.load());
    EXPECT_EQ(notPdf.pageCount(), 0);
}

TEST(DriverDocumentPreviewTest, ClosingIsRefusedWhileADecisionIsSaved)
{
    DriverDocumentPreviewDialog dialog(document(kCompany + u"/a.pdf"_qs), kCompany, serving(makePdf(1)));
    dialog.show();
    dialog.setBusy(true);
    auto* close = dialog.findChild<QPushButton*>(u"driver-document-close"_qs);
    EXPECT_FALSE(close->isEnabled());
    // Escape in a dialog goes through this call and not through the button, so disabling the
    // button would not be enough.
    dialog.reject();
    EXPECT_TRUE(dialog.isVisible());
    dialog.setBusy(false);
    // A click does nothing on a disabled button, so this also shows that the button is enabled
    // again.
    close->click();
    EXPECT_FALSE(dialog.isVisible());

    // Starts out true so that the first check proves the function writes the flag in both cases. A
    // large window gives a dialog of 1000 by 720; a narrow one is filled completely.
    bool full = true;
    EXPECT_EQ(driverDocumentPreviewSize(QSize(1280, 800), &full), QSize(1000, 720));
    EXPECT_FALSE(full);
    EXPECT_EQ(driverDocumentPreviewSize(QSize(500, 800), &full), QSize(500, 800));
    EXPECT_TRUE(full);
}

} // namespace
} // namespace quorvane
