#pragma once

#include <QLayout>
#include <QWidget>

namespace quorvane {

// Empties a layout that is about to be filled again. The widgets leave the tree at once (so a
// lookup by name never meets one on its way out) and are deleted on the next turn of the loop,
// which is safe while one of them is still delivering the click that caused the rebuild.
inline void discardLayoutItems(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
}

} // namespace quorvane
