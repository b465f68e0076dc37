/*
 * Pairs each caption of the explorer with its Bulgarian text and supplies the inline helpers its
 * sources use to embolden a label, empty a layout and reveal what was built into it. A caption
 * stays a pair until a caller picks a language from it. Emptying comes before new content is
 * added, and revealing comes after.
 */
#pragma once

// What the DistanceVarianceExplorer files share: their texts and small helpers.

#include "core/runtime/FutureProvider.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/ui/FlowLayout.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ProgressIndicators.h"
#include "core/ui/ScreenState.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/util/NumberText.h"
#include "work_orders/api/WorkOrderProviders.h"
#include "work_orders/hub/TransportHubDataProviders.h"
#include "work_orders/hub/ui/DistanceVarianceExplorer.h"
#include "work_orders/hub/ui/PlannedVsActualDistanceCard.h"
#include "work_orders/lists/TripGpsActuals.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QScrollArea>

namespace quorvane {

namespace explorerTexts {
// In every pair the English text comes first and the Bulgarian second.
inline constexpr TextPair title{"Distance variance explorer", "Анализ на отклонението в километри"};
inline constexpr TextPair comparedPlan{"Compared plan", "План за сравнените поръчки"};
inline constexpr TextPair totalActual{"Total actual", "Общо реални"};
inline constexpr TextPair totalVariance{"Total variance", "Общо отклонение"};
inline constexpr TextPair search{"Search work orders", "Търси заявки"};
inline constexpr TextPair largestVariance{"Largest variance", "Най-голямо отклонение"};
inline constexpr TextPair workOrder{"Work order number", "Номер на заявка"};
inline constexpr TextPair noMatch{"No work orders match this search.", "Няма заявки, които отговарят на търсенето."};
inline constexpr TextPair selectOrder{"Select a work order to compare its planned and actual route.",
    "Изберете заявка, за да сравните планирания и реалния маршрут."};
inline constexpr TextPair workOrderDetails{"Work Order Details", "Детайли на заявката"};
inline constexpr TextPair totalPlanned{"Total planned", "Общо планирани"};
inline constexpr TextPair gpsProvider{"GPS provider", "GPS доставчик"};
inline constexpr TextPair gpsVehicle{"GPS vehicle", "GPS превозно средство"};
inline constexpr TextPair dataSource{"Data source", "Източник на данните"};
inline constexpr TextPair window{"Actual-km window", "Прозорец за реалните км"};
inline constexpr TextPair odometer{"Odometer range", "Диапазон километраж"};
inline constexpr TextPair fuelUsed{"Fuel used", "Изразходвано гориво"};
inline constexpr TextPair fuelConsumption{"Fuel consumption", "Разход на гориво"};
} // namespace explorerTexts

namespace distanceVarianceExplorerParts {

using namespace Qt::StringLiterals;


inline void makeBold(QLabel* label)
{
    // Works on a copy of the label's own font, so the family and size stay and the weight alone
    // changes.
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
}

inline void clearLayout(QLayout* layout)
{
    // Taking an item moves the later ones down, so index 0 serves until the layout is empty and
    // takeAt gives null.
    while (QLayoutItem* item = layout->takeAt(0)) {
        // For a nested layout the item and the layout are the same object, so deleting `inner`
        // frees both; deleting `item` as well would free it twice.
        if (QLayout* inner = item->layout()) {
            clearLayout(inner);
            delete inner;
        } else {
            // A spacer has no widget, and deleting null does nothing. Widgets go at once, so this
            // must not run from a signal or event of a widget it removes.
            delete item->widget();
            delete item;
        }
    }
}

inline void showChildren(QWidget* widget)
{
    // Qt shows the children along with a parent that is still hidden; children added to a parent
    // already on screen stay hidden until they are shown.
    if (widget->isVisible())
        showBuiltChildren(widget);
}

} // namespace distanceVarianceExplorerParts

} // namespace quorvane
