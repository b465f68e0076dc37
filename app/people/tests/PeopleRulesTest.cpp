// The workers feature's rules without a backend: search, document expiry bounds and rows, content
// types, the people hub's replies and the controller's refusal of a blank name.

#include "people/api/WorkerDocument.h"
#include "people/api/PeopleHubLoaders.h"
#include "people/logic/WorkerSearch.h"
#include "people/logic/WorkerViewRules.h"

#include "core/models/RecordJson.h"
#include "core/runtime/AppErrors.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

// Calls the worker rules, the document reader and the hub's reply readers directly with small
// in-memory inputs and compares what comes back. Workers are built field by field by worker(),
// while documents are made as JSON rows and read through records::fromJson, so the expiry and
// grouping tests also depend on the reader. Rules that depend on the date take today as an
// argument, which keeps the boundaries fixed whenever the tests run.
Worker worker(const char* id, const char* name, bool active, std::optional<QString> job = {},
    std::optional<QString> email = {}, std::optional<QString> phone = {})
{
    Worker w;
    w.id = QString::fromLatin1(id);
    w.name = QString::fromUtf8(name);
    w.isActive = active;
    w.jobTitle = job;
    w.email = email;
    w.phone = phone;
    return w;
}

QStringList ids(const QList<Worker>& workers)
{
    QStringList out;
    for (const Worker& w : workers)
        out << w.id;
    return out;
}

TEST(WorkerSearchTest, MatchesEveryFieldAndTheActivityWord)
{
    const QList<Worker> workers{
        worker("a1b2", "Ivan Petrov", true, u"Driver"_qs, u"ivan@example.com"_qs, u"+359 888 111"_qs),
        worker("c3d4", "Мария", false, std::nullopt, std::nullopt, u"0899 222"_qs),
        worker("e5f6", "Georgi", true, u"Dispatcher"_qs),
    };
    // Blank queries return everyone, and the others are trimmed and matched without regard to
    // case, in Cyrillic too. A match may fall inside a field, as d4 does in the id c3d4. For the
    // same reason active also finds the inactive Мария: the word inactive contains it.
    const struct {
        const char* query;
        QStringList expected;
    } cases[] = {
        {"", {u"a1b2"_qs, u"c3d4"_qs, u"e5f6"_qs}},
        {"   ", {u"a1b2"_qs, u"c3d4"_qs, u"e5f6"_qs}},
        {"  IVAN ", {u"a1b2"_qs}},
        {"мария", {u"c3d4"_qs}},
        {"driver", {u"a1b2"_qs}},
        {"example.COM", {u"a1b2"_qs}},
        {"0899", {u"c3d4"_qs}},
        {"d4", {u"c3d4"_qs}},
        {"active", {u"a1b2"_qs, u"c3d4"_qs, u"e5f6"_qs}},
        {"inactive", {u"c3d4"_qs}},
        {"nobody", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ids(filterWorkersBySearch(workers, QString::fromUtf8(c.query))), c.expected) << c.query;
}

WorkerDocument documentExpiring(std::optional<QString> expiry)
{
    Json row{{"id", "d1"}, {"worker_id", "w1"}, {"type", "drivingLicense"}, {"file_url", "storage://x/y"},
        {"file_name", "a.pdf"}, {"uploaded_at", "2026-12-01T10:00:00Z"}};
    // No expiry is written as a JSON null with the key present, not as a missing key.
    row["expiry_date"] = expiry ? Json(expiry->toStdString()) : Json();
    return records::fromJson<WorkerDocument>(row);
}

TEST(WorkerDocumentTest, ExpiryBounds)
{
    const QDate today(2026, 12, 17);
    // Days count from today to the expiry date: below 0 is expired, 0 to 30 is soon, and 31 is
    // neither. A document expiring on 17 December is therefore still good that day. Without a date
    // there is no count and both flags are false.
    const struct {
        const char* expiry;
        std::optional<qint64> days;
        bool expired;
        bool soon;
    } cases[] = {
        {nullptr, std::nullopt, false, false},
        {"2026-12-16T00:00:00Z", -1, true, false},
        {"2026-12-17T00:00:00Z", 0, false, true},
        {"2026-12-17T23:30:00Z", 0, false, true}, // its own date, no zone conversion
        {"2027-01-16T00:00:00Z", 30, false, true},
        {"2027-01-17T00:00:00Z", 31, false, false},
        {"2026-12-17T00:00:00", 0, false, true}, // a zone-less text keeps its wall date
    };
    for (const auto& c : cases) {
        const WorkerDocument d = documentExpiring(c.expiry ? std::optional(QString::fromLatin1(c.expiry)) : std::nullopt);
        EXPECT_EQ(daysUntilExpiry(d, today), c.days) << (c.expiry ? c.expiry : "none");
        EXPECT_EQ(isExpired(d, today), c.expired) << (c.expiry ? c.expiry : "none");
        EXPECT_EQ(isExpiringSoon(d, today), c.soon) << (c.expiry ? c.expiry : "none");
    }
}

TEST(WorkerDocumentTest, RowsReadStrictlyAndTypesFallBackToCustom)
{
    const Json row{{"id", "d1"}, {"worker_id", "w1"}, {"type", "passport"}, {"custom_type_name", "ADR"},
        {"file_url", "storage://worker-documents/c/w1/x.pdf"}, {"file_name", "x.pdf"},
        {"uploaded_at", "2026-12-01 10:00:00.123456+00:00"}, {"expiry_date", nullptr}};
    const WorkerDocument d = records::fromJson<WorkerDocument>(row);
    EXPECT_EQ(d.type, WorkerDocumentType::custom);
    EXPECT_EQ(d.customTypeName, u"ADR"_qs);
    EXPECT_FALSE(d.expiryDate);
    // Writing normalises the row: the unknown type passport is replaced by custom, and the time,
    // given with a space and +00:00, takes the T and Z form with its microseconds kept. Reading
    // the result back must give an equal document.
    const Json json = records::toJson(d);
    EXPECT_EQ(json["type"], "custom");
    EXPECT_EQ(json["uploaded_at"], "2026-12-01T10:00:00.123456Z");
    EXPECT_TRUE(json["expiry_date"].is_null());
    EXPECT_EQ(records::fromJson<WorkerDocument>(json), d);
    for (const char* key : {"id", "worker_id", "file_url", "file_name", "uploaded_at"}) {
        Json broken = row;
        broken.erase(key);
        EXPECT_THROW(records::fromJson<WorkerDocument>(broken), FormatError) << key;
        broken[key] = 5;
        EXPECT_THROW(records::fromJson<WorkerDocument>(broken), FormatError) << key;
    }
}

// The failure of each required column names the record and the column; the type, the custom name
// and the expiry never fail the row.
TEST(WorkerDocumentTest, EachColumnOfAnotherKindFailsNamingItOrReadsAsItsDefault)
{
    const Json row{{"id", "d1"}, {"worker_id", "w1"}, {"type", "passport"}, {"file_url", "storage://x/y"},
        {"file_name", "x.pdf"}, {"uploaded_at", "2026-12-01T10:00:00Z"}};
    // The base row has neither custom_type_name nor expiry_date, so for those two the assignment
    // adds the key; for the rest it replaces the value in the copy.
    const auto with = [&row](const char* key, Json value) {
        Json out = row;
        out[key] = std::move(value);
        return out;
    };
    const struct {
        Json row;
        const char* failure;
    } cases[] = {
        {with("type", 5), "read"},
        {with("custom_type_name", Json::array()), "read"},
        {with("expiry_date", "soon"), "read"},
        {with("expiry_date", 5), "read"},
        {with("id", nullptr), "WorkerDocument: id: is null"},
        {with("worker_id", 5), "WorkerDocument: worker_id: expected a text, found number"},
        {with("file_url", Json::object()), "WorkerDocument: file_url: expected a text, found object"},
        {with("uploaded_at", "soon"), "WorkerDocument: uploaded_at: not an ISO-8601 date-time: \"soon\""},
        {with("uploaded_at", nullptr), "WorkerDocument: uploaded_at: is null"},
        {Json::array(), "WorkerDocument: expected an object, found array"},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.row.dump());
        // A row marked read has to parse, the others have to fail with exactly the given message.
        // A row that parses by mistake fails the comparison with read, and one that throws by
        // mistake fails it in the catch, so neither passes unnoticed.
        try {
            const WorkerDocument d = records::fromJson<WorkerDocument>(item.row);
            EXPECT_STREQ(item.failure, "read");
            EXPECT_EQ(d.expiryDate, std::nullopt);
            EXPECT_EQ(d.customTypeName, std::nullopt);
        } catch (const FormatError& error) {
            EXPECT_EQ(error.message().toStdString(), item.failure);
        }
    }
}

TEST(WorkerDocumentTest, ContentTypes)
{
    // Case does not matter, as JPG shows; an extension outside the known list, webp and the empty
    // one included, gets the generic binary type.
    const struct {
        const char* extension;
        const char* type;
    } cases[] = {{"pdf", "application/pdf"}, {"JPG", "image/jpeg"}, {"jpeg", "image/jpeg"}, {"png", "image/png"},
        {"gif", "image/gif"}, {"doc", "application/msword"},
        {"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"}, {"txt", "text/plain"},
        {"webp", "application/octet-stream"}, {"bin", "application/octet-stream"}, {"", "application/octet-stream"}};
    for (const auto& c : cases)
        EXPECT_EQ(workerDocumentMimeType(QString::fromLatin1(c.extension)), QString::fromLatin1(c.type)) << c.extension;
}

TEST(PeopleHubTest, RepliesKeepPositiveCountsInOrder)
{
    // A reply that is not a list is tolerated, but inside a list a non-object entry or a count
    // given as text throws, as the last two checks show.
    EXPECT_TRUE(topWorkersFromReply(Json{{"a", 1}}).isEmpty()) << "no list reads as empty";
    // 2.9 is cut to 2, not rounded, and a missing name reads as Unknown; the counts of 0 and null
    // drop their entries, so two of four remain.
    const Json reply = Json::array({Json{{"worker_name", "Ivan"}, {"assigned_count", 7}},
        Json{{"assigned_count", 2.9}}, Json{{"worker_name", "Zero"}, {"assigned_count", 0}},
        Json{{"worker_name", "None"}, {"assigned_count", nullptr}}});
    const QList<TopWorkerCount> expected{{u"Ivan"_qs, 7}, {u"Unknown"_qs, 2}};
    EXPECT_EQ(topWorkersFromReply(reply), expected);
    const QList<TopCustomerCount> customers{{u"Acme"_qs, 3}};
    EXPECT_EQ(topCustomersFromReply(Json::array({Json{{"customer_name", "Acme"}, {"work_order_count", 3}}})), customers);
    EXPECT_THROW(topWorkersFromReply(Json::array({5})), FormatError);
    EXPECT_THROW(topCustomersFromReply(Json::array({Json{{"customer_name", "A"}, {"work_order_count", "3"}}})), FormatError);
}

TEST(WorkerViewRulesTest, InitialsAndAvatarHue)
{
    // The first letters of the first and last words, in upper case: Anna Maria Petrova gives AP,
    // skipping the middle one. Extra spaces don't count as words, and a name without any word
    // gives a question mark.
    const std::pair<const char*, const char*> cases[] = {{"", "?"}, {"   ", "?"}, {"anna", "A"},
        {"Anna Maria Petrova", "AP"}, {"  ivan   petrov  ", "IP"}, {"Иван Петров", "ИП"}, {"émile", "É"}};
    for (const auto& [name, initials] : cases)
        EXPECT_EQ(workerInitials(QString::fromUtf8(name)), QString::fromUtf8(initials)) << name;
    for (const char* name : {"", "Anna", "Иван Петров", "A very long name of a worker"}) {
        const int hue = workerAvatarHue(QString::fromUtf8(name));
        EXPECT_GE(hue, 0);
        EXPECT_LT(hue, 360);
        EXPECT_EQ(hue, workerAvatarHue(QString::fromUtf8(name))) << "stable";
    }
    // The repeated call in the loop would also agree for a hash seeded once per process; only a
    // fixed number catches a hue that changes between runs.
    EXPECT_EQ(workerAvatarHue(u"Anna"_qs), 227) << "FNV-1a, the same on every run";
    EXPECT_NE(workerAvatarHue(u"Anna"_qs), workerAvatarHue(u"Ivan"_qs));
}

TEST(WorkerViewRulesTest, FormChecks)
{
    // No message becomes an empty text, so an empty expectation means that the value is accepted.
    const auto en = [](const std::optional<TextPair>& message) { return message ? std::string(message->en) : std::string(); };
    // A name of blanks is refused by the add and the edit form alike.
    EXPECT_EQ(en(workerNameError(u""_qs)), "Please enter a name");
    EXPECT_EQ(en(workerNameError(u"   "_qs)), "Please enter a name");
    EXPECT_EQ(en(workerNameError(u" Ivan "_qs)), "");
    // Only digits are counted: +359 (88) 123-4567 has 12 and passes, 12-34-56 has 6 and fails. The
    // limits 7 and 15 are themselves accepted, and a blank phone passes because the field is
    // optional.
    const std::pair<const char*, const char*> phones[] = {{"", ""}, {"   ", ""}, {"+359 (88) 123-4567", ""},
        {"12-34-56", "Phone number must be 7-15 digits"}, {"1234567", ""}, {"123456789012345", ""},
        {"1234567890123456", "Phone number must be 7-15 digits"}};
    for (const auto& [text, message] : phones)
        EXPECT_EQ(en(workerPhoneError(QString::fromUtf8(text))), message) << text;
    // Unlike the name, an email is not trimmed before the check: one leading space refuses it,
    // though a text of blanks alone counts as not given. The part after the last dot needs more
    // than one letter.
    const std::pair<const char*, const char*> emails[] = {{"", ""}, {"   ", ""}, {"ivan.petrov-x@mail.example", ""},
        {"ivan@mail.e", "Please enter a valid email address"}, {" ivan@mail.example", "Please enter a valid email address"},
        {"ivan@mail", "Please enter a valid email address"}, {"iv_an@sub.mail.example", ""}};
    for (const auto& [text, message] : emails)
        EXPECT_EQ(en(workerEmailError(QString::fromUtf8(text))), message) << text;
}

TEST(WorkerViewRulesTest, InputFiltersAndRateTexts)
{
    // The filter judges text still being typed, so it is looser than workerPhoneError: 20 digits
    // pass here and 21 don't, while the form check refuses more than 15.
    const std::pair<const char*, bool> phoneInputs[] = {{"", true}, {"+359 (88) 12-34", true}, {"12a", false},
        {"12345678901234567890", true}, {"123456789012345678901", false}};
    for (const auto& [text, accepted] : phoneInputs)
        EXPECT_EQ(acceptsWorkerPhoneInput(QString::fromUtf8(text)), accepted) << text;
    // 1. has to pass or no decimals could be typed after it. Comma and point both work, at most
    // four decimals fit, and a digit must come first, so .5 is refused.
    const std::pair<const char*, bool> rateInputs[] = {{"", true}, {"1", true}, {"1,5", true}, {"1.", true},
        {"0.1234", true}, {"0.12345", false}, {"-1", false}, {"1.2.3", false}, {".5", false}, {"1e3", false}};
    for (const auto& [text, accepted] : rateInputs)
        EXPECT_EQ(acceptsWorkerRateInput(QString::fromUtf8(text)), accepted) << text;
    EXPECT_EQ(workerRateFieldText(12.0), u"12.00"_qs);
    EXPECT_EQ(workerRateFieldText(0.5), u"0.50"_qs);
    EXPECT_EQ(workerRateFieldText(0.0), QString()) << "a stored 0 shows empty";
    EXPECT_EQ(workerRateFieldText(std::nullopt), QString());
    EXPECT_EQ(workerRateText(12.5, WorkerRateKind::perKm, Language::english), u"€12.50/km"_qs);
    EXPECT_EQ(workerRateText(12.5, WorkerRateKind::perKm, Language::bulgarian), u"€12.50/км"_qs);
    EXPECT_EQ(workerRateText(1234.5, WorkerRateKind::perDropoff, Language::english), u"€1234.50/dropoff"_qs);
    EXPECT_EQ(workerRateText(std::nullopt, WorkerRateKind::perDay, Language::bulgarian), u"Не е зададено"_qs);
    EXPECT_EQ(workerRateLabel(WorkerRateKind::perDropoff).english(), u"Per Dropoff Rate"_qs);
}

TEST(WorkerViewRulesTest, NarrowGroupsByInitial)
{
    // The empty name goes under # and 7Up under its digit. Алекс starts with the Cyrillic А,
    // U+0410, which looks like the Latin A but forms its own group after B.
    const QList<Worker> workers{worker("1", "bob", true), worker("2", "", true), worker("3", "Алекс", true),
        worker("4", "Anna", false), worker("5", "7Up", true), worker("6", "Boris", true)};
    const QList<WorkerInitialGroup> groups = groupWorkersByInitial(workers);
    QStringList keys;
    for (const WorkerInitialGroup& g : groups)
        keys << g.key;
    EXPECT_EQ(keys, (QStringList{u"#"_qs, u"7"_qs, u"A"_qs, u"B"_qs, u"А"_qs})) << "character codes: Latin before Cyrillic";
    // By raw character codes Boris would come before bob, as capitals sort first; lower-cased, bob
    // precedes boris.
    EXPECT_EQ(ids(groups[3].workers), (QStringList{u"1"_qs, u"6"_qs})) << "sorted by lower-cased name";
}

TEST(WorkerViewRulesTest, DocumentGroupsOrderAndSummary)
{
    const QDate today(2026, 12, 17);
    const auto doc = [](const char* id, const char* type, std::optional<const char*> expiry) {
        Json row{{"id", id}, {"worker_id", "w1"}, {"type", type}, {"file_url", "storage://x/y"},
            {"file_name", "a.pdf"}, {"uploaded_at", "2026-12-01T10:00:00Z"}};
        row["expiry_date"] = expiry ? Json(*expiry) : Json();
        return records::fromJson<WorkerDocument>(row);
    };
    // With today at 17 December 2026, one document is past its date, one has three days left and
    // the remaining four are valid, two of them without a date. Neither the types nor the dates
    // arrive in the order expected of the groups.
    const QList<WorkerDocument> documents{doc("valid-late", "drivingLicense", "2028-01-01T00:00:00Z"),
        doc("undated", "drivingLicense", std::nullopt), doc("valid-early", "drivingLicense", "2027-06-01T00:00:00Z"),
        doc("expired", "drivingLicense", "2026-12-01T00:00:00Z"), doc("soon", "custom", "2026-12-20T00:00:00Z"),
        doc("permit", "workPermit", std::nullopt)};
    const WorkerDocumentSummary summary = summarizeWorkerDocuments(documents, today);
    EXPECT_EQ(summary.expired, 1);
    EXPECT_EQ(summary.expiringSoon, 1);
    EXPECT_EQ(summary.valid, 4) << "undated counts as valid";
    const QList<WorkerDocumentGroup> groups = groupWorkerDocuments(documents, today);
    ASSERT_EQ(groups.size(), 3);
    EXPECT_EQ(groups[0].type, WorkerDocumentType::drivingLicense);
    EXPECT_EQ(groups[1].type, WorkerDocumentType::workPermit);
    EXPECT_EQ(groups[2].type, WorkerDocumentType::custom);
    QStringList order;
    for (const WorkerDocument& d : groups[0].documents)
        order << d.id;
    // Earliest expiry first, which puts the expired document on top, and no date goes last.
    EXPECT_EQ(order, (QStringList{u"expired"_qs, u"valid-early"_qs, u"valid-late"_qs, u"undated"_qs}));
    // A copy, so naming it leaves the group as it was. Without a custom name the title is the
    // translated type; once ADR is set, it is shown as written even in Bulgarian.
    WorkerDocument named = groups[2].documents[0];
    EXPECT_EQ(workerDocumentTitle(named, Language::english), u"Custom Document"_qs);
    EXPECT_EQ(workerDocumentTitle(named, Language::bulgarian), u"Друг документ"_qs);
    named.customTypeName = u"ADR"_qs;
    EXPECT_EQ(workerDocumentTitle(named, Language::bulgarian), u"ADR"_qs);
    EXPECT_EQ(workerDocumentTitle(groups[1].documents[0], Language::english), u"Work Permit"_qs);
    EXPECT_EQ(workerDocumentTitle(groups[0].documents[0], Language::bulgarian), u"Шофьорска книжка"_qs);
}

} // namespace
} // namespace quorvane
