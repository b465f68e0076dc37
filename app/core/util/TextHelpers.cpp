#include "core/util/TextHelpers.h"

#include <QRegularExpression>
#include <QList>
#include <QSet>
#include <QStringList>

#include <algorithm>

namespace quorvane {

namespace {

bool isSearchSeparator(QChar c)
{
    switch (c.unicode()) {
    case u',': case u'.': case u';': case u':': case u'/': case u'\\': case u'|':
    case u'(': case u')': case u'[': case u']': case u'{': case u'}': case u'_': case u'-':
    case 0x2010: case 0x2011: case 0x2012: case 0x2013: case 0x2014: case 0x2212:
    case u'\'': case 0x2019: case u'`': case 0x00B4:
        return true;
    default:
        return false;
    }
}

bool isBlank(QChar c)
{
    return c.isSpace() || c == QChar(0xFEFF);
}

// Trims and collapses every run of white space into one blank, in one pass.
QString collapseBlanks(QStringView text)
{
    QString out;
    out.reserve(text.size());
    bool pendingBlank = false;
    for (QChar c : text) {
        if (isBlank(c)) {
            pendingBlank = !out.isEmpty();
            continue;
        }
        if (pendingBlank) {
            out.append(u' ');
            pendingBlank = false;
        }
        out.append(c);
    }
    return out;
}

} // namespace

std::optional<QString> trimToNull(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    QString trimmed = text->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

std::optional<QString> emptyToNull(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

QString normalizeLowerTrim(const std::optional<QString>& text)
{
    return text ? text->trimmed().toLower() : QString();
}

QString digitsAndPlusOnly(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if ((c >= u'0' && c <= u'9') || c == u'+')
            out.append(c);
    }
    return out;
}

QString collapseWhitespaceLower(QStringView text)
{
    return collapseBlanks(text).toLower();
}

QString normalizeSearchText(QStringView text)
{
    QString lower = text.trimmed().toString().toLower();
    for (QChar& c : lower) {
        if (isSearchSeparator(c))
            c = u' ';
    }
    return collapseBlanks(lower);
}

QStringList searchWords(QStringView text)
{
    const QString normalized = normalizeSearchText(text);
    return normalized.isEmpty() ? QStringList() : normalized.split(u' ');
}

bool isProperWordPrefix(const QStringList& shorter, const QStringList& longer)
{
    return shorter.size() < longer.size() && std::equal(shorter.begin(), shorter.end(), longer.begin());
}

bool containsDigit(QStringView word)
{
    return std::any_of(word.begin(), word.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

bool looseNameMatch(QStringView a, QStringView b)
{
    const QStringList wordsA = searchWords(a);
    const QStringList wordsB = searchWords(b);
    if (wordsA.isEmpty() || wordsB.isEmpty())
        return false;
    if (wordsA == wordsB)
        return true;
    const bool aIsShorter = wordsB.size() >= wordsA.size();
    const QStringList& shorter = aIsShorter ? wordsA : wordsB;
    const QStringList& longer = aIsShorter ? wordsB : wordsA;
    if (isProperWordPrefix(shorter, longer))
        return true;
    if (shorter.size() >= 3 || std::any_of(shorter.begin(), shorter.end(), [](const QString& word) { return containsDigit(word); })) {
        return std::all_of(shorter.begin(), shorter.end(),
            [&](const QString& word) { return longer.contains(word); });
    }
    return false;
}

int levenshteinDistance(QStringView a, QStringView b)
{
    if (a.size() < b.size())
        std::swap(a, b);
    // One row of the table, indexed by the shorter text, is enough.
    QList<int> row(b.size() + 1);
    for (qsizetype j = 0; j <= b.size(); ++j)
        row[j] = int(j);
    for (qsizetype i = 1; i <= a.size(); ++i) {
        int diagonal = row[0];
        row[0] = int(i);
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const int above = row[j];
            row[j] = std::min({above + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

QString stripHtmlToText(QStringView html)
{
    static const QRegularExpression lineBreak(QStringLiteral(R"(<\s*br\s*/?\s*>)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    QString text = html.toString();
    text.replace(lineBreak, QStringLiteral(" "));
    text.replace(tag, QStringLiteral(" "));
    return collapseBlanks(text);
}

QString replaceCharacters(QStringView text, const QHash<QChar, QString>& table)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const auto found = table.constFind(c);
        if (found != table.constEnd())
            out += *found;
        else
            out += c;
    }
    return out;
}

QString joinDistinctNonEmpty(const QStringList& values)
{
    QStringList kept;
    QSet<QString> seen;
    for (const QString& value : values) {
        if (value.isEmpty() || seen.contains(value))
            continue;
        seen.insert(value);
        kept.append(value);
    }
    return kept.join(QStringLiteral(", "));
}

} // namespace quorvane
