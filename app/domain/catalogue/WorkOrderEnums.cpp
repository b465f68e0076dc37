/*
 * Maps status texts to enumeration members and to labels. Both readers lower-case the text,
 * compare it with the accepted spellings and end in active, so reading never fails.
 * workOrderStatusLabel works on the raw text instead and returns what it does not know.
 */
#include "domain/catalogue/WorkOrderEnums.h"

#include <QString>

namespace quorvane {

namespace {

bool sameText(const QString& text, const char* expected)
{
    return text == QLatin1StringView(expected);
}

} // namespace

TripStatusEnum EnumReader<TripStatusEnum>::read(QStringView text)
{
    // "In-Progress" becomes "in_progress" and matches. Characters are replaced one for one and
    // nothing is trimmed, so " draft" becomes "_draft" and reads as active.
    QString normalized = text.toString().toLower();
    for (QChar& c : normalized)
        if (c.isSpace() || c == u'-')
            c = u'_';

    if (sameText(normalized, "draft"))
        return TripStatusEnum::draft;
    if (sameText(normalized, "in_progress") || sameText(normalized, "inprogress"))
        return TripStatusEnum::inProgress;
    if (sameText(normalized, "completed"))
        return TripStatusEnum::completed;
    if (sameText(normalized, "cancelled") || sameText(normalized, "canceled"))
        return TripStatusEnum::cancelled;
    return TripStatusEnum::active;
}

TripStatus EnumReader<TripStatus>::read(QStringView text)
{
    // Blanks and hyphens are not folded here: "in-progress" reads as active, while the
    // TripStatusEnum reader gives inProgress.
    const QString lower = text.toString().toLower();
    if (sameText(lower, "draft"))
        return TripStatus::draft;
    if (sameText(lower, "in_progress") || sameText(lower, "inprogress")
        || sameText(lower, "in progress"))
        return TripStatus::inProgress;
    if (sameText(lower, "completed"))
        return TripStatus::completed;
    if (sameText(lower, "cancelled") || sameText(lower, "canceled"))
        return TripStatus::cancelled;
    return TripStatus::active;
}

QString workOrderStatusLabel(const QString& status, Language language)
{
    struct Row {
        const char* value;
        TextPair label;
    };
    // These labels repeat the TripStatusEnum table, so a changed wording has to be changed in
    // both.
    static constexpr Row rows[] = {{"draft", {"Draft", "Чернова"}}, {"active", {"Active", "Активна"}},
        {"in_progress", {"In Progress", "В ход"}}, {"completed", {"Completed", "Завършена"}},
        {"cancelled", {"Cancelled", "Отменена"}}};
    // The match is exact: "Draft" or "canceled" finds no row and is returned as it came.
    for (const Row& row : rows)
        if (status == QLatin1StringView(row.value))
            return row.label.pick(language);
    return status;
}

} // namespace quorvane
