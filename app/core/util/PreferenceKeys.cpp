/*
 * Builds storage keys for preferences in two steps: a scope text is made from the company and user
 * ids, and a caller then joins it to a base key. Nothing is cached, so equal inputs give equal
 * keys.
 */
#include "core/util/PreferenceKeys.h"

namespace quorvane {

namespace {

bool isKeyCharacter(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')
        || c == u'_' || c == u'-';
}

// A kept underscore also ends a run, so "a_ b" gives "a__b". Text of symbols alone is not blank:
// "!!" gives "_", not the fallback.
QString scopePart(const std::optional<QString>& value, QStringView fallback)
{
    const QStringView trimmed = value ? QStringView(*value).trimmed() : QStringView();
    if (trimmed.isEmpty())
        return fallback.toString();
    QString out;
    out.reserve(trimmed.size());
    bool inRun = false;
    for (QChar c : trimmed) {
        if (isKeyCharacter(c)) {
            out.append(c);
            inRun = false;
        } else if (!inRun) {
            out.append(u'_');
            inRun = true;
        }
    }
    return out;
}

} // namespace

QString storageScopeKey(const std::optional<QString>& companyId, const std::optional<QString>& userId)
{
    return QStringLiteral("company_") + scopePart(companyId, u"no_company") + QStringLiteral(".user_")
        + scopePart(userId, u"guest");
}

QString scopedPreferenceKey(QStringView baseKey, QStringView scopeKey)
{
    return baseKey.toString() + u'.' + scopeKey.toString();
}

} // namespace quorvane
