/*
 * Builds the small pieces the route views are put together from: bilingual texts, named labels,
 * coloured icons, label-and-value rows and divider lines. The builders give each new widget to the
 * parent passed in, so the caller only has to place it in a layout. To fill a column a second
 * time, clearColumn takes its items out and passes their widgets to retire, which postpones the
 * deletion.
 */
#pragma once

// What the PlannedRouteViews files share: their texts and small helpers.

#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/ui/FlowLayout.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "work_orders/api/EditorScreenRules.h"
#include "work_orders/ui/PlannedRouteViews.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>
#include <cmath>

namespace quorvane {

namespace routeTexts {
inline constexpr TextPair legBreakdown{"Leg breakdown", "Отсечки по маршрута"};
// The leading space keeps it apart from whatever is put before it; the route and stop texts end in
// a space for what follows them.
inline constexpr TextPair accessWarnings{" access warnings", " предупреждения за достъп"};
inline constexpr TextPair wholeTrip{"Whole trip breakdown", "Разбивка за целия курс"};
inline constexpr TextPair tollsByCountry{"Tolls by country", "Пътни такси по държави"};
inline constexpr TextPair noTolls{"No toll charges.", "Няма начислени пътни такси."};
inline constexpr TextPair incomplete{"A complete country breakdown is unavailable.", "Няма пълна разбивка на таксите по държави."};
inline constexpr TextPair route{"Route ", "Маршрут "};
inline constexpr TextPair viewTollDetails{"View toll details", "Преглед на детайлите за пътните такси"};
inline constexpr TextPair tollDetails{"Toll details", "Детайли за пътните такси"};
inline constexpr TextPair warningsTitle{"Access warnings", "Предупреждения за достъп"};
inline constexpr TextPair warningsIntro{"The following issues were detected for this route:", "За този маршрут са открити следните проблеми:"};
inline constexpr TextPair atStop{"At stop ", "При спирка "};
inline constexpr TextPair tip{"Try adding a specific address instead of just the city name for better truck-accessible routing.",
    "Опитайте да добавите конкретен адрес вместо само име на град за по-добро маршрутизиране, достъпно за камиони."};
inline constexpr TextPair understood{"Understood", "Разбрах"};
} // namespace routeTexts

namespace plannedRouteViewsParts {

using namespace Qt::StringLiterals;

// An empty name leaves the object name unset. A weight of 0 or below, as by default, keeps the
// label's own font; 600 replaces just the weight of that font.
inline QLabel* textLabel(const QString& text, QWidget* parent, const QString& name = {}, int weight = -1)
{
    QLabel* label = plainTextLabel(text, parent);
    if (!name.isEmpty())
        label->setObjectName(name);
    if (weight > 0) {
        QFont font = label->font();
        font.setWeight(QFont::Weight(weight));
        label->setFont(font);
    }
    return label;
}

// Sets both roles because labels draw with WindowText and buttons with ButtonText, so one helper
// serves either kind.
inline void setTextColour(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::ButtonText, colour);
    widget->setPalette(palette);
}

inline MaterialIconLabel* icon(char16_t glyph, int size, const QColor& colour, QWidget* parent)
{
    auto* label = new MaterialIconLabel(glyph, size, parent);
    label->setColor(colour);
    return label;
}

// A label on the left and its value on the right.
inline QWidget* valueRow(const QString& label, const QString& value, const QString& name, QWidget* parent, int valueWeight = 500)
{
    auto* row = new QWidget(parent);
    row->setObjectName(name);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 4, 0, 4);
    line->setSpacing(12);
    // The name is the stem for both labels: "toll" gives tollLabel and tollValue. The stretch of 1
    // hands spare width to the label, which keeps the value at the right edge.
    line->addWidget(textLabel(label, row, name + u"Label"_s), 1);
    QLabel* shown = textLabel(value, row, name + u"Value"_s, valueWeight);
    shown->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    line->addWidget(shown);
    return row;
}

inline QFrame* divider(QWidget* parent, int thickness, const QColor& colour)
{
    auto* line = new QFrame(parent);
    line->setFixedHeight(thickness);
    line->setStyleSheet(u"background: %1;"_s.arg(cssColor(colour)));
    return line;
}

// Out of the view at once (no longer found among the children), deleted once events are done
// with it.
inline void retire(QWidget* widget)
{
    widget->hide();
    // From here on no parent would delete the widget, so deleteLater is what frees it. An
    // immediate delete could destroy a widget whose own click handler is still running.
    widget->setParent(nullptr);
    widget->deleteLater();
}

// Empties a column before it is built again.
inline void clearColumn(QVBoxLayout* column)
{
    // takeAt gives up ownership of the item and moves the rest down, so index 0 is right on each
    // pass; it returns null once the column is empty.
    while (QLayoutItem* item = column->takeAt(0)) {
        if (QWidget* widget = item->widget())
            retire(widget);
        else if (QLayout* layout = item->layout())
            delete layout;
        delete item;
    }
}

} // namespace plannedRouteViewsParts

} // namespace quorvane
