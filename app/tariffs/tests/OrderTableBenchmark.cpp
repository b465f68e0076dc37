// The order-table imports at the sizes the issue names:
//   build/app/tariffs/tests/order_tables_benchmark
// - a pasted Austroterm HTML table of 5,000 rows (2,500 orders of an item and a total line, the
//   city, delivery and company cells spanning both) read into source rows, grouped into orders and
//   priced from a tariff of 1,000 destinations, beside a bare gumbo parse and walk of its rows;
// - 1,000 pasted Baumit rows (500 transport groups) read, grouped and priced over 1,000
//   destinations a plant, beside a bare delimited split of the same text.

#include "tariffs/logic/AustrotermImportOrders.h"
#include "tariffs/logic/BaumitImportOrders.h"
#include "tariffs/logic/BaumitMatcher.h"
#include "tariffs/logic/BaumitSourceRows.h"

#include <benchmark/benchmark.h>

#include <gumbo.h>

namespace quorvane {
namespace {

// Passed to the catalogue parser twice, inside the JSON and as the expected company, so both have
// to be the same id.
const QString kTenant = QStringLiteral("11111111-1111-1111-1111-111111111111");

// Turns the last three decimal digits into syllables, lowest digit first: 123 gives "gh", "ef",
// "cd" and so "Dobroghefcd". Numbers 0 to 999 give 1,000 distinct names, and 1000 gives the name
// of 0 again.
QString cityName(int n)
{
    static const char* const syllables[] = {"ab", "cd", "ef", "gh", "ij", "kl", "mn", "op", "qr", "st"};
    QString name = QStringLiteral("Dobro");
    for (int i = 0; i < 3; ++i) {
        name += QLatin1String(syllables[n % 10]);
        n /= 10;
    }
    return name;
}

const QString& austrotermHtml()
{
    static const QString html = [] {
        QString text = QStringLiteral("<table>");
        for (int order = 0; order < 2500; ++order) {
            // The 2,500 orders share 1,000 cities, the same names that the catalogue below has, so
            // each order has a destination to be found.
            const QString city = cityName(order % 1000);
            // Three of the nine cells span two rows, so the total line below writes only six of
            // its own. A reader has to carry the spanned cells down or its columns would shift.
            text += QStringLiteral("<tr><td rowspan=2>%1</td><td>%2</td><td rowspan=2>%1, ул. Липа %3, тел. 0888123456</td>"
                                   "<td>12,5</td><td>m3</td><td></td><td rowspan=2>Строй ООД</td><td>EPS 100</td><td>6</td></tr>")
                        .arg(city)
                        .arg(100000 + order)
                        .arg(order);
            text += QStringLiteral("<tr><td>Общо</td><td>12,5</td><td></td><td></td><td></td><td>6</td></tr>");
        }
        return text + QStringLiteral("</table>");
    }();
    return html;
}

const AustrotermTariffIndex& austrotermCatalogue()
{
    // Built on the first call and then reused. The one version of each destination starts on
    // January 1, 2026, before the loading day that the benchmark sets.
    static const AustrotermTariffIndex catalogue = [] {
        QList<AustrotermDestination> destinations;
        for (int n = 0; n < 1000; ++n) {
            AustrotermDestination destination;
            destination.name = cityName(n);
            destination.origin = AustrotermOrigin::sofia;
            destination.versions = {AustrotermTariffVersion{QDate(2026, 1, 1), {41250, 60000, 70000}}};
            destinations.append(destination);
        }
        return buildAustrotermTariffIndex(destinations);
    }();
    return catalogue;
}

void AustrotermTableReadGroupedAndPriced(benchmark::State& state)
{
    // Called ahead of the loop so that building the index is not part of the measured time.
    austrotermCatalogue();
    for (auto _ : state) {
        QList<ImportedAustrotermOrder> orders = groupSourceRowsIntoOrders(readPastedAustrotermTable(austrotermHtml()));
        for (ImportedAustrotermOrder& order : orders) {
            // The factory and the day are filled in before pricing, because refreshOrderTariff()
            // is given nothing but the index and the order itself.
            order.factory = AustrotermOrigin::sofia;
            order.loadingDate = QDate(2026, 3, 4);
            refreshOrderTariff(austrotermCatalogue(), order);
        }
        benchmark::DoNotOptimize(orders);
    }
}
BENCHMARK(AustrotermTableReadGroupedAndPriced)->Unit(benchmark::kMillisecond);

// The same read without grouping and pricing, so the gap to the benchmark above is the cost of
// those two steps.
void AustrotermTableReadOnly(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(readPastedAustrotermTable(austrotermHtml()));
}
BENCHMARK(AustrotermTableReadOnly)->Unit(benchmark::kMillisecond);

void BareGumboParseAndRowWalk(benchmark::State& state)
{
    // Converted once, outside the measured loop. The buffer must outlive each parse result, since
    // Gumbo's nodes keep pointers into the text they were parsed from.
    const QByteArray utf8 = austrotermHtml().toUtf8();
    for (auto _ : state) {
        GumboOutput* output = gumbo_parse_with_options(&kGumboDefaultOptions, utf8.constData(), std::size_t(utf8.size()));
        int rows = 0;
        // An explicit stack replaces recursion. It visits children last to first, which does not
        // matter for a count. The 2,500 orders of two lines each come to 5,000 rows.
        std::vector<const GumboNode*> pending{output->root};
        while (!pending.empty()) {
            const GumboNode* node = pending.back();
            pending.pop_back();
            // Only elements have a child list in this union member, so text and other nodes must
            // be skipped before it is read.
            if (node->type != GUMBO_NODE_ELEMENT)
                continue;
            rows += node->v.element.tag == GUMBO_TAG_TR ? 1 : 0;
            for (unsigned i = 0; i < node->v.element.children.length; ++i)
                pending.push_back(static_cast<const GumboNode*>(node->v.element.children.data[i]));
        }
        // Frees the whole tree, so it comes after the walk, and it takes the same options as the
        // parse because they hold the matching deallocator.
        gumbo_destroy_output(&kGumboDefaultOptions, output);
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BareGumboParseAndRowWalk)->Unit(benchmark::kMillisecond);

const QString& baumitText()
{
    static const QString text = [] {
        QString pasted = QStringLiteral("Дата\tТранспортна група\tКлиент\tЗавод\tГрад\n");
        // The integer division puts two neighbouring rows in one transport group: rows 0 and 1 get
        // 10000, rows 998 and 999 get 10499, which makes 500 groups.
        for (int row = 0; row < 1000; ++row)
            pasted += QStringLiteral("2026-03-04\t%1\tСтрой ООД %2\tЯМБОЛ\t%3\n")
                          .arg(10000 + row / 2)
                          .arg(row)
                          .arg(cityName(row % 1000));
        return pasted;
    }();
    return text;
}

const BaumitDestinationMatcher& baumitMatcher()
{
    // Both plants get the same 1,000 names, so a name alone does not tell which price applies. The
    // data goes in as JSON through the catalogue parser, and the finished matcher is kept for
    // later calls.
    static const BaumitDestinationMatcher built = [] {
        Json destinations = Json::array();
        for (const char* plant : {"elinPelin", "yambol"})
            for (int n = 0; n < 1000; ++n)
                destinations.push_back(Json{{"id", std::string(plant) + std::to_string(n)},
                    {"company_id", kTenant.toStdString()}, {"plant", plant}, {"name", cityName(n).toStdString()},
                    {"revision", 1},
                    {"versions", Json::array({Json{{"id", "v"}, {"valid_from", "2026-01-01"}, {"base_cents", 15000},
                                     {"toll_cents", 1200}, {"revision", 1}, {"updated_at", "2026-01-01T00:00:00Z"},
                                     {"modified_by", nullptr}}})}});
        return buildBaumitMatcher(
            parseBaumitTariffCatalogue(Json{{"company_id", kTenant.toStdString()}, {"destinations", destinations}}, kTenant));
    }();
    return built;
}

void BaumitRowsGroupedAndPriced(benchmark::State& state)
{
    // Builds the matcher before the timing starts, so the loop measures only reading, grouping and
    // pricing.
    baumitMatcher();
    for (auto _ : state) {
        QList<ImportedBaumitOrder> orders = groupBaumitRowsIntoOrders(parseBaumitPastedTable(baumitText()));
        for (ImportedBaumitOrder& order : orders)
            repriceBaumitOrder(baumitMatcher(), order);
        benchmark::DoNotOptimize(orders);
    }
}
BENCHMARK(BaumitRowsGroupedAndPriced)->Unit(benchmark::kMillisecond);

// A floor for the reader above, with no header recognition, checks or grouping. The text ends in a
// line break, so the split yields 1,002 rows: the header, 1,000 data rows and an empty one.
void BareDelimitedSplit(benchmark::State& state)
{
    for (auto _ : state) {
        QList<QStringList> rows;
        for (const QString& line : baumitText().split(u'\n'))
            rows.append(line.split(u'\t'));
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BareDelimitedSplit)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace quorvane

// Stands outside the namespaces because it defines main(), which must be a global function.
BENCHMARK_MAIN();
