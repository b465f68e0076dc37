/*
 * Reduces plates written in mixed alphabets and with separators to one upper-case Latin form, on
 * which equality, search and validity are then decided. Extraction from free text works in two
 * stages: a loose pattern finds candidates, then each is normalised and kept only if the strict
 * whole-plate pattern accepts it. The comparison key is built separately and is stricter, because
 * it drops every character outside A-Z and 0-9. The only shared state is the two compiled
 * patterns.
 */
#include "core/util/PlateNumbers.h"

#include <QRegularExpression>

namespace quorvane {

namespace {

// The Cyrillic letters that look like the Latin plate letters A B C E H K M O P T X Y.
QChar latinLookAlike(QChar c)
{
    // Both Cyrillic cases map straight to the upper-case Latin letter. A null QChar tells callers
    // to keep the character as it is.
    switch (c.unicode()) {
    case 0x0410: case 0x0430: return u'A';
    case 0x0412: case 0x0432: return u'B';
    case 0x0421: case 0x0441: return u'C';
    case 0x0415: case 0x0435: return u'E';
    case 0x041D: case 0x043D: return u'H';
    case 0x041A: case 0x043A: return u'K';
    case 0x041C: case 0x043C: return u'M';
    case 0x041E: case 0x043E: return u'O';
    case 0x0420: case 0x0440: return u'P';
    case 0x0422: case 0x0442: return u'T';
    case 0x0425: case 0x0445: return u'X';
    case 0x0423: case 0x0443: return u'Y';
    default: return QChar();
    }
}

bool isPlateSeparator(QChar c)
{
    // U+FEFF is listed by itself because isSpace() does not count it as a blank.
    return c.isSpace() || c == u'-' || c == u'.' || c == QChar(0xFEFF);
}

bool matchesWhole(const QRegularExpression& re, QStringView text)
{
    // Anchored with "$", which also accepts a final line break; a plate never ends in one.
    const auto m = re.match(text);
    return m.hasMatch() && m.capturedEnd(0) == text.size();
}

} // namespace

const QRegularExpression& plateNumberPattern()
{
    static const QRegularExpression re(
        QStringLiteral(R"(^[ABCEHKMOPTXY]{1,3}\d{3,6}[ABCEHKMOPTXY]{0,3}$)"));
    return re;
}

// The character before a plate is consumed but the one after it is only looked at, so a single
// blank can end one plate and introduce the next.
const QRegularExpression& plateSearchPattern()
{
    // Unicode properties make \s accept non-breaking and other Unicode blanks between the parts.
    static const QRegularExpression re(
        QString::fromUtf8(
            R"((?:^|[^A-Za-zА-Яа-я0-9])([ABCEHKMOPTXYАаВвСсЕеНнКкМмОоРрТтХхУу]{1,3}[\s\-.]?\d{3,6}[\s\-.]?[ABCEHKMOPTXYАаВвСсЕеНнКкМмОоРрТтХхУу]{0,3})(?=$|[^A-Za-zА-Яа-я0-9]))"),
        QRegularExpression::UseUnicodePropertiesOption);
    return re;
}

QString normalizePlateNumber(QStringView text)
{
    if (text.isEmpty())
        return {};
    QString mapped = text.toString();
    for (QChar& c : mapped) {
        if (const QChar latin = latinLookAlike(c); !latin.isNull())
            c = latin;
    }
    QString upper = std::move(mapped).toUpper();
    upper.removeIf(isPlateSeparator);
    return upper;
}

std::optional<QString> normalizePlateKey(const std::optional<QString>& value)
{
    if (!value)
        return std::nullopt;
    const QString trimmed = value->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const QString upper = trimmed.toUpper();
    QString key;
    key.reserve(upper.size());
    for (QChar c : upper) {
        if (const QChar latin = latinLookAlike(c); !latin.isNull())
            c = latin;
        // Unlike normalizePlateNumber, this drops whatever is left over: "ca/1234" becomes
        // "CA1234" here, while the other keeps the slash.
        if ((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))
            key.append(c);
    }
    if (key.isEmpty())
        return std::nullopt;
    return key;
}

bool isValidPlateNumber(QStringView text)
{
    return matchesWhole(plateNumberPattern(), text);
}

bool platesEqual(QStringView a, QStringView b)
{
    return normalizePlateNumber(a) == normalizePlateNumber(b);
}

bool plateMatchesSearch(QStringView plate, QStringView search)
{
    if (search.isEmpty())
        return true;
    // A search made only of separators, such as "-", normalises to empty text, which any plate
    // contains.
    return normalizePlateNumber(plate).contains(normalizePlateNumber(search));
}

QStringList extractPlateNumbers(QStringView text)
{
    QStringList plates;
    if (text.trimmed().isEmpty())
        return plates;
    auto it = plateSearchPattern().globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        const QStringView candidate = m.capturedView(1);
        if (candidate.trimmed().isEmpty())
            continue;
        QString plate = normalizePlateNumber(candidate);
        // Duplicates are compared after normalising, so "CA 1234 AB" and "CA1234AB" yield one
        // entry.
        if (isValidPlateNumber(plate) && !plates.contains(plate))
            plates.append(std::move(plate));
    }
    // The search pattern takes Latin letters in upper case only. When it yields nothing, the whole
    // text is tried as one plate, so "ca1234ab" alone still gives "CA1234AB".
    if (plates.isEmpty()) {
        QString whole = normalizePlateNumber(text);
        if (isValidPlateNumber(whole))
            plates.append(std::move(whole));
    }
    return plates;
}

QStringList extractPlatesWithFallback(QStringView primary, const std::optional<QString>& fallback)
{
    QStringList plates = extractPlateNumbers(primary);
    if (plates.isEmpty() && fallback && !fallback->trimmed().isEmpty())
        return extractPlateNumbers(*fallback);
    return plates;
}

} // namespace quorvane
