/*
 * Loads the list of matters waiting for a dispatcher and derives the texts, age and possible
 * actions of its rows. The loader checks the shape of the reply and wraps each object unchanged,
 * so a row with odd or missing fields still loads and is interpreted only when an accessor reads
 * it. Descriptions and actions depend on nothing but the row's kind and state. The two writing
 * calls take an id and return no data, so rows already loaded keep their old content until the
 * list is loaded again.
 */
#include "people/data/DriverAttention.h"

#include "core/backend/BackendClient.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/JsonReader.h"
#include "core/util/SofiaTime.h"

#include <QDateTime>

#include <algorithm>

namespace quorvane {

// Each accessor reads the stored JSON anew, so code that compares a value several times should
// keep it in a local, as attentionRowActions does with the kind.
QString DriverAttentionRow::id() const { return JsonReader(data).textOr("id"); }
QString DriverAttentionRow::kind() const { return JsonReader(data).textOr("kind"); }
QString DriverAttentionRow::state() const { return JsonReader(data).textOr("state"); }
QString DriverAttentionRow::tripId() const { return JsonReader(data).textOr("trip_id"); }
QString DriverAttentionRow::workerName() const { return JsonReader(data).textOr("worker_name"); }
QString DriverAttentionRow::note() const { return JsonReader(data).textOr("note"); }

QString DriverAttentionRow::tripNumber() const
{
    return JsonReader(data).textOr("trip_number", QString(), JsonReader::TextOf::anyValue);
}

std::optional<Instant> DriverAttentionRow::occurredAt() const
{
    return JsonReader(data).instant("occurred_at");
}

// One element that is not an object fails the whole list; no partial list is returned. An empty
// array gives an empty list.
QList<DriverAttentionRow> driverAttentionRowsFrom(const Json& reply)
{
    if (!reply.is_array())
        throw FormatError(QStringLiteral("Unexpected driver attention response"));
    QList<DriverAttentionRow> rows;
    rows.reserve(qsizetype(reply.size()));
    for (const Json& element : reply) {
        if (!element.is_object())
            throw FormatError(QStringLiteral("Unexpected driver attention row"));
        // The element is copied into the row, which therefore does not depend on the reply staying
        // alive.
        rows.append(DriverAttentionRow{element});
    }
    return rows;
}

// Where a kind has two texts, one state is tested by name and any other state takes the second
// text: "document" with "retake" waits for a scan, with anything else it awaits approval. The
// kinds "unlock", "problem" and "sync" ignore the state. An unlisted kind gets
// kDriverStatusUnavailable.
TextPair attentionRowDescription(const QString& kind, const QString& state)
{
    if (kind == u"acknowledgement")
        return state == u"fetched"
            ? TextPair{"Route fetched · acknowledgement pending", "Маршрутът е получен · чака потвърждение"}
            : TextPair{"Waiting for route acknowledgement", "Изчаква се потвърждение на маршрута"};
    if (kind == u"unlock")
        return {"Stop unlock requested", "Поискано отключване на спирка"};
    if (kind == u"document")
        return state == u"retake" ? TextPair{"Waiting for a new scan", "Очаква ново сканиране"}
                                  : TextPair{"Document submitted · awaiting approval", "Документът е изпратен · очаква одобрение"};
    if (kind == u"problem")
        return {"Driver reported a problem", "Шофьорът съобщи за проблем"};
    if (kind == u"sync")
        return {"Driver sync is stale", "Синхронът с шофьора е остарял"};
    if (kind == u"finance")
        return state == u"failed"
            ? TextPair{"Finance update needs a retry. The approved document is retained.",
                  "Финансовото обновяване изисква повторение. Одобреният документ е запазен."}
            : TextPair{"Approved document · finance update pending", "Одобрен документ · чака финансово обновяване"};
    return kDriverStatusUnavailable;
}

// Here the state is read as the sort of problem. An empty or unlisted one becomes "Other problem",
// so a new value still gets a label.
TextPair problemKindLabel(const QString& state)
{
    if (state == u"waiting")
        return {"Waiting / delay", "Чакане / закъснение"};
    if (state == u"closed_site")
        return {"Site closed", "Затворен обект"};
    if (state == u"refused_cargo")
        return {"Cargo refused", "Отказан товар"};
    if (state == u"breakdown")
        return {"Vehicle breakdown", "Повреда на автомобила"};
    if (state == u"paperwork")
        return {"Paperwork unavailable", "Липсващи документи"};
    return {"Other problem", "Друг проблем"};
}

qint64 attentionAgeMinutes(Instant occurredAt, Instant now)
{
    constexpr qint64 kMaxMinutes = 999999;
    const qint64 micros = now.toUtc().microsSinceEpoch() - occurredAt.toUtc().microsSinceEpoch();
    // Integer division drops the started minute: 119 s is 119000000 / 60000000 = 1.
    const qint64 minutes = micros / (qint64(60) * 1000000);
    // A time ten minutes ahead of `now` gives -10 and is raised to 0, so the age is never
    // negative.
    return std::clamp<qint64>(minutes, 0, kMaxMinutes);
}

// A finance row that has not failed gets no action, and an unlisted kind leaves all three flags
// false.
AttentionRowActions attentionRowActions(const DriverAttentionRow& row)
{
    const QString kind = row.kind();
    AttentionRowActions actions;
    actions.recordResolution = kind == u"problem";
    actions.retryFinance = kind == u"finance" && row.state() == u"failed";
    actions.showsNote = kind == u"problem" || kind == u"unlock" || kind == u"document";
    return actions;
}

QString driverAppDateTime(Instant instant, Language language, bool withSeconds)
{
    const QDateTime local = utcToSofiaWallTime(instant).toDateTime();
    // Both patterns are fixed, so the system locale has no say. The 5th of March 2026 is
    // "3/5/2026" in English, without padding, and "5.03.2026 г." otherwise, with a two-digit
    // month.
    const QString date = language == Language::english ? local.toString(QStringLiteral("M/d/yyyy"))
                                                       : local.toString(QStringLiteral("d.MM.yyyy")) + QStringLiteral(" г.");
    return date + u' ' + local.toString(withSeconds ? QStringLiteral("HH:mm:ss") : QStringLiteral("HH:mm"));
}

std::optional<QString> acceptedReason(const QString& typed)
{
    const QString trimmed = typed.trimmed();
    // Counted after trimming, but spaces inside the text count: "a b c" has five characters and
    // passes, "  abc  " has three and does not.
    if (trimmed.size() < 5)
        return std::nullopt;
    return trimmed;
}

QCoro::Task<QList<DriverAttentionRow>> loadDriverAttention(BackendClient& client)
{
    auto query = client.rpc(QStringLiteral("get_driver_attention"));
    const Json reply = co_await query.execute();
    co_return driverAttentionRowsFrom(reply);
}

// The resolution is sent as given. Trimming and the minimum length belong to acceptedReason, which
// is not called here.
QCoro::Task<void> resolveDriverProblem(BackendClient& client, QString id, QString resolution)
{
    auto query = client.rpc(QStringLiteral("resolve_driver_problem"),
        Json{{"p_id", id.toStdString()}, {"p_resolution", resolution.toStdString()}});
    co_await query.execute();
}

// The state of the row is not tested here; retryFinance in attentionRowActions tells when a retry
// applies.
QCoro::Task<void> retryDriverFinanceFollowup(BackendClient& client, QString id)
{
    auto query = client.rpc(QStringLiteral("retry_driver_finance_followup"), Json{{"p_id", id.toStdString()}});
    co_await query.execute();
}

} // namespace quorvane
