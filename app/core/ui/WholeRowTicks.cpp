#include "core/ui/WholeRowTicks.h"

#include <QListWidget>

#include <memory>
#include <utility>

namespace quorvane {

void tickWholeRows(QListWidget* list)
{
    // A click on the box has ticked the row already by the time the row hears the click: a change
    // between the press and the click tells the two apart.
    auto changedSincePress = std::make_shared<bool>(false);
    QObject::connect(list, &QListWidget::itemPressed, list, [changedSincePress] { *changedSincePress = false; });
    QObject::connect(list, &QListWidget::itemChanged, list, [changedSincePress] { *changedSincePress = true; });
    QObject::connect(list, &QListWidget::itemClicked, list, [changedSincePress](QListWidgetItem* item) {
        const bool byTheBox = std::exchange(*changedSincePress, false);
        if (!byTheBox && item->flags().testFlag(Qt::ItemIsUserCheckable))
            item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        *changedSincePress = false;
    });
}

} // namespace quorvane
