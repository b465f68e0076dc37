// Reading audit events and grouping a timeline into activities, as tables of cases.

#include "core/models/RecordJson.h"
#include "core/runtime/AppErrors.h"
#include "settings/audit/AuditLabels.h"
#include "settings/audit/AuditRecords.h"
#include "testing/TestSupport.h"

#include <QDateTime>
#include <QSet>
#include <QRegularExpression>
#include <QFile>
#include <QDir>
#include <QTimeZone>

#include <QLocale>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

// Pins how audit rows in JSON become AuditEvent values, how those events are grouped into
// activities, and how their keys and values read in English and Bulgarian. The parsing tests send
// rows through records::fromJson and compare whole records, or catch the FormatError and compare
// its message. The grouping tests skip JSON: they build events with edit and at, vary one thing,
// and look at how many activities groupAuditActivities returns and how large each is. The label
// tests call plain functions with a key and a language. No state passes between the tests, so they
// can run in any order.
Instant at(const char* iso)
{
    // The result is dereferenced unchecked, so the text must be a valid ISO time; a typo in a
    // test's time shows up here and not as a failed expectation.
    return *Instant::parseIso(QString::fromLatin1(iso));
}

// A user's edit of an invoice's notes: mergeable unless changed.
AuditEvent edit(const char* id, Instant when, const char* field = "notes")
{
    // Two calls differ in id, time and field alone. Each other value below is one the grouping can
    // merge, so a test that changes a single member knows that this member caused the split.
    AuditEvent e;
    e.id = QString::fromLatin1(id);
    e.companyId = u"c1"_qs;
    e.occurredAt = when;
    e.entityType = u"invoice"_qs;
    e.entityId = u"inv-1"_qs;
    e.action = u"update"_qs;
    e.source = u"db_trigger"_qs;
    e.actorKind = u"user"_qs;
    e.actorUserId = u"u1"_qs;
    e.tableName = u"invoices"_qs;
    // Kept in step with the single preview on the next line; a test that clears the preview leaves
    // this count at 1.
    e.changeCount = 1;
    e.changePreview = {AuditEventChangePreview{QString::fromLatin1(field), false, 0}};
    return e;
}

// Reduces a grouping to its shape, in the order the activities came back: {2, 1} means that the
// first activity holds two events and the next holds one.
QList<int> sizes(const QList<AuditActivity>& activities)
{
    QList<int> out;
    for (const AuditActivity& a : activities)
        out.append(int(a.events.size()));
    return out;
}

TEST(AuditRecordsTest, EventParsingDefaultsAndTypeChecks)
{
    // An object without a single column still reads. This is the base case for the defaults, which
    // the tables further down check column by column.
    const AuditEvent empty = records::fromJson<AuditEvent>(Json::object());
    EXPECT_EQ(empty.occurredAt.microsSinceEpoch(), 0);
    EXPECT_EQ(empty.actorKind, u"user"_qs);
    EXPECT_TRUE(empty.metadata.is_object());

    // An actor kind that is present but empty stays empty and does not fall back to "user"; the
    // default is for a missing or null column. An unreadable time, by contrast, gives the epoch
    // without an error.
    const AuditEvent blankKind = records::fromJson<AuditEvent>({{"actor_kind", ""}, {"occurred_at", "not a date"}});
    EXPECT_EQ(blankKind.actorKind, QString());
    EXPECT_EQ(blankKind.occurredAt.microsSinceEpoch(), 0);

    // One row for several conversions: the offset is taken off the time (10:00 at +02:00 is 08:00
    // UTC), 2.9 is cut to 2, and the changes arrive with orders 2 and 1 so that the reader has to
    // swap them.
    const AuditEvent full = records::fromJson<AuditEvent>({{"id", "e1"}, {"occurred_at", "2026-12-17T10:00:00.5+02:00"},
        {"change_count", 2.9}, {"summary", "ok"},
        {"audit_event_changes", Json::array({{{"id", 7}, {"sort_order", 2}, {"field_path", "b"}},
                                    {{"sort_order", 1}, {"field_path", "a"}, {"old_value", nullptr}, {"new_value", {{"redacted", true}}}}})}});
    EXPECT_EQ(full.occurredAt, at("2026-12-17T08:00:00.5Z"));
    EXPECT_EQ(full.changeCount, 2);
    ASSERT_EQ(full.changes.size(), 2);
    EXPECT_EQ(full.changes[0].fieldPath, u"a"_qs);
    EXPECT_EQ(full.changes[0].displayMode, u"raw"_qs);
    // A JSON null is stored as no value at all, not as a value holding null.
    EXPECT_FALSE(full.changes[0].oldValue);
    // The object {"redacted": true} marks the change private although is_sensitive is missing from
    // the row. It still counts as a value, so the next check expects it not to be blank.
    EXPECT_TRUE(isPrivateAuditChange(full.changes[0]));
    EXPECT_FALSE(isBlankAuditValue(full.changes[0].newValue));

    // One wrong kind per row. The id inside audit_event_changes has to be a number, as the 7 above
    // is, while the event's own id has to be a text.
    const Json wrong[] = {{{"id", 5}}, {{"metadata", Json::array()}}, {{"summary", 1}}, {{"change_count", "2"}},
        {{"audit_event_changes", Json::array({{{"id", "x"}}})}}, {{"change_preview", Json::array({1})}}};
    for (const Json& row : wrong)
        EXPECT_THROW(records::fromJson<AuditEvent>(row), FormatError) << row.dump();
}

// "read", or the message of the FormatError the read fails with.
template <typename Read>
std::string auditFailureOf(Read read)
{
    // FormatError alone is caught, so another kind of exception fails the test by itself. A row
    // that was expected to fail but reads shows up as "read" in place of the message.
    try {
        read();
    } catch (const FormatError& error) {
        return error.message().toStdString();
    }
    return "read";
}

// A changed field's row: each column missing or null its default (the display mode "raw"), the
// values of any kind as they are, a real order cut to its whole part; a column of another kind
// fails the row naming it, the id (checked, not kept) first; an element that is no object reads
// as all defaults.
TEST(AuditRecordsTest, ChangeRowsReadEachColumnOrFailNamingIt)
{
    // Rows are parsed from text, so each case shows the JSON as it would arrive, with null and
    // missing columns told apart.
    const auto change = [](const char* row) { return records::fromJson<AuditEventChange>(Json::parse(row)); };
    // The expected values are filled by position: sort order, field path, display mode, old value,
    // new value, sensitive. Reordering the members of AuditEventChange would change what these
    // rows mean. In the fourth row the display mode is empty because the column is there, while a
    // missing one gives "raw".
    const struct {
        const char* row;
        AuditEventChange expected;
    } reads[] = {
        {"{}", {0, QString(), u"raw"_qs, std::nullopt, std::nullopt, false}},
        {"[]", {0, QString(), u"raw"_qs, std::nullopt, std::nullopt, false}},
        {R"({"id": null, "sort_order": null, "field_path": null, "display_mode": null, "old_value": null,
            "new_value": null, "is_sensitive": null})",
            {0, QString(), u"raw"_qs, std::nullopt, std::nullopt, false}},
        {R"({"id": 7.5, "sort_order": 2.9, "field_path": "a", "display_mode": "", "old_value": 5,
            "new_value": {"redacted": true}, "is_sensitive": true, "extra": "x"})",
            {2, u"a"_qs, QString(), Json(5), Json{{"redacted", true}}, true}},
        {R"({"sort_order": -1, "display_mode": "masked", "old_value": "x", "new_value": [1, "b"]})",
            {-1, QString(), u"masked"_qs, Json("x"), Json::array({1, "b"}), false}},
    };
    for (const auto& item : reads) {
        SCOPED_TRACE(item.row);
        EXPECT_EQ(change(item.row), item.expected);
    }
    // The rows with two bad columns pin the order of the checks. With id "x" and sort_order "1"
    // the message names id, so moving a check in the reader changes which column is reported.
    const struct {
        const char* row;
        const char* failure;
    } failures[] = {
        {R"({"id": "x"})", "Audit field id is not a number"},
        {R"({"id": "x", "sort_order": "1"})", "Audit field id is not a number"},
        {R"({"sort_order": "1"})", "Audit field sort_order is not an integer"},
        {R"({"sort_order": true, "field_path": 5})", "Audit field sort_order is not an integer"},
        {R"({"field_path": 5})", "Audit field field_path is not a text"},
        {R"({"display_mode": true})", "Audit field display_mode is not a text"},
        {R"({"is_sensitive": "yes"})", "Audit field is_sensitive is not a truth value"},
        {R"({"field_path": [], "is_sensitive": 1})", "Audit field field_path is not a text"},
    };
    for (const auto& item : failures) {
        SCOPED_TRACE(item.row);
        // The record is thrown away: what counts is whether the read throws and with which
        // message.
        EXPECT_EQ(auditFailureOf([&] { change(item.row); }), item.failure);
    }
}

// A light preview of a changed field reads and fails by the same rules.
TEST(AuditRecordsTest, ChangePreviewRowsReadEachColumnOrFailNamingIt)
{
    // The members stand in another order here than in a full change: field path, sensitive, sort
    // order. A bare number such as 5 reads as all defaults, and old_value is ignored as an unknown
    // column.
    const auto preview = [](const char* row) { return records::fromJson<AuditEventChangePreview>(Json::parse(row)); };
    EXPECT_EQ(preview("{}"), (AuditEventChangePreview{QString(), false, 0}));
    EXPECT_EQ(preview("5"), (AuditEventChangePreview{QString(), false, 0}));
    EXPECT_EQ(preview(R"({"field_path": null, "is_sensitive": null, "sort_order": null})"),
        (AuditEventChangePreview{QString(), false, 0}));
    EXPECT_EQ(preview(R"({"field_path": "notes", "is_sensitive": true, "sort_order": 3.7, "old_value": 1})"),
        (AuditEventChangePreview{u"notes"_qs, true, 3}));
    // The last row writes sort_order before field_path, yet field_path is the one named: the order
    // of the checks belongs to the reader and not to the JSON.
    const struct {
        const char* row;
        const char* failure;
    } failures[] = {
        {R"({"field_path": 5})", "Audit field field_path is not a text"},
        {R"({"is_sensitive": 1})", "Audit field is_sensitive is not a truth value"},
        {R"({"sort_order": "x"})", "Audit field sort_order is not an integer"},
        {R"({"sort_order": "x", "field_path": 5})", "Audit field field_path is not a text"},
    };
    for (const auto& item : failures) {
        SCOPED_TRACE(item.row);
        EXPECT_EQ(auditFailureOf([&] { preview(item.row); }), item.failure);
    }
}

// An event's row: each text column missing or null is empty (the actor kind "user"), the metadata
// an empty object, the time the epoch (and so is a text that is no time), the count a whole part,
// the changed fields and their previews in their sort order; a column of another kind fails the
// row naming it, in the order of the columns (the summary, checked and not kept, after the
// metadata); a row that is no object fails as such.
TEST(AuditRecordsTest, EventRowsReadEachColumnOrFailNamingIt)
{
    const auto read = [](const char* row) { return records::fromJson<AuditEvent>(Json::parse(row)); };
    // The time alone is set by hand. The other defaults, such as the actor kind and the metadata,
    // come from a freshly made AuditEvent, so this test also ties the type's own initial values to
    // what an empty row gives.
    const AuditEvent defaults = [] {
        AuditEvent e;
        e.occurredAt = Instant::fromUtcMicros(0);
        return e;
    }();
    // Builds an expected event from a copy of the defaults, so each case states just the members
    // its row sets and cannot affect the next case.
    const auto with = [&](auto change) {
        AuditEvent e = defaults;
        change(e);
        return e;
    };
    const struct {
        const char* row;
        AuditEvent expected;
    } reads[] = {
        {"{}", defaults},
        {R"({"id": null, "company_id": null, "occurred_at": null, "entity_type": null, "entity_id": null,
            "parent_entity_type": null, "parent_entity_id": null, "action": null, "source": null, "actor_kind": null,
            "actor_user_id": null, "actor_name_snapshot": null, "actor_role_snapshot": null, "feature": null,
            "table_name": null, "target_label": null, "metadata": null, "summary": null, "has_sensitive_changes": null,
            "change_count": null, "audit_event_changes": null, "correlation_id": null, "change_preview": null})",
            defaults},
        {R"({"actor_kind": "", "occurred_at": "not a date", "change_count": -1.5, "metadata": {"b": [1], "a": null}})",
            with([](AuditEvent& e) {
                e.actorKind = QString();
                // The fraction is cut toward zero: -1.5 gives -1, where rounding down would give
                // -2.
                e.changeCount = -1;
                // Metadata is kept as it came: the list stays a list, and the null under "a" stays
                // a member and is not dropped.
                e.metadata = Json{{"b", {1}}, {"a", nullptr}};
            })},
        {R"({"id": "e1", "company_id": "c1", "occurred_at": "2026-12-17T10:00:00.5+02:00", "entity_type": "invoice",
            "entity_id": "inv-1", "parent_entity_type": "customer", "parent_entity_id": "cu-1", "action": "update",
            "source": "db_trigger", "actor_kind": "system", "actor_user_id": "u1", "actor_name_snapshot": "Ana",
            "actor_role_snapshot": "admin", "feature": "invoices", "table_name": "invoices", "target_label": "No 7",
            "metadata": {}, "summary": "ok", "has_sensitive_changes": true, "change_count": 2.9,
            "audit_event_changes": [{"sort_order": 2, "field_path": "b"}, {"sort_order": 1, "field_path": "a"},
                {"sort_order": 2, "field_path": "c"}],
            "correlation_id": "k1", "change_preview": [{"sort_order": 5, "field_path": "y"}, {"field_path": "x"}],
            "extra": 1})",
            with([](AuditEvent& e) {
                e.id = u"e1"_qs;
                e.companyId = u"c1"_qs;
                e.occurredAt = at("2026-12-17T08:00:00.5Z");
                e.entityType = u"invoice"_qs;
                e.entityId = u"inv-1"_qs;
                e.parentEntityType = u"customer"_qs;
                e.parentEntityId = u"cu-1"_qs;
                e.action = u"update"_qs;
                e.source = u"db_trigger"_qs;
                e.actorKind = u"system"_qs;
                e.actorUserId = u"u1"_qs;
                e.actorNameSnapshot = u"Ana"_qs;
                e.actorRoleSnapshot = u"admin"_qs;
                e.feature = u"invoices"_qs;
                e.tableName = u"invoices"_qs;
                e.targetLabel = u"No 7"_qs;
                e.hasSensitiveChanges = true;
                // The count is taken from its own column, 2.9 cut to 2, even though the row lists
                // three changes. The two are not reconciled.
                e.changeCount = 2;
                // The row's orders are 2, 1, 2 for b, a, c. Sorting gives a first, then b before
                // c: changes with an equal order keep the order they had in the row, so the sort
                // has to be stable.
                e.changes = {{1, u"a"_qs, u"raw"_qs, std::nullopt, std::nullopt, false},
                    {2, u"b"_qs, u"raw"_qs, std::nullopt, std::nullopt, false},
                    {2, u"c"_qs, u"raw"_qs, std::nullopt, std::nullopt, false}};
                e.correlationId = u"k1"_qs;
                // The preview of x has no sort_order and so counts as 0, which puts it ahead of y
                // with 5 although it came second.
                e.changePreview = {{u"x"_qs, false, 0}, {u"y"_qs, false, 5}};
            })},
    };
    for (const auto& item : reads) {
        SCOPED_TRACE(item.row);
        const AuditEvent event = read(item.row);
        // The whole comparison can only say true or false. The checks after it repeat a few
        // members so that a failure prints the values that differ.
        EXPECT_TRUE(event == item.expected);
        EXPECT_EQ(event.occurredAt, item.expected.occurredAt);
        EXPECT_EQ(event.actorKind, item.expected.actorKind);
        EXPECT_EQ(event.metadata, item.expected.metadata);
        EXPECT_EQ(event.changes.size(), item.expected.changes.size());
    }
    // The lists are stricter than the readers of their elements: a lone change row that is not an
    // object reads as defaults, but [1] in audit_event_changes fails the event. One bad element is
    // enough, as in [{}, "x"]. A wrong column inside an element is reported by its own name,
    // without the list's name. The last four rows have two faults each and pin which is found
    // first.
    const struct {
        const char* row;
        const char* failure;
    } failures[] = {
        {"[]", "An audit event is not an object"},
        {R"("e1")", "An audit event is not an object"},
        {R"({"id": 5})", "Audit field id is not a text"},
        {R"({"company_id": true})", "Audit field company_id is not a text"},
        {R"({"occurred_at": 5})", "Audit field occurred_at is not a text"},
        {R"({"parent_entity_id": {}})", "Audit field parent_entity_id is not a text"},
        {R"({"actor_kind": 1})", "Audit field actor_kind is not a text"},
        {R"({"target_label": []})", "Audit field target_label is not a text"},
        {R"({"metadata": []})", "Audit field metadata is not an object"},
        {R"({"metadata": "x"})", "Audit field metadata is not an object"},
        {R"({"summary": 1})", "Audit field summary is not a text"},
        {R"({"has_sensitive_changes": "yes"})", "Audit field has_sensitive_changes is not a truth value"},
        {R"({"change_count": "2"})", "Audit field change_count is not an integer"},
        {R"({"audit_event_changes": {}})", "Audit field audit_event_changes is not a list"},
        {R"({"audit_event_changes": [1]})", "Audit field audit_event_changes is not a list of objects"},
        {R"({"audit_event_changes": [{"id": "x"}]})", "Audit field id is not a number"},
        {R"({"correlation_id": 1})", "Audit field correlation_id is not a text"},
        {R"({"change_preview": [{}, "x"]})", "Audit field change_preview is not a list of objects"},
        {R"({"change_preview": [{"field_path": 5}]})", "Audit field field_path is not a text"},
        {R"({"summary": 1, "id": 5})", "Audit field id is not a text"},
        {R"({"summary": 1, "metadata": 1})", "Audit field metadata is not an object"},
        {R"({"has_sensitive_changes": 1, "summary": 1})", "Audit field summary is not a text"},
        {R"({"change_preview": 1, "audit_event_changes": 1})", "Audit field audit_event_changes is not a list"},
    };
    for (const auto& item : failures) {
        SCOPED_TRACE(item.row);
        EXPECT_EQ(auditFailureOf([&] { read(item.row); }), item.failure);
    }
}

TEST(AuditRecordsTest, MergeableFieldsAsATable)
{
    // Names are judged by whole words, split at "_" and ".": review_state and goods.state are
    // refused for "state", but estate passes; is_paid is refused, but prepaid and unpaid_note
    // pass. A word can also matter by its company: payment_date is refused and payment_method is
    // not. An empty name is refused, as nothing is known of what changed.
    const std::pair<const char*, bool> cases[] = {
        {"notes", true}, {"name", true}, {"amount", true}, {"address", true},
        {"status", false}, {"paid_amount", false}, {"customer_id", false}, {"is_active", false},
        {"driver_app_enabled", false}, {"", false}, {"trip_ids", false}, {"role", false}, {"api_token", false},
        {"is_paid", false}, {"payment_date", false}, {"goods.state", false}, {"review_state", false},
        {"estate", true}, {"unpaid_note", true}, {"prepaid", true}, {"payment_method", true},
    };
    // Sensitivity and sort order stay fixed, so the name alone decides each row.
    for (const auto& [field, mergeable] : cases)
        EXPECT_EQ(isMergeableAuditField({QString::fromLatin1(field), false, 0}), mergeable) << field;
}

TEST(AuditRecordsTest, GroupingWindowIsTwoMinutesFromTheNewest)
{
    // 10:02:10 newest; 10:01:30 joins; 10:00:00 is 130 s older than the newest: apart.
    const QList<AuditEvent> three{edit("a", at("2026-12-17T10:00:00Z")), edit("c", at("2026-12-17T10:02:10Z")),
        edit("b", at("2026-12-17T10:01:30Z"))};
    // The event at 10:00:00 is just 90 s older than the one at 10:01:30, yet it stands apart,
    // because the window is counted from the newest event and not from the nearest neighbour. The
    // input is out of order on purpose: the grouping has to sort it first.
    EXPECT_EQ(sizes(groupAuditActivities(three, true, false)), (QList<int>{2, 1}));
    // With the second argument false nothing is merged and each event becomes an activity of its
    // own.
    EXPECT_EQ(sizes(groupAuditActivities(three, false, true)), (QList<int>{1, 1, 1}));

    // The limit belongs to the window: exactly 120 s merges, and one microsecond more splits. A
    // change from "at most" to "less than" would break the first of these two checks.
    const Instant newest = at("2026-12-17T10:02:00Z");
    EXPECT_EQ(sizes(groupAuditActivities({edit("n", newest), edit("o", newest.addSecs(-120))}, true, false)),
        (QList<int>{2}));
    EXPECT_EQ(sizes(groupAuditActivities({edit("n", newest), edit("o", newest.addMicros(-120'000'001))}, true, false)),
        (QList<int>{1, 1}));
}

TEST(AuditRecordsTest, WhatKeepsEditsApart)
{
    const Instant t = at("2026-12-17T10:00:00Z");
    // The name appears in the failure output; the function changes the older event of the pair
    // before the two are grouped.
    struct Case {
        const char* name;
        std::function<void(AuditEvent&)> change;
    };
    const Case cases[] = {
        {"status field", [](AuditEvent& e) { e.changePreview[0].fieldPath = u"status"_qs; }},
        {"other user", [](AuditEvent& e) { e.actorUserId = u"u2"_qs; }},
        {"other record", [](AuditEvent& e) { e.entityId = u"inv-2"_qs; }},
        {"member entity", [](AuditEvent& e) { e.entityType = u"company_member"_qs; }},
        {"create", [](AuditEvent& e) { e.action = u"create"_qs; }},
        {"system actor", [](AuditEvent& e) { e.actorKind = u"system"_qs; }},
        {"previews missing", [](AuditEvent& e) { e.changePreview.clear(); }},
        {"other correlation", [](AuditEvent& e) { e.correlationId = u"tx:2"_qs; }},
    };
    // The events lie 30 s apart around noon in Sofia, far from midnight, so neither the window nor
    // the change of day can explain a split. What is left is the one thing the case changed.
    for (const Case& c : cases) {
        AuditEvent older = edit("a", t.addSecs(-30));
        c.change(older);
        AuditEvent newer = edit("b", t);
        // Gives the "other correlation" case something to differ from: tx:1 here against tx:2 on
        // the older event.
        newer.correlationId = u"tx:1"_qs;
        EXPECT_EQ(groupAuditActivities({newer, older}, true, false).size(), 2) << c.name;
    }
    // A blank correlation id never blocks.
    AuditEvent older = edit("a", t.addSecs(-30));
    older.correlationId = u"  "_qs;
    AuditEvent newer = edit("b", t);
    newer.correlationId = u"tx:1"_qs;
    // Also the counterpart to the table above: the same pair, 30 s apart and otherwise alike, does
    // become one activity.
    EXPECT_EQ(groupAuditActivities({newer, older}, true, false).size(), 1);
}

TEST(AuditRecordsTest, LocalMidnightSplitsAndTheOldestActivityMayBeIncomplete)
{
    // Midnight in Sofia, whatever the computer's zone.
    const Instant m = *Instant::parseIso(u"2026-12-16T22:00:00Z"_qs);
    // In December Sofia is two hours ahead of UTC, so 22:00 UTC is midnight there. The events fall
    // at 23:59:45 and 00:00:15, well inside two minutes, and the day alone splits them.
    EXPECT_EQ(groupAuditActivities({edit("a", m.addSecs(-15)), edit("b", m.addSecs(15))}, true, false).size(), 2);

    // Both events lie after midnight and merge. The third argument is true here, and the oldest
    // activity, which is also the only one, is then marked as possibly incomplete.
    const QList<AuditActivity> grouped = groupAuditActivities({edit("a", m.addSecs(100)), edit("b", m.addSecs(90))}, true, true);
    ASSERT_EQ(grouped.size(), 1);
    EXPECT_TRUE(grouped[0].possiblyIncomplete);
    // Without merging the mark stays off even though the third argument is true: an activity of
    // one event cannot lack older members.
    EXPECT_FALSE(groupAuditActivities({edit("a", m.addSecs(100))}, false, true)[0].possiblyIncomplete);
}

TEST(AuditRecordsTest, DuplicatesAndSearchText)
{
    const Instant t = at("2026-12-17T10:00:00Z");
    AuditEvent first = edit("x", t);
    AuditEvent second = edit("x", t);
    second.targetLabel = u"later"_qs;
    // Of two events with one id, grouping puts the earlier in the list at the front: its target
    // label is unset, where the second has "later".
    EXPECT_EQ(groupAuditActivities({first, second}, false, false)[0].events[0].targetLabel, std::nullopt);
    // Here the later copy wins instead: x comes back with the label "later". The result runs from
    // newest to oldest, so y, five seconds later, leads. A caller that merges a fresh page into an
    // old one should therefore append the fresh rows.
    const QList<AuditEvent> deduped = dedupeAndSortAuditEvents({first, edit("y", t.addSecs(5)), second});
    ASSERT_EQ(deduped.size(), 2);
    EXPECT_EQ(deduped[0].id, u"y"_qs);
    EXPECT_EQ(deduped[1].targetLabel, u"later"_qs);

    // The characters %, _ and * turn into spaces, then runs of white space shrink to one and the
    // ends are trimmed. So "50%_off*now" gives "50 off now", and a text made of these characters
    // alone ends up empty. Commas, brackets, quotes and backslashes are left as they are.
    const std::pair<QString, QString> searches[] = {
        {u"%%__**"_qs, QString()}, {u" \t\n "_qs, QString()}, {u"two    words"_qs, u"two words"_qs},
        {u"50%_off*now"_qs, u"50 off now"_qs}, {u"a,b (c) \"d\" \\e"_qs, u"a,b (c) \"d\" \\e"_qs},
    };
    for (const auto& [input, expected] : searches)
        EXPECT_EQ(sanitizeAuditSearchText(input), expected) << input.toStdString();
}

// Every kind of record the server's audit trail writes (each table's entity type in the migrations)
// has a name of its own in Bulgarian: none is shown as its English key ("Invoice Category").
TEST(AuditLabelsTest, EveryAuditedKindHasABulgarianName)
{
    // Reads the migrations from the source tree, so the test needs the sources at hand where it
    // runs; it stops here if the directory is absent.
    QDir migrations(quorvane::testing::sourceDir() + u"/backend/migrations"_qs);
    ASSERT_TRUE(migrations.exists()) << migrations.path().toStdString();
    // The first group is the table, with or without "public."; the second is the entity type,
    // found when it directly follows the table. For a call with 'public.trucks' alone the kind is
    // trucks.
    static const QRegularExpression audited(
        uR"(enable_audit_trail\(\s*'(?:public\.)?([a-z_]+)'(?:\s*,\s*entity_type\s*=>\s*'([a-z_]+)')?)"_qs);
    // A set, since one table may be named in several migrations and should be checked once.
    QSet<QString> kinds;
    for (const QString& name : migrations.entryList({u"*.sql"_qs}, QDir::Files)) {
        QFile file(migrations.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        const QString text = QString::fromUtf8(file.readAll());
        for (auto it = audited.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            // An entity type that is given replaces the table's name; a group that took no part in
            // the match reads as empty.
            kinds.insert(m.captured(2).isEmpty() ? m.captured(1) : m.captured(2));
        }
    }
    // Guards against passing for nothing: if the pattern stopped matching the migrations, the loop
    // below would have no kinds to check and would succeed.
    EXPECT_GE(kinds.size(), 20);
    for (const QString& kind : kinds) {
        const QString english = auditEntityLabel(kind, Language::english);
        // An unknown key is humanised alike in both languages, so equal labels reveal a missing
        // translation. A kind whose two names were rightly spelled the same would fail here too.
        EXPECT_NE(auditEntityLabel(kind, Language::bulgarian), english) << kind.toStdString() << ": " << english.toStdString();
    }
}

TEST(AuditLabelsTest, LabelsAsTables)
{
    // Each row is a key with its English and its Bulgarian label. Plural table names give a
    // singular label, including the irregular endings: companies is "Company" and addresses is
    // "Address". An empty key has a label of its own and is not shown as an empty text.
    const std::tuple<QString, QString, QString> entities[] = {
        {u"invoices"_qs, u"Invoice"_qs, u"Фактура"_qs}, {u"trucks"_qs, u"Truck"_qs, u"Камион"_qs},
        {u"trips"_qs, u"Work order"_qs, u"Работна поръчка"_qs}, {u"companies"_qs, u"Company"_qs, u"Фирма"_qs},
        {u"addresses"_qs, u"Address"_qs, u"Адрес"_qs}, {u"invoice_line_items"_qs, u"Invoice line"_qs, u"Ред от фактура"_qs},
        {u"customer_saved_addresses"_qs, u"Customer address"_qs, u"Адрес на контрагент"_qs},
        {u"company_members"_qs, u"Team member"_qs, u"Член на екипа"_qs},
        {u"fleet_defect"_qs, u"Report defect"_qs, u"Докладвай дефект"_qs},
        // An unknown plural is humanised whole.
        {u"gizmo_prices"_qs, u"Gizmo Prices"_qs, u"Gizmo Prices"_qs}, {u""_qs, u"Unknown"_qs, u"Неизвестно"_qs},
        {u"route_prices"_qs, u"Route price"_qs, u"Цена на маршрут"_qs},
        {u"user_invoice_categories"_qs, u"Invoice category"_qs, u"Категория фактура"_qs},
    };
    for (const auto& [key, en, bg] : entities) {
        EXPECT_EQ(auditEntityLabel(key, Language::english), en) << key.toStdString();
        EXPECT_EQ(auditEntityLabel(key, Language::bulgarian), bg) << key.toStdString();
    }
    // The actions are compared exactly: another case is humanised as an unknown key.
    const std::tuple<QString, QString, QString> actions[] = {
        {u"create"_qs, u"Created"_qs, u"Създадено"_qs}, {u"update"_qs, u"Updated"_qs, u"Обновено"_qs},
        {u"delete"_qs, u"Deleted"_qs, u"Изтрито"_qs}, {u"read"_qs, u"Viewed"_qs, u"Прегледано"_qs},
        {u"send"_qs, u"Sent"_qs, u"Изпратено"_qs}, {u"approve"_qs, u"Approved"_qs, u"Одобрено"_qs},
        {u"reject"_qs, u"Rejected"_qs, u"Отхвърлено"_qs}, {u"validated"_qs, u"Checked"_qs, u"Проверено"_qs},
        {u"DELETE"_qs, u"Delete"_qs, u"Delete"_qs},
    };
    for (const auto& [key, en, bg] : actions) {
        EXPECT_EQ(auditActionLabel(key, Language::english), en) << key.toStdString();
        EXPECT_EQ(auditActionLabel(key, Language::bulgarian), bg) << key.toStdString();
    }
    // Different columns can share a short label, so client_ and bank_ do not appear in it. In an
    // unknown name "_" and "-" separate words but "." does not, which is why "city" keeps its
    // small letter in "Stops.city Name".
    const std::tuple<QString, QString> fields[] = {
        {u"updated_by"_qs, u"Actor"_qs}, {u"client_vat_number"_qs, u"VAT Number"_qs}, {u"bank_swift_code"_qs, u"SWIFT / BIC"_qs},
        {u"custom_vat_amount"_qs, u"VAT"_qs}, {u"unknown_field-name"_qs, u"Unknown Field Name"_qs}, {u"stops.city_name"_qs, u"Stops.city Name"_qs},
    };
    for (const auto& [key, en] : fields)
        EXPECT_EQ(auditFieldLabel(key, Language::english), en) << key.toStdString();
    // Fields named as the screens that edit them name them, in either language.
    const std::tuple<QString, QString, QString> named[] = {
        {u"logo_url"_qs, u"Logo"_qs, u"Лого"_qs}, {u"signature_url"_qs, u"Signature"_qs, u"Подпис"_qs},
        {u"stamp_url"_qs, u"Stamp"_qs, u"Печат"_qs}, {u"invoice_number"_qs, u"Invoice Number"_qs, u"Номер на фактура"_qs},
    };
    for (const auto& [key, en, bg] : named) {
        EXPECT_EQ(auditFieldLabel(key, Language::english), en) << key.toStdString();
        EXPECT_EQ(auditFieldLabel(key, Language::bulgarian), bg) << key.toStdString();
    }
    // The fields of a work order's remembered route price and of an invoice's lines, which a new
    // work order and a new invoice record, read in Bulgarian on a Bulgarian screen.
    const std::tuple<QString, QString> bulgarian[] = {
        {u"counterparty_role"_qs, u"Роля на контрагента"_qs}, {u"origin_address"_qs, u"Начален адрес"_qs},
        {u"destination_address"_qs, u"Краен адрес"_qs}, {u"route_addresses"_qs, u"Адреси по маршрута"_qs},
        {u"pricing_type"_qs, u"Тип ценообразуване"_qs}, {u"price_per_km"_qs, u"Цена на км"_qs},
        {u"total_kilometers"_qs, u"Общо разстояние"_qs}, {u"position"_qs, u"Позиция"_qs},
        {u"unit_price"_qs, u"Единична цена"_qs}, {u"vehicle"_qs, u"Превозно средство"_qs}, {u"item_type"_qs, u"Тип"_qs},
        {u"transaction_date"_qs, u"Дата на операцията"_qs}, {u"net_amount_override"_qs, u"Ръчно въведена сума без ДДС"_qs},
        {u"tax_amount_override"_qs, u"Ръчно въведено ДДС"_qs},
        {u"source_document_number"_qs, u"Номер на изходния документ"_qs}, {u"source_country"_qs, u"Държава на източника"_qs},
    };
    for (const auto& [key, bg] : bulgarian)
        EXPECT_EQ(auditFieldLabel(key, Language::bulgarian), bg) << key.toStdString();
    // A company setting is named as its switch in the settings is.
    EXPECT_EQ(auditFieldLabel(u"attachment_payment_terms_enabled"_qs, Language::bulgarian),
        u"Използвай датите на прикачване за сроковете за плащане"_qs);
    // Unlike an action, a status is matched whatever its case: PAID finds the label of "paid".
    EXPECT_EQ(auditStatusLabel(u"PAID"_qs, Language::bulgarian), u"Платена"_qs);
    EXPECT_EQ(auditStatusLabel(u"on_hold"_qs, Language::english), u"On Hold"_qs);
    EXPECT_EQ(auditRoleLabel(u"Owner"_qs, Language::english), u"Owner"_qs);
    EXPECT_EQ(auditRoleLabel(u"dispatcher"_qs, Language::bulgarian), u"Диспечер"_qs);
    // Case is ignored here as well, and the whole name counts: company_name is not technical just
    // because it begins like company_id.
    EXPECT_TRUE(isTechnicalAuditField(u"Company_ID"_qs));
    EXPECT_FALSE(isTechnicalAuditField(u"company_name"_qs));
}

TEST(AuditLabelsTest, ValuesAsTables)
{
    const QString uuid = u"0d3c5a7e-1b2c-4d5e-8f90-123456789abc"_qs;
    // The field helps choose the format of a text: "2026-03-05" is written as a date under
    // due_date but left alone under reference. A redacted object is recognised before the general
    // answer for lists. A UUID is cut to eight characters and an ellipsis, while a plain text of
    // eight stays whole. The Bulgarian number is asked of QLocale, so that the test follows the
    // separators of the Qt it runs with.
    const std::tuple<std::optional<Json>, QString, QString, QString> values[] = {
        {std::nullopt, u"notes"_qs, u"—"_qs, u"—"_qs},
        {Json("  "), u"notes"_qs, u"—"_qs, u"—"_qs},
        {Json{{"redacted", true}}, u"iban"_qs, u"private information"_qs, u"поверителна информация"_qs},
        {Json(true), u"is_active"_qs, u"Yes"_qs, u"Да"_qs},
        {Json(1234.5), u"amount"_qs, u"1,234.5"_qs, QLocale(QLocale::Bulgarian).toString(1234.5, 'f', QLocale::FloatingPointShortest)},
        {Json(40), u"amount"_qs, u"40"_qs, u"40"_qs},
        {Json::array({1, 2}), u"tags"_qs, u"a detailed system value"_qs, u"подробна системна стойност"_qs},
        {Json(uuid.toStdString()), u"reference"_qs, u"0d3c5a7e…"_qs, u"0d3c5a7e…"_qs},
        {Json("abcdefgh"), u"reference"_qs, u"abcdefgh"_qs, u"abcdefgh"_qs},
        {Json("paid"), u"payment_status"_qs, u"Paid"_qs, u"Платена"_qs},
        {Json("admin"), u"role"_qs, u"Administrator"_qs, u"Администратор"_qs},
        {Json("2026-03-05"), u"due_date"_qs, u"Mar 5, 2026"_qs, u"5.03.2026 г."_qs},
        {Json("2026-03-05"), u"reference"_qs, u"2026-03-05"_qs, u"2026-03-05"_qs},
    };
    for (const auto& [value, field, en, bg] : values) {
        EXPECT_EQ(formatAuditValue(value, field, Language::english), en) << field.toStdString();
        EXPECT_EQ(formatAuditValue(value, field, Language::bulgarian), bg) << field.toStdString();
    }
    // Just the beginning is compared: the day, then a space that shows a time follows. The form of
    // the time itself is left open.
    EXPECT_TRUE(formatAuditValue(Json("2026-03-05T07:07:00Z"), u"created_at"_qs, Language::english).startsWith(u"Mar 5, 2026 "_qs));
}

} // namespace
} // namespace quorvane
