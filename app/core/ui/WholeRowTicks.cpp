#include "core/ui/WholeRowTicks.h"

#include <QListWidget>

#include <memory>
#include <utility>

namespace quorvane {

void tickWholeRows(QListWidget* list)
{
    // A click on the box has ticked the row already by the time the row hears the click: the tick
    // the row had when pressed tells the two apart, whatever else fills the list meanwhile.
    struct Press {
        QListWidgetItem* item = nullptr;
        Qt::CheckState state = Qt::Unchecked;
    };
    auto pressed = std::make_shared<Press>();
    QObject::connect(list, &QListWidget::itemPressed, list, [pressed](QListWidgetItem* item) {
        *pressed = {item, item->checkState()};
    });
    QObject::connect(list, &QListWidget::itemClicked, list, [pressed](QListWidgetItem* item) {
        const Press press = std::exchange(*pressed, Press{});
        if (item != press.item || !item->flags().testFlag(Qt::ItemIsUserCheckable) || item->checkState() != press.state)
            return;
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    });
}

} // namespace quorvane
