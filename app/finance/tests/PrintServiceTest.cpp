// Printing: the PDF is made only for the job and handed over with its name and A4 format; the
// pages reach a printer (a PDF file printer here, read back with qpdf).

#include "core/runtime/AppErrors.h"
#include "finance/api/PrintService.h"
#include "finance/ui/SystemPrintService.h"
#include "testing/RunTask.h"
#include "testing/SamplePdf.h"
#include "testing/TempDir.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;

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

TEST(PrintService, JobsGetTheirPdfNameAndFormat)
{
    RecordingPrintService service;
    int made = 0;
    const QByteArray pdf = testing::samplePdf(2);
    const auto making = [&]() -> QCoro::Task<QByteArray> {
        ++made;
        co_return pdf;
    };
    EXPECT_TRUE(testing::runTask(printPdfDocument(service, u"Credit Note CN-1 - Original"_s, making)));
    ASSERT_EQ(service.jobs.size(), 1);
    EXPECT_EQ(service.jobs[0], std::make_pair(u"Credit Note CN-1 - Original"_s, pdf.size()));
    EXPECT_EQ(service.formats[0], PrintPageFormat{});
    EXPECT_DOUBLE_EQ(service.formats[0].size.width(), 595.28);
    EXPECT_DOUBLE_EQ(service.formats[0].margins.left(), 56.69);
    service.answer = false;
    EXPECT_FALSE(testing::runTask(printPdfDocument(service, u"x"_s, making)));
    EXPECT_EQ(made, 2);
    const auto empty = []() -> QCoro::Task<QByteArray> { co_return QByteArray(); };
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
    QProcess qpdf;
    qpdf.start(u"qpdf"_s, {u"--show-npages"_s, temp.filePath(u"printed.pdf"_s)});
    qpdf.waitForFinished(30000);
    EXPECT_EQ(QString::fromUtf8(qpdf.readAllStandardOutput()).trimmed(), u"3"_s);
    EXPECT_FALSE(printPdfPages(QByteArray("not a pdf"), printer));
}

} // namespace
} // namespace quorvane
