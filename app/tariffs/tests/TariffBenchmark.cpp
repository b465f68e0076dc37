// The editor's Baumit price and the tariff workbook read at the sizes the issue names:
//   build/app/tariffs/tests/tariffs_benchmark
// - the price of a 20-stop work order (one loading at Elin Pelin, 19 unloading stops) over 1,000
//   destinations per plant, its final stop found exactly and found approximately (a misspelling),
//   beside a bare hash lookup of the folded final city;
// - the Baumit tariffs dialog's destination filter over 2,000 destinations of one plant, per typed
//   character of a search, beside a bare substring filter over the same lower-cased names;
// - a 5,000-row tariff workbook (two plant sheets of 2,500 rows, deflated) read whole, beside a bare
//   inflate of its parts and one QXmlStreamReader pass over them.

#include "core/archive/ZipArchive.h"
#include "tariffs/data/TariffProviders.h"
#include "tariffs/logic/BaumitTariffWorkbook.h"
#include "tariffs/logic/BaumitTariffs.h"
#include "tariffs/logic/PlaceNames.h"
#include "testing/ZipWriter.h"
#include "work_orders/editor/TariffPricingController.h"

#include <benchmark/benchmark.h>

#include <QHash>
#include <QXmlStreamReader>

namespace quorvane {
namespace {

// The tenant argument of parseBaumitTariffCatalogue and each row's company_id both come from this
// value, so they agree.
const QString kTenant = QStringLiteral("11111111-1111-1111-1111-111111111111");

// "Dobro" + four syllables of n: distinct keys of 13 letters, two letters apart at least.
QString placeName(int n)
{
    // One syllable per decimal digit, with no letter shared between two of them, so a single
    // differing digit changes two letters of the name. The table must keep ten entries because it
    // is indexed with n % 10.
    static const char* const syllables[] = {"ab", "cd", "ef", "gh", "ij", "kl", "mn", "op", "qr", "st"};
    QString name = QStringLiteral("Dobro");
    // Digits are taken lowest first: 777 gives op, op, op, ab and so Dobroopopopab. Four rounds
    // cover 0 to 9999; a larger n would repeat an earlier name.
    for (int i = 0; i < 4; ++i) {
        name += QLatin1String(syllables[n % 10]);
        n /= 10;
    }
    return name;
}

const BaumitDestinationMatcher& matcher()
{
    // Built on the first call and kept, so parsing and indexing are paid once. priceOf fetches it
    // before its timed loop to keep that cost out of the figure.
    static const BaumitDestinationMatcher built = [] {
        Json destinations = Json::array();
        for (const char* plant : {"elinPelin", "yambol"}) {
            for (int n = 0; n < 1000; ++n) {
                // The same 1,000 names stand under both plants, so a name alone does not settle
                // the plant. The version starts on 2026-01-01, ahead of the 2026-03-05 loading in
                // workOrder, and its 15000 and 1200 cents add up to the 16200 used by the bare
                // lookup.
                destinations.push_back(Json{{"id", std::string(plant) + std::to_string(n)}, {"company_id", kTenant.toStdString()},
                    {"plant", plant}, {"name", placeName(n).toStdString()}, {"revision", 1},
                    {"versions", Json::array({Json{{"id", "v"}, {"valid_from", "2026-01-01"}, {"base_cents", 15000},
                                     {"toll_cents", 1200}, {"revision", 1}, {"updated_at", "2026-01-01T00:00:00Z"},
                                     {"modified_by", nullptr}}})}});
            }
        }
        return buildBaumitMatcher(
            parseBaumitTariffCatalogue(Json{{"company_id", kTenant.toStdString()}, {"destinations", destinations}}, kTenant));
    }();
    return built;
}

QList<ActivityFormRow> workOrder(const QString& finalAddress)
{
    QList<ActivityFormRow> rows;
    ActivityFormRow loading;
    loading.activity = ActivityType::loading;
    loading.address = QStringLiteral("Завод Баумит, гр. Елин Пелин");
    loading.dateTime = Instant::fromLocalMicros(Instant::parseIso(QStringLiteral("2026-03-05T08:00:00Z"))->microsSinceEpoch());
    rows.append(loading);
    for (int i = 0; i < 19; ++i) {
        ActivityFormRow unloading;
        unloading.activity = ActivityType::unloading;
        // The stops in between take names 0, 37 and so on up to 629, which are all in the tables.
        // The 777 used for the final stop would need i = 21, so no earlier stop carries the same
        // city.
        unloading.address = i == 18 ? finalAddress : QStringLiteral("ул. Роза %1, гр. %2").arg(i).arg(placeName(i * 37));
        rows.append(unloading);
    }
    return rows;
}

void priceOf(benchmark::State& state, const QString& finalAddress, const char* expected)
{
    // Tables and rows are prepared here, so a timed round covers summarizing the stops, quoting
    // them and checking the status.
    const BaumitDestinationMatcher& tables = matcher();
    const QList<ActivityFormRow> rows = workOrder(finalAddress);
    for (auto _ : state) {
        const BaumitQuote quote = quoteTariffStops(tables, summarizeTariffStops(rows));
        benchmark::DoNotOptimize(quote);
        // A quote that ends in another status marks the run as failed, so finding no price cannot
        // pass as a fast result.
        if (quote.status != QLatin1String(expected))
            state.SkipWithError(("unexpected status " + quote.status.toStdString()).c_str());
    }
}

void BM_BaumitPriceExactFinalStop(benchmark::State& state)
{
    priceOf(state, QStringLiteral("ул. Липа 3, гр. %1, обл. София").arg(placeName(777)), "matched");
}
BENCHMARK(BM_BaumitPriceExactFinalStop)->Unit(benchmark::kMicrosecond);

void BM_BaumitPriceFuzzyFinalStop(benchmark::State& state)
{
    // Two adjacent letters of the name swapped: no key fits as words, the approximate match finds it.
    QString misspelt = placeName(777);
    // Positions 2 and 3 are b and r, so Dobroopopopab becomes Dorboopopopab; the length and the
    // letters used stay the same.
    std::swap(misspelt[2], misspelt[3]);
    priceOf(state, QStringLiteral("ул. Липа 3, гр. %1").arg(misspelt), "matched");
}
BENCHMARK(BM_BaumitPriceFuzzyFinalStop)->Unit(benchmark::kMicrosecond);

void BM_BareHashLookupOfFinalCity(benchmark::State& state)
{
    QHash<QString, qint64> byName;
    // Keys are folded on insertion and the city is folded again inside the timed loop, so the
    // figure includes one foldPlaceName call.
    for (int n = 0; n < 1000; ++n)
        byName.insert(foldPlaceName(placeName(n)), 16200);
    const QString city = placeName(777);
    for (auto _ : state)
        benchmark::DoNotOptimize(byName.value(foldPlaceName(city)));
}
BENCHMARK(BM_BareHashLookupOfFinalCity)->Unit(benchmark::kMicrosecond);

const QByteArray& workbookFile()
{
    static const QByteArray bytes = [] {
        QList<testing::ZipWriterEntry> entries;
        QString relationships = QStringLiteral("<Relationships>");
        QString workbook = QStringLiteral("<workbook xmlns:r=\"r\"><sheets>");
        const char* sheets[] = {"Yambol", "Elin Pelin"};
        for (int s = 0; s < 2; ++s) {
            QString xml = QStringLiteral("<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"str\"><v>Destination</v></c>"
                                         "<c r=\"B1\" t=\"str\"><v>Base transport price (EUR)</v></c>"
                                         "<c r=\"C1\" t=\"str\"><v>Toll charge (EUR)</v></c></row>");
            // Row 1 is the header, so 2 to 2501 gives 2,500 data rows per sheet and 5,000 in all,
            // the number the read benchmark checks.
            for (int r = 2; r <= 2501; ++r) {
                const QString n = QString::number(r);
                // The base price is a numeric cell with a point and the toll a text cell with a
                // decimal comma, so both forms occur in each row.
                xml += QStringLiteral("<row r=\"%1\"><c r=\"A%1\" t=\"str\"><v>%2</v></c><c r=\"B%1\"><v>150.5</v></c>"
                                      "<c r=\"C%1\" t=\"str\"><v>12,00</v></c></row>")
                           .arg(n, placeName(r));
            }
            xml += QStringLiteral("</sheetData></worksheet>");
            // Sheet file, relationship and workbook entry must share this number: Yambol is
            // sheet1.xml through rId1, Elin Pelin sheet2.xml through rId2.
            const QString id = QString::number(s + 1);
            entries.append({.name = QStringLiteral("xl/worksheets/sheet%1.xml").arg(id), .data = xml.toUtf8(), .deflate = true});
            relationships += QStringLiteral("<Relationship Id=\"rId%1\" Target=\"worksheets/sheet%1.xml\"/>").arg(id);
            workbook += QStringLiteral("<sheet name=\"%1\" sheetId=\"%2\" r:id=\"rId%2\"/>").arg(QString::fromLatin1(sheets[s]), id);
        }
        // These two parts are made after the loop because their text grows with each sheet.
        // Prepending them puts workbook.xml first in the list, then the relationships, then the
        // sheets.
        entries.prepend({.name = QStringLiteral("xl/_rels/workbook.xml.rels"),
            .data = (relationships + QStringLiteral("</Relationships>")).toUtf8(), .deflate = true});
        entries.prepend({.name = QStringLiteral("xl/workbook.xml"), .data = (workbook + QStringLiteral("</sheets></workbook>")).toUtf8(),
            .deflate = true});
        return testing::writeZip(entries);
    }();
    return bytes;
}

void BM_ReadTariffWorkbook5000Rows(benchmark::State& state)
{
    const QByteArray& bytes = workbookFile();
    for (auto _ : state) {
        const BaumitTariffWorkbook workbook = readBaumitTariffWorkbook(bytes);
        if (workbook.rows.size() != 5000 || !workbook.issues.isEmpty())
            state.SkipWithError("the workbook did not read");
        benchmark::DoNotOptimize(workbook);
    }
    state.counters["file_kB"] = double(bytes.size()) / 1024.0;
}
BENCHMARK(BM_ReadTariffWorkbook5000Rows)->Unit(benchmark::kMillisecond);

void BM_BareInflateAndOneXmlPass(benchmark::State& state)
{
    const QByteArray& bytes = workbookFile();
    for (auto _ : state) {
        // The archive is opened inside the loop because the full reader also starts from the raw
        // bytes. The token count only keeps the XML pass from being optimized away.
        const ZipArchive archive(bytes);
        qint64 tokens = 0;
        for (const ZipEntry& entry : archive.entries()) {
            QXmlStreamReader xml(archive.read(entry));
            while (!xml.atEnd()) {
                xml.readNext();
                ++tokens;
            }
        }
        benchmark::DoNotOptimize(tokens);
    }
}
BENCHMARK(BM_BareInflateAndOneXmlPass)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace quorvane
namespace quorvane {
namespace {

// 2,000 destinations of Yambol, every one priced from 2026.
const BaumitTariffCatalogue& yambolCatalogue()
{
    static const BaumitTariffCatalogue built = [] {
        Json destinations = Json::array();
        // The first 1,000 names carry the suffix (Sliven) and the second 1,000 repeat them without
        // it, so each base name occurs twice while the 2,000 full names stay distinct.
        for (int n = 0; n < 2000; ++n)
            destinations.push_back(Json{{"id", "y" + std::to_string(n)}, {"company_id", kTenant.toStdString()},
                {"plant", "yambol"}, {"name", (placeName(n % 1000) + (n < 1000 ? QStringLiteral(" (Sliven)") : QString())).toStdString()},
                {"revision", 1},
                {"versions", Json::array({Json{{"id", "v"}, {"valid_from", "2026-01-01"}, {"base_cents", 15000},
                                 {"toll_cents", nullptr}, {"revision", 1}, {"updated_at", "2026-01-01T00:00:00Z"},
                                 {"modified_by", nullptr}}})}});
        return parseBaumitTariffCatalogue(Json{{"company_id", kTenant.toStdString()}, {"destinations", destinations}}, kTenant);
    }();
    return built;
}

// The search typed one character at a time; the figure is per character.
const QString kTypedSearch = QStringLiteral("Добро");

void BM_BaumitDialogFilterPerTypedCharacter(benchmark::State& state)
{
    // Constructed outside the loop, so what it prepares from the catalogue is not timed. The typed
    // text is Cyrillic while the names are Latin; the bare filter searches with Latin text.
    const BaumitDestinationSearch search(yambolCatalogue());
    qsizetype listed = 0;
    for (auto _ : state) {
        for (qsizetype typed = 1; typed <= kTypedSearch.size(); ++typed)
            listed += search.filter(BaumitPlant::yambol, kTypedSearch.left(typed), QDate(2026, 6, 1), false).size();
    }
    benchmark::DoNotOptimize(listed);
    // Five prefixes are filtered per round, so the item count is rounds times five.
    state.SetItemsProcessed(state.iterations() * kTypedSearch.size());
}
BENCHMARK(BM_BaumitDialogFilterPerTypedCharacter)->Unit(benchmark::kMicrosecond);

void BM_BareSubstringFilterPerTypedCharacter(benchmark::State& state)
{
    QStringList names;
    for (const BaumitDestination& destination : yambolCatalogue().destinations)
        names.append(destination.name.toLower());
    const QString typedLatin = QStringLiteral("dobro");
    qsizetype listed = 0;
    for (auto _ : state) {
        for (qsizetype typed = 1; typed <= typedLatin.size(); ++typed) {
            const QString wanted = typedLatin.left(typed);
            for (const QString& name : std::as_const(names))
                listed += name.contains(wanted);
        }
    }
    benchmark::DoNotOptimize(listed);
    state.SetItemsProcessed(state.iterations() * typedLatin.size());
}
BENCHMARK(BM_BareSubstringFilterPerTypedCharacter)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace quorvane

// Expands to main, so it has to stand outside the namespaces.
BENCHMARK_MAIN();
