/*
 * Condenses the maintenance summaries into what an alerts panel shows: cards for trucks with
 * issues, totals by level, or a single line when there are none. One pass over the summaries adds
 * up the counts and builds the cards in input order. Whether any card came out of it then decides
 * between the all-clear line and the totals. Texts are composed here in the requested language, so
 * a language change needs a new call.
 */
#include "fleet/logic/FleetMaintenanceAlerts.h"

#include "fleet/logic/MaintenanceLabels.h"

#include <cmath>

namespace quorvane {

namespace {

// Item lines shown on one card; the rest are summed up in its "more" text.
constexpr int kItemsShown = 3;

QString countChip(MaintenanceAlertLevel level, qint64 count, Language language)
{
    const QString n = QString::number(count);
    switch (level) {
    case MaintenanceAlertLevel::overdue:
        return language == Language::english ? u"Overdue ("_qs + n + u')' : u"Просрочени ("_qs + n + u')';
    case MaintenanceAlertLevel::due:
        return language == Language::english ? u"Due ("_qs + n + u')' : u"Дължими ("_qs + n + u')';
    // The caller passes only overdue, due or upcoming, so the default stands for upcoming.
    default:
        return language == Language::english ? u"Upcoming ("_qs + n + u')' : u"Предстоящи ("_qs + n + u')';
    }
}

QString totalText(MaintenanceAlertLevel level, qint64 count, Language language)
{
    const QString n = QString::number(count);
    const bool english = language == Language::english;
    switch (level) {
    case MaintenanceAlertLevel::overdue:
        return english ? n + u" overdue"_qs : u"Просрочени: "_qs + n;
    case MaintenanceAlertLevel::due:
        return english ? n + u" due"_qs : u"Дължими: "_qs + n;
    case MaintenanceAlertLevel::upcoming:
        return english ? n + u" upcoming"_qs : u"Предстоящи: "_qs + n;
    case MaintenanceAlertLevel::normal:
        return english ? n + u" OK"_qs : u"Наред: "_qs + n;
    }
    return {};
}

// Decided by the three counts alone; neither the summary's level nor its item list is consulted.
bool hasIssues(const ServiceDueSummary& summary)
{
    return summary.overdueCount > 0 || summary.dueCount > 0 || summary.upcomingCount > 0;
}

} // namespace

QString fleetAlertDistanceText(double remainingKm, Language language)
{
    // The sign is dropped here and expressed by the wording below: 350.6 becomes "351 km left" and
    // -1250.4 becomes "1250 km overdue". Exactly 0 reads as "0 km left".
    const QString km = QString::number(qint64(std::llround(std::fabs(remainingKm))));
    const bool english = language == Language::english;
    if (remainingKm >= 0)
        return english ? km + u" km left"_qs : u"Оставащи км: "_qs + km;
    return english ? km + u" km overdue"_qs : u"Просрочени км: "_qs + km;
}

FleetMaintenanceAlerts fleetMaintenanceAlerts(const QList<ServiceDueSummary>& summaries, Language language)
{
    FleetMaintenanceAlerts alerts;
    // With no summaries the result keeps its default state, distinct from allOk, which needs at
    // least one truck without issues.
    if (summaries.isEmpty())
        return alerts;
    // The first three add up the counts inside the summaries, while ok rises by one for each
    // summary without issues.
    qint64 overdue = 0, due = 0, upcoming = 0, ok = 0;
    for (const ServiceDueSummary& summary : summaries) {
        overdue += summary.overdueCount;
        due += summary.dueCount;
        upcoming += summary.upcomingCount;
        if (!hasIssues(summary)) {
            ++ok;
            continue;
        }
        FleetAlertTruckCard card;
        card.truck = summary.truck;
        card.level = summary.level;
        // The chip names only the most urgent level present: with 0 overdue, 2 due and 5 upcoming
        // it reads "Due (2)".
        if (summary.overdueCount > 0)
            card.chip = countChip(MaintenanceAlertLevel::overdue, summary.overdueCount, language);
        else if (summary.dueCount > 0)
            card.chip = countChip(MaintenanceAlertLevel::due, summary.dueCount, language);
        else
            card.chip = countChip(MaintenanceAlertLevel::upcoming, summary.upcomingCount, language);
        int notNormal = 0;
        for (const ServiceDueItem& item : summary.items) {
            if (item.level == MaintenanceAlertLevel::normal)
                continue;
            // Counting goes on past the limit, because the remainder is needed afterwards: five
            // such items give three lines and "+2 more". The first three in the summary's order
            // are shown, without sorting by urgency.
            if (++notNormal <= kItemsShown)
                card.items.append({item.level, maintenanceTypeLabel(language, item.maintenanceType, item.customTypeName),
                    fleetAlertDistanceText(item.remainingKm, language)});
        }
        if (notNormal > kItemsShown)
            card.more = u'+' + QString::number(notNormal - kItemsShown) + (language == Language::english ? u" more"_qs : u" още"_qs);
        alerts.cards.append(std::move(card));
    }
    // No card means every summary was free of issues, so ok equals the number of summaries.
    if (alerts.cards.isEmpty()) {
        alerts.state = FleetMaintenanceAlerts::State::allOk;
        alerts.okLine = language == Language::english ? QString::number(ok) + u" truck(s) with no maintenance issues"_qs
                                                      : u"Камиони без проблеми с поддръжката: "_qs + QString::number(ok);
        return alerts;
    }
    alerts.state = FleetMaintenanceAlerts::State::issues;
    // The array fixes the display order, most urgent first, and levels with a count of 0 are left
    // out.
    const std::pair<MaintenanceAlertLevel, qint64> totals[] = {{MaintenanceAlertLevel::overdue, overdue},
        {MaintenanceAlertLevel::due, due}, {MaintenanceAlertLevel::upcoming, upcoming}, {MaintenanceAlertLevel::normal, ok}};
    for (const auto& [level, count] : totals) {
        if (count > 0)
            alerts.totals.append({level, totalText(level, count, language)});
    }
    return alerts;
}

} // namespace quorvane
