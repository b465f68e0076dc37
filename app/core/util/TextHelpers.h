#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

namespace quorvane {

// Text clean-up for storing, searching and matching names.

// Trimmed text, or none for no text or a blank one.
std::optional<QString> trimToNull(const std::optional<QString>& text);
// The text as it is, or none for an empty one (a blank text is kept).
std::optional<QString> emptyToNull(const QString& text);
// Trimmed and in lower case; the empty text for none. Custom maintenance names compare this way.
QString normalizeLowerTrim(const std::optional<QString>& text);
// Only the digits 0-9 and "+" (phone numbers).
QString digitsAndPlusOnly(QStringView text);
// Trimmed, every run of white space one blank, lower case.
QString collapseWhitespaceLower(QStringView text);
// Lower case with punctuation, dashes and apostrophes as blanks and white space collapsed, so
// that "Trans-Logistic, OOD" and "trans logistic ood" compare equal.
QString normalizeSearchText(QStringView text);
// The words of `normalizeSearchText` of the text; none for a text without any.
QStringList searchWords(QStringView text);
// Whether `shorter` has fewer words than `longer` and they begin it, word for word.
bool isProperWordPrefix(const QStringList& shorter, const QStringList& longer);
// Whether the word holds a decimal digit 0-9.
bool containsDigit(QStringView word);
// Whether two company or person names plausibly name the same party: equal after
// `normalizeSearchText`, or the shorter one's words begin the longer one, or (for three or more
// words, or words with digits) every word of the shorter one occurs in the longer one.
bool looseNameMatch(QStringView a, QStringView b);
// The edit distance of two texts: insertions, deletions and substitutions of single UTF-16
// characters, each costing 1.
int levenshteinDistance(QStringView a, QStringView b);
// The text of an HTML fragment on one line: line breaks and tags become blanks.
QString stripHtmlToText(QStringView html);
// The non-empty values, each once in the order first met, joined by ", ".
QString joinDistinctNonEmpty(const QStringList& values);
// Each character replaced by its text in `table` (a transliteration), the others kept.
QString replaceCharacters(QStringView text, const QHash<QChar, QString>& table);

} // namespace quorvane
