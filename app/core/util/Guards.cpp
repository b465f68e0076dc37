/*
 * Stateless text checks: one tests a fixed 36-character layout position by position, the other
 * compares against two exact, case-sensitive words.
 */
#include "core/util/Guards.h"

namespace quorvane {

namespace {

bool isHex(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

} // namespace

bool isUuid(const std::optional<QString>& text)
{
    // Missing text fails here, and the exact length keeps each at(i) below in range.
    if (!text || text->size() != 36)
        return false;
    for (qsizetype i = 0; i < 36; ++i) {
        const QChar c = text->at(i);
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? c != u'-' : !isHex(c))
            return false;
    }
    return true;
}

bool isOwnerOrAdmin(QStringView role)
{
    return role == u"admin" || role == u"owner";
}

} // namespace quorvane
