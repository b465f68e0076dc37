/*
 * Reads Baumit load rows from two sources, a pasted delimited table and the JSON reply of a model
 * that read a screenshot. Both are turned into maps from field name to cell text and pass through
 * baumitSourceRowFromMap, so they give the same kind of row. A broken structure stops the whole
 * reading with a FormatError, whereas bad cell values are kept as text and reported later by
 * problems(). Dates and plants are parsed from that text on each request, so an edited row is
 * judged by its current content.
 */
#include "tariffs/logic/BaumitSourceRows.h"

#include "core/runtime/AppErrors.h"
#include "tariffs/logic/PastedTable.h"
#include "tariffs/logic/PlaceNames.h"
#include "tariffs/logic/TableScreenshots.h"

#include <QRegularExpression>

#include <cmath>

namespace quorvane {

namespace {

// The code is the error's whole text. Marked noreturn, so the callers can use it as a guard and go
// on without a return.
[[noreturn]] void failBaumitRows(const char* code)
{
    throw FormatError(QString::fromLatin1(code));
}

// The same list drives the response schema and the reading of the reply, so a field added here is
// both asked for and read. It must also be copied in baumitSourceRowFromMap to reach the row.
const QStringList& baumitRowFields()
{
    static const QStringList fields{QStringLiteral("loadingDate"), QStringLiteral("transportGroup"),
        QStringLiteral("client"), QStringLiteral("plant"), QStringLiteral("city"), QStringLiteral("truckPlate"),
        QStringLiteral("driverName"), QStringLiteral("driverPhone")};
    return fields;
}

// The columns of a table without a header row.
const QStringList& baumitFixedColumns()
{
    // Cells are assigned by position, so the order is the format itself. The columns that the row
    // has no field for, such as "id" and "comment", hold the places of the others.
    static const QStringList columns{QStringLiteral("id"), QStringLiteral("loadingDate"), QStringLiteral("vehicle"),
        QStringLiteral("transportType"), QStringLiteral("transportGroup"), QStringLiteral("transportCompany"),
        QStringLiteral("client"), QStringLiteral("plant"), QStringLiteral("city"), QStringLiteral("comment"),
        QStringLiteral("truckPlate"), QStringLiteral("driverName"), QStringLiteral("driverPhone")};
    return columns;
}

QString baumitCellValue(const QString& raw)
{
    const QString text = raw.trimmed();
    const QString lower = text.toLower();
    // These placeholders for "nothing" become empty, so that problems() sees a lacking value and
    // not a client called "null".
    if (lower == u"none" || lower == u"null" || lower == u"-")
        return {};
    return text;
}

} // namespace

std::optional<BaumitPlant> parseBaumitPlant(const QString& text)
{
    // Only the full names match once the text is simplified and upper-cased; a name with anything
    // added gives no plant instead of a guess.
    const QString plant = simplifyPlaceText(text).toUpper();
    if (plant == QStringLiteral("ЯМБОЛ") || plant == u"YAMBOL")
        return BaumitPlant::yambol;
    if (plant == QStringLiteral("ЕЛИН ПЕЛИН") || plant == u"ELIN PELIN")
        return BaumitPlant::elinPelin;
    return std::nullopt;
}

std::optional<QDate> parseBaumitLoadingDate(const QString& text)
{
    static const QRegularExpression iso(QStringLiteral("^([0-9]{4})-([0-9]{1,2})-([0-9]{1,2})$"));
    // The day comes first, so 5.3.2025 and 05/03/2025 are both 5 March. Two-digit years don't
    // match either pattern.
    static const QRegularExpression dotted(QStringLiteral("^([0-9]{1,2})[./]([0-9]{1,2})[./]([0-9]{4})$"));
    const QString trimmed = text.trimmed();
    int year = 0;
    int month = 0;
    int day = 0;
    if (const QRegularExpressionMatch m = iso.match(trimmed); m.hasMatch()) {
        year = m.captured(1).toInt();
        month = m.captured(2).toInt();
        day = m.captured(3).toInt();
    } else if (const QRegularExpressionMatch d = dotted.match(trimmed); d.hasMatch()) {
        day = d.captured(1).toInt();
        month = d.captured(2).toInt();
        year = d.captured(3).toInt();
    } else {
        return std::nullopt;
    }
    // The patterns check digits only; this refuses days such as 2025-02-30 and years outside 2000
    // to 2100.
    if (year < 2000 || year > 2100 || !QDate::isValid(year, month, day))
        return std::nullopt;
    return QDate(year, month, day);
}

std::optional<BaumitPlant> BaumitSourceRow::plantValue() const
{
    return parseBaumitPlant(plant);
}

std::optional<QDate> BaumitSourceRow::loadingDateValue() const
{
    return parseBaumitLoadingDate(loadingDate);
}

// Lists the fields in a fixed order, and an empty list means the row can be used. Truck plate,
// driver name and phone may be absent, so they aren't tested.
QList<BaumitSourceField> BaumitSourceRow::problems() const
{
    QList<BaumitSourceField> found;
    if (!loadingDateValue())
        found.append(BaumitSourceField::loadingDate);
    const QString group = transportGroup.trimmed();
    if (group.isEmpty() || group.size() > 80)
        found.append(BaumitSourceField::transportGroup);
    if (!plantValue())
        found.append(BaumitSourceField::plant);
    if (simplifyPlaceText(client).isEmpty())
        found.append(BaumitSourceField::client);
    if (city.trimmed().isEmpty())
        found.append(BaumitSourceField::city);
    return found;
}

QString BaumitSourceRow::groupKey() const
{
    const std::optional<QDate> day = loadingDateValue();
    const std::optional<BaumitPlant> plantOf = plantValue();
    const QString group = transportGroup.trimmed();
    // A row that can't be grouped gets a key from its own index, such as "invalid:3", so that
    // broken rows don't fall into one group. This relies on the indexes being different, as both
    // readers number them.
    if (!day || !plantOf || group.isEmpty())
        return QStringLiteral("invalid:%1").arg(index);
    return day->toString(QStringLiteral("yyyy-MM-dd")) + u'|' + enumName(*plantOf) + u'|' + group;
}

QString baumitColumnForHeader(const QString& cell)
{
    // Blanks and case are removed before the lookup, so "Transport Group" finds "transportgroup".
    // New aliases must therefore be written in lower case without blanks. An unknown header gives
    // an empty name, and its column is skipped.
    const QString key = simplifyPlaceText(cell).toLower().remove(u' ');
    static const QHash<QString, QString> names = [] {
        QHash<QString, QString> map;
        const auto add = [&](const char* field, std::initializer_list<const char*> aliases) {
            for (const char* alias : aliases)
                map.insert(QString::fromUtf8(alias), QString::fromLatin1(field));
        };
        add("loadingDate", {"дата", "date", "loadingdate"});
        add("transportGroup", {"transportgroup", "транспортнагрупа"});
        add("client", {"клиент", "client"});
        add("plant", {"завод", "plant"});
        add("city", {"град", "city"});
        add("truckPlate", {"номернатс", "truckplate"});
        add("driverName", {"шофьор", "drivername"});
        add("driverPhone", {"телефон", "driverphone"});
        return map;
    }();
    return names.value(key);
}

QList<QStringList> splitDelimitedText(const QString& text, QChar delimiter)
{
    QList<QStringList> rows;
    QStringList row;
    QString cell;
    bool quoted = false;
    const auto endCell = [&] {
        // Removing carriage returns lets Windows line ends through, which otherwise would stick to
        // the last cell of a row.
        row.append(cell.remove(u'\r').trimmed());
        cell.clear();
    };
    const auto endRow = [&] {
        // Rows with nothing but empty cells are dropped, including the one that arises after a
        // final line break.
        if (std::any_of(row.cbegin(), row.cend(), [](const QString& c) { return !c.isEmpty(); }))
            rows.append(row);
        row.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == u'"') {
                // A doubled quote inside quotes stands for one quote, and the second is skipped:
                // "a;""b""" in quotes reads as a;"b". Delimiters and line breaks there belong to
                // the cell.
                if (i + 1 < text.size() && text.at(i + 1) == u'"') {
                    cell.append(u'"');
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                cell.append(c);
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == delimiter || c == u'\n') {
            endCell();
            if (c == u'\n')
                endRow();
        } else {
            cell.append(c);
        }
    }
    if (quoted)
        failBaumitRows("unclosed-quote");
    // The last row may have no line break after it, so it is closed here.
    endCell();
    endRow();
    return rows;
}

BaumitSourceRow baumitSourceRowFromMap(const QHash<QString, QString>& cells, int index)
{
    BaumitSourceRow row;
    row.index = index;
    row.loadingDate = baumitCellValue(cells.value(QStringLiteral("loadingDate")));
    row.transportGroup = baumitCellValue(cells.value(QStringLiteral("transportGroup")));
    row.client = baumitCellValue(cells.value(QStringLiteral("client")));
    row.plant = baumitCellValue(cells.value(QStringLiteral("plant")));
    row.city = baumitCellValue(cells.value(QStringLiteral("city")));
    row.truckPlate = baumitCellValue(cells.value(QStringLiteral("truckPlate")));
    row.driverName = baumitCellValue(cells.value(QStringLiteral("driverName")));
    row.driverPhone = baumitCellValue(cells.value(QStringLiteral("driverPhone")));
    return row;
}

QList<BaumitSourceRow> parseBaumitPastedTable(const QString& text)
{
    if (text.size() > kPastedTableMaxChars)
        failBaumitRows("table-too-large");
    QChar delimiter = u',';
    // The first line that isn't blank decides for the whole table. A tab goes before a semicolon
    // and a semicolon before a comma, because the weaker signs also occur inside cells copied from
    // a spreadsheet.
    for (const QStringView line : QStringView(text).split(u'\n')) {
        if (line.trimmed().isEmpty())
            continue;
        if (line.contains(u'\t'))
            delimiter = u'\t';
        else if (line.contains(u';'))
            delimiter = u';';
        break;
    }
    const QList<QStringList> rows = splitDelimitedText(text, delimiter);
    // Leaves room for 1000 loads below a header row.
    if (rows.isEmpty() || rows.size() > 1001)
        failBaumitRows("invalid-table");

    QStringList header;
    for (const QString& cell : rows.first())
        header.append(baumitColumnForHeader(cell));
    // One of these two names is enough to take the first row as a header; all five needed columns
    // must then be present. Otherwise the first row is data and is read by position.
    const bool hasHeader
        = header.contains(QStringLiteral("loadingDate")) || header.contains(QStringLiteral("transportGroup"));
    if (hasHeader)
        for (const char* required : {"loadingDate", "transportGroup", "client", "plant", "city"})
            if (!header.contains(QString::fromLatin1(required)))
                failBaumitRows("missing-columns");

    QList<BaumitSourceRow> result;
    for (qsizetype r = hasHeader ? 1 : 0; r < rows.size(); ++r) {
        const QStringList& cells = rows.at(r);
        QHash<QString, QString> named;
        if (hasHeader) {
            // A row shorter or longer than the header is accepted: missing cells become empty
            // values and surplus ones are ignored.
            for (qsizetype j = 0; j < cells.size() && j < header.size(); ++j)
                if (!header.at(j).isEmpty())
                    named.insert(header.at(j), cells.at(j));
        } else {
            // Nine cells reach as far as the city, the last column needed, and thirteen is the
            // length of the fixed list, so the index below stays inside it.
            if (cells.size() < 9 || cells.size() > 13)
                failBaumitRows("unknown-column-order");
            for (qsizetype j = 0; j < cells.size(); ++j)
                named.insert(baumitFixedColumns().at(j), cells.at(j));
        }
        result.append(baumitSourceRowFromMap(named, int(result.size())));
    }
    // Reached by a table that has a header row and nothing under it.
    if (result.isEmpty())
        failBaumitRows("empty-table");
    return result;
}

// The model may return the rows in any order, so each one is put in the place named by its
// sourceRow, counted from 1. A reply with sourceRow 2 and then 1 comes out as 1, 2, with indexes 0
// and 1.
QList<BaumitSourceRow> readBaumitRowsFromModelReply(const Json& reply)
{
    const auto rowsFound = reply.is_object() ? reply.find("rows") : reply.end();
    if (!reply.is_object() || rowsFound == reply.end() || !rowsFound->is_array() || rowsFound->empty()
        || rowsFound->size() > 1000)
        failBaumitRows("invalid-ocr-rows");
    const qsizetype count = qsizetype(rowsFound->size());
    QList<std::optional<QHash<QString, QString>>> ordered(count);
    for (const Json& entry : *rowsFound) {
        if (!entry.is_object())
            failBaumitRows("invalid-ocr-row");
        const auto source = entry.find("sourceRow");
        qint64 number = 0;
        if (source != entry.end() && source->is_number_integer())
            number = source->get<qint64>();
        else if (source != entry.end() && source->is_number_float() && std::isfinite(source->get<double>())
            && source->get<double>() == std::floor(source->get<double>()) && std::abs(source->get<double>()) < 1e9)
            number = qint64(source->get<double>());
        // There are as many entries as places, so numbers in range without a repeat fill every
        // place. That is why the optional can be read below without a test.
        if (number < 1 || number > count || ordered[number - 1])
            failBaumitRows("invalid-ocr-source-order");
        QHash<QString, QString> cells;
        for (const QString& field : baumitRowFields())
            if (const auto value = entry.find(field.toStdString()); value != entry.end())
                cells.insert(field, jsonValueText(*value));
        ordered[number - 1] = cells;
    }
    QList<BaumitSourceRow> result;
    for (qsizetype i = 0; i < count; ++i)
        result.append(baumitSourceRowFromMap(*ordered.at(i), int(i)));
    return result;
}

Json baumitRowsResponseSchema()
{
    // Describes an object with a "rows" array, the shape that readBaumitRowsFromModelReply
    // expects.
    const ScreenshotRowSchema row = screenshotRowSchema(baumitRowFields());
    Json item = Json::object();
    item["type"] = "OBJECT";
    item["properties"] = row.properties;
    item["required"] = row.required;
    Json rows = Json::object();
    rows["type"] = "ARRAY";
    rows["items"] = item;
    Json schema = Json::object();
    schema["type"] = "OBJECT";
    schema["required"] = Json::array({"rows"});
    schema["properties"] = Json{{"rows", rows}};
    return schema;
}

} // namespace quorvane
