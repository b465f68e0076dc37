// Reading a package whose fuel invoice holds 1,002 fill-ups (and a toll invoice of 200 rows),
// from the ZIP's bytes to the checked draft, beside the bare baseline of poppler extracting the
// same pages' text and splitting it into lines. Run by hand:
//   build/app/finance/fuel/tests/finance_fuel_package_benchmark

#include "finance/fuel/EurowagPackage.h"
#include "finance/fuel/tests/EurowagFixtures.h"
#include "testing/TextPdf.h"
#include "testing/ZipWriter.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>
#include <poppler-qt6.h>

using namespace Qt::Literals::StringLiterals;

namespace quorvane {
namespace {

namespace fx = fuelfixtures;

constexpr int kExtraFillUps = 1000;
constexpr int kTollRows = 200;

QList<NamedFileBytes> largePackage()
{
    const QList<std::pair<QString, QStringList>> texts = {
        {u"cover.pdf"_s, fx::coverSheet(u"2760,00"_s, u"119,00"_s, u"3031,02"_s)},
        {u"fuel.pdf"_s, fx::fuelInvoice(kExtraFillUps)}, {u"toll.pdf"_s, fx::sapTollInvoice(kTollRows)},
        {u"statement.pdf"_s, fx::nav4Statement()}, {u"austria.pdf"_s, fx::austrianToll()},
        {u"request.pdf"_s, fx::paymentRequest()}, {u"fees.pdf"_s, fx::feeInvoice()},
        {u"financing.pdf"_s, fx::vatFinancing()}};
    QList<NamedFileBytes> files;
    for (const auto& [name, lines] : texts) {
        QList<QStringList> pages;
        for (qsizetype i = 0; i < lines.size(); i += 60)
            pages << lines.mid(i, 60);
        files.append({name, testing::writeTextPdf(pages)});
    }
    return files;
}

const QList<NamedFileBytes>& package()
{
    static const QList<NamedFileBytes> files = largePackage();
    return files;
}

const QByteArray& packageZip()
{
    static const QByteArray zip = [] {
        QList<testing::ZipWriterEntry> entries;
        for (const NamedFileBytes& file : package())
            entries.append({.name = file.name, .data = file.content, .deflate = true});
        return testing::writeZip(entries);
    }();
    return zip;
}

void zipToDraft(benchmark::State& state)
{
    const QList<NamedFileBytes> files{{u"package.zip"_s, packageZip()}};
    qsizetype lines = 0;
    for (auto _ : state) {
        const EurowagImportDraft draft = readEurowagImport(files);
        lines = draft.costLines.size();
        benchmark::DoNotOptimize(draft.netCents);
    }
    state.counters["cost_lines"] = static_cast<double>(lines);
}
BENCHMARK(zipToDraft)->Unit(benchmark::kMillisecond);

// Poppler's own text of every page, split at its line breaks: no boxes, no layout, no checks.
void popplerTextBaseline(benchmark::State& state)
{
    qsizetype pages = 0;
    for (auto _ : state) {
        qsizetype lines = 0;
        pages = 0;
        for (const NamedFileBytes& file : package()) {
            const std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(file.content);
            for (int i = 0; i < document->numPages(); ++i) {
                const std::unique_ptr<Poppler::Page> page(document->page(i));
                lines += page->text(QRectF()).split(u'\n', Qt::SkipEmptyParts).size();
                ++pages;
            }
        }
        benchmark::DoNotOptimize(lines);
    }
    state.counters["pages"] = static_cast<double>(pages);
}
BENCHMARK(popplerTextBaseline)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace quorvane
