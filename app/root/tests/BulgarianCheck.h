#pragma once

// What a Bulgarian screen must not show: a text of the product's own English/Bulgarian pairs in its
// English form (a unit's " km" too), or a date or time written the English way (month and weekday
// names, 3/1/2027, 1:29 PM). Numbers have one form in both languages: they are not judged.
//
// The pairs are read from the product's sources (everything under app/ but the tests), whatever
// way a pair is spelled there: a TextPair, an enum's label("...", "..."), pick(language, "...",
// "..."), strings({"...", "..."}) or isEnglish() ? QStringLiteral("...") : QStringLiteral("..."). A
// pair is two string literals side by side (a comma or the ternary's colon between them) whose
// second holds Cyrillic and whose first holds Latin words and none; a code ("BG") is no text.
// An English text with %1 is a pattern; one that starts or ends with a blank or a colon is a
// fragment joined to a value ("Odometer: ", " km") and refused wherever it shows inside a text.

#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

namespace quorvane::testing {

class BulgarianCheck {
public:
    // Reads the pairs of the sources under `appRoot` (the checkout's app/).
    explicit BulgarianCheck(const QString& appRoot);

    // The texts among `shown` that a Bulgarian screen must not show, each with why ("English
    // text", "English date", "English time"). A text that holds one of `data` (names, codes and
    // plates the test typed or seeded) is judged without it.
    QStringList refused(const QStringList& shown, const QSet<QString>& data) const;

    // Why one text is refused; empty when it is not.
    QString whyRefused(const QString& text) const;

    qsizetype englishTexts() const { return m_exact.size(); }

private:
    QSet<QString> m_exact;
    QList<QRegularExpression> m_inside; // the fragments and the longer texts, wherever they show
    QList<QRegularExpression> m_patterns;
};

// The pairs' English texts of one source text (for the check's own test).
struct SourcePairs {
    QStringList exact;
    QStringList fragments;
    QStringList patterns;
};
SourcePairs englishOfPairs(const QString& source);

} // namespace quorvane::testing
