/*
 * Reduces place names and addresses to keys that can be compared. Folding is the base, and the
 * canonical form adds an alias lookup, so Cyrillic and Latin spellings can meet in one key. The
 * address functions split the text at commas, semicolons, slashes and line breaks, then sort out
 * streets, regions, countries and numbers part by part. Where a name is to be shown in its own
 * script, the folded text serves for tests while the original text is cut. What stays between
 * calls is a per-thread cache of compiled patterns and a fixed letter table.
 */
#include "tariffs/logic/PlaceNames.h"

#include "core/util/EcmaRegex.h"
#include "core/util/TextHelpers.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <utility>

namespace quorvane {

namespace {

// A copy (the compiled pattern is shared), so that no later compile moves what a caller holds.
QRegularExpression rx(const char* pattern, RegexCase letterCase = RegexCase::sensitive)
{
    // Each call site passes one literal; the compiled forms live as long as their thread.
    static thread_local QHash<QPair<const char*, int>, QRegularExpression> compiled;
    // The key is the literal's address, not its characters. A pattern built at run time must not
    // be passed: its memory could be reused for another pattern, which would then get the wrong
    // compiled form.
    const QPair<const char*, int> key(pattern, int(letterCase));
    auto found = compiled.find(key);
    if (found == compiled.end())
        found = compiled.insert(key, ecmaRegex(QString::fromUtf8(pattern), letterCase));
    return *found;
}

QString replaced(QString text, const QRegularExpression& pattern, const QString& by)
{
    return text.replace(pattern, by);
}

// Unlike `replaced`, takes out one match at most, so a second prefix further on survives.
QString removedFirst(const QString& text, const QRegularExpression& pattern)
{
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return text;
    return text.left(match.capturedStart()) + text.mid(match.capturedEnd());
}

const QHash<QChar, QString>& transliteration()
{
    // Holds lower-case letters only, so text has to be lower-cased before the lookup.
    static const QHash<QChar, QString> table = [] {
        QHash<QChar, QString> t;
        const std::array<std::pair<const char16_t*, const char*>, 45> rows{{
            {u"а", "a"}, {u"б", "b"}, {u"в", "v"}, {u"г", "g"}, {u"д", "d"}, {u"е", "e"}, {u"ж", "zh"},
            {u"з", "z"}, {u"и", "i"}, {u"й", "y"}, {u"к", "k"}, {u"л", "l"}, {u"м", "m"}, {u"н", "n"},
            {u"о", "o"}, {u"п", "p"}, {u"р", "r"}, {u"с", "s"}, {u"т", "t"}, {u"у", "u"}, {u"ф", "f"},
            {u"х", "h"}, {u"ц", "ts"}, {u"ч", "ch"}, {u"ш", "sh"}, {u"щ", "sht"}, {u"ъ", "a"}, {u"ь", "y"},
            {u"ю", "yu"}, {u"я", "ya"}, {u"ѝ", "i"}, {u"ё", "e"}, {u"á", "a"}, {u"à", "a"}, {u"â", "a"},
            {u"ä", "a"}, {u"é", "e"}, {u"è", "e"}, {u"ê", "e"}, {u"ë", "e"}, {u"ó", "o"}, {u"ö", "o"},
            {u"ü", "u"}, {u"ú", "u"}, {u"í", "i"},
        }};
        for (const auto& [from, to] : rows)
            t.insert(QChar(from[0]), QString::fromLatin1(to));
        return t;
    }();
    return table;
}

// The left side is compared with folded text and so must itself be in folded form: lower-case
// Latin, no punctuation, single spaces. "София" folds to "sofiya", which is why "sofia" is mapped
// to that spelling.
const std::array<std::pair<const char*, const char*>, 15> kAliases{{
    {"sofia", "sofiya"},
    {"st zagora", "stara zagora"},
    {"v tarnovo", "veliko tarnovo"},
    {"v turnovo", "veliko tarnovo"},
    {"veliko turnovo", "veliko tarnovo"},
    {"g oryahovitsa", "gorna oryahovitsa"},
    {"gorna oriahovitsa", "gorna oryahovitsa"},
    {"sv konstantin i elena", "sveti konstantin i elena"},
    {"st konstantin and elena", "sveti konstantin i elena"},
    {"saints constantine and helena", "sveti konstantin i elena"},
    {"kazanluk", "kazanlak"},
    {"shoumen", "shumen"},
    {"nessebar", "nesebar"},
    {"nesebur", "nesebar"},
    {"opak", "opaka"},
}};

QString collapsed(const QString& text)
{
    return replaced(text, rx("\\s+"), QStringLiteral(" ")).trimmed();
}

} // namespace

QString foldPlaceName(const QString& text)
{
    // Letters are transliterated before the next step, which would otherwise blank out the
    // Cyrillic ones. "гр. София" becomes "gr. sofiya", then "gr sofiya".
    QString out = replaceCharacters(text.toLower(), transliteration());
    out = replaced(out, rx("[^a-z0-9\\s]"), QStringLiteral(" "));
    return collapsed(out);
}

QString canonicalPlaceName(const QString& text)
{
    const QString folded = foldPlaceName(text);
    // "St. Zagora" folds to "st zagora" and returns "stara zagora"; with any further word in the
    // text, no alias applies.
    for (const auto& [from, to] : kAliases) {
        if (folded == QLatin1String(from))
            return QString::fromLatin1(to);
    }
    return folded;
}

QString stripPlaceName(const QString& text)
{
    QString out = text.trimmed();
    // Parentheses go first, so that a town word in front of them becomes the end of the text:
    // "Ямбол град (Ямбол)" gives "Ямбол".
    out = replaced(out, rx("\\([^)]*\\)"), QString());
    out = replaced(out, rx("(?:\\s*-\\s*|\\s+)(?:град|grad)\\s*$", RegexCase::insensitive), QString());
    // An abbreviation needs a dot or a space after it, so the first letter of "София" is not taken
    // for the village prefix "с".
    out = removedFirst(out,
        rx("^(?:(?:с|s|гр|gr)\\.\\s*|(?:с|s|село|selo|village|гр|gr|град|grad|city|town)\\s+)", RegexCase::insensitive));
    return out.trimmed();
}

std::optional<QString> placeQualifier(const QString& text)
{
    const QRegularExpressionMatch match = rx("\\(([^)]+)\\)").match(text);
    if (!match.hasMatch())
        return std::nullopt;
    return canonicalPlaceName(match.captured(1));
}

QString baumitDestinationKey(const QString& name)
{
    // The qualifier is read from the full `name`, since stripping removes it. "с. Труд (Пловдив)"
    // gives "trud (plovdiv)", which keeps places of the same name apart.
    QString key = canonicalPlaceName(stripPlaceName(name));
    if (const std::optional<QString> qualifier = placeQualifier(name))
        key += QStringLiteral(" (") + *qualifier + QLatin1Char(')');
    return key;
}

QString simplifyPlaceText(const QString& text)
{
    return collapsed(replaced(text, rx("[^\\p{L}\\p{N}\\s]"), QStringLiteral(" ")));
}

bool hasLatinLetter(const QString& key)
{
    // Looks for lower-case letters, so it suits folded keys; "SOFIA" would give false.
    return std::any_of(key.cbegin(), key.cend(), [](QChar c) { return c >= u'a' && c <= u'z'; });
}

bool containsAsWords(const QString& text, const QString& words)
{
    // The added spaces let a match at either end count as a whole word. Both texts need single
    // spaces between words, as folding leaves them.
    return (QLatin1Char(' ') + text + QLatin1Char(' ')).contains(QLatin1Char(' ') + words + QLatin1Char(' '));
}

std::optional<BaumitPlant> plantOfSiteAddress(const QString& address)
{
    // This step keeps the script, hence the test for both spellings. A hyphen becomes a space, so
    // "Елин-Пелин" is found too.
    const QString t = simplifyPlaceText(address).toLower();
    if (t.contains(u"елин пелин") || t.contains(u"elin pelin"))
        return BaumitPlant::elinPelin;
    if (t.contains(u"ямбол") || t.contains(u"yambol"))
        return BaumitPlant::yambol;
    return std::nullopt;
}

QStringList placeCandidatesOf(const QString& address)
{
    const QString flat = replaced(address, rx("\\([^)]*\\)"), QStringLiteral(" "));
    QStringList parts;
    for (const QString& part : flat.split(rx("[,;/\\n]")))
        parts.append(foldPlaceName(part));
    // Parts that open with a settlement word, possibly after a number, push out all unmarked
    // parts. "гр. Ямбол, Елин Пелин" therefore yields just "yambol".
    QStringList marked;
    for (const QString& part : parts) {
        if (rx("^(?:\\d+\\s+)?(?:gr|grad|city|town|s|selo|village)\\s+").match(part).hasMatch())
            marked.append(part);
    }
    const QStringList& chosen = marked.isEmpty() ? parts : marked;
    QStringList result;
    for (QString part : chosen) {
        const QRegularExpressionMatch street = rx("\\b(ul|ulitsa|bul|bulevard|street|str|road|rd|avenue|ave)\\b").match(part);
        // What precedes the street word is kept: "yambol ul sofiya 5" becomes "yambol", so a
        // street named after a town does not count as that town.
        if (street.hasMatch())
            part = part.left(street.capturedStart()).trimmed();
        // Runs after the street cut, so a district named behind the street does not discard the
        // town in front of it.
        if (rx("\\b(obl|oblast|obsht|obshtina|region|municipality|province|district|kv|kvartal|zhk)\\b").match(part).hasMatch())
            continue;
        part = replaced(part, rx("\\b(bulgaria|balgariya|bulgariya|bg)\\b"), QStringLiteral(" "));
        part = replaced(part, rx("\\b\\d+\\b"), QStringLiteral(" "));
        part = removedFirst(part, rx("^(gr|grad|city|town|s|selo|village)\\s+"));
        part = removedFirst(part, rx("\\s+grad$"));
        part = collapsed(part);
        if (!part.isEmpty())
            result.append(part);
    }
    return result;
}

std::optional<BaumitPlant> plantOfLoadingAddress(const QString& address)
{
    bool yambol = false;
    bool elinPelin = false;
    for (const QString& candidate : placeCandidatesOf(address)) {
        yambol = yambol || containsAsWords(candidate, QStringLiteral("yambol"));
        elinPelin = elinPelin || containsAsWords(candidate, QStringLiteral("elin pelin"));
    }
    // Equal flags mean that neither plant or both were found, and an ambiguous address gets no
    // answer.
    if (yambol == elinPelin)
        return std::nullopt;
    return yambol ? BaumitPlant::yambol : BaumitPlant::elinPelin;
}

QString extractPlaceName(const QString& address)
{
    struct Candidate {
        QString name;
        bool marked = false;
    };
    QList<Candidate> candidates;
    QString region;
    for (const QString& raw : address.split(rx("[,;/\\n]"))) {
        QString s = raw.trimmed();
        s = replaced(s, rx("\\((?:Bulgaria|България|BG)\\)", RegexCase::insensitive), QString());
        s = removedFirst(s, rx("\\s+(?:Bulgaria|България|BG)$", RegexCase::insensitive)).trimmed();
        const QString folded = foldPlaceName(s);
        // Without its parentheses, "Trud (Plovdiv region)" no longer ends in a region word and
        // stays a candidate for the place.
        const QString bare = foldPlaceName(replaced(s, rx("\\([^)]*\\)"), QString()));
        if (folded.isEmpty() || rx("^(bulgaria|balgariya|bulgariya|bg|\\d+)$").match(folded).hasMatch())
            continue;
        if (rx("^(obl|oblast|obsht|obshtina|region|municipality|province|district)\\b").match(bare).hasMatch()
            || rx("\\b(province|region|district|municipality)$").match(bare).hasMatch()) {
            // Kept aside for the result; if several parts name a region, the last one stands.
            region = replaced(s,
                rx("(?:обл(?:аст)?|общ(?:ина)?|obl(?:ast)?|obsht(?:ina)?|region|municipality|province|district)\\.?",
                    RegexCase::insensitive),
                QString())
                         .trimmed();
            continue;
        }
        if (rx("^(kv|kvartal|zhk)\\b").match(folded).hasMatch())
            continue;
        // Four leading digits or a settlement word mark a part as the likelier place. This is
        // tested on `s`, before both are cut off.
        const bool marked =
            rx("^\\d{4}\\s|^(?:гр|град|с|село|gr|grad|s|selo|city|town|village)[.\\s]", RegexCase::insensitive).match(s).hasMatch();
        QString t = removedFirst(s, rx("^\\d{4}\\s*"));
        t = replaced(t, rx("\\b\\d{4}\\b"), QString()).trimmed();
        const QRegularExpressionMatch street =
            rx("(?:^|\\s)(?:(?:ул|бул|ul|bul|str|rd|ave)\\.|(?:ул|улица|бул|булевард|ul|ulitsa|bul|bulevard|street|str|road|rd|avenue|ave)(?:\\s|$))",
                RegexCase::insensitive)
                .match(t);
        // Cutting the street first also removes its house number, which would make the digit test
        // below reject the whole part.
        if (street.hasMatch())
            t = t.left(street.capturedStart()).trimmed();
        if (t.isEmpty() || replaced(t, rx("\\([^)]*\\)"), QString()).contains(rx("\\d")))
            continue;
        const QString name = removedFirst(t,
            rx("^(?:(?:гр|gr|с|s)\\.\\s*|(?:град|grad|гр|gr|село|selo|с|s|city|town|village)\\s+)", RegexCase::insensitive))
                                 .trimmed();
        if (!name.isEmpty())
            candidates.append({name, marked});
    }
    if (candidates.isEmpty())
        return {};
    // The last candidate is the default and the last marked one overrides it: "Склад, Пловдив" and
    // "гр. Пловдив, Склад" both give "Пловдив".
    QString chosen = candidates.last().name;
    for (const Candidate& candidate : candidates) {
        if (candidate.marked)
            chosen = candidate.name;
    }
    // Removes region words left inside the name, then the spaces this leaves at the brackets:
    // "Труд (обл. Пловдив)" becomes "Труд ( Пловдив)", then "Труд (Пловдив)".
    chosen = replaced(chosen,
        rx("(?:обл(?:аст)?|общ(?:ина)?|obl(?:ast)?|obsht(?:ina)?|region|municipality|province|district)\\.?(?=\\s|\\))",
            RegexCase::insensitive),
        QString());
    chosen = replaced(chosen, rx("\\(\\s+"), QStringLiteral("("));
    chosen = replaced(chosen, rx("\\s+\\)"), QStringLiteral(")"));
    chosen = collapsed(chosen);
    // A name with its own parentheses keeps them. Otherwise "с. Труд, обл. Пловдив" gives "Труд
    // (Пловдив)".
    if (!region.isEmpty() && !chosen.contains(QLatin1Char('(')))
        return chosen + QStringLiteral(" (") + region + QLatin1Char(')');
    return chosen;
}

QStringList regionHintsOfAddress(const QString& address)
{
    QStringList collected;
    QRegularExpressionMatchIterator inner = rx("\\(([^)]+)\\)").globalMatch(address);
    while (inner.hasNext())
        collected.append(inner.next().captured(1));
    // Parenthesised texts are already collected, so they are cut out here to avoid being taken
    // twice.
    const QString rest = replaced(address, rx("\\([^)]*\\)"), QString());
    const QRegularExpression regionWord = rx("\\b(obl|oblast|obsht|obshtina|region|municipality|province|district)\\b");
    for (const QString& raw : rest.split(rx("[,;/\\n]"))) {
        const QString part = foldPlaceName(raw);
        const QRegularExpressionMatch match = regionWord.match(part);
        if (!match.hasMatch())
            continue;
        // The name may stand on either side of the word: "obl plovdiv" has it after, "plovdiv
        // region" before.
        QString taken = part.mid(match.capturedEnd()).trimmed();
        if (taken.isEmpty())
            taken = part.left(match.capturedStart()).trimmed();
        collected.append(taken);
    }
    QStringList hints;
    for (const QString& text : collected) {
        // Parenthesised texts arrive here unfolded and may still hold region words, a country or
        // numbers. One that holds nothing else, such as "(Bulgaria)", ends up empty and is
        // dropped.
        QString t = foldPlaceName(text);
        t = replaced(t, regionWord, QStringLiteral(" "));
        t = replaced(t, rx("\\b(bulgaria|balgariya|bulgariya|bg)\\b"), QStringLiteral(" "));
        t = replaced(t, rx("\\b\\d+\\b"), QStringLiteral(" "));
        t = collapsed(t);
        if (!t.isEmpty())
            hints.append(canonicalPlaceName(t));
    }
    return hints;
}

} // namespace quorvane
