#pragma once

// The query builder of the REST interface (/rest/v1/): table and view reads, writes, remote
// procedures. Every value is quoted by the grammar's rules where it needs quoting and
// percent-encoded on the wire; nothing a caller passes is pasted into the URL as it is.
//
//   Json rows = co_await client.from("trucks")
//                   .select("id,plate_number")
//                   .eq("company_id", companyId)
//                   .order("plate_number")
//                   .execute();

#include "core/backend/BackendHttp.h"
#include "core/runtime/Instant.h"
#include "core/runtime/Json.h"

#include <QByteArrayView>
#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace quorvane {

class BackendClient;

// A filter value in its text form: texts as they are, numbers and booleans as JSON writes them,
// instants in UTC with microseconds and a "Z", days as yyyy-MM-dd.
class RestValue {
public:
    RestValue(const QString& text) : m_text(text) {}
    RestValue(const char* text) : m_text(QString::fromUtf8(text)) {}
    RestValue(QStringView text) : m_text(text.toString()) {}
    RestValue(QLatin1String text) : m_text(text) {}
    RestValue(bool value) : m_text(value ? QStringLiteral("true") : QStringLiteral("false")) {}
    RestValue(int value) : m_text(QString::number(value)) {}
    RestValue(long value) : m_text(QString::number(value)) {}
    RestValue(long long value) : m_text(QString::number(value)) {}
    RestValue(double value);
    RestValue(const Instant& value) : m_text(value.toIsoUtc()) {}
    RestValue(const QDate& value) : m_text(value.toString(Qt::ISODate)) {}
    RestValue(const Json& value);

    const QString& text() const { return m_text; }

private:
    QString m_text;
};

// `text` with "%", "_" and "\" escaped, so that inside a like or ilike pattern it matches itself
// literally: ilike("name", "%" + likeLiteral(typed) + "%").
QString likeLiteral(const QString& text);

// One condition of a logic tree (`or=(...)`, `and=(...)`), or a nested group.
class RestCondition {
public:
    static RestCondition eq(const QString& column, const RestValue& value);
    static RestCondition neq(const QString& column, const RestValue& value);
    static RestCondition gt(const QString& column, const RestValue& value);
    static RestCondition gte(const QString& column, const RestValue& value);
    static RestCondition lt(const QString& column, const RestValue& value);
    static RestCondition lte(const QString& column, const RestValue& value);
    static RestCondition like(const QString& column, const RestValue& pattern);
    static RestCondition ilike(const QString& column, const RestValue& pattern);
    static RestCondition in(const QString& column, const QList<RestValue>& values);
    static RestCondition isNull(const QString& column);
    static RestCondition notNull(const QString& column);
    // Any one of the conditions: `or(...)`.
    static RestCondition any(const QList<RestCondition>& conditions);
    // All of the conditions: `and(...)`.
    static RestCondition all(const QList<RestCondition>& conditions);

    // The condition as the grammar writes it, before percent-encoding.
    const QString& text() const { return m_text; }

private:
    explicit RestCondition(QString text) : m_text(std::move(text)) {}
    static RestCondition compare(const QString& column, const char* op, const RestValue& value);
    QString m_text;
};

// One ordering key: RestOrder::desc().nullsLast(), RestOrder::asc().inTable("change_preview").
class RestOrder {
public:
    static RestOrder asc() { return RestOrder(true); }
    static RestOrder desc() { return RestOrder(false); }
    RestOrder nullsFirst() const { return with(true); }
    RestOrder nullsLast() const { return with(false); }
    // Orders the rows of an embedded resource instead of the top level.
    RestOrder inTable(const QString& referencedTable) const
    {
        RestOrder copy = *this;
        copy.m_referencedTable = referencedTable;
        return copy;
    }

    bool ascending() const { return m_ascending; }
    // None: the database's default (nulls last ascending, first descending).
    std::optional<bool> nullsFirstSetting() const { return m_nullsFirst; }
    const QString& referencedTable() const { return m_referencedTable; }

private:
    explicit RestOrder(bool ascending) : m_ascending(ascending) {}
    RestOrder with(bool nullsFirst) const
    {
        RestOrder copy = *this;
        copy.m_nullsFirst = nullsFirst;
        return copy;
    }
    bool m_ascending = true;
    std::optional<bool> m_nullsFirst;
    QString m_referencedTable;
};

// How an upsert treats a row whose conflict key exists: merge into it or keep it.
enum class RestResolution { mergeDuplicates, ignoreDuplicates };

enum class RestReturn { Default, Minimal, Representation };

// What came back: the decoded body (null when there is none) and the exact count when asked.
struct RestResult {
    Json data;
    std::optional<qint64> count;
    int status = 0;
};

class RestQuery {
public:
    // A query on a table or view.
    RestQuery(BackendClient* client, QString relation);
    // A call of a remote procedure with named arguments.
    static RestQuery procedure(BackendClient* client, QString name, Json arguments);

    // Column list: aliases, embeds, FK hints, JSON paths. Blanks outside quotes are dropped. On a
    // write it also asks for the written rows back.
    RestQuery& select(const QString& columns = QStringLiteral("*"));

    RestQuery& eq(const QString& column, const RestValue& value);
    RestQuery& neq(const QString& column, const RestValue& value);
    RestQuery& gt(const QString& column, const RestValue& value);
    RestQuery& gte(const QString& column, const RestValue& value);
    RestQuery& lt(const QString& column, const RestValue& value);
    RestQuery& lte(const QString& column, const RestValue& value);
    // Patterns use "%" (or "*") as wildcard; a backslash keeps "%", "_" and "\" literal.
    RestQuery& like(const QString& column, const RestValue& pattern);
    RestQuery& ilike(const QString& column, const RestValue& pattern);
    RestQuery& in(const QString& column, const QList<RestValue>& values);
    RestQuery& isNull(const QString& column);
    RestQuery& notNull(const QString& column);
    // Array or JSON containment: an array of scalars becomes an array literal, an object JSON text.
    RestQuery& contains(const QString& column, const Json& value);
    RestQuery& overlaps(const QString& column, const Json& value);
    // `column=<op>.<value>` for an operator without its own method.
    RestQuery& filter(const QString& column, const QString& op, const RestValue& value);
    // `or=(...)`: any one of the conditions. With a referenced table it applies to that embed.
    RestQuery& anyOf(const QList<RestCondition>& conditions, const QString& referencedTable = {});

    RestQuery& order(const QString& column, const RestOrder& options = RestOrder::asc());
    RestQuery& limit(qint64 count, const QString& referencedTable = {});
    RestQuery& offset(qint64 count, const QString& referencedTable = {});
    // Rows from..to inclusive, as offset and limit.
    RestQuery& range(qint64 from, qint64 to);
    // Asks for the exact number of matching rows (Content-Range).
    RestQuery& count();
    // Sends HEAD: no rows, only the headers (with count(): just the number).
    RestQuery& head();

    // Exactly one row: the answer is that object; none or several fail with PGRST116.
    RestQuery& single();
    // At most one row: the object or null; several fail with PGRST116.
    RestQuery& maybeSingle();

    RestQuery& insert(Json rows);
    // `onConflict`: the columns of the unique index to resolve on; empty: the primary key.
    RestQuery& upsert(Json rows, const QString& onConflict = {},
        RestResolution resolution = RestResolution::mergeDuplicates);
    RestQuery& update(Json values);
    RestQuery& remove();
    RestQuery& returning(RestReturn mode);

    // Sends the request; the decoded body, or null when there is none. Error answers fail with
    // BackendException.
    QCoro::Task<Json> execute() const;
    QCoro::Task<RestResult> executeResult() const;
    // Sends the request; the body as it came, for a caller that decodes a large answer itself
    // (off the event loop, through rest::decodeBody). Error answers fail as in execute().
    QCoro::Task<QByteArray> executeBody() const;
    // HEAD with an exact count: the number of matching rows.
    QCoro::Task<qint64> countRows() const;

    // The request as it goes to the chain, without the session's headers.
    BackendRequest buildRequest() const;

private:
    enum class Shape { Many, Single, MaybeSingle };

    RestQuery& addParam(const QString& key, const QString& value);
    RestQuery& addFilter(const QString& column, const QString& expression);
    QString& paramValue(const QString& key);
    bool isWrite() const;

    BackendClient* m_client = nullptr;
    QString m_path; // below /rest/v1/, unencoded
    QByteArray m_method = "GET";
    QList<std::pair<QString, QString>> m_params;
    std::optional<Json> m_body;
    bool m_procedure = false;
    bool m_selected = false;
    bool m_count = false;
    Shape m_shape = Shape::Many;
    RestReturn m_return = RestReturn::Default;
    struct Upsert {
        QString onConflict;
        RestResolution resolution;
    };
    std::optional<Upsert> m_upsert;
};

namespace rest {
// Quotes a value for a list or a logic tree where it holds a delimiter, a quote, a backslash,
// blanks at its ends, or nothing at all.
QString quoteValue(const QString& value);
// `{a,"b c"}`: a PostgreSQL array literal of the scalars of a JSON array.
QString arrayLiteral(const Json& array);
// Drops blanks outside double quotes.
QString compactSelect(const QString& columns);
// Percent-encodes a query key or value; the grammar's own punctuation stays readable.
QByteArray encodeQueryPart(const QString& text);
// Reads the total of a Content-Range header ("0-24/1234", "*/1234"); none for "*" or garbage.
std::optional<qint64> totalFromContentRange(const QByteArray& header);
// A successful answer's body as execute() decodes it: null when empty; a body that is not JSON
// fails with BackendException. Safe on any thread.
Json decodeBody(QByteArrayView body, int statusCode);
} // namespace rest

} // namespace quorvane
