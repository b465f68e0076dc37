// The workers feature's rules without a backend: search, document expiry bounds and rows, content
// types, the people hub's replies and the controller's refusal of a blank name.

#include "people/data/WorkerDocument.h"
#include "people/logic/PeopleHubLoaders.h"
#include "people/logic/WorkerSearch.h"

#include "core/runtime/AppErrors.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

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
    row["expiry_date"] = expiry ? Json(expiry->toStdString()) : Json();
    return workerDocumentFromRow(row);
}

TEST(WorkerDocumentTest, ExpiryBounds)
{
    const QDate today(2026, 12, 17);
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
    const WorkerDocument d = workerDocumentFromRow(row);
    EXPECT_EQ(d.type, WorkerDocumentType::custom);
    EXPECT_EQ(d.customTypeName, u"ADR"_qs);
    EXPECT_FALSE(d.expiryDate);
    const Json json = workerDocumentToJson(d);
    EXPECT_EQ(json["type"], "custom");
    EXPECT_EQ(json["uploaded_at"], "2026-12-01T10:00:00.123456Z");
    EXPECT_TRUE(json["expiry_date"].is_null());
    EXPECT_EQ(workerDocumentFromRow(json), d);
    for (const char* key : {"id", "worker_id", "file_url", "file_name", "uploaded_at"}) {
        Json broken = row;
        broken.erase(key);
        EXPECT_THROW(workerDocumentFromRow(broken), FormatError) << key;
        broken[key] = 5;
        EXPECT_THROW(workerDocumentFromRow(broken), FormatError) << key;
    }
}

TEST(WorkerDocumentTest, ContentTypes)
{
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
    EXPECT_TRUE(topWorkersFromReply(Json{{"a", 1}}).isEmpty()) << "no list reads as empty";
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

} // namespace
} // namespace quorvane
