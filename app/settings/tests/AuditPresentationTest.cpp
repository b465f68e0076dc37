// What the audit trail says about events: the net result per field over an activity's edits (as a
// table of recorded chains), the change sentences, headlines, day headers and timeline row lines.

#include "settings/audit/AuditLabels.h"
#include "settings/audit/AuditPresentation.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

// The text has to be one that Instant::parseIso() accepts, as the result is dereferenced straight
// away.
Instant instantAt(const char* iso)
{
    return *Instant::parseIso(QString::fromLatin1(iso));
}

// A nullptr given for a value becomes a JSON null inside the optional, not an absent value; the
// tests use it for a field that held nothing before or after. The defaults describe a raw change
// that is not sensitive.
AuditEventChange change(const char* field, std::optional<Json> before, std::optional<Json> after, int order = 0,
    const char* mode = "raw", bool sensitive = false)
{
    AuditEventChange c;
    c.fieldPath = QString::fromLatin1(field);
    c.oldValue = std::move(before);
    c.newValue = std::move(after);
    c.sortOrder = order;
    c.displayMode = QString::fromLatin1(mode);
    c.isSensitive = sensitive;
    return c;
}

// Builds an update of a customer. Events made without an entity argument all concern the record
// "cust-1", which lets their changes form one chain.
AuditEvent event(const char* id, const char* when, QList<AuditEventChange> changes, const char* entity = "cust-1")
{
    AuditEvent e;
    e.id = QString::fromLatin1(id);
    e.companyId = u"c1"_qs;
    e.occurredAt = instantAt(when);
    e.entityType = u"customer"_qs;
    e.entityId = QString::fromLatin1(entity);
    e.action = u"update"_qs;
    e.source = u"db_trigger"_qs;
    e.tableName = u"customers"_qs;
    e.changes = std::move(changes);
    // Counted on the event's own list, since the parameter has been moved from.
    e.changeCount = int(e.changes.size());
    return e;
}

// One recorded history and the net result expected for it. For private results both values are
// absent, which is not the same as a JSON null.
struct CombineCase {
    const char* name;
    QList<AuditEvent> events; // newest first, as the panel holds them
    AuditFieldResultKind kind;
    std::optional<Json> oldValue;
    std::optional<Json> newValue;
};

TEST(AuditPresentationTest, CombiningEditsOfOneFieldIntoANetResult)
{
    const Json redacted = {{"redacted", true}};
    // The net result spans the oldest old value and the newest new value. It is comparable while
    // each edit starts from the value the one before left: null→A, A→B, B→C gives null→C. Coming
    // back to the start over several edits is reverted, but a single Acme→Acme edit stays
    // comparable. The integer 12 and 12.0 are equal as JSON numbers, so 10→12 followed by 12.0→10
    // links. A broken link, equal instants, equal order numbers, raw arrays or different records
    // make the result ambiguous, with the outer values still reported.
    const QList<CombineCase> cases = {
        {"one edit", {event("a", "2026-12-17T10:00:00Z", {change("name", "Acme", "Acme Ltd")})},
            AuditFieldResultKind::comparable, Json("Acme"), Json("Acme Ltd")},
        {"one edit with equal values stays comparable",
            {event("a", "2026-12-17T10:00:00Z", {change("name", "Acme", "Acme")})}, AuditFieldResultKind::comparable,
            Json("Acme"), Json("Acme")},
        {"second edit undoes the first",
            {event("b", "2026-12-17T10:01:00Z", {change("name", "Acme Ltd", "Acme")}),
                event("a", "2026-12-17T10:00:00Z", {change("name", "Acme", "Acme Ltd")})},
            AuditFieldResultKind::reverted, Json("Acme"), Json("Acme")},
        {"chain of three", {event("c", "2026-12-17T10:02:00Z", {change("name", "B", "C")}),
                                event("b", "2026-12-17T10:01:00Z", {change("name", "A", "B")}),
                                event("a", "2026-12-17T10:00:00Z", {change("name", nullptr, "A")})},
            AuditFieldResultKind::comparable, Json(nullptr), Json("C")},
        {"an integer and the same floating amount link",
            {event("b", "2026-12-17T10:01:00Z", {change("amount", 12.0, 10)}),
                event("a", "2026-12-17T10:00:00Z", {change("amount", 10, 12)})},
            AuditFieldResultKind::reverted, Json(10), Json(10)},
        {"values that do not link (an unrecorded change between)",
            {event("b", "2026-12-17T10:01:00Z", {change("name", "X", "Y")}),
                event("a", "2026-12-17T10:00:00Z", {change("name", "A", "B")})},
            AuditFieldResultKind::ambiguous, Json("A"), Json("Y")},
        {"two events stamped with one instant",
            {event("b", "2026-12-17T10:00:00Z", {change("name", "B", "A")}),
                event("a", "2026-12-17T10:00:00Z", {change("name", "A", "B")})},
            AuditFieldResultKind::ambiguous, Json("A"), Json("A")},
        {"two changes of one field in one event with the same order",
            {event("a", "2026-12-17T10:00:00Z", {change("name", "A", "B", 1), change("name", "B", "C", 1)})},
            AuditFieldResultKind::ambiguous, Json("A"), Json("C")},
        {"two changes of one field in one event in order",
            {event("a", "2026-12-17T10:00:00Z", {change("name", "B", "C", 2), change("name", "A", "B", 1)})},
            AuditFieldResultKind::comparable, Json("A"), Json("C")},
        {"a sensitive change", {event("a", "2026-12-17T10:00:00Z", {change("iban", "BG1", "BG2", 0, "raw", true)})},
            AuditFieldResultKind::private_, std::nullopt, std::nullopt},
        {"a masked change", {event("a", "2026-12-17T10:00:00Z", {change("iban", "BG1", "BG2", 0, "masked")})},
            AuditFieldResultKind::private_, std::nullopt, std::nullopt},
        {"a redaction marker",
            {event("b", "2026-12-17T10:01:00Z", {change("iban", std::optional<Json>(redacted), std::optional<Json>(redacted))}),
                event("a", "2026-12-17T10:00:00Z", {change("iban", "BG1", "BG2")})},
            AuditFieldResultKind::private_, std::nullopt, std::nullopt},
        {"a derived change", {event("a", "2026-12-17T10:00:00Z", {change("goods", "a", "b", 0, "derived")})},
            AuditFieldResultKind::summarized, Json("a"), Json("b")},
        {"a raw object breaks the chain",
            {event("a", "2026-12-17T10:00:00Z", {change("activities", Json::array({1}), Json::array({2}))})},
            AuditFieldResultKind::ambiguous, Json::array({1}), Json::array({2})},
        {"edits of two different records",
            {event("b", "2026-12-17T10:01:00Z", {change("name", "B", "C")}, "cust-2"),
                event("a", "2026-12-17T10:00:00Z", {change("name", "A", "B")})},
            AuditFieldResultKind::ambiguous, Json("A"), Json("C")},
    };
    // Within one event the order number decides, not the list position: B→C with order 2 listed
    // before A→B with order 1 still gives A→C. With both at 1 the result is ambiguous, even though
    // the values would link.
    for (const CombineCase& c : cases) {
        const QList<AuditFieldResult> results = combineAuditFieldResults(c.events);
        // Each case holds one field, so one result is due; stopping here keeps the lines below
        // from indexing an empty list.
        ASSERT_EQ(results.size(), 1) << c.name;
        EXPECT_EQ(results[0].kind, c.kind) << c.name;
        // The expected optional tells an absent value from a JSON null: private results need the
        // former, the chain of three the latter.
        EXPECT_EQ(results[0].oldValue, c.oldValue) << c.name;
        EXPECT_EQ(results[0].newValue, c.newValue) << c.name;
    }

    // Paths keep the order in which the oldest event first met them.
    const QList<AuditFieldResult> two = combineAuditFieldResults(
        {event("b", "2026-12-17T10:01:00Z", {change("phone", "1", "2"), change("name", "B", "C", 1)}),
            event("a", "2026-12-17T10:00:00Z", {change("name", "A", "B")})});
    // Read newest first, phone would lead; the oldest event knows only name, so name comes first
    // and phone is added when the newer event is reached.
    ASSERT_EQ(two.size(), 2);
    EXPECT_EQ(two[0].fieldPath, u"name"_qs);
    EXPECT_EQ(two[1].fieldPath, u"phone"_qs);
}

TEST(AuditPresentationTest, ChangeSentencesAndNotes)
{
    const Json redacted = {{"redacted", true}};
    // One change per row with its sentence in both languages. A JSON null or a blank text such as
    // "  " counts as no value, which decides between set, cleared and changed. Private changes are
    // likewise told apart as added, removed or changed, without showing a value. Derived changes
    // and raw objects or arrays give the summary sentence in place of their contents.
    const struct {
        AuditEventChange change;
        const char* english;
        const char* bulgarian;
    } cases[] = {
        {change("name", nullptr, "Acme"), "Set to Acme.", "Зададено като Acme."},
        {change("name", "Acme", "  "), "Cleared. It used to be Acme.", "Изчистено. Преди е било Acme."},
        {change("name", "Acme", "Acme Ltd"), "Changed from Acme to Acme Ltd.", "Променено от Acme на Acme Ltd."},
        {change("is_active", true, false), "Changed from Yes to No.", "Променено от Да на Не."},
        {change("iban", nullptr, "BG1", 0, "raw", true), "Private information was added. The value is hidden.",
            "Добавена е поверителна информация. Стойността е скрита."},
        {change("iban", "BG1", nullptr, 0, "masked"), "Private information was removed. The previous value is hidden.",
            "Премахната е поверителна информация. Предишната стойност е скрита."},
        {change("iban", std::optional<Json>(redacted), std::optional<Json>(redacted)), "Private information changed. Values are hidden.",
            "Поверителна информация е променена. Стойностите са скрити."},
        {change("goods", "a", "b", 0, "derived"),
            "This value changed. Only a summary was recorded; see the individual records.",
            "Стойността е променена. Запазено е само обобщение; вижте отделните записи."},
        {change("activities", Json::object(), Json::array()),
            "This value changed. Only a summary was recorded; see the individual records.",
            "Стойността е променена. Запазено е само обобщение; вижте отделните записи."},
    };
    for (const auto& c : cases) {
        // The expected texts go through fromUtf8() because Cyrillic lies outside Latin-1, which
        // the helpers above use for their plain ASCII arguments.
        EXPECT_EQ(describeAuditChange(c.change, Language::english), QString::fromUtf8(c.english));
        EXPECT_EQ(describeAuditChange(c.change, Language::bulgarian), QString::fromUtf8(c.bulgarian));
    }
    EXPECT_FALSE(auditFieldResultNote(AuditFieldResultKind::comparable, Language::english));
    EXPECT_EQ(auditFieldResultNote(AuditFieldResultKind::reverted, Language::bulgarian), u"Без крайна промяна"_qs);
    EXPECT_EQ(auditFieldResultNote(AuditFieldResultKind::private_, Language::english),
        u"Private information changed. Values are hidden."_qs);
}

TEST(AuditPresentationTest, SentencesHeadlinesAndTargets)
{
    // This event is altered step by step, so each expectation depends on the assignments above it.
    AuditEvent e = event("a", "2026-12-17T10:00:00Z", {});
    e.actorNameSnapshot = u"Olga Petrova"_qs;
    e.targetLabel = u"Danube Logistics"_qs;
    EXPECT_EQ(auditEventSentence(e, Language::english), u"Olga Petrova · updated · Customer Danube Logistics"_qs);
    // The label already begins with the type's name, in lower case, so the type is not put in
    // front a second time: no "Customer customer Danube".
    e.targetLabel = u"customer Danube"_qs;
    EXPECT_EQ(auditTargetText(e, Language::english), u"customer Danube"_qs);
    e.targetLabel = e.entityId;
    EXPECT_EQ(auditTargetText(e, Language::english), u"Customer cust-1"_qs);
    // A UUID is cut to its first eight characters and an ellipsis, while the short "cust-1" above
    // stays whole. Label and id are set alike, as the case is a label that only repeats the id.
    e.entityId = u"0f8fad5b-d9cb-469f-a165-70867728950e"_qs;
    e.targetLabel = u"0f8fad5b-d9cb-469f-a165-70867728950e"_qs;
    EXPECT_EQ(auditTargetText(e, Language::bulgarian), u"Клиент 0f8fad5b…"_qs);
    // A name of only spaces counts as missing, so the actor kind supplies the text.
    e.actorNameSnapshot = u"  "_qs;
    e.actorKind = u"system"_qs;
    EXPECT_EQ(auditActorDisplay(e, Language::english), u"The system"_qs);

    // For a VAT check the outcome replaces the usual sentence of actor, action and target; it is
    // read from "valid" in the metadata.
    AuditEvent vat = event("v", "2026-12-17T10:00:00Z", {});
    vat.entityType = u"vat_validation"_qs;
    vat.metadata = {{"valid", false}};
    EXPECT_EQ(auditEventSentence(vat, Language::english), u"VAT check: invalid"_qs);
    EXPECT_EQ(auditEventSentence(vat, Language::bulgarian), u"Проверка по ДДС: невалиден номер"_qs);
    vat.metadata = {{"valid", true}};
    EXPECT_EQ(auditEventSentence(vat, Language::bulgarian), u"Проверка по ДДС: валиден номер"_qs);
    // Only a JSON boolean counts: the string "yes" yields no sentence rather than being taken for
    // valid.
    vat.metadata = {{"valid", "yes"}};
    EXPECT_FALSE(vatCheckSentence(vat, Language::english));

    AuditActivity activity{{event("b", "2026-12-17T10:01:30Z", {change("name", "B", "C")}),
                               event("a", "2026-12-17T10:00:10Z", {change("name", "A", "B")})},
        false};
    // Only the newest event gets a label, and the headline is expected to use it.
    activity.events[0].targetLabel = u"Danube"_qs;
    EXPECT_EQ(auditActivityHeadline(activity, Language::english), u"Customer Danube · Updated"_qs);
    EXPECT_EQ(totalAuditChangeCount(activity), 2);
    const QString range = auditActivityTimeRange(activity, Language::english);
    // U+2013 is the en dash that joins the two ends of a range; the events lie in different
    // minutes, 10:00 and 10:01.
    EXPECT_TRUE(range.contains(u'\x2013')) << range.toStdString();
    // Moving the older event to 10:01:05 puts both in the minute 10:01; a difference in seconds
    // alone makes no range, so no dash may appear.
    activity.events[1].occurredAt = instantAt("2026-12-17T10:01:05Z");
    EXPECT_FALSE(auditActivityTimeRange(activity, Language::english).contains(u'\x2013'));
    EXPECT_EQ(auditEditCountText(1, Language::english), u"1 edit"_qs);
    EXPECT_EQ(auditEditCountText(3, Language::bulgarian), u"3 редакции"_qs);
}

TEST(AuditPresentationTest, DayHeadersAndTimelineRowLines)
{
    const Instant now = instantAt("2026-03-01T12:00:00");
    // Today and yesterday are calendar days, not spans of 24 hours: one second past midnight is
    // still today, while 23:59 the evening before is yesterday, though only some twelve hours
    // back.
    EXPECT_EQ(auditDayHeaderText(instantAt("2026-03-01T00:00:01"), now, Language::english), u"Today"_qs);
    // The day before the first of a month is the last of the previous one.
    EXPECT_EQ(auditDayHeaderText(instantAt("2026-02-28T23:59:00"), now, Language::bulgarian), u"Вчера"_qs);
    EXPECT_EQ(auditDayHeaderText(instantAt("2026-01-15T10:00:00"), now, Language::english), u"January 15, 2026"_qs);
    EXPECT_EQ(auditDayHeaderText(instantAt("2026-01-15T10:00:00"), now, Language::bulgarian), u"15 януари 2026 г."_qs);

    AuditEvent newest = event("b", "2026-12-17T10:01:00Z", {});
    // Each preview gives a field path, whether it is sensitive, and its order number.
    newest.changePreview = {{u"updated_at"_qs, false, 0}, {u"name"_qs, false, 1}, {u"iban"_qs, true, 2},
        {u"phone"_qs, false, 3}};
    newest.hasSensitiveChanges = true;
    AuditEvent older = event("a", "2026-12-17T10:00:00Z", {});
    older.changePreview = {{u"name"_qs, false, 0}, {u"title"_qs, false, 1}, {u"city"_qs, false, 2},
        {u"country"_qs, false, 3}};
    const AuditActivity activity{{newest, older}, true};
    const QList<AuditEventChangePreview> merged = mergeAuditChangePreviews(activity);
    // The two lists of four share only "name", which is kept once: 4 + 4 - 1 = 7. The newest
    // event's previews come first, so index 2 is its sensitive "iban".
    ASSERT_EQ(merged.size(), 7);
    EXPECT_TRUE(merged[2].isSensitive);
    // "title" shares the label "Name": five distinct labels, two shown.
    EXPECT_EQ(auditActivityFieldsLine(activity, Language::english), u"Name · IBAN · +3 more"_qs);
    // Of the seven paths, "updated_at" is left out and "title" folds into "Name", which leaves
    // Name, IBAN, phone, city and country; two are shown and 3 counted.
    EXPECT_EQ(auditActivityFieldsLine(activity, Language::bulgarian), u"Име · IBAN · Още 3"_qs);
    EXPECT_EQ(auditActivityBadgesLine(activity, Language::english), u"Private info · Shown edits"_qs);
    EXPECT_TRUE(activityContainsEvent(activity, u"a"_qs));
    EXPECT_FALSE(activityContainsEvent(activity, std::nullopt));

    // A VAT check shows its outcome where other events list their fields.
    AuditEvent vat = event("v", "2026-12-17T10:00:00Z", {});
    vat.entityType = u"vat_validation"_qs;
    vat.metadata = {{"valid", true}};
    EXPECT_EQ(auditActivityFieldsLine(AuditActivity{{vat}, false}, Language::english), u"VAT check: valid"_qs);
    EXPECT_EQ(auditAreaLabel(u"auth"_qs, Language::english), u"Sign-in"_qs);
    // An area without a label of its own is made readable from its key: underscores become spaces
    // and each word gets a capital.
    EXPECT_EQ(auditAreaLabel(u"new_area"_qs, Language::english), u"New Area"_qs);
    // Every area the server's audit trail writes reads in the language.
    for (const char* area : {"customers", "finance", "fleet", "profile", "settings", "team", "work_orders", "workers"})
        EXPECT_NE(auditAreaLabel(QString::fromLatin1(area), Language::bulgarian), auditAreaLabel(QString::fromLatin1(area), Language::english))
            << area;
}

// Days and times of the trail are read on the Sofia clock, whatever the computer's zone: an edit at
// 23:30 UTC is already the next day's in Sofia.
TEST(AuditPresentationTest, DaysAndTimesAreTheSofiaClocks)
{
    // Sofia is two hours ahead of UTC in winter and three in summer, and the rows cover both:
    // 23:30 UTC on January 4 is 01:30 on January 5, and 21:30 UTC on July 10 is 00:30 on July 11.
    // The earlier instants fall on the evening before, at 23:30 and 22:30.
    const struct {
        const char* now;
        const char* earlier; // two hours before: the evening before in Sofia
        const char* range;
        const char* english;
        const char* bulgarian;
    } cases[] = {
        {"2027-01-04T23:30:00Z", "2027-01-04T21:30:00Z", "23:30\u201301:30", "Jan 5, 2027 01:30:00", "5.01.2027 г. 01:30:00"},
        {"2026-07-10T21:30:00Z", "2026-07-10T19:30:00Z", "22:30\u201300:30", "Jul 11, 2026 00:30:00", "11.07.2026 г. 00:30:00"},
    };
    for (const auto& c : cases) {
        const Instant now = instantAt(c.now);
        EXPECT_EQ(auditDayHeaderText(now, now, Language::english), u"Today"_qs) << c.now;
        // In UTC both instants share one date, so a reading in UTC would say Today here.
        EXPECT_EQ(auditDayHeaderText(instantAt(c.earlier), now, Language::english), u"Yesterday"_qs) << c.now;
        // Events go in newest first, while the range reads from the older time to the newer.
        const AuditActivity activity{{event("n", c.now, {}), event("o", c.earlier, {})}, true};
        EXPECT_EQ(auditActivityTimeRange(activity, Language::english), QString::fromUtf8(c.range)) << c.now;
        EXPECT_EQ(formatAuditDateTime(now, Language::english), QString::fromUtf8(c.english)) << c.now;
        EXPECT_EQ(formatAuditDateTime(now, Language::bulgarian), QString::fromUtf8(c.bulgarian)) << c.now;
    }
}

TEST(AuditPresentationTest, TechnicalDetailsListEveryChangeRaw)
{
    // Unlike the timeline's fields line, the technical view keeps bookkeeping fields such as
    // "updated_at".
    AuditEvent e = event("e1", "2026-12-17T10:00:00Z",
        {change("updated_at", "2026-12-17T09:00:00Z", "2026-12-17T10:00:00Z", 1),
            change("iban", "BG1", "BG2", 2, "raw", true), change("tags", nullptr, Json::array({"x"}), 3)});
    e.actorRoleSnapshot = u"admin"_qs;
    e.metadata = {{"reason", "import"}};
    const AuditTechnicalEntry entry = auditTechnicalDetailsEntry(e, Language::english);
    QStringList labels;
    for (const AuditTechnicalRow& row : entry.rows)
        labels << row.label;
    // Compared as one list, so a missing, added or reordered row fails. Role is the seventh, hence
    // index 6 below.
    EXPECT_EQ(labels, (QStringList{u"When"_qs, u"Actor"_qs, u"Record ID"_qs, u"Database table"_qs, u"Source"_qs,
                          u"Actor kind"_qs, u"Role"_qs}));
    EXPECT_EQ(entry.rows[6].value, u"Administrator"_qs);
    EXPECT_EQ(entry.eventId, u"e1"_qs);
    ASSERT_EQ(entry.changes.size(), 3);
    EXPECT_EQ(entry.changes[0].label, u"updated_at"_qs);
    EXPECT_EQ(entry.changes[0].value, u"2026-12-17T09:00:00Z → 2026-12-17T10:00:00Z"_qs);
    // Display mode "raw" does not expose a sensitive change: a fixed text replaces both of its
    // values.
    EXPECT_EQ(entry.changes[1].value, u"private information"_qs);
    // A JSON null is spelled out, and an array is printed over several lines, indented by two
    // spaces.
    EXPECT_EQ(entry.changes[2].value, u"null → [\n  \"x\"\n]"_qs);
    // The space after the colon belongs to the indented form; compact JSON would have none.
    EXPECT_TRUE(entry.metadata.contains(u"\"reason\": \"import\""_qs));
}

} // namespace
} // namespace quorvane
