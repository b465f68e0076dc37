// Rows a finding or a synchronisation run can come back as: what a missing column reads as, and the
// rows too broken to open, which fail the resolution rather than open something half read.

#include "core/runtime/AppErrors.h"
#include "messaging/NotificationTargets.h"
#include "testing/RunTask.h"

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

} // namespace
} // namespace quorvane
