// The download parser on the sizes an office meets, beside reading the same bytes from disk:
//   build/app/tachograph/tests/tachograph_parser_benchmark
// 200 driver-card files of 28 to 56 days each: read from disk; passed over once in memory; parsed,
// hashed and turned into the rows of their save; only parsed. One 10 MB vehicle-unit file of
// second-generation transfers passed over once and parsed. A year of saved days (twelve activities
// each) read back from the answer's text, and row by row from its document.

#include "core/backend/RestQuery.h"
#include "core/models/RecordJson.h"
#include "tachograph/data/TachoRowReading.h"
#include "tachograph/data/TachoRows.h"
#include "tachograph/parse/DddParser.h"
#include "testing/tacho/TachoDownloadBuilder.h"

#include <benchmark/benchmark.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <cstdint>

namespace quorvane {
namespace {

using namespace tacho::testing;

// A fixed moment stands in for the clock, so the parser gets the same "now" on whatever day the
// benchmark runs. The card days end by 25 November 2026, before it. Milliseconds times 1000 give
// the microseconds that Instant takes.
const Instant kNow = Instant::fromUtcMicros(QDateTime(QDate(2026, 12, 20), QTime(9, 0), QTimeZone::utc()).toMSecsSinceEpoch() * 1000);

// The temporary directory is removed with its files when this object is destroyed, so the paths
// are good only while it lives. The byte total is the size of one pass over the whole set, from
// which the rates are worked out.
struct CardFiles {
    QTemporaryDir dir;
    QStringList paths;
    qint64 bytes = 0;
};

const CardFiles& cardFiles()
{
    // Built on the first call and kept until the program ends. The library may call a benchmark
    // function several times to settle its iteration count, and this keeps it from writing the
    // files again each time.
    static CardFiles files = [] {
        CardFiles made;
        for (int f = 0; f < 200; ++f) {
            // Lengths cycle from 28 to 56 days: file 0 has 28, file 28 has 56 and file 29 starts
            // again at 28.
            const int days = 28 + f % 29;
            QList<CardDay> list;
            // The second argument runs from 8 to 31 and shifts with both file and day, so
            // neighbouring days and files differ in content.
            for (int d = 0; d < days; ++d)
                list.append(syntheticDay(QDate(2026, 10, 1).addDays(d), 8 + (f + d) % 24, quint16(100 + d)));
            CardHolder holder;
            // Starting at 10000000 keeps the number at eight digits, so each card number has 16
            // characters and is unique: file 7 gets 0000000110000007.
            holder.cardNumber = QByteArray("00000001") + QByteArray::number(10000000 + f);
            // The last argument moves on by 97 per file and wraps below 13776: file 142 gets 13774
            // and file 143 gets 95.
            const QByteArray bytes = cardFile(holder, cardActivityData(list, 13776, (f * 97) % 13776));
            const QString path = made.dir.filePath(QStringLiteral("card-%1.ddd").arg(f));
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            file.write(bytes);
            made.paths.append(path);
            made.bytes += bytes.size();
        }
        return made;
    }();
    return files;
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

void BM_ReadCardFiles(benchmark::State& state)
{
    const CardFiles& files = cardFiles();
    // The files were made before this loop, so only opening, reading and closing them is timed.
    // Later iterations read the same files, which the system may serve from its cache.
    for (auto _ : state) {
        qint64 total = 0;
        for (const QString& path : files.paths)
            total += readFile(path).size();
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(state.iterations() * files.bytes);
}

// Parse, hash and rows, over the same bytes in memory as the parse alone (the read from disk is
// BM_ReadCardFiles).
void BM_ImportCardFiles(benchmark::State& state)
{
    const CardFiles& files = cardFiles();
    QList<QByteArray> contents;
    for (const QString& path : files.paths)
        contents.append(readFile(path));
    for (auto _ : state) {
        qsizetype days = 0;
        // The index ties each content to its path; both lists are in the same order because the
        // contents were loaded by walking the paths.
        for (qsizetype i = 0; i < contents.size(); ++i) {
            const QByteArray& bytes = contents[i];
            const tacho::ParseOutcome outcome = tacho::parseDddFile(bytes, files.paths[i], kNow);
            const QString hash = contentSha256Hex(bytes);
            // The content hash goes both into the storage path and into the rows, so it must be
            // computed first.
            const TachoSaveRows rows = tachoSaveRows(*outcome.file, tachoStoragePath(u"c"_qs, hash), hash, bytes.size());
            days += rows.dailyRecords.size();
        }
        benchmark::DoNotOptimize(days);
    }
    state.SetBytesProcessed(state.iterations() * files.bytes);
}

// One plain pass over the same bytes in memory (a sum of every byte): the floor of any reading.
std::uint64_t plainPass(const QByteArray& bytes)
{
    std::uint64_t sum = 0;
    // Plain char may be signed. Without the cast a byte of 0xFF could count as -1 instead of 255.
    for (const char c : bytes)
        sum += static_cast<unsigned char>(c);
    return sum;
}

void BM_PlainPassCardFiles(benchmark::State& state)
{
    const CardFiles& files = cardFiles();
    QList<QByteArray> contents;
    for (const QString& path : files.paths)
        contents.append(readFile(path));
    for (auto _ : state) {
        std::uint64_t sum = 0;
        for (const QByteArray& bytes : contents)
            sum += plainPass(bytes);
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * files.bytes);
}

// The parse alone, to see the share of the rows.
void BM_ParseCardFiles(benchmark::State& state)
{
    const CardFiles& files = cardFiles();
    QList<QByteArray> contents;
    for (const QString& path : files.paths)
        contents.append(readFile(path));
    for (auto _ : state) {
        qsizetype days = 0;
        // The temporary outcome lives until the end of this statement, so its record count can be
        // read without keeping it.
        for (const QByteArray& bytes : contents)
            days += tacho::parseDddFile(bytes, u"card.ddd"_qs, kNow).file->dailyRecords.size();
        benchmark::DoNotOptimize(days);
    }
    state.SetBytesProcessed(state.iterations() * files.bytes);
}

const QByteArray& vehicleUnitFile()
{
    static const QByteArray bytes = [] {
        QByteArray out = vuGen2Overview("WMA06XZZ7CP012345", "CB1234AB");
        int i = 0;
        // The size is tested before each append, so the file ends at 10,000,000 bytes or more, by
        // less than one day's block.
        while (out.size() < 10 * 1000 * 1000) {
            // Dates repeat after 3650 blocks while the odometer keeps rising: block 3650 is 1
            // January 2017 again, at 1195000.
            VuDay day{.day = QDate(2017, 1, 1).addDays(i % 3650), .odometer = quint32(100000 + i * 300)};
            // Activities cycle through the values 1 to 3. Minutes rise in steps of 7 to 1393, so
            // all 200 changes stay in order within the 1440 minutes of a day.
            for (int c = 0; c < 200; ++c)
                day.changes.append(Change{.activity = Act(1 + c % 3), .minute = c * 7});
            out += vuGen2Activities(day);
            ++i;
        }
        return out;
    }();
    return bytes;
}

void BM_PlainPassVehicleUnitFile(benchmark::State& state)
{
    const QByteArray& bytes = vehicleUnitFile();
    for (auto _ : state)
        benchmark::DoNotOptimize(plainPass(bytes));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void BM_ParseVehicleUnitFile(benchmark::State& state)
{
    const QByteArray& bytes = vehicleUnitFile();
    for (auto _ : state) {
        const tacho::ParseOutcome outcome = tacho::parseDddFile(bytes, u"unit.ddd"_qs, kNow);
        benchmark::DoNotOptimize(outcome.file->dailyRecords.size());
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

// A year of one card's saved days as the export's read gets them: one answer of rows.
const QByteArray& savedYearAnswer()
{
    static const QByteArray body = [] {
        QByteArray text = "[";
        const Instant first = Instant::fromUtcMicros(QDateTime(QDate(2025, 1, 1), QTime(0, 0), QTimeZone::utc()).toMSecsSinceEpoch() * 1000);
        // Days are added as 86400 seconds, which holds because the start is midnight UTC, with no
        // clock changes. Each day's end odometer is the next day's start: day 0 ends at 100600,
        // where day 1 begins.
        for (int d = 0; d < 365; ++d) {
            TachoDailyRecord day{.date = first.addSecs(qint64(d) * 86400), .totalDrivingMinutes = 540, .totalRestMinutes = 660,
                .totalWorkMinutes = 120, .totalAvailabilityMinutes = 120, .distanceKm = 612.5, .startOdometer = 100000 + d * 600,
                .endOdometer = 100600 + d * 600, .vehicleRegistrations = {u"CB1234AB"_qs}};
            // Twelve spans of 7200 seconds fill the day without gaps; the last runs from 22:00 to
            // the next midnight.
            for (int a = 0; a < 12; ++a)
                day.activities.append(TachoActivity{.type = TachoActivityType(a % 4), .startTime = day.date.addSecs(a * 7200),
                    .endTime = day.date.addSecs(a * 7200 + 7200), .durationMinutes = 120, .isDriverSlot = true,
                    .cardInserted = true});
            std::string row = tachoDayRowText(day);
            // The two ids go in just after the opening brace. The inserted text ends in a comma,
            // so the row must already have a member to follow it.
            row.insert(1, R"("id":"d)" + std::to_string(d) + R"(","import_id":"i1",)");
            if (d)
                text += ',';
            text += QByteArray::fromStdString(row);
        }
        return text + "]";
    }();
    return body;
}

void BM_ReadSavedYearAnswer(benchmark::State& state)
{
    const QByteArray& body = savedYearAnswer();
    for (auto _ : state) {
        const TachoDayAnswer answer = tachoDaysOfAnswer(body);
        benchmark::DoNotOptimize(answer.days.size());
    }
    state.SetBytesProcessed(state.iterations() * body.size());
}

void BM_ReadSavedYearRows(benchmark::State& state)
{
    // The text is decoded once before timing, so the loop measures only turning JSON rows into
    // records. BM_ReadSavedYearAnswer starts from the text in every iteration.
    const Json rows = rest::decodeBody(savedYearAnswer(), 200);
    for (auto _ : state) {
        QList<TachoDailyRecord> days;
        for (const Json& row : rows)
            days.append(records::fromJson<TachoDailyRecord>(row));
        benchmark::DoNotOptimize(days.size());
    }
}

BENCHMARK(BM_ReadCardFiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainPassCardFiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportCardFiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseCardFiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainPassVehicleUnitFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseVehicleUnitFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadSavedYearAnswer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadSavedYearRows)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace quorvane

// Defines main, so it must stand outside the namespaces. The registrations above have already run
// during static initialization.
BENCHMARK_MAIN();
