/*
 * Writes a table's sort and column filters as text and reads them back. A sort is a single text;
 * filters become one text per column, and the JSON list functions can pack such a list into one
 * string. Reading goes the other way: unpack the list, then decode its texts. Input that can't be
 * read gives no value or is skipped, so callers get no exception for bad stored text.
 */
#include "core/util/TableSettingsCodec.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace quorvane {

QString encodeTableSort(const TableSort& sort)
{
    return sort.column + (sort.ascending ? u":asc"_qs : u":desc"_qs);
}

std::optional<TableSort> decodeTableSort(const QString& stored)
{
    if (stored.isEmpty())
        return std::nullopt;
    if (stored.startsWith(u'{')) {
        const QJsonObject object = QJsonDocument::fromJson(stored.toUtf8()).object();
        // Malformed JSON parses to an empty object, so it also ends here with no result.
        if (!object.value(u"column").isString())
            return std::nullopt;
        // A missing or non-boolean direction counts as ascending.
        return TableSort{object.value(u"column").toString(), object.value(u"ascending").toBool(true)};
    }
    const QStringList parts = stored.split(u':');
    if (parts.size() != 2)
        return std::nullopt;
    return TableSort{parts[0], parts[1].compare(u"asc", Qt::CaseInsensitive) == 0};
}

namespace {

QString escapeFilterValue(const QString& value)
{
    QString escaped = value;
    // Backslashes must be doubled first; otherwise the ones added before "|" would be doubled too.
    // The value a|b\c is written as a\|b\\c.
    escaped.replace(u'\\', u"\\\\"_qs);
    escaped.replace(u'|', u"\\|"_qs);
    return escaped;
}

// Values joined with "|"; a backslash takes the next character as it is.
QStringList splitFilterValues(const QString& joined)
{
    // Without a backslash nothing is escaped, so a plain split gives the same values as the loop
    // below.
    if (!joined.contains(u'\\'))
        return joined.split(u'|');
    QStringList values;
    QString current;
    for (qsizetype i = 0; i < joined.size(); ++i) {
        const QChar c = joined[i];
        // A backslash at the very end has nothing to escape and is kept as an ordinary character.
        if (c == u'\\' && i + 1 < joined.size()) {
            current.append(joined[++i]);
        } else if (c == u'|') {
            values.append(current);
            current.clear();
        } else {
            current.append(c);
        }
    }
    values.append(current);
    return values;
}

} // namespace

QStringList encodeTableFilters(const TableColumnFilterList& filters)
{
    QStringList texts;
    for (const auto& [column, values] : filters) {
        QStringList sorted;
        for (const QString& value : values)
            sorted.append(escapeFilterValue(value));
        // A set has no dependable order; sorting makes the same selection give the same text each
        // time.
        std::sort(sorted.begin(), sorted.end());
        texts.append(column + u':' + sorted.join(u'|'));
    }
    return texts;
}

TableColumnFilterList decodeTableFilters(const QStringList& texts)
{
    TableColumnFilterList filters;
    for (const QString& text : texts) {
        const qsizetype colon = text.indexOf(u':');
        if (colon < 0)
            continue;
        const QString column = text.left(colon);
        const QStringList parts = splitFilterValues(text.mid(colon + 1));
        QSet<QString> values(parts.cbegin(), parts.cend());
        // Replacing in place keeps the column's first position: "a:1", "b:2", "a:3" gives a with
        // 3, then b with 2.
        const auto same = std::find_if(filters.begin(), filters.end(), [&](const auto& entry) { return entry.first == column; });
        if (same != filters.end())
            same->second = std::move(values);
        else
            filters.append({column, std::move(values)});
    }
    return filters;
}

std::optional<QStringList> decodeTableSettingsTextList(const QString& stored)
{
    const QJsonDocument document = QJsonDocument::fromJson(stored.toUtf8());
    if (!document.isArray())
        return std::nullopt;
    QStringList texts;
    // An element that is not a string becomes an empty text rather than failing the list;
    // decodeTableFilters then skips it for having no colon.
    for (const QJsonValue& value : document.array())
        texts.append(value.toString());
    return texts;
}

QString encodeTableSettingsTextList(const QStringList& texts)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(texts)).toJson(QJsonDocument::Compact));
}

} // namespace quorvane
