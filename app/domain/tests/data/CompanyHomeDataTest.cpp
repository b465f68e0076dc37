// The home dashboard's data against the real local backend: its procedures (the expiring
// documents, kept while the profile loads again; a queue page, a total) and the recent records with one the backend no longer knows,
// another company's scope refused; and the company currency, read as stored or EUR whenever it
// cannot be read.

#include "core/auth/AccountError.h"
#include "core/auth/AccountProviders.h"
#include "core/auth/ProfileController.h"
#include "core/backend/AuthClient.h"
#include "core/backend/BackendErrors.h"
#include "core/tests/auth/SettledSignIn.h"
#include "core/runtime/AppErrors.h"
#include "domain/home/HomeDashboardProviders.h"
#include "domain/home/HomeRecords.h"
#include "domain/tests/data/CompanyDataFixture.h"
#include "testing/RunTask.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using testing::CompanyDataTest;
using testing::runTask;
using testing::waitUntil;

TEST_F(CompanyDataTest, HomeDashboardProceduresAndRecentRecords)
{
    ProviderContainer& container = openAccount();
    auto profile = container.listen(currentProfileProvider);
    // The reload below is the test's own, not the one that follows the sign-in.
    ASSERT_TRUE(testing::waitForSettledSignIn(container, userId, companyId));
    const HomeScope scope{.companyId = companyId, .userId = userId};

    auto expiring = container.listen(expiringDocumentsProvider);
    const QList<ExpiringDocumentGroup> groups = runTask(readFuture(container, expiringDocumentsProvider));
    ASSERT_FALSE(groups.isEmpty());
    for (const ExpiringDocumentGroup& group : groups)
        EXPECT_EQ(group.count, 0) << storedValue(group.urgency).toStdString();
    // While the profile is read again the documents stay those of the company it last named.
    auto reloading = container.read(profileControllerProvider).refresh();
    ASSERT_FALSE(container.read(currentProfileProvider).has_value()) << "the profile is loading again";
    const AsyncValue<QList<ExpiringDocumentGroup>>& during = container.read(expiringDocumentsProvider);
    EXPECT_FALSE(during.isLoading());
    ASSERT_NE(during.valueOrNull(), nullptr);
    EXPECT_EQ(*during.valueOrNull(), groups);
    runTask(std::move(reloading));
    ASSERT_TRUE(container.read(currentProfileProvider).has_value());
    const HomeQueuePage page = runTask(readFuture(container,
        homeQueuePageProvider(HomeQueueKey{.request = {.category = HomeQueueCategory::drafts, .limit = 5, .offset = 0}, .scope = scope})));
    EXPECT_EQ(page.totalCount, 0);
    insert(u"workers"_qs, {{"name", "Counted"}});
    EXPECT_EQ(runTask(readFuture(container, homeTotalCountProvider(HomeTotalKey{.scope = scope, .total = HomeTotal::workers}))), 1);

    // A recently opened record the backend no longer knows is dropped from the stored list.
    auto recentListener = container.listen(recentRecordsProvider);
    RecentRecordsNotifier& recent = container.read(recentRecordsProvider);
    runTask(recent.settled());
    rememberRecentRecord(container, HomeRecordType::invoice, u"00000000-0000-4000-8000-000000000001"_qs);
    ASSERT_TRUE(waitUntil([&] { return recent.records() && recent.records()->size() == 1; }));
    EXPECT_TRUE(runTask(readFuture(container, resolvedRecentRecordsProvider(scope))).isEmpty());
    ASSERT_TRUE(waitUntil([&] { return recent.records() && recent.records()->isEmpty(); }));

    // Another company's scope is refused by the procedures.
    EXPECT_THROW(runTask(HomeRecordsRepository(*client).fetchHomeQueuePage(seed.createCompany(u"Else"_qs),
                     HomeQueueCategory::drafts, 0, 5)),
        BackendException);
}

// The expired and expiring documents counted per urgency group by the backend, trucks' and
// workers' together, each group with only its first documents (the soonest, ties by id); deleted,
// undated, later and another company's documents are left out, and another company's call refused.
TEST_F(CompanyDataTest, ExpiringDocumentsAreCountedPerUrgencyGroupWithTheirFirstDocuments)
{
    const QString truck = QString::fromStdString(insert(u"trucks"_qs, {{"plate_number", "CA 1010 TT"}})["id"].get<std::string>());
    const QString worker = QString::fromStdString(insert(u"workers"_qs, {{"name", "Petar Ivanov"}})["id"].get<std::string>());
    const QString other = seed.createCompany(u"Other documents"_qs);
    const QString otherTruck = *seed.value(u"insert into public.trucks (company_id, plate_number) values ($1, 'CA 2020 TT') returning id::text"_qs,
        Json::array({other.toStdString()}));
    // Days from today in Sofia: truck documents, then a deleted one, an undated one and a worker's.
    seed.exec(u"insert into public.truck_documents (company_id, truck_id, document_type, title, expiration_date, is_active) "
              "select $1::uuid, $2::uuid, 'custom', 'D' || d, (now() at time zone 'Europe/Sofia')::date + d, true "
              "from unnest(array[-400, -3, -1, 0, 7, 8, 14, 15, 30, 31]) d"_qs,
        Json::array({companyId.toStdString(), truck.toStdString()}));
    seed.exec(u"insert into public.truck_documents (company_id, truck_id, document_type, title, expiration_date, is_active) values "
              "($1, $2, 'custom', 'Deleted', now()::date, false), ($1, $2, 'custom', 'Undated', null, true), "
              "($3, $4, 'custom', 'Other', now()::date, true)"_qs,
        Json::array({companyId.toStdString(), truck.toStdString(), other.toStdString(), otherTruck.toStdString()}));
    seed.exec(u"insert into public.worker_documents (company_id, worker_id, type, file_url, file_name, expiry_date) "
              "values ($1, $2, 'license', 'x', 'x.pdf', (now() at time zone 'Europe/Sofia')::date - 2)"_qs,
        Json::array({companyId.toStdString(), worker.toStdString()}));

    ExpiringDocumentsRepository repository(*client);
    const QList<ExpiringDocumentGroup> groups = runTask(repository.fetchExpiringDocumentGroups(companyId, 2));
    struct Expected {
        DocumentUrgency urgency;
        qint64 count;
        QStringList first;
    };
    const Expected expected[] = {
        {DocumentUrgency::expired, 4, {u"D-400"_qs, u"D-3"_qs}},
        {DocumentUrgency::critical, 2, {u"D0"_qs, u"D7"_qs}},
        {DocumentUrgency::warning, 2, {u"D8"_qs, u"D14"_qs}},
        {DocumentUrgency::notice, 2, {u"D15"_qs, u"D30"_qs}},
    };
    ASSERT_EQ(groups.size(), 4);
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(groups[i].urgency, expected[i].urgency) << i;
        EXPECT_EQ(groups[i].count, expected[i].count) << i;
        QStringList titles;
        for (const ExpiringDocument& document : groups[i].documents)
            titles.append(document.title);
        EXPECT_EQ(titles, expected[i].first) << i;
    }
    EXPECT_EQ(groups[0].documents[0].entityId, truck);
    EXPECT_EQ(groups[0].documents[1].daysUntilExpiration, -3);
    // With no documents asked for, the counts alone.
    for (const ExpiringDocumentGroup& group : runTask(repository.fetchExpiringDocumentGroups(companyId, 0)))
        EXPECT_TRUE(group.documents.isEmpty());
    EXPECT_THROW(runTask(repository.fetchExpiringDocumentGroups(other, 2)), BackendException);
}

// The queue of completed work orders without documents, page by page: newest change first, ties
// by id, a work order with a document or not completed left out, another company's not seen.
TEST_F(CompanyDataTest, TheMissingPaperworkQueueComesInPagesOfCompletedWorkOrdersWithoutDocuments)
{
    const auto order = [&](const QString& company, const char* number, const char* status, const char* updatedAt) {
        return *seed.value(u"insert into public.trips (company_id, trip_number, status, updated_at) "
                           "values ($1, $2, $3, $4::timestamptz) returning id::text"_qs,
            Json::array({company.toStdString(), number, status, updatedAt}));
    };
    const auto attach = [&](const QString& company, const QString& trip) {
        seed.exec(u"insert into public.trip_custom_attachments (company_id, trip_id, file_url, file_name, file_type) "
                  "values ($1, $2, 'cmr.pdf', 'cmr.pdf', 'application/pdf')"_qs,
            Json::array({company.toStdString(), trip.toStdString()}));
    };
    struct Expected {
        QString id;
        QString number;
        QString updatedAt;
    };
    QList<Expected> queue;
    for (const auto& [number, updatedAt] : {std::pair{"Q-1", "2025-03-03T10:00:00Z"}, std::pair{"Q-2", "2025-03-05T10:00:00Z"},
             std::pair{"Q-3", "2025-03-04T10:00:00Z"}, std::pair{"Q-4", "2025-03-04T10:00:00Z"}, std::pair{"Q-5", "2025-03-01T10:00:00Z"}})
        queue.append({order(companyId, number, "completed", updatedAt), QString::fromLatin1(number), QString::fromLatin1(updatedAt)});
    attach(companyId, order(companyId, "Q-6", "completed", "2025-03-06T10:00:00Z"));
    order(companyId, "Q-7", "active", "2025-03-06T10:00:00Z");
    order(companyId, "Q-8", "draft", "2025-03-06T10:00:00Z");
    const QString elsewhere = seed.createCompany(u"Elsewhere Paperwork"_qs);
    order(elsewhere, "E-1", "completed", "2025-03-06T10:00:00Z");
    // Another company's document on a work order of its own changes nothing here.
    attach(elsewhere, order(elsewhere, "E-2", "completed", "2025-03-06T10:00:00Z"));
    std::sort(queue.begin(), queue.end(), [](const Expected& x, const Expected& y) {
        return x.updatedAt != y.updatedAt ? x.updatedAt > y.updatedAt : x.id < y.id;
    });

    ProviderContainer& container = openAccount();
    auto profile = container.listen(currentProfileProvider);
    ASSERT_TRUE(waitUntil([&] { return container.read(profileCompanyIdProvider) == companyId; }));
    HomeRecordsRepository records(*client);
    QList<Expected> read;
    for (qint64 offset : {0, 2, 4, 6}) {
        const HomeQueuePage page = runTask(records.fetchHomeQueuePage(companyId, HomeQueueCategory::missingPaperwork, offset, 2));
        EXPECT_EQ(page.totalCount, 5) << offset;
        EXPECT_LE(page.items.size(), 2);
        for (const HomeRecordSummary& item : page.items) {
            EXPECT_EQ(item.recordType, HomeRecordType::workOrder);
            read.append({item.recordId, item.recordNumber, QString()});
        }
    }
    ASSERT_EQ(read.size(), queue.size());
    for (qsizetype i = 0; i < queue.size(); ++i) {
        EXPECT_EQ(read[i].id, queue[i].id) << i;
        EXPECT_EQ(read[i].number, queue[i].number) << i;
    }
    EXPECT_THROW(runTask(records.fetchHomeQueuePage(elsewhere, HomeQueueCategory::missingPaperwork, 0, 5)), BackendException);
}

TEST_F(CompanyDataTest, TheCompanyCurrencyIsReadAndIsEuroWheneverItCannotBe)
{
    ProviderContainer& container = openAccount();
    HomeRecordsRepository repository(*client);
    const auto setCurrency = [&](const Json& value) {
        seed.exec(u"update public.companies set currency = $2 where id = $1"_qs, Json::array({companyId.toStdString(), value}));
    };
    const auto provided = [&] {
        container.invalidate(companyCurrencyProvider);
        return runTask(readFuture(container, companyCurrencyProvider));
    };
    const struct {
        Json stored;
        const char* read;
    } stored[] = {{nullptr, "EUR"}, {"", "EUR"}, {" bgn ", "BGN"}, {"USD", "USD"}};
    for (const auto& c : stored) {
        setCurrency(c.stored);
        EXPECT_EQ(runTask(repository.fetchCompanyCurrency()), QString::fromLatin1(c.read)) << c.stored.dump();
        EXPECT_EQ(provided(), QString::fromLatin1(c.read)) << c.stored.dump();
    }

    // Failures: the provider says "EUR" for each.
    const auto failure = [&]() -> QString {
        try {
            runTask(repository.fetchCompanyCurrency());
        } catch (const StateError& error) {
            return error.message();
        } catch (const AccountError& error) {
            return error.message();
        }
        return {};
    };
    seed.fault({{"kind", "error"}, {"method", "GET"}, {"path", "/rest/v1/companies"}, {"status", 503}, {"code", "XX000"},
        {"message", "Service temporarily unavailable"}, {"times", -1}});
    EXPECT_TRUE(failure().startsWith(u"Failed to fetch company currency: "_qs)) << failure().toStdString();
    EXPECT_EQ(provided(), u"EUR"_qs);
    seed.clearFaults();
    seed.exec(u"update public.profiles set company_id = null where id = $1"_qs, Json::array({userId.toStdString()}));
    EXPECT_EQ(failure(), u"User is not assigned to a company"_qs);
    EXPECT_EQ(provided(), u"EUR"_qs);
    runTask(client->auth().signOut());
    EXPECT_EQ(failure(), u"User not authenticated"_qs);
    EXPECT_EQ(provided(), u"EUR"_qs);
}

} // namespace
} // namespace quorvane
