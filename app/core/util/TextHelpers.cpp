#include "core/util/TextHelpers.h"

#include <QRegularExpression>
#include <QStringList>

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

bool hasDigit(QStringView word)
{
    return std::any_of(word.begin(), word.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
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

bool looseNameMatch(QStringView a, QStringView b)
{
    const QStringList wordsA = normalizeSearchText(a).split(u' ', Qt::SkipEmptyParts);
    const QStringList wordsB = normalizeSearchText(b).split(u' ', Qt::SkipEmptyParts);
    if (wordsA.isEmpty() || wordsB.isEmpty())
        return false;
    if (wordsA == wordsB)
        return true;
    const bool aIsShorter = wordsB.size() >= wordsA.size();
    const QStringList& shorter = aIsShorter ? wordsA : wordsB;
    const QStringList& longer = aIsShorter ? wordsB : wordsA;
    if (shorter.size() < longer.size() && std::equal(shorter.begin(), shorter.end(), longer.begin()))
        return true;
    if (shorter.size() >= 3 || std::any_of(shorter.begin(), shorter.end(), hasDigit)) {
        return std::all_of(shorter.begin(), shorter.end(),
            [&](const QString& word) { return longer.contains(word); });
    }
    return false;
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

} // namespace quorvane
