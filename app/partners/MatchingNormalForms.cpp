/*
 * Brings names and plate texts into comparable forms and separates truck and trailer plates
 * written into one field. The splitting works in layers: splitVehiclePlates tries each field with
 * splitCombinedPlateText, which keeps a piece only if looksLikePlateNumber accepts it. That test
 * merely counts characters, while parsePlateParts demands letters, digits and optional letters in
 * this order.
 */
#include "partners/api/MatchingNormalForms.h"

#include "core/util/PlateNumbers.h"
#include "core/util/TextHelpers.h"

#include <QRegularExpression>
#include <QStringList>

namespace quorvane {

QString normalizeMatchName(QStringView text)
{
    static const QRegularExpression other(QStringLiteral(R"([^\p{L}\p{N}\s])"),
        QRegularExpression::UseUnicodePropertiesOption);
    QString lower = text.toString().toLower();
    // A space, not nothing, replaces each such character, so "A-B" becomes "a b" and not "ab".
    lower.replace(other, QStringLiteral(" "));
    return collapseWhitespaceLower(lower);
}

std::optional<PlateParts> parsePlateParts(QStringView text)
{
    static const QRegularExpression pattern(QStringLiteral(R"(^([A-Z]+)(\d+)([A-Z]*)$)"));
    const QString normalized = normalizePlateNumber(text);
    if (normalized.size() < 5)
        return std::nullopt;
    const QRegularExpressionMatch m = pattern.match(normalized);
    if (!m.hasMatch())
        return std::nullopt;
    // The normalized text "CB1234AB" gives prefix "CB", digits "1234", suffix "AB" and letters
    // "CBAB".
    PlateParts parts;
    parts.normalized = normalized;
    parts.prefix = m.captured(1);
    parts.digits = m.captured(2);
    parts.suffix = m.captured(3);
    parts.letters = parts.prefix + parts.suffix;
    return parts;
}

bool looksLikePlateNumber(QStringView text)
{
    int letters = 0;
    int digits = 0;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'А' && u <= u'я'))
            ++letters;
        else if (u >= u'0' && u <= u'9')
            ++digits;
    }
    // Other characters are neither counted nor refused: "CB 1234 AB" has 4 letters and 4 digits
    // and passes, "12/2024" has no letters and fails.
    return letters + digits >= 5 && digits >= 2 && letters >= 2;
}

std::optional<std::pair<QString, QString>> splitCombinedPlateText(const std::optional<QString>& text)
{
    static const QRegularExpression separator(QStringLiteral(R"(\s*[/\\|]\s*)"));
    const std::optional<QString> trimmed = trimToNull(text);
    if (!trimmed)
        return std::nullopt;
    if (!trimmed->contains(u'/') && !trimmed->contains(u'\\') && !trimmed->contains(u'|'))
        return std::nullopt;
    QStringList plates;
    for (const QString& part : trimmed->split(separator)) {
        const QString plate = part.trimmed();
        if (!plate.isEmpty() && looksLikePlateNumber(plate))
            plates.append(plate);
    }
    // "CB1234AB / spare" holds one plate and stays unsplit; of three plates the third is dropped.
    if (plates.size() < 2)
        return std::nullopt;
    return std::pair{plates[0], plates[1]};
}

VehiclePlates splitVehiclePlates(const std::optional<QString>& truck,
    const std::optional<QString>& trailer)
{
    const std::optional<QString> t = trimToNull(truck);
    const std::optional<QString> r = trimToNull(trailer);
    // A trailer given in its own field outranks the second half, which only fills a blank.
    if (const auto split = splitCombinedPlateText(t))
        return {split->first, r ? r : std::optional<QString>(split->second)};
    // The mirror case: the first half becomes the truck only if no truck was given.
    if (const auto split = splitCombinedPlateText(r))
        return {t ? t : std::optional<QString>(split->first), split->second};
    return {t, r};
}

} // namespace quorvane
