#pragma once

// Place names as tariff destinations, stop addresses and workbook rows write them: in Cyrillic or
// Latin letters, with village and town prefixes, postcodes, streets, regions and country names.
// Pure functions over text; none of them fails on any input.

#include "domain/catalogue/TariffEnums.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace quorvane {

// Latin key: lower-case a-z, digits and single spaces (Cyrillic and common accents transliterated,
// every other character a space).
QString foldPlaceName(const QString& text);
// The folded name, replaced by its canonical spelling when the whole name is a known alias.
QString canonicalPlaceName(const QString& text);
// The name without parenthesised parts, a trailing town word and one leading settlement prefix;
// the script is kept.
QString stripPlaceName(const QString& text);
// The canonical form of the first parenthesised part, none when there is none.
std::optional<QString> placeQualifier(const QString& text);
// What identifies a destination within a plant: the canonical stripped name and its qualifier.
QString baumitDestinationKey(const QString& name);
// Punctuation replaced by spaces; script and letter case kept.
QString simplifyPlaceText(const QString& text);
// Whether a key holds a letter a-z.
bool hasLatinLetter(const QString& key);
// Whether `words` occurs in `text` as whole words.
bool containsAsWords(const QString& text, const QString& words);

// The plant a configured loading site or a named plant text refers to (Elin Pelin wins).
std::optional<BaumitPlant> plantOfSiteAddress(const QString& address);
// The folded locality candidates of an address, in address order.
QStringList placeCandidatesOf(const QString& address);
// The plant named by a loading address: exactly one of the two, else none.
std::optional<BaumitPlant> plantOfLoadingAddress(const QString& address);
// The place a destination suggestion proposes, possibly followed by its region in parentheses;
// empty when the address names no place.
QString extractPlaceName(const QString& address);
// The canonical region names an address mentions: parenthesised texts first, then the parts that
// carry a region word; duplicates as often as they occur.
QStringList regionHintsOfAddress(const QString& address);

} // namespace quorvane
