// One month's Baumit report of 1,000 invoiced loads among 100,000 of the customer's work orders
// (the other 99,000 load in 2024 and 2025, each on an income invoice of its own) against the local
// backend: the report service (work orders in pages of 25 read and turned into work orders, the
// income invoices naming them, the tariff's breakdown of each price, the report built) and its
// workbook written, beside the same work-order pages over the bare REST client plus the same cells
// written unstyled, and once the bare pages of the customer's whole history and of every income
// invoice, which the report read before its days and its work orders bound them; then the
// destinations to add over that whole history (400 unloading places) beside libpq, and the
// report's invoices over libpq. The seeded
// work orders are stored in the clear, so their decryption passes them through. Prints the
// figures; run by hand:
//   build/app/tariffs/tests/tariffs_report_benchmark

#include "core/auth/CompanyRepository.h"
#include "core/backend/BackendClient.h"
#include "core/backend/RestQuery.h"
#include "core/models/RecordJson.h"
#include "core/tests/backend/BareKeysetPages.h"
#include "core/tests/auth/AccountTestBackend.h"
#include "core/tests/encryption/TestEncryption.h"
#include "db/PgConnection.h"
#include "db/PgParams.h"
#include "domain/customers/CustomersRepository.h"
#include "tariffs/data/BaumitReportService.h"
#include "tariffs/data/BaumitTariffRepository.h"
#include "testing/BenchTiming.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"
#include "work_orders/api/TripRowReading.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>

#include <cstdio>
#include <memory>
#include <optional>
#include <utility>

using namespace quorvane;
using quorvane::testing::median;
using quorvane::testing::ms;
using quorvane::testing::runTask;

namespace {

constexpr int kLoads = 1000;
constexpr int kHistory = 99000;
// The distinct unloading places of that history.
constexpr int kHistoryPlaces = 400;
// The earlier loads' invoices, one each.
constexpr int kHistoryInvoices = 99996;
constexpr int kRounds = 5;

const QString kTripColumns = QStringLiteral(
    "id,trip_number,company_id,customer_id,supplier_id,truck_plate_number,trailer_plate_number,is_forwarder,"
    "supplier_price,pricing_configuration,activities,activity_form_rows,goods,created_at,updated_at");

// Keyset pages of `table`, as the report reads them, without turning a row into anything; with
// `days`, only the rows whose first stop falls within them.
QList<Json> barePages(BackendClient& client, const QString& table, const QString& columns, const QString& companyId, int page,
    std::optional<std::pair<QString, QString>> days = std::nullopt)
{
    QList<Json> rows;
    testing::BareKeysetRead read;
    read.query = [&] {
        RestQuery query = client.from(table);
        query.select(columns).eq(QStringLiteral("company_id"), companyId);
        if (days)
            query.gte(QStringLiteral("dispatch_start_day"), days->first).lte(QStringLiteral("dispatch_start_day"), days->second);
        return query;
    };
    read.pageSize = page;
    read.onPage = [&rows](Json& answer) {
        for (Json& row : answer)
            rows.append(std::move(row));
    };
    runTask(testing::bareKeysetPages(std::move(read)), std::chrono::minutes(10));
    return rows;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    testing::AccountSeed seed;
    testing::TestEncryption encryption;
    auto client = testing::newBackendClient();
    const QString tenant = seed.createCompany(u"Baumit Report Benchmark"_qs);
    const auto address = [&](const char* text) {
        return *seed.value(u"insert into public.addresses (company_id, address, lat, lng) values ($1, $2, 42.6, 23.6) returning id::text"_qs,
            Json::array({tenant.toStdString(), text}));
    };
    const QString elinPelin = address("Завод Баумит, гр. Елин Пелин");
    const QString yambol = address("Промишлена зона, Ямбол");
    const QString baumit = *seed.value(
        u"insert into public.customers (company_id, name, email) values ($1, 'Baumit', '') returning id::text"_qs,
        Json::array({tenant.toStdString()}));
    seed.exec(u"insert into public.baumit_import_config (company_id, enabled, elin_pelin_address_id, yambol_address_id, "
              "baumit_customer_id) values ($1, true, $2, $3, $4)"_qs,
        Json::array({tenant.toStdString(), elinPelin.toStdString(), yambol.toStdString(), baumit.toStdString()}));
    const QString userId = seed.signInMember(*client, tenant, u"baumitreport"_qs, u"Dispatcher"_qs, u"owner"_qs);
    encryption.service.initialize(QByteArray(32, 'k'), tenant, userId);

    CustomersRepository customers(*client, encryption.fields, testing::systemClock());
    CompanyMembershipRepository members(*client);
    BaumitConfigRepository config(*client, customers, tenant);
    BaumitTariffRepository tariffs(*client, members, config, tenant);
    BaumitTariffSaveRequest gabrovo;
    gabrovo.name = u"Габрово"_qs;
    gabrovo.validFrom = QDate(2026, 1, 1);
    gabrovo.baseCents = 13800;
    gabrovo.tollCents = 1200;
    runTask(tariffs.saveBaumitTariff(gabrovo));

    Goods goods;
    goods.id = u"g1"_qs;
    const Json goodsLine = records::toJson(goods);
    // 1,000 loads of March at Elin Pelin to Gabrovo, 150 EUR each, four invoices of 250 loads.
    const double seeding = ms([&] {
        for (int from = 1; from <= kLoads; from += 100)
        seed.exec(u"insert into public.trips (company_id, trip_number, customer_id, truck_plate_number, activities, "
                  "pricing_configuration, goods) "
                  "select $1, '202603-' || lpad(n::text, 4, '0'), $2, 'CA1234AB', "
                  "jsonb_build_array(jsonb_build_object('stop_id', 'a', 'type', 'loading', 'address', 'Завод Баумит, гр. Елин Пелин', "
                  "'dateTime', '2026-03-' || lpad((1 + n % 28)::text, 2, '0') || 'T08:00:00.000', 'timeType', 'fixed'), "
                  "jsonb_build_object('stop_id', 'b', 'type', 'unloading', 'address', 'ул. Орловска ' || n || ', гр. Габрово', "
                  "'dateTime', '2026-03-' || lpad((1 + n % 28)::text, 2, '0') || 'T16:00:00.000', 'timeType', 'fixed')), "
                  "jsonb_build_object('pricingType', 'rateBased', 'ratePrice', 150, 'currency', 'EUR'), "
                  "jsonb_build_array(jsonb_set($4::jsonb, '{additionalInfo}', to_jsonb('тр. ед. ' || (4000 + n)))) "
                  "from generate_series($3::int, $3::int + 99) n"_qs,
            Json::array({tenant.toStdString(), baumit.toStdString(), from, goodsLine.dump()}));
        for (int k = 0; k < 4; ++k)
        seed.exec(u"insert into public.invoices (company_id, invoice_number, issue_date, due_date, client_name, payment_type, "
                  "status, is_proforma, trip_ids) "
                  "select $1, 'F-' || $2::int, date '2026-03-31', date '2026-04-30', 'Baumit', 'debit', 'sent', false, "
                  "array(select id::text from public.trips where company_id = $1::uuid order by id offset $2::int * 250 limit 250)"_qs,
            Json::array({tenant.toStdString(), k}));
    });
    // The customer's history before the month: two years of loads, none of them in the report.
    // Written by the database's owner without the table's triggers (search words, audit): the
    // report reads none of theirs.
    const double history = ms([&] {
        backend::PgConnection db(testing::accountBackend().superuserConnInfo());
        db.exec("SET session_replication_role = replica");
        backend::PgParams p;
        const QByteArray company = p.add(tenant);
        const QByteArray customer = p.add(baumit);
        const QByteArray count = p.add(QByteArray::number(kHistory));
        const QByteArray places = p.add(QByteArray::number(kHistoryPlaces));
        db.exec("INSERT INTO public.trips (company_id, trip_number, customer_id, truck_plate_number, activities, "
                "pricing_configuration) "
                "SELECT " + company + "::uuid, 'H-' || n, " + customer + "::uuid, 'CA1234AB', "
                "jsonb_build_array(jsonb_build_object('stop_id', 'a', 'type', 'loading', 'address', 'Завод Баумит, гр. Елин Пелин', "
                "'dateTime', to_char(date '2024-01-01' + n % 720, 'YYYY-MM-DD') || 'T08:00:00.000', 'timeType', 'fixed'), "
                "jsonb_build_object('stop_id', 'b', 'type', 'unloading', 'address', 'Склад ' || n % " + places + "::int || ', гр. Габрово', "
                "'dateTime', to_char(date '2024-01-01' + n % 720, 'YYYY-MM-DD') || 'T16:00:00.000', 'timeType', 'fixed')), "
                "jsonb_build_object('pricingType', 'rateBased', 'ratePrice', 150, 'currency', 'EUR') "
                "FROM generate_series(1, " + count + "::int) n", p);
        // Each earlier load invoiced alone: 100,000 income invoices with the four of March.
        backend::PgParams q;
        const QByteArray owner = q.add(tenant);
        db.exec("INSERT INTO public.invoices (company_id, invoice_number, issue_date, due_date, client_name, payment_type, "
                "status, is_proforma, trip_ids) "
                "SELECT t.company_id, 'H-' || t.trip_number, date '2025-12-31', date '2026-01-30', 'Baumit', 'debit', 'sent', "
                "false, array[t.id::text] FROM public.trips t WHERE t.company_id = " + owner + "::uuid AND t.trip_number LIKE 'H-%' "
                "LIMIT " + QByteArray::number(kHistoryInvoices), q);
        db.exec("SET session_replication_role = origin");
        db.exec("VACUUM (ANALYZE) public.trips");
        db.exec("VACUUM (ANALYZE) public.invoices");
    });
    std::printf("seeded %d loads and 4 invoices in %.0f ms, %d earlier loads and %d invoices in %.0f ms\n", kLoads, seeding,
        kHistory, kHistoryInvoices, history);

    BaumitReportRepository reports(*client, members, config, encryption.service,
        [&](Json row) { return readTripRow(encryption.fields, std::move(row)); }, tenant);
    BaumitReportService service(reports, *client, encryption.service,
        [&tariffs]() -> QCoro::Task<BaumitDestinationMatcher> {
            const BaumitTariffCatalogue catalogue = co_await tariffs.loadCatalogue();
            co_return buildBaumitMatcher(catalogue);
        },
        testing::systemClock(), tenant);
    QTemporaryDir folder;
    WorkbookDestination destination;
    destination.documentsFolder = [&] { return folder.path(); };
    destination.clock = &testing::systemClock();

    std::vector<double> bare, built, written;
    qsizetype rows = 0, bareRows = 0;
    for (int round = 0; round < kRounds; ++round) {
        bare.push_back(ms([&] {
            const QList<Json> trips = barePages(*client, u"trips_dispatch"_qs, kTripColumns, tenant, 25,
                std::pair{u"2026-01-29"_qs, u"2026-04-01"_qs});
            SpreadsheetWorkbook workbook;
            SpreadsheetSheet sheet = workbook.addSheet(u"март 2026"_qs);
            int r = 0;
            for (const Json& trip : trips) {
                for (int column = 0; column < 5; ++column)
                    sheet.setText(r, column, QString::fromStdString(trip.at("trip_number").get<std::string>()));
                for (int column = 5; column < 9; ++column)
                    sheet.setNumber(r, column, 150);
                ++r;
            }
            bareRows = r;
            workbook.toBytes();
        }));
        std::optional<BaumitReport> report;
        built.push_back(ms([&] { report = runTask(service.buildReport(QDate(2026, 3, 31), QDate(2026, 3, 1))); }));
        rows = report->rows.size();
        if (rows == 0) {
            std::fprintf(stderr, "the report has no rows\n");
            return 1;
        }
        written.push_back(ms([&] { runTask(service.exportWorkbook(*report, destination)); }));
    }
    // The income invoices as the report read them before: every one of the company's.
    qsizetype invoiceRows = 0;
    const double everyInvoice = ms([&] {
        invoiceRows = barePages(*client, u"invoices"_qs,
            u"id,company_id,invoice_number,trip_ids,payment_type,status,is_proforma,invoice_line_items(trip_id)"_qs,
            tenant, 500).size();
    });
    std::printf("every income invoice, bare pages (the report's read before, once) %9.1f ms  (%lld rows)\n", everyInvoice,
        qlonglong(invoiceRows));
    qsizetype wholeRows = 0;
    const double whole = ms([&] { wholeRows = barePages(*client, u"trips"_qs, kTripColumns, tenant, 25).size(); });
    std::printf("rows: report %lld, bare %lld, whole history %lld\n", qlonglong(rows), qlonglong(bareRows), qlonglong(wholeRows));
    std::printf("whole history, bare page reads (once)         %15.1f ms\n", whole);
    std::printf("bare page reads + unstyled cells written      median %8.1f ms\n", median(bare));
    std::printf("report read, decrypted, priced and built      median %8.1f ms\n", median(built));
    std::printf("report workbook written (styles, formulas)    median %8.1f ms\n", median(written));

    // The destinations to add: the customer's whole history, each address pair once on the
    // server, through the repository and as the same statement over libpq as the same user; and
    // the bare distinct pairs of the stored stops alone (no editor rows worked in).
    const std::unique_ptr<backend::PgConnection> bareUser = testing::accountBackend().asSignedInUser(userId);
    backend::PgConnection& bareDb = *bareUser;
    std::vector<double> uses, usesBare, pairsBare;
    qsizetype useCount = 0, numbers = 0;
    for (int round = 0; round < kRounds; ++round) {
        uses.push_back(ms([&] {
            const BaumitWorkOrderSet found = runTask(reports.loadDestinationUses());
            useCount = found.destinationUses.size();
            numbers = 0;
            for (const BaumitDestinationUse& use : found.destinationUses)
                numbers += use.workOrderNumbers.size();
        }));
        usesBare.push_back(ms([&] {
            backend::PgParams p;
            bareDb.exec("SELECT * FROM public.get_customer_destination_uses(" + p.add(tenant) + "::uuid, " + p.add(baumit)
                            + "::uuid)",
                p);
        }));
        pairsBare.push_back(ms([&] {
            backend::PgParams p;
            bareDb.exec("SELECT activities -> 0 ->> 'address', activities -> -1 ->> 'address', array_agg(trip_number) "
                        "FROM public.trips WHERE company_id = " + p.add(tenant) + "::uuid AND customer_id = " + p.add(baumit)
                            + "::uuid GROUP BY 1, 2",
                p);
        }));
    }
    std::printf("destination uses: %lld pairs of %lld work orders\n", qlonglong(useCount), qlonglong(numbers));
    std::printf("destination uses through the repository       median %8.1f ms\n", median(uses));
    std::printf("the same statement over libpq                 median %8.1f ms\n", median(usesBare));
    std::printf("bare distinct stored stop pairs over libpq    median %8.1f ms\n", median(pairsBare));

    // The report's income invoices as it reads them now: its read with and without them, and the
    // same procedure over libpq (March's work orders, 500 at a time).
    std::vector<double> withInvoices, withoutInvoices, namedBare;
    qsizetype named = 0;
    QList<QByteArray> batches;
    {
        backend::PgParams p;
        const auto ids = bareDb.exec("SELECT id::text FROM public.trips WHERE company_id = " + p.add(tenant)
                + "::uuid AND trip_number LIKE '202603-%' ORDER BY id", p);
        for (int from = 0; from < ids.rows(); from += 500) {
            QStringList part;
            for (int row = from; row < std::min(ids.rows(), from + 500); ++row)
                part.append(ids.text(row, 0));
            batches.append((u'{' + part.join(u',') + u'}').toUtf8());
        }
    }
    for (int round = 0; round < kRounds; ++round) {
        withInvoices.push_back(ms([&] {
            named = runTask(reports.loadReportData(QDate(2026, 3, 1), QDate(2026, 3, 31))).invoiceRows.size();
        }));
        withoutInvoices.push_back(ms([&] { runTask(reports.loadReportData(QDate(2026, 3, 1), QDate(2026, 3, 31), false)); }));
        namedBare.push_back(ms([&] {
            for (const QByteArray& batch : std::as_const(batches)) {
                backend::PgParams p;
                bareDb.exec("SELECT * FROM public.get_income_invoices_of_work_orders(" + p.add(tenant) + "::uuid, "
                                + p.add(batch) + "::text[])",
                    p);
            }
        }));
    }
    std::printf("report data with its %lld invoices                 median %8.1f ms\n", qlonglong(named), median(withInvoices));
    std::printf("report data without invoices                  median %8.1f ms\n", median(withoutInvoices));
    std::printf("the invoices' procedure over libpq           median %8.1f ms\n", median(namedBare));
    return 0;
}
