/*
 * Reads an uploaded xlsx tariff into rows of plant, destination and amounts in cents, with a list
 * of issues beside them. The package is opened under size limits, sheet names are followed through
 * the relationships to their XML parts, and the cells are parsed into maps ordered by row and
 * column before any tariff rule is applied. A fault in the package itself ends the reading and
 * leaves a single issue, while a fault in a sheet or row is noted and reading goes on. Amounts are
 * worked out on decimal digits, without floating point.
 */
#include "tariffs/logic/BaumitTariffWorkbook.h"

#include "core/archive/ZipArchive.h"
#include "core/enums/EnumSupport.h"
#include "core/runtime/WorkerThread.h"
#include "core/util/EcmaRegex.h"
#include "tariffs/logic/PlaceNames.h"

#include <QHash>
#include <QSet>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <array>
#include <limits>

namespace quorvane {

namespace {

constexpr qint64 kMaxFileBytes = 10LL * 1024 * 1024;
constexpr qint64 kMaxExpandedBytes = 50LL * 1024 * 1024;
constexpr int kMaxEntries = 10000;
// Counts filled rows below the headers over all plant sheets together, not per sheet.
constexpr int kMaxDataRows = 5000;
// The largest amount is 2147483647 cents, that is 21474836.47.
constexpr qint64 kMaxCents = std::numeric_limits<qint32>::max();

[[noreturn]] void refuse(const char* what)
{
    throw FormatError(QString::fromLatin1(what));
}

// For an amount this is a fault of one row: interpretWorkbook catches it and notes invalidAmount,
// and the other rows are still read.
[[noreturn]] void badAmount()
{
    refuse("invalid-baumit-amount");
}

// Reads the XML, failing with its parser's message.
void checkParsed(const QXmlStreamReader& xml)
{
    if (xml.hasError())
        throw FormatError(QStringLiteral("invalid-xlsx-xml: ") + xml.errorString());
}

// The concatenated text and CDATA below the current element, which is left at its end.
QString elementText(QXmlStreamReader& xml)
{
    QString text;
    int depth = 1;
    // The reader stands on the start tag, so depth begins at 1 and reaches 0 at the matching end
    // tag. Broken XML makes atEnd true, which ends the loop and leaves the error to checkParsed.
    while (depth > 0 && !xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement: ++depth; break;
        case QXmlStreamReader::EndElement: --depth; break;
        case QXmlStreamReader::Characters: text += xml.text(); break;
        default: break;
        }
    }
    checkParsed(xml);
    return text;
}

// The texts of every "t" below the current element, joined; the reader is left at its end.
QString joinedRuns(QXmlStreamReader& xml)
{
    QString text;
    int depth = 1;
    while (depth > 0 && !xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            // elementText also consumes the end tag of this element, so depth must not be raised
            // for it.
            if (xml.name() == u"t")
                text += elementText(xml);
            else
                ++depth;
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    checkParsed(xml);
    return text;
}

QString normalisedHeader(const QString& text)
{
    // Case and runs of white space do not count, so " Elin  Pelin " reads as "elin pelin".
    return text.toLower().simplified();
}

bool isBlank(const XlsxCell& cell)
{
    // A formula without a stored value still counts as content, so its row is reported rather than
    // skipped as empty.
    return cell.value.trimmed().isEmpty() && !cell.hasFormula;
}

// "A" -> 1, "AA" -> 27; none past any real column.
std::optional<int> columnOf(QStringView letters)
{
    qint64 column = 0;
    for (const QChar c : letters) {
        column = column * 26 + (c.unicode() - u'A' + 1);
        // Checked after each letter, so a long run of letters stops here before the number can
        // overflow.
        if (column > 1'000'000)
            return std::nullopt;
    }
    return int(column);
}

// An attribute by its local name, whatever its prefix; none when absent.
std::optional<QString> attribute(const QXmlStreamAttributes& attributes, QStringView localName)
{
    for (const QXmlStreamAttribute& one : attributes) {
        if (one.name() == localName)
            return one.value().toString();
    }
    return std::nullopt;
}

// Maps relationship ids to part names inside the package. "worksheets/sheet1.xml" and
// "/xl/worksheets/sheet1.xml" both become "xl/worksheets/sheet1.xml".
QHash<QString, QString> readRelationships(const QString& text)
{
    QHash<QString, QString> paths;
    QXmlStreamReader xml(text);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"Relationship")
            continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        // Skipped before the checks below, so an external link needs no usable target. A sheet
        // that points to its id is refused later as missing.
        if (attribute(attributes, u"TargetMode") == u"External")
            continue;
        const std::optional<QString> id = attribute(attributes, u"Id");
        const std::optional<QString> target = attribute(attributes, u"Target");
        if (!id || !target || paths.contains(*id))
            refuse("invalid-xlsx-relationship");
        const QString joined = target->startsWith(u'/') ? target->mid(1) : QStringLiteral("xl/") + *target;
        QStringList segments;
        for (const QString& segment : joined.split(u'/')) {
            if (segment.isEmpty() || segment == u".")
                continue;
            if (segment == u"..") {
                // A ".." that climbs above the root of the package is refused; "../xl/a.xml" stays
                // inside and gives "xl/a.xml".
                if (segments.isEmpty())
                    refuse("invalid-xlsx-relationship");
                segments.removeLast();
                continue;
            }
            segments.append(segment);
        }
        const QString path = segments.join(u'/');
        if (!path.startsWith(QStringLiteral("xl/")))
            refuse("invalid-xlsx-relationship");
        paths.insert(*id, path);
    }
    checkParsed(xml);
    return paths;
}

struct SheetEntry {
    QString name;
    QString relationshipId;
};

// Sheets come in the order of the workbook part, which also sets the order of the rows and issues.
QList<SheetEntry> readSheets(const QString& text)
{
    QList<SheetEntry> sheets;
    QXmlStreamReader xml(text);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"sheet")
            continue;
        SheetEntry sheet;
        for (const QXmlStreamAttribute& attribute : xml.attributes()) {
            if (attribute.name() == u"name" && attribute.prefix().isEmpty())
                sheet.name = attribute.value().toString();
            else if (attribute.name() == u"id" && sheet.relationshipId.isEmpty())
                sheet.relationshipId = attribute.value().toString();
        }
        sheets.append(sheet);
    }
    checkParsed(xml);
    return sheets;
}

std::optional<BaumitPlant> plantOfSheet(const QString& normalisedName)
{
    if (normalisedName == u"yambol" || normalisedName == u"ямбол")
        return BaumitPlant::yambol;
    if (normalisedName == u"elin pelin" || normalisedName == u"елин пелин")
        return BaumitPlant::elinPelin;
    return std::nullopt;
}

// "007" -> "7", "000" -> "0".
QString withoutLeadingZeros(const QString& digits)
{
    qsizetype first = 0;
    // Stops before the last digit, so zero keeps one digit; an empty string stays empty.
    while (first + 1 < digits.size() && digits[first] == u'0')
        ++first;
    return digits.mid(first);
}

// The result for a file that fails as a whole: one issue without sheet or row, and none of the
// rows read so far.
BaumitTariffWorkbook withIssue(BaumitTariffImportIssueType type)
{
    BaumitTariffWorkbook workbook;
    workbook.issues.append(BaumitTariffWorkbookIssue{type, QString(), 0});
    return workbook;
}

// Leaves interpretWorkbook from inside its loops. Its own type lets readBaumitTariffWorkbook tell
// too many rows from a malformed file.
class TooManyRows : public std::exception {};

// The interpretation of the opened package as a tariff workbook.
BaumitTariffWorkbook interpretWorkbook(const ZipArchive& archive)
{
    const QHash<QString, QString> relationships = readRelationships(readXlsxPartText(archive, QStringLiteral("xl/_rels/workbook.xml.rels")));
    QStringList shared;
    if (archive.has(QStringLiteral("xl/sharedStrings.xml")))
        shared = readXlsxSharedStrings(readXlsxPartText(archive, QStringLiteral("xl/sharedStrings.xml")));
    // Keyed by part name, so two sheets that point to the same part have it parsed once.
    QHash<QString, XlsxSheetCells> parsed;
    BaumitTariffWorkbook workbook;
    const auto issue = [&workbook](BaumitTariffImportIssueType type, const QString& sheet, int row) {
        workbook.issues.append(BaumitTariffWorkbookIssue{type, sheet, row});
    };
    QHash<QString, qsizetype> accepted; // key -> index of the first accepted row
    int dataRows = 0;
    bool anyPlant = false;
    for (const SheetEntry& sheet : readSheets(readXlsxPartText(archive, QStringLiteral("xl/workbook.xml")))) {
        const QString name = normalisedHeader(sheet.name);
        // Skipped before its relationship is looked up, so the instructions sheet may hold any
        // text and is not parsed.
        if (name == u"instructions" || name == u"инструкции")
            continue;
        const std::optional<BaumitPlant> plant = plantOfSheet(name);
        // Set even when the plant sheet turns out blank; such a workbook is reported as empty
        // rather than as lacking its sheets.
        anyPlant = anyPlant || plant.has_value();
        const auto target = relationships.constFind(sheet.relationshipId);
        if (target == relationships.cend())
            refuse("missing-xlsx-sheet");
        if (!parsed.contains(*target))
            parsed.insert(*target, readXlsxSheetCells(readXlsxPartText(archive, *target), shared));
        const XlsxSheetCells& cells = parsed[*target];
        bool content = false;
        for (const QMap<int, XlsxCell>& row : cells) {
            for (const XlsxCell& cell : row)
                content = content || !isBlank(cell);
        }
        // A blank sheet with another name is ignored; it becomes an issue once a cell holds
        // something.
        if (!plant) {
            if (content)
                issue(BaumitTariffImportIssueType::unsupportedSheet, sheet.name, 0);
            continue;
        }
        if (!content)
            continue;
        std::array<std::optional<int>, 3> columns;
        bool headersValid = true;
        // The headers must be in row 1. If that row is absent the map is empty, no column is found
        // and the sheet gets a headers issue.
        const QMap<int, XlsxCell> header = cells.value(1);
        for (auto cell = header.cbegin(); cell != header.cend() && headersValid; ++cell) {
            if (isBlank(*cell))
                continue;
            const std::optional<int> role = cell->hasFormula ? std::nullopt : baumitHeaderRole(cell->value);
            // Columns may stand in any order, but an unknown header, a formula or a second header
            // with the same role makes the whole sheet unreadable.
            headersValid = role && !columns[std::size_t(*role)];
            if (headersValid)
                columns[std::size_t(*role)] = cell.key();
        }
        if (!headersValid || !columns[0] || !columns[1] || !columns[2]) {
            issue(BaumitTariffImportIssueType::headers, sheet.name, 1);
            continue;
        }
        // The map is ordered by row number, so this starts at the first stored row after the
        // header and goes down the sheet.
        for (auto row = cells.upperBound(1); row != cells.cend(); ++row) {
            bool filled = false;
            bool stray = false;
            for (auto cell = row->cbegin(); cell != row->cend(); ++cell) {
                if (isBlank(*cell))
                    continue;
                filled = true;
                // A value outside the three known columns has no header to explain it, so the row
                // is reported and not imported.
                stray = stray || (cell.key() != *columns[0] && cell.key() != *columns[1] && cell.key() != *columns[2]);
            }
            if (!filled)
                continue;
            // Counted before the row is checked, so rows with issues count too; the 5001st filled
            // row ends the reading.
            if (++dataRows > kMaxDataRows)
                throw TooManyRows();
            const int number = row.key();
            if (stray) {
                issue(BaumitTariffImportIssueType::headers, sheet.name, number);
                continue;
            }
            // Stands in for a cell the sheet does not store: a text cell without value, which
            // gives a missing destination or an amount of none.
            const XlsxCell empty{QString(), QStringLiteral("str"), false};
            const XlsxCell destination = row->value(*columns[0], empty);
            const XlsxCell base = row->value(*columns[1], empty);
            const XlsxCell toll = row->value(*columns[2], empty);
            // A formula is refused even if the file holds its last result; the values must be
            // typed in.
            if (destination.hasFormula || base.hasFormula || toll.hasFormula) {
                issue(BaumitTariffImportIssueType::formula, sheet.name, number);
                continue;
            }
            const QString text = destination.value.trimmed();
            if (text.isEmpty()) {
                issue(BaumitTariffImportIssueType::missingDestination, sheet.name, number);
                continue;
            }
            const bool textType = destination.type == u"s" || destination.type == u"str" || destination.type == u"inlineStr";
            const QString key = baumitDestinationKey(text);
            // The name must come from a text cell, so a number or date in this column is refused,
            // and its key must contain a Latin letter.
            if (text.size() > 120 || !textType || !hasLatinLetter(key)) {
                issue(BaumitTariffImportIssueType::invalidDestination, sheet.name, number);
                continue;
            }
            std::optional<qint64> baseCents;
            std::optional<qint64> tollCents;
            // Both amounts share one try block, so a row with two bad amounts gets one issue. A
            // blank amount is no fault and stays none.
            try {
                baseCents = parseBaumitAmountCell(base);
                tollCents = parseBaumitAmountCell(toll);
            } catch (const FormatError&) {
                issue(BaumitTariffImportIssueType::invalidAmount, sheet.name, number);
                continue;
            }
            // The plant is part of the key, so the same destination may appear once under each
            // plant.
            const QString plantKey = enumName(*plant) + u'|' + key;
            const auto earlier = accepted.constFind(plantKey);
            if (earlier != accepted.cend()) {
                const BaumitTariffWorkbookRow& first = workbook.rows[*earlier];
                bool noted = false;
                // The first row is reported along with its repeats, but once. With the same place
                // in rows 2, 5 and 9, row 5 adds issues for 2 and 5, and row 9 adds one for
                // itself.
                for (const BaumitTariffWorkbookIssue& known : workbook.issues) {
                    noted = noted || (known.type == BaumitTariffImportIssueType::duplicate && known.sheetName == first.sheetName
                                         && known.rowNumber == first.rowNumber);
                }
                if (!noted)
                    issue(BaumitTariffImportIssueType::duplicate, first.sheetName, first.rowNumber);
                issue(BaumitTariffImportIssueType::duplicate, sheet.name, number);
            } else {
                // The size before the append below is the index this row is about to get.
                accepted.insert(plantKey, workbook.rows.size());
            }
            // Repeated rows are appended as well, so a caller must look at the issues before using
            // the rows.
            workbook.rows.append(BaumitTariffWorkbookRow{sheet.name, number, *plant, text, baseCents, tollCents});
        }
    }
    if (!anyPlant)
        issue(BaumitTariffImportIssueType::headers, QString(), 0);
    // Reported when there is nothing else to tell, for example when the plant sheets have headers
    // but no filled rows.
    if (workbook.rows.isEmpty() && workbook.issues.isEmpty())
        issue(BaumitTariffImportIssueType::empty, QString(), 0);
    return workbook;
}

} // namespace

QString readXlsxPartText(const ZipArchive& archive, const QString& name)
{
    if (!archive.has(name))
        refuse("missing-xlsx-part");
    QByteArray bytes;
    try {
        bytes = archive.read(name);
    } catch (const ZipArchiveError& error) {
        // Exceeding a size limit while a part is unpacked is kept apart from a damaged part, so
        // the user is told the file is too large and not that it is invalid.
        if (error.fault() == ZipFault::overLimits)
            throw XlsxTooLargeError(error.message());
        refuse("invalid-xlsx-checksum");
    }
    // Stateless makes a multi-byte character cut off at the end of the part an error instead of
    // something to be continued.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode converts when its result is assigned to the QString, so hasError is meaningful after
    // this line and the type must not become auto.
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        refuse("invalid-xlsx-utf8");
    // Checked on the raw text before any XML reader sees it, so a part with its own document type
    // or entities is refused wherever the declaration stands.
    if (text.contains(u"<!DOCTYPE", Qt::CaseInsensitive) || text.contains(u"<!ENTITY", Qt::CaseInsensitive))
        refuse("unsupported-xlsx-xml");
    return text;
}

QStringList readXlsxSharedStrings(const QString& text)
{
    QStringList strings;
    QXmlStreamReader xml(text);
    while (!xml.atEnd()) {
        // An entry without text still adds an empty string, because cells refer to these strings
        // by position.
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"si")
            strings.append(joinedRuns(xml));
    }
    checkParsed(xml);
    return strings;
}

// Rows and cells may leave out their reference and are then numbered from the one before. The
// result holds the cells by row and column, both counted from 1.
XlsxSheetCells readXlsxSheetCells(const QString& text, const QStringList& sharedStrings)
{
    static const QRegularExpression reference(QStringLiteral("^([A-Z]+)([0-9]+)$"));
    XlsxSheetCells cells;
    QXmlStreamReader xml(text);
    int previousRow = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"row")
            continue;
        bool numbered = false;
        const int stated = attribute(xml.attributes(), u"r").value_or(QString()).toInt(&numbered);
        // A row without a readable number follows the previous one: after row 7 it becomes 8. A
        // number used twice is refused.
        const int rowNumber = numbered ? stated : previousRow + 1;
        if (rowNumber < 1 || cells.contains(rowNumber))
            refuse("invalid-xlsx-row");
        previousRow = rowNumber;
        QMap<int, XlsxCell>& row = cells[rowNumber];
        int previousColumn = 0;
        // This walks the direct children of the row and ends at its end tag, so each child has to
        // be consumed to its own end before the next step.
        while (xml.readNextStartElement()) {
            if (xml.name() != u"c") {
                xml.skipCurrentElement();
                continue;
            }
            const QXmlStreamAttributes attributes = xml.attributes();
            int column = previousColumn + 1;
            if (const std::optional<QString> stated = attribute(attributes, u"r")) {
                const QRegularExpressionMatch match = reference.match(*stated);
                const std::optional<int> read = match.hasMatch() ? columnOf(match.capturedView(1)) : std::nullopt;
                // The row in the reference must agree with the row element: "C7" inside row 8 is
                // refused. Digits too large for an int read as 0, which matches no row.
                if (!read || match.capturedView(2).toInt() != rowNumber)
                    refuse("invalid-xlsx-cell");
                column = *read;
            }
            if (row.contains(column))
                refuse("duplicate-xlsx-cell");
            previousColumn = column;
            XlsxCell cell;
            if (const std::optional<QString> type = attribute(attributes, u"t"))
                cell.type = *type;
            std::optional<QString> raw;
            std::optional<QString> inlineText;
            while (xml.readNextStartElement()) {
                // The first value and the first inline text count; repeats fall through to the
                // last branch and are skipped. A formula sets the flag while its stored result is
                // still read as the value.
                if (xml.name() == u"v" && !raw)
                    raw = elementText(xml);
                else if (xml.name() == u"is" && !inlineText)
                    inlineText = joinedRuns(xml);
                else {
                    cell.hasFormula = cell.hasFormula || xml.name() == u"f";
                    xml.skipCurrentElement();
                }
            }
            if (cell.type == u"s") {
                bool isIndex = false;
                const int index = raw.value_or(QString()).trimmed().toInt(&isIndex);
                // A shared string cell must hold a valid index, so one without a value makes the
                // whole file invalid.
                if (!isIndex || index < 0 || index >= sharedStrings.size())
                    refuse("invalid-xlsx-string");
                cell.value = sharedStrings[index];
            } else if (cell.type == u"inlineStr") {
                cell.value = inlineText.value_or(QString());
            } else {
                cell.value = raw.value_or(QString());
            }
            row.insert(column, cell);
        }
    }
    checkParsed(xml);
    return cells;
}

// Gives cents from typed text, with a point or a comma before one or two decimals. "12,5" becomes
// "12" and "50", so 1250; "7" gives 700. Blank text gives none, which differs from 0. Thousands
// separators and signs are refused, and so is "1.234" with its three decimals.
std::optional<qint64> parseBaumitAmountText(const QString& text)
{
    static const QRegularExpression money(QStringLiteral("^[0-9]+(?:[.,][0-9]{1,2})?$"));
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    if (!money.match(trimmed).hasMatch())
        badAmount();
    qsizetype point = trimmed.indexOf(u'.');
    if (point < 0)
        point = trimmed.indexOf(u',');
    const QString whole = point < 0 ? trimmed : trimmed.left(point);
    const QString decimals = point < 0 ? QString() : trimmed.mid(point + 1).leftJustified(2, u'0');
    QString digits = whole + decimals.leftJustified(2, u'0');
    digits = withoutLeadingZeros(digits);
    // The length is tested first, since ten digits fit a qint64 and a longer number might not.
    // "21474836.47" passes and "21474836.48" does not.
    if (digits.size() > 10 || digits.toLongLong() > kMaxCents)
        badAmount();
    return digits.toLongLong();
}

// Number cells may be written with an exponent, so the decimal point is moved on the digits
// themselves. "1.25E2" has digits "125" and shift 2 - 2 + 2 = 2, which gives "12500", or 125.00.
std::optional<qint64> parseBaumitAmountCell(const XlsxCell& cell)
{
    static const QRegularExpression number(QStringLiteral("^\\+?([0-9]+)(?:\\.([0-9]*))?(?:[eE]([+-]?[0-9]+))?$"));
    const QString value = cell.value.trimmed();
    if (value.isEmpty())
        return std::nullopt;
    // Amounts stored as text follow the rules for typed text, which allow a comma; number cells
    // have a point.
    if (cell.type == u"s" || cell.type == u"str" || cell.type == u"inlineStr")
        return parseBaumitAmountText(value);
    if (cell.type != u"n")
        badAmount();
    const QRegularExpressionMatch match = number.match(value);
    if (!match.hasMatch())
        badAmount();
    bool exponentRead = true;
    const QStringView exponentText = match.capturedView(3);
    const int exponent = exponentText.isEmpty() ? 0 : exponentText.toInt(&exponentRead);
    // Bounding the exponent also bounds the zeros appended below, to 102 at most.
    if (!exponentRead || exponent < -100 || exponent > 100)
        badAmount();
    const QString fraction = match.captured(2);
    QString digits = match.captured(1) + fraction;
    digits = withoutLeadingZeros(digits);
    // Zero returns before the shift, where "0e-5" would otherwise be refused for having fewer
    // digits than are to be dropped.
    if (digits == u"0")
        return 0;
    const qsizetype shift = qsizetype(exponent) - fraction.size() + 2;
    // More than two decimals remain, and they may go if they are zeros: "12.500" drops one and
    // gives 1250, while "12.345" is refused instead of rounded.
    if (shift < 0) {
        // With no leading zeros left, too few digits means less than a cent, as in "0.0001", where
        // one digit faces a drop of two.
        if (digits.size() < -shift)
            badAmount();
        const QStringView dropped = QStringView(digits).right(-shift);
        for (const QChar c : dropped) {
            if (c != u'0')
                badAmount();
        }
        digits.chop(-shift);
    } else {
        digits += QString(shift, u'0');
    }
    digits = withoutLeadingZeros(digits);
    if (digits.size() > 10 || digits.toLongLong() > kMaxCents)
        badAmount();
    return digits.toLongLong();
}

// The returned number is the index interpretWorkbook uses in its array of columns: 0 destination,
// 1 base price, 2 toll. Headers in either language are accepted on a sheet named in the other.
std::optional<int> baumitHeaderRole(const QString& header)
{
    const QString text = normalisedHeader(header);
    if (text == u"destination" || text == u"дестинация" || text == u"населено място")
        return 0;
    if (text == normalisedHeader(QStringLiteral("Base transport price (EUR)"))
        || text == normalisedHeader(QStringLiteral("Основна транспортна цена (EUR)")))
        return 1;
    if (text == normalisedHeader(QStringLiteral("Toll charge (EUR)")) || text == normalisedHeader(QStringLiteral("Тол такса (EUR)")))
        return 2;
    return std::nullopt;
}

// Reports format and archive faults as an issue in the result instead of letting them out as
// exceptions, so callers have one place to look.
BaumitTariffWorkbook readBaumitTariffWorkbook(const QByteArray& bytes)
{
    // Tested before the archive is opened, so an oversized file costs no unpacking.
    if (bytes.size() > kMaxFileBytes)
        return withIssue(BaumitTariffImportIssueType::fileTooLarge);
    try {
        ZipLimits limits;
        limits.maxEntries = kMaxEntries;
        limits.maxTotalBytes = kMaxExpandedBytes;
        const ZipArchive archive(bytes, limits);
        return interpretWorkbook(archive);
    } catch (const TooManyRows&) {
        return withIssue(BaumitTariffImportIssueType::tooManyRows);
    } catch (const XlsxTooLargeError&) {
        return withIssue(BaumitTariffImportIssueType::fileTooLarge);
    } catch (const ZipArchiveError& error) {
        // A limit can be exceeded on opening the archive as well as on reading a part; both end as
        // fileTooLarge.
        if (error.fault() == ZipFault::overLimits)
            return withIssue(BaumitTariffImportIssueType::fileTooLarge);
        return withIssue(BaumitTariffImportIssueType::invalidWorkbook);
    } catch (const FormatError&) {
        return withIssue(BaumitTariffImportIssueType::invalidWorkbook);
    }
}

// Gives the same result as readBaumitTariffWorkbook, worked out on a thread of the pool. The bytes
// are taken by value and moved into the work, so the caller need not keep its own array until the
// task is done.
QCoro::Task<BaumitTariffWorkbook> readBaumitTariffWorkbookInBackground(QThreadPool& pool, QObject* owner, QByteArray bytes)
{
    // Not a coroutine itself: the bytes go straight into the work, which the worker's task keeps.
    return onWorkerThread(pool, owner, [bytes = std::move(bytes)] { return readBaumitTariffWorkbook(bytes); });
}

} // namespace quorvane
