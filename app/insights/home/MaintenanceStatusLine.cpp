/*
 * Words and colours for a truck's maintenance state. The status line picks the summary's most
 * urgent item, classes it as overdue, soon due or later by its level and its remaining figures,
 * and then phrases it in days or kilometres.
 */
#include "insights/home/MaintenanceStatusLine.h"

#include <cmath>

namespace quorvane {

TextPair maintenanceLevelLabel(MaintenanceAlertLevel level)
{
    switch (level) {
    case MaintenanceAlertLevel::normal:
        return {"OK", "ОК"};
    case MaintenanceAlertLevel::upcoming:
        return {"Upcoming", "Предстоящ"};
    case MaintenanceAlertLevel::due:
        return {"Due", "Дължим"};
    case MaintenanceAlertLevel::overdue:
        break;
    }
    return {"Overdue", "Просрочен"};
}

HomeColourRole maintenanceLevelColour(MaintenanceAlertLevel level)
{
    switch (level) {
    case MaintenanceAlertLevel::normal:
        return HomeColourRole::muted;
    case MaintenanceAlertLevel::upcoming:
        return HomeColourRole::info;
    case MaintenanceAlertLevel::due:
        return HomeColourRole::warning;
    case MaintenanceAlertLevel::overdue:
        break;
    }
    return HomeColourRole::danger;
}

std::optional<ServiceDueItem> mostUrgentServiceItem(const ServiceDueSummary& summary)
{
    if (summary.items.isEmpty())
        return std::nullopt;
    // The comparison puts the more urgent item first, so the "minimum" is the one wanted. It
    // relies on the level's enumerators rising with severity. Among full equals min_element keeps
    // the earliest.
    const auto it = std::min_element(summary.items.cbegin(), summary.items.cend(),
        [](const ServiceDueItem& a, const ServiceDueItem& b) {
            if (a.level != b.level)
                return static_cast<int>(a.level) > static_cast<int>(b.level);
            return a.remainingKm < b.remainingKm;
        });
    return *it;
}

namespace {
// Halves go away from zero: 2.5 becomes 3 and -2.5 becomes -3.
qint64 roundedAway(double value)
{
    return static_cast<qint64>(std::round(value));
}
} // namespace

QString maintenanceStatusLine(const ServiceDueSummary& summary, Language language,
    const MaintenanceTypeLabeler& labelOf)
{
    const std::optional<ServiceDueItem> item = mostUrgentServiceItem(summary);
    if (!item)
        return maintenanceAllClearText.pick(language);
    const bool english = language == Language::english;
    // Without a labeler the custom name stands in, or an empty text when there is none.
    const QString label = labelOf ? labelOf(language, item->maintenanceType, item->customTypeName)
                                  : item->customTypeName.value_or(QString());
    const QString prefix = label + u" • "_qs;
    const bool byKm = item->hasCurrentKm && item->isKmBased;
    const double km = item->remainingKm;
    const std::optional<qint64> days = item->daysRemaining;

    // The figures can raise the wording above the stored level: a kilometre item at -46 reads as
    // overdue whatever its level.
    const bool overdue = item->level == MaintenanceAlertLevel::overdue || (byKm && km < 0) || (days && *days < 0);
    // Both limits are inclusive and tested before rounding: 500 km left reads "Due in 500 km", but
    // 500.4 km reads "In 500 km" unless the level or the days make it due.
    const bool dueSoon = !overdue
        && (item->level == MaintenanceAlertLevel::due || (byKm && km >= 0 && km <= 500)
            || (days && *days >= 0 && *days <= 7));

    // Days are used only when kilometres do not apply; an item with both is phrased in kilometres.
    if (!byKm && days) {
        const QString n = QString::number(*days < 0 ? -*days : *days);
        if (overdue)
            return prefix + (english ? u"Overdue by "_qs + n + u" days"_qs : u"Просрочен с "_qs + n + u" дни"_qs);
        if (dueSoon)
            return prefix + (english ? u"Due in "_qs + n + u" days"_qs : u"Дължим след "_qs + n + u" дни"_qs);
        return prefix + (english ? u"In "_qs + n + u" days"_qs : u"След "_qs + n + u" дни"_qs);
    }
    if (overdue) {
        // The words say it is past, so the sign is dropped: -46.4 gives "Overdue by 46 km".
        const QString k = QString::number(roundedAway(std::abs(km)));
        return prefix + (english ? u"Overdue by "_qs + k + u" km"_qs : u"Просрочен с "_qs + k + u" км"_qs);
    }
    const QString r = QString::number(roundedAway(km));
    if (dueSoon)
        return prefix + (english ? u"Due in "_qs + r + u" km"_qs : u"Дължим след "_qs + r + u" км"_qs);
    return prefix + (english ? u"In "_qs + r + u" km"_qs : u"След "_qs + r + u" км"_qs);
}

} // namespace quorvane
