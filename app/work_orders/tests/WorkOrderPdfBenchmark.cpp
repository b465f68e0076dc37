// A three-page transport order with its fonts and pictures already loaded, beside the same text
// written through a bare QPdfWriter; and the driver pair (both languages). Run by hand:
//   QT_QPA_PLATFORM=offscreen build/app/work_orders/tests/work_orders_pdf_benchmark

#include "core/pdf/PdfResources.h"
#include "core/runtime/Clock.h"
#include "domain/tests/catalogue/TripStops.h"
#include "testing/BarePdfWriter.h"
#include "testing/RunTask.h"
#include "testing/fakes/DocumentAssetsFake.h"
#include "work_orders/pdf/DriverInstructionsPdf.h"
#include "work_orders/pdf/WorkOrderPdfLayout.h"

#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>

#include <benchmark/benchmark.h>

using namespace quorvane;

namespace {

// The reading is built in UTC, so the time zone of the machine running the benchmark can't shift
// it. The minutes are fixed at 30: wallTime(1, 8) is 1 March 2025, 08:30. Milliseconds times 1000
// give the microseconds the Instant takes.
Instant wallTime(int day, int hour)
{
    return Instant::fromLocalMicros(QDateTime(QDate(2025, 3, day), QTime(hour, 30), Qt::UTC).toMSecsSinceEpoch() * 1000);
}

// Eleven stops with a goods table each fill three A4 pages.
constexpr int kStops = 11;

// The stop count drives the page count, since each stop brings its own goods item and so its own
// table. The same stop count gives the same trip, so runs can be compared.
Trip threePageTrip(int stops)
{
    Trip trip;
    trip.tripNumber = u"2025-00042"_qs;
    trip.customerName = u"Клиент Транс ООД"_qs;
    trip.truckPlateNumber = u"CA 1234 AB"_qs;
    trip.driverName = u"Георги Димитров"_qs;
    QList<Goods> goods;
    for (int i = 0; i < stops; ++i) {
        Goods g;
        g.id = u"g"_qs + QString::number(i);
        g.quantity = 10;
        g.subType = GoodsSubType::euroPallet;
        g.weight = 1.5;
        g.weightUnit = WeightUnit::t;
        g.length = 120;
        g.width = 80;
        g.height = 100;
        goods.append(g);
        // Even stops load and odd ones unload. The day 1 + i % 27 stays within 1 to 27, so the
        // date is valid for any stop count: stop 10 falls on 11 March, stop 27 is back on the 1st.
        TripActivity stop = quorvane::testing::tripStop(i % 2 ? TripActivityType::unloading : TripActivityType::loading,
            u"ул. Витоша "_qs + QString::number(i) + u", София"_qs, wallTime(1 + i % 27, 8));
        stop.timeType = TimeType::fixed;
        stop.companyName = u"Склад "_qs + QString::number(i);
        stop.reference = u"REF-"_qs + QString::number(i);
        stop.comment = u"Обадете се преди пристигане"_qs;
        // The id ties the stop to the goods item made in the same round.
        stop.assignedGoodsIds = QList<QString>{g.id};
        trip.activities.append(stop);
    }
    trip.goods = goods;
    trip.additionalComments = u"<p>Документи: <strong>CMR</strong> &amp; фактура</p>"_qs;
    return trip;
}

struct Loaded {
    PdfResources resources{PdfResourceSettings::defaults(), SystemClock::instance()};
    PdfFont regular;
    PdfFont bold;
    std::optional<QImage> logo;
};

// The static is filled on the first call and reused afterwards. Callers take it before their
// timing loop, which keeps font loading out of the measured time. The object is not deleted, so
// nothing of it is torn down at exit.
Loaded& loaded()
{
    static Loaded* l = [] {
        auto* x = new Loaded{};
        x->regular = testing::runTask(x->resources.loadPdfRegularFont());
        x->bold = testing::runTask(x->resources.loadPdfBoldFont());
        QImage logo;
        logo.loadFromData(testing::DocumentAssetsFake::png());
        x->logo = logo;
        return x;
    }();
    return *l;
}

// workOrderPdf and bareWriter both start from this document, so their times refer to the same
// stops.
WorkOrderPdfDocument document()
{
    WorkOrderPdfDocument doc;
    doc.trip = threePageTrip(kStops);
    doc.companyProfile.companyName = u"Превоз ЕООД"_qs;
    doc.pricing = defaultWorkOrderPricing();
    doc.language = u"bg"_qs;
    return doc;
}

void workOrderPdf(benchmark::State& state)
{
    Loaded& l = loaded();
    const WorkOrderPdfDocument doc = document();
    // One picture fills all three image places.
    const WorkOrderPdfAssets assets{l.regular, l.bold, l.logo, l.logo, l.logo};
    for (auto _ : state) {
        const QByteArray pdf = renderWorkOrderPdfWith(doc, assets);
        // Using the size keeps the compiler from dropping a rendering whose result is otherwise
        // unused.
        benchmark::DoNotOptimize(pdf.size());
    }
    // This extra rendering comes after the loop, so neither it nor the file write is timed. The
    // variable holds the path, and an existing file is overwritten.
    if (qEnvironmentVariableIsSet("QUORVANE_PDF_BENCHMARK_OUT")) {
        QFile out(qEnvironmentVariable("QUORVANE_PDF_BENCHMARK_OUT"));
        out.open(QIODevice::WriteOnly);
        out.write(renderWorkOrderPdfWith(doc, assets));
    }
}

// The same stop texts painted line by line through QPdfWriter, no layout and no tables.
void bareWriter(benchmark::State& state)
{
    Loaded& l = loaded();
    const WorkOrderPdfDocument doc = document();
    QList<QStringList> blocks;
    for (const TripActivity& stop : doc.trip.activities)
        blocks.append({stop.companyName.value_or(QString()), stop.address, stop.reference.value_or(QString()),
            stop.comment.value_or(QString()), u"10  Euro pallet (120 × 80 cm)  1.50 t  120×80×100"_qs});
    for (auto _ : state) {
        const QByteArray bytes = testing::writeBarePdf(l.regular.at(10), blocks, 30, 14, 30);
        benchmark::DoNotOptimize(bytes.size());
    }
}

// One iteration renders both languages, so the reported time is for the pair and not for a single
// document.
void driverPair(benchmark::State& state)
{
    Loaded& l = loaded();
    const Trip trip = threePageTrip(10);
    for (auto _ : state) {
        const QByteArray bg = renderDriverInstructionsPdfWith(DriverInstructionsDocument(trip, u"bg"_qs, u"Превоз ЕООД"_qs, Instant()), l.regular);
        const QByteArray en = renderDriverInstructionsPdfWith(DriverInstructionsDocument(trip, u"en"_qs, u"Превоз ЕООД"_qs, Instant()), l.regular);
        benchmark::DoNotOptimize(bg.size() + en.size());
    }
}

} // namespace

BENCHMARK(workOrderPdf)->Unit(benchmark::kMillisecond);
BENCHMARK(bareWriter)->Unit(benchmark::kMillisecond);
BENCHMARK(driverPair)->Unit(benchmark::kMillisecond);
