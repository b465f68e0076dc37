#include "BulgarianCheck.h"

#include <QDirIterator>
#include <QFile>

#include <algorithm>

namespace quorvane::testing {

namespace {

bool identifierChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

struct Literal {
    QString text;
    QString gapBefore; // the code between the previous literal and this one, comments left out
};

// Every string literal of a C++ source in order (adjacent ones joined), each with the code that
// stands before it. Raw strings and character literals are skipped.
QList<Literal> literalsOf(const QString& s)
{
    QList<Literal> out;
    QString gap;
    bool lastWasLiteral = false;
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n) {
        const QChar c = s[i];
        if (c == u'/' && i + 1 < n && s[i + 1] == u'/') {
            const qsizetype end = s.indexOf(u'\n', i);
            i = end < 0 ? n : end;
            gap += u' ';
            continue;
        }
        if (c == u'/' && i + 1 < n && s[i + 1] == u'*') {
            const qsizetype end = s.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 2;
            gap += u' ';
            continue;
        }
        if (c == u'\'') {
            // A digit separator (1'000) or a character literal.
            if (i > 0 && s[i - 1].isLetterOrNumber()) {
                ++i;
                continue;
            }
            ++i;
            while (i < n && s[i] != u'\'') {
                if (s[i] == u'\\')
                    ++i;
                ++i;
            }
            ++i;
            gap += QStringLiteral("'c'");
            continue;
        }
        if (c == u'"') {
            // A prefix already went into the gap: take it back out (u8"", u"", L"", R"()").
            qsizetype p = gap.size();
            while (p > 0 && identifierChar(gap[p - 1]))
                --p;
            const QString prefix = gap.mid(p);
            const bool raw = prefix.endsWith(u'R') && (prefix == u"R" || prefix == u"u8R" || prefix == u"uR" || prefix == u"LR");
            if (raw) {
                const qsizetype open = s.indexOf(u'(', i);
                const QString delimiter = u')' + s.mid(i + 1, open - i - 1) + u'"';
                const qsizetype end = s.indexOf(delimiter, open);
                i = end < 0 ? n : end + delimiter.size();
                gap += QStringLiteral("raw");
                lastWasLiteral = false;
                continue;
            }
            if (prefix == u"u8" || prefix == u"u" || prefix == u"L" || prefix == u"U")
                gap.truncate(p);
            ++i;
            QString text;
            while (i < n && s[i] != u'"') {
                if (s[i] == u'\\' && i + 1 < n) {
                    const QChar e = s[i + 1];
                    text += e == u'n' ? QChar(u'\n') : e == u't' ? QChar(u'\t') : e;
                    i += 2;
                } else {
                    text += s[i++];
                }
            }
            ++i;
            // A user-defined suffix ("..."_s, "..."_qs).
            while (i < n && identifierChar(s[i]))
                ++i;
            if (lastWasLiteral && gap.trimmed().isEmpty()) {
                out.last().text += text;
            } else {
                out.append({text, gap});
            }
            gap.clear();
            lastWasLiteral = true;
            continue;
        }
        gap += c;
        if (!c.isSpace())
            lastWasLiteral = false;
        ++i;
    }
    return out;
}

bool hasCyrillic(const QString& text)
{
    static const QRegularExpression cyrillic(QStringLiteral("\\p{Cyrillic}"));
    return cyrillic.match(text).hasMatch();
}

// Text for people: a word of two Latin letters at least, and not a short code in capitals ("BG",
// "EUR") nor a placeholder alone.
bool latinWords(const QString& text)
{
    static const QRegularExpression word(QStringLiteral("[A-Za-z]{2,}"));
    static const QRegularExpression code(QStringLiteral("^[A-Z0-9_]{1,4}$"));
    const QString core = text.trimmed();
    return word.match(core).hasMatch() && !code.match(core).hasMatch() && !hasCyrillic(core);
}

// What stands between the two literals of a pair: a comma, or the colon of a conditional,
// around the calls that make a QString of a literal (and an .arg() of the first).
bool pairSeparator(const QString& gap)
{
    static const QRegularExpression separator(QStringLiteral(
        "^\\s*\\)?\\s*(\\.arg\\([^;{}]*\\)\\s*)*\\)?\\s*[,:]\\s*((QStringLiteral|QLatin1String|QString::fromUtf8|QString::fromLatin1|tr)\\s*\\()?\\s*$"));
    return separator.match(gap).hasMatch();
}

// A literal of rich text without its tags, as a label shows it.
QString plainText(QString text)
{
    static const QRegularExpression tag(QStringLiteral("<[^<>]*>"));
    return text.remove(tag);
}

const QRegularExpression& placeholder()
{
    static const QRegularExpression p(QStringLiteral("%\\d"));
    return p;
}

// The word-bounded form of a text inside another.
QString bounded(const QString& text)
{
    QString out = QRegularExpression::escape(text);
    if (text.front().isLetterOrNumber())
        out.prepend(QStringLiteral("(?<![\\p{L}\\p{N}])"));
    if (text.back().isLetterOrNumber())
        out.append(QStringLiteral("(?![\\p{L}\\p{N}])"));
    return out;
}

int wordCount(const QString& text)
{
    return static_cast<int>(text.split(u' ', Qt::SkipEmptyParts).size());
}

} // namespace

SourcePairs englishOfPairs(const QString& source)
{
    SourcePairs pairs;
    const QList<Literal> literals = literalsOf(source);
    for (qsizetype k = 0; k + 1 < literals.size(); ++k) {
        const QString& en = literals[k].text;
        const QString& bg = literals[k + 1].text;
        if (!hasCyrillic(bg) || !latinWords(en) || !pairSeparator(literals[k + 1].gapBefore))
            continue;
        if (en.trimmed() == bg.trimmed())
            continue;
        const QString plain = plainText(en);
        if (plain.contains(placeholder())) {
            pairs.patterns << plain.trimmed();
        } else if (plain != plain.trimmed() || plain.trimmed().endsWith(u':')) {
            pairs.fragments << plain.trimmed();
        } else {
            pairs.exact << plain.trimmed();
        }
    }
    return pairs;
}

BulgarianCheck::BulgarianCheck(const QString& appRoot)
{
    QSet<QString> inside;
    QSet<QString> patterns;
    QDirIterator files(appRoot, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        if (path.contains(QStringLiteral("/tests/")))
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const SourcePairs pairs = englishOfPairs(QString::fromUtf8(file.readAll()));
        for (const QString& text : pairs.exact) {
            m_exact.insert(text);
            // A sentence shows inside a message with a name before it ("Ivan: Weekly rest is
            // insufficient.").
            if (wordCount(text) >= 3)
                inside.insert(text);
        }
        for (const QString& text : pairs.fragments) {
            static const QRegularExpression twoLetters(QStringLiteral("[A-Za-z]{2,}"));
            if (twoLetters.match(text).hasMatch())
                inside.insert(text);
        }
        for (const QString& text : pairs.patterns)
            patterns.insert(text);
    }
    // One expression of every text that is refused inside another, longest first.
    QStringList sorted(inside.begin(), inside.end());
    std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    // In slices: one expression holds a bounded number of alternatives.
    for (qsizetype from = 0; from < sorted.size(); from += 200) {
        QStringList alternatives;
        for (qsizetype k = from; k < std::min(sorted.size(), from + 200); ++k)
            alternatives << bounded(sorted[k]);
        m_inside << QRegularExpression(QStringLiteral("(?:") + alternatives.join(u'|') + u')', QRegularExpression::UseUnicodePropertiesOption);
        m_inside.last().optimize();
    }
    for (const QString& text : patterns) {
        // The fixed parts around the values; a pattern of too few letters of its own says nothing.
        const QStringList parts = text.split(placeholder());
        const qsizetype letters = std::count_if(text.begin(), text.end(), [](QChar c) { return c.isLetter(); });
        if (letters < 4)
            continue;
        QStringList escaped;
        for (const QString& part : parts)
            escaped << QRegularExpression::escape(part);
        m_patterns << QRegularExpression(QStringLiteral("^") + escaped.join(QStringLiteral(".+")) + u'$',
            QRegularExpression::DotMatchesEverythingOption);
    }
}

QString BulgarianCheck::whyRefused(const QString& text) const
{
    const QString t = text.trimmed();
    // A language's name in its own language, as the language menus list it beside "Български".
    if (t.isEmpty() || t == u"English")
        return {};
    if (m_exact.contains(t))
        return QStringLiteral("English text");
    for (const QRegularExpression& pattern : m_patterns)
        if (pattern.match(t).hasMatch())
            return QStringLiteral("English text (%1)").arg(pattern.pattern());
    for (const QRegularExpression& inside : m_inside)
        if (const QRegularExpressionMatch m = inside.match(t); m.hasMatch())
            return QStringLiteral("English text \"%1\" inside").arg(m.captured());

    static const QRegularExpression names(QStringLiteral(
        "\\b(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec)(uary|ruary|ch|il|e|y|ust|tember|ober|ember)?\\b"
        "|\\b(Mon|Tue|Wed|Thu|Fri|Sat|Sun)(day|sday|nesday|rsday|urday)?\\b"));
    static const QRegularExpression slashes(QStringLiteral("(?<![\\d/])\\d{1,2}/\\d{1,2}/\\d{2,4}(?![\\d/])"));
    static const QRegularExpression meridiem(QStringLiteral("\\b\\d{1,2}:\\d{2}\\s?(AM|PM|am|pm)\\b"));
    if (const QRegularExpressionMatch m = names.match(t); m.hasMatch())
        return QStringLiteral("English date \"%1\"").arg(m.captured());
    if (const QRegularExpressionMatch m = slashes.match(t); m.hasMatch())
        return QStringLiteral("English date \"%1\"").arg(m.captured());
    if (const QRegularExpressionMatch m = meridiem.match(t); m.hasMatch())
        return QStringLiteral("English time \"%1\"").arg(m.captured());

    // Numbers are not judged: their form is the same in both languages (1,200.50) but where a
    // screen writes them in the language's own convention (a distance's decimal comma).
    return {};
}

QStringList BulgarianCheck::refused(const QStringList& shown, const QSet<QString>& data) const
{
    // The longest first: a search typed as the start of a name ("Vol" of "Volvo trucks") would
    // otherwise cut the name and leave its English-looking rest to be judged.
    QStringList longestFirst(data.begin(), data.end());
    std::sort(longestFirst.begin(), longestFirst.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    QStringList out;
    for (const QString& text : shown) {
        QString judged = text;
        if (data.contains(judged.trimmed()))
            continue;
        for (const QString& d : std::as_const(longestFirst))
            if (d.size() >= 3)
                judged.replace(d, QStringLiteral("\u2026"));
        const QString why = whyRefused(judged);
        if (!why.isEmpty()) {
            const QString line = u'"' + text + QStringLiteral("\": ") + why;
            if (!out.contains(line))
                out << line;
        }
    }
    return out;
}

} // namespace quorvane::testing
