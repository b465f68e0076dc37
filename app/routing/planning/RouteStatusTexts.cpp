/*
 * Turns one status input and the elapsed seconds into display texts in English or Bulgarian.
 * `busy()`, true while calculating or while a progress report is present, splits the choices: the
 * title, the check icon, the detail items and the notes each have a busy and an idle case. The
 * function holds no state and reads no clock, so the caller passes a fresh elapsed time to change
 * the timed notes.
 */
#include "routing/planning/RouteStatusTexts.h"

#include <algorithm>

namespace quorvane {

namespace routeStatusTexts_ {
constexpr TextPair calculating{"Calculating truck routes", "Изчисляване на маршрути за камион"};
constexpr TextPair alternatives{"Loading alternative routes", "Зареждане на алтернативни маршрути"};
constexpr TextPair tolls{"Updating toll estimates", "Обновяване на прогнозните пътни такси"};
constexpr TextPair ready{"Your route is ready", "Маршрутът е готов"};
constexpr TextPair nearby{"Checking nearby truck roads", "Проверка на близки пътища за камиони"};
constexpr TextPair kept{"Your current route stays on the map until the new route is verified.",
    "Текущият маршрут остава на картата, докато новият бъде проверен."};
constexpr TextPair keptShort{"Current route kept", "Текущият маршрут е запазен"};
constexpr TextPair longRoute{"Long routes can take longer. You can keep editing while we check truck access.",
    "Дългите маршрути може да отнемат повече време. Можете да продължите с редакцията, докато проверяваме достъпа за камион."};
constexpr TextPair longRouteShort{"Long route · you can keep editing", "Дълъг маршрут · можете да продължите с редакцията"};
constexpr TextPair keepEditing{"You can keep editing while the remaining details load.",
    "Можете да продължите с редакцията, докато се зареждат останалите данни."};
constexpr TextPair keepEditingShort{"You can keep editing", "Можете да продължите с редакцията"};
} // namespace routeStatusTexts_

RouteStatusTexts routeStatusTexts(const RouteStatusInput& input, int elapsedSeconds, Language language)
{
    namespace t = routeStatusTexts_;
    const bool bg = language == Language::bulgarian;
    const bool busy = input.busy();
    RouteStatusTexts texts;
    if (busy) {
        // A calculation that has not reported progress yet counts as the calculating stage, so the
        // title is set from the first moment.
        const TruckRouteProgressStage stage = input.progress ? input.progress->stage : TruckRouteProgressStage::calculatingTruckRoutes;
        texts.title = stage == TruckRouteProgressStage::calculatingTruckRoutes ? t::calculating.pick(language) : enumLabel(stage, language);
    } else if (!input.routeShown) {
        // Idle without a shown route has only two titles: the toll text appears whenever
        // alternatives are not loading, whatever the toll count is.
        texts.title = (input.loadingAlternatives ? t::alternatives : t::tolls).pick(language);
    } else {
        texts.title = t::ready.pick(language);
    }
    texts.checkIcon = !busy && input.routeShown;

    QStringList details;
    const int total = input.progress ? input.progress->totalLegs : input.totalLegs;
    // `std::clamp` needs an upper bound no lower than the lower one, hence `std::max(total, 0)`. A
    // count of 5 with a total of 3 shows as 3, and a busy input without progress shows 0.
    const int done = std::clamp(busy ? (input.progress ? input.progress->completedLegs : 0) : input.checkedLegs, 0, std::max(total, 0));
    // A single leg gets no counter.
    if (total > 1)
        details.append(bg ? QStringLiteral("Проверени %1 от %2 отсечки").arg(done).arg(total)
                          : QStringLiteral("%1 of %2 sections checked").arg(done).arg(total));
    if (busy && input.progress && input.progress->approachAttempt > 0)
        details.append(t::nearby.pick(language));
    if (!busy && input.loadingAlternatives)
        details.append(t::alternatives.pick(language));
    if (!busy && input.tollEstimatesRunning > 0) {
        const int n = input.tollEstimatesRunning;
        if (n == 1)
            details.append(bg ? QStringLiteral("Обновяване на 1 прогноза за пътни такси") : QStringLiteral("Updating 1 toll estimate"));
        else
            details.append(bg ? QStringLiteral("Обновяване на %1 прогнози за пътни такси").arg(n) : QStringLiteral("Updating %1 toll estimates").arg(n));
    }
    texts.details = details.join(QStringLiteral(" · "));

    // In compact form the short notes take turns: at 5 seconds only "Current route kept" shows, at
    // 6 only the long-route note. The full form shows the kept note throughout and adds the
    // long-route note from 6 seconds on. Changing one of the two limits alone would leave a gap or
    // an overlap in compact form.
    if (busy && input.routeShown) {
        if (!input.compact)
            texts.notes.append(t::kept.pick(language));
        else if (elapsedSeconds < 6)
            texts.notes.append(t::keptShort.pick(language));
    }
    if (busy && elapsedSeconds > 5)
        texts.notes.append((input.compact ? t::longRouteShort : t::longRoute).pick(language));
    if (!busy && input.routeShown)
        texts.notes.append((input.compact ? t::keepEditingShort : t::keepEditing).pick(language));
    texts.elapsed = QString::number(elapsedSeconds) + (bg ? QStringLiteral(" сек.") : QStringLiteral(" s"));
    return texts;
}

} // namespace quorvane
