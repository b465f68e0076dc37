#pragma once

// What the TeamWidgets files share: their texts and small helpers.

#include <QString>
#include <QWidget>

namespace quorvane {

namespace teamWidgetsParts {

// A style sheet set from a change event raises another change event; setting the same sheet
// again is what ends that.
inline void setSheet(QWidget* widget, const QString& sheet)
{
    if (widget->styleSheet() != sheet)
        widget->setStyleSheet(sheet);
}

} // namespace teamWidgetsParts

} // namespace quorvane
