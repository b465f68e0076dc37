// Printing: the PDF is made only for the job and handed over with its name and A4 format; the
// pages reach a printer (a PDF file printer here, read back with qpdf).

#include "core/runtime/AppErrors.h"
#include "finance/api/PrintService.h"
#include "finance/ui/SystemPrintService.h"
#include "testing/RunTask.h"
#include "testing/SamplePdf.h"
#include "testing/TempDir.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;

// Stands in for the platform's printing and remembers the name, size and format of each job, so
// printPdfDocument can be tested without a printer. `answer` plays the user's decision. The tests
// after that use the real page printing and the real dialog, with a QPrinter that writes a PDF
// file, and count the pages of the outcome.
class RecordingPrintService final : public PrintService {
public:
    QCoro::Task<bool> print(QString jobName, QByteArray pdf, PrintPageFormat format) override
    {
        jobs.append({jobName, pdf.size()});
        formats.append(format);
        co_return answer;
    }
    QList<std::pair<QString, qsizetype>> jobs;
    QList<PrintPageFormat> formats;
    bool answer = true;
};

// Asks qpdf for the page count. Missing output converts to 0, so a file that was not written never
// looks like a printed one.
int pagesOf(const QString& file)
{
    QProcess qpdf;
    qpdf.start(u"qpdf"_s, {u"--show-npages"_s, file});
    qpdf.waitForFinished(30000);
    return QString::fromUtf8(qpdf.readAllStandardOutput()).trimmed().toInt();
}

TEST(PrintService, JobsGetTheirPdfNameAndFormat)
{
    RecordingPrintService service;
    int made = 0;
    const QByteArray pdf = testing::samplePdf(2);
    // Counts how often the PDF is produced, to show that each job makes its own and makes it once.
    const auto making = [&]() -> QCoro::Task<QByteArray> {
        ++made;
        co_return pdf;
    };
    EXPECT_TRUE(testing::runTask(printPdfDocument(service, u"Credit Note CN-1 - Original"_s, making)));
    ASSERT_EQ(service.jobs.size(), 1);
    EXPECT_EQ(service.jobs[0], std::make_pair(u"Credit Note CN-1 - Original"_s, pdf.size()));
    EXPECT_EQ(service.formats[0], PrintPageFormat{});
    // The default format is A4 in points: 210 mm is 595.28 points and the 20 mm margin is 56.69.
    EXPECT_DOUBLE_EQ(service.formats[0].size.width(), 595.28);
    EXPECT_DOUBLE_EQ(service.formats[0].margins.left(), 56.69);
    service.answer = false;
    // A declined job is a plain false, not an error, though its PDF was made and handed over.
    EXPECT_FALSE(testing::runTask(printPdfDocument(service, u"x"_s, making)));
    EXPECT_EQ(made, 2);
    const auto empty = []() -> QCoro::Task<QByteArray> { co_return QByteArray(); };
    // An empty PDF throws before the service is called, so the list still holds just the two
    // earlier jobs.
    EXPECT_THROW(testing::runTask(printPdfDocument(service, u"x"_s, empty)), StateError);
    EXPECT_EQ(service.jobs.size(), 2) << "nothing handed over without pages";
}

TEST(PrintService, EveryPageReachesThePrinter)
{
    testing::TempDir temp;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(temp.filePath(u"printed.pdf"_s));
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 20, 20, 20),
        QPageLayout::Millimeter));
    ASSERT_TRUE(printPdfPages(testing::samplePdf(3), printer));
    // The file can be read as soon as the call returns, which means painting on the printer has
    // ended by then.
    EXPECT_EQ(pagesOf(temp.filePath(u"printed.pdf"_s)), 3);
    EXPECT_FALSE(printPdfPages(QByteArray("not a pdf"), printer));
}

// The print dialog opens over the window with the job's name and a printer of the job's page
// format; the pages are printed only when the user confirms it.
TEST(PrintService, TheDialogOverTheWindowDecidesWhetherThePagesArePrinted)
{
    testing::TempDir temp;
    QWidget window;
    SystemPrintService service(&window);
    // All four margins differ, so one taken for another would show in the bottom margin checked
    // below.
    const PrintPageFormat format{QSizeF(420.94, 595.28), QMarginsF(10, 20, 30, 40)};
    for (const bool confirmed : {true, false}) {
        const QString file = temp.filePath(confirmed ? u"confirmed.pdf"_s : u"cancelled.pdf"_s);
        // The dialog is already open when print() returns its task; the job then waits for the
        // dialog to be closed.
        auto printing = service.print(u"Invoice 0000000042"_s, testing::samplePdf(2), format);
        auto* dialog = window.findChild<QPrintDialog*>();
        ASSERT_NE(dialog, nullptr) << confirmed;
        EXPECT_EQ(dialog->windowTitle(), u"Invoice 0000000042"_s);
        EXPECT_TRUE(dialog->isVisible());
        QPrinter* printer = dialog->printer();
        EXPECT_EQ(printer->docName(), u"Invoice 0000000042"_s);
        const QPageLayout layout = printer->pageLayout();
        // The tolerance of one point is there because QPageSize::sizePoints gives whole points.
        EXPECT_NEAR(layout.pageSize().sizePoints().width(), 421, 1);
        EXPECT_NEAR(layout.pageSize().sizePoints().height(), 595, 1);
        EXPECT_EQ(layout.orientation(), QPageLayout::Portrait);
        EXPECT_NEAR(layout.margins(QPageLayout::Point).bottom(), 40, 0.5);
        // The output is redirected on the dialog's own printer while the job waits, so confirming
        // writes a file and no real printer is used.
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(file);
        // The zero timer fires only once runTask runs the event loop, so the dialog closes while
        // the job is awaited. With the dialog as context, the call is dropped if the dialog has
        // gone.
        QTimer::singleShot(0, dialog, [dialog, confirmed] { dialog->done(confirmed ? QDialog::Accepted : QDialog::Rejected); });
        EXPECT_EQ(testing::runTask(std::move(printing)), confirmed);
        // Cancelling must leave no file at all, not an empty one.
        EXPECT_EQ(QFileInfo::exists(file), confirmed);
        if (confirmed) {
            EXPECT_EQ(pagesOf(file), 2);
        }
        // Objects released with deleteLater are not yet gone here, so their deletion is forced.
        // Otherwise the next round's findChild could return the old dialog.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(window.findChild<QPrintDialog*>(), nullptr) << "the dialog goes with its job";
    }
}

} // namespace
} // namespace quorvane
