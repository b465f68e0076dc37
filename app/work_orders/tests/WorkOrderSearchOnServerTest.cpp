// The work-order table's search evaluated by the backend (its filters and plain-text fields there,
// the encrypted fields decrypted and searched here) against the search over the whole base list
// held here, on the same seeded work orders of the real local backend: every rule of the search,
// with each filter, in every order of the search part, gives the same work orders in the same
// order, as a whole and as a page. The seeded rows mix work orders with search tokens, without any,
// and changed behind the back after they got them, so the tokens' part of the backend's search is
// held to the same answers.

#include "core/backend/BackendErrors.h"
#include "core/backend/NetworkHttpClient.h"
#include "core/encryption/EncryptionService.h"
#include "core/encryption/SearchTokenKey.h"
#include "core/enums/EnumSupport.h"
#include "work_orders/api/WorkOrderSearchTokenBackfill.h"
#include "work_orders/records/TripSearchTokens.h"
#include "work_orders/tests/WorkOrderListPagesFixture.h"
#include "work_orders/tests/CompanyTrips.h"

#include <algorithm>
#include <map>
#include <set>
#include <type_traits>

namespace quorvane {
namespace {

using namespace quorvane::testing;

const char* kCandidates = "get_work_order_search_candidates";
const char* kTokenCandidates = "get_work_order_search_candidates_v2";
const char* kIndexedCandidates = "get_work_order_search_candidates_v3";

// The backend without the search procedure while it lives.
struct HiddenFunction {
    HiddenFunction(testing::AccountSeed& s, const char* name) : seed(s), function(name) { set(true); }
    ~HiddenFunction() { set(false); }
    void set(bool hidden) { seed.hooks().service().post("/_standin/schema/hide", {{"function", function}, {"hidden", hidden}}); }
    testing::AccountSeed& seed;
    const char* function;
};

QStringList idsOf(const QList<TripTableRow>& rows)
{
    QStringList out;
    for (const TripTableRow& r : rows)
        out.append(r.id);
    return out;
}

class WorkOrderSearchOnServerTest : public WorkOrderListPagesTest {
protected:
    void SetUp() override
    {
        WorkOrderListPagesTest::SetUp();
        repository->setCompanyName(u"Lists Transport"_qs);
        // Each rule of the search has a work order that only it finds.
        TripSaveValues acme = valuesFor("Acme Logistics", "2026-12-10T08:00:00", "CB 1111 AA");
        acme.clientPrice = 900;
        create(acme, "N-101");
        TripSaveValues cyrillic = valuesFor("", "2026-12-11T08:00:00", "PB 2222 BB");
        cyrillic.customerName = u"Балкан Карго"_qs;
        cyrillic.trailerPlateNumber = u"PP 7777 TT"_qs;
        cyrillic.driverName = u"Ivan Petrov"_qs;
        create(cyrillic, "N-102");
        TripSaveValues forwarded = valuesFor("Rila Transport", "2026-12-12T08:00:00", "E 5555 MM");
        forwarded.isForwarder = true;
        forwarded.supplierName = u"Danube Freight"_qs;
        forwarded.supplierPrice = 1500;
        forwarded.clientPrice = 1200;
        forwarded.additionalComments = u"Keep dry"_qs;
        create(forwarded, "N-103");
        TripSaveValues unnamed = valuesFor("", "2026-12-13T08:00:00", "B 1010 HH");
        unnamed.customerName.reset();
        unnamed.driverName = u"Мария Иванова"_qs;
        unnamed.additionalComments = u"ADR class 3"_qs;
        create(unnamed, "N-104");
        TripSaveValues capitals = valuesFor("Pirin Trade", "2026-12-09T08:00:00", "CA 7777 KX");
        capitals.stops[0].address = u"СОФИЯ ЦЕНТЪР"_qs;
        capitals.stops[1].address = u"   "_qs;
        create(capitals, "N-105");
        insertBehindTheBack("N-106"); // no stops: no loading or delivery date
        const auto set = [&](const char* sql, const char* number) {
            seed.exec(QString::fromUtf8(sql) + u" where company_id = $1 and trip_number = $2"_qs,
                nlohmann::json::array({companyId.toStdString(), number}));
        };
        set("update public.trips set tags = array['urgent', null, 'half_50%\\off'], created_at = '2026-11-01T10:00:00Z', "
            "updated_at = '2026-12-01T00:00:00Z', total_distance = 310000, total_duration = 14400", "N-101");
        set("update public.trips set status = 'completed', created_at = '2026-11-02T23:59:00Z', "
            "updated_at = '2026-11-30T00:00:00Z', total_distance = 120000", "N-102");
        set("update public.trips set created_at = '2026-11-03T00:00:00Z', updated_at = '2026-12-03T00:00:00Z', "
            "total_duration = 3600", "N-103");
        set("update public.trips set status = 'cancelled', created_at = '2026-11-04T12:00:00Z', "
            "updated_at = '2026-12-02T00:00:00Z'", "N-104");
        // Created at the same time as N-101: the orders fall back to the id between the two.
        set("update public.trips set status = 'draft', created_at = '2026-11-01T10:00:00Z'", "N-105");
        set("update public.trips set created_at = '2026-11-03T06:00:00Z'", "N-106");
        // A live invoice names N-102; a cancelled one names N-103, which stays uninvoiced.
        for (const auto& [number, status] : {std::pair{"N-102", "sent"}, std::pair{"N-103", "cancelled"}}) {
            seed.exec(u"insert into public.invoices (company_id, invoice_number, issue_date, due_date, client_name, status, trip_ids) "
                      "select company_id, 'I-' || trip_number, current_date, current_date, 'x', $3, array[id::text] "
                      "from public.trips where company_id = $1 and trip_number = $2"_qs,
                nlohmann::json::array({companyId.toStdString(), number, status}));
        }
        // Writes of other columns keep the tokens the saves stored: every saved row has them.
        ASSERT_EQ(indexedCount(), 9);
        // One row never got tokens (N-106, written behind the back) and one lost them; one was
        // changed behind the back after it got them: the backend must forget those.
        seed.exec(u"delete from app.trip_search_tokens where trip_id = "
                  "(select id from public.trips where company_id = $1 and trip_number = 'N-104')"_qs,
            nlohmann::json::array({companyId.toStdString()}));
        setEnvelope("driver_name", "W-2", u"Stale Driverson"_qs);
        ASSERT_EQ(indexedCount(), 7);
        // One row lost the kept text of its plain fields: the backend matches them all the same.
        seed.exec(u"delete from app.trip_search_texts where trip_id = "
                  "(select id from public.trips where company_id = $1 and trip_number = 'N-105')"_qs,
            nlohmann::json::array({companyId.toStdString()}));
        repository->invalidateAll();
        // The reference: every row of the search part read through the list procedure and the
        // search evaluated here over it.
        WorkOrderListQuery probe;
        probe.search.searchQuery = u"n-10"_qs;
        EXPECT_EQ(baseListSearch(probe).totalCount, 6) << "the base list searched here";
    }

    void create(const TripSaveValues& values, const char* number)
    {
        runTask(repository->createTripWithNumber(values, QString::fromLatin1(number)));
    }

    // Sets an encrypted column of a work order straight in the table, as another writer would.
    void setEnvelope(const char* column, const char* number, const QString& plaintext)
    {
        seed.exec(u"update public.trips set %1 = $3 where company_id = $1 and trip_number = $2"_qs.arg(QString::fromLatin1(column)),
            nlohmann::json::array({companyId.toStdString(), number, encryption.service.encryptNow(plaintext).toStdString()}));
    }

    int indexedCount()
    {
        return seed.value(u"select count(*) from app.trip_search_tokens where company_id = $1"_qs,
                   nlohmann::json::array({companyId.toStdString()}))
            .value_or(QString())
            .toInt();
    }

    std::optional<QString> tokensOf(const char* number)
    {
        return seed.value(u"select k.tokens::text from app.trip_search_tokens k join public.trips t on t.id = k.trip_id "
                          "where t.company_id = $1 and t.trip_number = $2"_qs,
            nlohmann::json::array({companyId.toStdString(), number}));
    }

    // The numbers of the rows a candidates procedure answers for `text`, with the query's tokens.
    QStringList candidateNumbers(const char* procedure, const QString& text)
    {
        const std::optional<QByteArray> key = companySearchTokenKey(encryption.service, companyId);
        EXPECT_TRUE(key);
        SearchTokenHasher hasher(key.value_or(QByteArray(32, 'k')));
        const SearchQueryTokens tokens = searchQueryTokens(text, u"Lists Transport"_qs, hasher);
        Json args = {{"p_company_id", companyId.toStdString()}, {"p_lowered_query", text.toLower().toStdString()}};
        if (QByteArray(procedure) != kCandidates) {
            args["p_text_tokens"] = tokens.text ? searchTokensJson(*tokens.text) : Json();
            args["p_plate_tokens"] = tokens.plate ? searchTokensJson(*tokens.plate) : Json();
        }
        const Json rows = runTask(client->rpc(QString::fromLatin1(procedure), args).execute());
        QHash<QString, QString> numbers;
        for (const auto& row : seed.rows(u"select id::text as id, trip_number from public.trips where company_id = $1"_qs,
                 nlohmann::json::array({companyId.toStdString()})))
            numbers.insert(QString::fromStdString(row["id"].get<std::string>()), QString::fromStdString(row["trip_number"].get<std::string>()));
        QStringList out;
        for (const Json& row : rows)
            out.append(numbers.value(QString::fromStdString(row["id"].get<std::string>())));
        out.sort();
        return out;
    }

    // The page of `query` from every row of its search part, searched, filtered and sorted here.
    WorkOrderListPage baseListSearch(const WorkOrderListQuery& query)
    {
        WorkOrderListQuery base;
        base.search = query.search;
        base.search.searchQuery.clear();
        base.search.sortOption = TripSortOption::newestFirst;
        base.pagination = ListPagination{0, 0};
        // Read once per search part and kept for the test, as a repository keeps its pages.
        if (!baseLists.contains(base.jsonText())) {
            TripsRepository reader(*client, encryption.fields, clock);
            reader.setCompanyName(u"Lists Transport"_qs);
            baseLists.insert(base.jsonText(), runTask(reader.fetchWorkOrderListPage(base)));
        }
        const WorkOrderListPage& all = baseLists[base.jsonText()];
        const std::vector<qsizetype> kept = evaluateWorkOrderRowPositions(all.rows, query);
        WorkOrderListPage page;
        page.totalCount = qsizetype(kept.size());
        const qsizetype start = std::clamp<qsizetype>(query.pagination.offset, 0, page.totalCount);
        const qsizetype end = query.pagination.limit > 0 ? std::min<qsizetype>(start + query.pagination.limit, page.totalCount)
                                                         : page.totalCount;
        for (qsizetype i = start; i < end; ++i)
            page.rows.append(all.rows[kept[size_t(i)]]);
        return page;
    }
    QHash<QString, WorkOrderListPage> baseLists;
};

// What each text finds, where only the rule named finds it.
struct RuleCase {
    const char* rule;
    QString text;
    QStringList found; // in any order
    bool known = true; // false: whatever the held list finds
};

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

TEST_F(WorkOrderSearchOnServerTest, EveryRuleInEveryOrderFindsWhatTheBaseListSearchFinds)
{
    const std::vector<RuleCase> rules{
        {"customer (encrypted)", u"acme"_qs, {u"N-101"_qs, u"W-3"_qs, u"W-1"_qs}},
        {"untrimmed text", u"  ACME  "_qs, {u"N-101"_qs, u"W-3"_qs, u"W-1"_qs}},
        {"customer in Cyrillic, other case", u"БАЛКАН"_qs, {u"N-102"_qs}},
        {"truck plate as a plate", u"cb1111"_qs, {u"N-101"_qs, u"W-4"_qs, u"W-1"_qs}},
        {"trailer plate", u"pp-7777"_qs, {u"N-102"_qs}},
        {"driver name", u"petrov"_qs, {u"N-102"_qs}},
        {"driver name in Cyrillic", u"мария"_qs, {u"N-104"_qs}},
        {"comments", u"keep dry"_qs, {u"N-103"_qs}},
        {"supplier of a forwarded order", u"danube"_qs, {u"N-103"_qs, u"W-4"_qs}},
        {"the company's own name where a party is missing", u"lists transport"_qs, {}, false},
        {"number", u"n-10"_qs, {u"N-105"_qs, u"N-104"_qs, u"N-103"_qs, u"N-106"_qs, u"N-102"_qs, u"N-101"_qs}},
        {"tag", u"urgent"_qs, {u"N-101"_qs}},
        {"a tag without text", u"null"_qs, {u"N-101"_qs}},
        {"stop address in Cyrillic capitals (plain text)", u"софия център"_qs, {u"N-105"_qs}},
        {"route", u"→ varna"_qs, {u"N-104"_qs, u"N-103"_qs, u"N-102"_qs, u"N-101"_qs, u"W-4"_qs, u"W-3"_qs, u"W-2"_qs, u"W-1"_qs}},
        {"status", u"cancel"_qs, {u"N-104"_qs}},
        {"status, part of it", u"activ"_qs, {u"N-106"_qs, u"N-101"_qs, u"N-103"_qs, u"W-4"_qs, u"W-3"_qs, u"W-1"_qs}},
        {"nothing", u"no such text"_qs, {}},
        {"driver name changed behind the back", u"driverson"_qs, {u"W-2"_qs}},
        {"comments of a row without tokens", u"adr class"_qs, {u"N-104"_qs}},
        {"truck plate with a blank", u"cb 1111"_qs, {u"N-101"_qs, u"W-4"_qs, u"W-1"_qs}},
        {"trailer plate with blanks and dashes", u"pp - 7777 - t"_qs, {u"N-102"_qs}},
        {"a tag holding the characters of a pattern", u"f_50%\\o"_qs, {u"N-101"_qs}},
        {"the characters of a pattern are text", u"n_10"_qs, {}},
        {"one unit", u"a"_qs, {}, false},
        {"two units", u"iv"_qs, {}, false},
    };
    struct FilterCase {
        const char* name;
        std::function<void(WorkOrderSearchFilters&)> apply;
    };
    const std::vector<FilterCase> filters{
        {"no filter", [](WorkOrderSearchFilters&) {}},
        {"completed only", [](WorkOrderSearchFilters& f) { f.showOnlyCompleted = true; }},
        {"invoiced", [](WorkOrderSearchFilters& f) { f.invoiceFilter = TripInvoiceFilter::invoiced; }},
        {"uninvoiced", [](WorkOrderSearchFilters& f) { f.invoiceFilter = TripInvoiceFilter::uninvoiced; }},
        {"created days, both ends included",
            [](WorkOrderSearchFilters& f) {
                f.dateFrom = Instant::parseIso(u"2026-11-02T00:00:00Z"_qs);
                f.dateTo = Instant::parseIso(u"2026-11-04T00:00:00Z"_qs);
            }},
    };
    for (const RuleCase& rule : rules) {
        for (const FilterCase& filter : filters) {
            for (const TripSortOption sort : enumValues<TripSortOption>()) {
                SCOPED_TRACE(std::string(rule.rule) + ", " + filter.name + ", " + enumName(sort).toStdString());
                WorkOrderListQuery q;
                q.search.searchQuery = rule.text;
                q.search.sortOption = sort;
                filter.apply(q.search);
                q.pagination = ListPagination{0, 0};
                const WorkOrderListPage server = runTask(repository->fetchWorkOrderListPage(q));
                const WorkOrderListPage held = baseListSearch(q);
                ASSERT_EQ(idsOf(server.rows), idsOf(held.rows)) << numbersOf(server.rows).join(u',').toStdString()
                                                                << " against " << numbersOf(held.rows).join(u',').toStdString();
                EXPECT_EQ(server.totalCount, held.totalCount);
                if (rule.known && filter.name == std::string("no filter")) {
                    EXPECT_EQ(sorted(numbersOf(server.rows)), sorted(rule.found));
                }
                // A page of it: the same rows as the same page of the held list, and the whole total.
                q.pagination = ListPagination{1, 2};
                const WorkOrderListPage page = runTask(repository->fetchWorkOrderListPage(q));
                EXPECT_EQ(idsOf(page.rows), idsOf(held.rows).mid(1, 2));
                EXPECT_EQ(page.totalCount, held.totalCount);
                // The page's rows are whole rows, the same as the held list's.
                for (const TripTableRow& row : page.rows) {
                    const auto same = std::find_if(held.rows.begin(), held.rows.end(), [&](const TripTableRow& r) { return r.id == row.id; });
                    ASSERT_NE(same, held.rows.end());
                    EXPECT_EQ(row.customerName, same->customerName);
                    EXPECT_EQ(row.supplierName, same->supplierName);
                    EXPECT_EQ(row.truckPlate, same->truckPlate);
                    EXPECT_EQ(row.route, same->route);
                    EXPECT_EQ(row.loadingDateSort, same->loadingDateSort);
                    EXPECT_EQ(row.revenue, same->revenue);
                    EXPECT_EQ(row.stopSearchText, same->stopSearchText);
                }
            }
        }
    }
    // Filters narrow what the rules find: the filters reach the backend.
    WorkOrderListQuery invoiced;
    invoiced.search.searchQuery = u"n-10"_qs;
    invoiced.search.invoiceFilter = TripInvoiceFilter::invoiced;
    EXPECT_EQ(numbersOf(runTask(repository->fetchWorkOrderListPage(invoiced)).rows), QStringList{u"N-102"_qs});
    WorkOrderListQuery days = invoiced;
    days.search.invoiceFilter = TripInvoiceFilter::all;
    days.search.dateFrom = Instant::parseIso(u"2026-11-02T00:00:00Z"_qs);
    days.search.dateTo = Instant::parseIso(u"2026-11-04T00:00:00Z"_qs);
    days.search.sortOption = TripSortOption::oldestFirst;
    EXPECT_EQ(numbersOf(runTask(repository->fetchWorkOrderListPage(days)).rows),
        (QStringList{u"N-102"_qs, u"N-103"_qs, u"N-106"_qs, u"N-104"_qs}));
}

// The matches of a search serve its other pages until a write clears the caches; another
// company's work orders are never candidates; the procedure refuses an order it does not know.
TEST_F(WorkOrderSearchOnServerTest, MatchesAreKeptPerSearchAndStayWithinTheCompany)
{
    WorkOrderListQuery q;
    q.search.searchQuery = u"acme"_qs;
    q.search.sortOption = TripSortOption::newestFirst;
    q.pagination = ListPagination{0, 2};
    EXPECT_EQ(numbersOf(runTask(repository->fetchWorkOrderListPage(q)).rows), (QStringList{u"W-3"_qs, u"W-1"_qs}));
    seed.exec(u"update public.trips set trip_number = 'ACME-9' where company_id = $1 and trip_number = 'N-106'"_qs,
        nlohmann::json::array({companyId.toStdString()}));
    q.pagination = ListPagination{2, 2};
    const WorkOrderListPage second = runTask(repository->fetchWorkOrderListPage(q));
    EXPECT_EQ(second.totalCount, 3) << "the second page of the same search";
    repository->clearPageCaches();
    EXPECT_EQ(runTask(repository->fetchWorkOrderListPage(q)).totalCount, 4);

    auto otherClient = testing::newBackendClient();
    signIn(*otherClient, seed.createCompany(u"Other Transport"_qs));
    TripsRepository other(*otherClient, encryption.fields, clock);
    EXPECT_EQ(runTask(other.fetchWorkOrderListPage(q)).totalCount, 0);
    Json args = {{"p_company_id", companyId.toStdString()}, {"p_lowered_query", "n-"}};
    EXPECT_EQ(runTask(otherClient->rpc(QString::fromLatin1(kCandidates), args).execute()).dump(), "[]");
    Json ids = runTask(client->rpc(QString::fromLatin1(kCandidates), args).execute());
    ASSERT_TRUE(ids.is_array());
    Json named = {{"p_company_id", companyId.toStdString()}, {"p_ids", Json::array()}};
    for (const Json& row : ids)
        named["p_ids"].push_back(row["id"]);
    EXPECT_EQ(runTask(otherClient->rpc(u"get_work_order_list_rows"_qs, named).execute()).dump(), "[]");
    EXPECT_EQ(runTask(client->rpc(u"get_work_order_list_rows"_qs, named).execute()).size(), ids.size());
    args["p_order_values"] = "client_price";
    EXPECT_THROW(runTask(client->rpc(QString::fromLatin1(kCandidates), args).execute()), BackendException);
}

// The search through the indexes answers the same rows with the same values as the search that
// looks at every row, for texts of every field, texts too short for tokens, and in each order; a
// row written behind the back after the indexes were built (N-106), one without its kept plain
// text (N-105) and one whose tokens were forgotten (W-2) among them. It leaves out only the
// encrypted fields that the tokens show cannot hold the text: the plates of a row that may match
// only by the other fields, those fields of a row that may match only by its plates. Another
// company's id gets nothing.
TEST_F(WorkOrderSearchOnServerTest, TheIndexedSearchAnswersWhatTheRowByRowSearchAnswers)
{
    const std::optional<QByteArray> key = companySearchTokenKey(encryption.service, companyId);
    ASSERT_TRUE(key);
    SearchTokenHasher hasher(*key);
    const auto answer = [&](BackendClient& by, const char* procedure, const QString& text, const char* order) {
        const SearchQueryTokens tokens = searchQueryTokens(text, u"Lists Transport"_qs, hasher);
        Json args = {{"p_company_id", companyId.toStdString()}, {"p_lowered_query", text.trimmed().toLower().toStdString()},
            {"p_order_values", order}, {"p_text_tokens", tokens.text ? searchTokensJson(*tokens.text) : Json()},
            {"p_plate_tokens", tokens.plate ? searchTokensJson(*tokens.plate) : Json()}};
        std::map<std::string, Json> byId;
        for (Json& row : runTask(by.rpc(QString::fromLatin1(procedure), args).execute()))
            byId.emplace(row["id"].get<std::string>(), std::move(row));
        return byId;
    };
    const std::set<std::string> plates{"truck_plate_number", "trailer_plate_number"};
    const std::set<std::string> others{"customer_name", "supplier_name", "contractor_name", "is_forwarder", "pricing_configuration",
        "driver_name", "additional_comments"};
    std::set<std::string> leftOut;
    for (const QString& text : {u"keep dry"_qs, u"acme"_qs, u"cb-1111"_qs, u"pp 7777"_qs, u"n-10"_qs, u"N-105"_qs, u"urgent"_qs,
             u"софия център"_qs, u"driverson"_qs, u"adr class"_qs, u"→ varna"_qs, u"activ"_qs, u"f_50%\\o"_qs, u"no such text"_qs,
             u"ke"_qs}) {
        for (const char* order : {"created", "loading", "delivery", "revenue", "status"}) {
            SCOPED_TRACE(text.toStdString() + ", " + order);
            const std::map<std::string, Json> indexed = answer(*client, kIndexedCandidates, text, order);
            const std::map<std::string, Json> everyRow = answer(*client, kTokenCandidates, text, order);
            std::vector<std::string> indexedIds, everyRowIds;
            for (const auto& [id, row] : indexed)
                indexedIds.push_back(id);
            for (const auto& [id, row] : everyRow)
                everyRowIds.push_back(id);
            ASSERT_EQ(indexedIds, everyRowIds);
            EXPECT_FALSE(indexed.empty()) << "the rows without tokens come for every text";
            for (const auto& [id, row] : indexed) {
                const Json& same = everyRow.at(id);
                std::set<std::string> missing;
                for (auto it = same.begin(); it != same.end(); ++it) {
                    if (!row.contains(it.key()))
                        missing.insert(it.key());
                    else
                        EXPECT_EQ(row[it.key()], it.value()) << it.key();
                }
                EXPECT_EQ(row.size() + missing.size(), same.size());
                EXPECT_TRUE(std::includes(plates.begin(), plates.end(), missing.begin(), missing.end()) ||
                    std::includes(others.begin(), others.end(), missing.begin(), missing.end()))
                    << Json(missing).dump();
                leftOut.insert(missing.begin(), missing.end());
            }
        }
    }
    EXPECT_TRUE(leftOut.count("truck_plate_number") && leftOut.count("customer_name")) << "both kinds of rows were narrowed";
    auto otherClient = testing::newBackendClient();
    signIn(*otherClient, seed.createCompany(u"Other Transport"_qs));
    EXPECT_TRUE(answer(*otherClient, kIndexedCandidates, u"n-10"_qs, "created").empty());
    EXPECT_TRUE(answer(*otherClient, kIndexedCandidates, u"ke"_qs, "created").empty());
    // Read by the service role (no signed-in user, past row-level security), it answers what the
    // row-by-row search answers.
    const SearchQueryTokens tokens = searchQueryTokens(u"acme"_qs, u"Lists Transport"_qs, hasher);
    ASSERT_TRUE(tokens.text && tokens.plate);
    const auto arrayText = [](const std::vector<qint32>& values) {
        QStringList listed;
        for (const qint32 value : values)
            listed.append(QString::number(value));
        return (u'{' + listed.join(u',') + u'}').toStdString();
    };
    const auto serviceIds = [&](const char* procedure) {
        return seed.value(u"select coalesce(string_agg(v ->> 'id', ',' order by v ->> 'id'), '') from public.%1(p_company_id := $1::uuid, "
                          "p_lowered_query := 'acme', p_text_tokens := $2::integer[], p_plate_tokens := $3::integer[]) as v"_qs
                              .arg(QString::fromLatin1(procedure)),
            Json::array({companyId.toStdString(), arrayText(*tokens.text), arrayText(*tokens.plate)}));
    };
    const std::optional<QString> byService = serviceIds(kIndexedCandidates);
    ASSERT_TRUE(byService && !byService->isEmpty());
    EXPECT_EQ(byService, serviceIds(kTokenCandidates));
}

// The tokens leave out the rows that have tokens and cannot hold the text; rows without tokens,
// or whose tokens the backend forgot, come with their envelopes; a form too short to narrow lets
// every row through. The procedure without tokens still answers every row.
TEST_F(WorkOrderSearchOnServerTest, TheTokensLeaveOutOnlyRowsThatCannotMatch)
{
    const QStringList withoutTokens{u"N-104"_qs, u"N-106"_qs, u"W-2"_qs};
    const auto plus = [&](QStringList found) {
        found += withoutTokens;
        found.sort();
        return found;
    };
    EXPECT_EQ(candidateNumbers(kTokenCandidates, u"keep dry"_qs), plus({u"N-103"_qs}));
    EXPECT_EQ(candidateNumbers(kTokenCandidates, u"Acme"_qs), plus({u"N-101"_qs, u"W-1"_qs, u"W-3"_qs}));
    // The plate form narrows on its own: no text field holds "cb-1111".
    EXPECT_EQ(candidateNumbers(kTokenCandidates, u"cb-1111"_qs), plus({u"N-101"_qs, u"W-1"_qs, u"W-4"_qs}));
    // Rows that matched a plain field come whatever their tokens.
    EXPECT_EQ(candidateNumbers(kTokenCandidates, u"n-10"_qs),
        (QStringList{u"N-101"_qs, u"N-102"_qs, u"N-103"_qs, u"N-104"_qs, u"N-105"_qs, u"N-106"_qs, u"W-2"_qs}));
    EXPECT_EQ(candidateNumbers(kTokenCandidates, u"ke"_qs).size(), 10);
    // A part of the company's name, which rows show without storing it, narrows nothing either.
    EXPECT_EQ(candidateNumbers(kTokenCandidates, u"lists"_qs).size(), 10);
    EXPECT_EQ(candidateNumbers(kCandidates, u"keep dry"_qs).size(), 10);

    // A backend without the procedure that takes tokens gets the one without, with the same answers.
    TripsRepository older(*client, encryption.fields, clock);
    older.setCompanyName(u"Lists Transport"_qs);
    {
        HiddenFunction hidden(seed, kTokenCandidates);
        HiddenFunction hiddenIndexed(seed, kIndexedCandidates);
        WorkOrderListQuery q;
        q.search.searchQuery = u"keep dry"_qs;
        EXPECT_EQ(numbersOf(runTask(older.fetchWorkOrderListPage(q)).rows), QStringList{u"N-103"_qs});
    }
    for (const QString& text : {u"acme"_qs, u"driverson"_qs, u"cb-1111"_qs}) {
        SCOPED_TRACE(text.toStdString());
        WorkOrderListQuery q;
        q.search.searchQuery = text;
        EXPECT_EQ(idsOf(runTask(older.fetchWorkOrderListPage(q)).rows), idsOf(baseListSearch(q).rows));
        EXPECT_EQ(idsOf(runTask(repository->fetchWorkOrderListPage(q)).rows), idsOf(baseListSearch(q).rows));
    }
}

// Another company's key makes other tokens of the very same texts.
TEST_F(WorkOrderSearchOnServerTest, AnotherCompanysTokensOfTheSameTextsDiffer)
{
    auto otherClient = testing::newBackendClient();
    const QString otherCompany = seed.createCompany(u"Tokens Other Transport"_qs);
    signIn(*otherClient, otherCompany);
    testing::TestEncryption otherKey;
    TripsRepository other(*otherClient, otherKey.fields, testing::systemClock());
    runTask(other.createTripWithNumber(valuesFor("Acme Logistics", "2026-12-20T08:00:00", "CB 1111 AA"), u"O-1"_qs));
    const auto tokensIn = [&](const QString& company, const char* number) {
        const std::optional<QString> listed = seed.value(u"select k.tokens::text from app.trip_search_tokens k join public.trips t "
                                                         "on t.id = k.trip_id where t.company_id = $1 and t.trip_number = $2"_qs,
            nlohmann::json::array({company.toStdString(), number}));
        const QStringList tokens = listed ? listed->mid(1, listed->size() - 2).split(u',') : QStringList();
        return QSet<QString>(tokens.begin(), tokens.end());
    };
    const QSet<QString> ours = tokensIn(companyId, "W-1");
    const QSet<QString> theirs = tokensIn(otherCompany, "O-1");
    ASSERT_GT(ours.size(), 10);
    EXPECT_EQ(theirs.size(), ours.size()) << "the same pieces";
    EXPECT_FALSE(ours.intersects(theirs));
}

// The fill-in gives every row without tokens the tokens the saves would have stored, and a row
// changed between its read and the store keeps none; only the caller's company is written.
TEST_F(WorkOrderSearchOnServerTest, TheFillInComputesWhatTheSavesStoredAndSkipsARowChangedMeanwhile)
{
    const QString saved = QString::fromStdString(seed.rows(u"select string_agg(t.trip_number || '=' || k.tokens::text, ';' order by t.trip_number) as s "
                                                            "from app.trip_search_tokens k join public.trips t on t.id = k.trip_id "
                                                            "where t.company_id = $1"_qs,
                                                      nlohmann::json::array({companyId.toStdString()}))[0]["s"]
                                                .get<std::string>());
    seed.exec(u"delete from app.trip_search_tokens where company_id = $1"_qs, nlohmann::json::array({companyId.toStdString()}));
    // The run also stores the cell tokens of the rows written without them.
    const int withoutCellTokens = seed.value(u"select count(*) from public.trips t where t.company_id = $1 and not exists "
                                             "(select 1 from app.trip_cell_tokens c where c.trip_id = t.id)"_qs,
                                      nlohmann::json::array({companyId.toStdString()}))
                                      .value_or(QString())
                                      .toInt();
    WorkOrderSearchTokenBackfill backfill(*client, encryption.fields, *repository);
    EXPECT_EQ(runTask(backfill.run(companyId)), 10 + withoutCellTokens);
    EXPECT_TRUE(backfill.isDone(companyId));
    EXPECT_EQ(indexedCount(), 10);
    for (const QString& entry : saved.split(u';')) {
        const QString number = entry.section(u'=', 0, 0);
        SCOPED_TRACE(number.toStdString());
        EXPECT_EQ(tokensOf(number.toLatin1().constData()).value_or(QString()), entry.section(u'=', 1));
    }
    // The row changed behind the back is found by its new text through its new tokens.
    WorkOrderListQuery q;
    q.search.searchQuery = u"driverson"_qs;
    repository->clearPageCaches();
    EXPECT_EQ(numbersOf(runTask(repository->fetchWorkOrderListPage(q)).rows), QStringList{u"W-2"_qs});
    EXPECT_EQ(candidateNumbers(kTokenCandidates, u"driverson"_qs), QStringList{u"W-2"_qs});

    // Read, then changed by someone else, then stored: that row keeps none.
    seed.exec(u"delete from app.trip_search_tokens where company_id = $1"_qs, nlohmann::json::array({companyId.toStdString()}));
    const Json read = runTask(client->rpc(u"get_work_order_search_token_sources"_qs, {{"p_company_id", companyId.toStdString()}}).execute());
    ASSERT_EQ(read.size(), 10u);
    setEnvelope("customer_name", "W-1", u"Changed Meanwhile"_qs);
    Json rows = Json::array();
    for (const Json& row : read) {
        Json stored = searchTokenSourceValues(row);
        stored["tokens"] = Json::array({1, 2, 3});
        rows.push_back(std::move(stored));
    }
    const Json store = {{"p_company_id", companyId.toStdString()}, {"p_rows", rows}};
    EXPECT_EQ(runTask(client->rpc(u"set_work_order_search_tokens"_qs, store).execute()), Json(9));
    EXPECT_FALSE(tokensOf("W-1"));
    EXPECT_EQ(tokensOf("W-3"), u"{1,2,3}"_qs);

    auto otherClient = testing::newBackendClient();
    signIn(*otherClient, seed.createCompany(u"Other Transport"_qs));
    EXPECT_THROW(runTask(otherClient->rpc(u"set_work_order_search_tokens"_qs, store).execute()), BackendException);
    EXPECT_EQ(runTask(otherClient->rpc(u"get_work_order_search_token_sources"_qs, {{"p_company_id", companyId.toStdString()}}).execute()).dump(), "[]");
}

// A write that changes a column the tokens are made of drops them, whoever writes it; other
// writes keep them; a save stores the tokens of what it wrote.
TEST_F(WorkOrderSearchOnServerTest, WritesOfTheSourceColumnsDropTheTokensAndSavesStoreNewOnes)
{
    const struct {
        const char* set;
        bool kept;
    } writes[] = {
        {"customer_name = customer_name || 'x'", false},
        {"supplier_name = coalesce(supplier_name, '') || 'x'", false},
        {"contractor_name = coalesce(contractor_name, '') || 'x'", false},
        {"is_forwarder = not is_forwarder", false},
        {"pricing_configuration = coalesce(pricing_configuration, '{}') || '{\"x\": 1}'", false},
        {"driver_name = coalesce(driver_name, '') || 'x'", false},
        {"additional_comments = coalesce(additional_comments, '') || 'x'", false},
        {"truck_plate_number = truck_plate_number || 'x'", false},
        {"trailer_plate_number = coalesce(trailer_plate_number, '') || 'x'", false},
        {"company_id = company_id, customer_name = customer_name", true},
        {"status = 'completed', tags = array['x'], total_distance = 5", true},
        {"activities = '[]'", true},
    };
    for (const auto& write : writes) {
        SCOPED_TRACE(write.set);
        seed.exec(u"insert into app.trip_search_tokens select id, company_id, '{7}' from public.trips "
                  "where company_id = $1 and trip_number = 'N-101' on conflict (trip_id) do update set tokens = excluded.tokens"_qs,
            nlohmann::json::array({companyId.toStdString()}));
        seed.exec(u"update public.trips set %1 where company_id = $1 and trip_number = 'N-101'"_qs.arg(QString::fromLatin1(write.set)),
            nlohmann::json::array({companyId.toStdString()}));
        EXPECT_EQ(tokensOf("N-101").has_value(), write.kept);
    }

    const std::optional<QByteArray> key = companySearchTokenKey(encryption.service, companyId);
    ASSERT_TRUE(key);
    SearchTokenHasher hasher(*key);
    const auto holds = [&](const char* number, const QString& text) {
        const std::optional<QString> stored = tokensOf(number);
        if (!stored)
            return false;
        const QStringList listed = stored->mid(1, stored->size() - 2).split(u',');
        const SearchQueryTokens wanted = searchQueryTokens(text, std::nullopt, hasher);
        return std::all_of(wanted.text->begin(), wanted.text->end(),
            [&](qint32 token) { return listed.contains(QString::number(token)); });
    };
    // A quick edit writes only what changed; the tokens come from the row as stored after it.
    const QList<Trip> held = testing::companyTrips(*repository);
    const auto opened = std::find_if(held.begin(), held.end(), [](const Trip& t) { return t.tripNumber == u"W-3"_qs; });
    ASSERT_NE(opened, held.end());
    ASSERT_TRUE(holds("W-3", u"acme logistics"_qs));
    Trip edited = *opened;
    edited.customerName = u"Zagora Haulage"_qs;
    runTask(repository->saveQuickEdit(*opened, edited, std::nullopt));
    EXPECT_TRUE(holds("W-3", u"zagora haulage"_qs));
    EXPECT_FALSE(holds("W-3", u"acme logistics"_qs));
    create(valuesFor("Strandja Lines", "2026-12-08T08:00:00", "K 4444 AB"), "N-107");
    EXPECT_TRUE(holds("N-107", u"strandja lines"_qs));
}

} // namespace
} // namespace quorvane

namespace quorvane {
namespace {

using namespace quorvane::testing;

const char* kSearchRows = "get_work_order_search_rows";

// Every value of a table row, to hold two reads of the same rows to the same values.
QString describe(const TripTableRow& r)
{
    const auto opt = [](const auto& value) {
        if (!value)
            return u"<none>"_qs;
        if constexpr (std::is_same_v<std::decay_t<decltype(*value)>, QString>)
            return *value;
        else
            return QString::number(*value);
    };
    return QStringList{r.id, r.tripNumber, r.status, r.customerName, r.supplierName, opt(r.truckPlate), opt(r.trailerPlate), r.route,
        r.loadingDateText, r.loadingDateSort, r.deliveryDateText, r.deliveryDateSort, QString::number(r.completedStops),
        QString::number(r.totalStops), opt(r.distanceMeters), opt(r.totalDuration), QString::number(r.revenue, 'g', 17),
        QString::number(r.carrierPrice, 'g', 17), r.currency, QString::number(r.profit, 'g', 17), QString::number(r.hasPdf),
        QString::number(r.isForwarder), r.createdAt.toIsoUtc(), r.updatedAt.toIsoUtc(), opt(r.driverId), opt(r.driverName),
        opt(r.additionalComments), r.tags.join(u'|'), r.stopSearchText}
        .join(u" ; "_qs);
}

QStringList describe(const QList<TripTableRow>& rows)
{
    QStringList out;
    for (const TripTableRow& row : rows)
        out.append(describe(row));
    return out;
}

// The same seeded work orders, read by repositories whose requests are counted by procedure.
class WorkOrderSearchRowsTest : public WorkOrderSearchOnServerTest {
protected:
    struct Counted {
        std::shared_ptr<CountingHttpClient> http = std::make_shared<CountingHttpClient>(std::make_shared<NetworkHttpClient>());
        std::unique_ptr<BackendClient> client = newBackendClient(http);
        std::unique_ptr<TripsRepository> repository;
        int calls(const char* procedure) const { return http->counts.value("POST /rest/v1/rpc/" + QByteArray(procedure)); }
    };

    // A repository of its own over a client of its own, signed in to the seeded company.
    Counted& counted()
    {
        auto c = std::make_unique<Counted>();
        signIn(*c->client, companyId);
        c->repository = std::make_unique<TripsRepository>(*c->client, encryption.fields, clock);
        c->repository->setCompanyName(u"Lists Transport"_qs);
        m_counted.push_back(std::move(c));
        return *m_counted.back();
    }

    void TearDown() override
    {
        for (const std::unique_ptr<Counted>& c : m_counted)
            c->client->abortInFlight();
        m_counted.clear();
        WorkOrderSearchOnServerTest::TearDown();
    }

    static WorkOrderListQuery searchOf(const QString& text, TripSortOption sort, ListPagination pagination)
    {
        WorkOrderListQuery q;
        q.search.searchQuery = text;
        q.search.sortOption = sort;
        q.pagination = pagination;
        return q;
    }

private:
    std::vector<std::unique_ptr<Counted>> m_counted;
};

// A large page is read with the search as whole rows: the same rows with the same values in the
// same order as the compact candidates and a read of the matches by id give, for texts of every
// rule, each kind of order and each filter; the read asks nothing of the compact procedures or of
// the rows by id. A text whose forms are too short for tokens narrows nothing, and is read in two
// steps all the same.
TEST_F(WorkOrderSearchRowsTest, WholeRowsGiveWhatTheReadInTwoStepsGives)
{
    Counted& whole = counted();
    Counted& twoSteps = counted();
    {
        HiddenFunction hidden(seed, kSearchRows);
        ASSERT_EQ(runTask(twoSteps.repository->fetchWorkOrderListPage(searchOf(u"acme"_qs, TripSortOption::newestFirst, {0, 0}))).totalCount, 3);
    }
    ASSERT_EQ(twoSteps.calls("get_work_order_list_rows"), 1) << "the two-step read is the one compared with";
    const int askedOnce = twoSteps.calls(kSearchRows);
    const QList<QString> texts{u"acme"_qs, u"БАЛКАН"_qs, u"cb1111"_qs, u"pp - 7777 - t"_qs, u"driverson"_qs, u"adr class"_qs, u"n-10"_qs,
        u"→ varna"_qs, u"f_50%\\o"_qs, u"lists transport"_qs, u"iv"_qs, u"no such text"_qs};
    // One order of each kind of order values the search sends, and the filters with one order.
    const std::vector<TripSortOption> sorts{TripSortOption::newestFirst, TripSortOption::modifiedOldestFirst,
        TripSortOption::issueDateNewestFirst, TripSortOption::dueDateOldestFirst, TripSortOption::highestRevenue,
        TripSortOption::shortestDistance, TripSortOption::longestDuration, TripSortOption::tripNumberAsc, TripSortOption::statusPriority};
    struct Case {
        QString text;
        TripSortOption sort;
        std::function<void(WorkOrderSearchFilters&)> filter;
        const char* filterName;
    };
    std::vector<Case> cases;
    for (const QString& text : texts) {
        for (const TripSortOption sort : sorts)
            cases.push_back({text, sort, [](WorkOrderSearchFilters&) {}, "no filter"});
        cases.push_back({text, TripSortOption::issueDateNewestFirst, [](WorkOrderSearchFilters& f) { f.showOnlyCompleted = true; }, "completed"});
        cases.push_back({text, TripSortOption::oldestFirst, [](WorkOrderSearchFilters& f) { f.invoiceFilter = TripInvoiceFilter::invoiced; }, "invoiced"});
        cases.push_back({text, TripSortOption::oldestFirst, [](WorkOrderSearchFilters& f) { f.invoiceFilter = TripInvoiceFilter::uninvoiced; }, "uninvoiced"});
        cases.push_back({text, TripSortOption::newestFirst,
            [](WorkOrderSearchFilters& f) {
                f.dateFrom = Instant::parseIso(u"2026-11-02T00:00:00Z"_qs);
                f.dateTo = Instant::parseIso(u"2026-11-04T00:00:00Z"_qs);
            },
            "created days"});
    }
    const std::optional<QByteArray> key = companySearchTokenKey(encryption.service, companyId);
    ASSERT_TRUE(key);
    SearchTokenHasher hasher(*key);
    int narrowedReads = 0;
    int otherReads = 0;
    int found = 0;
    for (const Case& c : cases) {
        const SearchQueryTokens tokens = searchQueryTokens(c.text.trimmed(), u"Lists Transport"_qs, hasher);
        (tokens.text && tokens.plate ? narrowedReads : otherReads) += 2;
        SCOPED_TRACE(c.text.toStdString() + ", " + enumName(c.sort).toStdString() + ", " + c.filterName);
        for (const ListPagination pagination : {ListPagination{0, 0}, ListPagination{1, 1000}}) {
            WorkOrderListQuery q = searchOf(c.text, c.sort, pagination);
            c.filter(q.search);
            // Each read a search of its own, not the kept matches of the one before.
            whole.repository->clearPageCaches();
            twoSteps.repository->clearPageCaches();
            const WorkOrderListPage byWholeRows = runTask(whole.repository->fetchWorkOrderListPage(q));
            const WorkOrderListPage byTwoSteps = runTask(twoSteps.repository->fetchWorkOrderListPage(q));
            ASSERT_EQ(describe(byWholeRows.rows), describe(byTwoSteps.rows));
            EXPECT_EQ(byWholeRows.totalCount, byTwoSteps.totalCount);
            found += int(byWholeRows.rows.size());
        }
    }
    EXPECT_GT(found, 100) << "the cases find rows";
    ASSERT_TRUE(narrowedReads > 0 && otherReads > 0);
    EXPECT_EQ(whole.calls(kSearchRows), narrowedReads * 32) << "every range of every read the tokens narrow";
    EXPECT_EQ(whole.calls(kIndexedCandidates), otherReads * 8);
    EXPECT_LE(whole.calls("get_work_order_list_rows"), otherReads);
    EXPECT_EQ(whole.calls(kTokenCandidates), 0);
    EXPECT_EQ(twoSteps.calls(kSearchRows), askedOnce) << "known to be missing";
}

// A page small enough is read in two steps; a backend without the whole rows answers the large
// read in two steps too, and is not asked for them again; the matches of a large read serve the
// next pages of its search.
TEST_F(WorkOrderSearchRowsTest, TheSearchFallsBackWithoutTheWholeRowsAndKeepsItsMatches)
{
    Counted& c = counted();
    const QStringList acme{u"W-3"_qs, u"W-1"_qs, u"N-101"_qs};
    EXPECT_EQ(numbersOf(runTask(c.repository->fetchWorkOrderListPage(searchOf(u"acme"_qs, TripSortOption::newestFirst, {0, 50}))).rows), acme);
    EXPECT_EQ(c.calls(kSearchRows), 0);
    EXPECT_EQ(c.calls(kIndexedCandidates), 8);
    EXPECT_EQ(c.calls("get_work_order_list_rows"), 1);

    // Every match of a search read whole; the next page of the same search is its kept match read
    // by id, though a work order renamed behind the back would match it now.
    const WorkOrderListPage every = runTask(c.repository->fetchWorkOrderListPage(searchOf(u"keep dry"_qs, TripSortOption::newestFirst, {0, 0})));
    EXPECT_EQ(numbersOf(every.rows), QStringList{u"N-103"_qs});
    EXPECT_EQ(c.calls(kSearchRows), 32);
    seed.exec(u"update public.trips set trip_number = 'KEEP DRY-9' where company_id = $1 and trip_number = 'N-106'"_qs,
        nlohmann::json::array({companyId.toStdString()}));
    const WorkOrderListPage next = runTask(c.repository->fetchWorkOrderListPage(searchOf(u"keep dry"_qs, TripSortOption::newestFirst, {0, 50})));
    EXPECT_EQ(next.totalCount, 1);
    EXPECT_EQ(describe(next.rows), describe(every.rows));
    EXPECT_EQ(c.calls(kSearchRows), 32);
    EXPECT_EQ(c.calls(kIndexedCandidates), 8) << "the kept matches answered";
    EXPECT_EQ(c.calls("get_work_order_list_rows"), 2);
    c.repository->clearPageCaches();
    EXPECT_EQ(runTask(c.repository->fetchWorkOrderListPage(searchOf(u"keep dry"_qs, TripSortOption::newestFirst, {0, 0}))).totalCount, 2);
    EXPECT_EQ(c.calls(kSearchRows), 64);

    // Without the procedure: the read in two steps, the same rows as the base list held here.
    const WorkOrderListQuery driver = searchOf(u"petrov"_qs, TripSortOption::issueDateNewestFirst, {0, 0});
    {
        HiddenFunction hidden(seed, kSearchRows);
        const WorkOrderListPage page = runTask(c.repository->fetchWorkOrderListPage(driver));
        EXPECT_EQ(numbersOf(page.rows), QStringList{u"N-102"_qs});
        EXPECT_EQ(describe(page.rows), describe(baseListSearch(driver).rows));
    }
    const int asked = c.calls(kSearchRows);
    EXPECT_GT(asked, 64);
    EXPECT_EQ(c.calls(kIndexedCandidates), 16);
    EXPECT_EQ(c.calls("get_work_order_list_rows"), 3);
    EXPECT_EQ(numbersOf(runTask(c.repository->fetchWorkOrderListPage(searchOf(u"danube"_qs, TripSortOption::newestFirst, {0, 0}))).rows),
        (QStringList{u"W-4"_qs, u"N-103"_qs}));
    EXPECT_EQ(c.calls(kSearchRows), asked) << "known to be missing";
    EXPECT_EQ(c.calls(kIndexedCandidates), 24);

    // Nor the indexed candidates: the row-by-row ones, then the rows by id.
    Counted& older = counted();
    {
        HiddenFunction hidden(seed, kSearchRows);
        HiddenFunction hiddenIndexed(seed, kIndexedCandidates);
        const WorkOrderListPage page = runTask(older.repository->fetchWorkOrderListPage(driver));
        EXPECT_EQ(describe(page.rows), describe(baseListSearch(driver).rows));
    }
    EXPECT_GT(older.calls(kTokenCandidates), 0);
    EXPECT_EQ(older.calls("get_work_order_list_rows"), 1);
}

// The ids of every match (the table's "select all") come in the table's order without a read of
// the matches' rows: the matches kept from a page answer at once, and a search not yet made asks
// only for its compact candidates.
TEST_F(WorkOrderSearchRowsTest, TheMatchingIdsOfASearchNeedNoRows)
{
    for (const auto& [text, sort] : {std::pair{u"acme"_qs, TripSortOption::newestFirst},
             std::pair{u"petrov"_qs, TripSortOption::issueDateNewestFirst}, std::pair{u"danube"_qs, TripSortOption::tripNumberAsc}}) {
        SCOPED_TRACE(text.toStdString());
        const WorkOrderListQuery page = searchOf(text, sort, {0, 50});
        const QList<QString> expected = idsOf(baseListSearch(page.unpaged()).rows);
        ASSERT_FALSE(expected.isEmpty());

        Counted& kept = counted();
        EXPECT_EQ(idsOf(runTask(kept.repository->fetchWorkOrderListPage(page)).rows), expected);
        const int rowReads = kept.calls("get_work_order_list_rows");
        EXPECT_EQ(runTask(kept.repository->fetchMatchingTripIds(page)), expected);
        EXPECT_EQ(kept.calls(kIndexedCandidates), 8) << "the kept matches answered";
        EXPECT_EQ(kept.calls("get_work_order_list_rows"), rowReads);
        EXPECT_EQ(kept.calls(kSearchRows), 0);

        Counted& cold = counted();
        EXPECT_EQ(runTask(cold.repository->fetchMatchingTripIds(page)), expected);
        EXPECT_EQ(cold.calls(kIndexedCandidates), 8);
        EXPECT_EQ(cold.calls("get_work_order_list_rows"), 0);
        EXPECT_EQ(cold.calls(kSearchRows), 0);
    }
}

// The procedure answers the candidates of v3, each as the row get_work_order_list_rows gives, with
// whether a plain field matched; where the indexes narrow nothing (a text too short for tokens,
// the service role's read), those of the row-by-row search. Another company gets nothing, and
// the order and the invoice filter are checked.
TEST_F(WorkOrderSearchRowsTest, TheProcedureAnswersTheCandidatesAsListRows)
{
    const std::optional<QByteArray> key = companySearchTokenKey(encryption.service, companyId);
    ASSERT_TRUE(key);
    SearchTokenHasher hasher(*key);
    const auto argumentsFor = [&](const QString& text) {
        const SearchQueryTokens tokens = searchQueryTokens(text, u"Lists Transport"_qs, hasher);
        return Json{{"p_company_id", companyId.toStdString()}, {"p_lowered_query", text.toLower().toStdString()},
            {"p_text_tokens", tokens.text ? searchTokensJson(*tokens.text) : Json()},
            {"p_plate_tokens", tokens.plate ? searchTokensJson(*tokens.plate) : Json()}};
    };
    const auto byId = [](const Json& rows) {
        std::map<std::string, Json> out;
        for (const Json& row : rows)
            out.emplace(row.at("id").get<std::string>(), row);
        return out;
    };
    for (const QString& text : {u"acme"_qs, u"cb-1111"_qs, u"n-10"_qs, u"софия център"_qs, u"driverson"_qs, u"adr class"_qs, u"ke"_qs,
             u"no such text"_qs}) {
        SCOPED_TRACE(text.toStdString());
        const Json args = argumentsFor(text);
        const std::map<std::string, Json> rows = byId(runTask(client->rpc(QString::fromLatin1(kSearchRows), args).execute()));
        const std::map<std::string, Json> candidates = byId(runTask(client->rpc(QString::fromLatin1(kIndexedCandidates), args).execute()));
        std::vector<std::string> rowIds, candidateIds;
        Json named = Json::array();
        for (const auto& [id, row] : rows) {
            rowIds.push_back(id);
            named.push_back(id);
        }
        for (const auto& [id, row] : candidates)
            candidateIds.push_back(id);
        ASSERT_EQ(rowIds, candidateIds);
        const std::map<std::string, Json> listRows =
            byId(runTask(client->rpc(u"get_work_order_list_rows"_qs, {{"p_company_id", companyId.toStdString()}, {"p_ids", named}}).execute()));
        for (const auto& [id, row] : rows) {
            Json listed = listRows.at(id);
            listed["search_match"] = candidates.at(id).value("search_match", false);
            EXPECT_EQ(row, listed);
        }
    }
    // The service role's read names the row-by-row search's candidates.
    const Json dry = argumentsFor(u"dry"_qs);
    ASSERT_TRUE(dry["p_text_tokens"].is_array() && dry["p_plate_tokens"].is_array());
    const auto arrayText = [](const Json& tokens) {
        std::string listed = tokens.dump();
        return "{" + listed.substr(1, listed.size() - 2) + "}";
    };
    const auto serviceIds = [&](const char* procedure) {
        return seed.value(u"select coalesce(string_agg(v ->> 'id', ',' order by v ->> 'id'), '') from public.%1(p_company_id := $1::uuid, "
                          "p_lowered_query := 'dry', p_text_tokens := $2::integer[], p_plate_tokens := $3::integer[]) as v"_qs
                              .arg(QString::fromLatin1(procedure)),
            Json::array({companyId.toStdString(), arrayText(dry["p_text_tokens"]), arrayText(dry["p_plate_tokens"])}));
    };
    const std::optional<QString> byService = serviceIds(kSearchRows);
    ASSERT_TRUE(byService && !byService->isEmpty());
    EXPECT_EQ(byService, serviceIds(kTokenCandidates));

    auto otherClient = newBackendClient();
    signIn(*otherClient, seed.createCompany(u"Other Transport"_qs));
    EXPECT_EQ(runTask(otherClient->rpc(QString::fromLatin1(kSearchRows), argumentsFor(u"n-10"_qs)).execute()).dump(), "[]");
    EXPECT_EQ(runTask(otherClient->rpc(QString::fromLatin1(kSearchRows), argumentsFor(u"ke"_qs)).execute()).dump(), "[]");
    for (const auto& [name, value] : {std::pair{"p_order_values", "client_price"}, std::pair{"p_invoice_filter", "paid"}}) {
        SCOPED_TRACE(name);
        Json args = argumentsFor(u"n-10"_qs);
        args[name] = value;
        EXPECT_THROW(runTask(client->rpc(QString::fromLatin1(kSearchRows), args).execute()), BackendException);
    }
}

} // namespace
} // namespace quorvane
