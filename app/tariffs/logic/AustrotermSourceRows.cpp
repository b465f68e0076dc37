/*
 * Reads an Austroterm order table, pasted or returned by a model as JSON, into one source row for
 * each block of lines sharing an order number. Both inputs become a text grid and meet in
 * buildAustrotermSourceRows, which collects the lines of a block in an accumulator and lets
 * finishAustrotermBlock sum and check them. Doubtful content does not stop the reading: it is
 * recorded as an issue code on the row. Input that is too large, malformed or without orders
 * throws FormatError with a code.
 */
#include "tariffs/logic/AustrotermSourceRows.h"

#include "core/runtime/AppErrors.h"
#include "core/util/EcmaRegex.h"
#include "tariffs/logic/AustrotermTariffs.h"
#include "tariffs/logic/TableScreenshots.h"

#include <QHash>

#include <cmath>

namespace quorvane {

namespace {

[[noreturn]] void failAustrotermRows(const char* code)
{
    throw FormatError(QString::fromLatin1(code));
}

QString austrotermSpaces(const QString& text)
{
    return text.simplified();
}

void addAustrotermIssue(QStringList& issues, const QString& code)
{
    if (!issues.contains(code))
        issues.append(code);
}

// A prefix of +359, 00359 or 0, then 7 to 18 digits, spaces, brackets or hyphens. The match can
// end in spaces, so callers tidy or cut it.
const QRegularExpression& austrotermPhonePattern()
{
    static const QRegularExpression pattern = ecmaRegex(QStringLiteral("(?:\\+359|00359|0)[\\d\\s()-]{7,18}"));
    return pattern;
}

// One block while its lines are being read. Line values and the block's own total are kept apart,
// so the total can be checked against the sum and is not counted twice.
struct AustrotermAccumulator {
    QString orderNumber;
    QString normalizedOrderNumber;
    QString city;
    QString company;
    QStringList deliveryFragments;
    QStringList notes;
    QList<double> lineVolumes;
    QList<double> linePallets;
    std::optional<double> totalVolume;
    std::optional<double> totalPallets;
    // Closes the block for numbered lines: the next line with an order number starts a new block,
    // even if the number is the same.
    bool totalSeen = false;
    QStringList issues;

    // Keeps only the fullest wording: "Sofia" followed by "Sofia, ul. Roza 5" leaves the second
    // alone, and the reverse order gives the same result. Spacing is ignored in the comparison,
    // but the text is stored as it came.
    void addDelivery(const QString& text)
    {
        const QString added = austrotermSpaces(text);
        for (const QString& fragment : std::as_const(deliveryFragments))
            if (austrotermSpaces(fragment).contains(added))
                return;
        deliveryFragments.removeIf([&](const QString& fragment) { return added.contains(austrotermSpaces(fragment)); });
        deliveryFragments.append(text);
    }
};

// Looks for a street word first and falls back to a site word such as "склад"; without either the
// street is empty. Both patterns run to the end of the text, so the rest of the method cuts away
// what follows the address.
QString austrotermStreetOf(const QString& delivery)
{
    static const QRegularExpression streetWord
        = ecmaRegex(QStringLiteral("(?:улица|ул\\.|булевард|бул\\.)\\s*(?:\\s|\\S)+"), RegexCase::insensitive);
    // The lookahead accepts the site word only before a space, a comma or the end, so longer words
    // that merely begin with it do not count.
    static const QRegularExpression site = ecmaRegex(
        QStringLiteral("(?:склад|промишлена\\s+зона|индустриална\\s+зона|обект)(?=\\s|,|$)(?:\\s|\\S)*"),
        RegexCase::insensitive);
    static const QRegularExpression firmOrPhone = ecmaRegex(
        QStringLiteral("[,;]\\s*(?:фирма|телефон|тел\\.?|phone)(?=\\s|:)"), RegexCase::insensitive);
    static const QRegularExpression danglingLabel
        = ecmaRegex(QStringLiteral("[,\\s]*(?:телефон|тел\\.?|phone)\\s*:?\\s*$"), RegexCase::insensitive);
    static const QRegularExpression trailing = ecmaRegex(QStringLiteral("[,\\s/]+$"));

    QString street;
    const QRegularExpressionMatch byStreet = streetWord.match(delivery);
    if (byStreet.hasMatch()) {
        street = byStreet.captured();
        const QRegularExpressionMatch cut = firmOrPhone.match(street);
        if (cut.hasMatch())
            street.truncate(cut.capturedStart());
    } else {
        const QRegularExpressionMatch bySite = site.match(delivery);
        if (!bySite.hasMatch())
            return {};
        street = bySite.captured();
    }
    // The order of the cuts matters. Removing the number from "ул. Роза 5 тел. 0…" leaves the
    // label at the end, where danglingLabel can find it; the last step then drops leftover commas
    // and slashes.
    const QRegularExpressionMatch phone = austrotermPhonePattern().match(street);
    if (phone.hasMatch())
        street.truncate(phone.capturedStart());
    street.remove(danglingLabel);
    street.remove(trailing);
    return street.trimmed();
}

AustrotermSourceRow finishAustrotermBlock(const AustrotermAccumulator& block, int index)
{
    AustrotermSourceRow row;
    row.index = index;
    row.orderNumber = block.orderNumber;
    row.city = block.city;
    row.company = block.company;
    QStringList issues = block.issues;

    double volumeSum = 0;
    for (double v : block.lineVolumes)
        volumeSum += v;
    double palletSum = 0;
    for (double p : block.linePallets)
        palletSum += p;
    // The tolerance of 0.0005 absorbs rounding in the sums. A block with a positive total but no
    // readable lines is flagged too, as its sum is 0. The volume and pallet checks share one code,
    // so the second matters only when the first passes.
    if (block.totalVolume && std::abs(*block.totalVolume - volumeSum) > 0.0005)
        addAustrotermIssue(issues, QStringLiteral("total-mismatch"));
    else if (block.totalPallets && std::abs(*block.totalPallets - palletSum) > 0.0005)
        addAustrotermIssue(issues, QStringLiteral("total-mismatch"));

    // A note is added only if the delivery text lacks it. Phone and street are read from the
    // joined text, so either may come from a note.
    const QString delivery = block.deliveryFragments.join(u'\n');
    QStringList parts{delivery};
    for (const QString& note : block.notes)
        if (!delivery.contains(note))
            parts.append(note);
    parts.removeIf([](const QString& part) { return part.isEmpty(); });
    row.deliveryText = parts.join(u'\n');

    // A product name in the recipient's place makes the recipient doubtful; the text is kept, but
    // the issue blocks the row until it is corrected.
    static const QRegularExpression productLike = ecmaRegex(
        QStringLiteral("\\b(?:EPS|XPS|Pallet)\\b|Блок\\s+нарязан|специални\\s+размери"), RegexCase::insensitive);
    if (productLike.match(row.company).hasMatch())
        addAustrotermIssue(issues, QStringLiteral("product-as-recipient"));

    const QRegularExpressionMatch phone = austrotermPhonePattern().match(row.deliveryText);
    if (phone.hasMatch())
        row.phone = phone.captured().simplified();
    row.street = austrotermStreetOf(row.deliveryText);

    // The sum of the lines wins over the stated total, which only steps in when no line was
    // readable. Going through six decimals removes binary noise: 0.1 + 0.2 becomes 0.3 instead of
    // 0.30000000000000004.
    if (!block.lineVolumes.isEmpty())
        row.volume = QString::number(volumeSum, 'f', 6).toDouble();
    else
        row.volume = block.totalVolume;
    if (!block.linePallets.isEmpty())
        row.pallets = palletSum;
    else
        row.pallets = block.totalPallets;
    row.issues = issues;
    return row;
}

// The list mixes Latin and Cyrillic letters that look alike. It expects the unit lower-cased and
// without spaces.
bool isAustrotermVolumeUnit(const QString& unit)
{
    static const QStringList units{QStringLiteral("m3"), QStringLiteral("м3"), QStringLiteral("m³"), QStringLiteral("м³")};
    return units.contains(unit);
}

} // namespace

// Drops everything but letters and digits before the look-up, so "№ Поръчка" becomes "поръчка" and
// maps to orderNumber. An unknown heading gives an empty string.
QString austrotermHeaderField(const QString& cell)
{
    QString key;
    for (const QChar c : cell.toLower())
        if (c.isLetterOrNumber())
            key.append(c);
    static const QHash<QString, QString> aliases = [] {
        QHash<QString, QString> map;
        const auto add = [&](const char* field, std::initializer_list<const char*> names) {
            for (const char* name : names)
                map.insert(QString::fromUtf8(name), QString::fromLatin1(field));
        };
        add("city", {"city", "град", "дестинация"});
        add("orderNumber", {"ordernumber", "order", "нопоръчка", "поръчка", "номерпоръчка"});
        add("deliveryText", {"deliverytext", "address", "адрес", "доставка"});
        add("volume", {"volume", "обем", "м3", "m3"});
        add("company", {"company", "компания", "получател", "фирма"});
        add("pallets", {"pallets", "палети", "бройпалети"});
        return map;
    }();
    return aliases.value(key);
}

// Walks the grid once with two pieces of state: the open block and the latest header. Each row is
// either skipped, taken as a header, or added to the open block as a line or a total.
QList<AustrotermSourceRow> buildAustrotermSourceRows(const TextGrid& rows)
{
    if (rows.size() > kPastedTableMaxRows)
        failAustrotermRows("table-too-large");
    static const QRegularExpression separator = ecmaRegex(QStringLiteral("^[:\\s-]*$"));
    static const QRegularExpression totalWord
        = ecmaRegex(QStringLiteral("(total|общо|сума)"), RegexCase::insensitive);
    static const QRegularExpression orderDigits = ecmaRegex(QStringLiteral("\\d{4,}"));

    QList<AustrotermSourceRow> result;
    std::optional<AustrotermAccumulator> current;
    std::optional<QHash<QString, int>> header;
    // The index is the row's position in the result, counted from 0, so it is unique within one
    // table; later edits find rows by it.
    const auto finishCurrent = [&] {
        if (current)
            result.append(finishAustrotermBlock(*current, int(result.size())));
        current.reset();
    };

    for (const QStringList& raw : rows) {
        // Non-breaking spaces become plain ones before trimming; the unit check below removes
        // plain spaces only and depends on this.
        QStringList cells;
        cells.reserve(raw.size());
        for (const QString& cell : raw)
            cells.append(QString(cell).replace(QChar(0x00A0), u' ').trimmed());
        const bool blank = std::all_of(cells.cbegin(), cells.cend(), [](const QString& c) { return c.isEmpty(); });
        // Matches rows made of dashes and colons, as text tables draw them under their headings.
        const bool ruler = std::all_of(
            cells.cbegin(), cells.cend(), [](const QString& c) { return separator.match(c).hasMatch(); });
        if (blank || ruler)
            continue;

        QHash<QString, int> mapped;
        for (int i = 0; i < cells.size(); ++i) {
            const QString field = austrotermHeaderField(cells.at(i));
            if (!field.isEmpty())
                mapped.insert(field, i);
        }
        // Both columns are required because a single hit proves little: a data row with "m3" in a
        // cell already maps to volume. A header in mid-table closes the open block and replaces
        // the earlier column layout.
        if (mapped.contains(QStringLiteral("orderNumber")) && mapped.contains(QStringLiteral("volume"))) {
            finishCurrent();
            header = mapped;
            continue;
        }

        // Without a header the columns are taken in the order of austrotermTableFields(). A column
        // that is unknown or beyond the end of a short row reads as empty.
        const auto cellOf = [&](const QString& field) -> QString {
            const int column = header ? header->value(field, -1) : int(austrotermTableFields().indexOf(field));
            return column >= 0 && column < cells.size() ? cells.at(column) : QString();
        };

        // A cell may hold both a total word and a number: "Общо 450123" is a total line for order
        // 450123. Runs of fewer than four digits are not taken as order numbers.
        const QString orderCell = cellOf(QStringLiteral("orderNumber"));
        const bool totalLine = totalWord.match(orderCell).hasMatch();
        const QString orderNumber = orderDigits.match(orderCell).captured();
        // Lines before the first order number belong to no block and are dropped. From here on
        // `current` is set: either it was open already or the next step opens it.
        if (orderNumber.isEmpty() && !current)
            continue;
        // A line without a number continues the open block, and so does one repeating its number
        // until the total was seen.
        if (!orderNumber.isEmpty()
            && (!current || normalizeOrderNumber(orderNumber) != current->normalizedOrderNumber || current->totalSeen)) {
            finishCurrent();
            current.emplace();
            current->orderNumber = orderNumber;
            current->normalizedOrderNumber = normalizeOrderNumber(orderNumber);
        }

        // The first city and the first company found in a block stay, while delivery texts are
        // collected from each line.
        if (const QString city = cellOf(QStringLiteral("city")); !city.isEmpty() && current->city.isEmpty())
            current->city = city;
        if (const QString delivery = cellOf(QStringLiteral("deliveryText")); !delivery.isEmpty())
            current->addDelivery(delivery);
        if (const QString company = cellOf(QStringLiteral("company")); !company.isEmpty() && current->company.isEmpty())
            current->company = company;
        // Without a header, cells from the tenth on count as notes. Texts that
        // readAustrotermModelReply appends behind the table fields can arrive here.
        if (!header && cells.size() >= 10)
            for (qsizetype i = 9; i < cells.size(); ++i)
                if (!cells.at(i).isEmpty() && !current->notes.contains(cells.at(i)))
                    current->notes.append(cells.at(i));

        const std::optional<double> volume = parseNonNegativeAmount(cellOf(QStringLiteral("volume")));
        const std::optional<double> pallets = parseNonNegativeAmount(cellOf(QStringLiteral("pallets")));
        // Must come before the line values are added, otherwise the total would enter the sum it
        // is compared with.
        if (totalLine) {
            current->totalSeen = true;
            current->totalVolume = volume;
            current->totalPallets = pallets;
            if (!volume || !pallets)
                addAustrotermIssue(current->issues, QStringLiteral("unreadable-total"));
            continue;
        }
        // An empty unit passes. The header aliases know no unit column, so this check can only
        // apply to tables read by fixed position.
        const QString unit = cellOf(QStringLiteral("unit")).toLower().remove(u' ');
        if (!unit.isEmpty() && !isAustrotermVolumeUnit(unit))
            addAustrotermIssue(current->issues, QStringLiteral("non-volume-unit"));
        // One readable value of the two is still counted, but the issue remains on the whole
        // block.
        if (!volume || !pallets)
            addAustrotermIssue(current->issues, QStringLiteral("unreadable-line"));
        if (volume)
            current->lineVolumes.append(*volume);
        if (pallets)
            current->linePallets.append(*pallets);
    }
    // The last block has no following line to close it.
    finishCurrent();
    if (result.isEmpty())
        failAustrotermRows("no-austroterm-orders");
    return result;
}

QList<AustrotermSourceRow> readPastedAustrotermTable(const QString& text)
{
    return buildAustrotermSourceRows(readPastedTableGrid(text));
}

namespace {

// Accepts 3 and 3.0 but not 3.5 or "3". The bound of 1e15 keeps the conversion from double exact
// and in range.
std::optional<qint64> austrotermWholeNumber(const Json& object, const char* key)
{
    const auto found = object.find(key);
    if (found == object.end())
        return std::nullopt;
    if (found->is_number_integer())
        return found->get<qint64>();
    if (found->is_number_float()) {
        const double value = found->get<double>();
        if (std::isfinite(value) && value == std::floor(value) && std::abs(value) < 1e15)
            return qint64(value);
    }
    return std::nullopt;
}

} // namespace

// Checks the reply's structure strictly, since a misplaced row would attach volumes to the wrong
// order, and then hands the grid to the same reader as a pasted table.
QList<AustrotermSourceRow> readAustrotermModelReply(const Json& reply)
{
    const auto rowsFound = reply.is_object() ? reply.find("rows") : reply.end();
    if (!reply.is_object() || rowsFound == reply.end() || !rowsFound->is_array() || rowsFound->empty()
        || rowsFound->size() > std::size_t(kPastedTableMaxRows))
        failAustrotermRows("invalid-email-rows");
    const Json& entries = *rowsFound;
    const qint64 count = qint64(entries.size());
    TextGrid grid(count);
    QList<bool> used(count, false);
    for (const Json& entry : entries) {
        if (!entry.is_object())
            failAustrotermRows("invalid-email-row");
        const std::optional<qint64> sourceRow = austrotermWholeNumber(entry, "sourceRow");
        // With as many entries as numbers and no number used twice, each grid row is filled
        // exactly once: three entries must carry 1, 2 and 3, in whatever order they come.
        if (!sourceRow || *sourceRow < 1 || *sourceRow > count || used[*sourceRow - 1])
            failAustrotermRows("invalid-email-row-order");
        used[*sourceRow - 1] = true;
        QStringList cells;
        // Cells follow the field order that the reader assumes without a header; a missing field
        // becomes an empty cell, so later ones do not shift.
        for (const QString& field : austrotermTableFields()) {
            const auto value = entry.find(field.toStdString());
            cells.append(value == entry.end() ? QString() : jsonValueText(*value));
        }
        grid[*sourceRow - 1] = cells;
    }

    // The annotations may be absent, but if present each needs text and a span within the rows.
    if (const auto annotations = reply.find("annotations"); annotations != reply.end()) {
        if (!annotations->is_array() || annotations->size() > std::size_t(kPastedTableMaxRows))
            failAustrotermRows("invalid-email-annotations");
        for (const Json& annotation : *annotations) {
            if (!annotation.is_object())
                failAustrotermRows("invalid-email-annotation");
            const auto text = annotation.find("text");
            const std::optional<qint64> first = austrotermWholeNumber(annotation, "firstSourceRow");
            const std::optional<qint64> last = austrotermWholeNumber(annotation, "lastSourceRow");
            if (text == annotation.end() || !text->is_string() || !first || !last || *first < 1 || *first > *last
                || *last > count)
                failAustrotermRows("invalid-email-annotation");
            const QString trimmed = QString::fromStdString(text->get<std::string>()).trimmed();
            if (trimmed.isEmpty())
                failAustrotermRows("invalid-email-annotation");
            // The span is inclusive, so a note over rows 2 to 4 is appended to three rows and
            // reaches each block they belong to.
            for (qint64 row = *first; row <= *last; ++row)
                grid[row - 1].append(trimmed);
        }
    }
    return buildAustrotermSourceRows(grid);
}

// Describes the reply that readAustrotermModelReply accepts. The key names here and the ones
// looked up there must change together; the row fields come from austrotermTableFields() in both
// places.
Json austrotermReplySchema()
{
    const ScreenshotRowSchema row = screenshotRowSchema(austrotermTableFields());
    Json annotationItem = Json::object();
    annotationItem["type"] = "OBJECT";
    annotationItem["required"] = Json::array({"text", "firstSourceRow", "lastSourceRow"});
    annotationItem["properties"] = Json{{"text", Json{{"type", "STRING"}}}, {"firstSourceRow", Json{{"type", "INTEGER"}}},
        {"lastSourceRow", Json{{"type", "INTEGER"}}}};

    Json annotations = Json::object();
    annotations["type"] = "ARRAY";
    annotations["description"]
        = "Extra note cells and their full merged-cell row spans, including spans across multiple order blocks.";
    annotations["items"] = annotationItem;

    Json rowItem = Json::object();
    rowItem["type"] = "OBJECT";
    rowItem["required"] = row.required;
    rowItem["properties"] = row.properties;
    Json rows = Json::object();
    rows["type"] = "ARRAY";
    rows["items"] = rowItem;

    Json schema = Json::object();
    schema["type"] = "OBJECT";
    schema["required"] = Json::array({"rows", "annotations"});
    schema["properties"] = Json::object();
    schema["properties"]["annotations"] = annotations;
    schema["properties"]["rows"] = rows;
    return schema;
}

} // namespace quorvane
