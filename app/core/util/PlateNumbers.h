#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

class QRegularExpression;

namespace quorvane {

// Licence plates as drivers, GPS providers and customers type them: Latin or Cyrillic look-alike
// letters, any case, with blanks, dashes or dots between the parts.

// A whole normalised plate: 1-3 plate letters, 3-6 digits, 0-3 plate letters.
const QRegularExpression& plateNumberPattern();
// A plate inside free text; group 1 is the plate as written (Cyrillic look-alikes, separators).
const QRegularExpression& plateSearchPattern();

// Cyrillic look-alikes mapped to Latin, everything else upper-cased, blanks, "-" and "." removed.
QString normalizePlateNumber(QStringView text);
// A comparison key: trimmed, upper-cased, look-alikes mapped, only A-Z and 0-9 kept; none when
// nothing remains.
std::optional<QString> normalizePlateKey(const std::optional<QString>& value);
// Whether an already normalised text is a whole plate.
bool isValidPlateNumber(QStringView text);
bool platesEqual(QStringView a, QStringView b);
// True for an empty search; otherwise whether the normalised plate contains the normalised search.
bool plateMatchesSearch(QStringView plate, QStringView search);
// The distinct normalised plates mentioned in `text`, in order of first appearance.
QStringList extractPlateNumbers(QStringView text);
// The plates of `primary`, or of `fallback` when `primary` has none and `fallback` is not blank.
QStringList extractPlatesWithFallback(QStringView primary, const std::optional<QString>& fallback);

} // namespace quorvane
