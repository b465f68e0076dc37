// Rows a finding or a synchronisation run can come back as: what a missing column reads as, and the
// rows too broken to open, which fail the resolution rather than open something half read; and a
// resolution whose resolver and source end with the account between two look-ups.

#include "core/runtime/AppErrors.h"
#include "core/runtime/WorkerThread.h"
#include "messaging/NotificationTargets.h"
#include "testing/Latch.h"
#include "testing/RunTask.h"
#include "testing/WaitUntil.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using quorvane::testing::runTask;

const char* kFindingId = "11111111-1111-1111-1111-111111111111";
const char* kSubjectId = "22222222-2222-2222-2222-222222222222";

// Answers each table with the row given for it.
class RowsSource final : public NotificationTargetSource {
public:
    QCoro::Task<std::optional<Json>> fetchCompanyRow(QString table, QString, QString, QString) override
    {
        std::optional<Json> row;
        if (const auto it = rows.find(table.toStdString()); it != rows.end())
            row = it->second;
        co_return row;
    }
    QCoro::Task<QStringList> linkedTripIds(QString, QString, QString) override { co_return QStringList(); }

    std::map<std::string, Json> rows;
};

Json wholeFinding()
{
    return Json{{"id", kFindingId}, {"subject_id", kSubjectId}, {"rule_code", "EU561_BREAK"}, {"severity", "critical"},
        {"assessment", "confirmed"}, {"period_start", "2026-12-01T06:00:00Z"}, {"period_end", "2026-12-01T18:00:00Z"},
        {"measured_minutes", 271.6}, {"limit_minutes", 270}, {"status", "open"}, {"created_at", "2026-12-02T00:00:00Z"}};
}

TEST(NotificationTargets, aFindingReadsItsDefaultsAndABrokenRowFails)
{
    RowsSource source;
    source.rows["tacho_subjects"] = Json{{"display_name", "Ivan Petrov"}};
    source.rows["tacho_compliance_findings"] = wholeFinding();
    std::optional<TachoComplianceFinding> whole = runTask(source.loadFinding(u"c"_qs, QString::fromLatin1(kFindingId)));
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->subjectName, u"Ivan Petrov"_qs);
    EXPECT_EQ(whole->ruleCode, u"EU561_BREAK"_qs);
    EXPECT_EQ(whole->measuredMinutes, 272);
    EXPECT_EQ(whole->limitMinutes, 270);
    EXPECT_EQ(whole->periodEnd, *Instant::parseIso(u"2026-12-01T18:00:00Z"_qs));

    Json bare = wholeFinding();
    for (const char* key : {"rule_code", "severity", "assessment", "measured_minutes"})
        bare.erase(key);
    bare["limit_minutes"] = nullptr;
    source.rows["tacho_compliance_findings"] = bare;
    source.rows.erase("tacho_subjects");
    std::optional<TachoComplianceFinding> defaults = runTask(source.loadFinding(u"c"_qs, QString::fromLatin1(kFindingId)));
    ASSERT_TRUE(defaults);
    EXPECT_EQ(defaults->ruleCode, u"UNKNOWN"_qs);
    EXPECT_EQ(defaults->severity, u"warning"_qs);
    EXPECT_EQ(defaults->assessment, u"potential"_qs);
    EXPECT_EQ(defaults->measuredMinutes, std::nullopt);
    EXPECT_EQ(defaults->limitMinutes, std::nullopt);
    EXPECT_EQ(defaults->subjectName, QString()) << "a subject gone since reads as no name";

    NotificationItem item;
    item.type = u"tacho_compliance"_qs;
    item.data = Json{{"finding_id", kFindingId}};
    NotificationTargetResolver resolver(source);
    const struct {
        const char* key;
        Json value;
    } broken[] = {
        {"period_start", nullptr}, {"period_end", "yesterday"}, {"status", nullptr}, {"created_at", 5}, {"subject_id", nullptr},
    };
    for (const auto& b : broken) {
        Json row = wholeFinding();
        row[b.key] = b.value;
        source.rows["tacho_compliance_findings"] = row;
        EXPECT_THROW(runTask(resolver.resolve(item, u"c"_qs)), FormatError) << b.key;
    }
}

TEST(NotificationTargets, aRunWithoutStatusFailsAndItsTimesAreReadAsGiven)
{
    RowsSource source;
    source.rows["tacho_sync_runs"] = Json{{"id", "r"}, {"provider_account_id", "a"}, {"status", "failed"},
        {"started_at", "not a time"}, {"finished_at", "2026-12-30T08:05:00Z"}, {"error_message", nullptr}};
    source.rows["gps_geofence_accounts"] = Json{{"provider", "teltonika"}, {"label", "Depot"}};
    const std::optional<TachoSyncRunSummary> run = runTask(source.loadSyncRun(u"c"_qs, u"r"_qs));
    ASSERT_TRUE(run);
    EXPECT_EQ(run->providerLabel, u"GPS · Depot"_qs) << "a provider of no known kind";
    EXPECT_EQ(run->startedAt, std::nullopt);
    EXPECT_EQ(run->finishedAt, Instant::parseIso(u"2026-12-30T08:05:00Z"_qs));
    EXPECT_EQ(run->errorMessage, std::nullopt);

    source.rows["tacho_sync_runs"].erase("status");
    NotificationItem item;
    item.type = u"tacho_sync"_qs;
    item.data = Json{{"sync_run_id", kFindingId}};
    NotificationTargetResolver resolver(source);
    EXPECT_THROW(runTask(resolver.resolve(item, u"c"_qs)), FormatError);
}

// The look-ups of a held source, and whether their answers may come.
struct HeldLookups {
    testing::Latch answers;
    QStringList asked;
};

// Answers every table with a row that leads on, once the test opens the gate. What it needs after
// the wait is in its frame: the source may end meanwhile.
class HeldSource final : public NotificationTargetSource {
public:
    explicit HeldSource(std::shared_ptr<HeldLookups> lookups) : m_lookups(std::move(lookups)) {}

    QCoro::Task<std::optional<Json>> fetchCompanyRow(QString table, QString, QString id, QString) override
    {
        const std::shared_ptr<HeldLookups> lookups = m_lookups;
        lookups->asked.append(table);
        co_await testing::passLatch(lookups->answers);
        if (table == u"tacho_compliance_findings")
            co_return wholeFinding();
        if (table == u"tacho_sync_runs")
            co_return Json{{"id", id.toStdString()}, {"provider_account_id", kSubjectId}, {"status", "failed"}};
        if (table == u"gps_eta_late_alerts")
            co_return Json{{"trip_id", kSubjectId}};
        co_return Json{{"id", id.toStdString()}};
    }
    QCoro::Task<QStringList> linkedTripIds(QString, QString, QString) override { co_return QStringList{QString::fromLatin1(kSubjectId)}; }

private:
    std::shared_ptr<HeldLookups> m_lookups;
};

// The account ends (the router, its resolver and the source with it) while the first look-up of a
// resolution waits; then its answer comes. The resolution ends with OwnerGoneError and asks for
// nothing more through the ended resolver or source.
TEST(NotificationTargets, aResolutionWhoseAccountEndsBetweenTwoLookUpsEndsWithOwnerGone)
{
    const struct {
        const char* type;
        Json data;
        const char* firstTable;
    } items[] = {
        {"geofence_alert", Json{{"truck_id", kFindingId}, {"geofence_id", kSubjectId}}, "trucks"},
        {"predictive_eta_late", Json::object(), "gps_eta_late_alerts"},
        {"tacho_compliance", Json{{"finding_id", kFindingId}}, "tacho_compliance_findings"},
        {"tacho_sync", Json{{"sync_run_id", kFindingId}}, "tacho_sync_runs"},
    };
    for (const auto& entry : items) {
        SCOPED_TRACE(entry.type);
        auto lookups = std::make_shared<HeldLookups>();
        auto source = std::make_unique<HeldSource>(lookups);
        auto resolver = std::make_unique<NotificationTargetResolver>(*source);
        NotificationItem item;
        item.id = u"predictive-eta:"_qs + QString::fromLatin1(kFindingId);
        item.type = QString::fromLatin1(entry.type);
        item.data = entry.data;
        QCoro::Task<std::optional<NotificationTarget>> resolving = resolver->resolve(item, u"c"_qs);
        ASSERT_TRUE(quorvane::testing::waitUntil([&] { return !lookups->asked.isEmpty(); }));
        resolver.reset();
        source.reset();
        lookups->answers.open();
        EXPECT_THROW(runTask(std::move(resolving)), OwnerGoneError);
        EXPECT_EQ(lookups->asked, QStringList{QString::fromLatin1(entry.firstTable)});
    }
}

} // namespace
} // namespace quorvane
