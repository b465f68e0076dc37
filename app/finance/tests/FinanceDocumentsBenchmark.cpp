// 100 invoices bundled and packed (each a 2-page invoice PDF, a 5-page work-order PDF and a 2 MB
// JPEG) beside bare libqpdf merging and bare zlib over the same bytes; 10,000 documents to xlsx
// beside bare libxlsxwriter. Peak memory is the process's maximum resident size after each run.
// Run by hand:
//   QT_QPA_PLATFORM=offscreen build/app/finance/tests/finance_documents_benchmark

#include "core/pdf/PdfResources.h"
#include "core/runtime/Clock.h"
#include "finance/documents/EmailZipPackaging.h"
#include "finance/documents/FinanceDocumentExport.h"
#include "finance/documents/PdfBundling.h"
#include "testing/BenchTiming.h"
#include "testing/RunTask.h"
#include "testing/SamplePdf.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include <xlsxwriter.h>
#include <zlib.h>

#include <benchmark/benchmark.h>

using namespace quorvane;
using namespace Qt::Literals::StringLiterals;

namespace {

// Measures two finance document jobs, each next to the same kind of work done with the bare
// libraries. Both PDF benchmarks take their bytes from the shared inputs(), and both spreadsheet
// benchmarks take their rows from manyDocuments(), so that each pair works on like data. Inputs
// are made before the timed loops. Each benchmark ends by storing the peak memory, which belongs
// to the whole process and can't fall: a later benchmark reports at least what an earlier one
// reached, so memory is best compared in separate runs.
constexpr int kInvoices = 100;


// A photo-like JPEG of about 2 MB: noise does not compress.
QByteArray twoMegabyteJpeg()
{
    QImage image(2000, 1500, QImage::Format_RGB32);
    // A fixed seed gives the same picture, and so the same JPEG size, in each run.
    QRandomGenerator generator(7);
    for (int y = 0; y < image.height(); ++y) {
        // The format has 32 bits a pixel, so a scan line can be written as an array of QRgb.
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = generator.generate();
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 60);
    return bytes;
}

struct Inputs {
    QByteArray invoicePdf = testing::samplePdf(2, u"Invoice"_s);
    QByteArray workOrderPdf = testing::samplePdf(5, u"Work order"_s);
    QByteArray photo = twoMegabyteJpeg();
};

// Built on the first call and kept until the process ends. The callers fetch it before their
// loops, so making the JPEG isn't timed.
Inputs& inputs()
{
    static Inputs* i = new Inputs;
    return *i;
}

// Rows differ by index alone: row 7 is "id-7", number "2025-0007", with one line at a unit price
// of 107. The invoice number is padded to four digits, which covers the 10,000 rows used below.
Invoice invoiceRow(int i)
{
    Invoice invoice;
    invoice.id = u"id-%1"_s.arg(i);
    invoice.invoiceNumber = u"2025-%1"_s.arg(i, 4, 10, QLatin1Char('0'));
    invoice.issueDate = *Instant::parseIso(u"2025-03-01"_s);
    invoice.dueDate = *Instant::parseIso(u"2025-03-31"_s);
    invoice.clientName = u"Client %1"_s.arg(i);
    invoice.currency = u"EUR"_s;
    invoice.taxRate = 20;
    InvoiceLineItem line;
    line.quantity = 1;
    line.unitPrice = 100 + i;
    invoice.items = {line};
    return invoice;
}

void bundledAndPacked(benchmark::State& state)
{
    // Resources and bundler live outside the loop, so later iterations reuse whatever they keep.
    PdfResources resources{PdfResourceSettings::defaults(), SystemClock::instance()};
    DocumentBundler bundler(resources);
    const Inputs& in = inputs();
    for (auto _ : state) {
        QList<DocumentBundle> bundles;
        for (int i = 0; i < kInvoices; ++i) {
            const QList<InMemoryFile> files = {{in.workOrderPdf, u"Work_Order.pdf"_s, u"application/pdf"_s},
                {in.photo, u"cmr.jpg"_s, u"image/jpeg"_s}};
            // The same three inputs are merged each time; only the invoice row differs between
            // bundles. The combining is repeated in full for each of the 100.
            const CombinedPdfResult combined = testing::runTask(bundler.combineIntoPdf(files, in.invoicePdf, u"Invoice_documents.pdf"_s));
            DocumentBundle bundle;
            bundle.document = invoiceRow(i);
            bundle.combinedPdf = combined.pdf;
            bundle.includesDocumentPdf = true;
            // The combined PDFs stay in memory together until the packing below, which counts
            // towards the peak.
            bundles.append(bundle);
        }
        const EmailZipPackagingResult packed = testing::runTask(buildInvoiceEmailZips(u"Our Company"_s, bundles));
        benchmark::DoNotOptimize(packed.packages.size());
        // Overwritten in each iteration, so the figure shown is the last one's and not a sum.
        state.counters["packages"] = double(packed.packages.size());
    }
    state.counters["peak_MB"] = quorvane::testing::peakResidentMegabytes();
}

void bareQpdfAndZlib(benchmark::State& state)
{
    const Inputs& in = inputs();
    // The JPEG page as the bundler makes it, so that both merge the same documents.
    const QByteArray photoPdf = renderImageFileAsPdf({in.photo, u"cmr.jpg"_s, u"image/jpeg"_s});
    for (auto _ : state) {
        qint64 total = 0;
        for (int i = 0; i < kInvoices; ++i) {
            // out takes its pages from a, b and c, and these read from the byte arrays, so sources
            // and bytes have to live until the writer is done.
            QPDF a, b, c, out;
            a.processMemoryFile("a", in.invoicePdf.constData(), std::size_t(in.invoicePdf.size()));
            b.processMemoryFile("b", in.workOrderPdf.constData(), std::size_t(in.workOrderPdf.size()));
            c.processMemoryFile("c", photoPdf.constData(), std::size_t(photoPdf.size()));
            out.emptyPDF();
            QPDFPageDocumentHelper pages(out);
            for (QPDF* source : {&a, &b, &c})
                for (auto& page : QPDFPageDocumentHelper(*source).getAllPages())
                    pages.addPage(page, false);
            QPDFWriter writer(out);
            // The output target has to be set before write(), and the buffer exists only after it.
            writer.setOutputMemory();
            writer.write();
            auto buffer = writer.getBufferSharedPointer();
            // Deflate level 6 of the merged bytes, as the ZIP entry holds them.
            uLongf size = compressBound(uLong(buffer->getSize()));
            std::vector<Bytef> packed(size);
            compress2(packed.data(), &size, buffer->getBuffer(), uLong(buffer->getSize()), 6);
            total += qint64(size);
        }
        benchmark::DoNotOptimize(total);
    }
    state.counters["peak_MB"] = quorvane::testing::peakResidentMegabytes();
}

QList<Invoice> manyDocuments()
{
    QList<Invoice> documents;
    for (int i = 0; i < 10'000; ++i)
        documents.append(invoiceRow(i));
    return documents;
}

void xlsxOfTenThousand(benchmark::State& state)
{
    const QList<Invoice> documents = manyDocuments();
    for (auto _ : state) {
        // Includes turning the workbook into bytes in memory; the bare counterpart writes a file
        // instead.
        const QByteArray bytes = financeDocumentsWorkbook(documents, u"en"_s).toBytes();
        benchmark::DoNotOptimize(bytes.size());
    }
    state.counters["peak_MB"] = quorvane::testing::peakResidentMegabytes();
}

void bareLibxlsxwriter(benchmark::State& state)
{
    const QList<Invoice> documents = manyDocuments();
    QTemporaryDir dir;
    // One path for all iterations: each one writes over the file before it, and the directory goes
    // with dir.
    const QByteArray path = dir.filePath(u"bare.xlsx"_s).toUtf8();
    for (auto _ : state) {
        lxw_workbook* workbook = workbook_new(path.constData());
        lxw_worksheet* sheet = workbook_add_worksheet(workbook, "Invoices");
        lxw_format* money = workbook_add_format(workbook);
        format_set_num_format(money, "#,##0.00");
        // Row 0 is left blank, where a heading would stand; the data starts in the second row.
        int row = 1;
        for (const Invoice& d : documents) {
            worksheet_write_string(sheet, lxw_row_t(row), 0, "Invoice", nullptr);
            // The temporary UTF-8 bytes live until the end of this call, so the pointer mustn't be
            // kept beyond it.
            worksheet_write_string(sheet, lxw_row_t(row), 1, d.invoiceNumber.toUtf8().constData(), nullptr);
            worksheet_write_string(sheet, lxw_row_t(row), 3, d.clientName.toUtf8().constData(), nullptr);
            // The dates are ready-made text for the values invoiceRow sets, so this loop times
            // cell writing without date formatting.
            worksheet_write_string(sheet, lxw_row_t(row), 5, "01.03.2025", nullptr);
            worksheet_write_string(sheet, lxw_row_t(row), 6, "31.03.2025", nullptr);
            worksheet_write_string(sheet, lxw_row_t(row), 7, "DRAFT", nullptr);
            worksheet_write_string(sheet, lxw_row_t(row), 8, "EUR", nullptr);
            worksheet_write_number(sheet, lxw_row_t(row), 9, d.subtotal(), money);
            worksheet_write_number(sheet, lxw_row_t(row), 10, 20, nullptr);
            worksheet_write_number(sheet, lxw_row_t(row), 11, d.taxAmount(), money);
            worksheet_write_number(sheet, lxw_row_t(row), 12, d.totalAmount(), money);
            ++row;
        }
        // Writes the file and frees the workbook, so sheet and money are invalid from here on.
        workbook_close(workbook);
    }
    state.counters["peak_MB"] = quorvane::testing::peakResidentMegabytes();
}

} // namespace

// Iterations are fixed, so the library doesn't choose a count by itself and each run does the same
// amount of work.
BENCHMARK(bundledAndPacked)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(bareQpdfAndZlib)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(xlsxOfTenThousand)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(bareLibxlsxwriter)->Unit(benchmark::kMillisecond)->Iterations(5);
